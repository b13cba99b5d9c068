#pragma once
// What a dimension2 holds, counted for the dimension writers' choice of route and for the
// NX reader's read-back. The record is only read.

#include "gco/records/dimension2.h"

// [out] leaders: leader lines (graphic type 2, sub_type 0) of non-zero length and every
// leader pcurve (sub_type 3); frames: frame and separator lines (types 4 and 6, sub_type
// 0) of any length; dim_lines: dimension lines (type 0, sub_type 0) of non-zero length;
// others: frame and separator graphics that are not lines and every graphic of another
// type. A line is of zero length when both its x and its y differ by less than 1e-6.
// Null graphics are passed over. All four are 0 first; returns 0.
int count_dim_graphics(const gco::dimension2* dim, int* leaders, int* frames, int* dim_lines,
                       int* others);

// 1 when some text block is a dimension value (text_type 1), else 0.
int has_value_text(const gco::dimension2* dim);

// Text blocks of the appended kinds: prefix, suffix, before, after, above and below
// (text_type 4, 5, 6, 7, 9, 10); an insert (8) does not count.
int count_appended_texts(const gco::dimension2* dim);

// Frames drawn by the dimension's own graphics (type -1) over all text blocks: the
// sub-texts' frames and the block's own.
int count_graphic_frames(const gco::dimension2* dim);
