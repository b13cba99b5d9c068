#pragma once
// A dimension's value, decimals and tolerances read from its texts, for dimensions that
// carry them only as text: the point-associative writer checks the NX dimension it builds
// against the number.

#include "gco/block.h"
#include "gco/records/dimension2.h"

// [in] slots, count: the block; gco_id: a dimension2 slot. [out] *copy: a new deep copy
// the caller releases with free_dimension2. With no numeric value and a value text (type
// 1), the copy gets that text's number (radians for an angular dimension), value factor 1,
// tolerances -1/+1 or those of the tolerance texts; a linear dimension whose lines show it
// horizontal or vertical gets that sub-type. The entity's own linear precision is raised
// to the text's decimals. 0; -1 and no copy when the value text yields no number, the id
// is not a dimension2, or memory runs out.
int dim2_value_from_text(gco_slot* slots, int count, int gco_id, gco::dimension2** copy);

// [in/out] the tolerance type (5, 6, 7 or 8) the upper and lower tolerance texts show, or
// 0; their values go into entry 0 of the tolerance arrays (when present) and their
// decimals into the first value's toler_precision.
int dim2_tol_type_from_text(gco::dimension2* dim);

// [out] the number of the block's first sub-text and its decimals. 0 (nothing set for a
// block without sub-texts), -1 when that sub-text holds no number.
int tol_value_from_text(const gco::Gco_char_block2* text, double* value, int* decimals);

// -1 nothing decided, 0 invalid, 1 minus, 2 plus (a '+' or a digit first), 3 plus-minus.
int tol_text_sign(const gco::Gco_char_block2* text);
