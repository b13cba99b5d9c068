#pragma once
// NX feature sets and NX groups of a part as GCO groups (entity type 45), and the end of the
// NX session. Runs after the part's objects are in the block: the member readers find their
// slots by NX tag.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// One GCO group per top-level feature set (an FSET feature without parents) and per NX group
// owned by no other group, slot id the set's or group's tag, members read by the set and group
// readers; a group slot met again (from the block's count at entry on) is reused. Writes an
// account of every feature, set, child and member to the debug log. Always 0: an NX exception
// is reported on standard output, keeping the groups made before it.
int get_feature_set_info(gco_block* block, tag_t part);

// Ends the NX Open session: NX's code.
int terminate_ug();
