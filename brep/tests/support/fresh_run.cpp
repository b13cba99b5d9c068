/*
 * Puts state shared between tests back to its start, the facet variant adding the edge processing
 * state.
 */
#include "support/fresh_run.h"

#include "brep/facet/edge_processing.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace freshrun {

void reset_run() {
  reset_run_state();
  reset_options();
  reset_progress_log();
}

void reset_facet_run() {
  reset_run();
  reset_edge_processing_state();
}

}  // namespace freshrun
