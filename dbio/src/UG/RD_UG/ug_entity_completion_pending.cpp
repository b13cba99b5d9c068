// Routines of other read-leg pieces not built yet: each reports "not available in this build"
// and fails, changing nothing it would have made.

#include "dbio/src/UG/RD_UG/ug_entity_completion_pending.h"

#include "framework/run_log.h"

int put_dim2_text_extents(tag_t, gco_block*, int) {
  progress_error("put_dim2_text_extents - not available in this build\n");
  return -1;
}
