// uv curves from point lists: the B-spline fit in runs (closed-form circle and joins),
// pole-end straightening, and the list projection across a seam of a cylinder.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "brep/faces/uv_point_fit.h"
#include "support/surface_fixtures.h"

namespace {

TEST(FitUvPointsBspline, StraightListGivesLine) {
  const double uv[6] = {0, 0, 0.5, 0.25, 1, 0.5};
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(fit_uv_points_bspline(uv, 3, 20, &pc), 0);
  EXPECT_EQ(pc->degree, 1);
  free_pcurve(&pc);
}

// Three runs of 21 points on the unit circle with very different spacing per run: the
// curve stays on the circle, joins smoothly (double knots, no junction control points) and
// passes through the run ends. The knot scale of a run comes from the previous run's own
// last interval, so the point at a junction knot may slide along the tangent there, but
// the curve still passes through the run's end point.
TEST(FitUvPointsBspline, ThreeSmoothRunsOnACircle) {
  const double run_start[4] = {0.0, 0.4, 1.6, 1.9};
  std::vector<double> uv;
  for (int r = 0; r < 3; ++r)
    for (int i = r == 0 ? 0 : 1; i <= 20; ++i) {
      const double a = run_start[r] + (run_start[r + 1] - run_start[r]) * i / 20.0;
      uv.insert(uv.end(), {std::cos(a), std::sin(a)});
    }
  ASSERT_EQ(uv.size(), 2u * 61);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(fit_uv_points_bspline(uv.data(), 61, 20, &pc), 0);
  ASSERT_EQ(pc->degree, 3);
  const int nk = pcurve_knot_count(3, pc->npoints);
  std::map<double, int> mult;
  for (int k = 0; k < nk; ++k) ++mult[pc->knots[k]];
  std::vector<double> doubles;
  for (const auto& [value, count] : mult)
    if (count == 2) doubles.push_back(value);
  ASSERT_EQ(doubles.size(), 2u);
  const double lo = pc->knots[0], hi = pc->knots[nk - 1];
  std::vector<double> dense;
  for (int i = 0; i <= 20000; ++i) {
    const double t = lo + (hi - lo) * i / 20000.0;
    double p[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0);
    if (i % 40 == 0) {
      EXPECT_NEAR(std::hypot(p[0], p[1]), 1.0, 1e-4) << t;
    }
    dense.insert(dense.end(), {p[0], p[1]});
  }
  for (int j = 0; j < 2; ++j) {
    double p[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &doubles[j], 0, p), 0);
    const double* end = &uv[2 * 20 * (j + 1)];
    // The junction knot lies within one sample interval of the shared end point.
    EXPECT_LT(std::hypot(p[0] - end[0], p[1] - end[1]),
              std::hypot(end[2] - end[0], end[3] - end[1])) << j;
    double nearest = 1e300;
    for (size_t i = 0; i + 3 < dense.size(); i += 2) {
      const double* a = &dense[i];
      const double d[2] = {a[2] - a[0], a[3] - a[1]};
      const double w[2] = {end[0] - a[0], end[1] - a[1]};
      const double L2 = d[0] * d[0] + d[1] * d[1];
      const double f = L2 > 0 ? std::fmax(0.0, std::fmin(1.0, (w[0] * d[0] + w[1] * d[1]) / L2)) : 0.0;
      nearest = std::fmin(nearest, std::hypot(w[0] - f * d[0], w[1] - f * d[1]));
    }
    EXPECT_LE(nearest, 1e-4) << j;
  }
  free_pcurve(&pc);
}

TEST(FitUvPointsBspline, RefusesRunsNeedingTooManyBreaks) {
  std::vector<double> uv;
  for (int i = 0; i <= 20; ++i) uv.insert(uv.end(), {0.05 * i, (i % 2) ? 0.2 : -0.2});
  gco::pcurve* pc = nullptr;
  EXPECT_EQ(fit_uv_points_bspline(uv.data(), 21, 20, &pc), -1);
  EXPECT_EQ(pc, nullptr);
  EXPECT_EQ(fit_uv_points_bspline(uv.data(), 20, 20, &pc), -1);  // not R a + 1 points
}

TEST(FixUvListPoleEnds, FollowTheNextTwoPoints) {
  const double box[4] = {0, -1, 1, 1};
  struct pole_case {
    const char* what;
    std::vector<double> uv;
    int ucode, vcode;
    std::vector<double> expected;
  };
  const std::vector<pole_case> cases = {
      {"u pole at the start: v on the line through the next two",
       {0, 0.9, 0.1, 0.2, 0.2, 0.3, 0.3, 0.4}, 1, 0, {0, 0.1, 0.1, 0.2, 0.2, 0.3, 0.3, 0.4}},
      {"v pole at the end: u follows", {0.1, 0.0, 0.2, 0.5, 0.3, 0.9, 0.7, 1.0}, 0, 2,
       {0.1, 0.0, 0.2, 0.5, 0.3, 0.9, 0.3 + 0.25 * 0.1, 1.0}},
      {"three points: the neighbour's value", {0, 0.9, 0.1, 0.2, 0.2, 0.3}, 1, 0,
       {0, 0.2, 0.1, 0.2, 0.2, 0.3}},
      {"no pole", {0.5, 0.9, 0.6, 0.2, 0.7, 0.3, 0.8, 0.4}, 3, 0, {0.5, 0.9, 0.6, 0.2, 0.7, 0.3, 0.8, 0.4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> uv = c.uv;
    fix_uv_list_pole_ends((int)uv.size() / 2, 1e-3, uv.data(), c.ucode, c.vcode, box);
    for (size_t k = 0; k < uv.size(); ++k) EXPECT_NEAR(uv[k], c.expected[k], 1e-12) << k;
  }
}

// Points 0.5 outside the cylinder of radius 2, going once round through the seam at angle
// 2 pi: every projection is the closed-form foot, also after the jump of v across the seam.
TEST(ProjectPointListToSurface, CrossesTheSeamOfACylinder) {
  surftest::surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int cyl = surftest::add_cylinder(sb, 2.0, o, x, z);
  std::vector<double> pts;
  const int N = 15;
  for (int i = 0; i < N; ++i) {
    const double a = 5.9 + 0.05 * i;
    pts.insert(pts.end(), {2.5 * std::cos(a), 2.5 * std::sin(a), 1.0 + 0.01 * i});
  }
  std::vector<double> s(9 * N), uv(2 * N);
  ASSERT_EQ(project_point_list_to_surface(pts.data(), N, &sb.b, cyl, 1e-9, s.data(), uv.data()), 0);
  for (int i = 0; i < N; ++i) {
    const double a = std::fmod(5.9 + 0.05 * i, 2 * M_PI);
    EXPECT_NEAR(uv[2 * i], 1.0 + 0.01 * i, 1e-9) << i;
    EXPECT_NEAR(std::remainder(uv[2 * i + 1] - a, 2 * M_PI), 0.0, 1e-9) << i;
    EXPECT_NEAR(s[9 * i], 2 * std::cos(a), 1e-9) << i;
    EXPECT_NEAR(s[9 * i + 1], 2 * std::sin(a), 1e-9) << i;
  }
}

}  // namespace
