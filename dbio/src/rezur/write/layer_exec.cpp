/*
 * Writes a comment-only text file: a fixed banner, then two lines for each listed view, or one
 * line saying that no drawing was found. The slot count is first clamped to the block, the first
 * usable drawing slot is then looked up, and its view_count limits how many view slots are listed.
 * Nothing is returned, so a failed open shows only in the run log.
 */
#include "dbio/src/rezur/write/layer_exec.h"

#include <cstdio>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"

namespace rezur_write {

namespace {

const char* const kBanner[] = {
    "*************************************************************",
    "* Corvane 2D Brundell                                       *",
    "* This REZUR execute file will echo additional              *",
    "* layers for views which in CATIA displayed FACE subordinate*",
    "* geometry that was moved to a different FACE layer in REZUR*",
    "* Note: This may reveal geometry which was not visible in   *",
    "*       CATIA views.                                        *",
    "*************************************************************",
};

// The header and the record must both be present, which lets callers cast the record right after
// this test.
bool slot_is(const gco_slot& s, int type) {
  return s.header && s.header->type == type && s.record;
}

}  // namespace

void write_layer_exec_4x(const std::string& folder, gco_block* block, int count) {
  const std::string path = folder + "/layexec";
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) {
    progress_error("Error opening %s\n", path.c_str());
    progress_error("      no layer exec file created\n");
    return;
  }
  for (const char* line : kBanner) std::fprintf(f, "%s\n", line);
  // A null block, null slots or a negative count becomes 0, so the search loop never touches the
  // block and the no-drawing line is written.
  if (!block || !block->slots || count < 0) count = 0;
  if (block && count > block->count) count = block->count;

  const gco::drawing* first = nullptr;
  for (int i = 0; i < count && !first; ++i)
    if (slot_is(block->slots[i], GCO_DRAWING)) first = static_cast<const gco::drawing*>(block->slots[i].record);
  if (!first) {
    std::fprintf(f, "no drawing gco found\n");
  } else {
    // The block's view slots in slot order, whichever drawing they are on.
    int listed = 0;
    for (int i = 0; i < count && listed < first->view_count; ++i) {
      if (!slot_is(block->slots[i], GCO_VIEW)) continue;
      const auto* v = static_cast<const gco::view*>(block->slots[i].record);
      std::fprintf(f, "* CATIA view name %s\n", v->name ? v->name : "");
      std::fprintf(f, "* no extra echoed layers required\n");
      ++listed;
    }
  }
  std::fclose(f);
}

}  // namespace rezur_write
