// Alternate uv-curve methods.

#include "brep/faces/edge_uv_curves.h"

int create_edge_curve_uv_conic_alt(gco_block*, int, int, int, double*, gco::pcurve**) { return -1; }
int create_edge_curve_uv_pcurve_alt(gco_block*, int, int, int, double*, gco::pcurve**) { return -1; }
int project_edge_curve_uv(gco_block*, int, int, int, double*, gco::pcurve**) { return -1; }
int force_fit_and_report(gco_block*, int, int, const double*, const double*, const double*,
                         const double*, const double*, int, int, double, int, int, gco::pcurve**,
                         const int*) {
  return -1;
}
