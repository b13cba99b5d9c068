// Placeholders for the modelling-view writers another change brings; dropped then.

#include "dbio/src/UG/views/ug_views.h"
#include "framework/run_log.h"

tag_t create_model_view_ug(gco_block* block, int view_id, int* created, char* work_view_name) {
  if (created) *created = 0;
  if (work_view_name) work_view_name[0] = '\0';
  if (block && view_id >= 0 && view_id < block->count && block->slots[view_id].second_id > 0)
    return static_cast<tag_t>(block->slots[view_id].second_id);
  progress_error("ERROR: %s - not available in this build\n", "create_model_view_ug");
  return static_cast<tag_t>(-1);
}

int blank_pmi_from_std_views(const tag_t*, int count) {
  if (count > 0) progress_error("ERROR: %s - not available in this build\n", "blank_pmi_from_std_views");
  return 0;
}
