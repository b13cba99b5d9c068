// Facetting services reached through the hooks that facetting installs; without them
// each routine says it is not available and fails, so nothing pretends to have facetted.
#include "gco/facet_services.h"

#include "framework/run_log.h"

namespace {
facet_services_hooks installed;

int not_available(const char* routine) {
  progress_error("ERROR: %s - facetting not available in this build\n", routine);
  return -1;
}
}  // namespace

void install_facet_services(const facet_services_hooks* hooks) {
  installed = hooks ? *hooks : facet_services_hooks{};
}

int build_ogl_fsurfs(gco_slot* slots, int count, std::vector<face_facet_data>* blocks,
                     int* nblocks) {
  if (installed.build_ogl_fsurfs) return installed.build_ogl_fsurfs(slots, count, blocks, nblocks);
  return not_available("build_ogl_fsurfs");
}

int compute_solid_mass_properties(gco_slot* slots, int gco_id, double mprops[5]) {
  if (installed.compute_solid_mass_properties)
    return installed.compute_solid_mass_properties(slots, gco_id, mprops);
  return not_available("compute_solid_mass_properties");
}

int make_face_check_points(gco_slot* slots, int gco_id) {
  if (installed.make_face_check_points) return installed.make_face_check_points(slots, gco_id);
  return not_available("make_face_check_points");
}

int make_surface_check_points(gco_slot* slots, int gco_id) {
  if (installed.make_surface_check_points)
    return installed.make_surface_check_points(slots, gco_id);
  return not_available("make_surface_check_points");
}

int make_edge_check_points(gco_slot* slots, int gco_id) {
  if (installed.make_edge_check_points) return installed.make_edge_check_points(slots, gco_id);
  return not_available("make_edge_check_points");
}

int make_curve_check_points(gco_slot* slots, int gco_id) {
  if (installed.make_curve_check_points) return installed.make_curve_check_points(slots, gco_id);
  return not_available("make_curve_check_points");
}
