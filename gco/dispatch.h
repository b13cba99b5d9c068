#pragma once
// Copy and free of an entity record by its type, through one table.

#include "gco/block.h"

// Releases the record of the slot through its type's free routine; nothing when the slot
// has no header or no record, or the type has no free routine.
void free_gco_data(gco_slot* slots, int gco_id);
// Deep copy of a slot (ids, header, relations, attributes, record) into another slot,
// which the caller gives empty. 0, or -1 (run-log error) when the type is unsupported or
// any part of the copy failed; the destination slot is then not touched.
int copy_gco_data(gco_slot* src_slots, int src_id, gco_slot* dst_slots, int dst_id);
// The same with the source a block, for a src_id read from a record: -1 (run-log error) as
// well when src_id is not a slot of the block (gco_slot_at); the destination is not touched.
int copy_gco_data(gco_block* src, int src_id, gco_slot* dst_slots, int dst_id);
