#include "dbio/src/rezur/read/rezur_read_thin.h"

#include <cstdlib>
#include <set>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"

namespace {

std::set<std::string> g_warned;

int not_available(const char* routine, const char* what) {
  progress_error("%s - REZUR %s not available in this build\n", routine, what);
  run_status.read_status = 1;
  return -1;
}

// Checks that would change nothing here say once per run that they did not run.
void warn_once(const char* routine, const char* what) {
  if (!g_warned.insert(routine).second) return;
  progress_warn("Warning - %s - REZUR %s not available in this build\n", routine, what);
  run_status.read_warning = 1;
}

bool block_holds(gco_block* block, int type) {
  for (int i = 0; block && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && s.header->type == type) return true;
  }
  return false;
}

// 1 when entity n's record holds a sub-record of one of the types; the cursor is closed
// and the model realm selected afterwards.
bool entity_holds(int n, std::initializer_list<int> types) {
  int kind = classify_entity_number(n);
  int entry = n;
  if (kind == 5) {
    if (select_drawing_realm() != 0) return false;
    entry = n - first_drawing_number();
  } else if (kind != 2 && kind != 13) {
    return false;
  } else {
    select_model_realm();
  }
  bool found_any = false;
  int length = 0, status = 0;
  if (open_entity_record(entry, &length, &status) == 0 && status == 0) {
    for (int t : types) {
      int found = 0, len = 0, st = 0;
      rd_find_record_4x(-1, &found, &len, &st);
      if (rd_find_record_4x(t, &found, &len, &st) == 0) found_any = true;
    }
  }
  close_entity_record();
  select_model_realm();
  return found_any;
}

}  // namespace


int dr_create_dimension_4x(gco::dimension2**, int) { return not_available("dr_create_dimension_4x", "dimensions"); }

int read_excluded_drawings_file() {
  if (!std::getenv("QV_EXCLUDE_DRAFTS_FILE")) return 0;
  not_available("read_excluded_drawings_file", "drawing exclusion");
  return 0;
}
int excluded_drawing_count() { return 0; }
int select_drawing(int, gco_block*, int) { return 1; }
int select_view(int, gco_block*, int) {
  if (read_options.draft_mode != 1) return 1;
  not_available("select_view", "drawing selection");
  return 0;
}
int exclude_drawings(gco_block*) { return not_available("exclude_drawings", "drawing exclusion"); }
int read_drawing_4x(int, gco::drawing**) { return not_available("read_drawing_4x", "drawings"); }
int read_view_4x(int, gco::view**) { return not_available("read_view_4x", "views"); }
int build_view_visibility(gco_block* block) {
  if (block_holds(block, GCO_VIEW)) warn_once("build_view_visibility", "view visibility");
  return 0;
}
int rd_entity_vis_attrs_4x(gco_block*, int, int entity) {
  if (entity_holds(entity, {2656, 2688, 2752})) warn_once("rd_entity_vis_attrs_4x", "entity visibility");
  return 0;
}

void reset_rezur_thin_warnings() { g_warned.clear(); }
