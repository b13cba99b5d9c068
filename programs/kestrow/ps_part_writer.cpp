#include "programs/kestrow/ps_part_writer.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int put_ps_gco_block(const char*, gco_slot**, int*) {
  progress_error("ERROR: put_ps_gco_block - Parasolid part writing not available in this build\n");
  run_status.write_status = 1;
  return -1;
}
