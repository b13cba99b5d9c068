#pragma once
// Text entities of the REZUR writer (kind 85): GCO texts and plain dimension2 notes, the
// character lookup from GCO codes to REZUR codes, the size unit of the text parameters and
// the layout that makes the sub-text positions of a dimension2 text absolute.

#include <vector>

struct gco_block;
namespace gco {
struct Gco_char_block2;
struct dimension2;
}  // namespace gco

namespace rezur_write {

struct dim2_element_lists;

// A written line or run holds at most this many characters; longer ones are cut (warning).
constexpr int kTextRunMax = 256;

// The REZUR code j (1-255) of the first row of the font character table with this system
// code and font (by number when it is 1 or more, else by name) whose entry j holds the GCO
// code. 0 and *rezur_code, or -1 with *rezur_code 0.
int find_rezur_char_4x(int system, int* rezur_code, int rezur_font, const char* rezur_name,
                       int gco_char);

// Size unit of the text parameters for height h, thickness t and pitch p. [out] *unit and
// *with_unit (1 when the unit is written).
void text_size_unit_4x(double h, double t, double p, double* unit, int* with_unit);
// Text parameters (sub-record 480) with the sizes as multiples of their size unit and the
// slant as tan(slant) x 10000, each rounded to the nearest. p is stored as the pitch word,
// which the REZUR reader reads as the character width: callers pass the width. 0 or -1.
int dw_text_params_4x(int flag1, int flag2, int font, int justification, int mirror, double h,
                      double t, double base_angle, double slant, double p);
// Character words of codes for sub-record 32 in the current part's precision: one code a
// word (double) or two codes a word with their top bit set (single), the last word padded.
std::vector<int> pack_text_chars_4x(const std::vector<int>& codes);

// A GCO text (type 4), each line at its own point with a lone carriage return before
// every line after the first, so the lines read back as lines of one text. [out] *c4x_id.
// 0 or -1.
int dw_text_4x(int gco_id, gco_block* block, int count, int* c4x_id);
// Entry writer of the entity loop for type 4.
int WR_text_4x(int gco_id, gco_block* block, int count, int* c4x_id);

// Lays out one dimension2 text: every sub-text origin absolute (origin_in_use 1), the text
// origin the lower-left corner of the block, justification 'l' and vjustification 'b'. 0.
int dim2_layout_text_4x(gco::Gco_char_block2* text);
// Lays out the texts of the simple, prefix, after, upper tolerance and value lists. 0 or -1.
int dim2_layout_texts_4x(gco::dimension2* d, const dim2_element_lists& lists);

// A plain dimension2 note (dim_type 9 without graphics). 0 also when the note is refused
// (Kanji) or empty, then without a C4X id; -1 when a record cannot be written.
int dw_text2_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
