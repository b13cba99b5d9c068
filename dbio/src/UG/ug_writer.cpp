// The NX writer is not part of this build yet: the write leg reports that and fails.
#include "dbio/src/UG/ug_writer.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int put_UG_gco_block(const char*, gco_block*) {
  run_status.write_status = 0;
  progress_error("ERROR: put_UG_gco_block - NX writer not available in this build\n");
  run_status.write_status = 1;
  return -1;
}
