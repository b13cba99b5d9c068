// Recognising NURBS surfaces as surfaces of revolution and then as analytic surfaces:
// cylinder, cone, sphere and torus patches made by Open CASCADE, in both parameter orders,
// checked in closed form; near-misses refused. Also the pole codes and the removal of
// tangent-continuous joints.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomConvert.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <gp_Ax3.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_recognition.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_conversions.h"

namespace {

const gp_Pnt kOrigin(1.0, -2.0, 0.5);
const gp_Dir kAxis(0.2, 0.3, 0.9327379053);
// Perpendicular to kAxis: the products 0.2 * 0.9327 and -0.2 * 0.9327 cancel. The u angle of the
// shapes is therefore measured from this direction exactly.
const gp_Dir kRef(0.9327379053 / std::hypot(0.9327379053, 0.2), 0.0, -0.2 / std::hypot(0.9327379053, 0.2));

// The order matters: the values index kWantType.
enum kind { CYL, CONE, SPHERE, TORUS };

// A patch given by its Open CASCADE parameters: u is the angle around the axis; v is a length
// along the ruling for the cylinder and cone, the latitude for the sphere and the angle around the
// tube for the torus.
struct shape {
  kind k;
  const char* name;
  double u0, u1, v0, v1;
  bool pole;
};

// Returns the whole surface on the shared tilted frame; the caller cuts out the patch. The sizes
// given here (4, 0.4, 5, 6 and 1.5) are the ones round_trip expects back.
Handle(Geom_Surface) make_shape(const shape& s) {
  gp_Ax3 ax(kOrigin, kAxis, kRef);
  Handle(Geom_Surface) base;
  switch (s.k) {
    case CYL: base = new Geom_CylindricalSurface(ax, 4.0); break;
    case CONE: base = new Geom_ConicalSurface(ax, 0.4, 3.0); break;
    case SPHERE: base = new Geom_SphericalSurface(ax, 5.0); break;
    case TORUS: base = new Geom_ToroidalSurface(ax, 6.0, 1.5); break;
  }
  return base;
}

// Gives 1 when the surface normal, the u derivative crossed with the v derivative, points to the
// inside at the middle of the parameter range, and -1 otherwise. It is worked out from points
// alone, independently of the recogniser's own sense. Only a torus uses major.
double normal_sense(const gco::psurface* s, const double* axis_pt, const double* axis_dir,
                    kind k, double major) {
  const double u = 0.5 * (s->uknots[0] + s->uknots[s->ncols + s->degree_u - 2]);
  const double v = 0.5 * (s->vknots[0] + s->vknots[s->nrows + s->degree_v - 2]);
  const double h = 1e-5;
  // Packed as the centre, u + h, u - h and v + h, so their points start at p[0], p[3], p[6] and
  // p[9]; the point at v - h goes to q.
  const double uv[8] = {u, v, u + h, v, u - h, v, u, v + h};
  double p[12];
  EXPECT_EQ(eval_psurface_points(s, 4, uv, p), 0);
  double uv2[2] = {u, v - h}, q[3];
  EXPECT_EQ(eval_psurface_points(s, 1, uv2, q), 0);
  double su[3], sv[3], n[3];
  for (int i = 0; i < 3; ++i) {
    // Central differences left undivided by 2h, because only the sign of the final product is
    // used.
    su[i] = p[3 + i] - p[6 + i];
    sv[i] = p[9 + i] - q[i];
  }
  n[0] = su[1] * sv[2] - su[2] * sv[1];
  n[1] = su[2] * sv[0] - su[0] * sv[2];
  n[2] = su[0] * sv[1] - su[1] * sv[0];
  // The inside: the axis (cylinder, cone), the centre (sphere), the tube's centre circle.
  double w[3], along = 0.0, inside[3];
  for (int i = 0; i < 3; ++i) w[i] = p[i] - axis_pt[i];
  // Distance along the axis from the axis point to the sample; what remains of w after removing it
  // is the radial part.
  for (int i = 0; i < 3; ++i) along += w[i] * axis_dir[i];
  double radial[3], rl = 0.0;
  for (int i = 0; i < 3; ++i) {
    radial[i] = w[i] - along * axis_dir[i];
    rl += radial[i] * radial[i];
  }
  rl = std::sqrt(rl);
  for (int i = 0; i < 3; ++i) {
    // For the torus, the axis point must be its centre: going major along the unit radial
    // direction from there reaches the tube's centre circle at the sample's own angle. For a
    // cylinder or cone, the foot of the perpendicular on the axis is taken.
    if (k == SPHERE) inside[i] = axis_pt[i];
    else if (k == TORUS) inside[i] = axis_pt[i] + major * radial[i] / rl;
    else inside[i] = axis_pt[i] + along * axis_dir[i];
  }
  double d = 0.0;
  for (int i = 0; i < 3; ++i) d += n[i] * (inside[i] - p[i]);
  return d > 0.0 ? 1.0 : -1.0;
}

// Largest deviation of the psurface's points from the recognised analytic surface.
double analytic_gap(const gco::psurface* s, int type, void* rec) {
  // Samples an 11 by 11 grid that includes the patch's borders. The type must match the record
  // behind rec, since it alone selects the cast.
  double worst = 0.0;
  for (int i = 0; i <= 10; ++i)
    for (int j = 0; j <= 10; ++j) {
      const double uv[2] = {s->uknots[0] + (s->uknots[s->ncols + s->degree_u - 2] - s->uknots[0]) * i / 10.0,
                            s->vknots[0] + (s->vknots[s->nrows + s->degree_v - 2] - s->vknots[0]) * j / 10.0};
      double p[3];
      EXPECT_EQ(eval_psurface_points(s, 1, uv, p), 0);
      const double* pt;
      const double* ax;
      switch (type) {
        case 31: pt = static_cast<gco::cylinder*>(rec)->point; ax = static_cast<gco::cylinder*>(rec)->axis; break;
        case 32: pt = static_cast<gco::cone*>(rec)->point; ax = static_cast<gco::cone*>(rec)->axis; break;
        case 33: pt = static_cast<gco::sphere*>(rec)->point; ax = static_cast<gco::sphere*>(rec)->axis; break;
        default: pt = static_cast<gco::torus*>(rec)->point; ax = static_cast<gco::torus*>(rec)->axis; break;
      }
      double w[3], t = 0.0, r2 = 0.0;
      for (int k = 0; k < 3; ++k) w[k] = p[k] - pt[k];
      // t is the height along the axis, and r below is the distance from the axis; the four closed
      // forms need only these two numbers.
      for (int k = 0; k < 3; ++k) t += w[k] * ax[k];
      for (int k = 0; k < 3; ++k) r2 += (w[k] - t * ax[k]) * (w[k] - t * ax[k]);
      const double r = std::sqrt(r2);
      double dev;
      switch (type) {
        case 31: dev = r - static_cast<gco::cylinder*>(rec)->radius; break;
        case 32: {
          auto* c = static_cast<gco::cone*>(rec);
          // The cone's radius at height t is radius + t * tan(angle). The cosine turns the radial
          // miss into the distance at right angles to the wall: at angle 0.4, a radial miss of 0.1
          // is a true miss of about 0.092.
          dev = (r - (c->radius + t * std::tan(c->angle))) * std::cos(c->angle);
          break;
        }
        case 33: dev = std::sqrt(r2 + t * t) - static_cast<gco::sphere*>(rec)->radius; break;
        default: {
          auto* tr = static_cast<gco::torus*>(rec);
          // Distance from the tube's centre circle less the tube radius. On the outer equator of
          // the 6 and 1.5 torus, r = 7.5 and t = 0 give hypot(1.5, 0) - 1.5 = 0.
          dev = std::hypot(r - tr->major_radius, t) - tr->minor_radius;
          break;
        }
      }
      worst = std::max(worst, std::fabs(dev));
    }
  return worst;
}

// The recogniser hands out an untyped record, so the type code must choose the matching release
// function; a type outside 31 to 34 releases nothing.
void free_analytic(int type, void** rec) {
  switch (type) {
    case 31: free_cylinder(reinterpret_cast<gco::cylinder**>(rec)); break;
    case 32: free_cone(reinterpret_cast<gco::cone**>(rec)); break;
    case 33: free_sphere(reinterpret_cast<gco::sphere**>(rec)); break;
    case 34: free_torus(reinterpret_cast<gco::torus**>(rec)); break;
  }
}

// Indexed by kind, so it must stay in the enum's order: CYL gives 31 and TORUS gives 34.
const int kWantType[] = {31, 32, 33, 34};

// NURBS form of the shape (both parameter orders) to surface of revolution to analytic
// surface: type, radii, axis and sense checked in closed form.
void round_trip(const shape& sh) {
  const int* want_type = kWantType;
  for (int swapped = 0; swapped <= 1; ++swapped) {
    SCOPED_TRACE(std::string(sh.name) + (swapped ? " (v around the axis)" : " (u around the axis)"));
    Handle(Geom_RectangularTrimmedSurface) tr =
        new Geom_RectangularTrimmedSurface(make_shape(sh), sh.u0, sh.u1, sh.v0, sh.v1);
    Handle(Geom_BSplineSurface) bs = GeomConvert::SurfaceToBSplineSurface(tr);
    // Swapping the parameters puts the rotation in v and also reverses the normal, so the expected
    // sense is computed from s for each order and not written down as a constant.
    gco::psurface* s = swapped ? oracle::from_occt_surface_swapped(bs) : oracle::from_occt_surface(bs);
    ASSERT_NE(s, nullptr);
    gco::srevolution* sr = nullptr;
    ASSERT_EQ(psurface_to_srev(s, &sr, 1e-6), 0);
    // Only the sweep is compared, which leaves the recogniser free to choose where angle zero
    // lies. The cylinder patch from 0.3 to 0.3 + pi/2 must give pi/2.
    EXPECT_NEAR(sr->end_angle - sr->start_angle, sh.u1 - sh.u0, 1e-6);
    void* rec = nullptr;
    int type = 0, sense = 0;
    ASSERT_EQ(srev_to_analytic(sr, 1e-6, &rec, &type, &sense), 0);
    ASSERT_EQ(type, want_type[sh.k]);
    EXPECT_LT(analytic_gap(s, type, rec), 1e-7);
    double apt[3], adir[3], major = 0.0;
    // Copies the point and axis into plain arrays, so the axis checks after the switch need not
    // know the record's type.
    auto fill = [&](const double* p, const double* d) {
      for (int i = 0; i < 3; ++i) {
        apt[i] = p[i];
        adir[i] = d[i];
      }
    };
    switch (type) {
      case 31: fill(static_cast<gco::cylinder*>(rec)->point, static_cast<gco::cylinder*>(rec)->axis);
               EXPECT_NEAR(static_cast<gco::cylinder*>(rec)->radius, 4.0, 1e-7); break;
      case 32: fill(static_cast<gco::cone*>(rec)->point, static_cast<gco::cone*>(rec)->axis);
               // The sign of the half angle depends on which way the axis points, and either way
               // is accepted, so its size alone is checked.
               EXPECT_NEAR(std::fabs(static_cast<gco::cone*>(rec)->angle), 0.4, 1e-7); break;
      case 33: fill(static_cast<gco::sphere*>(rec)->point, static_cast<gco::sphere*>(rec)->axis);
               EXPECT_NEAR(static_cast<gco::sphere*>(rec)->radius, 5.0, 1e-7);
               // A sphere's centre is a single point and must match in all three coordinates. An
               // axis point in general may slide along the axis, which the check after the switch
               // allows.
               EXPECT_NEAR(apt[0], kOrigin.X(), 1e-7); EXPECT_NEAR(apt[1], kOrigin.Y(), 1e-7);
               EXPECT_NEAR(apt[2], kOrigin.Z(), 1e-7); break;
      default: {
        auto* t = static_cast<gco::torus*>(rec);
        fill(t->point, t->axis);
        major = t->major_radius;
        EXPECT_NEAR(t->major_radius, 6.0, 1e-7);
        EXPECT_NEAR(t->minor_radius, 1.5, 1e-7);
      }
    }
    // The axis is the shape's: parallel to it and through its origin's axis line.
    const double dot = adir[0] * kAxis.X() + adir[1] * kAxis.Y() + adir[2] * kAxis.Z();
    // The absolute value accepts an axis pointing either way.
    EXPECT_NEAR(std::fabs(dot), 1.0, 1e-9);
    const double w[3] = {apt[0] - kOrigin.X(), apt[1] - kOrigin.Y(), apt[2] - kOrigin.Z()};
    const double wa = w[0] * kAxis.X() + w[1] * kAxis.Y() + w[2] * kAxis.Z();
    // Removes the part of w along the axis and measures the rest, which is the distance from the
    // recognised axis point to the true axis line.
    EXPECT_NEAR(std::hypot(w[0] - wa * kAxis.X(), w[1] - wa * kAxis.Y(), w[2] - wa * kAxis.Z()), 0.0, 1e-7);
    EXPECT_EQ(sense, normal_sense(s, apt, adir, sh.k, major));
    free_analytic(type, &rec);
    free_srevolution(&sr);
    free_psurface(&s);
  }
}

TEST(PsurfaceToSrev, AnalyticPatchesRoundTrip) {
  const shape shapes[] = {
      {CYL, "cylinder", 0.3, 0.3 + M_PI / 2, -1.0, 2.0, false},
      {CONE, "cone", 0.0, 2.0, 0.5, 3.0, false},
      {SPHERE, "sphere", 1.0, 2.5, -0.5, 0.8, false},
      {TORUS, "torus", 0.0, M_PI / 2, 0.2, 2.5, false},
  };
  for (const shape& sh : shapes) round_trip(sh);
}

TEST(PsurfaceToSrev, SpherePatchWithAPole) {
  // A latitude of pi/2 is the sphere's pole, so one side of the patch shrinks to a single point,
  // where a circle around the axis has no radius to measure.
  round_trip({SPHERE, "sphere with a pole", 0.0, M_PI / 2, 0.2, M_PI / 2, true});
}

TEST(PsurfaceToSrev, NearMissesAreRefused) {
  Handle(Geom_RectangularTrimmedSurface) tr = new Geom_RectangularTrimmedSurface(
      new Geom_CylindricalSurface(gp_Ax3(kOrigin, kAxis, kRef), 4.0), 0.0, 1.2, 0.0, 3.0);
  Handle(Geom_BSplineSurface) bs = GeomConvert::SurfaceToBSplineSurface(tr);
  // Raising v to degree 3 gives the straight direction four rows, so there are inner rows to
  // disturb and row 3 is the last. The extra u knot adds a column in the same way, without
  // changing the shape.
  bs->IncreaseDegree(2, 3);
  bs->InsertUKnot(0.6, 1, 1e-12);
  gco::psurface* s = oracle::from_occt_surface(bs);
  const struct {
    const char* what;
    int row, col, coord;
    double by;
  } cases[] = {{"an inner point 1e-3 off", 1, 2, 0, 1e-3}, {"a corner point 1e-4 off", 0, 0, 2, 1e-4},
               {"the last row 1e-3 off", 3, 1, 1, 1e-3}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case disturbs its own copy, so s stays intact for the positive check at the end.
    gco::psurface* m = copy_psurface(&s);
    // Moves one coordinate of one stored point by 100 to 1000 times the 1e-6 tolerance given to
    // the recogniser.
    m->rows[k.row][4 * k.col + k.coord] += k.by;
    gco::srevolution* sr = nullptr;
    EXPECT_EQ(psurface_to_srev(m, &sr, 1e-6), -1);
    // A refusal must leave the caller's pointer null, so there is nothing to release.
    EXPECT_EQ(sr, nullptr);
    free_psurface(&m);
  }
  // The unchanged patch is recognised, and the recognition leaves it unchanged.
  std::vector<double> before(s->rows[0], s->rows[0] + 4 * s->ncols * s->nrows);
  gco::srevolution* sr = nullptr;
  ASSERT_EQ(psurface_to_srev(s, &sr, 1e-6), 0);
  EXPECT_EQ(std::vector<double>(s->rows[0], s->rows[0] + 4 * s->ncols * s->nrows), before);
  free_srevolution(&sr);
  free_psurface(&s);
}

TEST(PsurfaceToSrev, FlatAnnulusIsRefused) {
  // A line perpendicular to the axis revolved: a flat ring, not a surface of revolution.
  const double w = std::cos(M_PI / 4);
  // Degree 1 in u (radius 2 to 3), the quarter circle in v, in the xy plane about z.
  std::vector<double> net;
  // Each entry is x, y and weight of a quarter circle of radius 1. Coordinates are stored
  // unmultiplied by the weight, so scaling x and y by r gives radius r: the middle point for r = 2
  // is (2, 2, 0) with weight 0.7071.
  const double arc[3][3] = {{1, 0, 1}, {1, 1, w}, {0, 1, 1}};
  for (int j = 0; j < 3; ++j)
    for (double r : {2.0, 3.0}) {
      net.insert(net.end(), {r * arc[j][0], r * arc[j][1], 0.0, arc[j][2]});
    }
  const double uk[2] = {0, 1}, vk[4] = {0, 0, 1, 1}, o[3] = {0, 0, 0};
  gco::psurface* s = create_psurface(802, 1, 2, 2, 3, net.data(), 0.0, uk, vk, o, 0, 0, 1, 0, 0, 0, 0);
  gco::srevolution* sr = nullptr;
  EXPECT_EQ(psurface_to_srev(s, &sr, 1e-6), -1);
  free_psurface(&s);
}

TEST(PsurfacePoleCodes, CollapsedSidesAndCaching) {
  // Column 0 a single point: u code 1. Every column a single point: no variation in v,
  // code 0.
  const double o[3] = {0, 0, 0};
  const double uk[2] = {0, 1}, vk[2] = {0, 1};
  // Row 0 is (0,0,0), (1,0,0) and row 1 is (0,0,0), (0,1,0): the first column repeats one point
  // while the second moves.
  std::vector<double> cone = {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0, 1, 0, 1};
  gco::psurface* s = create_psurface(802, 1, 1, 2, 2, cone.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
  int uc = -1, vc = -1;
  double box[4];
  get_psurface_pole_codes(s, 1e-6, &uc, &vc, box);
  EXPECT_EQ(uc, 1);
  EXPECT_EQ(vc, 0);
  // The codes are packed as 1 + u + 4 * v, so 1 and 0 give 2. The added 1 keeps a computed pair of
  // zeros apart from the 0 that a trim resets this field to.
  EXPECT_EQ(s->closure_cache, 2);
  // The cached code is used as it stands.
  s->closure_cache = 1 + 2 + 4 * 3;
  get_psurface_pole_codes(s, 1e-6, &uc, &vc, box);
  // The planted codes 2 and 3 differ from the geometry's 1 and 0, so getting them back shows that
  // the net was not examined again.
  EXPECT_EQ(uc, 2);
  EXPECT_EQ(vc, 3);
  free_psurface(&s);
  std::vector<double> line = {0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1};
  // A new record, so the codes planted in the previous one cannot answer for it.
  s = create_psurface(802, 1, 1, 2, 2, line.data(), 0.0, uk, vk, o, 0, 0, 0, 0, 0, 0, 0);
  get_psurface_pole_codes(s, 1e-6, &uc, &vc, box);
  EXPECT_EQ(uc, 0);
  free_psurface(&s);
}

TEST(PcurveRemoveG1Knots, TangentJointGoesAndTheShapeStays) {
  // Two quadratic spans meeting tangentially at a double knot; the joint point lies on the
  // segment between its neighbours, a third of the way.
  gco::pcurve* pc = oracle::make_nurbs_pcurve(
      2, {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 0, 1, 4, 5, 0, 1, 6, 4, 0, 1}, {0, 0, 1, 1, 2, 2}, nullptr, 0);
  // Taken before the call, which changes the curve in place.
  Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*pc);
  ASSERT_EQ(pcurve_remove_g1_knots(pc, 1e-6), 0);
  EXPECT_EQ(pc->npoints, 4);
  EXPECT_EQ(pc->knots[0], 0.0);
  EXPECT_EQ(pc->knots[2], 1.0);
  // One of the two knots at 1 has gone. The legs beside the joint, (1,1) and (2,2), give speeds in
  // the ratio 1 to 2 over equal spans, so a single knot can keep the shape only if the spans'
  // lengths change in that ratio. The points are therefore compared by distance to the old curve
  // and not at equal parameters.
  EXPECT_NE(pc->knots[3], 1.0);
  for (int i = 0; i <= 100; ++i) {
    const double t = i / 100.0;
    double p[3];
    ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 1, p), 0);
    GeomAPI_ProjectPointOnCurve proj(gp_Pnt(p[0], p[1], p[2]), ref);
    // LowerDistance raises an exception when the projection found no foot, so the count is
    // asserted first.
    ASSERT_GT(proj.NbPoints(), 0);
    EXPECT_LT(proj.LowerDistance(), 1e-12) << t;
  }
  free_pcurve(&pc);
  // A corner stays.
  pc = oracle::make_nurbs_pcurve(2, {0, 0, 0, 1, 1, 2, 0, 1, 2, 3, 0, 1, 4, 3, 0, 1, 6, 4, 0, 1},
                                 {0, 0, 1, 1, 2, 2}, nullptr, 0);
  // Leaving a corner alone counts as success, not failure: here the legs (1,1) and (2,0) differ in
  // direction, the call returns 0 and all five points stay.
  ASSERT_EQ(pcurve_remove_g1_knots(pc, 1e-6), 0);
  EXPECT_EQ(pc->npoints, 5);
  free_pcurve(&pc);
}

}  // namespace
