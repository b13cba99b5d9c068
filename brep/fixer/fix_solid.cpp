#include "brep/fixer/fix_solid.h"

#include "framework/run_log.h"
#include "gco/slot_access.h"

int fix_solid(gco_block* block, int solid, double heal_tol, double fix_tol) {
  (void)heal_tol;
  (void)fix_tol;
  const int type = gco_slot_type(block, solid);
  if (type != GCO_BSOLID && type != GCO_OSOLID) return -1;
  progress_error("Solid fixer not available in this build\n");
  return -1;
}
