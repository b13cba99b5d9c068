// Edge curves reset between two end points in a given direction, and a Bezier segment refined
// onto a side's knot vector: results checked by evaluating the curves, not their fields.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/fixer/curve_end_trim.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "support/surface_fixtures.h"

namespace {

const double kPi = 3.14159265358979323846;

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A rational cubic in the plane z = 0.5, (1, 0) at 0 to (0, 2) at 3.
gco::pcurve* test_cubic() {
  // Points are x, y, z, weight. The knots are in record form, n + p - 1 values: 4 points of degree
  // 3 give 6, with an end knot repeated p times and not p + 1.
  return surftest::nurbs(3, {1, 0, 0.5, 1, 1.2, 0.9, 0.5, 0.7, 0.6, 1.8, 0.5, 1.3, 0, 2, 0.5, 1},
                         {0, 0, 0, 3, 3, 3}, 1);
}

// A failed ASSERT returns from this helper but not from the test that called it.
void pc_point(gco::pcurve* pc, double t, double* p) { ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0); }

// The end points are taken from the curve itself at 0.8 and 2.1, so the right answer is known. The
// rows then vary the order in which they are passed and the direction given at the first one.
TEST(TrimPcurveToPoints, ExtentsAndDirectionByCase) {
  const double ta = 0.8, tb = 2.1;
  struct row {
    const char* name;
    bool swapped;   // end points passed in decreasing parameter order
    double dsign;   // direction along (+1), against (-1) or across (0) the curve at the start
    int status;
    bool runs_start_to_end;  // the curve from its trim start reaches the start point
  } rows[] = {
      {"in order, along", false, 1, 0, true},
      {"in order, against", false, -1, 0, false},
      {"reversed order, along", true, 1, -1, false},
      {"reversed order, against", true, -1, 0, true},
      {"reversed order, across", true, 0, 0, false},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    gco::pcurve* pc = test_cubic();
    // Point in the first three values, tangent in the last three.
    double pa[6], pb[6];
    double t0 = ta, t1 = tb;
    ASSERT_EQ(eval_pcurve_tangents(pc, 1, &t0, 0, pa), 0);
    ASSERT_EQ(eval_pcurve_tangents(pc, 1, &t1, 0, pb), 0);
    const double* first = r.swapped ? pb : pa;
    const double* second = r.swapped ? pa : pb;
    double ends[6] = {first[0], first[1], first[2], second[0], second[1], second[2]};
    double dir[3] = {r.dsign * first[3], r.dsign * first[4], r.dsign * first[5]};
    // Scaling the tangent by 0 would give a zero vector, which has no direction. The curve lies in
    // z = 0.5, so (0, 0, 1) has a dot product of exactly 0 with its tangents.
    if (r.dsign == 0) {  // normal to the curve's plane: exactly perpendicular to it
      dir[0] = 0.0;
      dir[1] = 0.0;
      dir[2] = 1.0;
    }
    const double before[2] = {pc->extents[0], pc->extents[1]};
    // The first point has x = 1 and the last x = 0, so this one value also shows whether the
    // points were put in opposite order.
    const double p0_before = pc->points[0];
    EXPECT_EQ(trim_pcurve_to_points(pc, ends, dir), r.status);
    if (r.status != 0) {
      EXPECT_EQ(pc->extents[0], before[0]);
      EXPECT_EQ(pc->extents[1], before[1]);
      EXPECT_EQ(pc->points[0], p0_before);
    } else {
      double s[3], e[3];
      pc_point(pc, pc->extents[0], s);
      pc_point(pc, pc->extents[1], e);
      // In the rows marked false the trimmed curve starts at the second point passed and ends at
      // the first. The extents still have to increase, so a change of direction must show in the
      // curve and not in swapped extents.
      const double* at_s = r.runs_start_to_end ? ends : ends + 3;
      const double* at_e = r.runs_start_to_end ? ends + 3 : ends;
      EXPECT_LT(dist3(s, at_s), 1e-6);
      EXPECT_LT(dist3(e, at_e), 1e-6);
      EXPECT_LT(pc->extents[0], pc->extents[1]);
      // Reached by the first and fourth rows. There the trimmed curve starts at the first point
      // passed, so its tangent must have a positive part along dir.
      if (r.runs_start_to_end && r.dsign != 0) {
        double t = pc->extents[0], td[6];
        ASSERT_EQ(eval_pcurve_tangents(pc, 1, &t, 0, td), 0);
        EXPECT_GT(td[3] * dir[0] + td[4] * dir[1] + td[5] * dir[2], 0.0);
      }
    }
    free_pcurve(&pc);
  }
}

// The expected span is positive in all rows, also where the direction runs against the original
// conic. From 2.0 to 0.5 along the conic the arc has to pass the full turn, 2 pi - 1.5 or about
// 4.78; against it the span is 1.5.
TEST(TrimConicToPoints, AnglesTurnAndReversal) {
  const double c[3] = {0.5, -0.2, 1.0}, x[3] = {0, 1, 0}, y[3] = {0, 0, 1};
  struct row {
    const char* name;
    char kind;
    double a0, a1;  // angles of the start and end points on the original conic
    double dsign;
    double span;    // expected end - start
  } rows[] = {
      {"arc along", 'a', 0.5, 2.0, 1, 1.5},
      {"arc end below start", 'a', 2.0, 0.5, 1, 2 * kPi - 1.5},
      {"arc against", 'a', 2.0, 0.5, -1, 1.5},
      {"ellipse along", 'e', -0.4, 1.1, 1, 1.5},
      {"ellipse against", 'e', 1.1, -0.4, -1, 1.5},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    gco::conic* k = surftest::arc(c, 2.0, x, y, -kPi, kPi);
    // The ellipse rows reuse the arc's centre, axes and angle range, so the same angles can be
    // used for both kinds.
    if (r.kind == 'e') {
      k->type = 'e';
      k->hminor = 1.2;
    }
    double pa[6], pb[6];
    // The flag 0 makes the parameter an angle in radians, as a0 and a1 are.
    ASSERT_EQ(eval_conic_tangents(k, 1, &r.a0, 0, pa), 0);
    ASSERT_EQ(eval_conic_tangents(k, 1, &r.a1, 0, pb), 0);
    const double ends[6] = {pa[0], pa[1], pa[2], pb[0], pb[1], pb[2]};
    const double dir[3] = {r.dsign * pa[3], r.dsign * pa[4], r.dsign * pa[5]};
    ASSERT_EQ(trim_conic_to_points(k, ends, dir), 0);
    EXPECT_NEAR(k->end_angle - k->start_angle, r.span, 1e-6);
    double s[6], e[3];
    ASSERT_EQ(eval_conic_tangents(k, 1, &k->start_angle, 0, s), 0);
    ASSERT_EQ(eval_conic_points(k, 1, &k->end_angle, 0, e), 0);
    EXPECT_LT(dist3(s, ends), 1e-6);
    EXPECT_LT(dist3(e, ends + 3), 1e-6);
    // End points alone do not tell which way round the conic runs; the tangent at the start does.
    EXPECT_GT(s[3] * dir[0] + s[4] * dir[1] + s[5] * dir[2], 0.0);
    free_conic(&k);
  }
}

TEST(SetStringEndPoints, FirstSectionTakesBothPoints) {
  const double a[3] = {0, 0, 0}, b[3] = {1, 1, 1};
  gco::string* s = surftest::line(a, b);
  // dir points to -x although the end points run towards +x. The points must still be stored in
  // the order passed.
  const double ends[6] = {0.1, 0.2, 0.3, 2, 3, 4}, dir[3] = {-1, 0, 0};
  EXPECT_EQ(set_string_end_points(s, ends, dir), 0);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->sections[0].points[i], ends[i]);
  // Without a section there is nowhere to put the points, and the call reports -1.
  gco::string empty;
  EXPECT_EQ(set_string_end_points(&empty, ends, dir), -1);
  free_string(&s);
}

// Point of a curve of homogeneous points and record-form knots at t.
void homogeneous_point(int p, int n, const std::vector<double>& hw, const std::vector<double>& knots,
                       double t, double* out) {
  std::vector<double> xyzw(4 * n);
  for (int i = 0; i < n; ++i) {
    const double w = hw[4 * i + 3];
    // The evaluator's record takes plain coordinates with the weight beside them, so the weight is
    // divided out of x, y and z.
    for (int c = 0; c < 3; ++c) xyzw[4 * i + c] = hw[4 * i + c] / w;
    xyzw[4 * i + 3] = w;
  }
  // Passes on just the first n + p - 1 knots, the count that goes with n points.
  gco::pcurve* pc = surftest::nurbs(p, xyzw, std::vector<double>(knots.begin(), knots.begin() + n + p - 1), 1);
  ASSERT_NE(pc, nullptr);
  ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, out), 0);
  free_pcurve(&pc);
}

TEST(RefineCurveToKnots, SideKnotsInsertedShapeKept) {
  const int p = 3;
  // Rational cubic Bezier segment over [0, 2] in homogeneous form.
  const double P[4][4] = {{0, 0, 0, 1}, {1, 2, 0, 0.8}, {2.5, 1.5, 1, 1.3}, {4, 0, 0.5, 1}};
  struct row {
    const char* name;
    std::vector<double> target;  // record form, n + p - 1 values
  } rows[] = {
      {"no interior knots", {0, 0, 0, 2, 2, 2}},
      {"simple knots", {0, 0, 0, 0.5, 1.2, 2, 2, 2}},
      {"a double knot", {0, 0, 0, 0.7, 0.7, 1.5, 2, 2, 2}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Inverts the knot count n + p - 1: 8 target knots give 6 points, and the 9 of the double knot
    // row give 7.
    const int n = static_cast<int>(r.target.size()) - p + 1;
    // Sized for the refined curve, as the refinement works in place. At the start the segment
    // fills 4 points and 6 knots; the rest is zero.
    std::vector<double> hw(4 * n, 0.0), knots(n + p - 1, 0.0);
    for (int i = 0; i < 4; ++i)
      for (int c = 0; c < 4; ++c) hw[4 * i + c] = (c < 3 ? P[i][c] * P[i][3] : P[i][3]);
    // Kept because the call overwrites hw, and the shape before it is needed for comparison.
    const std::vector<double> bez_hw(hw.begin(), hw.begin() + 16);
    const std::vector<double> bez_knots = {0, 0, 0, 2, 2, 2};
    for (int i = 0; i < 6; ++i) knots[i] = bez_knots[i];
    EXPECT_EQ(refine_curve_to_knots(p, n, hw.data(), knots.data(), r.target.data()), 0);
    for (int i = 0; i < n + p - 1; ++i) EXPECT_NEAR(knots[i], r.target[i], 1e-15) << i;
    // The samples cover both ends, the double knot at 0.7 and places between knots. Equal points
    // at equal t show that the parametrisation is kept as well as the shape.
    for (double t : {0.0, 0.3, 0.7, 1.0, 1.4, 1.9, 2.0}) {
      double a[3], b[3];
      homogeneous_point(p, 4, bez_hw, bez_knots, t, a);
      homogeneous_point(p, n, hw, knots, t, b);
      EXPECT_LT(dist3(a, b), 1e-12) << "t = " << t;
    }
  }
}

}  // namespace
