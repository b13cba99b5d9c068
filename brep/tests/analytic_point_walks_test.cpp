// The point-list walks on analytic surfaces: whatever starts, predictions, jump tests and
// fresh reprojections they go through, each point ends with the bits of its own closed-form
// projection, which is what the sample projection of the uv-curve method takes directly.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brep/faces/curve_on_surface.h"
#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/uv_point_fit.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/surface_fixtures.h"

namespace {
const double C0[3] = {1.0, -2.0, 0.5};
const double X0[3] = {0.6, 0.8, 0.0};
const double Z0[3] = {0.0, 0.0, 1.0};

bool same_bits(const double* a, const double* b, size_t n) {
  return std::memcmp(a, b, sizeof(double) * n) == 0;
}

// A list that goes round the axis across the seam, jumps to the far side, passes the axis
// and the centre, and doubles back: it exercises the walks' flips and reprojections.
std::vector<double> awkward_list() {
  std::vector<double> p;
  for (int i = 0; i < 24; ++i) {
    const double a = 0.4 * i - 1.0, r = 3.0 + 0.7 * std::sin(1.3 * i);
    p.insert(p.end(), {C0[0] + r * std::cos(a), C0[1] + r * std::sin(a), C0[2] + 0.3 * i - 2.0});
  }
  p.insert(p.end(), {C0[0], C0[1], C0[2] + 1.0, C0[0], C0[1], C0[2], C0[0] - 4.0, C0[1] + 0.1,
                     C0[2] - 1.0, C0[0] + 3.9, C0[1] - 0.2, C0[2] + 0.9});
  for (int i = 0; i < 6; ++i) p.insert(p.end(), {C0[0] + 3.0 - i, C0[1] + 0.5 * i, C0[2] + 1.0});
  return p;
}
}  // namespace

TEST(AnalyticPointWalks, EveryWalkEndsOnTheClosedFormOfEachPoint) {
  surftest::surface_block sb;
  const double U[3] = {0.0, 0.6, 0.8}, V[3] = {1.0, 0.0, 0.0};
  const int ids[] = {surftest::add_plane(sb, C0, U, V), surftest::add_cylinder(sb, 2.0, C0, X0, Z0),
                     surftest::add_cone(sb, 1.5, 0.4, C0, X0, Z0),
                     surftest::add_sphere(sb, 3.0, C0, X0, Z0),
                     surftest::add_torus(sb, 4.0, 1.0, C0, X0, Z0)};
  const std::vector<double> pts = awkward_list();
  const int n = (int)pts.size() / 3;
  for (int id : ids) {
    std::vector<double> want_s(9 * (size_t)n), want_uv(2 * (size_t)n);
    for (int i = 0; i < n; ++i) {
      double q[2] = {0.0, 0.0};
      ASSERT_EQ(project_point_to_surface(&pts[3 * (size_t)i], &sb.b, id, 1e-7, 0, 1,
                                         &want_s[9 * (size_t)i], q),
                0);
      want_uv[2 * (size_t)i] = q[0];
      want_uv[2 * (size_t)i + 1] = q[1];
    }
    const size_t S = 9 * (size_t)n, W = 2 * (size_t)n;
    std::vector<double> s(S), uv(W);
    ASSERT_EQ(project_point_list_to_surface(pts.data(), n, &sb.b, id, 1e-7, s.data(), uv.data()),
              0);
    EXPECT_TRUE(same_bits(s.data(), want_s.data(), S)) << "list, surface " << id;
    EXPECT_TRUE(same_bits(uv.data(), want_uv.data(), W)) << "list, surface " << id;
    // The walk from a far start with a reference normal that points the other way.
    const double ref[3] = {0.0, 0.0, -1.0};
    std::fill(uv.begin(), uv.end(), 0.0);
    uv[0] = 9.0, uv[1] = -9.0;
    ASSERT_EQ(walk_point_list_uv(pts.data(), n, &sb.b, id, 1e-7, ref, s.data(), uv.data()), 0);
    EXPECT_TRUE(same_bits(s.data(), want_s.data(), S)) << "walk, surface " << id;
    EXPECT_TRUE(same_bits(uv.data(), want_uv.data(), W)) << "walk, surface " << id;
    ASSERT_EQ(project_samples_to_surface(pts.data(), n, &sb.b, id, 1e-7, s.data(), uv.data()), 0);
    EXPECT_TRUE(same_bits(s.data(), want_s.data(), S)) << "samples, surface " << id;
    EXPECT_TRUE(same_bits(uv.data(), want_uv.data(), W)) << "samples, surface " << id;
  }
}
