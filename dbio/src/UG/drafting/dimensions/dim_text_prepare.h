#pragma once
// Value and tolerance texts of a dimension2 brought into the form an NX dimension can
// hold: NX composes value and tolerance itself, so hand-keyed values, prefixes inside the
// value text and tolerances written as a suffix are retyped or converted here.

#include "gco/block.h"
#include "gco/records/dimension2.h"

// [in/out] retypes the record's text blocks in place: matching hand-keyed (Fake) values
// become value texts (QVL_IGNORE_FAKE), keyed tolerances reset the tolerance values,
// leading non-numeric value texts become Prefix or Suffix, tolerance heights are scaled.
// 1 when a block was retyped, 0 when nothing changed, -1 when the record cannot be written
// as a true dimension (a Fake block retyped to a value in this call is turned back).
int preprocess_dim2_text(gco::dimension2* dim);

// True when the block's sub-texts hold only digits (':' counts), spaces, at most one ','
// or '.' in all and '+' or '-' before the first digit; a block without characters is.
bool is_numeric_dim_text(const gco::Gco_char_block2* text);

// Sets block index back to Fake (11); -1 or an index outside the texts does nothing.
void restore_fake_text(gco::dimension2* dim, int index);

// [in] dim, unchanged. [out] *copy: null when the record has no tolerance-like suffix
// after its value text, else a new deep copy with the suffix turned into tolerance texts
// and values; the caller owns it. Blocks after the suffix stay, behind any new block. 0;
// -1 (null copy) when memory runs out.
int suffix_to_tolerance_dim2(const gco::dimension2* dim, gco::dimension2** copy);

// [in] block, drawing_id: the GCO id of the record's drawing. [out] origin: least x and y of
// the tolerance texts from the drawing's lower-left extents corner, z 0; 1e20, 1e20, 0 when
// there are none. *adjust: for two-line tolerance types, the height difference of value
// and tolerance text times QVL_TOL_ADJUST_FAC (not written otherwise). 0 with tolerance
// text; 1 without, when tolerances are not shown, or when the id is not a drawing.
int tolerance_text_origin(gco_block* block, int drawing_id, const gco::dimension2* dim,
                          double origin[3], double* adjust);
