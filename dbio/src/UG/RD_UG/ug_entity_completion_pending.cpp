// Routines of other read-leg pieces not built yet: each reports "not available in this build"
// and fails, changing nothing it would have made.

#include "dbio/src/UG/RD_UG/ug_entity_completion_pending.h"

#include <cstring>
#include <string>

#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

int add_ug_array_attribute(gco_block*, int, nx_attr_info* info, nx_attr_iterator* iterator,
                           tag_t) {
  progress_error("add_ug_array_attribute - not available in this build\n");
  // The caller expects the next attribute in hand: pass over the rest of this array.
  const std::string title = info->title ? info->title : "";
  UF_ATTR_free_user_attribute_info_strings(info);
  *info = nx_attr_info{};
  int found = 0;
  while (UF_ATTR_get_next_user_attribute(iterator, info, &found) == 0 && found) {
    if (!info->is_array || !info->title || title != info->title) return -1;
    UF_ATTR_free_user_attribute_info_strings(info);
    *info = nx_attr_info{};
  }
  UF_ATTR_free_user_attribute_info_strings(info);
  *info = nx_attr_info{};
  return -1;
}

int get_pmi_region_data(tag_t, gco_block*) {
  progress_error("get_pmi_region_data - not available in this build\n");
  return -1;
}

int put_dim2_text_extents(tag_t, gco_block*, int) {
  progress_error("put_dim2_text_extents - not available in this build\n");
  return -1;
}
