// The one-curve reader of the sweep profiles, not built yet: it reports "not available in
// this build" and reads nothing.
#include "dbio/src/UG/RD_UG/csol/nx_curve_read.h"

#include "framework/run_log.h"

int read_nx_curve(tag_t tag, gco_slot*, int* gco_type) {
  progress_error("read_nx_curve (tag %d) not available in this build\n", static_cast<int>(tag));
  if (gco_type) *gco_type = 0;
  return -1;
}
