// Drafting objects: values measured on closed-form datums, value texts by the creation
// snapshot, the annotation walk of our layout, box-glyph rendering, crosshatch by the
// even-odd rule, preferences and the part file's drafting records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "platform/nxopen/drafting/drafting.h"
#include "support/nx_fixture.h"

namespace {

constexpr double k_pi = 3.14159265358979323846;

// Each test gets a new metric part and an identity matrix. The helpers report trouble with EXPECT,
// so a curve that could not be made is recorded as a failure while the helper still returns its
// tag, 0 at worst if nothing was written. The creators take no part argument: a test that makes
// another part gets its later curves there.
struct drafting_fixture : nx_fixture {
  tag_t part = 0, matrix = 0;
  // The base set-up runs before the first UF call. An ASSERT that fails here makes gtest skip the
  // test body, so the tests can use part and matrix without checking them.
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("d.prt").c_str(), UF_PART_metric, &part), 0);
    // Rows of the identity, so arcs and conics built with it lie in the XY plane and their angles
    // count from +X.
    const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    ASSERT_EQ(UF_CSYS_create_matrix(m, &matrix), 0);
  }
  tag_t line(double x0, double y0, double x1, double y1) {
    nx_curve_line l;
    // Only x and y are set; z keeps what the struct's own initialisation gives, as in the other
    // curve helpers.
    l.start_point[0] = x0, l.start_point[1] = y0, l.end_point[0] = x1, l.end_point[1] = y1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  tag_t arc(double cx, double cy, double r, double a0, double a1) {
    nx_curve_arc a;
    a.matrix_tag = matrix;
    a.arc_center[0] = cx, a.arc_center[1] = cy;
    a.radius = r;
    // Angles are in radians, counted counter-clockwise: a0 = 0 and a1 = pi/2 give a quarter arc, 0
    // and 2 pi a full circle.
    a.start_angle = a0, a.end_angle = a1;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    return t;
  }
  static nx_drf_object datum(tag_t object, int assoc, int modifier) {
    nx_drf_object d;
    // The init call comes first because it would overwrite the fields set after it. What is not
    // set below, such as the drawing position, stays at its cleared value.
    EXPECT_EQ(UF_DRF_init_object_structure(&d), 0);
    d.object_tag = object;
    d.object_assoc_type = assoc;
    // For an end point of a line or conic, 1 picks the start and 2 the end: on the line (0, 0) to
    // (3, 0), 1 is (0, 0) and 2 is (3, 0). A point object is addressed with 1, an arc centre with
    // 0.
    d.object_assoc_modifier = modifier;
    return d;
  }
  // The value and first text row of a dimension.
  static std::pair<double, std::string> info(tag_t dim) {
    int subtype = 0;
    double origin[3];
    nx_drf_dim_info* i = nullptr;
    EXPECT_EQ(UF_DRF_ask_dim_info(dim, &subtype, origin, &i), 0);
    // A failed ask has already been recorded by the EXPECT; returning an empty pair keeps the
    // caller from reading through a null pointer.
    if (!i) return {0, ""};
    // The text is copied into a std::string before the free below, since the rows belong to the
    // info block. A dimension without rows gives an empty text.
    std::pair<double, std::string> out{i->value, i->num_lines ? i->text[0] : ""};
    EXPECT_EQ(UF_DRF_free_dimension(&i), 0);
    return out;
  }
  // Every part of an annotation under a mask, one line each, with line segments and rows.
  static std::string walk(tag_t ann, const int mask[4]) {
    std::string out;
    // 0 starts a walk. Each ask moves cycle to the next part that the mask lets through and puts
    // it back to 0 when there is none left.
    int cycle = 0;
    char buf[256];
    do {
      // The ask fills data with the identity of the current part; the segment and text asks below
      // need it unchanged to know which part is meant.
      int data[NXK_ANN_DATA], type = 0, form = 0, count = 0;
      double origin[2], ra = 0;
      EXPECT_EQ(UF_DRF_ask_ann_data(&ann, mask, &cycle, data, &type, &form, &count, origin, &ra), 0);
      // The ask that ends the walk describes no part, so the loop has to leave before anything is
      // printed for it.
      if (!cycle) break;
      // %g keeps six significant digits, which is why the expected walks show pi as 3.14159 and
      // hide rounding noise in the last bits.
      std::snprintf(buf, sizeof buf, "%d type %d form %d n %d at %g %g ra %g\n", cycle, type, form,
                    count, origin[0], origin[1], ra);
      out += buf;
      // Segments are numbered from 1. The type test sits in the loop condition, so an arc or
      // arrow, whose count is 1 too, runs no round here.
      for (int k = 1; k <= count && type == UF_DRF_ANN_LINE_TYPE; ++k) {
        double s[2], e[2];
        EXPECT_EQ(UF_DRF_ask_ann_line_seg_ends(k, data, s, e), 0);
        std::snprintf(buf, sizeof buf, "  %g %g - %g %g\n", s[0], s[1], e[0], e[1]);
        out += buf;
      }
      for (int k = 1; k <= count && type == UF_DRF_ANN_TEXT_TYPE; ++k) {
        char text[NXK_TEXT_BUFSIZE];
        int len = 0;
        // uc5574 gives the row's text and its length in 64ths of a character size, not its number
        // of characters: '3.00' reports 352.
        EXPECT_EQ(uc5574(k, data, text, &len), 0);
        out += std::string("  '") + text + "' " + std::to_string(len) + "\n";
      }
    } while (cycle);
    return out;
  }
};

// The mask's entries stand for lines, arcs, texts and arrows in that order, 1 to walk the kind and
// 0 to pass over it.
const int k_all[4] = {1, 1, 1, 1};

TEST_F(drafting_fixture, values_are_measured_on_the_datums_by_association) {
  // A 3-4-5 triangle, an arc of radius 10 and two lines 30 degrees apart.
  const tag_t a = line(0, 0, 3, 0), b = line(3, 0, 3, 4);
  // c runs from (30, 0) to (20, 10), so its length is 10 * pi / 2 = 15.708. inner shares its
  // centre with radius 4, which leaves 10 - 4 = 6 between the circles.
  const tag_t c = arc(20, 0, 10, 0, k_pi / 2), inner = arc(20, 0, 4, 0, 2 * k_pi);
  // Both lines start at (0, 20), so the angle between their start ends is the 30 degrees of q's
  // slope.
  const tag_t p = line(0, 20, 10, 20),
              q = line(0, 20, 10 * std::cos(k_pi / 6), 20 + 10 * std::sin(k_pi / 6));
  // Five to the left of the Y axis: the centre at x = 20 is then 25 away and the tangency at x =
  // 30 is 35 away.
  double pt[3] = {-5, 0, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(pt, &point), 0);
  // A half ellipse of semi-axes 6 and 2 centred at (0, -10): its ends lie 12 apart.
  nx_curve_conic e;
  e.matrix_tag = matrix;
  e.center[1] = -10, e.k1 = 6, e.k2 = 2, e.start_param = 0, e.end_param = k_pi;
  tag_t ellipse = 0;
  ASSERT_EQ(UF_CURVE_create_conic(&e, &ellipse), 0);
  const nx_drf_object e1 = datum(ellipse, UF_DRF_end_point, 1), e2 = datum(ellipse, UF_DRF_end_point, 2);
  // One text origin serves every row below; the expected values depend on the datums alone, not on
  // where the text stands.
  const double o[3] = {1, 8, 0};
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), a2 = datum(a, UF_DRF_end_point, 2),
                      b2 = datum(b, UF_DRF_end_point, 2), cc = datum(c, UF_DRF_arc_center, 0),
                      ct = datum(c, UF_DRF_tangency, 50), pp = datum(point, UF_DRF_end_point, 1),
                      in = datum(inner, UF_DRF_arc_center, 0), p1 = datum(p, UF_DRF_end_point, 1),
                      q1 = datum(q, UF_DRF_end_point, 1), q2 = datum(q, UF_DRF_end_point, 2);
  using two = int (*)(const nx_drf_object*, const nx_drf_object*, const nx_drf_text*,
                      const double*, tag_t*);
  using one = int (*)(const nx_drf_object*, const nx_drf_text*, const double*, tag_t*);
  // A row sets make2 with two datums or make1 with one, and leaves the other null; the loop picks
  // the creator by that null. From (0, 0) to (3, 4) the parallel value is 5, the horizontal 3 and
  // the vertical 4, and the distance of (3, 4) from the line y = 0 is 4 as well. Starting at (3,
  // 0) leaves a parallel value of 4.
  struct row {
    const char* what;
    two make2;
    one make1;
    const nx_drf_object* d1;
    const nx_drf_object* d2;
    double value;
    const char* text;
  } rows[] = {
      {"parallel on the hypotenuse", UF_DRF_create_parallel_dim, nullptr, &a1, &b2, 5, "5.00"},
      {"parallel from the wrong end", UF_DRF_create_parallel_dim, nullptr, &a2, &b2, 4, "4.00"},
      {"horizontal", UF_DRF_create_horizontal_dim, nullptr, &a1, &b2, 3, "3.00"},
      {"vertical", UF_DRF_create_vertical_dim, nullptr, &a1, &b2, 4, "4.00"},
      {"perpendicular to a line", UF_DRF_create_perpendicular_dim, nullptr, &a1, &b2, 4, "4.00"},
      {"horizontal to a tangency", UF_DRF_create_horizontal_dim, nullptr, &pp, &ct, 35, "35.00"},
      {"horizontal to a centre", UF_DRF_create_horizontal_dim, nullptr, &pp, &cc, 25, "25.00"},
      {"concentric circles", UF_DRF_create_concir_dim, nullptr, &cc, &in, 6, "6.00"},
      {"between the ends of an ellipse", UF_DRF_create_horizontal_dim, nullptr, &e1, &e2, 12, "12.00"},
      {"cylindrical", UF_DRF_create_cylindrical_dim, nullptr, &a1, &b2, 5, "<O>5.00"},
      {"radius", nullptr, UF_DRF_create_radius_dim, &cc, nullptr, 10, "R10.00"},
      {"diameter", nullptr, UF_DRF_create_diameter_dim, &cc, nullptr, 20, "<O>20.00"},
      {"hole", nullptr, UF_DRF_create_hole_dim, &cc, nullptr, 20, "<O>20.00"},
      {"arc length", nullptr, UF_DRF_create_arclength_dim, &cc, nullptr, 5 * k_pi, "15.71"},
  };
  for (const row& r : rows) {
    tag_t dim = 0;
    ASSERT_EQ(r.make2 ? r.make2(r.d1, r.d2, nullptr, o, &dim) : r.make1(r.d1, nullptr, o, &dim), 0)
        << r.what;
    // Value and text are checked apart: the value must hold to 1e-9, while the text is rounded to
    // two decimals, as 15.708 to "15.71".
    const auto [value, text] = info(dim);
    EXPECT_NEAR(value, r.value, 1e-9) << r.what;
    EXPECT_EQ(text, r.text) << r.what;
  }
  // kind 1 asks for the smaller angle and 2 for the larger, and the subtype of the object follows.
  // A datum's end gives the direction of its line: q from its start is 30 degrees from p, from its
  // far end 180 - 30 = 150, and the larger angle for 30 is 360 - 30 = 330.
  struct angle {
    int kind;
    const nx_drf_object* second;
    double value;
    int subtype;
  } angles[] = {{1, &q1, 30, UF_dim_angular_minor_subtype},
                {1, &q2, 150, UF_dim_angular_minor_subtype},  // q from its far end
                {2, &q1, 330, UF_dim_angular_major_subtype}};
  for (const angle& g : angles) {
    tag_t dim = 0;
    ASSERT_EQ(UF_DRF_create_angular_dim(g.kind, &p1, g.second, nullptr, o, &dim), 0);
    EXPECT_NEAR(info(dim).first, g.value, 1e-9);
    int type = 0, subtype = 0;
    ASSERT_EQ(UF_OBJ_ask_type_and_subtype(dim, &type, &subtype), 0);
    EXPECT_EQ(type, UF_dimension_type);
    EXPECT_EQ(subtype, g.subtype);
  }
  // The angle's arc: centred where the lines meet, through the text origin, its arrows on the
  // lines.
  const nx_drf_object p2 = datum(p, UF_DRF_end_point, 2);
  const double ao[3] = {3, 24, 0};
  tag_t ang = 0;
  ASSERT_EQ(UF_DRF_create_angular_dim(1, &p2, &q1, nullptr, ao, &ang), 0);  // p from its far end
  EXPECT_NEAR(info(ang).first, 150, 1e-9);
  // The radius is the distance from the vertex to the text origin: sqrt(3 * 3 + 4 * 4) = 5.
  const double r = 5;  // (0, 20) to (3, 24)
  // One row per part in walk order: the arc, then the arrow on each datum's line in the order the
  // datums were given. The third column is compared for the arc only.
  const double want[3][3] = {{0, 20, r},  // the arc: centre, radius
                             {-r, 20, 0},  // p's direction from its far end
                             {r * std::cos(k_pi / 6), 20 + r * std::sin(k_pi / 6), 0}};
  const int arcs_arrows[4] = {0, 1, 0, 1};
  int cycle = 0;
  for (int k = 0; k < 3; ++k) {
    int data[NXK_ANN_DATA], type = 0, form = 0, n = 0;
    double at[2], ra = 0;
    ASSERT_EQ(UF_DRF_ask_ann_data(&ang, arcs_arrows, &cycle, data, &type, &form, &n, at, &ra), 0);
    // cycle counts the parts the mask lets through, so it runs 1, 2, 3 although lines and texts
    // are left out.
    ASSERT_EQ(cycle, k + 1);
    EXPECT_EQ(type, k == 0 ? UF_DRF_ANN_ARC_TYPE : UF_DRF_ANN_ARROW_TYPE);
    EXPECT_NEAR(at[0], want[k][0], 1e-9);
    EXPECT_NEAR(at[1], want[k][1], 1e-9);
    if (k == 0) {
      EXPECT_NEAR(ra, r, 1e-9);
    }
  }
  // The 7 makes the check below mean something: the subtype must be written as 0 on a refused tag,
  // not merely left alone.
  int subtype = 7;
  double origin[3];
  nx_drf_dim_info* none = nullptr;
  EXPECT_EQ(UF_DRF_ask_dim_info(0, &subtype, origin, &none), NXK_ERR_BAD_TAG);
  EXPECT_EQ(subtype, 0);
  EXPECT_EQ(none, nullptr);
}

TEST_F(drafting_fixture, creators_refuse_datums_that_do_not_fit) {
  const tag_t a = line(0, 0, 3, 0), c = arc(0, 0, 10, 0, 1), gone = line(1, 1, 2, 2);
  double pt[3] = {0, 0, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(pt, &point), 0);
  // The tag in gone is kept on purpose, so that a datum can name an object that no longer lives.
  ASSERT_EQ(UF_OBJ_delete_object(gone), 0);
  const double o[3] = {0, 5, 0};
  // l4 has an association outside the ones in use and lend an end modifier of 3, which a line does
  // not have. The two are refused with different codes: the first is an invalid argument, the
  // second does not fit the object.
  const nx_drf_object la = datum(a, UF_DRF_end_point, 1), lc = datum(c, UF_DRF_arc_center, 0),
                      lp = datum(point, UF_DRF_end_point, 1), lg = datum(gone, UF_DRF_end_point, 1),
                      l4 = datum(a, 4, 0), lend = datum(a, UF_DRF_end_point, 3);
  // Starts non-zero so that the 0 after the first refusal shows that the creator cleared its
  // output.
  tag_t dim = 7;
  EXPECT_EQ(UF_DRF_create_radius_dim(&la, nullptr, o, &dim), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(dim, 0);
  EXPECT_EQ(UF_DRF_create_parallel_dim(&la, &l4, nullptr, o, &dim), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_DRF_create_parallel_dim(&la, &lg, nullptr, o, &dim), NXK_ERR_NOT_ALIVE);
  EXPECT_EQ(UF_DRF_create_parallel_dim(&la, &lend, nullptr, o, &dim), NXK_ERR_WRONG_TYPE);
  // A known association can still be refused for the object it is put on: a line has no centre.
  const nx_drf_object line_centre = datum(a, UF_DRF_arc_center, 0);
  EXPECT_EQ(UF_DRF_create_parallel_dim(&la, &line_centre, nullptr, o, &dim), NXK_ERR_WRONG_TYPE);
  // The first datum has to supply the line measured from. A point in that place is refused even
  // though the second datum is a line.
  EXPECT_EQ(UF_DRF_create_perpendicular_dim(&lp, &la, nullptr, o, &dim), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_DRF_create_angular_dim(3, &la, &la, nullptr, o, &dim), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_DRF_create_angular_dim(1, &la, &lc, nullptr, o, &dim), NXK_ERR_WRONG_TYPE);
  // A single NaN coordinate is enough for refusal, here in y, which a horizontal value would never
  // use.
  const double nan_origin[3] = {0, std::nan(""), 0};
  EXPECT_EQ(UF_DRF_create_horizontal_dim(&la, &lp, nullptr, nan_origin, &dim), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(dim, 0);
  // A cycle started with 0 that comes back with 0 has met no object, so none of the refusals above
  // left a half-made dimension in the part.
  tag_t t = 0;
  EXPECT_EQ(UF_OBJ_cycle_objs_in_part(part, UF_dimension_type, &t), 0);
  EXPECT_EQ(t, 0);  // nothing was made
}

TEST_F(drafting_fixture, texts_follow_the_snapshot_not_the_later_preferences) {
  const tag_t a = line(0, 0, 2.5, 0), c = arc(0, 0, 1.25, 0, 1);
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), a2 = datum(a, UF_DRF_end_point, 2),
                      cc = datum(c, UF_DRF_arc_center, 0);
  const double o[3] = {0, 5, 0};
  // The arrays are indexed from 0 while NX numbers its preference slots from 1: mpi[3] is slot 4.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
  EXPECT_STREQ(rad, "R");
  mpi[3] = 3;   // decimal places
  mpi[16] = 2;  // comma
  mpi[17] = 3;  // the user's radius symbol
  mpi[90] = 1;  // trailing zeros suppressed
  // With three decimals and suppressed zeros, 2.500 becomes "2,5" and 1.250 becomes "1,25". The
  // radius symbol is replaced and the diameter symbol is handed back as it was asked.
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, "RR", dia), 0);
  tag_t h = 0, r = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &a2, nullptr, o, &h), 0);
  ASSERT_EQ(UF_DRF_create_radius_dim(&cc, nullptr, o, &r), 0);
  EXPECT_EQ(info(h).second, "2,5");
  EXPECT_EQ(info(r).second, "RR1,25");
  // Later part preferences leave the dimension alone; its own preferences change it.
  mpi[3] = 0;
  // Null symbols leave the stored ones alone, which the last check of "RR" relies on. Had the
  // dimension followed the part, zero decimals would now show a whole number.
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  EXPECT_EQ(info(h).second, "2,5");
  int ompi[NXK_DRF_MPI];
  double ompr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_object_preferences(h, ompi, ompr, rad, dia), 0);
  // The dimension still holds the three decimals it was made with, though the part now says 0.
  EXPECT_EQ(ompi[3], 3);
  // Four slots change together: two decimals, trailing zeros kept, a decimal point again, and
  // inches as the display unit. The length of 2.5 mm is then 0.0984 in and shows as "0.10".
  ompi[3] = 2, ompi[90] = 0, ompi[16] = 1, ompi[13] = 3;  // inches
  ASSERT_EQ(UF_DRF_set_object_preferences(h, ompi, ompr, rad, dia), 0);
  char shown[16];
  // The expected text is computed the same way a reader would, by dividing by 25.4 and rounding to
  // two decimals.
  std::snprintf(shown, sizeof shown, "%.2f", 2.5 / 25.4);
  EXPECT_EQ(info(h).second, shown);
  // A user text replaces the value.
  nx_drf_text t;
  // A writable array, because the text struct takes a char pointer; it has to live until the
  // create call has returned.
  char user[] = "SEE NOTE";
  t.user_dim_text = user;
  tag_t u = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &a2, &t, o, &u), 0);
  EXPECT_EQ(info(u).second, "SEE NOTE");
  // Refused sets keep what was there.
  mpr[5] = std::nan("");
  EXPECT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), NXK_ERR_INVALID_ARG);
  // ompi and ompr were accepted for the dimension h above, so it is the long symbol text that gets
  // this set refused.
  EXPECT_EQ(UF_DRF_set_preferences(ompi, ompr, "a symbol text of twenty-seven", nullptr),
            NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
  EXPECT_TRUE(std::isfinite(mpr[5]));
  EXPECT_STREQ(rad, "RR");
  // The tag is a line, which has no drafting preferences of its own.
  EXPECT_EQ(UF_DRF_ask_object_preferences(a, ompi, ompr, rad, dia), NXK_ERR_WRONG_TYPE);
}

// Preferences outside the values NX has for a slot are refused and change nothing; so is
// an empty or over-long object name.
TEST_F(drafting_fixture, out_of_range_preferences_and_names_are_refused) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE], dia[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, dia), 0);
  // Without this check a row refused below could be due to some default outside its range and not
  // to the slot under test.
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, rad, dia), 0);  // the defaults are in range
  // slot is the 1-based number, so the loop writes index slot - 1. For closed slots the values sit
  // on both sides of a limit, such as 3 taken and 4 refused in slot 1.
  const struct { int slot, value; bool taken; } rows[] = {
      {1, 3, true},    {1, 4, false},   {1, 0, false},  {9, 6, true},   {9, 7, false},
      {11, 3, true},   {11, 4, false},  {31, 9, true},  {31, 10, false}, {34, 0, true},
      {34, 2, false},  {42, 216, true}, {42, 217, false}, {95, 2, false},
      {4, 9, true}, {7, 13, true}, {30, 7, true}, {44, 6, true}};  // open lists
  for (const auto& r : rows) {
    SCOPED_TRACE(r.slot);
    int m[NXK_DRF_MPI];
    // Starts from the defaults each time, so exactly one slot differs from a set known to be
    // accepted.
    std::copy(mpi, mpi + NXK_DRF_MPI, m);
    m[r.slot - 1] = r.value;
    EXPECT_EQ(UF_DRF_set_preferences(m, mpr, rad, dia), r.taken ? 0 : NXK_ERR_INVALID_ARG) << r.value;
    int back[NXK_DRF_MPI];
    ASSERT_EQ(UF_DRF_ask_preferences(back, mpr, rad, dia), 0);
    // A refused set must leave the default in the slot, not the tried value: for slot 9, 6 reads
    // back as 6, while 7 reads back as what was there before.
    EXPECT_EQ(back[r.slot - 1], r.taken ? r.value : mpi[r.slot - 1]);
    // Puts the defaults back so that a value taken in one row cannot influence the next.
    ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, rad, dia), 0);
  }
  const tag_t l = line(0, 0, 1, 0);
  ASSERT_EQ(UF_OBJ_set_name(l, "KEPT"), 0);
  EXPECT_EQ(UF_OBJ_set_name(l, ""), NXK_ERR_INVALID_ARG);
  // 132 characters is the longest name taken; 133 is one over. The pair pins the limit from both
  // sides.
  EXPECT_EQ(UF_OBJ_set_name(l, std::string(133, 'A').c_str()), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_OBJ_set_name(l, std::string(132, 'A').c_str()), 0);
  // The 132-character name was accepted and replaced the first one, so "KEPT" has to be set again
  // before it is read back.
  EXPECT_EQ(UF_OBJ_set_name(l, "KEPT"), 0);
  char name[NXK_TEXT_BUFSIZE] = "";
  ASSERT_EQ(UF_OBJ_ask_name(l, name), 0);
  EXPECT_STREQ(name, "KEPT");
}

TEST_F(drafting_fixture, values_show_in_the_display_units_of_the_snapshot) {
  // The line is 25.4 long in the part's own units. In a metric part 3 shows inches, 25.4 / 25.4 =
  // 1.00, and 2 shows metres, 0.0254 rounded to "0.03". In an inch part 1 shows millimetres, 25.4
  // * 25.4 = 645.16, and 2 shows metres, 0.645 rounded to "0.65".
  struct row {
    int part_units, display_units;  // 0: the part's default
    const char* text;
  } rows[] = {{UF_PART_metric, 0, "25.40"},   {UF_PART_metric, 3, "1.00"},
              {UF_PART_metric, 2, "0.03"},    {UF_PART_english, 0, "25.40"},
              {UF_PART_english, 1, "645.16"}, {UF_PART_english, 2, "0.65"}};
  int n = 0;
  for (const row& r : rows) {
    tag_t p = 0;
    // Units are given when a part is made, so every row needs a part of its own, and n gives each
    // a file name not used before.
    ASSERT_EQ(UF_PART_new(path("u" + std::to_string(n++) + ".prt").c_str(), r.part_units, &p), 0);
    if (r.display_units) {
      int mpi[NXK_DRF_MPI];
      double mpr[NXK_DRF_MPR];
      // Null for both symbols asks for the numbers alone.
      ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
      // Must be set before the dimension is made, since its text follows the snapshot taken at
      // creation.
      mpi[13] = r.display_units;
      ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
    }
    const tag_t l = line(0, 0, 25.4, 0);  // in the part's units
    const nx_drf_object a = datum(l, UF_DRF_end_point, 1), b = datum(l, UF_DRF_end_point, 2);
    const double o[3] = {0, 5, 0};
    tag_t dim = 0;
    ASSERT_EQ(UF_DRF_create_horizontal_dim(&a, &b, nullptr, o, &dim), 0);
    EXPECT_EQ(info(dim).second, r.text) << r.part_units << " " << r.display_units;
    // The display unit changes the text only. The stored value stays in part units, so it is 25.4
    // in every row.
    EXPECT_DOUBLE_EQ(info(dim).first, 25.4);
  }
}

TEST_F(drafting_fixture, a_horizontal_dimension_walks_by_our_layout) {
  const tag_t a = line(0, 0, 3, 0), b = line(3, 0, 3, 4);
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), b2 = datum(b, UF_DRF_end_point, 2);
  // The text sits at x = 1.5 and height 8. Only the height moves the dimension line; its ends come
  // from the datums at x = 0 and x = 3.
  const double o[3] = {1.5, 8, 0};
  tag_t dim = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &b2, nullptr, o, &dim), 0);
  char after[] = "TYP";
  // An appended text is an array of row pointers, here with a single row. The pointers refer to
  // local arrays that outlive the call.
  char* lines[] = {after};
  nx_drf_appended_text app;
  app.location = UF_DRF_APPENDED_AFTER;
  app.num_lines = 1;
  app.text = lines;
  // Done after creation, yet the walk below shows it as a part of its own behind the value: form 2
  // at 1.5 + 11.55 + 1.05 = 14.1.
  ASSERT_EQ(UF_DRF_set_appended_text(dim, 1, &app), 0);
  // Extension lines from the datum points up to the text's height, the dimension line, the
  // value, the appended text after it (value width 3.5 * 0.6 * (4 + 3 * 0.5) = 11.55 and a
  // gap of 1.05), the arrows at the line's ends. Lengths in 64ths of a character: 4 glyphs
  // and 3 gaps of half a character, 352.
  EXPECT_EQ(walk(dim, k_all),
            "1 type 1 form 3 n 2 at 0 0 ra 0\n"
            "  0 0 - 0 8\n"
            "  3 4 - 3 8\n"
            "2 type 1 form 4 n 1 at 0 8 ra 0\n"
            "  0 8 - 3 8\n"
            "3 type 3 form 1 n 1 at 1.5 8 ra 0\n"
            "  '3.00' 352\n"
            "4 type 3 form 2 n 1 at 14.1 8 ra 0\n"
            "  'TYP' 256\n"
            "5 type 4 form 1 n 1 at 0 8 ra 3.14159\n"
            "6 type 4 form 1 n 1 at 3 8 ra 0\n");
  // Masking out the other kinds renumbers the parts: the appended text is part 4 in the full walk
  // and part 2 here, while its other figures stay the same.
  const int texts[4] = {0, 0, 1, 0};
  EXPECT_EQ(walk(dim, texts),
            "1 type 3 form 1 n 1 at 1.5 8 ra 0\n"
            "  '3.00' 352\n"
            "2 type 3 form 2 n 1 at 14.1 8 ra 0\n"
            "  'TYP' 256\n");
  // Asks with data that names no part, or the wrong kind of part.
  int cycle = 0, data[NXK_ANN_DATA], type = 0, form = 0, n = 0;
  double at[2], ra = 0;
  // The first part is the pair of extension lines, with two segments. Segment 3 is therefore one
  // past the end, and asking the same data for text is asking the wrong kind of part.
  ASSERT_EQ(UF_DRF_ask_ann_data(&dim, k_all, &cycle, data, &type, &form, &n, at, &ra), 0);
  double s[2], e[2];
  EXPECT_EQ(UF_DRF_ask_ann_line_seg_ends(3, data, s, e), NXK_ERR_INVALID_ARG);
  char text[NXK_TEXT_BUFSIZE];
  int len = 0;
  EXPECT_EQ(uc5574(1, data, text, &len), NXK_ERR_INVALID_ARG);
  // Spoils the part identity that the walk had filled in, so that even segment 1 cannot be found.
  data[1] = 99;
  EXPECT_EQ(UF_DRF_ask_ann_line_seg_ends(1, data, s, e), NXK_ERR_INVALID_ARG);
  // Mask entries are 0 or 1; a 2 is refused, not taken as "on".
  const int bad_mask[4] = {2, 0, 0, 0};
  EXPECT_EQ(UF_DRF_ask_ann_data(&dim, bad_mask, &cycle, data, &type, &form, &n, at, &ra),
            NXK_ERR_INVALID_ARG);
  tag_t not_drafting = a;
  // Starts a new walk, as cycle still holds the position reached in the dimension.
  cycle = 0;
  EXPECT_EQ(UF_DRF_ask_ann_data(&not_drafting, k_all, &cycle, data, &type, &form, &n, at, &ra),
            NXK_ERR_WRONG_TYPE);
  // Appended texts are checked: one per location.
  nx_drf_appended_text twice[2] = {app, app};
  EXPECT_EQ(UF_DRF_set_appended_text(dim, 2, twice), NXK_ERR_INVALID_ARG);
}

TEST_F(drafting_fixture, a_two_row_note_walks_and_renders_in_box_glyphs) {
  // The second row opens with a font code, which is text to store and give back but takes no room
  // in the width.
  char r1[] = "FIRST", r2[] = "<F2>AB C";
  char* rows[] = {r1, r2};
  const double o[3] = {10, 20, 0};
  tag_t note = 0;
  ASSERT_EQ(UF_DRF_create_note(2, rows, o, 0, &note), 0);
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(note, &type, &subtype), 0);
  EXPECT_EQ(type, UF_drafting_entity_type);
  EXPECT_EQ(subtype, UF_draft_note_subtype);
  // 5 glyphs and 4 gaps: 448; "AB C" without its font code: 4 glyphs, 352. The note stands
  // by its box's middle (a new part's site 5): the text part at the box's left, 7 w / 2 to
  // the left, on the first row's base line, half the box's height (2 h + h) less h up.
  EXPECT_EQ(walk(note, k_all),
            "1 type 3 form 1 n 2 at 2.65 21.75 ra 0\n"
            "  'FIRST' 448\n"
            "  '<F2>AB C' 352\n");
  double origin[3];
  // The origin asked for is the point given at creation, not the corner at which the text part is
  // reported.
  ASSERT_EQ(UF_DRF_ask_origin(note, origin), 0);
  EXPECT_EQ(origin[0], 10);
  EXPECT_EQ(origin[1], 20);

  int n = 0;
  // This local hides the fixture's info() for the rest of the test.
  nx_drf_draft_aid_text_info* info = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(note, &n, &info), 0);
  // The two rows come as one text block with num_lines 2, not as two blocks.
  ASSERT_EQ(n, 1);
  ASSERT_EQ(info[0].num_lines, 2);
  EXPECT_STREQ(info[0].text[1], "<F2>AB C");
  const double w = info[0].size * info[0].aspect_ratio;
  // The block's length is that of its widest row: five glyphs and four gaps for FIRST, against
  // four and three for "AB C".
  EXPECT_DOUBLE_EQ(info[0].length, w * (5 + 4 * info[0].gap));

  // Strokes of the rendering collected as a width measurement does: boxes of one character
  // width and one height, every glyph but the blank.
  struct pen {
    std::vector<double> x, y;
    int moves = 0, draws = 0, chars = 0, font = 0, lines = 0;
  } data;
  // The callbacks are lambdas without captures, as plain function pointers demand; what they
  // collect goes through the void pointer to the pen. Each uses the comma operator to do its work
  // and then return 0.
  nx_drf_render_callbacks cb;
  cb.begin_line = [](void* d) { return ++static_cast<pen*>(d)->lines, 0; };
  // Moves are recorded in x and y as well as draws, because the extent is taken over all corners
  // and a box starts with a move.
  cb.set_to_position = [](double q[3], int*, void* d) {
    auto* p = static_cast<pen*>(d);
    p->x.push_back(q[0]), p->y.push_back(q[1]);
    return ++p->moves, 0;
  };
  cb.draw_to_position = [](double q[3], int*, void* d) {
    auto* p = static_cast<pen*>(d);
    p->x.push_back(q[0]), p->y.push_back(q[1]);
    return ++p->draws, 0;
  };
  cb.draw_char = [](double*, char, void* d) { return ++static_cast<pen*>(d)->chars, 0; };
  cb.set_cfw = [](int, int font, int, void* d) { return static_cast<pen*>(d)->font = font, 0; };
  // Renders the second row by itself, with the block's size and proportions passed separately
  // through info[0].
  char* second[] = {info[0].text[1]};
  ASSERT_EQ(UF_DRF_render_text(part, note, 1, second, &info[0], &cb, &data), 0);
  EXPECT_EQ(data.lines, 1);
  EXPECT_EQ(data.chars, 3);
  EXPECT_EQ(data.moves, 3);
  // Each box is one move and four draws, the last draw closing it. A, B and C give 3 moves and 12
  // draws; the blank gives neither, and the font code is not counted as characters.
  EXPECT_EQ(data.draws, 12);
  const double lo = *std::min_element(data.x.begin(), data.x.end());
  const double hi = *std::max_element(data.x.begin(), data.x.end());
  // A row rendered alone starts at the text's origin, the box's left.
  EXPECT_NEAR(lo, 10 - w * (5 + 4 * info[0].gap) / 2, 1e-12);
  // The blank still takes its width and gaps, so the extent covers four glyphs and three gaps
  // though only three boxes were drawn.
  EXPECT_DOUBLE_EQ(hi - lo, w * (4 + 3 * info[0].gap));  // "AB C" ends with a box
  EXPECT_DOUBLE_EQ(*std::max_element(data.y.begin(), data.y.end()) -
                       *std::min_element(data.y.begin(), data.y.end()),
                   info[0].size);
  EXPECT_EQ(data.font, 1);
  // The text info is required, as size and aspect ratio come from it.
  EXPECT_EQ(UF_DRF_render_text(part, note, 1, second, nullptr, &cb, &data), NXK_ERR_INVALID_ARG);
  // The free call also resets the caller's pointer, so info can be reused for the next ask.
  EXPECT_EQ(UF_DRF_free_text(n, &info), 0);
  EXPECT_EQ(info, nullptr);

  // The drafting aid font: -1 draws in font 1, another value in itself.
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  for (int font : {-1, 5}) {
    // Asked afresh each round so that only the font slot differs from what the part holds. The
    // note made after the set then takes the new font.
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
    mpi[88] = font;
    ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
    tag_t k = 0;
    ASSERT_EQ(UF_DRF_create_note(1, rows, o, 0, &k), 0);
    ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(k, &n, &info), 0);
    EXPECT_EQ(info[0].text_font, font < 0 ? 1 : font);
    EXPECT_EQ(UF_DRF_free_text(n, &info), 0);
  }
  // An armed fault answers, makes nothing and zeroes the output.
  ASSERT_EQ(nxk_fault("UF_DRF_create_note", 1, 123, 0), 0);
  tag_t bad = 7;
  EXPECT_EQ(UF_DRF_create_note(2, rows, o, 0, &bad), 123);
  EXPECT_EQ(bad, 0);
  ASSERT_EQ(nxk_fault("uc5574", 1, 124, 0), 0);
  int cycle = 0, ann[NXK_ANN_DATA], t = 0, f = 0, count = 0;
  double at[2], ra = 0;
  // The walk must succeed first, so that the armed code and not bad data is what uc5574 answers
  // with.
  ASSERT_EQ(UF_DRF_ask_ann_data(&note, k_all, &cycle, ann, &t, &f, &count, at, &ra), 0);
  char text[NXK_TEXT_BUFSIZE] = "x";
  // Text and length start with contents so that both can be seen to be emptied on failure.
  int len = 9;
  EXPECT_EQ(uc5574(1, ann, text, &len), 124);
  EXPECT_EQ(text[0], 0);
  EXPECT_EQ(len, 0);
  // Refused inputs at the edges: a note without rows, a text orientation argument of 1 where 0 is
  // accepted, and a row one character over the limit.
  EXPECT_EQ(UF_DRF_create_note(0, rows, o, 0, &bad), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_DRF_create_note(2, rows, o, 1, &bad), NXK_ERR_INVALID_ARG);
  std::string long_row(NXK_DRF_MAX_ROW + 1, 'x');
  char* too_long[] = {long_row.data()};
  EXPECT_EQ(UF_DRF_create_note(1, too_long, o, 0, &bad), NXK_ERR_INVALID_ARG);
}

// The hatch lines of a crosshatch, 4 reals each.
std::vector<double> hatch_lines(tag_t hatch) {
  std::vector<double> out;
  int cycle = 0;
  // Lines alone are walked, and the hatch's segments all belong to one part, so a single ask with
  // cycle 1 is enough.
  const int lines[4] = {1, 0, 0, 0};
  int data[NXK_ANN_DATA], type = 0, form = 0, n = 0;
  double at[2], ra = 0;
  EXPECT_EQ(UF_DRF_ask_ann_data(&hatch, lines, &cycle, data, &type, &form, &n, at, &ra), 0);
  EXPECT_EQ(cycle, 1);
  for (int k = 1; k <= n; ++k) {
    double s[2], e[2];
    EXPECT_EQ(UF_DRF_ask_ann_line_seg_ends(k, data, s, e), 0);
    // Start x, start y, end x, end y: the readers of the result step through it by 4.
    out.insert(out.end(), {s[0], s[1], e[0], e[1]});
  }
  return out;
}

TEST_F(drafting_fixture, crosshatch_fills_by_the_even_odd_rule) {
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
  // The distance is measured at right angles to the lines. At 45 degrees, a distance of 1
  // therefore moves the crossing with the Y axis by sqrt(2).
  mpr[11] = 45, mpr[12] = 1;  // angle, distance
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  // A 10 x 10 square; the second and fourth sides run against the loop.
  const tag_t sq[4] = {line(0, 0, 10, 0), line(10, 10, 10, 0), line(10, 10, 0, 10), line(0, 0, 0, 10)};
  const int one[1] = {4};
  tag_t hatch = 0;
  ASSERT_EQ(UF_DRF_create_crosshatch(1, one, sq, 0, &hatch), 0);
  std::vector<double> h = hatch_lines(hatch);
  // Lines y - x = k sqrt(2) for |k sqrt(2)| < 10, k whole: k = -7 .. 7.
  ASSERT_EQ(h.size(), 15u * 4);
  double cx = 0, cy = 0;
  auto on_side = [](double x, double y) {
    return std::fabs(x) < 1e-9 || std::fabs(x - 10) < 1e-9 || std::fabs(y) < 1e-9 ||
           std::fabs(y - 10) < 1e-9;
  };
  for (size_t i = 0; i < h.size(); i += 4) {
    EXPECT_TRUE(on_side(h[i], h[i + 1]) && on_side(h[i + 2], h[i + 3]));
    // Also fixes the direction of each segment: from its lower left end to its upper right end.
    EXPECT_NEAR(std::atan2(h[i + 3] - h[i + 1], h[i + 2] - h[i]), k_pi / 4, 1e-9);
    // The line set is symmetric about the square's middle, so the mean of the midpoints must be
    // (5, 5). A set shifted by part of a spacing would miss it.
    cx += (h[i] + h[i + 2]) / 2, cy += (h[i + 1] + h[i + 3]) / 2;
  }
  EXPECT_NEAR(cx / 15, 5, 1e-9);
  EXPECT_NEAR(cy / 15, 5, 1e-9);

  // With a hole (a full circle of radius 3 at the centre) nothing is drawn inside it, and
  // the lines meet the circle within the chord tolerance.
  const tag_t hole = arc(5, 5, 3, 0, 2 * k_pi);
  // The curves of all boundaries stand in one array, and the counts in two divide it: the first
  // four make the square, the next one the circle.
  const tag_t both[5] = {sq[0], sq[1], sq[2], sq[3], hole};
  const int two[2] = {4, 1};
  ASSERT_EQ(UF_DRF_create_crosshatch(2, two, both, 0, &hatch), 0);
  h = hatch_lines(hatch);
  // Line k passes the centre at distance |k|, so the lines for k = -2 .. 2 cross the circle of
  // radius 3 and are each cut into two pieces, which makes the count grow.
  ASSERT_GT(h.size(), 15u * 4);
  for (size_t i = 0; i < h.size(); i += 4) {
    const double mx = (h[i] + h[i + 2]) / 2, my = (h[i + 1] + h[i + 3]) / 2;
    // The midpoint test catches a line drawn across the hole, since such a piece would have its
    // middle inside the circle.
    EXPECT_GT(std::hypot(mx - 5, my - 5), 3 - 1e-6);
    for (int k = 0; k < 4; k += 2) {
      const double r = std::hypot(h[i + k] - 5, h[i + k + 1] - 5);
      // An end lies on a side of the square or close to the circle. The tolerance is 0.02 and not
      // 1e-9 because the circle is hatched as a chain of chords.
      EXPECT_TRUE(on_side(h[i + k], h[i + k + 1]) || std::fabs(r - 3) < 0.02);
    }
  }
  // An open boundary, or a curve that is no line or arc, is refused.
  const tag_t open[3] = {sq[0], sq[1], sq[2]};
  const int three[1] = {3};
  EXPECT_EQ(UF_DRF_create_crosshatch(1, three, open, 0, &hatch), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(hatch, 0);
  // Same count as the closed square, but the last tag is a matrix, so this is refused for its type
  // and not for an open loop.
  const tag_t with_matrix[4] = {sq[0], sq[1], sq[2], matrix};
  EXPECT_EQ(UF_DRF_create_crosshatch(1, one, with_matrix, 0, &hatch), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(UF_DRF_create_crosshatch(1, one, sq, sq[0], &hatch), NXK_ERR_WRONG_TYPE);  // no view
  // A spacing so small that the line index would overflow is refused, not wrapped.
  mpr[12] = 1e-300;
  // The tiny distance passes as a preference, being finite; it is the creator that refuses it when
  // the lines would have to be numbered.
  ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, nullptr, nullptr), 0);
  EXPECT_EQ(UF_DRF_create_crosshatch(1, one, sq, 0, &hatch), NXK_ERR_INVALID_ARG);
}

TEST_F(drafting_fixture, assorted_parts_and_ordinates_read_back) {
  nx_drf_assortpart_arc arcs;
  nx_drf_assortpart_line lines;
  nx_drf_assortpart_arrow arrows;
  nx_drf_assortpart_text texts;
  // Each struct is cleared by its own init call before a count is set, so a list not filled in
  // counts as empty.
  ASSERT_EQ(UF_DRF_init_assortpart_arc(&arcs), 0);
  ASSERT_EQ(UF_DRF_init_assortpart_line(&lines), 0);
  ASSERT_EQ(UF_DRF_init_assortpart_arrow(&arrows), 0);
  ASSERT_EQ(UF_DRF_init_assortpart_text(&texts), 0);
  // One segment is four reals: (1, 2) to (3, 4).
  double seg[4] = {1, 2, 3, 4};
  nx_drf_ap_line l;
  l.num_segments = 1;
  l.segments = seg;
  lines.num = 1, lines.lines = &l;
  nx_drf_ap_arc a;
  a.center[0] = 5, a.radius = 2, a.end_angle = 1;
  arcs.num = 1, arcs.arcs = &a;
  nx_drf_ap_arrow w;
  // The arrow's type comes back as the form in the walk, 2 here, and the angle as its last figure.
  w.type = 2, w.origin[0] = 1, w.origin[1] = 2, w.angle = k_pi;
  arrows.num = 1, arrows.arrows = &w;
  char t1[] = "12.5";
  nx_drf_ap_text t;
  t.origin[0] = 7, t.origin[1] = 8, t.text = t1;
  texts.num = 1, texts.texts = &t;
  tag_t dim = 0, aid = 0;
  ASSERT_EQ(UF_DRF_create_assortpart_dim(&arcs, &arrows, &lines, &texts, &dim), 0);
  ASSERT_EQ(UF_DRF_create_assortpart_aid(&arcs, &arrows, &lines, &texts, &aid), 0);
  // The same parts under a dimension and under a drafting aid must walk alike. They are passed as
  // arcs, arrows, lines, texts but walked as lines, arcs, texts, arrows.
  for (tag_t x : {dim, aid})
    EXPECT_EQ(walk(x, k_all),
              "1 type 1 form 4 n 1 at 1 2 ra 0\n"
              "  1 2 - 3 4\n"
              "2 type 2 form 0 n 1 at 5 0 ra 2\n"
              "3 type 3 form 1 n 1 at 7 8 ra 0\n"
              "  '12.5' 352\n"
              "4 type 4 form 2 n 1 at 1 2 ra 3.14159\n");
  int type = 0, subtype = 0;
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(aid, &type, &subtype), 0);
  EXPECT_EQ(type, UF_drafting_entity_type);
  // arcs still points at a, so the change reaches the call without filling the list again.
  a.radius = 0;
  EXPECT_EQ(UF_DRF_create_assortpart_dim(&arcs, &arrows, &lines, &texts, &dim), NXK_ERR_INVALID_ARG);

  // An ordinate set: origin at a line's start, a horizontal margin, a dimension of a point.
  const tag_t base = line(2, 1, 2, 9);
  double pt[3] = {9.5, 4, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(pt, &point), 0);
  const nx_drf_object od = datum(base, UF_DRF_end_point, 1);
  tag_t origin = 0, margin = 0, ord = 0;
  ASSERT_EQ(UF_DRF_create_ordorigin(&od, 1, 1, 1, "ORIGIN", &origin), 0);
  // Left without an object, so the margin is placed by the point mp and the direction given next
  // to it.
  nx_drf_object empty;
  const double mp[3] = {0, 0, 0}, dir[3] = {1, 0, 0}, at[3] = {9.5, 12, 0};
  ASSERT_EQ(UF_DRF_create_ordmargin(1, origin, &empty, mp, dir, 10, &margin), 0);
  // A margin has to hang on an ordinate origin; another margin in that place is the wrong type.
  EXPECT_EQ(UF_DRF_create_ordmargin(1, margin, &empty, mp, dir, 10, &ord), NXK_ERR_WRONG_TYPE);
  const nx_drf_object pd = datum(point, UF_DRF_end_point, 1);
  ASSERT_EQ(UF_DRF_create_orddimension(margin, 1, &pd, 0, 0, nullptr, 1, at, &ord), 0);
  // The ordinate is measured from the origin's datum at x = 2 to the point at x = 9.5, not from
  // the margin or the text: 7.5.
  EXPECT_NEAR(info(ord).first, 7.5, 1e-12);
  EXPECT_EQ(info(ord).second, "7.50");
  // Drafting objects go along with an export into a drawing part.
  int transferable = 0;
  // The margin stands for the type: what is asked is whether objects of its type can be
  // transferred.
  ASSERT_EQ(UF_OBJ_ask_type_and_subtype(margin, &type, &subtype), 0);
  ASSERT_EQ(UF_OBJ_is_type_transferable(type, &transferable), 0);
  EXPECT_EQ(transferable, 1);
}

TEST_F(drafting_fixture, widths_labels_symbols_and_session_settings) {
  // Subtype -1 sets the width for the whole type and the second call sets it for horizontal
  // dimensions alone. The narrower setting wins: the horizontal dimension gets 7, the parallel one
  // keeps 5.
  ASSERT_EQ(UF_OBJ_set_cre_width(UF_dimension_type, -1, 0, 5), 0);
  ASSERT_EQ(UF_OBJ_set_cre_width(UF_dimension_type, UF_dim_horizontal_subtype, 0, 7), 0);
  EXPECT_EQ(UF_OBJ_set_cre_width(UF_dimension_type, 1, 0, 3), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(UF_OBJ_set_cre_width(UF_line_type, 1, 0, 5), NXK_ERR_INVALID_ARG);
  const tag_t a = line(0, 0, 3, 0);
  const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), a2 = datum(a, UF_DRF_end_point, 2);
  const double o[3] = {0, 4, 0};
  tag_t h = 0, p = 0;
  ASSERT_EQ(UF_DRF_create_horizontal_dim(&a1, &a2, nullptr, o, &h), 0);
  ASSERT_EQ(UF_DRF_create_parallel_dim(&a1, &a2, nullptr, o, &p), 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(h, &props), 0);
  EXPECT_EQ(props.line_width, 7);
  ASSERT_EQ(UF_OBJ_ask_display_properties(p, &props), 0);
  EXPECT_EQ(props.line_width, 5);

  char row[] = "A";
  char* rows[] = {row};
  const double leader[3] = {3, 0, 0};
  tag_t label = 0, gdt = 0, id = 0;
  EXPECT_EQ(UF_DRF_set_text_above_leader(-1), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_DRF_set_text_above_leader(3), 0);
  // This association places the datum by its stored drawing position, set next, while it still
  // names the line.
  nx_drf_object pos = datum(a, UF_DRF_dwg_pos, 0);
  pos.assoc_dwg_pos[0] = 3;
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 1, &pos, leader, &label), 0);
  ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 1, 2, &pos, leader, 0, &gdt), 0);
  ASSERT_EQ(UF_DRF_create_id_symbol(1, "1", "A", o, 1, 1, a, leader, &id), 0);
  tag_t refused = 7;
  EXPECT_EQ(UF_DRF_create_label(1, rows, o, 4, &pos, leader, &refused), NXK_ERR_INVALID_ARG);
  // The refused call must write 0 over the 7; a leader attachment of 4 is not one the creator
  // knows.
  EXPECT_EQ(refused, 0);
  // A cleared datum without an object: refused when attached to it, taken at its position
  // when attached at the drawing position.
  nx_drf_object cleared;
  ASSERT_EQ(UF_DRF_init_object_structure(&cleared), 0);
  EXPECT_EQ(UF_DRF_create_label(1, rows, o, 1, &cleared, leader, &refused), NXK_ERR_INVALID_ARG);
  // The same cleared datum as just refused; only the attachment argument differs, so that argument
  // decides whether an object is required.
  ASSERT_EQ(UF_DRF_create_label(1, rows, o, 2, &cleared, leader, &refused), 0);
  // A label: its leader, its row, the arrow at the leader point.
  EXPECT_EQ(walk(gdt, k_all),
            "1 type 1 form 5 n 1 at 0 4 ra 0\n"
            "  0 4 - 3 0\n"
            "2 type 3 form 1 n 1 at 0 4 ra 0\n"
            "  'A' 64\n"
            "3 type 4 form 1 n 1 at 3 0 ra -0.927295\n");
  EXPECT_EQ(UF_DRF_set_dim_inspection_type(h, 1), 0);
  // The inspection mark belongs to dimensions; a label is a drafting object but not one of them.
  EXPECT_EQ(UF_DRF_set_dim_inspection_type(label, 1), NXK_ERR_WRONG_TYPE);
  int subtype = 0;
  double origin[3];
  nx_drf_dim_info* i = nullptr;
  ASSERT_EQ(UF_DRF_ask_dim_info(h, &subtype, origin, &i), 0);
  EXPECT_EQ(i->inspection, 1);
  EXPECT_EQ(i->num_datums, 2);
  // The datums are kept in the order they were given, so index 1 is a2, the line's far end.
  EXPECT_EQ(i->datums[1].object_tag, a);
  EXPECT_EQ(i->datums[1].object_assoc_modifier, 2);
  EXPECT_EQ(UF_DRF_free_dimension(&i), 0);
  EXPECT_EQ(UF_DRF_ask_dim_info(label, &subtype, origin, &i), NXK_ERR_WRONG_TYPE);

  // The session report mentions the text mode only while it differs from the locale mode, so its
  // absence is the starting state.
  EXPECT_EQ(nxk_session_report().find("text mode"), std::string::npos);
  EXPECT_EQ(UF_TEXT_set_text_mode(UF_TEXT_UTF8), 0);
  EXPECT_EQ(nxk_text_mode(), UF_TEXT_UTF8);
  // A refused mode must leave the former one in force, which the next line checks.
  EXPECT_EQ(UF_TEXT_set_text_mode(2), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(nxk_text_mode(), UF_TEXT_UTF8);
  EXPECT_NE(nxk_session_report().find("text mode utf8\n"), std::string::npos);  // left switched
  // Puts the session's mode back, after which the report drops its line again.
  EXPECT_EQ(UF_TEXT_set_text_mode(UF_TEXT_LOCALE), 0);
  EXPECT_EQ(nxk_session_report().find("text mode"), std::string::npos);
}

// One drafting object of every kind, preferences and widths of the part.
struct drafting_file : drafting_fixture {
  tag_t a = 0, b = 0, c = 0;
  // An ASSERT inside returns from build() only; the calling test goes on to its next statement
  // with the failure recorded.
  void build() {
    int mpi[NXK_DRF_MPI];
    double mpr[NXK_DRF_MPR];
    ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, nullptr, nullptr), 0);
    // One decimal, the user's radius symbol and a hatch distance of 2.5. The first shows up later
    // in texts such as "5.0"; the last is read back from the opened part.
    mpi[3] = 1, mpi[17] = 3, mpr[12] = 2.5;
    ASSERT_EQ(UF_DRF_set_preferences(mpi, mpr, "R\\\"", "D"), 0);  // a symbol that needs escapes
    ASSERT_EQ(UF_OBJ_set_cre_width(UF_drafting_entity_type, -1, 0, 2), 0);
    ASSERT_EQ(UF_DRF_set_text_above_leader(7), 0);
    a = line(0, 0, 3, 0), b = line(3, 0, 3, 4), c = arc(10, 0, 2, 0, k_pi);
    const nx_drf_object a1 = datum(a, UF_DRF_end_point, 1), b2 = datum(b, UF_DRF_end_point, 2),
                        cc = datum(c, UF_DRF_arc_center, 0), b1 = datum(b, UF_DRF_end_point, 1);
    const double o[3] = {1, 6, 0.5};
    tag_t t = 0;
    char app[] = "2X";
    char* apps[] = {app};
    nx_drf_text text;
    text.lines_app_text = 1;
    text.appended_text = apps;
    ASSERT_EQ(UF_DRF_create_parallel_dim(&a1, &b2, &text, o, &t), 0);
    // Lines a and b meet at a right angle, and kind 2 takes the larger side: 360 - 90 = 270.
    ASSERT_EQ(UF_DRF_create_angular_dim(2, &a1, &b1, nullptr, o, &t), 0);
    ASSERT_EQ(UF_DRF_create_radius_dim(&cc, nullptr, o, &t), 0);
    tag_t origin = 0, margin = 0;
    ASSERT_EQ(UF_DRF_create_ordorigin(&a1, 2, 1, 2, "", &origin), 0);
    const double mp[3] = {0, 0, 0}, dir[3] = {0, 1, 0};
    ASSERT_EQ(UF_DRF_create_ordmargin(2, origin, &a1, mp, dir, 4, &margin), 0);
    ASSERT_EQ(UF_DRF_create_orddimension(margin, 2, &b2, 0, 1, nullptr, 2, o, &t), 0);
    // A two-byte UTF-8 character and an empty row, both of which the file has to carry through
    // unchanged.
    char r1[] = "NOTE \xC3\xA9", r2[] = "";
    char* rows[] = {r1, r2};
    ASSERT_EQ(UF_DRF_create_note(2, rows, o, 0, &t), 0);
    // 511 three-byte characters in one row, as a long UTF-8 note has them.
    std::string kanji;
    // 511 * 3 = 1533 bytes: many more bytes than characters, so that a limit or length counted in
    // the wrong one would show.
    for (int i = 0; i < 511; ++i) kanji += "\xE6\xBC\xA2";
    char* long_rows[] = {kanji.data()};
    ASSERT_EQ(UF_DRF_create_note(1, long_rows, o, 0, &t), 0);
    ASSERT_EQ(UF_DRF_create_label(1, rows, o, 2, &b2, o, &t), 0);
    ASSERT_EQ(UF_DRF_create_gdt_symbol(1, rows, o, 0, 3, &b2, o, 4, &t), 0);
    // A symbol without a leader: no attached object and a null leader point.
    ASSERT_EQ(UF_DRF_create_id_symbol(2, "U", "L", o, 0, 0, 0, nullptr, &t), 0);
    nx_drf_assortpart_text texts;
    ASSERT_EQ(UF_DRF_init_assortpart_text(&texts), 0);
    nx_drf_ap_text one;
    one.text = r1;
    texts.num = 1, texts.texts = &one;
    // Null stands for a list with no parts of that kind; one text alone is enough for an assorted
    // dimension.
    ASSERT_EQ(UF_DRF_create_assortpart_dim(nullptr, nullptr, nullptr, &texts, &t), 0);
    ASSERT_EQ(UF_DRF_create_assortpart_aid(nullptr, nullptr, nullptr, &texts, &t), 0);
    // A full circle closes on itself, so a boundary of one curve is valid.
    const tag_t circle[1] = {arc(20, 0, 3, 0, 2 * k_pi)};
    const int n1[1] = {1};
    ASSERT_EQ(UF_DRF_create_crosshatch(1, n1, circle, 0, &t), 0);
  }
};

TEST_F(drafting_file, every_kind_saves_opens_and_saves_the_same) {
  build();
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("d.prt"));
  std::vector<nxk_prt_record> recs;
  std::string fault;
  ASSERT_EQ(nxk_read_part_file(path("d.prt").c_str(), &recs, &fault), 0) << fault;
  // A set, so the two notes count once. The 13 are parallel, angular, radius, ordinate origin,
  // margin and dimension, note, label, tolerance symbol, ID symbol, assorted dimension, assorted
  // aid and crosshatch.
  std::set<std::string> kinds;
  int prefs = 0;
  for (const auto& r : recs) {
    if (r.kind == "D") kinds.insert(r.fields[1]);
    prefs += r.kind == "PREFS";
  }
  EXPECT_EQ(kinds.size(), 13u);  // the kinds built above
  EXPECT_EQ(prefs, 1);
  // Closes the part so that the following open has to build the objects from the file. Tags from
  // before are not used again; the new ones are found by cycling.
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &again, &st), 0);
  ASSERT_EQ(UF_PART_save_as(path("d2.prt").c_str()), 0);
  // Equal bytes after reading and writing again mean that nothing was lost, reordered or
  // reformatted on the way.
  EXPECT_EQ(read(path("d2.prt")), text);
  // The texts read back from the opened part.
  std::vector<tag_t> dims, aids;
  // The loop ends on an error or when the cycle comes back to 0. It yields the objects in the
  // order they were created, which the indices below depend on.
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_dimension_type, &t) && t;) dims.push_back(t);
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_drafting_entity_type, &t) && t;) aids.push_back(t);
  ASSERT_GE(dims.size(), 3u);
  EXPECT_EQ(info(dims[0]).second, "5.0");
  EXPECT_EQ(info(dims[1]).second, "270.0<$s>");
  // The symbol holds a backslash and a quote, which are escaped in the file and must come back as
  // the same two characters.
  EXPECT_EQ(info(dims[2]).second, "R\\\"2.0");
  int n = 0;
  nx_drf_draft_aid_text_info* ti = nullptr;
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(dims[0], &n, &ti), 0);
  // The value is the first block and the appended text the second.
  ASSERT_EQ(n, 2);
  EXPECT_STREQ(ti[1].text[0], "2X");
  EXPECT_EQ(UF_DRF_free_text(n, &ti), 0);
  ASSERT_FALSE(aids.empty());
  ASSERT_EQ(UF_DRF_ask_draft_aid_text_info(aids[0], &n, &ti), 0);
  EXPECT_STREQ(ti[0].text[0], "NOTE \xC3\xA9");
  EXPECT_EQ(UF_DRF_free_text(n, &ti), 0);
  // The long row: uc5574 gives its first 132 bytes; its length counts 511 characters.
  ASSERT_GE(aids.size(), 2u);
  const int mask[4] = {0, 0, 1, 0};
  int cycle = 0, ann[NXK_ANN_DATA], type = 0, form = 0, count = 0;
  double at[2], ra = 0;
  ASSERT_EQ(UF_DRF_ask_ann_data(&aids[1], mask, &cycle, ann, &type, &form, &count, at, &ra), 0);
  char row[NXK_TEXT_BUFSIZE];
  int len = 0;
  ASSERT_EQ(uc5574(1, ann, row, &len), 0);
  // 132 bytes are 44 whole three-byte characters, so the cut does not split one.
  EXPECT_EQ(std::strlen(row), 132u);
  // 64 * (511 + 255) = 49024. The length is that of the full row although the text handed out is
  // cut.
  EXPECT_EQ(len, static_cast<int>(std::lround(64 * (511 + 510 * 0.5))));
  int mpi[NXK_DRF_MPI];
  double mpr[NXK_DRF_MPR];
  char rad[NXK_DRF_SYMBOL_BUFSIZE];
  ASSERT_EQ(UF_DRF_ask_preferences(mpi, mpr, rad, nullptr), 0);
  EXPECT_EQ(mpr[12], 2.5);
  EXPECT_STREQ(rad, "R\\\"");

  // A deleted datum curve is written as 0 and the file still opens.
  std::vector<tag_t> lines;
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_line_type, &t) && t;) lines.push_back(t);
  // Index 1 is the second line built, the one carrying datums of several dimensions, so the save
  // that follows has references to a missing curve to write.
  ASSERT_EQ(UF_OBJ_delete_object(lines[1]), 0);
  // After the save under a new name the part belongs to d2.prt, so that is the file written here
  // and read next.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(nxk_read_part_file(path("d2.prt").c_str(), &recs, &fault), 0) << fault;
}

TEST_F(drafting_file, broken_drafting_records_are_refused_with_their_line) {
  build();
  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("d.prt"));
  std::vector<std::string> lines;
  // lines is indexed from 0 while the reader reports lines from 1, hence the + 1 in the checks
  // below. The text after the last newline, if any, is left out.
  for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
    lines.push_back(text.substr(at, nl - at));
  // Gives the index of the nth line, from 0, with this prefix, or lines.size() if there is none.
  // nth counts down on matches only, because the prefix test comes first in the condition.
  auto find = [&](const std::string& prefix, int nth) {
    for (size_t i = 0; i < lines.size(); ++i)
      if (lines[i].compare(0, prefix.size(), prefix) == 0 && nth-- == 0) return i;
    return lines.size();
  };
  // Offset and length of word k, from 0, words being parted by single spaces. For the last word no
  // space is found and the length becomes huge, which replace() cuts to the end of the line.
  auto word = [](const std::string& line, size_t k) {
    size_t at = 0;
    for (size_t i = 0; i < k; ++i) at = line.find(' ', at) + 1;
    return std::make_pair(at, line.find(' ', at) - at);
  };
  // Works on a copy, so each case has one changed word in an otherwise valid file. In the first D
  // record word 2 is the kind, 3 the view, 8 the datum count, 9 the first datum's pid and 11 its
  // association.
  auto with_word = [&](size_t li, size_t k, const std::string& v) {
    std::vector<std::string> l = lines;
    const auto [at, n] = word(l[li], k);
    l[li].replace(at, n, v);
    return l;
  };
  size_t hatch = lines.size();  // the crosshatch's record (kind 21)
  for (size_t i = 0; i < lines.size(); ++i)
    if (lines[i].compare(0, 2, "D ") == 0 && lines[i].find(" 21 view=") != std::string::npos) hatch = i;
  const size_t d0 = find("D ", 0), prefs = find("PREFS ", 0);
  // The index is used to change a line, so the test stops here if the crosshatch was not found.
  ASSERT_LT(hatch, lines.size());
  struct mutation {
    const char* what;
    std::vector<std::string> lines;
    size_t line;
    const char* fault;
  } cases[] = {
      {"a datum of a pid not in the file", with_word(d0, 9, "9999"), d0, "a datum names no earlier object"},
      {"a kind that does not fit the type", with_word(d0, 2, "17"), d0, "does not fit its object's type"},
      {"a datum count the kind does not take", with_word(d0, 8, "1"), d0, ""},
      {"an association of 4", with_word(d0, 11, "4"), d0, "association"},
      {"a view that is no view", with_word(d0, 3, "view=1"), d0, "view names no earlier view"},
      {"a crosshatch curve of a later pid", with_word(hatch, 14, "999"), hatch, "no earlier object"},
      {"a PREFS leader option of 100", with_word(prefs, 177, "100"), prefs, "leader option"},
      {"a second D of one object", [&] {
         std::vector<std::string> l = lines;
         // The copy goes right behind the original, so the reader has accepted the first record
         // and must stop at the second, one line down.
         l.insert(l.begin() + static_cast<long>(d0) + 1, l[d0]);
         return l;
       }(), d0 + 1, "a second drafting record"},
      {"a D before any object", [&] {
         std::vector<std::string> l = lines;
         // Right behind PREFS no object has been read yet, so the same record, valid further down,
         // is now out of place.
         l.insert(l.begin() + static_cast<long>(prefs) + 1, l[d0]);
         return l;
       }(), prefs + 1, "misplaced record D"},
  };
  for (const mutation& m : cases) {
    std::string t;
    for (const std::string& l : m.lines) t += l + "\n";
    std::vector<nxk_prt_record> recs;
    std::string fault;
    EXPECT_EQ(nxk_read_part_text(t, &recs, &fault), NXK_ERR_BAD_PART_FILE) << m.what;
    EXPECT_EQ(fault.compare(0, 5 + std::to_string(m.line + 1).size() + 1,
                            "line " + std::to_string(m.line + 1) + ":"),
              0)
        << m.what << ": " << fault;
    EXPECT_NE(fault.find(m.fault), std::string::npos) << m.what << ": " << fault;
    // A refused file yields no records at all, not those read before the broken line.
    EXPECT_TRUE(recs.empty());
  }
}

// A block's faces carry tolerance features: frames and size tolerances added to the feature
// of the same faces, datums, a multiple datum and targets, and the file round trip.
TEST_F(drafting_fixture, gdt_features_hold_their_faces_frames_and_datums) {
  const double corner[3] = {0, 0, 0};
  // The block's lengths are passed as expressions in text form through char pointers, hence the
  // casts; the literals must not be written to.
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t feat = 0, body = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &feat), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(feat, &body), 0);
  nx_list_p list = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_faces(body, &list), 0);
  tag_t faces[2];
  // The two face tags are copied out before the list is deleted; the faces themselves belong to
  // the body and stay.
  ASSERT_EQ(UF_MODL_ask_list_item(list, 0, &faces[0]), 0);
  ASSERT_EQ(UF_MODL_ask_list_item(list, 1, &faces[1]), 0);
  ASSERT_EQ(UF_MODL_delete_list(&list), 0);

  nx_gdt_feature f;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FEATURE, &f), 0);
  // The kind code has to fit the struct it is given with, so a frame's code on a feature struct is
  // refused.
  EXPECT_EQ(UF_GDT_init(UF_GDT_FCF, &f), NXK_ERR_INVALID_ARG);
  char name[] = "#12", blank[] = " ";
  // The struct holds pointers to local arrays, and f is used again further down with fewer faces,
  // so these arrays must live through the whole test.
  f.num_faces = 2, f.faces = faces, f.feature_type = 8, f.name.name = name, f.name.second = blank;
  nx_gdt_row rows[2];
  ASSERT_EQ(UF_GDT_init(UF_GDT_ROW, &rows[0]), 0);
  rows[0].tolerance.value = 0.05;
  rows[1] = rows[0];
  nx_gdt_fcf fcf;
  ASSERT_EQ(UF_GDT_init(UF_GDT_FCF, &fcf), 0);
  fcf.characteristic = 5006, fcf.num_rows = 2, fcf.rows = rows;
  tag_t tf = 0, frame = 0, frame2 = 0, size = 0;
  // Makes two objects in one call: the feature that holds the faces and its first frame. Later
  // frames and sizes are added to that feature.
  ASSERT_EQ(UF_GDT_create_fcf(&f, &fcf, &tf, &frame), 0);
  // Reuses the struct with another characteristic and only the first of the two rows.
  fcf.characteristic = 5008, fcf.num_rows = 1;
  ASSERT_EQ(UF_GDT_add_fcf(tf, &fcf, &frame2), 0);
  nx_gdt_size z;
  ASSERT_EQ(UF_GDT_init(UF_GDT_SIZE, &z), 0);
  z.kind = 3, z.nominal = 10, z.upper = 0.1, z.lower = -0.1;
  ASSERT_EQ(UF_GDT_add_size_tolerance(tf, &z, &size), 0);
  // z keeps this refused kind from here on; the directed dimension further down copies z and has
  // to set the kind itself.
  z.kind = 4;
  EXPECT_EQ(UF_GDT_add_size_tolerance(tf, &z, &size), NXK_ERR_INVALID_ARG);
  char line1[] = "2X";
  char* app[] = {line1};
  ASSERT_EQ(UF_GDT_set_appended_text(frame, 1, 1, app), 0);
  // Appended text goes on a frame; the feature that carries the frame is the wrong type.
  EXPECT_EQ(UF_GDT_set_appended_text(tf, 1, 1, app), NXK_ERR_WRONG_TYPE);

  // Captured by reference, so the same check expects the additional tolerance type from the moment
  // the directed dimension is set, the reopened part included.
  bool directed_set = false;
  auto check = [&](tag_t face0, tag_t feature) {
    int n = 0;
    tag_t* list_of = nullptr;
    ASSERT_EQ(UF_GDT_ask_features_of_face(face0, &n, &list_of), 0);
    ASSERT_GE(n, 1);
    // The face may belong to later features as well, such as the datum made below, so only the
    // first entry is compared and the count is a lower bound.
    EXPECT_EQ(list_of[0], feature);
    // Each ask hands over its own array, which is freed before the pointer is used for the next.
    UF_free(list_of);
    ASSERT_EQ(UF_GDT_ask_faces(feature, &n, &list_of), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(list_of[0], face0);
    UF_free(list_of);
    int* types = nullptr;
    ASSERT_EQ(UF_GDT_ask_tolerance_types(feature, &n, &types), 0);
    // Two frames and a size tolerance, each kind once; the directed dimension once set.
    std::vector<int> got(types, types + n);
    UF_free(types);
    EXPECT_EQ(got, directed_set ? (std::vector<int>{5, 6, 9}) : (std::vector<int>{5, 6}));
    int type = 0;
    ASSERT_EQ(UF_GDT_ask_feature_type(feature, &type), 0);
    EXPECT_EQ(type, 8);
  };
  check(faces[0], tf);

  // A datum on the first face alone, a multiple datum of it and targets on it.
  nx_gdt_datum dl;
  ASSERT_EQ(UF_GDT_init(UF_GDT_DATUM, &dl), 0);
  char label[] = "A";
  dl.label = label;
  f.num_faces = 1;
  tag_t datum = 0, multiple = 0, target = 0;
  ASSERT_EQ(UF_GDT_create_datum_identifier(&f, &dl, &datum), 0);
  tag_t refused = 7;
  EXPECT_EQ(UF_GDT_create_datum_identifier(nullptr, &dl, &refused), NXK_ERR_INVALID_ARG);
  EXPECT_EQ(refused, 0);
  nx_gdt_multiple m;
  ASSERT_EQ(UF_GDT_init(UF_GDT_MULTIPLE, &m), 0);
  // First names a plain tolerance feature, which is refused; the same struct with the datum's tag
  // in its place is then accepted.
  tag_t members[1] = {tf};
  m.num = 1, m.datums = members;
  f.num_faces = 0;
  EXPECT_EQ(UF_GDT_create_datum_multiple(&f, &m, &multiple), NXK_ERR_WRONG_TYPE);  // no datum
  members[0] = datum;
  ASSERT_EQ(UF_GDT_create_datum_multiple(&f, &m, &multiple), 0);
  double at[3] = {1, 2, 0};
  tag_t point = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &point), 0);
  nx_gdt_target_point tp;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_POINT, &tp), 0);
  tp.point = point, tp.datum = datum, tp.number = 12;
  ASSERT_EQ(UF_GDT_create_target_point(&tp, &target), 0);
  nx_gdt_target_area ta;
  ASSERT_EQ(UF_GDT_init(UF_GDT_TARGET_RECT, &ta), 0);
  // A target can refer to a multiple datum as well as to a single one.
  ta.datum = multiple, ta.point = point, ta.size1 = 2, ta.size2 = 3;
  ASSERT_EQ(UF_GDT_create_target_rect_area(&ta, &target), 0);
  ta.datum = tf;
  EXPECT_EQ(UF_GDT_create_target_dia_area(&ta, &target), NXK_ERR_WRONG_TYPE);
  const double o[3] = {0, 0, 0};
  tag_t inst = 0;
  ASSERT_EQ(UF_GDT_create_instance(5, tf, 0, faces[0], o, at, &inst), 0);
  // An instance shows a feature; the tag of one of its frames does not do.
  EXPECT_EQ(UF_GDT_create_instance(5, frame, 0, faces[0], o, at, &inst), NXK_ERR_WRONG_TYPE);
  nx_gdt_directed dd;
  ASSERT_EQ(UF_GDT_init(UF_GDT_DIRECTED, &dd), 0);
  // The second face is the entity giving the direction. The size is copied from z and its kind set
  // back to 1.
  dd.size = z, dd.size.kind = 1, dd.num = 1, dd.entities = &faces[1];
  ASSERT_EQ(UF_GDT_set_directed_dimension(tf, &dd), 0);
  directed_set = true;

  ASSERT_EQ(UF_GDT_set_tolerancing_standard(2), 0);
  EXPECT_EQ(UF_GDT_set_tolerancing_standard(3), NXK_ERR_INVALID_ARG);
  ASSERT_EQ(UF_GDT_set_non_feature_edge_selection(3), 0);
  char* kw = nullptr;
  // The keyword's name is the key for its text in the part. Both strings belong to the caller and
  // are freed below.
  ASSERT_EQ(UF_GDT_ask_keyword_name(0, &kw), 0);
  char* kt = nullptr;
  ASSERT_EQ(UF_GDT_ask_keyword_text(part, kw, &kt), 0);
  EXPECT_STREQ(kt, "<O>");
  UF_free(kw);
  UF_free(kt);
  EXPECT_EQ(UF_GDT_ask_keyword_name(99, &kw), NXK_ERR_INVALID_ARG);

  ASSERT_EQ(UF_PART_save(), 0);
  const std::string text = read(path("d.prt"));
  ASSERT_EQ(UF_PART_close(part, 1, 1), 0);
  tag_t again = 0;
  nx_load_status st;
  ASSERT_EQ(UF_PART_open(path("d.prt").c_str(), &again, &st), 0);
  int standard = 0;
  ASSERT_EQ(UF_GDT_ask_tolerancing_standard(again, &standard), 0);
  EXPECT_EQ(standard, 2);
  std::vector<tag_t> gdt, bodies;
  // The feature made first comes first in the cycle, so gdt[0] is the reopened counterpart of tf.
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_gdt_type, &t) && t;) gdt.push_back(t);
  ASSERT_FALSE(gdt.empty());
  for (tag_t t = 0; !UF_OBJ_cycle_objs_in_part(again, UF_solid_type, &t) && t;) bodies.push_back(t);
  tag_t* fl = nullptr;
  int n = 0;
  ASSERT_EQ(UF_GDT_ask_faces(gdt[0], &n, &fl), 0);
  ASSERT_EQ(n, 2);
  // Face tags are taken from the opened part, as those of the closed one cannot be expected to
  // hold.
  const tag_t face0 = fl[0];
  UF_free(fl);
  // The whole check again on what the file gave back, now with the directed dimension's type among
  // the three expected.
  check(face0, gdt[0]);
  ASSERT_EQ(UF_PART_save_as(path("d2.prt").c_str()), 0);
  EXPECT_EQ(read(path("d2.prt")), text);
}

}  // namespace
