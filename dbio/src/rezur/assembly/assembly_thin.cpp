/*
 * Refuses every item-name check with a run-log error, the read error flag and -1.
 */
#include "dbio/src/rezur/assembly/assembly_thin.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int check_item_name_convention(std::string&) {
  progress_error("check_item_name_convention - REZUR assemblies not available in this build\n");
  run_status.read_status = 1;
  return -1;
}
