#pragma once
// Slots the routed passes append to a model block: room on demand and one placement with
// one cleanup, so a half-made entity never stays in the block.

#include <cstdint>
#include <vector>

#include "gco/block.h"

// Room for need more slots; grows the block by grow (the growth request, at least need)
// when there is less. Returns true; false after "Memory allocation error\n" (block
// unchanged).
bool routed_room_for(gco_block* block, int need, int grow);

// Places an entity of the type in slot `count` (the caller made room) with the slot id and
// the header, record and attributes given (each may be null; the block owns what it keeps).
// Returns the new gco id; -1 after "Memory allocation error\n" when header or record is
// missing: then all that was given is freed and the slot is left empty and not counted.
int append_routed_entity(gco_block* block, int type, int slot_id, entity_header* header, void* record,
                         attributes* attrs);

// A detail of members (slot id 0, header (600, 35, layer, 'm', 'n', 'y', 'g'), no attributes)
// through append_routed_entity, the caller having made room. Returns its gco id or -1.
int append_routed_detail(gco_block* block, int layer, const std::vector<int32_t>& members);

// A ditto of detail at scale 1 and identity placement (slot id 0, header (600, 36, layer,
// 'm', 'n', 'y', mark), no attributes), the caller having made room. Returns its gco id or -1.
int append_routed_ditto(gco_block* block, int layer, char mark, int detail);
