// Ordinate datums on a drawing made NX points in model space through their view.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dbio/src/UG/drafting/dimensions/dim_datums.h"
#include "gco/records/drawing.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"

namespace {

// Builds a small NX part with one sheet and one front view, mirrors them as gco records in a
// block, and checks how check_datum_objects turns datum lines into NX points. The fixture ties
// each record to its NX object through second_id, so the sheet and view must exist before the
// records are put. The tests then pass slot numbers as datums and read the outcome from the object
// array, the recorded UF calls and the log.
char* dup(const char* s) {
  char* out = new char[std::strlen(s) + 1];
  std::strcpy(out, s);
  return out;
}

gco::string* line(double x1, double y1, double x2, double y2) {
  const double p[6] = {x1, y1, 0, x2, y2, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

struct ordinate_datums : ug_fixture {
  tag_t part = 0, sheet = 0, member = 0;
  ugtest::fixture_block fb;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    nx_drawing_info info;
    info.size_state = UF_DRAW_METRIC_SIZE;
    info.size_code = 4;
    ASSERT_EQ(UF_DRAW_create_drawing("SHEET1", &info, &sheet), 0);
    tag_t front = 0;
    ASSERT_EQ(UF_VIEW_ask_tag_of_view_name("Front", &front), 0);
    nx_view_info vi;
    UF_DRAW_initialize_view_info(&vi);
    const double ref[2] = {100, 100};
    ASSERT_EQ(UF_DRAW_import_view_nocheck(sheet, front, ref, &vi, &member), 0);
    ASSERT_EQ(UF_VIEW_rename(member, "FRONT_1"), 0);
    auto* d = new gco::drawing;
    // The name must be a writable array, since a later test overwrites it in place.
    d->name = dup("sheet1");  // looked up in upper case
    fb.put(1, 21, GCO_DRAWING, d, 'd').second_id = static_cast<int>(sheet);
    auto* v = new gco::view;
    v->name = dup("front");
    v->number = 1;
    // With x from 50 to 200 and y from 0 to 150, this view holds the whole line in slot 5, while
    // the line in slot 6 misses on both axes.
    v->extents.min_extent = {50, 0};
    v->extents.max_extent = {200, 150};
    v->scale = {0.5, 0.5};
    v->model_origin = {100, 50};
    // The rows map model (x, y, z) to drawing (x, z, -y), so going back, drawing (20, 20, 0)
    // becomes model (20, 0, 20).
    const double m[3][3] = {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}};
    std::memcpy(v->model_to_draw, m, sizeof m);
    fb.put(3, 23, GCO_VIEW, v, 'd').second_id = static_cast<int>(member);
    fb.put(5, 25, GCO_STRING, line(110, 60, 150, 60), 'd');
    fb.put(6, 26, GCO_STRING, line(10, 160, 20, 160), 'd');  // in no view
  }
};

TEST_F(ordinate_datums, a_drawing_datum_becomes_a_blanked_model_point_in_its_view) {
  nx_drf_object o[2];
  // The odd starting tags show which entries are written: the first must be replaced, the second,
  // whose datum is -1, must keep its value.
  o[0].object_tag = 999;
  o[1].object_tag = 888;
  o[1].object_view_tag = 777;
  const int datums[2] = {5, -1};
  ASSERT_EQ(check_datum_objects(&fb.b, fb.b.count, 1, datums, o, 2), 0);
  EXPECT_EQ(o[0].object_assoc_type, UF_DRF_end_point);
  EXPECT_EQ(o[0].object_assoc_modifier, 1);
  EXPECT_EQ(o[0].object_view_tag, member);
  EXPECT_EQ(o[1].object_tag, 888u);  // not a drawing datum
  const std::vector<std::string> made = args_of("UF_CURVE_create_point");
  ASSERT_EQ(made.size(), 1u);
  // (110, 60) through scale 0.5, origin (100, 50) and a front view: (20, 0, 20)
  EXPECT_NE(made[0].find("20,0,20"), std::string::npos) << made[0];
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(o[0].object_tag, &props), 0);
  EXPECT_EQ(props.blank_status, 1);
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(o[0].object_tag, name), 0);
  EXPECT_EQ(std::string(name), "ENT" + std::to_string(o[0].object_tag));
  tag_t current = 0;
  ASSERT_EQ(UF_DRAW_ask_current_drawing(&current), 0);
  EXPECT_EQ(current, sheet);
}

TEST_F(ordinate_datums, a_point_in_no_view_or_an_unknown_sheet_gives_minus_one) {
  nx_drf_object o[2];
  o[0].object_tag = 999;
  const int datums[2] = {6, -1};
  EXPECT_EQ(check_datum_objects(&fb.b, fb.b.count, 1, datums, o, 2), -1);
  EXPECT_EQ(o[0].object_tag, 999u);
  EXPECT_FALSE(called("UF_CURVE_create_point"));
  // The new name has six characters like "sheet1", so it fits the array allocated for it. The
  // datum is still the one in no view, and -1 would come back either way, so the log line is what
  // proves the sheet lookup failed.
  std::strcpy(static_cast<gco::drawing*>(fb.b.slots[1].record)->name, "Nope12");
  EXPECT_EQ(check_datum_objects(&fb.b, fb.b.count, 1, datums, o, 2), -1);
  EXPECT_TRUE(logged("Error in getting view tag for drawing view NOPE12@0"));
}

}  // namespace
