#pragma once
// Groups turned into details placed by dittos, for the JT product structure: a group (type
// 45) becomes a detail (35) and a new ditto (36) with scale 1 and the identity places it; the
// former group carries "PARENT DITTO" (code 40000, flag 'u') with the ditto's gco_id. With
// tess_options.remove_axis_system_groups on, a group of nothing but axis systems (type 16)
// is dissolved instead. New dittos take slots from find_free_slot at the block's count (the
// block grows). A group met again inside its own members is reported and left a group.

#include "gco/block.h"

// Every live slot in order: the groups inside details, and top-level groups (mark 'n').
void convert_groups_to_dittos(gco_block* block);

// The member groups of a detail or group, depth first; a converted member group's ditto
// (marked 'g') takes its place in the list. Returns 1 when it has no group member, else the
// result of its last group member (0 for a dissolved one or one left a group).
int convert_member_groups(gco_block* block, int detail);

// With the setting on, a group of only axis systems: its members take its place (the first
// at `position` in the parent's list, the others at the end); with no parent or a top-level
// parent they become top level instead, and the parent's list drops the group. Its slot is
// cleared. Returns 1 when dissolved, else 0.
int dissolve_axis_group(gco_block* block, int group, int parent, int position);

// 1 when every member of the group that has a header is an axis system, or it has none.
int group_has_only_axis_systems(gco_block* block, int group);

// The ditto for group g (mark: 'n' top level, 'g' a member): its TAG is g's (or "UNKNOWN"),
// g gets PARENT DITTO and becomes a detail. Returns the ditto's gco_id; -1 when the ditto
// cannot be made (g still becomes a detail).
int make_group_ditto(gco_block* block, int group, char mark);
