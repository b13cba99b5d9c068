// Placeholder until the reader core keeps its list of promoted bodies.

#include "dbio/src/UG/RD_UG/ug_detail_members_pending.h"
#include "framework/run_log.h"

int is_promoted_parent_body(tag_t tag) {
  progress_error("ERROR : is_promoted_parent_body (tag %d) not available in this build\n", static_cast<int>(tag));
  return 0;
}
