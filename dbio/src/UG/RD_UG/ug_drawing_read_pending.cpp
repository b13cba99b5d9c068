// Placeholder until the dimension reader is built: it reports and makes nothing.
#include "dbio/src/UG/RD_UG/ug_drawing_read_pending.h"

#include "framework/run_log.h"

int RD_dimension2_UG(tag_t, gco_slot*, int*) {
  progress_error("RD_dimension2_UG not available in this build\n");
  return -1;
}
