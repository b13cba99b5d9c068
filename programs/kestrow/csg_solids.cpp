#include "programs/kestrow/csg_solids.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int wr_csg_solid_ps(gco_block*, int, std::vector<int>* bodies) {
  bodies->clear();
  progress_error("Error - CSG solids not available in this build\n");
  run_status.write_status = 1;
  return -1;
}
