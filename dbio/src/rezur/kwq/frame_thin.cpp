/*
 * Defines the same functions as frame_definitions.cpp with no parsing or matching behind them, so
 * a program can link only one of the two. The matchers and the view mapping log an error and
 * return -1 without touching their arguments.
 */
#include "dbio/src/rezur/kwq/frame_thin.h"

#include <cstdlib>

#include "framework/run_log.h"
#include "framework/run_state.h"

int rd_frame_defn_file(std::vector<frame_definition>& defs) {
  defs.clear();
  const char* file = std::getenv("QV_FRAME_DEFN_FILE");
  if (!file || !*file) {
    progress_error("QV_FRAME_DEFN_FILE not set - no frame definitions available\n");
    return -2;
  }
  // Reached only when the variable names a file. It is never opened: the caller gets an empty
  // list, -1 and the read status set, while an unset variable gives -2.
  progress_error("rd_frame_defn_file - frame definition files not available in this build\n");
  run_status.read_status = 1;
  return -1;
}

void free_frame_defns(std::vector<frame_definition>& defs) { defs.clear(); }

int match_frame_text(frame_text&, const gco::dimension2*, int, double*, double) {
  progress_error("match_frame_text - frame matching not available in this build\n");
  return -1;
}

int match_frame_line(const frame_line&, const gco::string*, const double*, double) {
  progress_error("match_frame_line - frame matching not available in this build\n");
  return -1;
}

int match_frame_conic(const frame_conic&, const gco::conic*, const double*, double) {
  progress_error("match_frame_conic - frame matching not available in this build\n");
  return -1;
}

int view_model_to_drawing(const gco::view*, const double*, double*, double*) {
  progress_error("view_model_to_drawing - view mapping not available in this build\n");
  return -1;
}
