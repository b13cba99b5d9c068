#pragma once
// The font-name map of the REZUR text writers: source font number and name to REZUR font
// number and name. One map is current at a time; the program driver chooses it for the
// data's source system before the write leg. Characters are looked up in the font
// character table (geometry/drafting/font_char_table.h).

namespace rezur_write {

constexpr int kFontNameMax = 16;

struct rezur_font_map_row {
  int source_font;                    // -1 ends the map
  char source_name[kFontNameMax + 1];
  int rezur_font;
  char rezur_name[kFontNameMax + 1];
};

// The NX fonts (blockfont 1 ... iso_font 9; blockvar, found by name, to STANDARD), ended by
// the -1 row.
const rezur_font_map_row* nx_font_map_4x();
// The CATIA fonts DSUS and DSUK (number 0, found by name) to LEROY, ended by the -1 row.
const rezur_font_map_row* catia_font_map_4x();
// The REZUR fonts mapped to themselves (STANDARD 1 ... ISO_FONT 17), ended by the -1 row.
const rezur_font_map_row* rezur_self_font_map_4x();
// The map of a source-system code: 1 CATIA, 5 NX, any other the REZUR map.
const rezur_font_map_row* font_map_for_source_4x(int source_system_code);
// Makes `map` (ended by a -1 row) current; null makes the NX map current.
void set_rezur_font_map_4x(const rezur_font_map_row* map);
// The current map (the NX map until another is set).
const rezur_font_map_row* rezur_font_map_4x();

// The current map's row for the source font: by number when it is 1 or more, else by name
// (null name: no match); a name the map knows wins over a number whose row names another
// font. 0 and the REZUR font number and name (either out may be null), or -1 with the outs
// untouched.
int find_rezur_font_4x(int source_font, const char* source_name, int* rezur_font, const char** rezur_name);

}  // namespace rezur_write
