#include "geometry/surface_services_pending.h"

#include "framework/run_log.h"

namespace {
int not_available(const char* name) {
  progress_error("%s: not available in this build\n", name);
  return -1;
}
}  // namespace

int conic_to_cubic_pcurve(const gco::conic*, gco::pcurve**) {
  return not_available("conic_to_cubic_pcurve");
}
int psurface_align_axis_to_poles(gco::psurface*, double, int, int, double*, double*,
                                 const double*) {
  return not_available("psurface_align_axis_to_poles");
}
int psurface_general_to_plane(const gco::psurface*, gco::plane**, double) {
  return not_available("psurface_general_to_plane");
}
int uv_pcurve_to_3d_fit(gco::pcurve*, gco_slot*, double, gco::pcurve**) {
  return not_available("uv_pcurve_to_3d_fit");
}
int generate_face_edge_data_unit(gco_block*, int) {
  return not_available("generate_face_edge_data_unit");
}
int reverse_face(gco::face**) { return not_available("reverse_face"); }
