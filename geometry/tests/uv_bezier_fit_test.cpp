// Bezier fitting and span splitting: closed-form parameters, exact reproduction of cubic
// data, the 0.01 split grid and the break repair passes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/uv_bezier_fit.h"

namespace {

// Cubic Bezier (0,0) (1,2) (3,-1) (4,1) in closed form.
void cubic_at(double t, double* p) {
  const double Q[4][2] = {{0, 0}, {1, 2}, {3, -1}, {4, 1}};
  const double s = 1.0 - t;
  const double b[4] = {s * s * s, 3 * t * s * s, 3 * t * t * s, t * t * t};
  p[0] = p[1] = 0.0;
  for (int k = 0; k < 4; ++k) {
    p[0] += b[k] * Q[k][0];
    p[1] += b[k] * Q[k][1];
  }
}

std::vector<double> cubic_samples(const std::vector<double>& t) {
  std::vector<double> pts(2 * t.size());
  for (size_t i = 0; i < t.size(); ++i) cubic_at(t[i], &pts[2 * i]);
  return pts;
}

// Bezier point by Bernstein sums, dim 2.
void bezier_at(const std::vector<double>& ctrl, double t, double* p) {
  const int m = (int)ctrl.size() / 2, n = m - 1;
  p[0] = p[1] = 0.0;
  double binom = 1.0;
  for (int k = 0; k <= n; ++k) {
    const double b = binom * std::pow(t, k) * std::pow(1.0 - t, n - k);
    p[0] += b * ctrl[2 * k];
    p[1] += b * ctrl[2 * k + 1];
    binom = binom * (n - k) / (k + 1);
  }
}

TEST(ChordHeightParams, ClosedForms) {
  // Two points: the distance.
  const double two[4] = {1, 1, 4, 5};
  double t2[2];
  chord_height_params(2, two, 2, t2);
  EXPECT_DOUBLE_EQ(t2[0], 0.0);
  EXPECT_DOUBLE_EQ(t2[1], 5.0);
  // Collinear, evenly spaced: plain chord lengths.
  const double line[12] = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  double tl[4];
  chord_height_params(4, line, 3, tl);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(tl[i], i * std::sqrt(3.0), 1e-12);
  // A tent (0,0) (1,1) (2,0): the apex stands 1 above the chord of its neighbours, and the
  // first and last intervals each take that height twice.
  const double tent[6] = {0, 0, 1, 1, 2, 0};
  double tt[3];
  chord_height_params(3, tent, 2, tt);
  EXPECT_NEAR(tt[1], std::sqrt(2.0) + 2.0, 1e-12);
  EXPECT_NEAR(tt[2], 2.0 * (std::sqrt(2.0) + 2.0), 1e-12);
  // Four points: an interior height is added to both intervals beside it.
  const double zig[8] = {0, 0, 1, 1, 2, 0, 3, 1};
  double tz[4];
  chord_height_params(4, zig, 2, tz);
  const double r2 = std::sqrt(2.0), h = 1.0;  // heights of points 1 and 2
  EXPECT_NEAR(tz[1], r2 + 2 * h, 1e-12);
  EXPECT_NEAR(tz[2] - tz[1], r2 + h + h, 1e-12);
  EXPECT_NEAR(tz[3] - tz[2], r2 + 2 * h, 1e-12);
}

TEST(FitBezierFixedEnds, ReproducesCubicData) {
  const std::vector<double> t = {0, 0.07, 0.2, 0.33, 0.5, 0.61, 0.8, 0.9, 1};
  const std::vector<double> pts = cubic_samples(t);
  std::vector<double> c4(8);
  ASSERT_EQ(fit_bezier_fixed_ends(pts.data(), (int)t.size(), t.data(), 2, 4, c4.data()), 0);
  const double Q[8] = {0, 0, 1, 2, 3, -1, 4, 1};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(c4[k], Q[k], 1e-10);
  // A degree-5 fit holds the same cubic.
  std::vector<double> c6(12);
  ASSERT_EQ(fit_bezier_fixed_ends(pts.data(), (int)t.size(), t.data(), 2, 6, c6.data()), 0);
  for (double s : {0.13, 0.45, 0.77}) {
    double a[2], b[2];
    cubic_at(s, a);
    bezier_at(c6, s, b);
    EXPECT_NEAR(a[0], b[0], 1e-9);
    EXPECT_NEAR(a[1], b[1], 1e-9);
  }
}

TEST(FitBezierFixedEnds, DegenerateOrders) {
  const std::vector<double> t = {0, 0.5, 1};
  const std::vector<double> pts = cubic_samples(t);
  std::vector<double> c(8, 99.0);
  EXPECT_EQ(fit_bezier_fixed_ends(pts.data(), 3, t.data(), 2, 1, c.data()), -1);
  EXPECT_EQ(c[0], 99.0);  // nothing written
  ASSERT_EQ(fit_bezier_fixed_ends(pts.data(), 3, t.data(), 2, 2, c.data()), 0);
  EXPECT_DOUBLE_EQ(c[0], 0.0);
  EXPECT_DOUBLE_EQ(c[2], 4.0);
  EXPECT_DOUBLE_EQ(c[3], 1.0);
  EXPECT_EQ(fit_bezier_fixed_ends(pts.data(), 3, t.data(), 2, 4, c.data()), -1);  // n < m
}

TEST(CorrectBezierParams, NewtonStepKeepsOrder) {
  // P(t) = (t, 0): one step lands exactly on the foot, unless it would pass a neighbour.
  const double ctrl[8] = {0, 0, 1.0 / 3, 0, 2.0 / 3, 0, 1, 0};
  const double pts[10] = {0, 0, 0.3, 0.1, 0.35, 0, 0.9, 0, 1, 0};
  double t[5] = {0, 0.2, 0.5, 0.8, 1};
  double step = -1, d2 = -1;
  correct_bezier_params(ctrl, 4, 5, pts, 2, t, &step, &d2);
  EXPECT_NEAR(t[1], 0.3, 1e-12);   // +0.1
  EXPECT_NEAR(t[2], 0.35, 1e-12);  // -0.15, still above t[1]
  EXPECT_NEAR(t[3], 0.9, 1e-12);   // +0.1
  EXPECT_NEAR(step, 0.1, 1e-12);   // the largest positive step, not the largest magnitude
  EXPECT_NEAR(d2, 0.15 * 0.15, 1e-12);
  // A step that would pass the next parameter is refused.
  const double far[6] = {0, 0, 0.9, 0, 1, 0};
  double t3[3] = {0, 0.1, 0.5};
  const double line[8] = {0, 0, 1.0 / 3, 0, 2.0 / 3, 0, 1, 0};
  correct_bezier_params(line, 4, 3, far, 2, t3, &step, &d2);
  EXPECT_DOUBLE_EQ(t3[1], 0.1);
}

// The Bezier t^4 (x only): the coefficient of t^4 survives every Taylor shift, so each span
// measures s^4 from its own break.
std::vector<double> quartic() { return {0, 0, 0, 0, 0, 0, 0, 0, 1, 0}; }

TEST(SplitBezierByTolerance, GridCases) {
  struct grid_case {
    const char* what;
    std::vector<double> ctrl;
    double tol;
    std::vector<double> breaks;
  };
  const double r25 = std::pow(0.255, 4) / 2, r30 = std::pow(0.305, 4) / 2;
  const std::vector<grid_case> cases = {
      {"cubic is never cut", {0, 0, 1, 3, 2, -3, 3, 0}, 1e-12, {0, 1}},
      {"equal spans, last stretch longer than the one before", quartic(), r25,
       {0, 0.25, 0.5, 0.75, 1}},
      {"short last stretch pulls the last break back to the middle", quartic(), r30,
       {0, 0.3, 0.6, 0.8, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    double b[101];
    int n = 0;
    split_bezier_by_tolerance(c.ctrl.data(), (int)c.ctrl.size() / 2, c.tol, 2, &n, b);
    ASSERT_EQ(n, (int)c.breaks.size());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], c.breaks[i], 1e-12);
  }
  // Over the tolerance one step after every break: one-step spans, and the break at step 100
  // is the end (no second 1).
  double b[101];
  int n = 0;
  const std::vector<double> q = quartic();
  split_bezier_by_tolerance(q.data(), 5, 1e-12, 2, &n, b);
  ASSERT_EQ(n, 101);
  for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], 0.01 * i, 1e-12);
}

TEST(FitBreaksToParams, RepairPasses) {
  struct repair_case {
    const char* what;
    std::vector<double> breaks;
    std::vector<double> params;
    std::vector<double> expected;
  };
  const std::vector<repair_case> cases = {
      {"empty span: right break to the grid value past the next parameter, left one half way",
       {0, 0.5, 0.6, 1}, {0, 0.1, 0.2, 0.3, 0.8, 0.9, 1}, {0, 0.605, 0.81, 1}},
      {"a break moved onto 1 ends the list there", {0, 0.3, 0.6, 1},
       {0, 0.1, 0.2, 0.995, 0.997, 1}, {0, 0.5, 1}},
      {"unsupported break removed, then the span after it given data", {0, 0.3, 0.4, 0.5, 1},
       {0, 0.1, 0.7, 0.8, 0.9, 1}, {0, 0.405, 0.71, 1}},
      {"tail beyond the last interior parameter trimmed", {0, 0.5, 0.9, 1},
       {0, 0.2, 0.6, 0.7, 1}, {0, 0.5, 1}},
      {"surplus removed where the neighbours lie closest", {0, 0.2, 0.3, 0.6, 1},
       {0, 0.1, 0.25, 0.5, 1}, {0, 0.3, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> b = c.breaks;
    int n = (int)b.size();
    fit_breaks_to_params(&n, b.data(), (int)c.params.size(), c.params.data());
    ASSERT_EQ(n, (int)c.expected.size());
    for (int i = 0; i < n; ++i) EXPECT_NEAR(b[i], c.expected[i], 1e-12);
  }
}

TEST(BreaksToKnots, Multiplicities) {
  const double br[3] = {0, 0.5, 1};
  int nk = 0;
  double* k = nullptr;
  breaks_to_knots(3, br, 3, 2, &nk, &k);
  const std::vector<double> expected = {0, 0, 0, 0.5, 0.5, 1, 1, 1};
  ASSERT_EQ(nk, (int)expected.size());
  for (int i = 0; i < nk; ++i) EXPECT_DOUBLE_EQ(k[i], expected[i]);
  delete[] k;
}

TEST(FitBsplineFixedEnds, ReproducesCubicAndRejectsOutsideParams) {
  std::vector<double> t;
  for (int i = 0; i <= 11; ++i) t.push_back(std::pow(i / 11.0, 1.3));
  const std::vector<double> pts = cubic_samples(t);
  const double knots[7] = {0, 0, 0, 0.4, 1, 1, 1};
  std::vector<double> ctrl(10);
  ASSERT_EQ(fit_bspline_fixed_ends(12, pts.data(), t.data(), 3, 2, 7, knots, 5, ctrl.data()), 0);
  for (double s : {0.05, 0.39, 0.41, 0.7, 0.99}) {
    double a[2], b[2];
    cubic_at(s, a);
    ASSERT_EQ(eval_bspline_curve_derivs(ctrl.data(), 5, 3, knots, 0, nullptr, 2, 0, s, b), 0);
    EXPECT_NEAR(a[0], b[0], 1e-9);
    EXPECT_NEAR(a[1], b[1], 1e-9);
  }
  std::vector<double> bad = t;
  bad[5] = 1.5;
  EXPECT_EQ(fit_bspline_fixed_ends(12, pts.data(), bad.data(), 3, 2, 7, knots, 5, ctrl.data()), -1);
}

}  // namespace
