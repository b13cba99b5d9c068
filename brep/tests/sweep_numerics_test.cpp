// Sweep numerics: rational arcs sampled on their circles, matrix inverses multiplied back,
// the polynomial stand-in of a rational span sampled against its circle, chord tables whose
// chords keep to the tolerance, and a pcurve moved onto a limit plane.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "brep/shapes/sweep_numerics.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/pcurve.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "support/log_capture.h"

namespace {

// Checks each numeric step against an independent measure: arcs against radius and angle, inverses
// by multiplying back in both orders, polynomial spans by sampling, and plane curves by projecting
// points here. The chord tests share one table layout: entry 0, then four entries per span, with a
// running chord count, the parameter where it is reached, and a flag that is 0 where a run of
// chords ends. Those tables then feed the step that turns counts into curve parameters. Curves are
// kept in holders that free them when a test leaves early.
constexpr double kPi = 3.14159265358979323846;

// Owns one pcurve and frees it on scope exit, also when a failed ASSERT returns from the test. A
// null pointer is left alone, so a holder may stay empty after a refused call.
struct pcurve_holder {
  gco::pcurve* pc = nullptr;
  ~pcurve_holder() {
    if (pc) free_pcurve(&pc);
  }
};

// Samples n points evenly over the curve's range, ends included; n must be at least 2 because of
// the division by n - 1. The 1 passed to the evaluation makes t a fraction of the range, where 0
// elsewhere means the curve's own parameter. EXPECT is used since ASSERT cannot return from a
// function that yields a value.
std::vector<double> sample_pcurve(gco::pcurve* pc, int n) {
  std::vector<double> t(n), out(3 * n);
  for (int i = 0; i < n; ++i) t[i] = i / double(n - 1);
  EXPECT_EQ(eval_pcurve_points(pc, n, t.data(), 1, out.data()), 0);
  return out;
}

// Angle of p about centre in the frame (X, Y), unwrapped towards ref.
double angle_in_frame(const double* p, const double* C, const double* X, const double* Y,
                      double ref) {
  double rel[3];
  vec_sub(p, C, rel);
  // The arc tangent lies between -pi and pi, so whole turns are added until it is within pi of
  // ref: -3.0 with ref 3.2 becomes 3.283. Callers must step less than half a turn between samples.
  double a = std::atan2(vec_dot(rel, Y), vec_dot(rel, X));
  while (a - ref > kPi) a -= 2 * kPi;
  while (a - ref < -kPi) a += 2 * kPi;
  return a;
}

// One sweep from angle a to angle b in radians, turning backwards when b < a, with the expected
// span count. A span covers at most 60 degrees, so pi / 2 takes 2 spans and a full turn 6.
struct arc_case {
  double a, b;
  int spans;
};

TEST(SweepArcs, ArcsLieOnTheirCircleWithRisingKnots) {
  const arc_case cases[] = {{0.0, 0.05, 1},        {0.3, 0.3 + kPi / 3, 1}, {0.0, kPi / 2, 2},
                            {1.0, 1.0 + kPi, 3},   {0.0, -kPi / 2, 2},      {0.0, 2 * kPi, 6},
                            {2.0, 2.0 - 0.05, 1}};
  // A tilted orthonormal frame away from the origin.
  double X[3] = {1.0, 2.0, 2.0}, Y[3] = {-2.0, -1.0, 2.0};
  // Both vectors have length 3 and their product is -2 - 2 + 4 = 0, so dividing by 3 gives an
  // orthonormal pair.
  for (double& x : X) x /= 3.0;
  for (double& y : Y) y /= 3.0;
  const double C[3] = {5.0, -3.0, 7.0};
  const double r = 2.5;
  double Z[3];
  vec_cross(X, Y, Z);
  for (const arc_case& k : cases) {
    SCOPED_TRACE("sweep " + std::to_string(k.a) + " to " + std::to_string(k.b));
    pcurve_holder h;
    ASSERT_EQ(arc_to_rational_pcurve(k.a, k.b, r, C, X, Y, &h.pc), 0);
    gco::pcurve* pc = h.pc;
    // Quadratic spans share their end points, so each adds two points to the first: 6 spans make
    // 13.
    EXPECT_EQ(pc->npoints, 2 * k.spans + 1);
    EXPECT_EQ(pc->degree, 2);
    EXPECT_EQ(pc->rational, 1);
    EXPECT_EQ(pc->iges_type, 2);
    EXPECT_EQ(pc->planar, 0);
    const int m = pcurve_knot_count(2, pc->npoints);
    for (int i = 0; i + 1 < m; ++i) EXPECT_LE(pc->knots[i], pc->knots[i + 1]);
    // Each knot value is stored twice, for two spans as 0 0 h h 2h 2h. Neighbours may therefore be
    // equal, but values two places apart, counted from an even index, must rise.
    for (int i = 0; i + 2 < m; i += 2) EXPECT_LT(pc->knots[i], pc->knots[i + 2]);
    // The knots measure the swept angle without its sign, so they rise for backward sweeps too:
    // from 2.0 to 1.95 they end at 0.05.
    EXPECT_NEAR(pc->knots[m - 1], std::fabs(k.b - k.a), 1e-14);
    EXPECT_NEAR(pc->extents[1], std::fabs(k.b - k.a), 1e-14);
    // The centre is kept as the curve's origin, so the control points are relative to it.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pc->origin[i], C[i]);
    const int n = 101;
    std::vector<double> pts = sample_pcurve(pc, n);
    double prev = k.a;
    for (int i = 0; i < n; ++i) {
      const double* p = &pts[3 * i];
      double rel[3];
      vec_sub(p, C, rel);
      EXPECT_NEAR(vec_norm(rel), r, 1e-12);
      EXPECT_NEAR(vec_dot(rel, Z), 0.0, 1e-12);
      // The previous angle is the reference for unwrapping, which lets a full turn build up to 2
      // pi instead of falling back to 0. Samples are at most about 0.06 radians apart, far below
      // the half turn allowed.
      const double ang = angle_in_frame(p, C, X, Y, prev);
      if (i > 0) {
        // Multiplying by the signed sweep makes the product positive for a right step in either
        // direction.
        EXPECT_GE((ang - prev) * (k.b - k.a), -1e-12);  // turns one way only
      }
      prev = ang;
    }
    EXPECT_NEAR(angle_in_frame(&pts[0], C, X, Y, k.a), k.a, 1e-12);
    EXPECT_NEAR(prev, k.b, 1e-12);
  }
}

TEST(SweepArcs, UvArcIsPlanarAboutTheOriginAndBadSweepsAreRefused) {
  pcurve_holder h;
  ASSERT_EQ(uv_arc_pcurve(kPi, 2 * kPi, 4.0, &h.pc), 0);
  EXPECT_EQ(h.pc->planar, 1);
  EXPECT_EQ(h.pc->npoints, 7);
  // The lower half circle: (-r, 0) through (0, -r) to (r, 0).
  EXPECT_NEAR(h.pc->points[0], -4.0, 1e-14);
  EXPECT_NEAR(h.pc->points[12], 0.0, 1e-14);
  // The middle control point of a 60 degree span lies where the end tangents meet, at r / cos(30
  // deg) = 4.6188 from the centre. The coordinates are stored without the weight multiplied in,
  // otherwise this would read -4.
  EXPECT_NEAR(h.pc->points[13], -4.0 / std::cos(kPi / 6), 1e-14);
  EXPECT_NEAR(h.pc->points[24], 4.0, 1e-14);
  EXPECT_NEAR(h.pc->points[7], std::cos(kPi / 6), 1e-15);
  gco::pcurve* none = nullptr;
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  // An empty sweep, a NaN end and a huge sweep are refused with the output pointer still null. At
  // 60 degrees per span, 1e9 radians would need over 900 million spans.
  EXPECT_EQ(arc_to_rational_pcurve(1.0, 1.0, 1.0, C, X, Y, &none), -1);
  EXPECT_EQ(arc_to_rational_pcurve(0.0, NAN, 1.0, C, X, Y, &none), -1);
  EXPECT_EQ(arc_to_rational_pcurve(0.0, 1e9, 1.0, C, X, Y, &none), -1);
  EXPECT_EQ(none, nullptr);
}

void expect_inverse(const std::vector<double>& A, int n) {
  // The fill of -99 makes an entry that was not written spoil the products below.
  std::vector<double> inv(n * n, -99.0);
  ASSERT_EQ(invert_matrix(A.data(), n, inv.data()), 0);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) {
      double s = 0.0, s2 = 0.0;
      for (int k = 0; k < n; ++k) {
        s += A[i * n + k] * inv[k * n + j];
        s2 += inv[i * n + k] * A[k * n + j];
      }
      EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
      EXPECT_NEAR(s2, i == j ? 1.0 : 0.0, 1e-12) << i << "," << j;
    }
}

TEST(SweepInvert, CollocationMatricesMultiplyBackToIdentity) {
  // Bernstein collocation of degree 5 at six parameters inside (0, 1).
  {
    const int n = 6;
    std::vector<double> A(n * n);
    const double t[n] = {0.02, 0.2, 0.4, 0.6, 0.8, 0.98};
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j) {
        // The gamma functions give the binomial coefficient: for n = 6 and j = 2 it is 120 / (2 *
        // 6) = 10.
        const double c = std::tgamma(n) / (std::tgamma(j + 1) * std::tgamma(n - j));
        A[i * n + j] = c * std::pow(t[i], j) * std::pow(1 - t[i], n - 1 - j);
      }
    expect_inverse(A, n);
  }
  // Cubic B-spline collocation on uniform knots at the Greville points (banded).
  {
    const int n = 7, p = 3;
    const std::vector<double> U = {0, 0, 0, 1, 2, 3, 4, 4, 4};  // stored form
    std::vector<double> A(n * n, 0.0);
    std::vector<double> pts(3 * n, 0.0);
    for (int i = 0; i < n; ++i) {
      // The stored knots lack the outer repeat, so the average for point i starts at U[i]: the
      // points are 0, 1/3, 1, 2, 3, 11/3 and 4.
      const double g = (U[i] + U[i + 1] + U[i + 2]) / 3.0;  // Greville abscissa (stored)
      for (int j = 0; j < n; ++j) {
        std::fill(pts.begin(), pts.end(), 0.0);
        // With one control point at x = 1 and the others at zero, the x value of the curve is
        // basis function j at g, which is the matrix entry wanted.
        pts[3 * j] = 1.0;
        double d[3];
        ASSERT_EQ(eval_bspline_curve_derivs(pts.data(), n, p, U.data(), 0, nullptr, 3, 0, g, d), 0);
        A[i * n + j] = d[0];
      }
    }
    expect_inverse(A, n);
  }
  // A zero under the first pivot with a non-zero below it: the last row must be reduced.
  expect_inverse({2, 1, 0, 0, 3, 1, 4, 1, 5}, 3);
  expect_inverse({1, 0, 0, 0, 1, 0, 0, 0, 1}, 3);
}

TEST(SweepInvert, SmallPivotFailsAndLeavesTheOutput) {
  // This matrix has an inverse, but its first pivot is 0. The routine is expected to report that
  // rather than exchange rows, and to leave the output as it was.
  const double A[4] = {0.0, 1.0, 1.0, 0.0};
  double out[4] = {7, 7, 7, 7};
  EXPECT_EQ(invert_matrix(A, 2, out), -1);
  for (double v : out) EXPECT_EQ(v, 7.0);
  // Singular after elimination: the second pivot vanishes.
  const double B[4] = {1.0, 2.0, 2.0, 4.0};
  // Taking twice the first row from the second leaves 4 - 2 * 2 = 0 as the pivot.
  EXPECT_EQ(invert_matrix(B, 2, out), -1);
  EXPECT_EQ(invert_matrix(A, 0, out), -1);
}

TEST(SweepBezier, SixtyDegreeRationalSpanAsDegreeSeven) {
  const double r = 3.0, h = kPi / 6;  // half of the span
  // The middle point is where the tangents at both ends meet, and with the weight cos(h) the three
  // points give an exact 60 degree arc.
  const double pts[9] = {r, 0, 0, r, r * std::tan(h), 0, r * std::cos(2 * h), r * std::sin(2 * h), 0};
  const double w[3] = {1.0, std::cos(h), 1.0};
  double out[24];
  ASSERT_EQ(rational_bezier_to_polynomial(pts, w, 2, 3, 7, out), 0);
  double hp[32];
  for (int i = 0; i < 8; ++i) {
    // The evaluation takes four numbers per point, so the polynomial result is given weight 1
    // throughout.
    for (int c = 0; c < 3; ++c) hp[4 * i + c] = out[3 * i + c];
    hp[4 * i + 3] = 1.0;
  }
  double worst = 0.0;
  for (int i = 0; i <= 400; ++i) {
    double p[3];
    eval_bezier_decasteljau(hp, 3, 7, i / 400.0, p);
    // The error is the distance from the circle in the radial direction, so a shift of the
    // parameter along the arc does not count. The limit is 2e-6 * 3 = 6e-6.
    worst = std::max(worst, std::fabs(std::hypot(p[0], p[1]) - r));
    EXPECT_NEAR(p[2], 0.0, 1e-15);
  }
  EXPECT_LT(worst, 2e-6 * r);
  // The two ends must be met far more closely than the inside, so that neighbouring spans still
  // join.
  EXPECT_NEAR(out[0], r, 1e-14);
  EXPECT_NEAR(out[21], r * std::cos(2 * h), 1e-14);
  EXPECT_NEAR(out[22], r * std::sin(2 * h), 1e-14);
}

TEST(SweepBezier, CubicComesBackAndBadDegreesFail) {
  const double pts[12] = {0, 0, 0, 1, 2, 0, 3, 2, 1, 4, 0, 2};
  // Equal weights make the input a plain polynomial cubic, so nothing is approximated and the
  // result must match it to rounding.
  const double w[4] = {1, 1, 1, 1};
  double out[24];
  ASSERT_EQ(rational_bezier_to_polynomial(pts, w, 3, 3, 3, out), 0);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(out[i], pts[i], 1e-12);
  // Raised to degree 7 it is still the same curve.
  ASSERT_EQ(rational_bezier_to_polynomial(pts, w, 3, 3, 7, out), 0);
  double h3[16], h7[32];
  for (int i = 0; i < 4; ++i) {
    for (int c = 0; c < 3; ++c) h3[4 * i + c] = pts[3 * i + c];
    h3[4 * i + 3] = 1.0;
  }
  for (int i = 0; i < 8; ++i) {
    for (int c = 0; c < 3; ++c) h7[4 * i + c] = out[3 * i + c];
    h7[4 * i + 3] = 1.0;
  }
  for (int i = 0; i <= 50; ++i) {
    double a[3], b[3];
    eval_bezier_decasteljau(h3, 3, 3, i / 50.0, a);
    eval_bezier_decasteljau(h7, 3, 7, i / 50.0, b);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a[c], b[c], 1e-10);
  }
  // Degree 2 is below the input's 3, and 15 is above what is accepted. The buffer holds 6 numbers
  // where degree 2 alone would need 9, so the refusal must come before any write.
  double keep[6] = {9, 9, 9, 9, 9, 9};
  EXPECT_EQ(rational_bezier_to_polynomial(pts, w, 3, 3, 2, keep), -1);
  EXPECT_EQ(rational_bezier_to_polynomial(pts, w, 3, 3, 15, keep), -1);
  EXPECT_EQ(keep[0], 9.0);
}

// A line of degree 1 from (1, 1, 1) to (11, 6, 1), once the origin is added; the caller owns it.
gco::pcurve* line_pcurve() {
  const double pts[8] = {0, 0, 0, 1, 10, 5, 0, 1};
  const double knots[2] = {0, 1}, origin[3] = {1, 1, 1}, ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}

TEST(SweepChords, StraightCurveNeedsOneChord) {
  pcurve_holder h;
  h.pc = line_pcurve();
  std::vector<double> counts, params;
  std::vector<int> flags;
  int last = -1;
  ASSERT_EQ(pcurve_chord_subdivision(h.pc, 0.01, &counts, &params, &flags, &last), 0);
  ASSERT_EQ(last, 4);
  EXPECT_EQ(counts[0], 0.0);
  EXPECT_EQ(counts[4], 1.0);
  // Speed is constant along a line, so half of the single chord is used up at the middle entry.
  EXPECT_NEAR(counts[2], 0.5, 1e-12);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 1);
  EXPECT_EQ(flags[4], 0);
  EXPECT_EQ(params[4], 1.0);
}

TEST(SweepChords, UniformKindTakesItsKnotsAndRange) {
  // Kind 's', six points, degree 3: knots 0 0 0 1 2 3 3 3, range 0 to 3, three spans.
  const double pts[24] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1, 5, 2, 0, 1};
  pcurve_holder h;
  h.pc = create_pcurve(700, 3, 6, pts);
  ASSERT_NE(h.pc, nullptr);
  std::vector<double> counts, params;
  std::vector<int> flags;
  int last = -1;
  ASSERT_EQ(pcurve_chord_subdivision(h.pc, 0.001, &counts, &params, &flags, &last), 0);
  ASSERT_EQ(last, 12);
  EXPECT_EQ(params[0], 0.0);
  EXPECT_EQ(params[4], 1.0);
  EXPECT_EQ(params[8], 2.0);
  EXPECT_EQ(params[12], 3.0);
  // One run (simple interior knots): whole count only at its end.
  for (int k = 1; k < 12; ++k) EXPECT_EQ(flags[k], 1);
  EXPECT_EQ(flags[12], 0);
  // The count is rounded up to a whole number at the end of a run, so that a chord ends exactly
  // there.
  EXPECT_EQ(counts[12], std::ceil(counts[12]));
  // Counts must rise strictly, because they are later searched to find the parameter for a given
  // chord number.
  for (int k = 1; k <= 12; ++k) EXPECT_GT(counts[k], counts[k - 1]);
}

TEST(SweepChords, RunsEndAtMultipleKnotsDegreeOneSpansAndTheTrimEnd) {
  // A cubic trimmed inside a span that ends at a simple knot, and a three-segment polyline.
  const double cubic[24] = {0, 0, 0, 1, 1, 3, 0, 1, 2, -1, 0, 1, 3, 2, 0, 1, 4, 0, 0, 1, 6, 1, 0, 1};
  const double cubic_knots[8] = {0, 0, 0, 0.3, 0.6, 1, 1, 1};
  const double poly[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  const double poly_knots[4] = {0, 1, 2, 3};
  // The trim 0.2 to 0.5 touches the spans 0..0.3 and 0.3..0.6, which gives 8 entries. The knot at
  // 0.3 is simple, so the run passes it and ends only at 0.5, which is not a knot at all.
  const double origin[3] = {0, 0, 0}, trim[2] = {0.2, 0.5}, untrimmed[2] = {0, 3};
  struct run_case {
    const char* what;
    gco::pcurve* pc;
    std::vector<int> run_ends;  // entries with flag 0 after the first
    double first, last;
  } cases[] = {{"trimmed cubic", create_pcurve(702, 3, 6, cubic, cubic_knots, origin, 1, trim, 0, 0, 0, 0, 0),
                {8}, 0.2, 0.5},
               {"polyline", create_pcurve(702, 1, 4, poly, poly_knots, origin, 0, untrimmed, 0, 0, 0, 0, 0),
                {4, 8, 12}, 0.0, 3.0}};
  for (run_case& k : cases) {
    SCOPED_TRACE(k.what);
    pcurve_holder h;
    h.pc = k.pc;
    std::vector<double> counts, params;
    std::vector<int> flags;
    int last = -1;
    ASSERT_EQ(pcurve_chord_subdivision(h.pc, 1e-3, &counts, &params, &flags, &last), 0);
    ASSERT_EQ(last, k.run_ends.back());
    EXPECT_EQ(params[0], k.first);
    EXPECT_EQ(params[last], k.last);
    for (int e = 1; e <= last; ++e) {
      // Entry 0 is left out of the list of run ends, as the loop starts at 1. In the polyline each
      // segment is a run of its own, so 4, 8 and 12 are ends.
      const bool end = std::find(k.run_ends.begin(), k.run_ends.end(), e) != k.run_ends.end();
      EXPECT_EQ(flags[e], end ? 0 : 1) << e;
      if (end) {
        EXPECT_EQ(counts[e], std::ceil(counts[e])) << e;
      }
      EXPECT_GT(counts[e], counts[e - 1]) << e;
    }
  }
}

TEST(SweepChords, ChordsOfAHalfCircleKeepToTheTolerance) {
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  const double r = 10.0, tol = 0.01;
  pcurve_holder h;
  ASSERT_EQ(arc_to_rational_pcurve(0.0, kPi, r, C, X, Y, &h.pc), 0);
  std::vector<double> counts, params;
  std::vector<int> flags;
  int last = -1;
  ASSERT_EQ(pcurve_chord_subdivision(h.pc, tol, &counts, &params, &flags, &last), 0);
  // Three spans of 60 degrees, each ending at a double knot: three runs.
  ASSERT_EQ(last, 12);
  EXPECT_EQ(flags[4], 0);
  EXPECT_EQ(flags[8], 0);
  EXPECT_EQ(flags[12], 0);
  // Chord height r (1 - cos(theta / 2)) = tol per chord: theta = 2 acos(1 - tol / r).
  const double per_span = (kPi / 3) / (2 * std::acos(1 - tol / r));
  EXPECT_EQ(counts[12], 3 * std::ceil(per_span - 0.01));
  // The small deduction keeps a total that is a hair above a whole number from adding one more
  // chord.
  const int m = static_cast<int>(std::ceil(counts[last] - 0.01));
  std::vector<double> t(m + 1);
  ASSERT_EQ(counts_to_parameters(last, counts.data(), params.data(), m, t.data()), 0);
  EXPECT_EQ(t[0], 0.0);
  // The last parameter must be the end of the range exactly, not just close to it, so the chords
  // cover the whole curve.
  EXPECT_EQ(t[m], kPi);
  for (int i = 0; i < m; ++i) {
    ASSERT_LT(t[i], t[i + 1]);
    double pa[3], pb[3];
    double ta = t[i], tb = t[i + 1];
    ASSERT_EQ(eval_pcurve_points(h.pc, 1, &ta, 0, pa), 0);
    ASSERT_EQ(eval_pcurve_points(h.pc, 1, &tb, 0, pb), 0);
    double d;
    vec_distance(pa, pb, &d);
    // The centre is sqrt(r^2 - d^2 / 4) from a chord of length d, and the rest of the radius is
    // the chord height. A 5 degree chord here has a height of about 0.0095, just inside the
    // tolerance.
    const double sag = r - std::sqrt(r * r - d * d / 4);
    EXPECT_LE(sag, tol * 1.0001) << i;
  }
}

TEST(SweepChords, VanishingSpeedAndBadInputFail) {
  // All control points coincide, so the speed is zero everywhere and no step can be derived from
  // it. The values 42 and 7 below show that a failed call leaves its outputs alone.
  const double pts[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  pcurve_holder h;
  h.pc = create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
  std::vector<double> counts{42.0}, params;
  std::vector<int> flags;
  int last = 7;
  EXPECT_EQ(pcurve_chord_subdivision(h.pc, 0.01, &counts, &params, &flags, &last), -1);
  EXPECT_EQ(last, 7);
  EXPECT_EQ(counts.size(), 1u);
  pcurve_holder l;
  l.pc = line_pcurve();
  EXPECT_EQ(pcurve_chord_subdivision(l.pc, 0.0, &counts, &params, &flags, &last), -1);
}

// The string approximation's options: a vanishing speed is no failure, a run goes on
// across a double knot when continuity is forced, and ends there otherwise.
TEST(SweepChords, WriterOptionsAtAVanishingSpeedAndADoubleKnot) {
  const double flat[12] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const double k1[4] = {0, 0, 1, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  pcurve_holder h;
  h.pc = create_pcurve(702, 2, 3, flat, k1, origin, 0, ext, 0, 0, 0, 0, 0);
  std::vector<double> counts, params;
  std::vector<int> flags;
  int last = -1;
  ASSERT_EQ(pcurve_chord_subdivision(h.pc, 0.01, &counts, &params, &flags, &last, chord_options_writer(0)), 0);
  EXPECT_EQ(counts[static_cast<size_t>(last)], 1.0);  // the range length as the step: one chord
  // A quadratic with a double knot at 1 (a corner there).
  const double pts[20] = {0, 0, 0, 1, 1, 2, 0, 1, 2, 0, 0, 1, 3, 3, 0, 1, 4, 0, 0, 1};
  const double k2[6] = {0, 0, 1, 1, 2, 2};
  pcurve_holder c;
  // The 0 before ext marks the curve as untrimmed, so its range is the knots' 0 to 2 and not 0 to
  // 1. Two spans give 8 entries, with the double knot at entry 4.
  c.pc = create_pcurve(702, 2, 5, pts, k2, origin, 0, ext, 0, 0, 0, 0, 0);
  for (int force : {0, 1}) {
    SCOPED_TRACE(force);
    ASSERT_EQ(pcurve_chord_subdivision(c.pc, 0.01, &counts, &params, &flags, &last, chord_options_writer(force)), 0);
    ASSERT_EQ(last, 8);
    EXPECT_EQ(params[4], 1.0);
    // With continuity forced the flag stays 1 at the double knot and even at the last entry;
    // without it both are run ends.
    EXPECT_EQ(flags[4], force ? 1 : 0);
    EXPECT_EQ(flags[8], force ? 1 : 0);
    // A whole count at entry 4 shows that the run was closed there. When it goes on, the count
    // carries its fraction into the next span.
    EXPECT_EQ(counts[4] == std::floor(counts[4]), !force);
  }
}

TEST(SweepChords, CountsToParametersInterpolates) {
  const double counts[5] = {0.0, 0.5, 1.5, 2.0, 3.0};
  const double params[5] = {0.0, 1.0, 2.0, 3.0, 4.0};
  double out[4];
  ASSERT_EQ(counts_to_parameters(4, counts, params, 3, out), 0);
  EXPECT_DOUBLE_EQ(out[0], 0.0);
  // Three chords over a total of 3.0 need the counts 0, 1, 2 and 3. Count 1 lies halfway between
  // 0.5 and 1.5, so its parameter is halfway between 1 and 2; zero chords are refused.
  EXPECT_DOUBLE_EQ(out[1], 1.5);
  EXPECT_DOUBLE_EQ(out[2], 3.0);
  EXPECT_DOUBLE_EQ(out[3], 4.0);
  EXPECT_EQ(counts_to_parameters(4, counts, params, 0, out), -1);
}

TEST(SweepLimitPlane, PcurveMovedAlongTheSweepOntoThePlane) {
  // A rational quadratic in space, swept along S onto a tilted plane.
  const double pts[12] = {0, 0, 0, 1, 2, 3, 1, 0.6, 4, 0, 2, 1};
  const double knots[4] = {0, 0, 1, 1}, origin[3] = {1, 2, 3}, ext[2] = {0, 1};
  pcurve_holder src;
  src.pc = create_pcurve(702, 2, 3, pts, knots, origin, 0, ext, 0, 1, 0, 0, 0);
  const double S[3] = {0.2, 0.1, 1.0};
  const double O[3] = {0, 0, 10};
  double X[3] = {1, 0, 0.3}, Y[3] = {0, 1, -0.2};
  // The given X and Y are not square to each other. N is taken from both and Y rebuilt from N and
  // X, because the dot products used below are plane coordinates only in an orthonormal frame.
  vec_normalize(X);
  double N[3];
  vec_unit_cross(X, Y, N, 1e-9);
  vec_cross(N, X, Y);
  pcurve_holder uv;
  ASSERT_EQ(pcurve_to_limit_plane_uv_pcurve(src.pc, S, O, X, Y, &uv.pc), 0);
  EXPECT_EQ(uv.pc->rational, 1);
  // The result is in coordinates of the plane, so the source's origin (1, 2, 3) must be worked
  // into the points and not passed on.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(uv.pc->origin[i], 0.0);
  for (int i = 0; i <= 20; ++i) {
    double t = i / 20.0, p[3], q[3];
    ASSERT_EQ(eval_pcurve_points(src.pc, 1, &t, 1, p), 0);
    // Moving along a fixed direction onto a plane is an affine map, which keeps the parameters of
    // a rational curve, so source and result are compared at the same t.
    ASSERT_EQ(eval_pcurve_points(uv.pc, 1, &t, 1, q), 0);
    // The point moved along S onto the plane, in plane coordinates.
    double rel[3];
    vec_sub(p, O, rel);
    // The shift s solves N . (rel + s S) = 0, which needs N . S to be other than zero.
    const double s = -vec_dot(N, rel) / vec_dot(N, S);
    for (int c = 0; c < 3; ++c) rel[c] += s * S[c];
    EXPECT_NEAR(q[0], vec_dot(rel, X), 1e-12);
    EXPECT_NEAR(q[1], vec_dot(rel, Y), 1e-12);
    EXPECT_NEAR(q[2], 0.0, 1e-15);
  }
}

TEST(SweepLimitPlane, ParallelSweepOrDegeneratePlaneIsRefused) {
  reset_run_state();
  pcurve_holder src;
  src.pc = line_pcurve();
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0};
  // In the first case S lies in the plane z = 0, so N . S is 0 and there is no shift to solve for.
  // In the second Y is twice X, so the two span no plane.
  struct bad_case {
    double S[3];
    double Y[3];
    const char* message;
  } cases[] = {{{1, 1, 0}, {0, 1, 0}, "Error in linear sweep - sweep vector is parallel to plane\n"},
               {{0, 0, 1}, {2, 0, 0}, "Error in linear sweep - plane is not defined\n"}};
  for (const bad_case& k : cases) {
    // The log is captured anew for each case, so a message from the first cannot satisfy the check
    // of the second.
    testlog::captured_log log;
    gco::pcurve* out = nullptr;
    EXPECT_EQ(pcurve_to_limit_plane_uv_pcurve(src.pc, k.S, O, X, k.Y, &out), -1);
    EXPECT_EQ(out, nullptr);
    EXPECT_NE(log.text().find(k.message), std::string::npos) << log.text();
  }
}

}  // namespace
