// Facetting services reached through the hooks that facetting installs; without them
// each routine says it is not available and fails, so nothing pretends to have facetted.
#include "gco/facet_services.h"

#include "framework/run_log.h"

namespace {
// Every member is null until something is installed; the services look here on each call, so a new
// set takes effect at once.
facet_services_hooks installed;

// Returns -1 so that a service can report and fail in one return statement.
int not_available(const char* routine) {
  progress_error("ERROR: %s - facetting not available in this build\n", routine);
  return -1;
}

// Facetting is never handed an id that does not name a slot of the block.
bool id_in_block(gco_block* block, int gco_id, const char* routine) {
  // Callers run this before looking at their hook, so a bad id is reported as such even when no
  // facetting is installed.
  if (gco_slot_at(block, gco_id)) return true;
  progress_error("ERROR: %s - gco id %d is not in the block\n", routine, gco_id);
  return false;
}
}  // namespace

void install_facet_services(const facet_services_hooks* hooks) {
  // The whole set is replaced, not merged: a member left null in the new set drops the routine
  // installed before it.
  installed = hooks ? *hooks : facet_services_hooks{};
}

int build_ogl_fsurfs(gco_block* block, std::vector<face_facet_data>* blocks, int* nblocks) {
  // There is no id to look up here, so the block itself is checked; null slots are accepted when
  // the count is 0.
  if (!block || !blocks || !nblocks || block->count < 0 || (block->count > 0 && !block->slots)) {
    progress_error("ERROR: build_ogl_fsurfs - no block\n");
    return -1;
  }
  if (installed.build_ogl_fsurfs) return installed.build_ogl_fsurfs(block, blocks, nblocks);
  return not_available("build_ogl_fsurfs");
}

int compute_solid_mass_properties(gco_block* block, int gco_id, double mprops[5]) {
  // A null mprops fails first and without a message; only the id check writes to the log.
  if (!mprops || !id_in_block(block, gco_id, "compute_solid_mass_properties")) return -1;
  if (installed.compute_solid_mass_properties)
    return installed.compute_solid_mass_properties(block, gco_id, mprops);
  return not_available("compute_solid_mass_properties");
}

int make_face_check_points(gco_block* block, int gco_id) {
  // This checks only that the id names a slot, not that the slot holds a face.
  if (!id_in_block(block, gco_id, "make_face_check_points")) return -1;
  if (installed.make_face_check_points) return installed.make_face_check_points(block, gco_id);
  return not_available("make_face_check_points");
}

int make_surface_check_points(gco_block* block, int gco_id) {
  if (!id_in_block(block, gco_id, "make_surface_check_points")) return -1;
  // The installed routine's result is passed on unchanged.
  if (installed.make_surface_check_points)
    return installed.make_surface_check_points(block, gco_id);
  return not_available("make_surface_check_points");
}

int make_edge_check_points(gco_block* block, int gco_id) {
  if (!id_in_block(block, gco_id, "make_edge_check_points")) return -1;
  // The result may be a failure code other than -1, so callers should compare with 0.
  if (installed.make_edge_check_points) return installed.make_edge_check_points(block, gco_id);
  return not_available("make_edge_check_points");
}

int make_curve_check_points(gco_block* block, int gco_id) {
  if (!id_in_block(block, gco_id, "make_curve_check_points")) return -1;
  // The kind of curve is not checked before the hook is called.
  if (installed.make_curve_check_points) return installed.make_curve_check_points(block, gco_id);
  return not_available("make_curve_check_points");
}
