// Edge curves fitted from uv curves: the fitted 3D curve against the surface image of the uv
// curve (Open CASCADE surfaces and nearest points), the point image of a pole, and the
// installed uv-fit service.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_Surface.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "brep/faces/edge_uv_fit.h"
#include "brep/layer_services.h"
#include "framework/run_state.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/face_service_hooks.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {

// A cubic kind 'n' uv curve through the given (u, v) control points, knots on [0, 2] with
// one interior knot.
gco::pcurve* uv_cubic(const std::vector<double>& uv) {
  std::vector<double> xyzw;
  for (size_t i = 0; i + 1 < uv.size(); i += 2) xyzw.insert(xyzw.end(), {uv[i], uv[i + 1], 0, 1});
  const int n = (int)xyzw.size() / 4;
  std::vector<double> knots = {0, 0, 0};
  for (int i = 1; i < n - 3; ++i) knots.push_back(2.0 * i / (n - 3));
  knots.insert(knots.end(), {2, 2, 2});
  return surftest::nurbs(3, xyzw, knots, 0);
}

// Largest distance from the surface image of the uv curve (dense parameters, the surface
// evaluated by Open CASCADE at (su, sv) = map(u, v)) to the fitted curve, and from dense
// points of the fitted curve to that surface.
template <class Map>
void expect_fit_within(gco::pcurve* uv, gco::pcurve* fit, const Handle(Geom_Surface)& occ,
                       Map map, double tol) {
  Handle(Geom_BSplineCurve) c = oracle::to_occt_curve(*fit);
  const int nk = pcurve_knot_count(uv->degree, uv->npoints);
  const double a = uv->knots[0], b = uv->knots[nk - 1];
  double worst = 0.0;
  for (int i = 0; i <= 400; ++i) {
    const double t = a + (b - a) * i / 400.0;
    double p[3];
    ASSERT_EQ(eval_pcurve_points(uv, 1, &t, 0, p), 0);
    double su, sv;
    map(p[0], p[1], &su, &sv);
    const gp_Pnt S = occ->Value(su, sv);
    GeomAPI_ProjectPointOnCurve proj(S, c);
    ASSERT_GT(proj.NbPoints(), 0);
    worst = std::max(worst, proj.LowerDistance());
  }
  EXPECT_LE(worst, tol);
  const int fk = pcurve_knot_count(fit->degree, fit->npoints);
  const double fa = fit->knots[0], fb = fit->knots[fk - 1];
  EXPECT_EQ(fa, 0.0);
  double worst_back = 0.0;
  for (int i = 0; i <= 400; ++i) {
    const double t = fa + (fb - fa) * i / 400.0;
    double p[3];
    ASSERT_EQ(eval_pcurve_points(fit, 1, &t, 0, p), 0);
    double d, u, v;
    ASSERT_TRUE(oracle::occt_nearest(occ, p, &d, &u, &v));
    worst_back = std::max(worst_back, d);
  }
  EXPECT_LE(worst_back, tol);
}

// (u, v) as Open CASCADE's (U, V): the same on a psurface, swapped on the analytic surfaces.
void same_uv(double u, double v, double* su, double* sv) {
  *su = u;
  *sv = v;
}
void swapped_uv(double u, double v, double* su, double* sv) {
  *su = v;
  *sv = u;
}

// The edge curve fitted to uv on the slot's surface at tol, checked by expect_fit_within.
template <class Map>
void expect_fit_at(gco::pcurve* uv, gco_slot* slot, const Handle(Geom_Surface)& occ, Map map,
                   double tol) {
  gco::pcurve* fit = nullptr;
  ASSERT_EQ(fit_edge_curve_from_uv(uv, slot, tol, &fit), 0) << tol;
  expect_fit_within(uv, fit, occ, map, tol);
  free_pcurve(&fit);
}

class FitEdgeCurveFromUv : public ::testing::Test {
 protected:
  void SetUp() override { reset_run_state(); }
};

TEST_F(FitEdgeCurveFromUv, CylinderImageWithinTolerance) {
  surftest::surface_block sb;
  const double c[3] = {1, -2, 0.5}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int id = surftest::add_cylinder(sb, 2.0, c, x, z);
  gco::pcurve* uv = uv_cubic({0, 0, 0.8, 1.5, 1.5, 2.0, 2.5, 3.5, 3.0, 5.0});
  gco::pcurve* fit = nullptr;
  const double tol = 1e-3;
  ASSERT_EQ(fit_edge_curve_from_uv(uv, &sb.b.slots[id], tol, &fit), 0);
  ASSERT_NE(fit, nullptr);
  EXPECT_EQ(fit->kind, 'n');
  EXPECT_EQ(fit->degree, 3);
  EXPECT_EQ(fit->iges_type, 1);
  // The curve starts at its origin, the surface point of the uv curve's start.
  double start_uv[2] = {0, 0}, s0[3], p0[3];
  ASSERT_EQ(eval_surface_points(&sb.b, id, 1, start_uv, s0), 0);
  const double t0 = 0.0;
  ASSERT_EQ(eval_pcurve_points(fit, 1, &t0, 0, p0), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(fit->origin[k], s0[k]);
    EXPECT_NEAR(p0[k], s0[k], 1e-12);
  }
  Handle(Geom_Surface) occ =
      oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(sb.record(id)));
  expect_fit_within(uv, fit, occ, swapped_uv, tol);
  free_pcurve(&fit);
  free_pcurve(&uv);
}

TEST_F(FitEdgeCurveFromUv, NurbsSurfaceImageWithinTolerance) {
  std::mt19937 rng(7);
  gco::psurface* s = oracle::height_field_psurface(rng, 3, 3, 6, 5, 0.6, false, false);
  Handle(Geom_Surface) occ = oracle::to_occt_surface(*s);
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, s);
  // Across the knot box [0, 1] x [0, 2], with a bend.
  gco::pcurve* uv = uv_cubic({0.05, 0.1, 0.3, 0.9, 0.5, 0.4, 0.7, 1.6, 0.95, 1.9});
  for (double tol : {1e-2, 1e-4}) expect_fit_at(uv, &sb.b.slots[id], occ, same_uv, tol);
  free_pcurve(&uv);
}

// uv curves of six and nine spans that wind over a torus and a cylinder: every junction
// carries the previous span's own last knot interval into the next span's scale, and the
// joined curve stays within tolerance of the surface image at every tolerance.
TEST_F(FitEdgeCurveFromUv, ManyJoinedSpansStayWithinTolerance) {
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const std::vector<double> zigzag = {0.1, 0.1, 1.3, 0.15, 1.35, 1.2, 2.9, 1.25, 2.95, 2.4,
                                      4.0, 2.45, 4.05, 3.3, 5.5, 3.35, 5.6, 4.6};
  const std::vector<double> winding = {0.1, 0.1, 0.9, 0.6, 1.4, 0.9, 2.5, 1.0, 3.0, 1.7, 3.4,
                                       2.6, 4.3, 2.9, 4.6, 3.8, 5.4, 4.1, 5.8, 4.9, 6.1, 5.2,
                                       6.9, 5.8};
  for (int surface = 0; surface < 2; ++surface) {
    surftest::surface_block sb;
    int id = -1;
    Handle(Geom_Surface) occ;
    if (surface == 0) {
      id = surftest::add_torus(sb, 6.0, 2.0, c, x, z);
      occ = oracle::to_occt_torus(*static_cast<gco::torus*>(sb.record(id)));
    } else {
      id = surftest::add_cylinder(sb, 3.0, c, x, z);
      occ = oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(sb.record(id)));
    }
    for (const std::vector<double>* cps : {&zigzag, &winding}) {
      gco::pcurve* uv = uv_cubic(*cps);
      for (double tol : {1e-2, 1e-3, 1e-4})
        expect_fit_at(uv, &sb.b.slots[id], occ, swapped_uv, tol);
      free_pcurve(&uv);
    }
  }
}

// A uv curve along the sphere's pole line (latitude pi/2, longitude running) maps onto one
// point: 1, nothing made. The installed service passes that code on.
TEST_F(FitEdgeCurveFromUv, PoleImageGivesOne) {
  surftest::surface_block sb;
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int id = surftest::add_sphere(sb, 5.0, c, x, z);
  const double h = M_PI / 2;
  gco::pcurve* uv = uv_cubic({h, 0.0, h, 1.0, h, 2.5, h, 4.0, h, 6.0});
  gco::pcurve* fit = nullptr;
  EXPECT_EQ(fit_edge_curve_from_uv(uv, &sb.b.slots[id], 1e-4, &fit), 1);
  EXPECT_EQ(fit, nullptr);
  install_layer_services();
  EXPECT_EQ(call_uv_pcurve_to_3d_fit(uv, &sb.b.slots[id], 1e-4, &fit), 1);
  EXPECT_EQ(fit, nullptr);
  install_face_service_hooks(nullptr, nullptr, nullptr);
  free_pcurve(&uv);
}

// A uv curve of degree 5 (few distinct knots: sampled on half-spans) and a straight uv
// segment on a psurface both stay within tolerance; a curve that cannot be evaluated is
// refused with its message.
TEST_F(FitEdgeCurveFromUv, HighDegreeAndStraightSegments) {
  std::mt19937 rng(11);
  gco::psurface* s = oracle::height_field_psurface(rng, 3, 2, 7, 6, 0.5, false, false);
  Handle(Geom_Surface) occ = oracle::to_occt_surface(*s);
  surftest::surface_block sb;
  const int id = surftest::add_psurface(sb, s);
  {
    std::vector<double> xyzw;
    const double cp[12] = {0.1, 0.1, 0.3, 1.4, 0.4, 0.2, 0.6, 1.8, 0.8, 0.3, 0.9, 1.9};
    for (int i = 0; i < 6; ++i) xyzw.insert(xyzw.end(), {cp[2 * i], cp[2 * i + 1], 0, 1});
    gco::pcurve* uv = surftest::nurbs(5, xyzw, {0, 0, 0, 0, 0, 1, 1, 1, 1, 1}, 0);
    expect_fit_at(uv, &sb.b.slots[id], occ, same_uv, 1e-3);
    free_pcurve(&uv);
  }
  {
    gco::pcurve* uv = surftest::nurbs(1, {0.05, 0.05, 0, 1, 0.95, 1.95, 0, 1}, {0, 1}, 0);
    expect_fit_at(uv, &sb.b.slots[id], occ, same_uv, 1e-3);
    free_pcurve(&uv);
  }
  {
    gco::pcurve* bad = create_pcurve(0);
    bad->kind = 'n';
    gco::pcurve* fit = nullptr;
    EXPECT_EQ(fit_edge_curve_from_uv(bad, &sb.b.slots[id], 1e-3, &fit), -1);
    EXPECT_EQ(fit, nullptr);
    free_pcurve(&bad);
  }
}

}  // namespace
