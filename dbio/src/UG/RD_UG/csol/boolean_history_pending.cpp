// Placeholder until the reader core keeps its list of EXTRACT_BODY features.

#include "dbio/src/UG/RD_UG/csol/boolean_history.h"
#include "framework/run_log.h"

int locate_extract_body_target(feat_struc*, int current) {
  progress_error("ERROR : locate_extract_body_target (feat %d) not available in this build\n", current);
  return 0;
}
