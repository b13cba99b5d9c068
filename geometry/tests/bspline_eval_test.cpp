// B-spline basis, span location and the pcurve evaluators, against Open CASCADE on
// generated curves and against the closed forms of the knot conventions.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/pcurve_kind_eval.h"
#include "support/occt_oracle.h"
#include "testsupport/param_names.h"

namespace {

struct pcurve_holder {
  gco::pcurve* pc = nullptr;
  explicit pcurve_holder(gco::pcurve* p) : pc(p) {}
  ~pcurve_holder() {
    if (pc) free_pcurve(&pc);
  }
  pcurve_holder(const pcurve_holder&) = delete;
  pcurve_holder& operator=(const pcurve_holder&) = delete;
};

double dist(const double* a, const gp_Pnt& p) {
  return std::sqrt((a[0] - p.X()) * (a[0] - p.X()) + (a[1] - p.Y()) * (a[1] - p.Y()) +
                   (a[2] - p.Z()) * (a[2] - p.Z()));
}
double dist(const double* a, const gp_Vec& v) {
  return std::sqrt((a[0] - v.X()) * (a[0] - v.X()) + (a[1] - v.Y()) * (a[1] - v.Y()) +
                   (a[2] - v.Z()) * (a[2] - v.Z()));
}

// Parameters strictly inside the knot spans (derivatives at a C0 knot depend on the side),
// plus the two ends.
std::vector<double> off_knot_params(std::mt19937& rng, const std::vector<double>& stored, int p,
                                    int count) {
  const double a = stored[p - 1], b = stored[stored.size() - p];
  std::vector<double> t{a, b};
  std::uniform_real_distribution<double> u(a, b);
  while ((int)t.size() < count) {
    const double x = u(rng);
    bool near_knot = false;
    for (double k : stored) near_knot = near_knot || std::fabs(x - k) < 1e-6 * (b - a);
    if (!near_knot) t.push_back(x);
  }
  return t;
}

// Every degree from 1 to 7, with and without weights and repeated interior knots: points
// and first derivatives agree with Open CASCADE within 1e-10 of the net size.
TEST(NurbsCurveOracle, PointsAndDerivativesMatchOpenCascade) {
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<int> extra(0, 12);
  std::uniform_real_distribution<double> start(-5.0, 5.0), len(0.01, 20.0);
  int curves = 0;
  for (int round = 0; round < 44; ++round) {
    for (int p = 1; p <= 7; ++p, ++curves) {
      const bool rational = round % 2 == 1;
      const bool repeats = round % 4 >= 2;
      const int n = p + 1 + extra(rng);
      const double a = start(rng);
      pcurve_holder h(oracle::random_nurbs_pcurve(rng, p, n, a, a + len(rng), rational, repeats));
      ASSERT_NE(h.pc, nullptr);
      Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*h.pc);
      const double size = oracle::net_size(*h.pc);
      std::vector<double> stored(h.pc->knots, h.pc->knots + n + p - 1);
      std::vector<double> t = off_knot_params(rng, stored, p, 25);
      std::vector<double> pts(3 * t.size()), tan(6 * t.size());
      ASSERT_EQ(eval_nurbs_pcurve_points(h.pc, (int)t.size(), t.data(), 0, pts.data()), 0);
      ASSERT_EQ(eval_nurbs_pcurve_tangents(h.pc, (int)t.size(), t.data(), 0, tan.data()), 0);
      for (size_t k = 0; k < t.size(); ++k) {
        gp_Pnt P;
        gp_Vec V;
        ref->D1(t[k], P, V);
        const std::string where = "degree " + std::to_string(p) + " n " + std::to_string(n) +
                                  " rational " + std::to_string(rational) + " t " +
                                  std::to_string(t[k]);
        ASSERT_LE(dist(&pts[3 * k], P), 1e-10 * size) << where;
        ASSERT_LE(dist(&tan[6 * k], P), 1e-10 * size) << where;
        ASSERT_LE(dist(&tan[6 * k + 3], V), 1e-10 * std::max(size, V.Magnitude())) << where;
      }
    }
  }
  EXPECT_GE(curves, 300);
}

// Points at the knots themselves (where spans meet) agree too, C0 knots included.
TEST(NurbsCurveOracle, PointsAtKnotsMatchOpenCascade) {
  std::mt19937 rng(7);
  for (int p = 1; p <= 7; ++p) {
    pcurve_holder h(oracle::random_nurbs_pcurve(rng, p, p + 9, 0.0, 3.0, p % 2 == 0, true));
    Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*h.pc);
    const int m = h.pc->npoints + p - 1;
    std::vector<double> out(3 * m);
    ASSERT_EQ(eval_nurbs_pcurve_points(h.pc, m, h.pc->knots, 0, out.data()), 0);
    for (int k = 0; k < m; ++k)
      EXPECT_LE(dist(&out[3 * k], ref->Value(h.pc->knots[k])), 1e-10 * oracle::net_size(*h.pc));
  }
}

// The polynomial path computes every derivative order the caller asks for.
TEST(NurbsCurveOracle, HigherDerivativesOfPolynomialCurves) {
  std::mt19937 rng(3);
  for (int p = 2; p <= 7; ++p) {
    pcurve_holder h(oracle::random_nurbs_pcurve(rng, p, p + 6, -1.0, 2.0, false, true));
    Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*h.pc);
    std::vector<double> xyz(3 * h.pc->npoints);
    for (int i = 0; i < h.pc->npoints; ++i)
      for (int c = 0; c < 3; ++c) xyz[3 * i + c] = h.pc->points[4 * i + c] + h.pc->origin[c];
    std::vector<double> stored(h.pc->knots, h.pc->knots + h.pc->npoints + p - 1);
    for (double t : off_knot_params(rng, stored, p, 10)) {
      double out[12];
      ASSERT_EQ(eval_bspline_curve_derivs(xyz.data(), h.pc->npoints, p, h.pc->knots, 0, nullptr,
                                          3, 3, t, out),
                0);
      gp_Pnt P;
      gp_Vec V1, V2, V3;
      ref->D3(t, P, V1, V2, V3);
      const double tol = 1e-9 * std::max({1.0, V2.Magnitude(), V3.Magnitude()}) *
                         oracle::net_size(*h.pc);
      EXPECT_LE(dist(&out[6], V2), tol);
      EXPECT_LE(dist(&out[9], V3), tol);
    }
  }
}

// The second derivative of a rational curve through the quotient rule.
TEST(NurbsCurveOracle, SecondDerivativeOfRationalCurves) {
  std::mt19937 rng(5);
  for (int p = 2; p <= 6; ++p) {
    pcurve_holder h(oracle::random_nurbs_pcurve(rng, p, p + 5, 0.0, 1.0, true, false));
    Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*h.pc);
    const int n = h.pc->npoints;
    std::vector<double> xyz(3 * n), w(n);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) xyz[3 * i + c] = h.pc->points[4 * i + c];
      w[i] = h.pc->points[4 * i + 3];
    }
    for (double t : {0.13, 0.5, 0.77}) {
      double out[9];
      ASSERT_EQ(eval_bspline_curve_derivs(xyz.data(), n, p, h.pc->knots, 1, w.data(), 3, 2, t,
                                          out),
                0);
      gp_Pnt P;
      gp_Vec V1, V2;
      ref->D2(t, P, V1, V2);
      EXPECT_LE(dist(&out[6], V2), 1e-9 * std::max(1.0, V2.Magnitude()) * oracle::net_size(*h.pc));
    }
  }
}

// The Bspline and Bezier kinds evaluate on uniform knots whatever they store; the Bezier
// kind's tangents are the derivative divided by the degree.
TEST(PcurveKinds, BsplineAndBezierKindsMatchOpenCascade) {
  std::mt19937 rng(11);
  for (int p = 1; p <= 7; ++p) {
    for (int rational = 0; rational <= 1; ++rational) {
      // Bspline kind: rational flag present, weights ignored.
      {
        const int n = p + 4;
        std::vector<double> pts = oracle::random_points(rng, n, 5.0, rational);
        pcurve_holder h(create_pcurve(700, p, n, pts.data()));
        ASSERT_NE(h.pc, nullptr);
        for (int k = 0; k < p + 3; ++k) h.pc->knots[k] = 100.0 + k;  // never used
        h.pc->rational = (int16_t)rational;
        gco::pcurve plain = *h.pc;
        plain.rational = 0;
        Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(plain);
        const double t[4] = {0.0, 0.7, 2.5, 4.0};
        double pts_out[12], tan_out[24];
        ASSERT_EQ(eval_pcurve_points(h.pc, 4, t, 0, pts_out), 0);
        ASSERT_EQ(eval_pcurve_tangents(h.pc, 4, t, 0, tan_out), 0);
        for (int k = 0; k < 4; ++k) {
          gp_Pnt P;
          gp_Vec V;
          ref->D1(t[k], P, V);
          EXPECT_LE(dist(&pts_out[3 * k], P), 1e-12 * 5.0);
          EXPECT_LE(dist(&tan_out[6 * k + 3], V), 1e-11 * std::max(5.0, V.Magnitude()));
        }
      }
      // Bezier kind.
      {
        std::vector<double> pts = oracle::random_points(rng, p + 1, 5.0, rational);
        pcurve_holder h(create_pcurve(701, p, p + 1, pts.data()));
        ASSERT_NE(h.pc, nullptr);
        h.pc->rational = (int16_t)rational;
        Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*h.pc);
        const double t[5] = {0.0, 0.3, 0.94, 0.95, 1.0};
        double pts_out[15], tan_out[30];
        ASSERT_EQ(eval_pcurve_points(h.pc, 5, t, 0, pts_out), 0);
        ASSERT_EQ(eval_pcurve_tangents(h.pc, 5, t, 0, tan_out), 0);
        for (int k = 0; k < 5; ++k) {
          gp_Pnt P;
          gp_Vec V;
          ref->D1(t[k], P, V);
          EXPECT_LE(dist(&pts_out[3 * k], P), 1e-12 * 5.0) << p << " " << t[k];
          EXPECT_LE(dist(&tan_out[6 * k], P), 1e-12 * 5.0) << p << " " << t[k];
          EXPECT_LE(dist(&tan_out[6 * k + 3], V / p), 1e-11 * std::max(5.0, V.Magnitude()))
              << p << " " << t[k];
        }
      }
    }
  }
}

// Span lookup at, just above and just below knots. With R the knot range, a parameter
// less than 1e-9 R above a knot stays in the span that ends there.
struct SpanCase {
  const char* name;
  std::vector<double> U;
  int p;
  double t;
  int first;  // -1: rejected
};

class SpanTable : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanTable, FirstIndex) {
  const SpanCase& c = GetParam();
  const int m = (int)c.U.size();
  std::vector<double> basis((c.p + 1) * 2);
  int first = -7;
  const int rc = eval_bspline_basis(m, c.p, c.U.data(), c.t, 1, basis.data(), &first);
  if (c.first < 0) {
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(first, -7);
    return;
  }
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(first, c.first);
  // find_knot_span finds the same span from any starting guess.
  for (int guess : {0, c.first, m}) {
    int f = guess;
    ASSERT_EQ(find_knot_span(m, c.p, c.U.data(), c.t, &f), 0);
    EXPECT_EQ(f, c.first) << "guess " << guess;
  }
  // Partition of unity and zero-sum derivatives on the span found.
  double s0 = 0.0, s1 = 0.0;
  for (int j = 0; j <= c.p; ++j) {
    s0 += basis[j];
    s1 += basis[c.p + 1 + j];
  }
  EXPECT_NEAR(s0, 1.0, 1e-13);
  EXPECT_NEAR(s1, 0.0, 1e-9);
}

const std::vector<double> kCubic = {0, 0, 0, 1, 2, 2, 2};           // p 3, n 5, R 2
const std::vector<double> kDouble = {0, 0, 1, 1, 2, 3, 3};          // p 2, n 6, R 3
const std::vector<double> kExtraStart = {0, 0, 0, 0, 1, 2, 2, 2};   // p 3, n 6
const std::vector<double> kExtraEnd = {0, 0, 0, 1, 2, 2, 2, 2};     // p 3, n 6

INSTANTIATE_TEST_SUITE_P(
    Spans, SpanTable,
    ::testing::Values(
        SpanCase{"cubic_at_1", kCubic, 3, 1.0, 0}, SpanCase{"cubic_at_1_5", kCubic, 3, 1.5, 1},
        SpanCase{"cubic_1em9_above_1", kCubic, 3, 1.0 + 1e-9, 0},  // 0.5e-9 R above: still left
        SpanCase{"cubic_4em9_above_1", kCubic, 3, 1.0 + 4e-9, 1},  // 2e-9 R above: right
        SpanCase{"cubic_1em9_below_1", kCubic, 3, 1.0 - 1e-9, 0},
        SpanCase{"cubic_at_0", kCubic, 3, 0.0, 0},
        SpanCase{"cubic_at_2", kCubic, 3, 2.0, 1},             // the last knot: last span
        SpanCase{"cubic_at_minus3_999", kCubic, 3, -3.999, 0},  // inside 2R before the start
        SpanCase{"cubic_at_5_999", kCubic, 3, 5.999, 1},        // inside 2R after the end
        SpanCase{"cubic_at_minus4", kCubic, 3, -4.0, -1},       // exactly 2R away
        SpanCase{"cubic_at_6", kCubic, 3, 6.0, -1},
        SpanCase{"double_at_1", kDouble, 2, 1.0, 0},  // double knot: span that ends at it
        SpanCase{"double_1em9_above_1", kDouble, 2, 1.0 + 1e-9, 0},
        SpanCase{"double_1em7_above_1", kDouble, 2, 1.0 + 1e-7, 2},
        SpanCase{"double_at_0_999", kDouble, 2, 0.999, 0},
        SpanCase{"double_at_2_5", kDouble, 2, 2.5, 3}, SpanCase{"double_at_2", kDouble, 2, 2.0, 2},
        SpanCase{"extra_start_at_0", kExtraStart, 3, 0.0, 1},  // skips the zero-length first span
        SpanCase{"extra_start_at_0_5", kExtraStart, 3, 0.5, 1},
        SpanCase{"extra_start_at_1_5", kExtraStart, 3, 1.5, 2},
        SpanCase{"extra_end_at_2", kExtraEnd, 3, 2.0, 1},  // ends on the last non-zero span
        SpanCase{"extra_end_at_0_5", kExtraEnd, 3, 0.5, 0},
        SpanCase{"extra_end_at_1_5", kExtraEnd, 3, 1.5, 1},
        SpanCase{"no_range", std::vector<double>{1, 1, 1, 1}, 2, 1.0, -1}),  // no range at all
    [](const ::testing::TestParamInfo<SpanCase>& info) { return std::string(info.param.name); });

TEST(Spans, FindKnotSpanKeepsThePreviousSpanWhileInside) {
  const std::vector<double> U = {0, 0, 0, 1, 2, 3, 3, 3};  // p 3, n 6
  int first = 1;                                           // span 1..2
  ASSERT_EQ(find_knot_span(8, 3, U.data(), 1.5, &first), 0);
  EXPECT_EQ(first, 1);
  ASSERT_EQ(find_knot_span(8, 3, U.data(), 2.5, &first), 0);
  EXPECT_EQ(first, 2);
  ASSERT_EQ(find_knot_span(8, 3, U.data(), 0.5, &first), 0);
  EXPECT_EQ(first, 0);
}

// At a kink the derivative is the left-hand one; at the last knot, the last span's.
TEST(Spans, KnotsBelongToTheSpanOnTheirLeft) {
  // The polyline (0,0,0) - (1,0,0) - (1,2,0) as a degree-1 curve with knots 0 1 2.
  const std::vector<double> pts = {0, 0, 0, 1, 1, 0, 0, 1, 1, 2, 0, 1};
  pcurve_holder h(oracle::make_nurbs_pcurve(1, pts, {0, 1, 2}, nullptr, 0));
  const double t[3] = {1.0, 1.0 + 1e-6, 2.0};
  double out[18];
  ASSERT_EQ(eval_nurbs_pcurve_tangents(h.pc, 3, t, 0, out), 0);
  EXPECT_EQ(out[3], 1.0);  // left of the kink: along x
  EXPECT_EQ(out[4], 0.0);
  EXPECT_EQ(out[9], 0.0);  // right of it: along y, twice as fast
  EXPECT_EQ(out[10], 2.0);
  EXPECT_EQ(out[15], 0.0);
  EXPECT_EQ(out[16], 2.0);
  EXPECT_EQ(out[13], 2.0);  // the end point
}

// A parameter within 1e-10 of the knot range of an end gives exactly the end point.
TEST(Spans, ParametersNextToTheEndsSnap) {
  std::mt19937 rng(1);
  pcurve_holder h(oracle::random_nurbs_pcurve(rng, 3, 7, 0.0, 10.0, true, false));
  const double* first_pt = h.pc->points;
  const double* last_pt = h.pc->points + 4 * 6;
  const double t[2] = {0.0 - 0.5e-9, 10.0 + 0.5e-9};
  double out[6];
  ASSERT_EQ(eval_nurbs_pcurve_points(h.pc, 2, t, 0, out), 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(out[c], first_pt[c] + h.pc->origin[c]);
    EXPECT_EQ(out[3 + c], last_pt[c] + h.pc->origin[c]);
  }
}

// Corrupt knot vectors never index outside the arrays.
TEST(Spans, CorruptVectorsAreRefused) {
  const std::vector<double> cases[] = {
      {0, 0, 0, 1},     // p 2, n 3: too few copies of the end
      {0, 1, 1, 1, 1},  // p 3: the range opens before the first span
      {3, 2, 1, 0},     // decreasing
  };
  const int degrees[] = {2, 3, 2};
  for (int i = 0; i < 3; ++i) {
    const std::vector<double>& U = cases[i];
    double basis[8];
    int first = 99;
    for (double t : {-0.5, 0.0, 0.5, 1.0, 2.5}) {
      const int rc = eval_bspline_basis((int)U.size(), degrees[i], U.data(), t, 0, basis, &first);
      if (rc == 0) {
        EXPECT_GE(first, 0);
        EXPECT_LE(first, (int)U.size() - 2 * degrees[i]);
      }
    }
  }
}

// The walker over one knot vector gives eval_bspline_basis's result, span and bits for
// parameters in walking order, in random order, on and next to knots, near and past the
// ends, out of range and not a number, on clamped vectors with repeated and very short
// spans, vectors whose first or last spans are shorter than the knot tolerance, and
// corrupt ones.
TEST(Spans, BasisWalkerMatchesTheSearchEveryTime) {
  std::mt19937 rng(77);
  std::vector<std::pair<int, std::vector<double>>> vectors = {
      {3, {0, 0, 0, 1e-9, 1, 2, 3, 3, 3}},     // a first span below the knot tolerance
      {3, {0, 0, 0, 1, 2, 3 - 1e-9, 3, 3, 3}},  // a last one
      {2, {0, 0, 0, 1}},
      {3, {0, 1, 1, 1, 1}},
      {2, {3, 2, 1, 0}},
      {2, {1, 1, 1, 1}}};
  for (int p = 1; p <= 12; ++p)
    for (int trial = 0; trial < 6; ++trial) {
      std::uniform_real_distribution<double> gap(trial % 3 == 2 ? 1e-9 : 0.05, 2.0);
      std::uniform_int_distribution<int> mult(1, p);
      std::vector<double> U(p, -1.0);
      double x = -1.0;
      for (int k = 0; k < 3 + trial; ++k) {
        x += gap(rng);
        const int r = trial % 2 ? mult(rng) : 1;
        for (int i = 0; i < r; ++i) U.push_back(x);
      }
      x += gap(rng);
      for (int i = 0; i < p; ++i) U.push_back(x);
      vectors.push_back({p, U});
    }
  int compared = 0;
  for (const auto& [p, U] : vectors) {
    const int m = (int)U.size();
    const double a = U.front(), b = U.back(), R = b - a;
    std::vector<double> ts;
    for (double k : U)
      for (double d : {0.0, 1e-12, -1e-12, 1e-9, -1e-9}) ts.push_back(k + d * std::max(R, 1.0));
    std::uniform_real_distribution<double> in(a - 0.2 * R, b + 0.2 * R);
    for (int i = 0; i < 60; ++i) ts.push_back(in(rng));
    for (double t : {a - 2.5 * R, b + 2.5 * R, std::nan("")}) ts.push_back(t);
    std::vector<double> walked = ts;
    std::sort(walked.begin(), walked.end(), [](double x, double y) { return x < y; });
    for (const std::vector<double>* order : {&walked, &ts})
      for (int nderiv : {0, 1, 2}) {
        bspline_basis_walker walk(m, p, U.data());
        for (double t : *order) {
          const size_t size = (size_t)(nderiv + 1) * (p + 1);
          std::vector<double> want(size, 7.0), got(size, 7.0);
          int fw = -5, fg = -5;
          const int rw = eval_bspline_basis(m, p, U.data(), t, nderiv, want.data(), &fw);
          const int rg = walk.eval(t, nderiv, got.data(), &fg);
          ASSERT_EQ(rw, rg) << "p " << p << " t " << t;
          EXPECT_EQ(fw, fg) << "p " << p << " t " << t;
          EXPECT_EQ(std::memcmp(want.data(), got.data(), size * sizeof(double)), 0)
              << "p " << p << " t " << t;
          compared += rw == 0;
        }
      }
  }
  EXPECT_GT(compared, 10000);
}

// The weight check clears `rational` in the record on the tangent path only.
TEST(PcurveEval, EqualWeightsClearRationalOnTangents) {
  std::mt19937 rng(2);
  std::vector<double> pts = oracle::random_points(rng, 5, 3.0, false);
  for (int i = 0; i < 5; ++i) pts[4 * i + 3] = 2.0;
  std::vector<double> knots = {0, 0, 0, 0.5, 1, 1, 1};
  pcurve_holder h(oracle::make_nurbs_pcurve(3, pts, knots, nullptr, 1));
  const double t[3] = {0.1, 0.5, 0.9};
  double before[9], tan[18];
  ASSERT_EQ(eval_pcurve_points(h.pc, 3, t, 0, before), 0);
  EXPECT_EQ(h.pc->rational, 1);
  ASSERT_EQ(eval_pcurve_tangents(h.pc, 3, t, 0, tan), 0);
  EXPECT_EQ(h.pc->rational, 0);
  for (int k = 0; k < 3; ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(tan[6 * k + c], before[3 * k + c], 1e-14);
}

// Normalised parameters cover the extents of a trimmed curve, else the knot range; the
// origin shifts points, not derivatives, and eval_pcurve_point_derivs leaves it out.
TEST(PcurveEval, ParameterMappingAndOrigin) {
  std::vector<double> pts = {0, 0, 0, 1, 1, 2, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1, 6, 1, 0, 1};
  std::vector<double> knots = {0, 0, 0, 3, 6, 6, 6};  // cubic, 5 points
  const double origin[3] = {10, 20, 30};
  pcurve_holder h(oracle::make_nurbs_pcurve(3, pts, knots, origin, 0));
  ASSERT_NE(h.pc, nullptr);
  const double half = 0.5;
  double a[6], b[6], c[6];
  // Untrimmed: the middle of the knot range.
  ASSERT_EQ(eval_pcurve_tangents(h.pc, 1, &half, 1, a), 0);
  const double mid = 3.0;
  ASSERT_EQ(eval_pcurve_tangents(h.pc, 1, &mid, 0, b), 0);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(a[k], b[k]);
  // Trimmed to 2..4: normalised 0.5 is t = 3 as well; 0.25 is t = 2.5.
  h.pc->trim_flag = 1;
  h.pc->extents[0] = 2.0;
  h.pc->extents[1] = 4.0;
  ASSERT_EQ(eval_pcurve_tangents(h.pc, 1, &half, 1, a), 0);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(a[k], b[k]);
  const double quarter = 0.25, t25 = 2.5;
  ASSERT_EQ(eval_pcurve_tangents(h.pc, 1, &quarter, 1, a), 0);
  ASSERT_EQ(eval_pcurve_tangents(h.pc, 1, &t25, 0, b), 0);
  for (int k = 0; k < 6; ++k) EXPECT_DOUBLE_EQ(a[k], b[k]);
  // Origin: on the point only.
  ASSERT_EQ(eval_pcurve_point_derivs(h.pc, 1, &t25, 0, c), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(b[k], c[k] + origin[k]);
    EXPECT_DOUBLE_EQ(b[3 + k], c[3 + k]);
  }
}

// A list stops at the first parameter out of range; the earlier results stay written.
TEST(PcurveEval, ListStopsAtTheFirstBadParameter) {
  std::mt19937 rng(4);
  pcurve_holder h(oracle::random_nurbs_pcurve(rng, 2, 5, 0.0, 1.0, false, false));
  const double t[4] = {0.2, 0.4, 9.0, 0.6};
  std::vector<double> out(24, -12345.0);
  EXPECT_EQ(eval_pcurve_tangents(h.pc, 4, t, 0, out.data()), -1);
  EXPECT_NE(out[0], -12345.0);
  EXPECT_NE(out[11], -12345.0);
  for (int k = 12; k < 24; ++k) EXPECT_EQ(out[k], -12345.0);
  std::vector<double> pts(12, -12345.0);
  EXPECT_EQ(eval_pcurve_points(h.pc, 4, t, 0, pts.data()), -1);
  EXPECT_NE(pts[5], -12345.0);
  for (int k = 6; k < 12; ++k) EXPECT_EQ(pts[k], -12345.0);
}

// Records that cannot be evaluated are refused without writing.
TEST(PcurveEval, UnusableRecordsAreRefused) {
  std::vector<double> pts = {0, 0, 0, 1, 1, 0, 0, 1, 2, 0, 0, 1};
  std::vector<double> knots = {0, 0, 1, 1};
  pcurve_holder h(oracle::make_nurbs_pcurve(2, pts, knots, nullptr, 0));
  const double t = 0.5;
  double out[6] = {7, 7, 7, 7, 7, 7};
  h.pc->kind = 'q';
  EXPECT_EQ(eval_pcurve_points(h.pc, 1, &t, 0, out), -1);
  EXPECT_EQ(eval_pcurve_tangents(h.pc, 1, &t, 0, out), -1);
  h.pc->kind = 'n';
  h.pc->npoints = 2;  // fewer than degree + 1
  EXPECT_EQ(eval_pcurve_points(h.pc, 1, &t, 0, out), -1);
  h.pc->npoints = 3;
  for (double v : out) EXPECT_EQ(v, 7.0);
}

// Callers that know the spans get the same values as the searching evaluator.
TEST(PcurveEval, KnownSpansGiveTheSameValues) {
  std::mt19937 rng(8);
  pcurve_holder h(oracle::random_nurbs_pcurve(rng, 4, 11, 0.0, 5.0, true, true));
  const int m = h.pc->npoints + 3;
  std::vector<double> t = {0.0, 0.3, 1.7, 2.2, 4.9, 5.0};
  std::vector<int> firsts;
  for (double x : t) {
    int f = 0;
    ASSERT_EQ(find_knot_span(m, 4, h.pc->knots, x, &f), 0);
    firsts.push_back(f);
  }
  std::vector<double> a(36), b(36, 0.0), c(36, -1.0);
  ASSERT_EQ(eval_nurbs_pcurve_tangents(h.pc, 6, t.data(), 0, a.data()), 0);
  ASSERT_EQ(eval_pcurve_params(h.pc, 6, t.data(), 0, firsts.data(), 1, b.data()), 0);
  for (int k = 0; k < 36; ++k) EXPECT_NEAR(a[k], b[k], 1e-12 * std::max(1.0, std::fabs(a[k])));
  // Without the derivative flag only the points are written.
  ASSERT_EQ(eval_pcurve_params(h.pc, 6, t.data(), 0, firsts.data(), 0, c.data()), 0);
  for (int k = 0; k < 6; ++k) {
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(c[6 * k + j], a[6 * k + j], 1e-12 * std::fabs(a[6 * k + j]) + 1e-12);
    for (int j = 3; j < 6; ++j) EXPECT_EQ(c[6 * k + j], -1.0);
  }
  firsts[2] = h.pc->npoints - 5;  // the last valid first is n - p - 1
  EXPECT_EQ(eval_pcurve_params(h.pc, 6, t.data(), 0, firsts.data(), 1, b.data()), 0);
  firsts[2] = h.pc->npoints - 4;
  EXPECT_EQ(eval_pcurve_params(h.pc, 6, t.data(), 0, firsts.data(), 1, b.data()), -1);
}

// Rational curves give at most two derivatives: a third is warned about on the screen and
// comes back 0; weights that sum to zero fail instead of dividing.
TEST(RationalDerivs, ThirdDerivativeIsZeroWithAWarning) {
  reset_progress_log();
  const double pts[9] = {0, 0, 0, 1, 1, 0, 2, 0, 0};
  const double w[3] = {1, 2, 1};
  const double U[4] = {0, 0, 1, 1};
  double out[12];
  for (double& v : out) v = 99.0;
  testing::internal::CaptureStdout();
  ASSERT_EQ(eval_bspline_curve_derivs(pts, 3, 2, U, 1, w, 3, 3, 0.5, out), 0);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("Warning - request for 3 derivatives of rational curve not supported"),
            std::string::npos);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[9 + c], 0.0);
  // The quadratic arc's midpoint (1, 2/3, 0) by the quotient rule.
  EXPECT_NEAR(out[0], 1.0, 1e-15);
  EXPECT_NEAR(out[1], 2.0 / 3.0, 1e-15);
  const double zero_w[3] = {1, -1, 1};
  EXPECT_EQ(eval_bspline_curve_derivs(pts, 3, 2, U, 1, zero_w, 3, 1, 0.5, out), -1);
}

// The fixed-degree sums against the run-time loops, bit for bit: degrees 1 to 13 (13 has no
// fixed form), with and without weights and origin, up to two derivatives, spans across the
// net; weights summing to zero fail alike with nothing written.
TEST(RationalDerivs, FixedDegreeSumsGiveTheGeneralBits) {
  std::mt19937 rng(57);
  std::uniform_real_distribution<double> coord(-50.0, 50.0), unit(0.0, 1.0);
  const double origin[3] = {0.125, -7.0, 1e5};
  for (int p = 1; p <= 13; ++p) {
    const int n = p + 6;
    std::vector<double> U(static_cast<std::size_t>(n + p - 1));
    for (int i = 0; i < p; ++i) U[i] = 0.0;
    for (int i = p; i < n - 1; ++i) U[i] = U[i - 1] + (unit(rng) < 0.3 ? 0.0 : unit(rng));
    for (int i = n - 1; i < n + p - 1; ++i) U[i] = U[n - 2] + 1.0;
    std::vector<double> pts(3 * static_cast<std::size_t>(n)), w(static_cast<std::size_t>(n));
    for (double& x : pts) x = coord(rng);
    for (double& x : w) x = 0.2 + 3.0 * unit(rng);
    for (int first = 0; first + p < n; ++first) {
      const int s = first + p - 1;
      if (!(U[s + 1] > U[s])) continue;
      const double t = U[s] + unit(rng) * (U[s + 1] - U[s]);
      std::vector<double> basis(3 * static_cast<std::size_t>(p + 1));
      ASSERT_EQ(bspline_basis_derivs(p, U.data(), t, 2, first, basis.data()), 0);
      for (int rational = 0; rational <= 1; ++rational)
        for (int nderiv = 0; nderiv <= 2; ++nderiv)
          for (const double* org : {static_cast<const double*>(nullptr), origin}) {
            double a[9], b[9];
            for (int i = 0; i < 9; ++i) a[i] = b[i] = -1.0 - i;
            const double* wt = rational ? w.data() : nullptr;
            const int ra = rational_curve_derivs(pts.data(), wt, p, rational, 3, nderiv,
                                                 basis.data(), first, org, a);
            const int rb = rational_curve_derivs_general(pts.data(), wt, p, rational, 3, nderiv,
                                                         basis.data(), first, org, b);
            ASSERT_EQ(ra, 0);
            ASSERT_EQ(rb, 0);
            EXPECT_EQ(std::memcmp(a, b, sizeof a), 0)
                << "degree " << p << " first " << first << " rational " << rational
                << " derivs " << nderiv;
          }
    }
    // Weights whose products with the basis cancel: the point's weight sum is 0.
    std::vector<double> basis(3 * static_cast<std::size_t>(p + 1), 0.0);
    basis[0] = basis[1] = 0.5;
    std::vector<double> zw(w);
    zw[0] = 1.0;
    zw[1] = -1.0;
    double a[9], b[9];
    for (int i = 0; i < 9; ++i) a[i] = b[i] = 3.0;
    EXPECT_EQ(rational_curve_derivs(pts.data(), zw.data(), p, 1, 3, 2, basis.data(), 0, origin, a),
              -1);
    EXPECT_EQ(rational_curve_derivs_general(pts.data(), zw.data(), p, 1, 3, 2, basis.data(), 0,
                                            origin, b),
              -1);
    EXPECT_EQ(std::memcmp(a, b, sizeof a), 0);
  }
}

// 2D Bezier: exact derivative for unit weights, the degree limit of 20.
TEST(Bezier2d, ClosedFormAndDegreeLimit) {
  // x = t, y = t^2 as a quadratic: control points (0,0), (0.5,0), (1,1).
  const double h[9] = {0, 0, 1, 0.5, 0, 1, 1, 1, 1};
  for (double t : {0.0, 0.25, 0.9, 0.999995}) {
    double out[4];
    ASSERT_EQ(eval_2d_bezier(h, 2, t, out), 0);
    EXPECT_NEAR(out[0], t, 1e-14);
    EXPECT_NEAR(out[1], t * t, 1e-14);
    EXPECT_NEAR(out[2], 1.0, 1e-9);
    // Within 1e-5 of the end the end derivative is used.
    EXPECT_NEAR(out[3], t < 0.99999 ? 2.0 * t : 2.0, 1e-9);
  }
  std::vector<double> big(3 * 22, 1.0);
  double out[4] = {5, 5, 5, 5};
  testing::internal::CaptureStdout();
  EXPECT_EQ(eval_2d_bezier(big.data(), 21, 0.5, out), 1);
  EXPECT_EQ(eval_2d_bezier_point(big.data(), 21, 0.5, out), 1);
  const std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_NE(screen.find("eval_2d_bezier limitation - degree 21 requested, limit 20"),
            std::string::npos);
  for (double v : out) EXPECT_EQ(v, 5.0);
  EXPECT_EQ(eval_2d_bezier(big.data(), 20, 0.5, out), 0);
  EXPECT_NEAR(out[0], 1.0, 1e-14);
}

}  // namespace
