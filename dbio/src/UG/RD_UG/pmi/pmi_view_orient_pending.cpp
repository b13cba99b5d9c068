// Placeholders until the stroking drivers of the drafting read-back are built: they report
// and make nothing.
#include "dbio/src/UG/RD_UG/pmi/pmi_stroke_services.h"

#include "framework/run_log.h"

int RD_drafting_aid2_stroke_UG(tag_t, int, gco_slot*, int*) {
  progress_error("RD_drafting_aid2_stroke_UG not available in this build\n");
  return -2;
}

int RD_dimension2_stroke_UG(tag_t, int, gco_slot*, int*) {
  progress_error("RD_dimension2_stroke_UG not available in this build\n");
  return 1;
}
