// Parameter-space curves mapped to 3D: exactly on planes and along iso lines (against Open
// CASCADE and closed forms), otherwise through the sampled fit.
#include <gtest/gtest.h>

#include <Geom_BSplineSurface.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/tcylinder.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/face_service_hooks.h"
#include "geometry/surfaces/surface_pcurves.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

// Builds a degree 1 curve whose parameter 0 is (u0, v0) and 1 is (u1, v1), so t gives u0 + t * (u1
// - u0) and likewise for v. Points are x, y, z, w with z = 0 and weight 1. The caller frees the
// result with free_pcurve.
gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  return surftest::nurbs(1, {u0, v0, 0, 1, u1, v1, 0, 1}, {0, 1}, 0);
}

TEST(UvPcurveIsoLine, Classes) {
  const struct {
    std::vector<double> pts;  // u, v per control point
    // 1 means u is constant, 2 means v is constant, 0 means neither.
    int cls;
    // value is the constant parameter; start and end are the other parameter at the first and last
    // control point. In the fourth row u spans 5e-6 and v 1e-8, a ratio of 500, so v counts as
    // constant; in the last row 4e-6 against 3e-6 leaves the class at 0.
    double value, start, end;
  } cases[] = {
      {{0.3, 0.1, 0.3, 0.5, 0.3, 0.9}, 1, 0.3, 0.1, 0.9},
      {{0.2, 0.5, 0.5, 0.5, 0.8, 0.5}, 2, 0.5, 0.2, 0.8},
      {{0.2, 0.5, 0.8, 0.6}, 0, 0, 0, 0},
      // Both within 1e-5: the longer span decides, when it is 100 times the other.
      {{0.1, 0.4, 0.1 + 5e-6, 0.4 + 1e-8}, 2, 0.4, 0.1, 0.1 + 5e-6},
      {{0.1, 0.4, 0.1 + 1e-8, 0.4 + 5e-6}, 1, 0.1, 0.4, 0.4 + 5e-6},
      {{0.1, 0.4, 0.1 + 4e-6, 0.4 + 3e-6}, 0, 0, 0, 0},
  };
  for (const auto& k : cases) {
    std::vector<double> xyzw;
    for (std::size_t i = 0; i < k.pts.size(); i += 2) xyzw.insert(xyzw.end(), {k.pts[i], k.pts[i + 1], 0, 1});
    const int n = static_cast<int>(k.pts.size() / 2);
    // Knot vectors hold point count + degree - 1 values, without an extra knot at each end: two
    // points of degree 1 take {0, 1}, three points of degree 2 take {0, 0, 1, 1}.
    gco::pcurve* uv = surftest::nurbs(n == 2 ? 1 : 2, xyzw, n == 2 ? std::vector<double>{0, 1} : std::vector<double>{0, 0, 1, 1}, 0);
    int cls;
    double value, start, end;
    uv_pcurve_iso_line(uv, &cls, &value, &start, &end);
    EXPECT_EQ(cls, k.cls) << k.pts[0] << " " << k.pts[1];
    // For class 0 the other three outputs are not compared, as there is no constant parameter to
    // report.
    if (k.cls) {
      EXPECT_DOUBLE_EQ(value, k.value);
      EXPECT_DOUBLE_EQ(start, k.start);
      EXPECT_DOUBLE_EQ(end, k.end);
    }
    free_pcurve(&uv);
  }
}

// An affine map of a rational curve is exact when it moves the control points and keeps weights
// and knots. The test therefore checks the stored data first and then compares points along both
// curves at equal t.
TEST(PlanePcurveTo3d, MapsEveryPointExactly) {
  gco::pcurve* uv = surftest::nurbs(2, {0.5, 1.0, 0, 1, 2.0, 3.0, 0, 0.7, 4.0, 1.5, 0, 1}, {0, 0, 2, 2}, 1);
  gco::plane* p = create_plane(0);
  p->org[0] = 1;
  p->org[1] = 2;
  p->org[2] = 3;
  // Keeps uvec at unit length; it is also perpendicular to vvec.
  const double s = std::sqrt(0.5);
  p->uvec[0] = s;
  p->uvec[1] = s;
  p->uvec[2] = 0;
  p->vvec[0] = 0;
  p->vvec[1] = 0;
  p->vvec[2] = 1;
  gco::pcurve* c = nullptr;
  plane_pcurve_to_3d(uv, p, &c);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->degree, 2);
  // Index 7 is the weight of the second control point, which must pass through unchanged.
  EXPECT_EQ(c->points[7], 0.7);
  EXPECT_EQ(c->knots[2], 2.0);
  // Control points are stored relative to the curve's origin, which is the first mapped point: x
  // is 1 + 0.5 * s, about 1.3536, and the first stored coordinate is 0.
  EXPECT_EQ(c->points[0], 0.0);
  EXPECT_NEAR(c->origin[0], 1 + 0.5 * s, 1e-15);
  for (int i = 0; i <= 20; ++i) {
    const double t = i / 20.0;
    double q[3], w[3];
    ASSERT_EQ(eval_pcurve_points(uv, 1, &t, 1, q), 0);
    ASSERT_EQ(eval_pcurve_points(c, 1, &t, 1, w), 0);
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(w[k], p->org[k] + q[0] * p->uvec[k] + q[1] * p->vvec[k], 1e-13);
  }
  free_pcurve(&c);
  free_pcurve(&uv);
  free_plane(&p);
}

TEST(PsurfaceIsoUvCurveTo3d, TrimmedIsoCurveBothWays) {
  std::mt19937 rng(17);
  gco::psurface* src = oracle::random_nurbs_psurface(rng, 3, 2, 6, 5, true, false);
  gco::psurface* s = copy_psurface(&src);
  Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*s);
  // The last knot sits at index count + degree - 2: ncols + 1 for degree 3 in u, nrows for degree
  // 2 in v.
  const double u0 = s->uknots[0], u1 = s->uknots[s->ncols + 1];
  const double v0 = s->vknots[0], v1 = s->vknots[s->nrows];
  // The line covers the middle 60 percent of the u range at mid v, so the full iso curve would
  // fail the end points; the result has to be trimmed.
  const double a = u0 + 0.2 * (u1 - u0), b = u0 + 0.8 * (u1 - u0), v = v0 + 0.5 * (v1 - v0);
  const double size = oracle::net_size(*s);
  for (int backwards = 0; backwards <= 1; ++backwards) {
    gco::pcurve* uv = backwards ? uv_line(b, v, a, v) : uv_line(a, v, b, v);
    gco::pcurve* c = nullptr;
    ASSERT_EQ(psurface_iso_uv_curve_to_3d(uv, s, &c), 0);
    for (int i = 0; i <= 30; ++i) {
      const double t = i / 30.0;
      double p[3];
      ASSERT_EQ(eval_pcurve_points(c, 1, &t, 1, p), 0);
      // The 3D curve must keep the direction and the linear parameter of the uv line. At t = 0.25
      // that is 35 percent of the u range forwards and 65 percent backwards.
      const double u = backwards ? b - t * (b - a) : a + t * (b - a);
      const gp_Pnt q = ref->Value(u, v);
      EXPECT_LT(std::hypot(p[0] - q.X(), p[1] - q.Y(), p[2] - q.Z()), 1e-10 * size) << backwards << " " << t;
    }
    free_pcurve(&c);
    free_pcurve(&uv);
  }
  // A diagonal is no iso line.
  gco::pcurve* diag = uv_line(a, v0, b, v1);
  gco::pcurve* none = nullptr;
  // -1 reports that the curve is not an iso line, which differs from the 1 returned for a
  // collapsed one in the pole test below.
  EXPECT_EQ(psurface_iso_uv_curve_to_3d(diag, s, &none), -1);
  free_pcurve(&diag);
  free_psurface(&s);
  oracle::free_test_psurface(&src);
}

int g_fits = 0;
// Takes the place of the sampled fit: it counts calls and returns -7, a code the test can
// recognise when the dispatcher hands it back.
int count_fit(gco::pcurve*, gco_slot*, double, gco::pcurve** out) {
  ++g_fits;
  *out = nullptr;
  return -7;
}

TEST(UvCurveTo3dPcurve, PolesAndDiagonalsGoToTheFit) {
  g_fits = 0;
  install_face_service_hooks(nullptr, nullptr, count_fit);
  // u start collapsed to a point (a cone-like patch).
  std::vector<double> net = {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 1};
  // With u running fastest in the net, the patch is S(u, v) = (u, u * v, 0), so the whole side u =
  // 0 is the origin.
  const double uk[2] = {0, 1}, vk[2] = {0, 1}, o[3] = {0, 0, 0};
  gco::psurface* s = create_psurface(802, 1, 1, 2, 2, net.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
  gco::pcurve* on_pole = uv_line(0.0, 0.1, 0.0, 0.9);
  gco::pcurve* c = nullptr;
  // The line is iso but its image is a single point, so no curve is made and c stays null.
  EXPECT_EQ(psurface_iso_uv_curve_to_3d(on_pole, s, &c), 1);
  EXPECT_EQ(c, nullptr);
  surftest::surface_block blk;
  const int id = blk.add(GCO_PSURFACE, s);
  // The dispatcher must turn to the fit here and pass its return code on unchanged.
  EXPECT_EQ(uv_curve_to_3d_pcurve(on_pole, &blk.b.slots[id], 1e-3, &c), -7);
  EXPECT_EQ(g_fits, 1);
  // A uv line along v away from the pole maps exactly.
  gco::pcurve* iso = uv_line(0.5, 0.1, 0.5, 0.9);
  ASSERT_EQ(uv_curve_to_3d_pcurve(iso, &blk.b.slots[id], 1e-3, &c), 0);
  // The count has not moved, so this curve came from the exact route. Its ends are S(0.5, 0.1) =
  // (0.5, 0.05, 0) and S(0.5, 0.9) = (0.5, 0.45, 0).
  EXPECT_EQ(g_fits, 1);
  double ends[6];
  const double t[2] = {0.0, 1.0};
  ASSERT_EQ(eval_pcurve_points(c, 2, t, 1, ends), 0);
  EXPECT_NEAR(ends[0], 0.5, 1e-14);
  EXPECT_NEAR(ends[1], 0.05, 1e-14);
  EXPECT_NEAR(ends[4], 0.45, 1e-14);
  free_pcurve(&c);
  free_pcurve(&iso);
  free_pcurve(&on_pole);
  // The hook is global state; clearing it keeps count_fit from being called by later tests.
  install_face_service_hooks(nullptr, nullptr, nullptr);
}

TEST(IsoUvCurveTo3d, TabulatedCylinderRulingIsAStringBetweenDirectrixFractions) {
  const double a[3] = {0, 0, 0}, b[3] = {4, 0, 0}, d0[3] = {0, 0, 0}, d1[3] = {0, 0, 10};
  gco::string* gen = surftest::line(a, b);
  gco::string* dir = surftest::line(d0, d1);
  gco::tcylinder* t = create_tcylinder(1100, 0.0, 10.0, 3, reinterpret_cast<void**>(&dir), 3,
                                       reinterpret_cast<void**>(&gen));
  free_string(&gen);
  free_string(&dir);
  surftest::surface_block blk;
  const int id = blk.add(GCO_TCYLINDER, t);
  // u is a fraction along gen, 0.5 * 4 = 2 in x, while v from 2 to 5 is the height along dir. The
  // ruling thus runs from (2, 0, 2) to (2, 0, 5).
  gco::pcurve* uv = uv_line(0.5, 2.0, 0.5, 5.0);
  void* curve = nullptr;
  int type = 0;
  ASSERT_EQ(iso_uv_curve_to_3d(&blk.b, id, uv, &curve, &type), 0);
  // The type code says what the untyped pointer holds; 3 is a string, so the cast below depends on
  // this check.
  ASSERT_EQ(type, 3);
  auto* s = static_cast<gco::string*>(curve);
  ASSERT_EQ(s->sections[0].npoints, 2);
  const double want[6] = {2, 0, 2, 2, 0, 5};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(s->sections[0].points[i], want[i], 1e-12) << i;
  free_string(&s);
  free_pcurve(&uv);
}

}  // namespace
