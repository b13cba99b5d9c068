// B-rep check and repair services reached through the hooks that subsystem installs;
// without them analysis and simplification say they are not available and fail, so
// nothing pretends to have checked a solid.
#include "gco/check_services.h"

#include "framework/run_log.h"
#include "gco/brep_ops.h"

namespace {
check_services_hooks installed;

int not_available(const char* routine) {
  progress_error("ERROR: %s - B-rep checking not available in this build\n", routine);
  return -1;
}
}  // namespace

void install_check_services(const check_services_hooks* hooks) {
  installed = hooks ? *hooks : check_services_hooks{};
}

int analyse_gco_block(gco_block* block, double width_tol, int gco_id) {
  if (installed.analyse_gco_block) return installed.analyse_gco_block(block, width_tol, gco_id);
  return not_available("analyse_gco_block");
}

int simplify_gco_block(gco_block* block, double face_tol, double edge_tol) {
  if (installed.simplify_gco_block) return installed.simplify_gco_block(block, face_tol, edge_tol);
  return not_available("simplify_gco_block");
}

int get_solid_max_id(gco_block* block, int solid_id) {
  gco_slot* s = gco_slot_at(block, solid_id);
  if (!s) return -1;
  // Callers size id tables with this value, so the solid's own id counts too: a solid
  // stored before its members is the usual case, but not the only one.
  std::vector<char> used((size_t)block->count, 0);
  if (mark_brep_members(block, solid_id, 0, used) != 0) return -1;
  for (int id = block->count - 1; id > solid_id; --id)
    if (used[(size_t)id]) return id;
  return solid_id;
}
