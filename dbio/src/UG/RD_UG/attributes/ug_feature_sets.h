#pragma once
// NX feature sets as GCO groups: a set's group gathers the entities its features produced,
// and a nested set becomes a group that is a member of the enclosing one. Runs after the
// part's objects are in the block, since it finds their slots by NX tag.

#include <string>

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Appends member to the members of group (a slot of header type 45). 0; -1 for an id out
// of range or a slot that is no group; -1 with an INFO line for a member listed already.
int add_group_member(gco_block* block, int group_id, int member_id);

// A new GCO group at the block's count (id tag, header type 45, layer and blank state from
// props, class 'm', flag 'y', the given usage; an empty detail of `mode`), with TAG (a
// non-empty name), COLOUR and MATERIAL_NAME (a known colour; props.color -1 is unset). Its id, or -1 when the block
// cannot grow.
int add_ug_group_slot(gco_block* block, tag_t tag, const std::string& name,
                      const nx_obj_disp_props& props, bool blanked, char usage, int mode);

// Fills the group at group_id (id the set's tag, header type 45) from the set's children:
// nested sets get groups of their own (searched from search_start on, made at the count
// when none exists) and are entered in turn, other features add the slots of their body or
// objects. A set met again on its own path is reported and not entered. -1 when set is no
// feature or the slot is no group of the set; otherwise 0 (also after an NX exception,
// keeping what was added).
int process_feature_children_ug(gco_block* block, int search_start, tag_t set, int n_children,
                                const tag_t* children, int group_id);
