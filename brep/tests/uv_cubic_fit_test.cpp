// The piecewise cubic uv fit on samples of closed-form uv curves on the surface
// S(u, v) = (u, v, 0.3 u^2 - 0.2 u v + 0.1 v^2): straight lists give the degree-1 line, a
// circle fits with its Hermite control points and knot pattern and S(uv(t)) stays within
// tol of the true curve's image; a jumping end derivative is extrapolated, a sample that
// misses fails its segment, a zero derivative stops the fit at once.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/prep/uv_cubic_fit.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/bspline_eval.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void surface_point(double u, double v, double* S) {
  S[0] = u;
  S[1] = v;
  S[2] = 0.3 * u * u - 0.2 * u * v + 0.1 * v * v;
}

// n samples of uv(t) = centre + r (cos t, sin t), t from t0 to t1, with exact derivatives
// and the surface data at each.
struct samples {
  std::vector<double> uv, duv, surf, t;
  int n = 0;
};

samples circle(int n, double t0, double t1, double r = 1.0) {
  samples s;
  s.n = n;
  for (int i = 0; i < n; ++i) {
    const double t = t0 + (t1 - t0) * i / (n - 1);
    const double u = 0.5 + r * std::cos(t), v = -0.25 + r * std::sin(t);
    s.t.push_back(t);
    s.uv.insert(s.uv.end(), {u, v});
    s.duv.insert(s.duv.end(), {-r * std::sin(t), r * std::cos(t)});
    double S[3];
    surface_point(u, v, S);
    s.surf.insert(s.surf.end(), {S[0], S[1], S[2], 1.0, 0.0, 0.6 * u - 0.2 * v, 0.0, 1.0,
                                 -0.2 * u + 0.2 * v});
  }
  return s;
}

samples line(int n, const double a[2], const double e[2], double bump) {
  samples s;
  s.n = n;
  for (int i = 0; i < n; ++i) {
    const double f = (double)i / (n - 1);
    // bump: off the line across it at the interior samples.
    const double off = (i > 0 && i < n - 1) ? bump : 0.0;
    const double u = a[0] + f * (e[0] - a[0]) - off * (e[1] - a[1]);
    const double v = a[1] + f * (e[1] - a[1]) + off * (e[0] - a[0]);
    s.t.push_back(f);
    s.uv.insert(s.uv.end(), {u, v});
    s.duv.insert(s.duv.end(), {e[0] - a[0], e[1] - a[1]});
    s.surf.insert(s.surf.end(), {u, v, 0.0, 1, 0, 0, 0, 1, 0});
  }
  return s;
}

int fit(samples& s, int b, double tol, gco::pcurve** out, std::vector<int>* flags) {
  flags->assign(s.n / b + 1, 7);
  return fit_uv_cubic_segments(s.uv.data(), s.duv.data(), s.surf.data(), s.t.data(), s.n, b, tol,
                               out, flags->data());
}

// Straight lists of any length, also one of two samples, give the line from the first to
// the last point with knots 0 and 1; 2e-5 across the line is no longer straight.
TEST(UvCubicFit, StraightListsGiveTheLine) {
  const double a[2] = {0.25, 1.0}, e[2] = {2.0, -0.5};
  struct line_case {
    int n;
    double bump;
    bool straight;
  };
  for (const line_case& c : {line_case{2, 0.0, true}, line_case{9, 0.0, true},
                             line_case{10, 0.0, true}, line_case{9, 4e-6, true},
                             line_case{9, 1e-5, false}}) {
    samples s = line(c.n, a, e, c.bump);
    gco::pcurve* pc = nullptr;
    std::vector<int> flags;
    const int rc = fit(s, 4, 1e-9, &pc, &flags);
    SCOPED_TRACE(testing::Message() << "n " << c.n << " bump " << c.bump);
    if (!c.straight) {
      EXPECT_EQ(pc == nullptr || pc->degree != 1, true);
      if (pc) free_pcurve(&pc);
      continue;
    }
    ASSERT_EQ(rc, 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->degree, 1);
    ASSERT_EQ(pc->npoints, 2);
    EXPECT_EQ(pc->knots[0], 0.0);
    EXPECT_EQ(pc->knots[1], 1.0);
    EXPECT_EQ(pc->points[0], a[0]);
    EXPECT_EQ(pc->points[1], a[1]);
    EXPECT_EQ(pc->points[4], e[0]);
    EXPECT_EQ(pc->points[5], e[1]);
    EXPECT_EQ(flags[0], 7);  // no segments for a straight list
    free_pcurve(&pc);
  }
  // Coincident points within 1e-5 are a (zero-length) line too.
  samples s = line(5, a, a, 0.0);
  s.uv[4] += 9e-6;
  gco::pcurve* pc = nullptr;
  std::vector<int> flags;
  ASSERT_EQ(fit(s, 4, 1e-9, &pc, &flags), 0);
  EXPECT_EQ(pc->degree, 1);
  free_pcurve(&pc);
}

// A half circle in 16 segments: 2 + 2 * 16 control points, the Hermite points of each
// segment, knots t0 three times, each segment end twice, the last three times, and the
// surface image of the fit within tol of the circle's image at the same t.
TEST(UvCubicFit, CircleFitsWithinTol) {
  const int segs = 16, b = 4, n = segs * b + 1;
  const double tol = 1e-5;
  samples s = circle(n, 0.2, 0.2 + kPi);
  gco::pcurve* pc = nullptr;
  std::vector<int> flags;
  ASSERT_EQ(fit(s, b, tol, &pc, &flags), 0);
  ASSERT_NE(pc, nullptr);
  for (int k = 0; k < segs; ++k) EXPECT_EQ(flags[k], 0);
  EXPECT_EQ(pc->degree, 3);
  ASSERT_EQ(pc->npoints, 2 + 2 * (n / b));
  std::vector<double> want = {s.t[0], s.t[0], s.t[0]};
  for (int k = 1; k <= segs; ++k)
    for (int r = 0; r < (k == segs ? 3 : 2); ++r) want.push_back(s.t[k * b]);
  ASSERT_EQ((int)want.size(), pc->npoints + 2);
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(pc->knots[i], want[i]) << i;
  // The first segment's inner points: P(a) + D(a) dt / 3 and P(e) - D(e) dt / 3.
  const double dt = s.t[b] - s.t[0];
  EXPECT_NEAR(pc->points[4], s.uv[0] + s.duv[0] * dt / 3, 1e-15);
  EXPECT_NEAR(pc->points[9], s.uv[2 * b + 1] - s.duv[2 * b + 1] * dt / 3, 1e-15);
  EXPECT_EQ(pc->points[4 * (pc->npoints - 1)], s.uv[2 * (n - 1)]);

  double worst = 0.0;
  for (int i = 0; i <= 400; ++i) {
    const double t = s.t[0] + (s.t[n - 1] - s.t[0]) * i / 400;
    double p[3], S[3], T[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0);
    surface_point(p[0], p[1], S);
    surface_point(0.5 + std::cos(t), -0.25 + std::sin(t), T);
    worst = std::max(worst, std::sqrt((S[0] - T[0]) * (S[0] - T[0]) + (S[1] - T[1]) * (S[1] - T[1]) +
                                      (S[2] - T[2]) * (S[2] - T[2])));
  }
  EXPECT_LT(worst, tol);
  free_pcurve(&pc);
}

// A start derivative that jumps (its difference more than twice the next one) becomes the
// extrapolation 2 D(1) - D(2); an end derivative likewise 2 D(e - 1) - D(e - 2).
TEST(UvCubicFit, JumpingEndDerivativeIsExtrapolated) {
  const int b = 4, n = 2 * b + 1;
  samples s = circle(n, 0.4, 1.4);
  s.duv[0] *= 3.0;  // du/dt at sample 0
  s.duv[2 * b + 1] += 0.5;  // dv/dt at the first segment's end
  gco::pcurve* pc = nullptr;
  std::vector<int> flags;
  ASSERT_EQ(fit(s, b, 1e-2, &pc, &flags), 0) << flags[0] << " " << flags[1];
  const double dt = s.t[b] - s.t[0];
  EXPECT_NEAR(pc->points[4], s.uv[0] + (2 * s.duv[2] - s.duv[4]) * dt / 3, 1e-15);
  EXPECT_NEAR(pc->points[5], s.uv[1] + s.duv[1] * dt / 3, 1e-15);  // dv/dt kept
  const int e = b;
  EXPECT_NEAR(pc->points[9], s.uv[2 * e + 1] - (2 * s.duv[2 * (e - 1) + 1] - s.duv[2 * (e - 2) + 1]) * dt / 3,
              1e-15);
  // The same sample starts the second segment, whose start derivative jumps too: 2 D(5) - D(6).
  EXPECT_NEAR(pc->points[13], s.uv[2 * e + 1] + (2 * s.duv[2 * (e + 1) + 1] - s.duv[2 * (e + 2) + 1]) * dt / 3,
              1e-15);
  // Its u derivative does not jump and is kept.
  EXPECT_NEAR(pc->points[12], s.uv[2 * e] + s.duv[2 * e] * dt / 3, 1e-15);
  free_pcurve(&pc);
}

// Faults: a sample far off the curve fails its segment only (no curve, the other flags 0);
// the same sample with a zero derivative stops the fit at once (later flags unset); counts
// that leave samples over no segment are refused before anything is read past the list.
TEST(UvCubicFit, FailedSegmentsAndRefusals) {
  const int b = 4, n = 3 * b + 1;
  samples s = circle(n, 0.0, 0.6);
  s.uv[2 * 6] += 0.05;  // sample 6: segment 1
  gco::pcurve* pc = nullptr;
  std::vector<int> flags;
  EXPECT_EQ(fit(s, b, 1e-4, &pc, &flags), -1);
  EXPECT_EQ(pc, nullptr);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], -1);
  EXPECT_EQ(flags[2], 0);

  s.duv[2 * 6] = s.duv[2 * 6 + 1] = 0.0;
  EXPECT_EQ(fit(s, b, 1e-4, &pc, &flags), -1);
  EXPECT_EQ(pc, nullptr);
  EXPECT_EQ(flags[0], 0);
  EXPECT_EQ(flags[1], 0);
  EXPECT_EQ(flags[2], 7);

  // A zero derivative at a sample that the segment meets is never looked at.
  samples ok = circle(n, 0.0, 0.6);
  ok.duv[2 * 6] = ok.duv[2 * 6 + 1] = 0.0;
  EXPECT_EQ(fit(ok, b, 1e-3, &pc, &flags), 0);
  free_pcurve(&pc);

  for (int count : {8, 12}) {
    samples c = circle(count, 0.0, 1.5);
    EXPECT_EQ(fit(c, b, 1e-4, &pc, &flags), -1) << count;
    EXPECT_EQ(pc, nullptr);
    EXPECT_EQ(flags[0], 7);
  }
  samples c = circle(9, 0.0, 1.5);
  EXPECT_EQ(fit(c, 1, 1e-4, &pc, &flags), -1);
  EXPECT_EQ(pc, nullptr);
}

}  // namespace
