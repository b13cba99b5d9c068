#pragma once
// Site files that map REZUR line fonts, text fonts and letter case: the line-font to layer
// map, the REZUR font names, the font-17 character file and the font case file.
//
// Conventions shared by every loader here:
// - Files are plain text read line by line; a line longer than 256 characters is cut to
//   its first 256 and the rest of it dropped. A line whose first character is '*' is a
//   comment; a line that does not parse is skipped without a message.
// - Font ids above REZUR_FONT_ID_MAX are skipped like unparsable lines, so no table is
//   sized by an arbitrary number from a file.
// - Messages go to the error printer unless stated; "read error flag" is
//   run_status.read_status = 1. A loader that fails leaves its table as it was.

#include <string>
#include <vector>

#include "gco/block.h"

constexpr int REZUR_FONT_ID_MAX = 32767;
constexpr int REZUR_FONT_NAME_MAX = 15;

// The line-font to layer map: entry k sends REZUR line-font number line_fonts[k] to layer
// layers[k]; a number of -1 means the entry's name never appeared in the line-font map.
struct rezur_linefont_layer_map {
  int count = 0;
  std::vector<int> line_fonts;
  std::vector<int> layers;
};
extern rezur_linefont_layer_map rezur_linefont_layers;

// The REZUR font names by font id 0 .. highest id ("" where none is given), and the count
// of accepted lines.
struct rezur_font_name_table {
  int count = 0;
  std::vector<std::string> names;
};
extern rezur_font_name_table rezur_font_names;

// The GCO line font of REZUR line-font number `number` through the run's line-font map
// (rezur_line_font_map): the matching entry's target, the first (lowest) entry's target
// for a number the map lacks, 1 when no map is loaded.
int lookup_line_font(int number);
// The GCO line font of a curve of class `entity_class` ('m' model, 'd', 'v'): through the
// line-font map when read_options.font_mapping is on, the map holds entries and, in a
// figure part, QV_NO_MAP_ALL_NFIG_LINES (any class) or QV_NO_MAP_MODEL_NFIG_LINES (class
// 'm') is unset; else by the built-in table, -1 (a warning) for a number it lacks.
int map_rezur_line_font(int number, char entity_class);

// Loads rezur_linefont_layers from the file named by QV_REZUR_LINEFONT_TO_LAYER_FILE
// ("name;layer" lines) and the numbers of those names from QV_FONT_MAP_FILE ("name,number"
// lines; the first entry of a name still without a number takes it). 0, or -1 with the
// file-access messages and the read error flag when a variable is unset or a file cannot be
// opened (table untouched).
int read_linefont_layer_map();

// Loads rezur_font_names from QV_REZUR_FONT_NAMES_FILE ("id name" lines, ids from 1;
// names upper-cased and cut to 15 characters with an information line; a second name for
// an id is an error and the first kept). An unset variable or a file that cannot be
// accessed: an error line, an empty table, count 0 and 0. A file that exists but cannot be
// opened: "Error opening user specified 'REZUR font names' file (%s)\n" to the screen and
// the error printer, -1 (table untouched).
int read_rezur_font_names();
// The name of font `font` in rezur_font_names, "" when the table has none for it.
const char* rezur_font_name(int font);

// The font-17 file named by QVC_KWQ_FONT17: a "KWQ FONT 17 FILE" header line, then up to
// 256 decimal numbers, one a line, whose low 8 bits replace the codes 0, 1, ... of REZUR
// font 17 in the font character table (font_char_table.h). 0 when the variable is unset
// (nothing done) or the codes were stored; -1 when font 17 has no row (a message), the file
// cannot be opened (no message), its header cannot be read or is wrong (messages). On -1
// the table is unchanged.
int read_kwq_font17_file();

// The font case file at `path` ("id,flag" lines; flag 0, 1 or 2, 1 upper case only)
// applied to the block: in every dimension2 (texts included) every sub-text whose font id
// lies in 1 .. the file's highest id and is flagged 1 has its codes 'a' .. 'z' made upper
// case. 0, or -1 with messages and the read error flag for a null or empty path or a file
// that cannot be opened (block untouched).
int apply_font_case_file(gco_block* block, const char* path);

// Forgets both tables and restores the font character table's built-in codes (next run,
// tests).
void reset_rezur_font_maps();
