/*
 * Returns 0 when figure reading is off or the block holds no ditto; otherwise it logs an error,
 * sets the read status and returns -1.
 */
#include "dbio/src/rezur/figures/figure_passes_thin.h"

#include "framework/options.h"
#include "gco/entity_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
int not_available(const char* routine) {
  progress_error("%s - REZUR figure passes not available in this build\n", routine);
  run_status.read_status = 1;
  return -1;
}
}  // namespace

int find_and_read_nfig_parts(gco_block* block, const int*) {
  if (read_options.fig_read != 1) return 0;
  for (int i = 0; block && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    // Slots with a negative id or no header are passed over.
    if (s.id >= 0 && s.header && s.header->type == GCO_DITTO) return not_available("find_and_read_nfig_parts");
  }
  return 0;
}
