#pragma once
// The structure-only read of an assembly: one detail per part (and reference set), one ditto
// per instance; and the listing of the read's part structure.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Expands part occurrence `part_occ` into details and dittos from slot *used on (*used grows
// by one per entity made); *slots may be replaced when the array grows (*capacity with it).
// `refset_name`: the reference set the part's record was made under ("" at the root).
// 0, or -1 on failure.
int process_assembly_struct(tag_t part_occ, int* capacity, gco_slot** slots, int* used,
                            const char* refset_name);
// The part structure list on the debug printer (" Part struc" ... " End Part struc").
void print_part_struc();
