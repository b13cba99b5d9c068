#pragma once
// The slot an entity writer is handed: gco id checked against the slot count and the
// block, a header and a record present, and the GCO type expected (0: any).

#include "gco/block.h"
#include "gco/entity_header.h"

namespace rezur_write {

inline gco_slot* entity_slot_4x(gco_block* block, int gco_id, int count, int type) {
  if (!block || !block->slots || gco_id < 0 || gco_id >= count || gco_id >= block->count)
    return nullptr;
  gco_slot* s = &block->slots[gco_id];
  if (!s->header || !s->record) return nullptr;
  if (type != 0 && s->header->type != type) return nullptr;
  return s;
}

}  // namespace rezur_write
