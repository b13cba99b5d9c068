// Placeholders until the 3D-view pass lands: each reports that it is not
// available and fails.

#include "dbio/src/UG/RD_UG/ug_read_gco_pending.h"

#include "framework/run_log.h"

namespace {

int missing(const char* routine) {
  progress_error("ERROR : %s not available in this build\n", routine);
  return -1;
}

}  // namespace

int process_3d_view_dep_ents(gco_block*, int, int) { return missing("process_3d_view_dep_ents"); }

int print_view_vis_bitmask(gco_block*, int) { return missing("print_view_vis_bitmask"); }
