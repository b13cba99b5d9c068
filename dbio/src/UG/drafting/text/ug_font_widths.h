#pragma once
// Character width tables of NX fonts for laying out annotation text: 256 rows by character
// code of (a advance, b gap, c growth per unit of spacing factor), at character width 1 and
// spacing factor 1. From a font width file "<QV_TFONT_DIR><sep><font>.txt" when there is
// one, else from one of two built-in tables.

#include <cstdio>
#include <string>

constexpr int FONT_WIDTH_ROWS = 256;
using font_width_row = double[3];

// Fills `table` for `font`: from the font width file when QV_TFONT_DIR is set and the file
// gives a first row (the separator is the folder name's first '/' or '\', '/' when it has
// neither), else the leroy table for the font "full_leroy" exactly, else the block table.
void load_font_width_table(const char* font, font_width_row table[FONT_WIDTH_ROWS]);

// Reads a font width file of lines "code a b c". 1 with `table` complete when its first
// line parses (code 0: its row for every code, later lines with codes 1-255 replace single
// rows; any other code: its row for every code, the rest unread); 0 with `table` unchanged
// when there is no such first line. A line that does not parse (or holds a value that is
// not finite) and a later code outside 1-255 change nothing; a line over 255 characters is
// read for its first 255 only.
int read_font_width_file(FILE* file, font_width_row table[FONT_WIDTH_ROWS]);

// The width file of `font` in folder `dir`: dir, the separator, font and ".txt".
std::string font_width_file_name(const char* dir, const char* font);

// The built-in tables: "blockfont" (every font but "full_leroy") and "full_leroy".
const font_width_row* block_font_width_table();
const font_width_row* leroy_font_width_table();

// [out] advance = a * width, growth = c * width, gap = b * width of `code`'s row; code 200
// (the frame cell divider "<+>") has its advance times 1.2; codes outside 0-255 take row 0.
// `spacing` does not enter the result.
void char_width_from_table(int code, const font_width_row table[FONT_WIDTH_ROWS], double width,
                           double spacing, double* advance, double* growth, double* gap);
