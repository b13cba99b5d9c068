// Placeholder until the trim-sheet reader is built. It abandons the body's history (-99) so
// that it is read through Parasolid, never rebuilt without the feature.

#include "dbio/src/UG/RD_UG/csol/csg_dispatch_pending.h"

#include "framework/run_log.h"

int process_trim_sheet_feature(tag_t tag, int, int, feat_struc*, int, gco_slot*, int*, int, int*, int, int*) {
  progress_error("ERROR : %s (feature %d) not available in this build\n", "process_trim_sheet_feature",
                 static_cast<int>(tag));
  return -99;
}
