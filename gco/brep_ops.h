#pragma once
// Whole-B-rep operations: the range of GCO ids a solid uses, marking its members, copying
// it into a compact block of its own, and marking it removed.
//
// Every id taken from a record is checked against the block before it is followed: an id
// outside the block, or a slot that does not hold the record its link names (a face link
// to an edge slot, ...), is reported through progress_error and the operation fails.

#include <vector>

#include "gco/block.h"

// [out] low, high: the smallest and largest GCO id among the solid, its faces, their
// surfaces, edges, edge curves, edge vertices and lone vertices (faces without a record
// are passed over). 0; -1 when the low end is negative, when the solid slot holds no
// B-rep or open solid, or when an id lies outside the block (reported); low and high are
// then untouched.
int get_brep_id_range(gco_block* block, int solid_id, int* low, int* high);
// Sets flags[id - offset] to 1 for every face of the solid that has a record, its surface,
// and per edge use the edge, its curve and both vertices, or the lone vertex. 0; -1 when
// the solid slot holds no B-rep solid or some id fell outside the block or the flags (the
// other ids are still marked).
int mark_brep_members(gco_block* block, int solid_id, int offset, std::vector<char>& flags);
// [out] out: a new block holding the solid in slot 0 and every entity it uses, renumbered
// 1, 2, ... in the order of their old ids (capacity 2(m + 1), count m + 1, aux -1). out
// must be empty. 0; -1 when the range fails, an entity of an unsupported type is met
// (reported) or memory runs out; out is then untouched and nothing is left allocated.
int copy_brep_block(gco_block* block, int solid_id, gco_block* out);
// Marks the solid, its faces, their surfaces, edges, edge curves and vertices removed (id
// -1); nothing is freed. 0; -1 when the slot has no header or is not of type 26 or 27, or
// when an id lies outside the block (reported; nothing is marked then).
int mark_brep_deleted(gco_block* block, int solid_id);
