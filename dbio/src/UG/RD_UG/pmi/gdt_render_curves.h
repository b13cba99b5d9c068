#pragma once
// The frame lines and arcs of a rendered GD&T display instance, in the plane of its first
// text.

#include "gco/block.h"
#include "platform/nxopen/uf_types.h"

// Adds the NX curves[0..n-1] (lines and arcs) as render graphics (type 11) to the
// dimension2 in slot gco_id (the slot at the block's count, not yet adopted, is taken too),
// in the plane of its first text block. A line off the plane by more than 1 is kept with y
// and z negated when it lies on the opposite plane, else dropped; an arc of the opposite
// sense gets its angles swapped and negated; an arc tilted against the plane becomes a
// conic entity (usage 'g') in the first free slot after the dimension2, named by the
// graphic's dim_conic, and the block's count covers it. A dimension2 without a text block
// gets nothing. The status of the last NX call (-1 for a slot without a dimension2).
int add_curve_annotations_to_dim2(gco_block* block, int gco_id, int n, const tag_t* curves);
