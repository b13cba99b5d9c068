#pragma once
// Text record (type 4; dumps call it Gco_char_block): lines of GCO character codes with a
// position, character parameters, orientation and font. The older dimension and complex
// entities hold texts of the same layout. Arrays are allocated with new[].
//
// GCO character codes: 32-126 are ASCII; 128 and above are drafting symbols (131 diameter,
// 150 square, 167-169 the circled M, S and L marks); their sign-extended byte forms
// (-128 to -1) mean the same.

#include <cstdint>

#include "gco/block.h"

namespace gco {
struct text_line {
  int32_t nchars = 0;
  int32_t* gco_chars = nullptr;  // owned, nchars codes
};

struct text_params {
  char justification = 0;
  char vjustification = 0;
  char proportional = 0;
  char mirror = 0;
  double height = 0.0;
  double thickness = 0.0;
  double slant = 0.0;
  double width = 0.0;
  double base_angle = 0.0;
  double line_spacing = 0.0;
  double inter_char_spacing = 0.0;
};

struct text {
  int32_t rec_type = GCO_TEXT;
  int32_t nlines = 0;
  text_line* string = nullptr;  // owned, nlines entries
  double origin[3] = {0.0, 0.0, 0.0};
  text_params params;
  double orient[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};  // by rows
  int32_t font_id = 0;
  char font_name[20] = {0};  // at most 19 characters
};
}  // namespace gco

// Mode -1: the default text (height 4, thickness 1, width 2.5, line spacing 1.5, 'l', 'b',
// proportional NUL, mirror 'n', identity orient, no lines). Mode 0: every field zero (orient
// too). The mode is read as 16 bits. Other modes: GCO error 2, null. Null also when memory
// runs out (GCO error 6).
gco::text* create_text(int mode);
// Mode 500: every field from the arguments, no lines attached (string null, nlines as
// given, for the caller to fill), identity orient; a font name longer than 19 characters
// is cut. Modes 0 and -1 ignore the other arguments.
gco::text* create_text(int mode, int nlines, double x, double y, double z, char justification,
                       char vjustification, char proportional, char mirror, double height,
                       double thickness, double slant, double width, double base_angle,
                       double line_spacing, double inter_char_spacing, int font_id,
                       const char* font_name);
// [in] address of a text pointer. A deep copy (own line and code arrays, the source's
// orient), or null with GCO error 1 "copy_text" when either is null or memory runs out.
// Lines or codes that are missing (null array, negative count) copy as none.
gco::text* copy_text(gco::text** src);
// [in/out] releases the codes, the lines and the record and nulls the pointer; GCO error 1
// "free_text" and nothing freed when either is null.
void free_text(gco::text** t);
// The same release without a report: nothing for a null address or record.
void free_char_block(gco::text** t);
// Object dump through progress_info; the record is not changed. Nothing for null.
void dump_gco_text(const gco::text* t);
// Clears the top bit of every byte of the NUL-terminated string in place. Null: nothing.
void strip_high_bits(char* s);
// Appends one line of n codes (copied) to the text. 0, or -1 (text unchanged) for a null
// text, a negative n or codes missing, or no memory.
int add_text_line(gco::text* t, int n, const int32_t* codes);
