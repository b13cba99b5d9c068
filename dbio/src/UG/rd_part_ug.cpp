/*
 * Refuses each NX read without looking at the arguments, so the block stays as passed.
 */
#include "dbio/src/UG/rd_part_ug.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int RD_part_UG(const char*, gco_block*, const char*) {
  progress_error("ERROR: RD_part_UG - NX reader not available in this build\n");
  run_status.read_status = 1;
  return -1;
}
