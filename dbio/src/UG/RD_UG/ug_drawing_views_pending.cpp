// Placeholder until the per-view visibility readers of model views are built.
#include "dbio/src/UG/RD_UG/ug_drawing_views.h"

#include "framework/run_log.h"

int is_publish_for_disclosure(tag_t) {
  progress_error("is_publish_for_disclosure not available in this build\n");
  return -1;
}
