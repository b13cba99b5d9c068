// Edge-use uv curve dispatch, strings and pole snapping.

#include "brep/faces/edge_uv_curves.h"

int create_edge_curve_uv(gco_block*, int, int, int, double, double*, gco::pcurve**) { return -1; }
int create_edge_curve_uv_alt(gco_block*, int, int, int, double*, gco::pcurve**) { return -1; }
int create_edge_curve_uv_string(gco_block*, int, int, int, double*, gco::pcurve**) { return -1; }
int fix_edge_curve_ends_uv(gco_block*, int, int, int, double, double, double*, gco::pcurve**) {
  return -1;
}
