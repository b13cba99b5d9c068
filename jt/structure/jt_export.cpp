#include "jt/structure/jt_export.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int put_gco_block_dmtk(const char* output_name, gco_block*) {
  progress_error("ERROR: put_gco_block_dmtk - JT structure writer not available in this build (%s)\n",
                 output_name ? output_name : "");
  run_status.write_status = 1;
  return -1;
}
