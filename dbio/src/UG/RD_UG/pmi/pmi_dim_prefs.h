#pragma once
// How an NX dimension's values are shown, read from its display preferences into the
// appearance of a dimension2; and the ordering of text lines by height.

#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_drafting.h"
#include "platform/nxopen/uf_types.h"

// Fills `appearance` (which must exist; its value blocks are made when absent) from the
// dimension's preferences: ANSI, bracketed duals placed by the dual method (none for 5 or an
// unknown method, the latter warned), both value blocks, presentation, folding and text
// position 0. When NX cannot give the preferences, those of the last successful ask are used.
// 0; -1 for a null appearance, or value blocks that cannot be made.
int set_dim2_appearance_ug(tag_t dimension, gco::dim2_appearance* appearance);

// Fills the first (which 1) or dual (2) value block from the preferences last read: value
// style, precisions, denominator, angle style, separator, trailing zeros, tolerance display,
// type and site, units ("MM" or "IN"); values it cannot map are warned and defaulted.
void set_dim2_value_format_ug(int which, gco::dim2_value_block* block);

// Orders values[0..n-1] descending, indices moved with them; equal values keep their order.
// n.
int sort_values_descending(double* values, int* indices, int n);

// Writes NX's description of a dimension to the run log (debug class): the counts, then its
// texts (look, origin, rows), line parts (segments) with the associated objects, arcs, and the
// arrows of types 1 to 6. Counts are bounded by the arrays given (a null array lists none).
void dump_ug_dim_info(const nx_drf_dim_info* info);
