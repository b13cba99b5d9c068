#pragma once
// A multiple datum ("A-B") of a GCO group of datum features.

#include "gco/block.h"

// The NX multiple datum of group group_id: its first three members' datums (written when
// they are not yet), named by their TAG texts joined with "-"; the tag is kept in the
// group's second id, and a group that has one returns it at once. The tag, or -1 (not a
// group, no members, a member's datum not written, NX's refusal: reported).
int create_gdt_multiple_datum_ug(gco_block* block, int group_id);
