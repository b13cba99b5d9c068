// Routines of the reader not built yet: each reports "not available in this build" and fails.

#include "dbio/src/UG/RD_UG/ug_curve_records_pending.h"

#include "framework/run_log.h"

int set_material_name_attr(gco_block*, int, const char*, int) {
  progress_error("set_material_name_attr not available in this build\n");
  return -1;
}

void log_processed_ug_entity(tag_t, int, const char*, int, int) {
  progress_error("log_processed_ug_entity not available in this build\n");
}
