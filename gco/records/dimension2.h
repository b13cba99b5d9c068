#pragma once
// Dimension2 record (type 37): every drafting and PMI annotation. Kind and variant, display
// appearance, values with tolerances, texts of positioned sub-texts, graphic elements,
// terminator symbols and datum references. The record owns everything it points to;
// records and sub-records are allocated with new, arrays with new[].

#include <cstdint>

#include "gco/block.h"
#include "gco/records/graphics.h"

namespace gco {
// Format of a primary or dual value.
struct dim2_value_block {
  int32_t value_show = 0;  // 1 decimal, 2 2/3 fraction, 3 3/4 fraction, 4 fraction; 0 unset
  int32_t linear_precision = 0;
  int32_t toler_precision = 0;
  int32_t fraction_denominator = 0;
  char angular_precision = 0;  // 'd' decimal, 'l' linear, 'm' minutes, 's' seconds
  char decimal_separator = 0;
  char suppress_trailing_zeros = 0;  // 'n' do not suppress
  char tolerance_show = 0;           // 'n' do not show
  int32_t tolerance_type = 0;
  int32_t tolerance_site = 0;
  char units[8] = {0};  // at most 7 characters, e.g. "MM"
};

struct dim2_appearance {
  int32_t standard = 0;
  int32_t dual_mode_display = 0;
  int32_t dual_mode_position = 0;
  dim2_value_block* first_value = nullptr;  // owned
  dim2_value_block* dual_value = nullptr;   // owned; makes the dual tolerance arrays exist
  int32_t presentation_type = 0;
  int32_t folded = 0;
  int32_t text_pos = 0;
  double break_pos = 0.0;
};

// Codes of a sub-text; with font_id -2 the code buffer holds a NUL-terminated UTF-8 text
// in its 4 * nchars bytes.
struct dim2_string {
  int32_t nchars = 0;
  int32_t* gco_chars = nullptr;  // owned
};

struct dim2_frame {
  int32_t type = 0;
  double length = 0.0;
  double height = 0.0;
  double end_size = 0.0;
  int32_t colour = 0;
  int32_t int_colour = 0;
  int32_t line_font = 0;
  int32_t line_density = 0;
  double line_width = 0.0;
  int32_t ngraphics = 0;
  int32_t* graphics = nullptr;  // owned, references to graphic elements of the record
};

struct dim2_score {
  int32_t type = -1;  // -1 undefined, 0 under, 1 through
  int32_t colour = 0;
  double dist = 0.0;
  int32_t line_font = 0;
  int32_t line_density = 0;
  double line_width = 0.0;
  int32_t graphics = 0;  // reference to a graphic element of the record
};

struct stxt_params {
  double height = 0.0;
  double slant = 0.0;
  double width = 0.0;
  double line_spacing = 0.0;
  double inter_char_spacing = 0.0;
  int32_t colour = 0;
  int32_t font_id = 0;  // -2: the string holds UTF-8
  char font_name[16] = {0};  // at most 15 characters
  int32_t text_density = 0;
  double text_width = 0.0;
};

// Sub-text: one run of characters with its own position and parameters.
struct stxt {
  int32_t nline = 0;
  dim2_string* string = nullptr;  // owned
  int32_t origin_in_use = 0;      // 0 relative, 1 absolute, 2 upper, 3 lower
  drafting_xy origin = {0.0, 0.0};
  double radius = 0.0;
  stxt_params params;
  dim2_frame* frame = nullptr;  // owned
  dim2_score* score = nullptr;  // owned
};

struct char_block2_params {
  char justification = 0;
  char vjustification = 0;
  char horiz_just = 0;
  char proportional = 0;
  char mirror = 0;
  char direction = 0;
  double base_angle = 0.0;
};

// One text of a dimension2.
struct Gco_char_block2 {
  int32_t text_type = 0;
  int32_t nlines = 0;
  int32_t nstxt = 0;
  ::gco::stxt** stxt = nullptr;  // owned, nstxt owned sub-texts
  double origin[3] = {0.0, 0.0, 0.0};
  char_block2_params params;
  double orient[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
  int32_t orientation_relative_to = 0;
  int32_t text_orientation = 0;
  double text_to_dim_line_dist = 0.0;
  dim2_frame* frame = nullptr;  // owned
  dim2_score* score = nullptr;  // owned
};

// Terminator symbol (weld symbol when dim_type is 15).
struct dim2_symbol {
  int32_t type = 0;
  int32_t sub_type = 0;
  int32_t assoc_graphics = 0;
  int32_t location = 0;  // 0 undefined, 1 start, 2 end
  char visible = 'y';
  double length = 0.0;
  double diam = 0.0;
  double angle = 0.0;
  int32_t symbol_in = 0;  // 0 in, 1 out
  int32_t colour = 0;
  int32_t int_colour = 0;
  int32_t line_font = 0;
  int32_t line_density = 0;
  double line_width = 0.0;
  drafting_xy position = {0.0, 0.0};
  int32_t ngraphics = 0;
  int32_t* graphics = nullptr;  // owned
};

struct dimension2 {
  int32_t rec_type = GCO_DIMENSION2;
  int32_t dim_type = -1;
  int32_t sub_type = -1;
  dim2_appearance* appearance = nullptr;  // owned
  int32_t picture_number = 0;
  int32_t nvals = 0;
  double value_factor = 0.0;
  double* value = nullptr;  // owned, nvals each; null when nvals is 0
  double* lower_tol_value = nullptr;
  double* upper_tol_value = nullptr;
  double* dual_lower_tol_value = nullptr;  // present with an appearance's dual value
  double* dual_upper_tol_value = nullptr;
  int32_t ntext = 0;
  Gco_char_block2** text = nullptr;  // owned
  double dim_angle = 0.0;
  double proj_angle = 0.0;
  char associative = 'n';
  int32_t ngraphics = 0;
  ::gco::graphics** graphics = nullptr;  // owned
  int32_t nsymbols = 0;
  dim2_symbol** term_symbols = nullptr;  // owned
  int32_t ndatum = 0;
  dim_datum** datum = nullptr;  // owned
};
}  // namespace gco

// Mode -1: linear, sub_type -1, no appearance. Mode -2: linear with the default appearance
// (break_pos 0.5, a first value block: decimal, 'l', '.', 'y', 'n', units "MM"). Mode 0:
// dim_type and sub_type -1, no appearance. Mode 1: dim_type -1 with a blank appearance
// (codes 0, blank chars, empty units). All counts 0, lists null, associative 'n'. The mode
// is read as 16 bits; others: GCO error 2 "create_dimension2", null. No memory: GCO error
// 6, nothing left allocated, null.
gco::dimension2* create_dimension2(int mode);
// Mode 0: an empty text (text_type 0, proportional 'y', mirror 'n', orient zeros, no
// sub-texts, frame or score). Other modes: GCO error 2, null.
gco::Gco_char_block2* create_dim2_char_block(int mode);
// Mode 0: an empty sub-text with a string of no codes. Other modes: GCO error 2, null.
gco::stxt* create_dim2_text(int mode);

// [in] address of a record pointer. A deep copy, or null for a null record. When any part
// of the copy cannot be allocated: GCO error 1 "copy_dimension2", nothing left, null.
gco::dimension2* copy_dimension2(gco::dimension2** src);
// Copies of the parts; each gives null for a null source and null (GCO error 1
// "copy_dimension2") when memory runs out.
gco::dim2_appearance* copy_dim2_appearance(const gco::dim2_appearance* a);
gco::dim2_value_block* copy_dim2_value_block(const gco::dim2_value_block* v);
gco::Gco_char_block2* copy_dim2_char_block(const gco::Gco_char_block2* t);
gco::stxt* copy_dim2_text(const gco::stxt* s);
gco::dim2_frame* copy_dim2_element(const gco::dim2_frame* f);
gco::dim2_score* copy_dim2_score(const gco::dim2_score* s);
gco::dim2_symbol* copy_dim2_symbol(const gco::dim2_symbol* s);

// [in/out] releases everything the record owns and the record; nulls the pointer. Null
// members are passed over; a null address or record does nothing.
void free_dimension2(gco::dimension2** d);
// [in/out] releases one text with its sub-texts, frames and scores; nulls the pointer.
void free_dim2_texts(gco::Gco_char_block2** t);
// [in/out] releases one sub-text with its string, frame and score; nulls the pointer.
void free_dim2_stxt(gco::stxt** s);
// Releases the text at index and closes the gap (ntext one less). 0, or -1 (nothing
// changed) for a null record or an index outside 0..ntext-1.
int remove_dim2_text(gco::dimension2* d, int index);
// Appends a copy-free pointer: the record takes over the text. 0, or -1 (text not taken)
// for a null record or text, or no memory.
int append_dim2_text(gco::dimension2* d, gco::Gco_char_block2* t);
// Appends a sub-text to a text the same way. 0 or -1.
int append_dim2_stxt(gco::Gco_char_block2* t, gco::stxt* s);
// Sets the sub-text's codes: n codes copied into a new buffer (the old one released).
// 0, or -1 (unchanged) for bad arguments or no memory.
int set_stxt_codes(gco::stxt* s, int n, const int32_t* codes);
// Makes the sub-text a UTF-8 one: font_id -2 and the bytes of utf8 with their NUL in a
// buffer of 4 * nchars bytes, nchars = (bytes + NUL + 3) / 4. 0 or -1 (unchanged).
int set_stxt_utf8(gco::stxt* s, const char* utf8);

// Object dumps through progress_info; the record is not changed. Only the first 10
// graphic elements are listed unless QV_DIM2_ALL_GRAPHICS is set.
void dump_gco_dimension2(const gco::dimension2* d);
void dump_gco_dim2_text(const gco::Gco_char_block2* t);

// Names of the dimension2 codes, for the dumps ("unknown" outside their tables).
const char* dim2_type_name(int dim_type);
const char* dim2_sub_type_name(int dim_type, int sub_type);
const char* dim2_text_type_name(int text_type);
