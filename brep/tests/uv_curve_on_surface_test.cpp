// Point-list walks onto surfaces (seam crossing, normal flips, corner starts on NURBS) and
// pcurves mapped into a plane's (u, v), against closed forms and Open CASCADE.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gco/records/plane.h"
#include "brep/faces/curve_on_surface.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

// The closed-form foot on the cylinder of radius 2 about z, and its angle.
void expect_cylinder_foot(const double* P, const double* s9, const double* uv) {
  const double a = std::atan2(P[1], P[0]);
  EXPECT_NEAR(uv[0], P[2], 1e-9);
  EXPECT_NEAR(std::remainder(uv[1] - a, 2 * M_PI), 0.0, 1e-9);
  EXPECT_NEAR(s9[0], 2 * std::cos(a), 1e-9);
  EXPECT_NEAR(s9[1], 2 * std::sin(a), 1e-9);
}

TEST(WalkPointListUv, CrossesSeamAndSurvivesNormalFlips) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  struct walk_case {
    const char* what;
    std::vector<double> pts;
  };
  std::vector<double> seam, across;
  for (int i = 0; i < 12; ++i) {
    const double a = 5.9 + 0.06 * i;
    seam.insert(seam.end(), {2.5 * std::cos(a), 2.5 * std::sin(a), 0.5 + 0.02 * i});
  }
  // Through the inside, past the axis: the nearest side changes and the normal flips.
  for (int i = 0; i < 12; ++i) across.insert(across.end(), {-1.5 + 0.27 * i, 0.1, 1.0});
  const std::vector<walk_case> cases = {{"seam", seam}, {"normal flip", across}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = (int)c.pts.size() / 3;
    std::vector<double> s(9 * n), uv(2 * n, 0.0);
    uv[0] = c.pts[2];
    uv[1] = std::atan2(c.pts[1], c.pts[0]) + 2 * M_PI;
    const double ref[3] = {c.pts[0], c.pts[1], 0};  // outward at the first point
    ASSERT_EQ(walk_point_list_uv(c.pts.data(), n, &sb.b, cyl, 1e-9, ref, s.data(), uv.data()), 0);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(i);
      expect_cylinder_foot(&c.pts[3 * i], &s[9 * i], &uv[2 * i]);
    }
  }
  // One point: projected once.
  double s9[9], uv1[2] = {0, 0};
  const double ref[3] = {1, 0, 0};
  ASSERT_EQ(walk_point_list_uv(seam.data(), 1, &sb.b, cyl, 1e-9, ref, s9, uv1), 0);
  expect_cylinder_foot(seam.data(), s9, uv1);
}

TEST(ReprojectPointFresh, KeepsOnlyACloserResult) {
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  const double P[3] = {3, 0, 1};  // square distance 1 from its foot
  double s9[9] = {7}, uv[2] = {0.5, 0.5}, bound = 0.9;
  EXPECT_EQ(reproject_point_fresh(P, &sb.b, cyl, 1e-9, &bound, s9, uv), -1);
  EXPECT_EQ(bound, 0.9);
  EXPECT_EQ(s9[0], 7);
  EXPECT_EQ(uv[0], 0.5);
  bound = 1.1;
  ASSERT_EQ(reproject_point_fresh(P, &sb.b, cyl, 1e-9, &bound, s9, uv), 0);
  EXPECT_NEAR(bound, 1.0, 1e-12);
  expect_cylinder_foot(P, s9, uv);
}

TEST(PsurfacePointListUv, WalksFromACorner) {
  std::mt19937 rng(5);
  gco::psurface* ps = oracle::height_field_psurface(rng, 3, 3, 6, 6, 0.3, false, false);
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, ps);
  // Along v = 0 from the corner (0, 0), and from the inside to the corner (1, 0) with the
  // first two points the same (so the walk runs from the last point).
  struct corner_case {
    const char* what;
    std::vector<double> u;
  };
  const std::vector<corner_case> cases = {{"from the first point", {0, 0.1, 0.2, 0.3, 0.4, 0.5}},
                                          {"from the last point", {0.5, 0.5, 0.6, 0.7, 0.8, 1.0}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = (int)c.u.size();
    std::vector<double> uvin, pts(3 * n);
    for (double u : c.u) uvin.insert(uvin.end(), {u, 0.0});
    ASSERT_EQ(eval_surface_points(&sb.b, id, n, uvin.data(), pts.data()), 0);
    std::vector<double> s(9 * n), uv(2 * n);
    ASSERT_EQ(psurface_point_list_uv(pts.data(), n, &sb.b, id, 1e-6, s.data(), uv.data()), 0);
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(uv[2 * i], c.u[i], 1e-5) << i;
      EXPECT_NEAR(uv[2 * i + 1], 0.0, 1e-5) << i;
      EXPECT_NEAR(surftest::distance(&s[9 * i], &pts[3 * i]), 0.0, 1e-6) << i;
    }
  }
  // No end near a corner: the method does not apply.
  std::vector<double> mid = {0.3, 0.7, 0.4, 0.8, 0.5, 0.9}, mp(9), s(27), uv(6);
  ASSERT_EQ(eval_surface_points(&sb.b, id, 3, mid.data(), mp.data()), 0);
  EXPECT_EQ(psurface_point_list_uv(mp.data(), 3, &sb.b, id, 1e-6, s.data(), uv.data()), -1);
  // Uniform-knot kinds do not either.
  ps->kind = 's';
  EXPECT_EQ(psurface_point_list_uv(mp.data(), 3, &sb.b, id, 1e-6, s.data(), uv.data()), -1);
  ps->kind = 'n';
}

TEST(PcurveToPlaneUv, PlaneCoordinates) {
  gco::plane pl;
  const double O[3] = {1, 2, 3}, U[3] = {0, 0.6, 0.8}, V[3] = {0, -0.8, 0.6};
  std::copy(O, O + 3, pl.org);
  std::copy(U, U + 3, pl.uvec);
  std::copy(V, V + 3, pl.vvec);
  pl.a = 1;
  pl.b = pl.c = 0;
  pl.d = -1;
  // A cubic in the plane x = 1, control points relative to the origin (0.5, 0.5, 0.5).
  const double origin[3] = {0.5, 0.5, 0.5};
  const std::vector<double> xyzw = {0.5, 0, 0, 1, 0.5, 1, 2, 1, 0.5, 3, -1, 1, 0.5, 2, 4, 1, 0.5, -1, 1, 1};
  gco::pcurve* pc = oracle::make_nurbs_pcurve(3, xyzw, {0, 0, 0, 0.4, 1, 1, 1}, origin, 0);
  gco::pcurve* out = nullptr;
  double ends[6];
  ASSERT_EQ(pcurve_to_plane_uv(&pl, pc, ends, &out), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(ends[k], origin[k] + xyzw[k], 1e-12);
    EXPECT_NEAR(ends[3 + k], origin[k] + xyzw[16 + k], 1e-12);
  }
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0;
    double C[3], f[3];
    ASSERT_EQ(surftest::curve_point(GCO_PCURVE, pc, t, 0, C), 0);
    ASSERT_EQ(surftest::curve_point(GCO_PCURVE, out, t, 0, f), 0);
    const double d[3] = {C[0] - O[0], C[1] - O[1], C[2] - O[2]};
    EXPECT_NEAR(f[0], d[0] * U[0] + d[1] * U[1] + d[2] * U[2], 1e-12);
    EXPECT_NEAR(f[1], d[0] * V[0] + d[1] * V[1] + d[2] * V[2], 1e-12);
    EXPECT_NEAR(f[2], 0.0, 1e-12);
  }
  free_pcurve(&out);
  free_pcurve(&pc);
}

}  // namespace
