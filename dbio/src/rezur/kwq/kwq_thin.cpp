/*
 * Stands in for kwq passes that this build does not carry out: a call logs an error, sets the read
 * status and returns -1. The two passes for surfaces and solids do so only when the block holds an
 * entity of their kind, and otherwise return 0.
 */
#include "dbio/src/rezur/kwq/kwq_thin.h"

#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"

namespace {
int not_available(const char* routine) {
  progress_error("%s - REZUR KWQ passes not available in this build\n", routine);
  run_status.read_status = 1;
  return -1;
}
// False for a null block; slots with a negative id or no header are passed over.
bool holds(gco_block* block, bool (*want)(const entity_header*)) {
  for (int i = 0; block && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && want(s.header)) return true;
  }
  return false;
}
}  // namespace

int kwq_options_cleanup(gco_block*) { return not_available("kwq_options_cleanup"); }

int surfaces_to_open_solids(gco_block* block) {
  auto surface = [](const entity_header* h) {
    return h->subordinate == 'n' && (h->type == GCO_PSURFACE || h->type == GCO_RSURFACE);
  };
  return holds(block, surface) ? not_available("surfaces_to_open_solids") : 0;
}

int brep_wireframe_edges(gco_block* block) {
  auto solid = [](const entity_header* h) { return h->type == GCO_BSOLID || h->type == GCO_OSOLID; };
  return holds(block, solid) ? not_available("brep_wireframe_edges") : 0;
}

int kwq_read_referenced_entities(gco_block*, int, int*, int) {
  return not_available("kwq_read_referenced_entities");
}
