#pragma once
// The structure-only read of an NX assembly: every component part becomes a detail whose
// members are the dittos of its own components, every shown component instance a ditto,
// and no geometry is read. The parts met are kept in ug_read_state.struct_part.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The reference set a ditto's instance uses (text attribute, 'k').
constexpr int ATTR_CODE_INSTANCE_REFSET = 445625;

// Expands part occurrence `part_occ` (the root passes ug_read_state.root_part_occ with an
// empty refset_name; a component the refset_name of its struct_part record): first a
// struct_part record per new (part, reference set) among its children, each expanded in
// turn; then one ditto per shown child at *used (slot id the child occurrence, usage 'n');
// then, unless part_occ is the root's, the detail of this part at *used (slot id the part
// tag, members its own dittos, now 'g'). *used is the next free gco id and grows by one per
// entity made; the block's count follows it and a full block grows (by QVL_SET_SIZE's
// digits beyond need, else 500). 0; -1 when a record cannot be made, a sub-part failed or
// the block cannot grow (what was made stays; the read-error flag is set).
int process_assembly_struct(tag_t part_occ, gco_block* block, int* used, const char* refset_name);
