#pragma once
// The size dimension of a directed distance between two datums, laid out before it is
// written as GD&T.

#include "gco/block.h"

// For a linear annotation whose one text is the single directed-distance symbol (145), with
// two datums, a value and no graphics: measures the datums (point to point, curve, edge or
// face; face to face at the first face's vertices), and when the distance confirms the
// value (within 0.01) lays the text out along it, 10 off its middle, with one dimension
// line in the first sub-text's colour. 0 (also for another annotation or datum kind), or
// -1 when the geometry does not confirm it (the annotation unchanged).
int prepare_gdt_size_dimension_ug(gco_block* block, int gco_id);
