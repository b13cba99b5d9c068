// Angular dimensions: datums made straight NX objects, end combinations tried and checked.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_angular.h"
#include "gco/records/graphics.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"
#include "ug_block_fixture.h"
#include "ug_dim_text_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both points travel as six numbers in the first item; the second item carries only its mode.
gco::string* two_point_string(double x1, double y1, double x2, double y2) {
  const double p[6] = {x1, y1, 0, x2, y2, 0};
  gco::string_item items[2];
  items[0].mode = 302;
  items[0].points = p;
  items[1].mode = 304;
  return create_string(items, 2);
}

// Each test starts with an empty metric part. The helpers make the datum objects, and run passes
// them to the writer with fixed text data, so tests differ only in datums and angle.
struct dim_angular : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
  }
  // The modifier picks which end of the datum is used. The end combinations tried by the writer
  // vary this value.
  static nx_drf_object object_of(tag_t t, int modifier = 1) {
    nx_drf_object o;
    UF_DRF_init_object_structure(&o);
    o.object_tag = t;
    o.object_assoc_type = UF_DRF_end_point;
    o.object_assoc_modifier = modifier;
    return o;
  }
  static tag_t nx_point() {
    const double p[3] = {1, 1, 0};
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_point(p, &t), 0);
    return t;
  }
  static tag_t nx_line(double x1, double y1, double x2, double y2) {
    nx_curve_line l;
    l.start_point[0] = x1;
    l.start_point[1] = y1;
    l.end_point[0] = x2;
    l.end_point[1] = y2;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // The record holds its value in radians, while the tests speak in degrees.
  static void angle_dim(dimtext::dim& d, double degrees) {
    d.d->dim_type = 2;
    d.d->nvals = 1;
    d.d->value = new double[1]{degrees * kPi / 180.0};
  }
  // ids are the block slots of the two datums, with -1 where the NX object stands on its own. The
  // o array is changed in place, so a caller sees which objects were finally used; ids is a
  // by-value copy.
  int run(gco_block* b, const dimtext::dim& d, std::vector<int> ids, nx_drf_object* o, tag_t* t) {
    double origin[3] = {20, 20, 0};
    nx_drf_text text;
    return create_angular_dimension2_ug(b, d.d, -1, 0, origin, &text, ids.data(), o, t);
  }
};

TEST(angular_tries, eight_end_combinations) {
  nx_drf_object o[2];
  o[0].object_tag = 11;
  o[0].object_assoc_modifier = 1;
  o[1].object_tag = 22;
  o[1].object_assoc_modifier = 0;  // anything but 1 flips to 1
  datum_try t[8];
  build_angular_datum_tries(t, o);
  // Each row is first tag, first end, second tag, second end. Try 0 is the input as given and try
  // 1 the same pair swapped. The others flip one end or both, in either order. Flipping turns 1
  // into 2 and the 0 of datum 22 into 1.
  const int want[8][4] = {{11, 1, 22, 0}, {22, 0, 11, 1}, {11, 1, 22, 1}, {11, 2, 22, 0},
                          {11, 2, 22, 1}, {22, 1, 11, 1}, {22, 1, 11, 2}, {22, 0, 11, 2}};
  for (int i = 0; i < 8; ++i) {
    nx_drf_object a, b;
    // View and association type are set beforehand to show that a try replaces only the tag and
    // the modifier; the other fields must survive from one try to the next.
    a.object_view_tag = 5;
    a.object_assoc_type = 3;
    apply_datum_try(i, t, &a, &b);
    EXPECT_EQ(static_cast<int>(a.object_tag), want[i][0]) << i;
    EXPECT_EQ(a.object_assoc_modifier, want[i][1]) << i;
    EXPECT_EQ(static_cast<int>(b.object_tag), want[i][2]) << i;
    EXPECT_EQ(b.object_assoc_modifier, want[i][3]) << i;
    EXPECT_EQ(a.object_view_tag, 5u);
    EXPECT_EQ(a.object_assoc_type, 3);
  }
}

TEST(angular_text, origin_moves_towards_the_arc_only_with_a_leader) {
  for (bool leader : {false, true}) {
    dimtext::dim d;
    gco::graphics* g = d.graphic(0, 1, 0, 0, 0, 0);
    g->dim_graphics.dim_arc = {{10, 10}, 20, 0, 1};
    if (leader) d.graphic(2, 0, 0, 0, 1, 1);
    double origin[3] = {10 + 40 * 0.6, 10 + 40 * 0.8, 0};  // 40 from the centre
    double dist = -1;
    adjust_angular_text_origin(d.d, origin, &dist);
    // The arc's radius is 20 and the text starts 40 from its centre. With a leader it ends at 30,
    // halfway between the two, in the same direction: (34, 42) becomes (28, 34).
    const double expect = leader ? 30.0 : 40.0;
    EXPECT_NEAR(dist, expect, 1e-9);
    EXPECT_NEAR(origin[0], 10 + expect * 0.6, 1e-9);
    EXPECT_NEAR(origin[1], 10 + expect * 0.8, 1e-9);
  }
  dimtext::dim none;
  double origin[3] = {1, 2, 0};
  double dist = -1;
  // Without an arc there is no centre to measure from, so dist keeps the -1 it was given.
  adjust_angular_text_origin(none.d, origin, &dist);
  EXPECT_EQ(dist, -1);
}

TEST_F(dim_angular, lines_first_try_stands_and_large_angles_are_major) {
  ugtest::fixture_block fb;
  dimtext::dim d;
  angle_dim(d, 90);
  nx_drf_object o[2] = {object_of(nx_line(0, 0, 50, 0), 1), object_of(nx_line(0, 0, 0, 50), 2)};
  tag_t t = 0;
  EXPECT_EQ(run(&fb.b, d, {-1, -1}, o, &t), 0);
  EXPECT_NE(t, 0u);
  // A single creation call shows that the measured angle matched at once and no other end
  // combination was needed.
  EXPECT_EQ(args_of("UF_DRF_create_angular_dim").size(), 1u);
  EXPECT_EQ(args_of("UF_CURVE_create_line").size(), 2u);  // only the test's own
  // lines 160 degrees apart: 200 degrees is their major angle, and stands at once
  dimtext::dim major;
  angle_dim(major, 200);
  const double a = 160 * kPi / 180;
  // The angle between the lines is 160 degrees, so the dimension's 200 can only be met as 360 -
  // 160.
  o[0] = object_of(nx_line(0, 0, 50, 0), 1);
  o[1] = object_of(nx_line(0, 0, 50 * std::cos(a), 50 * std::sin(a)), 2);
  EXPECT_EQ(run(&fb.b, major, {-1, -1}, o, &t), 0);
  EXPECT_NE(t, 0u);
}

TEST_F(dim_angular, all_tries_failing_leave_no_dimension) {
  ugtest::fixture_block fb;
  dimtext::dim d;
  angle_dim(d, 45);  // NX measures 90 at every end combination
  nx_drf_object o[2] = {object_of(nx_line(0, 0, 50, 0), 1), object_of(nx_line(0, 0, 0, 50), 1)};
  // Starts non-zero so that the 0 below must have been written by the failing call.
  tag_t t = 9;
  EXPECT_EQ(run(&fb.b, d, {-1, -1}, o, &t), -1);
  EXPECT_EQ(t, 0u);
  const size_t made = args_of("UF_DRF_create_angular_dim").size();
  EXPECT_EQ(made, 8u);
  // Each rejected try must delete the dimension it made, or the part would be left with wrong
  // ones; the cycle below confirms that none remains.
  EXPECT_EQ(args_of("UF_OBJ_delete_object").size(), made);
  tag_t dim = NULL_TAG;
  EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_dimension_type, &dim), 0);
  EXPECT_EQ(dim, NULL_TAG);
}

TEST_F(dim_angular, string_and_pcurve_datums_become_blanked_lines_edges_stay) {
  ugtest::fixture_block fb;
  fb.put(3, 40, GCO_STRING, two_point_string(0, 0, 50, 0));
  // Three poles of four numbers each: x, y, z and weight. The curve runs along y and the string
  // along x, which gives the 90 degrees of the dimension.
  const double pts[12] = {0, 0, 0, 1, 0, 25, 0, 1, 0, 50, 0, 1};  // straight, along y
  fb.put(6, 41, GCO_PCURVE, create_pcurve(700, 2, 3, pts));
  dimtext::dim d;
  angle_dim(d, 90);
  nx_drf_object o[2] = {object_of(nx_point(), 1), object_of(nx_point(), 2)};
  tag_t t = 0;
  // The result isn't checked here, as this part is about the datums only: both points passed in
  // must have been replaced by lines.
  run(&fb.b, d, {3, 6}, o, &t);
  const std::vector<std::string> lines = args_of("UF_CURVE_create_line");
  ASSERT_EQ(lines.size(), 2u);
  for (tag_t line : {o[0].object_tag, o[1].object_tag}) {
    int type = 0, sub = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(line, &type, &sub), 0);
    EXPECT_EQ(type, UF_line_type);
    char name[NXK_TEXT_BUFSIZE];
    ASSERT_EQ(UF_OBJ_ask_name(line, name), 0);
    // The name is built from the object's own tag, so it can be checked without knowing the tag in
    // advance.
    EXPECT_EQ(std::string(name), "ENT" + std::to_string(line));
    nx_obj_disp_props props;
    ASSERT_EQ(UF_OBJ_ask_display_properties(line, &props), 0);
    EXPECT_EQ(props.blank_status, 1);
    int kind = 0;
    // A kind of 0 would mean that the attribute is absent. A datum line is thus both hidden and
    // marked as hidden on purpose.
    EXPECT_EQ(UF_ATTR_find_attribute(line, 0, "QV_BLANKED", &kind), 0);
    EXPECT_NE(kind, 0);
  }
  EXPECT_TRUE(logged("created for ang dim datum"));
  // two pcurve datums: two lines more
  const double along_x[12] = {0, 0, 0, 1, 25, 0, 0, 1, 50, 0, 0, 1};
  fb.put(8, 43, GCO_PCURVE, create_pcurve(700, 2, 3, along_x));
  o[0] = object_of(nx_point(), 1);
  o[1] = object_of(nx_point(), 2);
  run(&fb.b, d, {8, 6}, o, &t);
  // Calls are counted over the whole test: two from the first run and two from this one.
  EXPECT_EQ(args_of("UF_CURVE_create_line").size(), 4u);
  // a datum that is neither a string nor a straight pcurve
  const double bent[12] = {0, 0, 0, 1, 5, 25, 0, 1, 0, 50, 0, 1};  // off by far more than 0.01
  fb.put(7, 42, GCO_PCURVE, create_pcurve(700, 2, 3, bent));
  o[0] = object_of(nx_point(), 1);
  o[1] = object_of(nx_point(), 2);
  // The string in slot 3 is converted before the bent curve in slot 7 is refused, so a failed run
  // can still leave a new line behind. The count is therefore taken again before the edges are
  // tried.
  EXPECT_EQ(run(&fb.b, d, {3, 7}, o, &t), -1);
  const size_t lines_before = args_of("UF_CURVE_create_line").size();  // the string's line

  // linear body edges are used as they are
  const double corner[3] = {0, 0, 0};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t f = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
  nx_list_p edges = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_edges(body, &edges), 0);
  tag_t e0 = 0, e1 = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(edges, 0, &e0), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(edges, 1, &e1), 0);
  // Frees only the list; the edges belong to the body, and their tags stay valid.
  UF_MODL_delete_list(&edges);
  o[0] = object_of(e0, 1);
  o[1] = object_of(e1, 2);
  run(&fb.b, d, {-1, -1}, o, &t);
  // An edge that is already straight needs no substitute, so no line is added and both tags stay
  // as given.
  EXPECT_EQ(args_of("UF_CURVE_create_line").size(), lines_before);
  EXPECT_EQ(o[0].object_tag, e0);
  EXPECT_EQ(o[1].object_tag, e1);
}

}  // namespace
