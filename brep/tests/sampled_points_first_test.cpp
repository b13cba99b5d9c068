// The sampled uv-curve method with an arc's or a polyline's samples evaluated as points first
// (tangents only when a fitting pass needs them) against points and tangents at once: the
// same status, ends and uv curve bit for bit, on the face fixtures' edges and on arcs and
// polylines of every analytic surface that end as iso lines or need fitting. Also the frame
// shared by a run's pole line and bounds, and the snapping test from the (u, v) alone near
// the box's edges, each against the plain path.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_sampling.h"
#include "framework/run_state.h"
#include "support/surface_fixtures.h"
#include "support/uv_curve_bits.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The points-first run goes first, so that tangents it failed to take would be read from the
// previous case's kept work arrays and differ.
int expect_same(gco_block* b, int surface, int curve) {
  return uvbits::expect_use_alike(b, surface, curve, &sampled_points_first, {1e-2, 1e-4, 1e-6});
}

}  // namespace

TEST(SampledPointsFirst, FixtureEdgesGetTheSameUvCurves) {
  reset_run_state();
  EXPECT_GT(uvbits::expect_fixture_uses_alike(&sampled_points_first), 0);
}

TEST(SampledPointsFirst, ArcsAndPolylinesOnAnalyticSurfacesGetTheSameUvCurves) {
  reset_run_state();
  surftest::surface_block sb;
  const surftest::analytic_family F = surftest::add_analytic_family(sb);
  const double *C = F.C, *X = F.X, *Y = F.Y, *Z = F.Z;
  // The skewed torus's circles below leave its iso lines, so they are fitted and their
  // tangents are read.
  const int cyl = F.cyl, cone = F.cone, sph = F.sph, tor = F.tor, skew = F.skew;
  int made = 0, cases = 0;
  auto both = [&](int surface, const double* centre, double radius, const double* x,
                  const double* y, double a0, double a1) {
    made += expect_same(&sb.b, surface, sb.add(GCO_CONIC, surftest::arc(centre, radius, x, y, a0, a1)));
    // The same circle as a polyline of eight segments.
    std::vector<double> xyz;
    for (int i = 0; i <= 8; ++i) {
      const double a = a0 + (a1 - a0) * i / 8;
      for (int k = 0; k < 3; ++k)
        xyz.push_back(centre[k] + radius * (std::cos(a) * x[k] + std::sin(a) * y[k]));
    }
    made += expect_same(&sb.b, surface, sb.add(GCO_STRING, surftest::polyline(xyz)));
    cases += 2;
  };
  auto around = [&](int surface, double h, double rho, double a0, double a1) {
    const double c[3] = {C[0] + h * Z[0], C[1] + h * Z[1], C[2] + h * Z[2]};
    both(surface, c, rho, X, Y, a0, a1);
  };
  const double spans[2][2] = {{0.3, 2.0}, {0.0, 2.0 * kPi}};
  for (const double* s : spans) {
    around(cyl, 0.5, 2.0, s[0], s[1]);
    around(cone, 0.7 * std::cos(0.4), 1.5 + 0.7 * std::sin(0.4), s[0], s[1]);
    around(sph, 3.0 * std::sin(0.7), 3.0 * std::cos(0.7), s[0], s[1]);
    around(tor, std::sin(1.0), 4.0 + std::cos(1.0), s[0], s[1]);
    around(skew, std::sin(1.0), 4.0 + std::cos(1.0), s[0], s[1]);
  }
  // A tilted small circle on the sphere: on no iso line.
  const double n[3] = {0.0, 0.6, 0.8}, t1[3] = {1.0, 0.0, 0.0}, t2[3] = {0.0, 0.8, -0.6};
  const double cc[3] = {C[0] + 2.0 * n[0], C[1] + 2.0 * n[1], C[2] + 2.0 * n[2]};
  both(sph, cc, std::sqrt(5.0), t1, t2, 0.2, 2.5);
  EXPECT_GT(made, cases);
}

// The surface's frame built once per run for the pole line and the bounds against each
// building its own: pole lines on spheres' meridians, and on a cone's circles and generator
// lines, with and without reaching a pole.
TEST(SampledSharedFrame, PoleEdgesGetTheSameUvCurves) {
  reset_run_state();
  EXPECT_GT(uvbits::expect_fixture_uses_alike(&sampled_shared_frame), 0);
  surftest::surface_block sb;
  const double C[3] = {1.0, -2.0, 0.5}, X[3] = {0.6, 0.8, 0.0}, Z[3] = {0.0, 0.0, 1.0};
  const double Y[3] = {-0.8, 0.6, 0.0};  // Z x X
  const int sph = surftest::add_sphere(sb, 3.0, C, X, Z);
  const int cone = surftest::add_cone(sb, 1.5, 0.4, C, X, Z);
  int made = 0;
  auto same_curve = [&](int surface, int type, void* curve) {
    made += uvbits::expect_use_alike(&sb.b, surface, sb.add(type, curve), &sampled_shared_frame,
                                     {1e-2, 1e-4});
  };
  auto same = [&](int surface, gco::conic* arc) { same_curve(surface, GCO_CONIC, arc); };
  // Meridians: pole to pole, from a pole part way, and one a little off the pole.
  for (double v : {0.0, 1.5707963267948966, 2.5}) {
    const double e[3] = {std::cos(v) * X[0] + std::sin(v) * Y[0],
                         std::cos(v) * X[1] + std::sin(v) * Y[1], 0.0};
    same(sph, surftest::arc(C, 3.0, e, Z, -kPi / 2, kPi / 2));
    same(sph, surftest::arc(C, 3.0, e, Z, -kPi / 2, 0.4));
    same(sph, surftest::arc(C, 3.0, e, Z, -kPi / 2 + 1e-3, 1.0));
  }
  // Circles of the cone, and a generator line's arc-free neighbour: a small circle near the
  // apex.
  const double apex_u = -1.5 / std::sin(0.4);
  for (double u : {1.0, apex_u + 1e-3, apex_u + 0.5}) {
    const double c[3] = {C[0], C[1], C[2] + u * std::cos(0.4)};
    same(cone, surftest::arc(c, 1.5 + u * std::sin(0.4), X, Y, 0.0, 2.0 * kPi));
  }
  // Generator lines from the apex, whose pole line ends the run, and one that stops short.
  const double apex[3] = {C[0], C[1], C[2] + apex_u * std::cos(0.4)};
  for (double u : {1.0, apex_u + 1e-3}) {
    const double p[3] = {C[0] + (1.5 + u * std::sin(0.4)) * X[0],
                         C[1] + (1.5 + u * std::sin(0.4)) * X[1], C[2] + u * std::cos(0.4)};
    same_curve(cone, GCO_STRING, surftest::line(apex, p));
    same_curve(cone, GCO_STRING, surftest::line(p, apex));
  }
  EXPECT_GT(made, 0);
}

// The snapping test from the (u, v) alone against the snapping of the evaluated samples: arcs
// whose ends lie a hair inside either edge of the angle's box (0, 2 pi), on every analytic
// surface, where the snapping moves them or must leave them.
TEST(SampledSnapping, EndsNearBoxEdgesSnapAsThePlainPath) {
  reset_run_state();
  surftest::surface_block sb;
  const double C[3] = {1.0, -2.0, 0.5}, X[3] = {0.6, 0.8, 0.0}, Z[3] = {0.0, 0.0, 1.0};
  const double Y[3] = {-0.8, 0.6, 0.0};  // Z x X
  const int surfaces[4] = {surftest::add_cylinder(sb, 2.0, C, X, Z),
                           surftest::add_cone(sb, 1.5, 0.4, C, X, Z),
                           surftest::add_sphere(sb, 3.0, C, X, Z),
                           surftest::add_torus(sb, 4.0, 1.0, C, X, Z)};
  // The circle about the axis at height 0.5 of each (radius as the surface has it there).
  const double rho[4] = {2.0, 1.5 + 0.5 / std::cos(0.4) * std::sin(0.4),
                         std::sqrt(9.0 - 0.25), 4.0 + std::sqrt(1.0 - 0.25)};
  const double h[4] = {0.5, 0.5, 0.5, 0.5};
  int made = 0;
  for (int s = 0; s < 4; ++s)
    for (double hair : {1e-12, 1e-7, 1e-5, 1e-3})
      for (int end = 0; end < 2; ++end) {
        const double a0 = end == 0 ? hair : 0.4, a1 = end == 0 ? 2.0 : 2.0 * kPi - hair;
        const double c[3] = {C[0], C[1], C[2] + h[s]};
        const int id = sb.add(GCO_CONIC, surftest::arc(c, rho[s], X, Y, a0, a1));
        for (double tol : {1e-2, 1e-4})
          for (int dir : {1, 0}) {
            const std::string lazy =
                uvbits::edge_uv_bits(&sb.b, surfaces[s], id, dir, tol, &sampled_lazy_images, 1);
            EXPECT_EQ(lazy, uvbits::edge_uv_bits(&sb.b, surfaces[s], id, dir, tol,
                                                 &sampled_lazy_images, 0))
                << "surface " << s << " hair " << hair << " end " << end << " tol " << tol;
            made += lazy.rfind("rc 0", 0) == 0;
          }
      }
  EXPECT_GT(made, 0);
}
