/*
 * Logs that pipeline naming is unavailable, sets run_status.read_status to 1 and returns -1, never
 * touching the block.
 */
#include "dbio/src/rezur/routed/routed_thin.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
int not_available(const char* routine) {
  progress_error("%s - REZUR routed systems not available in this build\n", routine);
  run_status.read_status = 1;
  return -1;
}
}  // namespace

int name_routed_pipelines(gco_block*) { return not_available("name_routed_pipelines"); }
