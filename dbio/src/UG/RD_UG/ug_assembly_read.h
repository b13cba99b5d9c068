#pragma once
// The recursive read of an NX assembly: every component part is read once per reference set
// (and, with unique_occ, per part occurrence) into a GCO detail, its instances become
// dittos of it, and the input part's own entities stay standalone.

#include <string>

#include "dbio/src/UG/RD_UG/csol/part_structure.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// The routines the traversal reaches through these pointers (tests stand in for them): the
// per-object read of a part, the detail lookup of a component's ditto and the copy of a
// solid read for another reference set.
// The per-part read and the solid copy on a part's slots (read_ug_gco, copy_repeated_solid
// through a block over them; the copy may grow the array).
int read_part_objects(int capacity, gco_slot* items, int* top, tag_t* tags, int count, const char* part_name);
int copy_part_solid(const char* part_file, const char* refset_name, tag_t body, gco_slot** slots, int* count,
                    int* capacity);

struct ug_assembly_read_hooks_rec {
  int (*read_objects)(int capacity, gco_slot* items, int* top, tag_t* tags, int count,
                      const char* part_name) = read_part_objects;
  int (*find_detail)(const char* part_name, tag_t part_occ, const char* refset_name,
                     int* detail_id) = find_ditto_detail;
  int (*copy_solid)(const char* part_file, const char* refset_name, tag_t body, gco_slot** slots,
                    int* count, int* capacity) = copy_part_solid;
};
extern ug_assembly_read_hooks_rec ug_assembly_read_hooks;

// Reads part_file (expanded as part occurrence part_occ; parent_tag is the input part's tag
// for the input part, else the instance's parent part) and, depth first, its components:
// children's details first, then this part's selected objects from *used on, then the
// dittos of its components, then (for a component) its detail. The slot array grows (and
// may move) when the part needs more room than is free. refset_name: the reference set the
// part is read through ("None" for none); arrangement_name and arrangement_tag: the
// arrangement to apply (null and 0 for none). 0, or -1 when this part or a step that stops
// it failed (a component's failure is reported and the others are read).
int process_assembly_tag(const char* part_file, tag_t part_occ, tag_t parent_tag, int* capacity,
                         gco_slot** slots, int* used, const char* refset_name,
                         const char* arrangement_name, tag_t arrangement_tag);
