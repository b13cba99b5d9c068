/*
 * Logs that a writer routine is not available in this build and returns -1 as its failure value.
 */
#include "jt/geometry/jt_writers.h"

#include <cmath>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/slot_access.h"

int jt_writer_not_built(const char* routine, int gco_id) {
  progress_error("ERROR: %s - not available in this build (gco id %d)\n", routine, gco_id);
  return -1;
}

