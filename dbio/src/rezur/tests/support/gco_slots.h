#pragma once
// Test-only: GCO blocks built slot by slot as the reader's passes find them. Header-only.

#include "gco/block.h"
#include "gco/entity_header.h"

namespace rezur_test {

// [in/out] block gains a slot of GCO id `id` holding `record` (the block's from here) under a
// new 600 header of type, layer, realm and subordinate mark, status and visibility 'y'.
// Returns the slot's index, or -1 when the block cannot grow (block and record untouched).
inline int append_test_slot(gco_block* block, int id, int type, void* record, int layer, char realm,
                            char subordinate) {
  if (block->count >= block->capacity && grow_gco_block(block, 32) != 0) return -1;
  const int at = block->count;
  gco_slot& s = block->slots[at];
  s = gco_slot();
  s.id = id;
  s.header = create_entity_header(600, type, layer, realm, 'y', 'y', subordinate);
  s.record = record;
  block->count = at + 1;
  return at;
}

}  // namespace rezur_test
