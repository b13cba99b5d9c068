// Expression and sketch readers not built yet: each reports "not available in this build"
// and fails, reading nothing.

#include "dbio/src/UG/RD_UG/csol/extract_body_details_pending.h"

#include "framework/run_log.h"

int RD_expressions_UG(gco_slot*, int, int*) {
  progress_error("RD_expressions_UG - not available in this build\n");
  return -1;
}

int RD_sketches_UG(gco_slot*, int, int*) {
  progress_error("RD_sketches_UG - not available in this build\n");
  return -1;
}
