// The sampled uv-curve method with the samples' images put off until a step needs them (the
// snapping and the iso-line test deciding by bounds from the (u, v) where they can) against
// the method with every image computed first: the same status, ends and uv curve bit for
// bit. On the face fixtures' edges, and on circles of every analytic surface that lie on a
// box edge, a hair off it, across the seam, near a pole, or off the iso line of a surface
// whose frame is not quite square, from loose to tight tolerances. And the snapping from
// bounds of the derivative lengths against the snapping from the derivatives themselves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "brep/faces/uv_conditioning.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "support/face_fixtures.h"
#include "support/surface_fixtures.h"
#include "support/uv_curve_bits.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Both ways on every tolerance and direction; the number of uses that got a curve.
int expect_same(gco_block* b, int surface, int curve, const std::vector<double>& tols) {
  return uvbits::expect_use_alike(b, surface, curve, &sampled_lazy_images, tols);
}

}  // namespace

TEST(LazySampleImages, FixtureEdgesGetTheSameUvCurves) {
  reset_run_state();
  int made = 0;
  uvbits::for_each_fixture_edge_use([&](gco_block* b, int, int, int surface, int curve) {
    made += expect_same(b, surface, curve, {1e-2, 1e-3, 1e-4, 1e-5});
  });
  EXPECT_GT(made, 0);
}

TEST(LazySampleImages, CirclesOnAnalyticSurfacesGetTheSameUvCurves) {
  reset_run_state();
  surftest::surface_block sb;
  const surftest::analytic_family F = surftest::add_analytic_family(sb);
  const double *C = F.C, *X = F.X, *Y = F.Y, *Z = F.Z;
  // The skewed torus's circles below leave its iso lines by up to about 1e-3.
  const int cyl = F.cyl, cone = F.cone, sph = F.sph, tor = F.tor, skew = F.skew;
  const std::vector<double> tols = {1e-2, 1e-4, 1e-6, 1e-8};
  // Angle ranges of the circles: whole, inside, across the seam, from the seam.
  const double spans[4][2] = {{0.0, 2.0 * kPi}, {0.3, 2.0}, {-1.0, 1.0}, {0.0, kPi}};
  int made = 0;
  auto circle = [&](int surface, const double* centre, double radius, const double* x,
                    const double* y) {
    for (const auto& s : spans) {
      const int id = sb.add(GCO_CONIC, surftest::arc(centre, radius, x, y, s[0], s[1]));
      made += expect_same(&sb.b, surface, id, tols);
    }
  };
  // Circles around the axis at height h and radius rho.
  auto around = [&](int surface, double h, double rho) {
    const double c[3] = {C[0] + h * Z[0], C[1] + h * Z[1], C[2] + h * Z[2]};
    circle(surface, c, rho, X, Y);
  };
  for (double h : {0.0, 1e-9, 0.5}) around(cyl, h, 2.0);
  for (double u : {0.0, 1e-9, 2.0}) around(cone, u * std::cos(0.4), 1.5 + u * std::sin(0.4));
  for (double u : {0.0, 1e-9, 0.7, -1.2, 0.5 * kPi - 1e-6})
    around(sph, 3.0 * std::sin(u), 3.0 * std::cos(u));
  for (int surface : {tor, skew}) {
    for (double u : {0.0, 1e-12, 1.0, kPi, -2.5})
      around(surface, std::sin(u), 4.0 + std::cos(u));
    // Circles of the tube at a few angles around the axis.
    for (double v : {0.0, 1e-12, 2.0}) {
      const double e[3] = {std::cos(v) * X[0] + std::sin(v) * Y[0],
                           std::cos(v) * X[1] + std::sin(v) * Y[1], 0.0};
      const double c[3] = {C[0] + 4.0 * e[0], C[1] + 4.0 * e[1], C[2]};
      circle(surface, c, 1.0, e, Z);
    }
  }
  EXPECT_GT(made, 0);
}

namespace {

struct length_table {
  const double* uv0;
  const double* lengths;  // |dS/du|, |dS/dv| per sample
  double spread;          // bounds at length / spread .. length * spread
};

void table_bounds(const void* ctx, const double* uv, double* b) {
  const auto& t = *static_cast<const length_table*>(ctx);
  const double* l = t.lengths + (uv - t.uv0);
  b[0] = l[0] / t.spread, b[1] = l[0] * t.spread;
  b[2] = l[1] / t.spread, b[3] = l[1] * t.spread;
}

}  // namespace

TEST(LazySampleImages, BoundedSnappingSnapsAsTheDerivativesDo) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  const double box[4] = {-1.0, 0.0, 2.0, 6.283185307179586};
  // Coordinates on an edge, a hair or a tolerance off it, or anywhere.
  auto coordinate = [&](double lo, double hi) {
    const double edge = unit(rng) < 0.5 ? lo : hi, side = edge == lo ? 1.0 : -1.0;
    switch ((int)(unit(rng) * 5)) {
      case 0: return edge;
      case 1: return edge + side * 1e-15 * unit(rng);
      case 2: return edge + side * 1e-4 * unit(rng);
      case 3: return edge - side * 1e-9 * unit(rng);
      default: return lo + (hi - lo) * unit(rng);
    }
  };
  int decided = 0, cases = 0;
  for (int trial = 0; trial < 4000; ++trial) {
    const int N = 3 + trial % 6;
    std::vector<double> uv(2 * (size_t)N), surface(9 * (size_t)N, 0.0), lengths(2 * (size_t)N);
    const bool iso = trial % 3 != 0;
    for (int i = 0; i < N; ++i) {
      uv[2 * i] = iso && i > 0 ? uv[0] : coordinate(box[0], box[2]);
      uv[2 * i + 1] = coordinate(box[1], box[3]);
      for (int k = 0; k < 3; ++k) {
        // Now and then a derivative short enough for the snapping's fallback.
        const double scale = trial % 11 == 0 ? 1e-6 : 1.0;
        surface[9 * i + 3 + k] = scale * (unit(rng) - 0.3);
        surface[9 * i + 6 + k] = 2.0 * unit(rng) - 0.5;
      }
      const double* Su = &surface[9 * i + 3];
      const double* Sv = &surface[9 * i + 6];
      lengths[2 * i] = std::sqrt(Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2]);
      lengths[2 * i + 1] = std::sqrt(Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2]);
    }
    const double tol = trial % 2 ? 2e-4 : 2e-6;
    std::vector<double> plain = uv;
    snap_uv_to_box_edges(plain.data(), surface.data(), N, tol, box);
    for (double spread : {1.0 + 1e-12, 1.5}) {
      std::vector<double> fast = uv;
      const length_table table{fast.data(), lengths.data(), spread};
      snap_length_bounds lb;
      lb.bounds = table_bounds;
      lb.ctx = &table;
      ++cases;
      if (snap_uv_to_box_edges_bounded(fast.data(), N, tol, box, lb) != 0) {
        EXPECT_EQ(0, std::memcmp(fast.data(), uv.data(), sizeof(double) * uv.size()));
        continue;
      }
      ++decided;
      EXPECT_EQ(0, std::memcmp(fast.data(), plain.data(), sizeof(double) * uv.size()))
          << "trial " << trial << " spread " << spread;
    }
  }
  // Most cases are decided; the rest are left to the derivatives.
  EXPECT_GT(decided, cases / 2);
  EXPECT_LT(decided, cases);
}
