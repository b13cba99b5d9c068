// Edge-use uv curves by sampling, on planes and along poles.

#include "brep/faces/edge_uv_curves.h"

int create_edge_curve_on_plane(gco_block*, int, int, int, double*, gco::pcurve**) { return -1; }
int create_pole_edge_uv_line(gco_block*, int, int, int, int, double, int, double*, gco::pcurve**) {
  return -1;
}
int curve_range_from_pole(gco_block*, int, int, int, int, double, int* found, double*) {
  if (found) *found = 0;
  return -1;
}
int create_edge_curve_uv_sampled(gco_block*, int, int, int, double, double*, gco::pcurve**) {
  return -1;
}
int create_edge_curve_uv_pcurve(gco_block*, int, int, int, double, double*, gco::pcurve**) {
  return -1;
}
int project_samples_to_surface(const double*, int, gco_block*, int, double, double*, double*) {
  return -1;
}
