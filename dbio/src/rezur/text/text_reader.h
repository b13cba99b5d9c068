#pragma once
// REZUR text entities (types 85, 86): the sub-records of the open entity record walked in
// their stored order, each kept string a text_4x with the text parameters in force, then
// one dimension2 of dim_type 9 holding one text block whose sub-texts carry GCO character
// codes (font character table, font_char_table.h).
//
// Limits: a string holds at most TEXT_4X_MAX_CHARS characters as read; one text entity
// makes at most TEXT_4X_MAX_SUBTEXTS sub-texts, and an entity that would make more is
// refused ("Error - text has more than 256 sub-texts\n"), never cut.

#include <vector>

#include "dbio/src/rezur/text/text_4x.h"
#include "gco/records/dimension2.h"

constexpr int TEXT_4X_MAX_SUBTEXTS = 256;

// Text parameters (sub-record 480). find 1 searches the next 480 of the open record, 0
// reads the current sub-record. Always 0. [out] flag nibble (bits 15-12), spacing bits A
// (11) and B (10), font (bits 9-5; 11-5 with the KWQ option), justification 'l' 'c' 'r',
// vjustification 'b' 'm', mirror 'n' 'x' 'y' 'b' (as character codes), height, second
// size and width (counts times the size unit, -1.0 when not given; width = height when the
// sub-record holds no width count), angle (radians; -1.0 when its first two words are
// 0xFFFF), slant (atan(code / 10000); -1.0 when not given). Fields past a short
// sub-record read as not given (angle 0.0); the size unit is taken only when whole.
// Without a readable sub-record the defaults: nibble 15, spacing bits 0, font -1, 'l',
// 'b', 'n', height and width 0.4 / the current part's unit factor, the rest 0.0.
int rd_text_params_4x(int find, int* flag_nibble, int* spacing_a, int* spacing_b, int* font,
                      int* justification, int* vjustification, int* mirror, double* height,
                      double* second_size, double* angle, double* slant, double* width);

// Line spacing (sub-record 2464, found with find 1 or current with 0). [out] *factor 1.5,
// replaced by the sub-record's first real. 0, or -1 when it cannot be read.
int rd_text_spacing_4x(int find, double* factor);

// A new text_4x holding a copy of the string and the parameters (proportional 1 when both
// spacing bits are clear; kind -1.0). [out] *status 0, or -1 with null for a string longer
// than TEXT_4X_MAX_CHARS.
text_4x* create_text_4x_struct(const std::string& string, int font, char justification,
                               char vjustification, int spacing_a, char mirror, double height,
                               double second_size, double slant, double width, double angle,
                               double line_spacing, int spacing_b, const double point[3],
                               int* status);

// The text block of the kept strings (at least one), each string's breaks_before lines
// and break_advance counted before it. orient: the entity frame by rows.
// [in/out] origin: the text origin, lowered by a lone KWQ double quote of a one-string
// text. [out] *block a new block. 0; 1 when the block cannot be made; 2 for more than
// TEXT_4X_MAX_SUBTEXTS sub-texts (a message). *block stays null on failure. Under the KWQ
// option the font-10 replacements build new strings in the list.
int create_gco_text_from_4x_text(std::vector<text_4x*>& strings, const double orient[9],
                                 gco::Gco_char_block2** block, double origin[3], char entity_class);

// Reads the open text record (class 'm', 'd' or 'v'). [out] *out a new dimension2: dim_type
// 9 with one text when a string was kept, else the empty record (dim_type -1, no text).
// A string that is a lone carriage return puts the next kept string on a new line (at its
// own point) and lowers the text origin by its line advance; one after the last string
// counts nothing.
// 0; 1 when the block could not be made (the record is handed out with dim_type 9 and no
// text); -1 with *out untouched when a sub-record cannot be read or the text passes a
// limit (messages).
int create_text_4x(gco::dimension2** out, char entity_class);
