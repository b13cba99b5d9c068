#pragma once
// The recursive read of an NX assembly: each part (per reference set) into a detail, each
// instance into a ditto of it.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Reads part `part_file` (occurrence `part_occ`, parent or own tag `parent_tag`) and its
// components under reference set `refset_name` and arrangement `arrangement_name` /
// `arrangement_tag` (null and 0: none) from slot *used on; *slots may be replaced when the
// array grows (*capacity with it). 0, or -1 when the part (or a step that stops it) failed.
int process_assembly_tag(const char* part_file, tag_t part_occ, tag_t parent_tag, int* capacity,
                         gco_slot** slots, int* used, const char* refset_name,
                         const char* arrangement_name, tag_t arrangement_tag);
