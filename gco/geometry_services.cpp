// Geometry services reached through the hooks that the geometry layer installs.
#include "gco/geometry_services.h"

#include "framework/run_log.h"

namespace {
geometry_services_hooks installed;

int not_available(const char* routine) {
  progress_error("ERROR: %s - geometry service not available in this build\n", routine);
  return -1;
}
}  // namespace

void install_geometry_services(const geometry_services_hooks* hooks) {
  installed = hooks ? *hooks : geometry_services_hooks{};
}

int get_block_extents(gco_slot* slots, int count, char realm, int owner, double box[6]) {
  if (installed.get_block_extents) return installed.get_block_extents(slots, count, realm, owner, box);
  return not_available("get_block_extents");
}

int get_curve_end_points(gco_block* block, int gco_id, double ends[6]) {
  if (installed.get_curve_end_points) return installed.get_curve_end_points(block, gco_id, ends);
  return not_available("get_curve_end_points");
}

int eval_surface_point_normal(const double point[3], gco_block* block, int surface_id,
                              double tol, int flags, double foot[3], double uv[2]) {
  if (installed.eval_surface_point_normal)
    return installed.eval_surface_point_normal(point, block, surface_id, tol, flags, foot, uv);
  return not_available("eval_surface_point_normal");
}

int get_material_property_attr(gco_block* block, int gco_id, double* value, int code) {
  if (installed.get_material_property_attr)
    return installed.get_material_property_attr(block, gco_id, value, code);
  return not_available("get_material_property_attr");
}

int set_material_property_attr(gco_block* block, int gco_id, int first, double value, int code) {
  if (installed.set_material_property_attr)
    return installed.set_material_property_attr(block, gco_id, first, value, code);
  return not_available("set_material_property_attr");
}

void colour_brep_parts(gco_block* block, int solid_id, int system, int number) {
  if (installed.colour_brep_parts) {
    installed.colour_brep_parts(block, solid_id, system, number);
    return;
  }
  not_available("colour_brep_parts");
}
