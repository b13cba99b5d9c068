// Member views paired with GCO views, drawings found by name, drawing points into model space.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_views.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// The caller owns the new[] buffer, which has one byte more than strlen for the closing zero; here
// it passes to the record that gets the name.
char* dup(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

gco::view* gview(const char* name, int number) {
  auto* v = new gco::view;
  v->name = dup(name);
  v->number = number;
  return v;
}

struct dim_views : ug_fixture {
  tag_t part = 0;
  tag_t drawing = 0;
  // The base set-up and start() come first, then the part, then the drawing, which is created
  // inside that part. A failed assertion ends the set-up at that point.
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    info.units = 1;
    ASSERT_EQ(UF_DRAW_create_drawing("SHEET1", &info, &drawing), 0);
  }
  // Imports a model view into the drawing and gives the member view the wanted name. The checks
  // are EXPECT because ASSERT cannot be used in a function that returns a value.
  tag_t member(const char* model, const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(model, &v), 0);
    nx_view_info info;
    UF_DRAW_initialize_view_info(&info);
    const double ref[2] = {100, 100};
    tag_t m = 0;
    EXPECT_EQ(UF_DRAW_import_view_nocheck(drawing, v, ref, &info, &m), 0);
    EXPECT_EQ(UF_VIEW_rename(m, name), 0);
    return m;
  }
};

TEST_F(dim_views, member_views_pair_with_gco_views_by_cleaned_name) {
  member("Front", "FRONT_2");
  member("Top", "SECTION_A_1");
  member("Right", "DET_1_3");
  member("Isometric", "TOP");  // no GCO view of that name, and it follows a matching one
  ugtest::fixture_block fb;
  auto* d = new gco::drawing;
  d->name = dup("SHEET1");
  // The drawing slot's second_id carries the NX tag through which its member views are found.
  fb.put(2, 40, GCO_DRAWING, d, 'd').second_id = static_cast<int>(drawing);
  fb.put(3, 41, GCO_VIEW, gview("front", 1), 'd');
  fb.put(5, 43, GCO_VIEW, gview("section_a", 2), 'd');
  fb.put(7, 47, GCO_VIEW, gview("det#1", 3), 'd');
  // An overlong name has to be passed over without disturbing the matches of the other slots.
  fb.put(8, 48, GCO_VIEW, gview("a view name longer than fifty-six bytes of text, det and more", 4),
         'd');
  std::vector<int> list;
  EXPECT_EQ(get_drawing_views_ug(&fb.b, fb.b.count, 2, &list), 0);
  // One entry for each member view, holding the slot of its GCO view or -1. Case is ignored and
  // the last number is cut off, so FRONT_2 meets "front" and SECTION_A_1 meets "section_a";
  // DET_1_3 becomes DET_1 and meets "det#1", with '#' and '_' taken as equal.
  EXPECT_EQ(list, (std::vector<int>{3, 5, 7, -1}));
}

TEST_F(dim_views, a_drawing_without_member_views_or_unknown_gives_no_entries) {
  ugtest::fixture_block fb;
  auto* d = new gco::drawing;
  d->name = dup("SHEET1");
  fb.put(1, 9, GCO_DRAWING, d, 'd').second_id = static_cast<int>(drawing);
  fb.put(2, 10, GCO_VIEW, gview("front", 1), 'd');
  // Starts with an entry so that the test can see the list being emptied.
  std::vector<int> list{5};
  get_drawing_views_ug(&fb.b, fb.b.count, 1, &list);
  EXPECT_TRUE(list.empty());
  fb.b.slots[1].second_id = 999999;  // not a drawing
  EXPECT_NE(get_drawing_views_ug(&fb.b, fb.b.count, 1, &list), 0);
  EXPECT_TRUE(list.empty());
  EXPECT_TRUE(logged("<ERROR> - Unable to get views for drawing tg_id = 999999"));
}

TEST_F(dim_views, drawings_are_found_by_exact_name) {
  // Starts at 1 so that the null tag after a failed search is seen to be written. Case matters
  // here, unlike in the pairing of views.
  tag_t t = 1;
  EXPECT_EQ(find_drawing_by_name_ug("SHEET1", &t), 0);
  EXPECT_EQ(t, drawing);
  EXPECT_EQ(find_drawing_by_name_ug("Sheet1", &t), 1);
  EXPECT_EQ(t, NULL_TAG);
}

TEST(dim_views_points, drawing_points_map_back_to_model_points) {
  struct row {
    double m[3][3];
    double expect[3];
  } rows[] = {
      {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {20, 20, 0}},
      {{{1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, {20, 0, 20}},  // front view
  };
  for (const row& r : rows) {
    ugtest::fixture_block fb;
    gco::view* v = gview("v", 1);
    v->scale = {0.5, 7.0};  // scale.y plays no part
    v->model_origin = {100, 50};
    std::memcpy(v->model_to_draw, r.m, sizeof r.m);
    fb.put(4, 12, GCO_VIEW, v, 'd');
    // The point is converted in place. Taking off the origin and dividing by the scale gives ((110
    // - 100) / 0.5, (60 - 50) / 0.5, 0) = (20, 20, 0); the transposed matrix then turns that into
    // (20, 0, 20) for the front view.
    double p[3] = {110, 60, 0};
    EXPECT_EQ(draw_to_model_point(&fb.b, 4, p), 0);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], r.expect[k], 1e-12);
    // and back: drawing = scale * M * model + origin
    double back[3];
    for (int i = 0; i < 3; ++i) {
      back[i] = 0;
      for (int j = 0; j < 3; ++j) back[i] += r.m[i][j] * p[j];
    }
    // The factor and origins repeat the view's scale.x and model_origin. The third row is left out
    // because a drawing point has two coordinates.
    EXPECT_NEAR(0.5 * back[0] + 100, 110, 1e-12);
    EXPECT_NEAR(0.5 * back[1] + 50, 60, 1e-12);
  }
}

}  // namespace
