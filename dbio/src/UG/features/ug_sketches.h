#pragma once
// GCO sketches (type 41) as NX sketches on their plane: the text height preference from the
// first dimension (else from the size of the geometry), the sketch's curves and points
// (written first when they have no fitting NX object) added, the sketch updated and its
// constraint status reported. The work coordinate system is restored on every path.

#include <vector>

#include "dbio/src/UG/session/ug_part_steps.h"
#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Writes sketch sketch_id (below count); on success its second id holds the NX sketch. 0,
// or the status of the NX call that failed (each reported). A failure after the sketch was
// made active still ends it, so that the next sketch can start.
int build_sketch_ug(gco_block* block, int count, int sketch_id);
// [out] tags: the NX objects of the sketch's geometry in geom_ids order. An entity without
// an NX object, or whose object's type does not match its own, is written first (its usage
// 'n' for the call); one that cannot be written, or an id outside the block, is left out
// with a warning. Returns 0 (-1 for an id that is no sketch).
int collect_sketch_geometry_ug(gco_block* block, int count, int sketch_id, std::vector<tag_t>* tags);
// Character size of a sketch without dimension text: the diagonal of the box of its
// conics, strings, pcurves and edges (from min 100000, max -100000) divided by 56.
double sketch_char_size(gco_block* block, int sketch_id);
// The GCO entity type of sketch geometry of an NX type and subtype: 2 point 1, 3 line 3,
// 5 arc and 6 conic 2, 9 spline 6, 70 solid: subtype 3 edge 24, 2 face 25, else 26. Any
// other type: the warning "WARNING : Unexpected object type %d sub_type %d - cannot
// process " and 0.
int sketch_object_gco_type(int type, int subtype);
