// Span refinement: the split stepping and its closing rules on series whose truncation
// errors are closed forms, the power-form segments of row curves, and the refined list.

#include "jt/geometry/span_refinement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/curves/uv_bezier_fit.h"

namespace {

// Power-form coefficients (3 doubles each) of x(s) = sum c[i] s^i.
std::vector<double> x_series(const std::vector<double>& c) {
  std::vector<double> out(c.size() * 3, 0.0);
  for (size_t i = 0; i < c.size(); ++i) out[i * 3] = c[i];
  return out;
}

std::vector<double> grid(const std::vector<int>& steps) {
  std::vector<double> out;
  for (int s : steps) out.push_back(0.01 * s);
  return out;
}

TEST(SplitPowerSegments, ClosingRules) {
  struct closing_case {
    const char* what;
    std::vector<double> x;  // x(s) coefficients, degree 4 and above only matter
    double tol;
    std::vector<int> steps;
  };
  // Found splits are one step back from where the error beyond the cubic first exceeds tol.
  // s^4 measures d^4 from any split; the other series were checked step by step against
  // their Taylor expansions about each split.
  std::vector<int> every(101);
  for (int i = 0; i <= 100; ++i) every[i] = i;
  const std::vector<closing_case> cases = {
      {"degree 3: one piece", {1, 2, -3, 5}, 1e-12, {0, 100}},
      {"split found at step 100, recorded at 99, becomes 100",
       {0, 0, 0, 0, 1},
       std::pow(0.995, 4),
       {0, 100}},
      {"splits every 33 steps: the split at 99 becomes the end",
       {0, 0, 0, 0, 1},
       std::pow(0.335, 4),
       {0, 33, 66, 100}},
      {"70 after 40: 31 steps left exceed 30, so 100 is recorded",
       {0, 0, 0, 0, 2, 3, 3, -2},
       0.0966,
       {0, 40, 70, 100}},
      {"80 after 30: pulled back to the middle step 65",
       {0, 0, 0, 0, 1, -0.43, -0.1},
       0.00745,
       {0, 30, 65, 100}},
      {"80 after 30: pulled towards 65 only as far as the error allows",
       {0, 0, 0, 0, 1, 0.06, -0.5},
       0.00828,
       {0, 30, 66, 100}},
      {"over the tolerance one step after every split: 100 pieces", {0, 0, 0, 0, 1}, 1e-12, every},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<double> co = x_series(c.x);
    double fr[101];
    int n = 0;
    ASSERT_EQ(split_power_segments_by_tolerance(co.data(), 1, (int)c.x.size() - 1, c.tol, &n, fr),
              0);
    const std::vector<double> want = grid(c.steps);
    ASSERT_EQ(n, (int)want.size());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(fr[i], want[i], 1e-12) << i;
  }
}

TEST(SplitPowerSegments, AnyCurveSplitsAll) {
  // Curve 1 alone would split every 33 steps; curve 2 (16 y s^4) every 16: both share
  // curve 2's splits, and the last one (96 after 80) is pulled back to 90.
  std::vector<double> co = x_series({0, 0, 0, 0, 1});
  std::vector<double> c2(15, 0.0);
  c2[4 * 3 + 1] = 16.0;
  co.insert(co.end(), c2.begin(), c2.end());
  double fr[101];
  int n = 0;
  ASSERT_EQ(split_power_segments_by_tolerance(co.data(), 2, 4, std::pow(0.335, 4), &n, fr), 0);
  const std::vector<double> want = grid({0, 16, 32, 48, 64, 80, 90, 100});
  ASSERT_EQ(n, (int)want.size());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(fr[i], want[i], 1e-12) << i;
}

TEST(SplitBezierByTolerance, IsTheOneCurveCallAtTwiceTheTolerance) {
  // The Bezier of t^4: its power form is s^4, so the break spacing is that of 2 tol.
  const double ctrl[15] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
  double b[101];
  int n = 0;
  split_bezier_by_tolerance(ctrl, 5, std::pow(0.335, 4) / 2, 3, &n, b);
  const std::vector<double> want = grid({0, 33, 66, 100});
  ASSERT_EQ(n, (int)want.size());
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], want[i], 1e-12);
}

// c_k of the power form of the Bezier of degree p with poles P (3 doubles each).
TEST(RowCurvePowerSegments, PolynomialSegmentsAndGroups) {
  // Degree 2 on knots 0, 0, 0.5, 0.5 + 1e-9, 1, 1: the two middle knots are one breakpoint
  // of multiplicity 2, so the poles already are the two Bezier segments.
  const std::vector<double> P = {0, 0, 0, 1, 2, 0, 2, 0, 0, 3, 1, 0, 4, 0, 1};
  const std::vector<double> K = {0, 0, 0.5, 0.5 + 1e-9, 1, 1};
  std::vector<double> segs, bp;
  int S = 0, e = 0;
  ASSERT_EQ(row_curve_power_segments(P.data(), 5, 2, K.data(), 0, nullptr, &segs, &bp, &S, &e), 0);
  ASSERT_EQ(S, 2);
  EXPECT_EQ(e, 2);
  ASSERT_EQ(bp.size(), 3u);
  EXPECT_DOUBLE_EQ(bp[1], 0.5);
  // Segment 1 of poles P2, P3, P4: c0 = P2, c1 = 2 (P3 - P2), c2 = P2 - 2 P3 + P4.
  const double* s1 = &segs[9];
  const double want[9] = {2, 0, 0, 2, 2, 0, 0, -2, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(s1[i], want[i], 1e-12) << i;

  // A knot repeated beyond the degree opens a second breakpoint of the same value.
  const std::vector<double> P6 = {0, 0, 0, 1, 1, 0, 2, 0, 0, 3, 0, 0, 4, 1, 0, 5, 0, 0};
  const std::vector<double> K3 = {0, 0, 0.5, 0.5, 0.5, 1, 1};
  ASSERT_EQ(row_curve_power_segments(P6.data(), 6, 2, K3.data(), 0, nullptr, &segs, &bp, &S, &e),
            0);
  EXPECT_EQ(S, 3);
  ASSERT_EQ(bp.size(), 4u);
  EXPECT_DOUBLE_EQ(bp[1], 0.5);
  EXPECT_DOUBLE_EQ(bp[2], 0.5);
}

TEST(RowCurvePowerSegments, RationalEndDerivatives) {
  // One rational quadratic segment: the fitted polynomial (degree 9) keeps the end points
  // and the end derivatives 2 (w1 / w0) (P1 - P0), or 2 (P1 - P0) when w0 is 0.001 or less.
  const std::vector<double> P = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  const std::vector<double> K = {0, 0, 1, 1};
  struct weight_case {
    double w0;
    double factor;  // of P1 - P0 in the start derivative
  };
  for (const weight_case c :
       {weight_case{0.5, 2 * 0.8 / 0.5}, weight_case{0.001, 2.0}, weight_case{0.0005, 2.0}}) {
    SCOPED_TRACE(c.w0);
    const std::vector<double> W = {c.w0, 0.8, 1.0};
    std::vector<double> segs, bp;
    int S = 0, e = 0;
    ASSERT_EQ(row_curve_power_segments(P.data(), 3, 2, K.data(), 1, W.data(), &segs, &bp, &S, &e),
              0);
    ASSERT_EQ(S, 1);
    ASSERT_EQ(e, 9);
    EXPECT_NEAR(segs[0], 0.0, 1e-12);
    EXPECT_NEAR(segs[3], c.factor, 1e-9);
    EXPECT_NEAR(segs[4], c.factor, 1e-9);
    // The end: sum of the coefficients is P2; its derivative 2 (w1 / w2) (P2 - P1).
    double end[3] = {0, 0, 0}, d1[3] = {0, 0, 0};
    for (int k = 0; k <= e; ++k)
      for (int i = 0; i < 3; ++i) {
        end[i] += segs[k * 3 + i];
        d1[i] += k * segs[k * 3 + i];
      }
    EXPECT_NEAR(end[0], 2.0, 1e-9);
    EXPECT_NEAR(end[1], 0.0, 1e-9);
    EXPECT_NEAR(d1[0], 1.6, 1e-9);
    EXPECT_NEAR(d1[1], -1.6, 1e-9);
  }
  // Degree 3 and above take degree 11.
  const std::vector<double> P4 = {0, 0, 0, 1, 1, 0, 2, 1, 0, 3, 0, 0};
  const std::vector<double> W4 = {1, 0.5, 0.5, 1};
  const std::vector<double> K4 = {0, 0, 0, 1, 1, 1};
  std::vector<double> segs, bp;
  int S = 0, e = 0;
  ASSERT_EQ(row_curve_power_segments(P4.data(), 4, 3, K4.data(), 1, W4.data(), &segs, &bp, &S, &e),
            0);
  EXPECT_EQ(e, 11);
}

TEST(RefineSpanParams, KeepsBreakpointsAndPlacesSplits) {
  // Two segments on [1, 3] and [3, 7]: the first a cubic (one piece), the second s^4 with
  // splits every 33 steps.
  std::vector<double> curve = x_series({0, 1, 2, 3, 0});
  const std::vector<double> second = x_series({0, 0, 0, 0, 1});
  curve.insert(curve.end(), second.begin(), second.end());
  const double* curves[1] = {curve.data()};
  const double bp[3] = {1, 3, 7};
  std::vector<double> t;
  std::vector<int> pos;
  ASSERT_EQ(refine_span_params(curves, 1, 2, 4, bp, std::pow(0.335, 4), &t, &pos), 0);
  const std::vector<double> want = {1, 3, 3 + 4 * 0.33, 3 + 4 * 0.66, 7};
  ASSERT_EQ(t.size(), want.size());
  for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i], want[i], 1e-12);
  ASSERT_EQ(pos.size(), 1u);
  EXPECT_EQ(pos[0], 1);
}

}  // namespace
