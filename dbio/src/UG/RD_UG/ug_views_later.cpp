/*
 * Each of the three view queries logs its own name as not available in this build and returns -1,
 * leaving its arguments untouched.
 */
#include "dbio/src/UG/RD_UG/ug_views_later.h"

#include "framework/run_log.h"

namespace {

int not_built(const char* name) {
  progress_error("ERROR: %s - not available in this build\n", name);
  return -1;
}

}  // namespace

int get_visible_layers_in_3d_views(tag_t, int[257]) {
  return not_built("get_visible_layers_in_3d_views");
}

int is_a_std_view(tag_t, const char*, int) { return not_built("is_a_std_view"); }

int is_a_section_view(tag_t) { return not_built("is_a_section_view"); }
