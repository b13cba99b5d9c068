#pragma once
// The straight strokes of a cutting-plane symbol's stroked text as 3D line pcurves of the
// block, named by pcurve graphics of the symbol's dimension2.

#include "gco/block.h"
#include "gco/records/dimension2.h"

// Each line graphic of `stroked` (its first text's plane: points (x, y, origin z) times the
// text's matrix by rows) becomes a degree-1 pcurve in the next free slot from *count on
// (slots in use are passed over; *count ends past the last one) and a graphic of `target`
// (type 2, sub_type 3) naming it. Arcs are not carried over. 0, or -1 when `stroked` has no
// text or its first text no sub-text.
int add_cutting_plane_text_pcurves(gco_block* block, int* count, gco::dimension2* target,
                                   const gco::dimension2* stroked);
