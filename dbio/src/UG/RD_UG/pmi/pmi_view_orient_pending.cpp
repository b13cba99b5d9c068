// Placeholder until the dimension stroker of the drafting read-back is built: it reports and
// makes nothing.
#include "dbio/src/UG/RD_UG/pmi/pmi_stroke_services.h"

#include "framework/run_log.h"

int RD_dimension2_stroke_UG(tag_t, int, gco_slot*, int*) {
  progress_error("RD_dimension2_stroke_UG not available in this build\n");
  return 1;
}
