/*
 * Dispatches on the generator's type code, casts its untyped curve pointer to the matching record
 * and lets that curve's projection fill the outputs; every non-zero result becomes -1.
 */
#include "geometry/surfaces/curve_record_projection.h"

#include "geometry/curves/curve_projection.h"

int project_point_to_generator(const gco::generator* g, const double point[3], double foot[3],
                               double* param, double* dist) {
  if (!g || !g->curve) return -1;
  // The code must agree with the record really held, since the static_casts below check nothing.
  switch (g->curve_type) {
    case GCO_CONIC:
      return project_point_to_conic(static_cast<const gco::conic*>(g->curve), point, foot, param,
                                    dist) == 0 ? 0 : -1;
    case GCO_STRING:
      return project_point_to_string(static_cast<const gco::string*>(g->curve), point, foot,
                                     param, dist) == 0 ? 0 : -1;
    case GCO_PCURVE:
      return project_point_to_pcurve(static_cast<gco::pcurve*>(g->curve), point, foot, param,
                                     dist) == 0 ? 0 : -1;
    default:
      return -1;
  }
}
