// The NX group member reader comes with the view and attribute services of the read.

#include "dbio/src/UG/RD_UG/ug_feature_set_info.h"
#include "framework/run_log.h"

int RD_group_UG(gco_block*, int, tag_t, int) {
  progress_error("ERROR : RD_group_UG not available in this build\n");
  return -1;
}
