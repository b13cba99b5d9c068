#pragma once
// GCO text blocks of a REZUR dimension: the prefix and suffix lists grouped by position,
// the main list grouped and typed by the control sequences its texts still carry, and one
// Gco_char_block2 built from a group of consecutive texts (sub-texts per text, line break
// and font-9 frame cell; the cell separators drawn as graphic elements of the record).
//
// The group lists are sized by the groups made. The builder's building pass never fills
// more sub-texts, codes or separator lines than its counting pass reserved: what it does
// not fill is dropped (a sub-text keeps the codes it got, unstarted sub-texts and
// undrawn separators are not made).

#include <vector>

#include "dbio/src/rezur/text/text_4x.h"
#include "gco/records/dimension2.h"

constexpr int DIM_BLOCK_MAX_SUBTEXTS = 256;

// Text types of the main groups beyond the dimension2 codes: a plus/minus value, primary
// and dual (the caller stores 2 and 13 with tolerance type 5).
constexpr int DIM_TEXT_PLUS_MINUS = 102;
constexpr int DIM_TEXT_DUAL_PLUS_MINUS = 113;

// Groups a prefix or suffix list: one group of all texts unless base_angle is 0 or pi / 2
// (within 1e-5); then a text more than the first text's height off the current line that
// also lies more than f off the block's start along the line begins a group (f the height,
// a tenth of it for dim_type 9 or 10, or QV_XDIFF when set). [out] sizes: one entry per
// group, the count of consecutive texts it takes (empty for no texts). Always 0.
int count_required_block2s_appended_text(const std::vector<text_4x*>& texts, std::vector<int>* sizes,
                                         double base_angle, int dim_type);

// Groups and types the main list (types 1, 2, 3, 11, 12, 13, 14, 21, 102, 113). [out]
// sizes and types, one entry per group. A text that makes no group of its own (empty, or
// only controls) joins the group before it (the first group when none was made yet), so
// the sizes always add up to the text count. Always 0.
int count_required_block2s(const std::vector<text_4x*>& texts, std::vector<int>* sizes, std::vector<int>* types);

// Walks s[position + 1 .. length): each '[' sets *flag, each ']' clears it.
void track_text_brackets_4x(const std::string& s, int position, int length, int* flag);

// Builds the block of texts[0 .. count) (count >= 1; with the KWQ option a font above 29 is
// set to 17 in the text itself). frame: the dimension's frame matrix by rows. Separator
// lines are appended to d's graphics and listed in the block's frame. [out] *block. 0; 1
// (the error line, *block null, d unchanged) when there is no text, or the block would
// hold more than DIM_BLOCK_MAX_SUBTEXTS sub-texts.
int create_gco_text_from_4x_dimension(text_4x* const* texts, int count, const double frame[9], gco::dimension2* d,
                                      gco::Gco_char_block2** block);
