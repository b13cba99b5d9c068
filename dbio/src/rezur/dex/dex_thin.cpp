/*
 * Refuses every lookup with -1, sets the read status, and logs the number unless quiet.
 */
#include "dbio/src/rezur/dex/dex_thin.h"

#include "framework/run_log.h"
#include "framework/run_state.h"

int find_parametric_entity(int n, int*, int*, int quiet) {
  if (!quiet)
    progress_error("find_parametric_entity - REZUR Data Exchange data not available in this build (miptr %d)\n", n);
  run_status.read_status = 1;
  return -1;
}
