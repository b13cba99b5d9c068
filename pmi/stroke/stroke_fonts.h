#pragma once
// Stroke fonts: the stroked font mapping file (font name -> stroke font), the stroked font
// data files (one per stroke font), and the run-wide tables built from them while a stroke
// pass runs. Font ids: -2 KOREAN ("font_gulim.txt"), -3 CHINESE ("font_minglui.txt"),
// -4 JAPANESE ("font_mincho.txt"), -5 ENGLISH ("font_monospace821BT.txt"); 1-9 the
// built-in fonts; -1 not known yet. Data files are looked for in $QV_INST/data/stroked_data/.
// Everything here runs on the program's one thread.

#include <string>
#include <vector>

namespace gco {
struct dimension2;
struct stxt;
}  // namespace gco

// One entry of the mapping file: font name and language upper-cased, the data file name
// as written (has_data_file 0 when the line had two words).
struct font_map_entry {
  std::string font_name;
  std::string language;
  std::string data_file;
  int has_data_file = 0;
  int font_id = -1;
};

struct font_name_map {
  std::vector<font_map_entry> entries;
};

struct font_file_entry {
  int font_id = 0;
  std::string path;  // data folder + data file name
};

// The characters one font must supply: 16-bit unicode values in the order met (the
// driver sorts them and drops repeats before loading).
struct font_char_set {
  int font_id = -1;
  std::vector<int> codes;
};

// One loaded font. Glyph i: unicode symbols[i]; its strokes are the entries of fontIndices
// after its leading 0 at indexStartPerSymbol[i] up to indexStartPerSymbol[i + 1] (each the
// glyph's cumulative point count after that stroke); its coordinates (x, y alternating, in
// character heights) run from pointStartPerSymbol[i] to pointStartPerSymbol[i + 1]. Both
// start tables have symbols.size() + 1 entries. With no symbols and symbol_offset >= 0,
// glyph i is the character symbol_offset + i.
struct stroke_font {
  int font_id = 0;
  int symbol_offset = -1;
  std::vector<int> symbols;
  std::vector<double> fontPoints;
  std::vector<int> fontIndices;
  std::vector<int> indexStartPerSymbol;
  std::vector<int> pointStartPerSymbol;
};

// The stroke pass's state, process-wide.
struct stroke_font_state {
  font_name_map map;                            // empty when no mapping file was read
  int default_font_id = -1;
  int font_file_table_built = 0;               // 0 also when the map had no entry
  std::vector<font_file_entry> font_file_table; // stays empty when QV_INST is unset
  std::vector<stroke_font> fonts;               // loaded fonts
};
extern stroke_font_state stroke_fonts;

// Limits of the two file kinds: line characters (line end not counted), words of a map
// line, numbers of a stroke line.
constexpr int font_map_line_max = 999;
constexpr int font_data_line_max = 2047;
constexpr int font_map_name_max = 63;
constexpr int font_map_language_max = 55;
constexpr int font_map_file_max = 24;
constexpr int font_stroke_numbers_max = 1000;

// Chooses the mapping file when no keyword gave one: QV_MAP_FONT_STROKED_FILE when it names
// an existing file, else $QV_INST/data/stroked_data/font_map.txt when that exists. [out]
// path. Returns 0 with path set, -1 when there is none (path untouched); with QV_INST
// unset only its error line and -1 (no shared fallback folder is tried).
int set_stroked_font_map_file(std::string* path);

// Reads a mapping file. [out] map (replaced), default_font_id (-5, or the last DEFAULT
// line's language id). Returns 0 (also when the file gave no entry but had lines), -1 when
// the file is missing, unreadable or holds only comments (map emptied). Lines that are
// not two or three words, have a word over its limit, or a data file name holding '/',
// '\' or ".." are reported and skipped.
int read_stroked_font_map_file(const char* path, font_name_map* map, int* default_font_id);

// Builds stroke_fonts.font_file_table (and reads the map when map_path is non-null) and
// settles the default font id. With QV_INST unset the table stays empty after its error
// line, so only the built-in fonts draw.
void build_font_file_table(const char* map_path);

// [out] name (language word) and id of the default font: the map's DEFAULT entry, else
// "ENGLISH" and -5, which also becomes the run's default font id. Returns 0.
int get_default_font(std::string* name, int* id);

// Stroke font id of the sub-text's font name (first 15 characters at most): the first map
// entry whose name is a start of it or it a start of the name; without map entries the
// built-in name starts (KOHG, CHINESE, KAITI, SICH, FANGSONG, KAN, MONO), else an error
// line and the run's default font id. -1 for an empty name or no match in the map.
int get_stroke_font_id(const gco::stxt* s);

// Add the characters of one annotation's sub-texts (the UTF-8 ones of font -2, or all the
// others) to the set of each sub-text's font, and note font names the map does not know
// (once each; "No Fontname" for an empty one). Returns 0.
int collect_utf8_font_chars(const gco::dimension2* d, std::vector<font_char_set>& sets,
                            std::vector<std::string>& unknown_names);
int collect_gco_font_chars(const gco::dimension2* d, std::vector<font_char_set>& sets,
                           std::vector<std::string>& unknown_names);

// Appends the unfilled square 9633, the glyph that stands in for missing ones. Returns 0.
int add_unfilled_square(font_char_set* set);

// Loads the glyphs of set's codes (ascending, no repeats) from its font's data file into a
// new font appended to fonts. Returns 0, or -1 with fonts unchanged (no table entry, no
// file, a count below 1, nothing to load).
int read_stroked_font_file(const font_char_set& set, std::vector<stroke_font>& fonts);

// Index in stroke_fonts.fonts of the font with the id, else of the map's DEFAULT font; -1.
int find_loaded_font(int font_id);

// Empty string when the font keeps the invariants above, else what breaks first.
std::string check_stroke_font(const stroke_font& f);

// Releases the file table and the loaded fonts (their counts in two debug lines first).
void free_stroke_font_data();
// free_stroke_font_data, then the map emptied and the default font id back to -1.
void reset_stroke_font_state();

// The unicode value every font draws in place of a missing one.
constexpr int unfilled_square_code = 9633;
