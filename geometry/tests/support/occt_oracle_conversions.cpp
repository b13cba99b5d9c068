/*
 * Measures a point's distance to a surface by orthogonal projection, returning 1e30 without a foot
 * so that a closeness check fails.
 */
#include "support/occt_oracle_conversions.h"

#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>

#include <cmath>
#include <vector>

namespace oracle {

double distance_to_surface(const Handle(Geom_Surface)& s, const double P[3]) {
  GeomAPI_ProjectPointOnSurf proj(gp_Pnt(P[0], P[1], P[2]), s);
  if (proj.NbPoints() < 1) return 1e30;
  return proj.LowerDistance();
}

}  // namespace oracle
