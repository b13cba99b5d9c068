#pragma once
// The font character table: for a font of a source system, the GCO character code to use
// for each input character code 0-255. Rows are keyed by (system, font number, name) and
// searched in order by lookup_font_char (drawing_scale.h); a row of font -1 ends the table.
//
// System 4 (REZUR fonts) is built: STANDARD 1 to CLEARFACE 8, FCS 9, GREEK 10, KWQ_GREEK
// 10 (reached by name only, since GREEK comes first for font 10) and DIN 17, whose codes a
// site file may replace (find_font_char_row). The code-page
// systems (6, 35, 44) have no codes here, so their lookups take the no-match path.

constexpr int FONT_CHAR_NAME_MAX = 16;
constexpr int FONT_CHAR_CODES = 256;

struct font_char_entry {
  int system;                          // source system code (4 REZUR fonts)
  int font;                            // font number; -1 ends the table
  char name[FONT_CHAR_NAME_MAX + 1];   // font name
  int codes[FONT_CHAR_CODES];          // GCO code for each input character code
};

// The first row; rows follow up to and including the one whose font is -1.
const font_char_entry* font_char_table();
// Rows in the table, the end row included.
int font_char_table_size();
// The row of (system, font) among the first `max_rows` rows before the end row, writable,
// so a site file can replace a font's codes (the REZUR font-17 file replaces DIN's);
// null when there is none. The replaced codes hold until reset_font_char_table.
font_char_entry* find_font_char_row(int system, int font, int max_rows);
// Every row back to its built-in codes (the next run; tests).
void reset_font_char_table();
