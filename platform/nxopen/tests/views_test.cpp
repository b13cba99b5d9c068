// Views: the standard views and the work view, legacy statuses, orientation, fit, clipping,
// layer masks, erase edits and view dependency, layouts.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct view_fixture : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("v.prt").c_str(), UF_PART_metric, &part), 0);
    // Slots before the views, so that pids and view indices differ.
    for (int i = 0; i < 3; ++i) point(100.0 + i, 0, 0);
  }
  tag_t point(double x, double y, double z) {
    const double p[3] = {x, y, z};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    return t;
  }
  static tag_t view(const char* name) {
    tag_t v = 0;
    EXPECT_EQ(UF_VIEW_ask_tag_of_view_name(name, &v), 0);
    return v;
  }
  static std::vector<tag_t> visible(const char* name) {
    int n = 0;
    tag_t* objs = nullptr;
    EXPECT_EQ(UF_VIEW_ask_visible_objects(view(name), &n, &objs), 0);
    std::vector<tag_t> out(objs, objs + n);
    UF_free(objs);
    return out;
  }
  static bool shows(const char* name, tag_t object) {
    for (tag_t t : visible(name))
      if (t == object) return true;
    return false;
  }
};

TEST_F(view_fixture, standard_views_and_the_work_view) {
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(work, view("Trimetric"));
  char name[NXK_TEXT_BUFSIZE], layout[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6466(layout, name), 0);
  EXPECT_STREQ(layout, "L1");
  EXPECT_STREQ(name, "Trimetric");
  EXPECT_EQ(view("NoSuchView"), 0);
  // Each view looks from its side: the view's Z is the direction towards the viewer.
  struct row {
    const char* name;
    double z[3];
  } rows[] = {{"Top", {0, 0, 1}},   {"Front", {0, -1, 0}}, {"Right", {1, 0, 0}},
              {"Back", {0, 1, 0}},  {"Bottom", {0, 0, -1}}, {"Left", {-1, 0, 0}},
              {"Isometric", {1 / std::sqrt(3.0), -1 / std::sqrt(3.0), 1 / std::sqrt(3.0)}}};
  for (const row& r : rows) {
    double m[9];
    ASSERT_EQ(UF_VIEW_ask_rotation(view(r.name), m), 0) << r.name;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m[6 + i], r.z[i], 1e-12) << r.name;
    int type = -1, subtype = -1;
    ASSERT_EQ(UF_VIEW_ask_type(view(r.name), &type, &subtype), 0);
    EXPECT_EQ(type, UF_VIEW_MODEL_TYPE);
  }
  // The trimetric view is a rotation looking down from above.
  double m[9];
  ASSERT_EQ(UF_VIEW_ask_rotation(work, m), 0);
  EXPECT_GT(m[8], 0.0);
  EXPECT_NEAR(m[0] * m[3] + m[1] * m[4] + m[2] * m[5], 0.0, 1e-12);
  EXPECT_NEAR(m[0] * m[0] + m[1] * m[1] + m[2] * m[2], 1.0, 1e-12);
  // NX's TFR-ISO and TFR-TRI look as Isometric and Trimetric do.
  for (const auto& [tfr, same] : {std::pair{"TFR-ISO", "Isometric"}, std::pair{"TFR-TRI", "Trimetric"}}) {
    ASSERT_NE(view(tfr), 0) << tfr;
    EXPECT_NE(view(tfr), view(same));
    double a[9], b[9];
    ASSERT_EQ(UF_VIEW_ask_rotation(view(tfr), a), 0);
    ASSERT_EQ(UF_VIEW_ask_rotation(view(same), b), 0);
    for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-12) << tfr;
  }
  // A query alone leaves the part unmodified once saved.
  ASSERT_EQ(UF_PART_save(), 0);
  EXPECT_EQ(UF_PART_is_modified(part), 0);
}

TEST_F(view_fixture, legacy_statuses) {
  tag_t feature = 0, pt = point(1, 2, 3);
  ASSERT_EQ(nxk_make_object(part, UF_feature_type, 0, &feature), 0);
  const int ones[NXK_MAX_LAYER] = {};
  const int st[2] = {2, 2};
  const double behind[2] = {-5, 5}, ahead[2] = {5, -5};
  struct row {
    const char* what;
    int got, want;
  } rows[] = {
      {"erase in a missing view", uc6400("Nowhere", pt), NXK_VIEW_NO_VIEW},
      {"erase in a bad name", uc6400("Top*2", pt), NXK_VIEW_BAD_NAME},
      {"erase a feature", uc6400("Top", feature), NXK_VIEW_BAD_OBJECT},
      {"erase a point", uc6400("Top", pt), 0},
      {"layout of a missing view", uc6460("ISO_LAYOUT", 1, "Nowhere", 1, 1.0), NXK_VIEW_NO_VIEW},
      {"new layout", uc6460("ISO_LAYOUT", 1, "Isometric", 1, 1.0), 0},
      {"layout again", uc6460("ISO_LAYOUT", 1, "Top", 1, 1.0), NXK_VIEW_LAYOUT_EXISTS},
      {"save as a new name", uc6450("", "Dummy", 1, 1), 0},
      {"save as a taken name", uc6450("", "Dummy", 1, 1), NXK_VIEW_NAME_EXISTS},
      {"re-save", uc6450("", "", 1, 1), 0},
      {"front behind back", uc6437("Top", st, behind), NXK_VIEW_FRONT_BEHIND},
      {"front ahead of back", uc6437("Top", st, ahead), 0},
      {"work view missing", uc6449("Nowhere"), NXK_VIEW_NO_VIEW},
      {"work view Dummy", uc6449("Dummy"), 0},
      {"layer mode 3", uc6447("Top", 3, ones), NXK_ERR_INVALID_ARG},
      {"open a missing layout", uc6468("L9", 1, 1.0), NXK_VIEW_NO_VIEW},
      {"open a missing drawing", uc6494("SHEET9"), NXK_VIEW_NO_VIEW},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  // The rejected planes changed nothing; the swapped ones were kept.
  int status[2];
  double dist[2];
  ASSERT_EQ(uc6436("Top", status, dist), 0);
  EXPECT_EQ(status[0], 2);
  EXPECT_EQ(dist[0], 5.0);
  EXPECT_EQ(dist[1], -5.0);
  double z[2];
  ASSERT_EQ(UF_VIEW_ask_Z_clip(view("Top"), z), 0);
  EXPECT_EQ(z[0], 5.0);
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6448(name), 0);
  EXPECT_STREQ(name, "Dummy");
}

// Saved under a new name, the changes to a view go with the new view; the view saved from
// returns to its last saved shape (a save without a new name sets it).
TEST_F(view_fixture, save_as_leaves_the_view_as_last_saved) {
  const int manual[2] = {2, 2}, automatic[2] = {3, 3};
  const double planes[2] = {25, -5}, none[2] = {0, 0};
  const double centre[3] = {1, 2, 3}, moved[3] = {7, 8, 9};
  ASSERT_EQ(uc6431("", centre, 2.0), 0);
  ASSERT_EQ(uc6437("", automatic, none), 0);
  ASSERT_EQ(uc6450("", "", 1, 1), 0);
  ASSERT_EQ(uc6431("", moved, 4.0), 0);
  ASSERT_EQ(uc6437("", manual, planes), 0);
  ASSERT_EQ(uc6450("", "Shot", 1, 1), 0);
  struct row {
    const char* view;
    int status;
    double front, back, centre[3], scale;
  } rows[] = {{"Shot", 2, 25, -5, {7, 8, 9}, 4.0}, {"Trimetric", 3, 0, 0, {1, 2, 3}, 2.0}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.view);
    int status[2];
    double dist[2], c[3], scale = 0;
    ASSERT_EQ(uc6436(r.view, status, dist), 0);
    EXPECT_EQ(status[0], r.status);
    EXPECT_EQ(status[1], r.status);
    EXPECT_EQ(dist[0], r.front);
    EXPECT_EQ(dist[1], r.back);
    ASSERT_EQ(uc6430(r.view, c, &scale), 0);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(c[i], r.centre[i], 1e-12) << i;
    EXPECT_NEAR(scale, r.scale, 1e-12);
  }
}

TEST_F(view_fixture, orientation_centre_scale_and_fit) {
  // Y given off square to X is made square; Z = X x Y.
  const double rows[6] = {0, 2, 0, 0, 1, 1};
  ASSERT_EQ(uc6434("Top", 4, 0, rows), 0);
  double m[9];
  ASSERT_EQ(uc6433("Top", m), 0);
  const double want[9] = {0, 1, 0, 0, 0, 1, 1, 0, 0};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], want[i], 1e-12) << i;
  const double along[6] = {1, 0, 0, 2, 0, 0};
  EXPECT_EQ(uc6434("Top", 4, 0, along), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(uc6434("Top", 3, 0, rows), NXK_ERR_INVALID_ARG);
  const double c[3] = {1, 2, 3};
  ASSERT_EQ(uc6431("", c, 2.5), 0);  // the work view
  double got[3], scale = 0;
  ASSERT_EQ(uc6430("Trimetric", got, &scale), 0);
  EXPECT_EQ(got[2], 3.0);
  EXPECT_EQ(scale, 2.5);
  EXPECT_EQ(uc6431("", c, 0.0), NXK_ERR_INVALID_ARG);
  // Zoom multiplies the scale: a zoom by s / z gives s.
  double zs = 0;
  ASSERT_EQ(UF_VIEW_ask_zoom_scale(view("Trimetric"), &zs), 0);
  ASSERT_EQ(UF_VIEW_zoom_view(view("Trimetric"), 4.0 / zs), 0);
  ASSERT_EQ(UF_VIEW_ask_zoom_scale(view("Trimetric"), &zs), 0);
  EXPECT_DOUBLE_EQ(zs, 4.0);
  // Fit: the centre of the box of what the view shows (an erased point left out).
  point(0, 0, 0);
  point(10, 20, -30);
  const tag_t far = point(1000, 1000, 1000);
  ASSERT_EQ(uc6400("Front", far), 0);
  // The three points made by the fixture lie at x 100-102, y 0, z 0.
  ASSERT_EQ(uc6432("Front", 1), 0);
  ASSERT_EQ(UF_VIEW_ask_center(view("Front"), got), 0);
  EXPECT_DOUBLE_EQ(got[0], 51.0);
  EXPECT_DOUBLE_EQ(got[1], 10.0);
  EXPECT_DOUBLE_EQ(got[2], -15.0);
  EXPECT_EQ(uc6432("Front", 2), NXK_ERR_INVALID_ARG);
}

TEST_F(view_fixture, erase_edits_layers_and_dependency) {
  const tag_t a = point(1, 0, 0), b = point(2, 0, 0), c = point(3, 0, 0);
  ASSERT_EQ(UF_OBJ_set_layer(b, 7), 0);
  EXPECT_TRUE(shows("Top", a));
  ASSERT_EQ(uc6400("Top", a), 0);
  EXPECT_FALSE(shows("Top", a));
  EXPECT_TRUE(shows("Front", a));  // erased in Top only
  // An edit over part of the object, or not of font 0, keeps it shown.
  struct edit {
    double p0, p1;
    int font;
    bool shown;
  } edits[] = {{0.2, 1.0, 0, true}, {0.0, 1.0, 2, true}, {0.00001, 0.99995, 0, false}};
  for (const edit& e : edits) {
    const double params[2] = {e.p0, e.p1};
    ASSERT_EQ(uc6406("Right", c, params, -1, e.font, -1), 0);
    EXPECT_EQ(shows("Right", c), e.shown) << e.p0 << " " << e.font;
  }
  const double reversed[2] = {0.5, 0.4};
  EXPECT_EQ(uc6406("Right", c, reversed, -1, 0, -1), NXK_ERR_INVALID_ARG);
  int n = 0;
  nx_vde_data* vde = nullptr;
  ASSERT_EQ(UF_VIEW_ask_vde_data(c, &n, &vde), 0);
  ASSERT_EQ(n, 3);
  EXPECT_EQ(vde[1].view, view("Right"));
  EXPECT_EQ(vde[1].font, 2);
  EXPECT_EQ(vde[0].start_param, 0.2);
  UF_free(vde);
  // A mask of its own: layer 7 hidden in Top; mode 1 returns to the part's layers.
  int flags[NXK_MAX_LAYER];
  for (int& f : flags) f = 1;
  flags[6] = 0;
  ASSERT_EQ(uc6447("Top", 2, flags), 0);
  EXPECT_FALSE(shows("Top", b));
  int mode = 0, got[NXK_MAX_LAYER];
  ASSERT_EQ(uc6446("Top", &mode, got), 0);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(got[6], 0);
  EXPECT_EQ(got[7], 1);
  ASSERT_EQ(uc6447("Top", 1, flags), 0);
  EXPECT_TRUE(shows("Top", b));
  ASSERT_EQ(UF_LAYER_set_status(7, UF_LAYER_INACTIVE_LAYER), 0);
  EXPECT_FALSE(shows("Top", b));
  // View dependency: shown in its own view only.
  ASSERT_EQ(uc6402("Left", c), 0);
  int status = 0;
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(uc6409(c, &status, name), 0);
  EXPECT_EQ(status, 1);
  EXPECT_STREQ(name, "Left");
  EXPECT_TRUE(shows("Left", c));
  EXPECT_FALSE(shows("Back", c));
  tag_t dep = 0;
  ASSERT_EQ(UF_VIEW_cycle_objects(view("Left"), UF_VIEW_DEPENDENT_OBJECTS, &dep), 0);
  EXPECT_EQ(dep, c);
  ASSERT_EQ(UF_VIEW_cycle_objects(view("Left"), UF_VIEW_DEPENDENT_OBJECTS, &dep), 0);
  EXPECT_EQ(dep, 0);
  ASSERT_EQ(uc6401("Back", c), 0);  // not its view: stays
  ASSERT_EQ(uc6409(c, &status, name), 0);
  EXPECT_EQ(status, 1);
  ASSERT_EQ(uc6401("", c), 0);
  ASSERT_EQ(uc6409(c, &status, name), 0);
  EXPECT_EQ(status, 0);
  EXPECT_TRUE(shows("Back", c));
  // Visible objects cycled by name, in pid order.
  tag_t t = 0;
  std::vector<tag_t> cycled;
  do {
    ASSERT_EQ(uc6457("Back", UF_VIEW_VISIBLE_OBJECTS, &t), 0);
    if (t) cycled.push_back(t);
  } while (t);
  EXPECT_EQ(cycled, visible("Back"));
}

TEST_F(view_fixture, faces_are_erased_in_a_view_and_shown_as_their_body) {
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("2"), const_cast<char*>("3")};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  nx_list_p faces = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &faces), 0);
  tag_t face = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(faces, 0, &face), 0);
  UF_MODL_delete_list(&faces);
  ASSERT_EQ(uc6400("Top", face), 0);
  ASSERT_EQ(uc6400("Top", f), NXK_VIEW_BAD_OBJECT);
  EXPECT_TRUE(shows("Top", body));
  EXPECT_FALSE(shows("Top", face));
  int n = 0;
  nx_vde_data* vde = nullptr;
  ASSERT_EQ(UF_VIEW_ask_vde_data(face, &n, &vde), 0);
  EXPECT_EQ(n, 1);
  UF_free(vde);
  ASSERT_EQ(UF_PART_save(), 0);
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("v.prt").c_str(), &recs, &fault), 0) << fault;
}

TEST_F(view_fixture, layouts_copies_and_deleting_views) {
  ASSERT_EQ(uc6450("", "Dummy", 1, 1), 0);
  ASSERT_EQ(uc6460("ISO_LAYOUT", 1, "Isometric", 1, 1.0), 0);
  ASSERT_EQ(uc6468("ISO_LAYOUT", 1, 1.0), 0);
  tag_t work = 0;
  ASSERT_EQ(UF_VIEW_ask_work_view(&work), 0);
  EXPECT_EQ(work, view("Isometric"));
  // The work view and views a layout shows stay.
  EXPECT_EQ(UF_VIEW_delete(view("Isometric")), NXK_ERR_IN_USE);
  EXPECT_EQ(UF_VIEW_delete(view("Trimetric")), NXK_ERR_IN_USE);  // shown in L1
  // uc6449 shows the new work view in the layout in place of the old.
  ASSERT_EQ(uc6449("Dummy"), 0);
  ASSERT_EQ(UF_VIEW_delete(view("Isometric")), 0);
  EXPECT_EQ(view("Isometric"), 0);
  tag_t copy = 0;
  ASSERT_EQ(UF_VIEW_copy_view(view("Front"), "Front_#1", &copy), 0);
  EXPECT_EQ(UF_VIEW_copy_view(view("Front"), "Front_#1", &copy), NXK_ERR_NAME_IN_USE);
  double a[9], b[9];
  ASSERT_EQ(UF_VIEW_ask_rotation(view("Front"), a), 0);
  ASSERT_EQ(UF_VIEW_ask_rotation(view("Front_#1"), b), 0);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], b[i]);
  ASSERT_EQ(UF_VIEW_rename(view("Front_#1"), "XXX"), 0);
  EXPECT_EQ(UF_VIEW_rename(view("XXX"), "Top"), NXK_ERR_NAME_IN_USE);
  EXPECT_EQ(UF_VIEW_rename(view("XXX"), "a*b"), NXK_ERR_INVALID_ARG);
  // Six settings with their ranges.
  int s[6];
  ASSERT_EQ(uc6444("Top", s), 0);
  const int set[6] = {6, 2, 2, 1, 2, 3};
  ASSERT_EQ(uc6445("Top", set), 0);
  ASSERT_EQ(uc6444("Top", s), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s[i], set[i]);
  const int bad[6] = {1, 1, 1, 1, 3, 1};
  EXPECT_EQ(uc6445("Top", bad), NXK_ERR_INVALID_ARG);
}

}  // namespace
