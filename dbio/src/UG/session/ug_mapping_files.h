#pragma once
// Mapping files read at the start of the NX write leg, named by environment variables:
// layer renumbering, line width and line font by layer, text aspect by font, character
// substitution per font, the attribute names that may be written and two attribute-name
// maps. Lines are read in pieces of 255 characters, each piece a line of its own; fields
// are separated by blanks or tabs. The tables live for the run in ug_maps.

#include <array>
#include <string>
#include <vector>

#include "gco/block.h"

constexpr int kUgMapLayers = 257;        // layers 0-256
constexpr int kUgMaxFontCharMaps = 10;

// A table by layer, and the file it came from: an empty `file` means the table is not in
// force (unset, or the file was missing).
struct ug_layer_table {
  std::string file;
  std::array<int, kUgMapLayers> value{};
};
// A layer table holding `v` for every layer, or each layer's own number when identity.
inline ug_layer_table default_layer_table(int v, bool identity) {
  ug_layer_table t;
  for (int l = 0; l < kUgMapLayers; ++l) t.value[l] = identity ? l : v;
  return t;
}

struct font_aspect_entry {
  int font_id = 0;
  double aspect = 0.0;
};

// Character substitution for one font: from[i] becomes to[i], first match wins.
struct font_char_map {
  std::string font_name;  // the font number as text
  std::vector<int> from;
  std::vector<int> to;
};

struct attr_map_entry {
  std::string from;
  std::string to;  // "NO_TRANSLATE": the object is not translated
  int max_len = 0;
  int is_date = 0;
};
struct attr_map {
  std::vector<attr_map_entry> entries;
};

struct ug_mapping_tables {
  ug_layer_table layer_map = default_layer_table(0, true);     // new layer per layer
  ug_layer_table layer_width = default_layer_table(-1, false);  // NX width code (-1 none)
  ug_layer_table layer_font = default_layer_table(-1, false);   // NX line font (-1 none)
  std::vector<font_aspect_entry> font_aspect;
  std::vector<font_char_map> font_maps;  // at most kUgMaxFontCharMaps
  std::vector<std::string> valid_attr_list;
  attr_map autoann_map;
  attr_map attribute_map;
};
extern ug_mapping_tables ug_maps;

// Name of an NX line width code: 0 "Normal", 1 "Thick", 2 "Thin", others "Original".
const char* line_width_name(int code);

// Layer files: the table at its default, then filled from table.file. A file that does not
// exist: error line, table.file cleared, -1. A file that cannot be opened: screen and
// error line, defaults, -1. Lines "<layer> <value>" ("#" comments); a layer outside 0-256
// is passed over, and for the layer map a new layer outside 0-256 too. 0.
int read_layer_map(ug_layer_table& table);
int read_layer_width_map(ug_layer_table& table);
int read_layer_font_map(ug_layer_table& table);

// Lines "<font id> <aspect>" ("#" or blank first: comments). [out] table: the entries.
// The entry count; 0 when the file is missing (information line), cannot be opened (error
// line) or holds none.
int read_font_aspect_map(const char* path, std::vector<font_aspect_entry>& table);

// The maps named by QV_FONT_MAP_NUM (1 when unset; at most 10 are read, said so),
// QV_FONT_CHAR_MAP_FILE / QV_FONT_MAP_NAME and QV_FONT_CHAR_MAP_FILE_<k> /
// QV_FONT_MAP_NAME_<k>. A map whose variables are unset is skipped with an information
// line and takes no slot. Lines "<from> <to>" ("*" or blank first: comments). [out] maps,
// count: the maps loaded, in order. 0, or -1 (maps emptied) when a file is missing, cannot
// be opened or holds no entry.
int read_font_char_maps(std::vector<font_char_map>& maps, int* count);

// Rewrites the character codes of the texts (type 4) and dimension2 sub-texts (type 37)
// whose font is a map's font number: each code becomes the to-code of the map's first
// entry with that from-code; maps apply in order. UTF-8 sub-texts are left alone. 0.
int apply_font_char_maps(gco_block* block, const std::vector<font_char_map>& maps, int count);

// Lines "<name> <type word>" ("*" or blank first: comments; a line starting "$" ends the
// list). [out] list: the names in file order. 0, or -1 (list emptied) when the file is
// missing, cannot be opened or holds no entry.
int read_valid_attr_list(const char* path, std::vector<std::string>& list);

// Lines "<from> <to> [max_len [is_date]]" ("*" or blank first: comments). [out] table.
// 0, or -1 (table emptied) when the file is missing, cannot be opened or holds no entry.
int read_attr_map(const char* path, attr_map& table);

// The driver's steps. Layer files: QV_LAY_MAP_FILE and QV_LAY_THICK_MAP_FILE; with kwq
// also QV_LAY_LFONT_MAP_FILE and QV_FONTID_ASPECT_MAPFILE.
void load_layer_mapping_files_ug(int kwq);
// Empties the attribute tables and font maps; with kwq, when QV_FONT_MAP_NAME and
// QV_FONT_CHAR_MAP_FILE are both set, reads the font character maps and applies them to
// the block.
void load_font_char_maps_ug(gco_block* block, int kwq);
// With kwq and QVCDATAPROP set: the valid attribute list; when it was read, the AUTOANN
// map (QVC_AUTOANN_ATTR_MAP) and the attribute map (QVC_ATTR_MAP).
void load_attr_tables_ug(int kwq);
// Every table back to its start state (end of the write leg).
void release_mapping_tables_ug();
