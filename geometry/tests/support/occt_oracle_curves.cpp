/*
 * Supplies reference answers for nearest points and arc length on curves. The Open CASCADE routes
 * project onto or integrate a converted or given curve, while brute_nearest samples the record
 * through eval_nurbs_pcurve_points and needs no conversion.
 */
#include "occt_oracle_curves.h"

#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_Hyperbola.hxx>
#include <Geom_Parabola.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "occt_oracle.h"

namespace oracle {

bool occt_nearest(const gco::pcurve& pc, const double P[3], double* t, double* dist,
                  double* foot) {
  Handle(Geom_BSplineCurve) c = to_occt_curve(pc);
  GeomAPI_ProjectPointOnCurve proj(gp_Pnt(P[0], P[1], P[2]), c);
  // With no perpendicular foot the outputs stay untouched, so callers must test the result first.
  if (proj.NbPoints() < 1) return false;
  *t = proj.LowerDistanceParameter();
  *dist = proj.LowerDistance();
  if (foot) {
    const gp_Pnt f = proj.NearestPoint();
    foot[0] = f.X(), foot[1] = f.Y(), foot[2] = f.Z();
  }
  return true;
}

static double distance_at(gco::pcurve* pc, const double P[3], double t) {
  double q[3];
  // A failed evaluation counts as very far away, so it loses to any real distance.
  if (eval_nurbs_pcurve_points(pc, 1, &t, 0, q) != 0) return 1e300;
  return std::sqrt((q[0] - P[0]) * (q[0] - P[0]) + (q[1] - P[1]) * (q[1] - P[1]) +
                   (q[2] - P[2]) * (q[2] - P[2]));
}

// The best of samples + 1 even samples picks a bracket one step to each side, cut off at the ends,
// which a golden-section search then narrows. On [0, 10] with 10 samples, best = 3 gives [2, 4]
// and best = 0 gives [0, 1]. samples must be at least 1.
void brute_nearest(gco::pcurve* pc, const double P[3], double a, double b, int samples,
                   double* t, double* dist) {
  int best = 0;
  double bd = 1e300;
  for (int i = 0; i <= samples; ++i) {
    const double d = distance_at(pc, P, a + (b - a) * i / samples);
    if (d < bd) bd = d, best = i;
  }
  double lo = a + (b - a) * (best > 0 ? best - 1 : 0) / samples;
  double hi = a + (b - a) * (best < samples ? best + 1 : samples) / samples;
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  for (int it = 0; it < 200 && hi - lo > 1e-15 * (1.0 + std::fabs(hi)); ++it) {
    const double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    if (distance_at(pc, P, x1) < distance_at(pc, P, x2)) {
      hi = x2;
    } else {
      lo = x1;
    }
  }
  *t = 0.5 * (lo + hi);
  *dist = distance_at(pc, P, *t);
  // The search assumes a single minimum in the bracket; where there are more it can settle on a
  // worse one, so the best sample is kept as a fallback.
  if (bd < *dist) {
    *t = a + (b - a) * best / samples;
    *dist = bd;
  }
}

double occt_length(const gco::pcurve& pc, double a, double b) {
  GeomAdaptor_Curve ad(to_occt_curve(pc));
  return GCPnts_AbscissaPoint::Length(ad, a, b, 1e-12);
}

bool occt_nearest_on(const Handle(Geom_Curve)& c, const double P[3], double u0, double u1,
                     double* dist) {
  // A trimmed curve copes with periodic ranges that start below 0.
  Handle(Geom_TrimmedCurve) tc = new Geom_TrimmedCurve(c, u0, u1);
  GeomAPI_ProjectPointOnCurve proj(gp_Pnt(P[0], P[1], P[2]), tc);
  if (proj.NbPoints() < 1) return false;
  *dist = proj.LowerDistance();
  return true;
}

}  // namespace oracle
