#pragma once
// NX groups (type 15) as GCO groups: a group's members become the group's member list, nested
// NX groups groups of their own. Runs after the part's objects are in the block, since it finds
// their slots by NX tag.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Fills the GCO group at group_id (id the NX group's tag, header type 45) with the slots of the
// group's members, marking each 'g'; a member group gets a group of its own (searched from
// search_start on, made at the count when none) and is filled in turn. -1 when group is no NX
// group or the slot is no GCO group of it; otherwise 0 (also after an NX exception, keeping
// what was added).
int process_group_members_ug(gco_block* block, int search_start, tag_t group, int group_id);

// An NX object's name ("" when it has none or the query fails) and its type (0 when the
// query fails), for the group and feature-set readers' accounts.
std::string ug_name_of(tag_t tag);
int ug_type_of(tag_t tag, int* subtype);
