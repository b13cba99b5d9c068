/*
 * Asks Open CASCADE for the closest point on a surface, over its full extent or inside a parameter
 * box, and builds random NURBS height fields to project onto. Both searches write their outputs
 * only on success, so a caller must test the result first.
 */
#include "occt_oracle_projection.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <gp_Pnt.hxx>

#include <vector>

#include "occt_oracle.h"

namespace oracle {
bool occt_nearest(const Handle(Geom_Surface)& s, const double P[3], double* dist, double* u,
                  double* v) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(P[0], P[1], P[2]), s);
  // A finished projection can still hold no extremum, and LowerDistance raises in that case, so
  // both conditions are tested before it is read.
  if (!proj.IsDone() || proj.NbPoints() < 1) return false;
  *dist = proj.LowerDistance();
  proj.LowerDistanceParameters(*u, *v);
  return true;
}

bool occt_nearest_in(const Handle(Geom_Surface)& s, const double P[3], double u0, double u1,
                     double v0, double v1, double* dist, double* u, double* v) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(P[0], P[1], P[2]), s, u0, u1, v0, v1);
  if (!proj.IsDone() || proj.NbPoints() < 1) return false;
  *dist = proj.LowerDistance();
  proj.LowerDistanceParameters(*u, *v);
  return true;
}

gco::psurface* height_field_psurface(std::mt19937& rng, int pu, int pv, int ncols, int nrows,
                                     double amp, bool rational, bool repeats) {
  std::uniform_real_distribution<double> z(-1.0, 1.0), w(0.5, 2.0);
  std::vector<double> xyzw;
  for (int r = 0; r < nrows; ++r)
    for (int c = 0; c < ncols; ++c) {
      xyzw.push_back(c);
      xyzw.push_back(r);
      xyzw.push_back(amp * z(rng));
      // The weight is drawn only for rational nets, so with one seed the flag also changes the
      // later heights and the state rng has when the knots are drawn.
      xyzw.push_back(rational ? w(rng) : 1.0);
    }
  const std::vector<double> uk = random_stored_knots(rng, pu, ncols, 0.0, 1.0, repeats);
  const std::vector<double> vk = random_stored_knots(rng, pv, nrows, 0.0, 2.0, repeats);
  const double origin[3] = {0.5, -0.25, 1.0};
  return make_psurface('n', pu, pv, ncols, nrows, xyzw, uk, vk, origin, rational ? 1 : 0);
}
}  // namespace oracle
