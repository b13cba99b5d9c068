// Iso-parameter curves: every extracted curve runs through the surface points S(u0, t) or
// S(t, v0) at dense samples, with the curve parameter giving the surface parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/surface_fixtures.h"

namespace {

using namespace surftest;
constexpr double kPi = 3.14159265358979323846;

// One extraction and the way to check it. Direction 1 holds u at value and direction 2 holds v.
// With normalised set, value is a share from 0 to 1 of the surface's range, while surface_uv
// yields the surface's own parameters in both cases.
struct iso_case {
  std::string name;
  int id, direction;
  double value;
  int normalised;
  int want_type;
  double t0, t1;                                         // curve parameter range sampled
  std::function<void(double t, double* uv)> surface_uv;  // curve parameter -> (u, v)
};

// The cases are collected first and run by one loop at the end; they refer to surfaces by id, so
// sb must outlive them. The random surfaces draw from one rng in turn, so adding or moving a draw
// changes the shapes that follow it.
TEST(IsoCurves, EveryTypeRunsThroughTheSurface) {
  surface_block sb;
  const double c[3] = {1, -2, 0.5}, x[3] = {0.6, 0.8, 0}, z[3] = {0, 0, 1};
  const double zt[3] = {0.8, -0.6, 0};
  std::mt19937 rng(17);
  std::vector<iso_case> cases;
  // The fixed value is captured by copy because the returned function is kept in the case list
  // after this call has ended. The curve parameter passes unchanged into the free coordinate.
  auto fixed_u = [](double u) { return [u](double t, double* uv) { uv[0] = u, uv[1] = t; }; };
  auto fixed_v = [](double v) { return [v](double t, double* uv) { uv[0] = t, uv[1] = v; }; };

  const int cyl = add_cylinder(sb, 2.0, c, x, z);
  cases.push_back({"cylinder u", cyl, 1, 1.5, 0, GCO_CONIC, 0, 2 * kPi, fixed_u(1.5)});
  // Half of the full turn is v = pi, which is the value the surface is evaluated at.
  cases.push_back({"cylinder v normalised", cyl, 2, 0.5, 1, GCO_STRING, 0, 1, fixed_v(kPi)});
  const int cone = add_cone(sb, 3.0, 0.4, c, x, zt);
  cases.push_back({"cone u", cone, 1, -1.2, 0, GCO_CONIC, 0, 2 * kPi, fixed_u(-1.2)});
  cases.push_back({"cone v", cone, 2, 2.2, 0, GCO_STRING, 0, 1, fixed_v(2.2)});
  // Past the apex (u below -3 / sin 0.4) the circle keeps v as its angle.
  cases.push_back({"cone u past the apex", cone, 1, -10.0, 0, GCO_CONIC, 0, 2 * kPi,
                   fixed_u(-10.0)});
  const int sph = add_sphere(sb, 1.5, c, x, zt);
  cases.push_back({"sphere u", sph, 1, 0.7, 0, GCO_CONIC, 0, 2 * kPi, fixed_u(0.7)});
  cases.push_back({"sphere v", sph, 2, 4.0, 0, GCO_CONIC, -kPi / 2, kPi / 2, fixed_v(4.0)});
  // Latitude runs from -pi/2 to pi/2, so a share of 0.25 is -pi/2 + pi/4 = -pi/4.
  cases.push_back({"sphere u normalised", sph, 1, 0.25, 1, GCO_CONIC, 0, 2 * kPi,
                   fixed_u(-kPi / 4)});
  const int tor = add_torus(sb, 4.0, 1.0, c, x, z);
  cases.push_back({"torus u", tor, 1, 2.0, 0, GCO_CONIC, 0, 2 * kPi, fixed_u(2.0)});
  cases.push_back({"torus v", tor, 2, 1.0, 0, GCO_CONIC, 0, 2 * kPi, fixed_v(1.0)});
  const int spindle = add_torus(sb, 1.0, 2.0, c, x, z);
  // The tube radius 2 exceeds the centre radius 1, so the tube crosses the axis where 1 + 2 cos u
  // = 0, at u = 2 pi/3. Only the outer arc from -w to w is sampled.
  const double w = kPi - std::acos(0.5);
  cases.push_back({"spindle torus v", spindle, 2, 0.25, 1, GCO_CONIC, -w, w, fixed_v(kPi / 2)});

  gco::psurface* ns = oracle::random_nurbs_psurface(rng, 3, 2, 7, 5, true, true);
  // The knot vectors carry no spare end knots: n points of degree p have n + p - 1 knots, the last
  // at index n + p - 2. That is ncols + 1 for degree 3 in u and nrows for degree 2 in v.
  const double nu0 = ns->uknots[0], nu1 = ns->uknots[ns->ncols + 1];
  const double nv0 = ns->vknots[0], nv1 = ns->vknots[ns->nrows];
  const int nid = add_psurface(sb, ns);
  const double um = nu0 + 0.37 * (nu1 - nu0), vm = nv0 + 0.61 * (nv1 - nv0);
  cases.push_back({"nurbs u", nid, 1, um, 0, GCO_PCURVE, nv0, nv1, fixed_u(um)});
  cases.push_back({"nurbs v", nid, 2, vm, 0, GCO_PCURVE, nu0, nu1, fixed_v(vm)});
  // The shares 0 and 1 must land on the end knots themselves, where a span search has no span
  // beyond to choose.
  cases.push_back({"nurbs u at the first knot", nid, 1, 0.0, 1, GCO_PCURVE, nv0, nv1,
                   fixed_u(nu0)});
  cases.push_back({"nurbs v at the last knot", nid, 2, 1.0, 1, GCO_PCURVE, nu0, nu1,
                   fixed_v(nv1)});
  // No knots are given, so the parameters count uniform spans: 6 points of degree 3 and 5 points
  // of degree 2 both leave 3 spans. Both ranges are 0 to 3, and the share 0.5 below is v = 1.5.
  const int sid = add_psurface(
      sb, oracle::make_psurface('s', 3, 2, 6, 5, oracle::random_points(rng, 30, 5, true), {}, {},
                                c, 1));
  cases.push_back({"bspline u", sid, 1, 1.3, 0, GCO_PCURVE, 0, 3, fixed_u(1.3)});
  cases.push_back({"bspline v normalised", sid, 2, 0.5, 1, GCO_PCURVE, 0, 3, fixed_v(1.5)});
  // With 4 by 3 points for degrees 3 and 2 there is a single span each way, hence the range 0 to
  // 1.
  const int zid = add_psurface(
      sb, oracle::make_psurface('z', 3, 2, 4, 3, oracle::random_points(rng, 12, 5, false), {}, {},
                                nullptr, 0));
  cases.push_back({"bezier u", zid, 1, 0.0, 0, GCO_PCURVE, 0, 1, fixed_u(0.0)});
  cases.push_back({"bezier v", zid, 2, 0.4, 0, GCO_PCURVE, 0, 1, fixed_v(0.4)});

  // Five points as x, y, z, weight. With degree 3 they need 5 + 3 - 1 = 7 knots, as in the list
  // passed with them.
  const std::vector<double> cubic = {0, 0, 0, 1, 1, 2, 0, 0.7, 3, 1, 1, 1.6, 4, -1, 0, 1,
                                     6, 0, 2, 1};
  const double d0[3] = {0.5, 0, 0}, d1[3] = {0.5, 1, 7};
  for (int kind = 0; kind < 3; ++kind) {
    gco::generator* g =
        kind == 0   ? gen(GCO_CONIC, arc(c, 2.0, x, z, 0.3, 2.5))
        : kind == 1 ? gen(GCO_STRING, polyline({2, 0, 0, 3, 0, 1, 2.5, 1, 3}))
                    : gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1));
    // Read before g is handed to the surface, so the expected type does not depend on what becomes
    // of g.
    const int type = g->curve_type;
    // Values inside each generator's range: an angle on the arc, 0.4 along the polyline's second
    // segment, and a parameter past the spline's interior knot at 2.
    const double u = kind == 0 ? 1.1 : kind == 1 ? 1.4 : 2.6;
    // The generator's own range: the arc's angles, one unit per polyline segment (0 to 2), or the
    // spline's end knots (0 to 5).
    const double g0 = kind == 0 ? 0.3 : 0, g1 = kind == 0 ? 2.5 : kind == 1 ? 2 : 5;
    const int tc = add_tcylinder(sb, 2.0, 5.0, d0, d1, g);
    const std::string k = std::to_string(kind);
    // The ruling is a string with parameter 0 to 1 while v runs from 2 to 5, so t = 0.5 must match
    // v = 3.5.
    cases.push_back({"tcylinder u " + k, tc, 1, u, 0, GCO_STRING, 0, 1,
                     [u](double t, double* uv) { uv[0] = u, uv[1] = 2.0 + 3.0 * t; }});
    // Holding v gives a moved copy of the generator, which keeps the generator's curve type and
    // parameter.
    cases.push_back({"tcylinder v " + k, tc, 2, 3.3, 0, type, g0, g1, fixed_v(3.3)});
  }
  const double A[3] = {0, 0, 0}, B[3] = {0.3, 0.2, 2};
  for (int kind = 0; kind < 3; ++kind) {
    const double ac[3] = {3, 0, 1};
    gco::generator* g =
        kind == 0   ? gen(GCO_CONIC, arc(ac, 1.0, x, z, 0.3, 2.5))
        : kind == 1 ? gen(GCO_STRING, polyline({2, 0, 0, 3, 0, 1, 2.5, 1, 3}))
                    : gen(GCO_PCURVE, nurbs(3, cubic, {0, 0, 0, 2, 5, 5, 5}, 1));
    const int type = g->curve_type;
    const double u = kind == 0 ? 1.1 : kind == 1 ? 1.4 : 2.6;
    const double g0 = kind == 0 ? 0.3 : 0, g1 = kind == 0 ? 2.5 : kind == 1 ? 2 : 5;
    const int sr = add_srevolution(sb, 0.5, 4.0, A, B, g);
    const std::string k = std::to_string(kind);
    // A generator point turned about the axis traces a circular arc whose parameter is the turning
    // angle itself, from 0.5 to 4.0.
    cases.push_back({"srevolution u " + k, sr, 1, u, 0, GCO_CONIC, 0.5, 4.0, fixed_u(u)});
    cases.push_back({"srevolution v " + k, sr, 2, 2.7, 0, type, g0, g1, fixed_v(2.7)});
  }

  // Ruled surface between two lines: the ruling is a string, the other direction a pcurve
  // (compared at normalised parameters below).
  const double l0[3] = {0, 0, 0}, l1[3] = {4, 0, 1}, m0[3] = {0, 3, 0}, m1[3] = {5, 3, -1};
  // At u = 0.3 the ruling joins (1.2, 0, 0.3) on the first line to (1.5, 3, -0.3) on the second.
  const int rs = add_rsurface(sb, 0, gen(GCO_STRING, line(l0, l1)), gen(GCO_STRING, line(m0, m1)));
  cases.push_back({"rsurface ruling", rs, 1, 0.3, 1, GCO_STRING, 0, 1, fixed_u(0.3)});

  for (const iso_case& ic : cases) {
    SCOPED_TRACE(ic.name);
    int type = 0;
    void* curve = nullptr;
    ASSERT_EQ(get_surface_iso_curve(&sb.b, ic.id, ic.direction, ic.value, ic.normalised, &type,
                                    &curve),
              0);
    EXPECT_EQ(type, ic.want_type);
    // 41 samples take in both ends of the range. Comparing at equal parameters, and not by nearest
    // distance, also catches a curve with the right shape but a shifted or reversed parameter.
    for (int k = 0; k <= 40; ++k) {
      const double t = ic.t0 + (ic.t1 - ic.t0) * k / 40.0;
      double uv[2], ps[3], pc[3];
      ic.surface_uv(t, uv);
      ASSERT_EQ(eval_surface_points(&sb.b, ic.id, 1, uv, ps), 0);
      ASSERT_EQ(curve_point(type, curve, t, 0, pc), 0);
      EXPECT_LT(distance(ps, pc), 1e-10) << "t " << t;
    }
    // The caller owns the extracted curve, and the type is needed to free it since the pointer is
    // untyped.
    free_curve(type, &curve);
  }
}

// The other direction of a ruled surface is a pcurve through S(t, v0) at normalised t.
TEST(IsoCurves, RsurfaceAlongTheCurves) {
  surface_block sb;
  const double l0[3] = {0, 0, 0}, l1[3] = {4, 0, 1}, m0[3] = {0, 3, 0}, m1[3] = {5, 3, -1};
  const int rs = add_rsurface(sb, 0, gen(GCO_STRING, line(l0, l1)), gen(GCO_STRING, line(m0, m1)));
  int type = 0;
  void* curve = nullptr;
  ASSERT_EQ(get_surface_iso_curve(&sb.b, rs, 2, 0.4, 1, &type, &curve), 0);
  EXPECT_EQ(type, GCO_PCURVE);
  for (int k = 0; k <= 10; ++k) {
    const double uv[2] = {k / 10.0, 0.4};
    double ps[3], pc[3];
    ASSERT_EQ(eval_surface_points(&sb.b, rs, 1, uv, ps), 0);
    // The flag 1 makes the curve parameter a share of its range, where the loop over the cases
    // passes 0 and the curve's own parameter.
    ASSERT_EQ(curve_point(type, curve, uv[0], 1, pc), 0);
    EXPECT_LT(distance(ps, pc), 1e-10);
  }
  free_curve(type, &curve);
}

// Exact end lines, weights and the origin rule of NURBS iso-curves.
TEST(IsoCurves, NurbsLinesAtKnotEndsAndInside) {
  std::mt19937 rng(9);
  gco::psurface* s = oracle::random_nurbs_psurface(rng, 2, 3, 5, 6, true, true);
  gco::pcurve* pc = nullptr;
  // At the first u knot only the first column has a non-zero basis value, so the curve takes one
  // control point from each row.
  ASSERT_EQ(psurface_iso_pcurve(s, 1, s->uknots[0], 0, &pc), 0);
  ASSERT_EQ(pc->npoints, s->nrows);
  for (int r = 0; r < s->nrows; ++r)
    for (int i = 0; i < 3; ++i) {
      // Curve and surface points are stored relative to their own origins, which may differ, so
      // only the sums can be compared. Moving the origin may round, hence the tolerance of a few
      // last digits; the weights are untouched and must be equal.
      EXPECT_DOUBLE_EQ(pc->points[4 * r + i] + pc->origin[i], s->rows[r][i] + s->origin[i]);
      EXPECT_EQ(pc->points[4 * r + 3], s->rows[r][3]);
    }
  EXPECT_EQ(pc->points[0], 0.0);  // the first point is the origin
  free_pcurve(&pc);
  // Inside: weights are the basis combination of the row's weights.
  ASSERT_EQ(psurface_iso_pcurve(s, 2, 0.5, 1, &pc), 0);
  EXPECT_EQ(pc->rational, s->rational);
  double wsum = 0.0;
  for (int c = 0; c < pc->npoints; ++c) wsum += pc->points[4 * c + 3];
  EXPECT_GT(wsum, 0.0);
  // Holding v leaves u running along the curve, so the degree is the one in u.
  EXPECT_EQ(pc->degree, s->degree_u);
  free_pcurve(&pc);
  oracle::free_test_psurface(&s);
}

// A refused call returns -1 and leaves nothing to free here. The plane and the bare string are
// refused for their type, the surface of revolution for its geometry.
TEST(IsoCurves, Refusals) {
  surface_block sb;
  const double o[3] = {0, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  int type = 0;
  void* curve = nullptr;
  EXPECT_EQ(get_surface_iso_curve(&sb.b, add_plane(sb, o, x, y), 1, 0.5, 1, &type, &curve), -1);
  EXPECT_EQ(get_surface_iso_curve(&sb.b, sb.add(GCO_STRING, line(o, x)), 1, 0.5, 1, &type, &curve),
            -1);
  // A generator whose middle lies on the axis has no turned copies.
  const double g0[3] = {-1, 0, 1}, g1[3] = {1, 0, 1};
  const int sr = add_srevolution(sb, 0, 6, o, z, gen(GCO_STRING, line(g0, g1)));
  EXPECT_EQ(get_surface_iso_curve(&sb.b, sr, 2, 1.0, 0, &type, &curve), -1);
  // A surface record is not changed by extracting its curves.
  auto* cyl = new gco::cylinder();
  // A component of 2 cannot belong to a unit vector, so scaling the axis in place during
  // extraction would show in the check after the call.
  cyl->ref_axis[0] = 2.0;
  const int cid = sb.add(GCO_CYLINDER, cyl);
  ASSERT_EQ(get_surface_iso_curve(&sb.b, cid, 1, 0.0, 0, &type, &curve), 0);
  EXPECT_EQ(cyl->ref_axis[0], 2.0);
  free_curve(type, &curve);
}

}  // namespace
