// The sampled uv-curve method with the samples' images put off until a step needs them (the
// snapping and the iso-line test deciding by bounds from the (u, v) where they can) against
// the method with every image computed first: the same status, ends and uv curve bit for
// bit. On the face fixtures' edges, and on circles of every analytic surface that lie on a
// box edge, a hair off it, across the seam, near a pole, or off the iso line of a surface
// whose frame is not quite square, from loose to tight tolerances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/edge_uv_curves.h"
#include "brep/faces/edge_uv_sampling.h"
#include "framework/run_state.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/torus.h"
#include "support/face_fixtures.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Status, ends and every field of one use's uv curve, as bits, with the images put off or not.
std::string uv_curve_bits(gco_block* b, int surface, int curve, int dir, double tol, int mode) {
  const int saved = sampled_lazy_images;
  sampled_lazy_images = mode;
  double ends[6] = {0, 0, 0, 0, 0, 0};
  gco::pcurve* pc = nullptr;
  const int rc = create_edge_curve_uv(b, surface, curve, dir, tol, ends, &pc);
  sampled_lazy_images = saved;
  std::string s = "rc " + std::to_string(rc);
  auto put = [&s](const void* p, size_t n) { s.append(static_cast<const char*>(p), n); };
  put(ends, sizeof ends);
  if (!pc) return s;
  const int16_t ints[8] = {pc->degree,   pc->npoints, pc->trim_flag, pc->uniform,
                           pc->rational, pc->closed,  pc->iges_type, pc->planar};
  put(ints, sizeof ints);
  put(&pc->kind, 1);
  put(pc->extents, sizeof pc->extents);
  put(pc->origin, sizeof pc->origin);
  put(pc->points, 4 * sizeof(double) * pc->npoints);
  if (pc->knots) put(pc->knots, sizeof(double) * pcurve_knot_count(pc->degree, pc->npoints));
  free_pcurve(&pc);
  return s;
}

// Both ways on every tolerance and direction; the number of uses that got a curve.
int expect_same(gco_block* b, int surface, int curve, const std::vector<double>& tols) {
  int made = 0;
  for (double tol : tols)
    for (int dir : {1, 0}) {
      const std::string lazy = uv_curve_bits(b, surface, curve, dir, tol, 1);
      EXPECT_EQ(lazy, uv_curve_bits(b, surface, curve, dir, tol, 0))
          << "surface " << surface << " curve " << curve << " tol " << tol << " dir " << dir;
      made += lazy.rfind("rc 0", 0) == 0;
    }
  return made;
}

}  // namespace

TEST(LazySampleImages, FixtureEdgesGetTheSameUvCurves) {
  reset_run_state();
  int made = 0;
  for (const auto& nb : facefix::all_fixtures()) {
    SCOPED_TRACE(nb.name);
    facefix::fixture_block fb;
    gco_block* b = &fb.b;
    const facefix::fixture fx = nb.build(b);
    for (int fid : fx.faces) {
      const auto* f = static_cast<gco::face*>(b->slots[fid].record);
      int i = 0;
      for (int l = 0; l < f->ndom; ++l)
        for (int k = 0; k < f->nedges[l]; ++k, ++i) {
          if (f->edgeptr[i] <= 0) continue;
          const int curve = static_cast<gco::edge*>(b->slots[f->edgeptr[i]].record)->curvid;
          made += expect_same(b, f->surfid, curve, {1e-2, 1e-3, 1e-4, 1e-5});
        }
    }
  }
  EXPECT_GT(made, 0);
}

TEST(LazySampleImages, CirclesOnAnalyticSurfacesGetTheSameUvCurves) {
  reset_run_state();
  surftest::surface_block sb;
  const double C[3] = {1.0, -2.0, 0.5}, X[3] = {0.6, 0.8, 0.0}, Z[3] = {0.0, 0.0, 1.0};
  const double Y[3] = {-0.8, 0.6, 0.0};  // Z x X
  const int cyl = surftest::add_cylinder(sb, 2.0, C, X, Z);
  const int cone = surftest::add_cone(sb, 1.5, 0.4, C, X, Z);
  const int sph = surftest::add_sphere(sb, 3.0, C, X, Z);
  const int tor = surftest::add_torus(sb, 4.0, 1.0, C, X, Z);
  // The same torus with its reference axis a little off square to its axis: its circles
  // below leave the iso lines by up to about 1e-3.
  const int skew = surftest::add_torus(sb, 4.0, 1.0, C, X, Z);
  auto* t = static_cast<gco::torus*>(sb.record(skew));
  t->ref_axis[2] = 1e-3;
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
