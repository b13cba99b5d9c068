#pragma once
// GCO groups as NX groups: named, coloured, holding the NX objects of their members, with
// an optional composite curve of the members' curves.

#include "dbio/src/UG/session/ug_entity_dispatch.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Writes group group_id (below count) and its members through process_entity. [out] *group
// the NX group, also stored as the slot's second id. Returns the status of the last NX call;
// -1 when the slot is not a group, has no name (TAG) or NX made no group.
int wr_group_ug(const char* output_name, gco_block* block, int count, int group_id,
                tag_t* group);

// The entity writer of the dispatch.
int wr_group_ug(const ug_entity_call& call, tag_t* tag);
