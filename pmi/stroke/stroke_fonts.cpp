/*
 * Decides which stroke font draws a given font name and which data file supplies it, keeping the
 * result in the process-wide stroke_fonts. Once a mapping file is chosen, build_font_file_table
 * reads it into the map and derives one data path per font id. The lookups by name, by id and for
 * the default font work on that state, so they can follow the map only after the build; with no
 * map entries, name lookup uses fixed name starts instead. The consistency check looks at a single
 * font's tables, and the release functions empty the shared state.
 */
#include "pmi/stroke/stroke_fonts.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "pmi/stroke/bounded_lines.h"

stroke_font_state stroke_fonts;

namespace {

struct language_row {
  const char* word;
  int font_id;
  const char* data_file;
};
const language_row kLanguages[] = {
    {"KOREAN", -2, "font_gulim.txt"},
    {"CHINESE", -3, "font_minglui.txt"},
    {"JAPANESE", -4, "font_mincho.txt"},
    {"ENGLISH", -5, "font_monospace821BT.txt"},
};

// Font id of an upper-cased language word; -1 for any other word.
int language_font_id(const std::string& word) {
  for (const language_row& row : kLanguages)
    if (word == row.word) return row.font_id;
  return -1;
}

// An id outside the four language rows gets the ENGLISH file.
const char* default_data_file(int font_id) {
  for (const language_row& row : kLanguages)
    if (row.font_id == font_id) return row.data_file;
  return "font_monospace821BT.txt";
}

std::string upper(std::string s) {
  // The cast to unsigned char matters for bytes above 127, such as those of UTF-8 names: toupper
  // is undefined for negative values other than EOF.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

int file_exists(const char* path) {
  struct stat st;
  return path && stat(path, &st) == 0;
}

// A map line split into words, and whether it may become an entry.
struct map_line {
  std::vector<std::string> words;
  int valid = 0;
};

// A data file name must stay a name inside the data folder.
int safe_data_file_name(const std::string& name) {
  // The name is later appended to the data folder as it stands, so a separator or a parent step
  // could lead out of it. The test is for the bare substring, so a name like a..b.txt is refused
  // as well.
  return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
         name.find("..") == std::string::npos;
}

map_line split_map_line(const std::string& line) {
  map_line m;
  size_t i = 0;
  while (i < line.size() && m.words.size() < 3) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t j = i;
    while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j]))) ++j;
    // Trailing blanks leave j equal to i, and no empty word is stored; name_matches depends on map
    // names not being empty.
    if (j > i) m.words.push_back(line.substr(i, j - i));
    i = j;
  }
  m.valid = m.words.size() >= 2 && m.words[0].size() <= font_map_name_max &&
            m.words[1].size() <= font_map_language_max &&
            (m.words.size() < 3 ||
             (m.words[2].size() <= font_map_file_max && safe_data_file_name(m.words[2])));
  return m;
}

// A leading blank marks a comment, so an entry must start in the first column. An empty line is
// not a comment: it is counted and then reported as invalid.
int is_map_comment(const std::string& line) {
  return !line.empty() && (line[0] == '*' || line[0] == ' ');
}

// Compares only over the shorter length, so either name may be the start of the other: ARIAL
// matches ARIALBOLD and the reverse. An empty name would match everything, which is why
// get_stroke_font_id returns before calling this with one.
int name_matches(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  return a.compare(0, n, b, 0, n) == 0;
}

}  // namespace

int set_stroked_font_map_file(std::string* path) {
  const char* env = std::getenv("QV_MAP_FONT_STROKED_FILE");
  // A variable naming a missing file is not an error; it is reported and the search goes on with
  // QV_INST.
  if (env) {
    if (file_exists(env)) {
      *path = env;
      progress_info("\nINFO : Stroked font mapping file set to '%s'\n", env);
      progress_info("INFO :    via environment variable QV_MAP_FONT_STROKED_FILE\n");
      return 0;
    }
    progress_info("\nINFO : environment variable QV_MAP_FONT_STROKED_FILE = '%s'\n", env);
    progress_info("INFO :   but file does NOT EXIST - checking Corvane supplied file\n");
  }
  const char* inst = std::getenv("QV_INST");
  if (!inst) {
    // No shared fallback folder: anyone could plant a map there.
    progress_error("ERROR : QV_INST not set\n");
    return -1;
  }
  const std::string derived = std::string(inst) + "/data/stroked_data/font_map.txt";
  if (!file_exists(derived.c_str())) {
    progress_info("\nINFO : Unable to set stroked font mapping file\n");
    progress_info("\nINFO :  derived font mapping file '%s' does not exist\n", derived.c_str());
    return -1;
  }
  *path = derived;
  progress_info("\nINFO : Stroked font mapping file set to (Corvane default) '%s'\n", derived.c_str());
  progress_info("INFO : ==> You can change this either by\n");
  progress_info("     :      setting the environment variable QV_MAP_FONT_STROKED_FILE\n");
  progress_info("     :     or by\n");
  progress_info("     :      using the command line arg \n");
  progress_info("     :               map_font_stroked file-name \n");
  return 0;
}

int read_stroked_font_map_file(const char* path, font_name_map* map, int* default_font_id) {
  *default_font_id = -5;
  map->entries.clear();
  if (!file_exists(path)) {
    progress_error("Font mapping file '%s' does not exist or is not accessible\n", path ? path : "");
    return -1;
  }
  FILE* f = std::fopen(path, "r");
  if (!f) {
    progress_error("Error opening font mapping file '%s'\n", path);
    return -1;
  }
  std::string line;
  int cut = 0;
  int counted = 0;
  // The first pass only settles the default id, because the second gives it to entries of unknown
  // language wherever they stand: ARIAL FRENCH on the first line gets -2 if DEFAULT KOREAN comes
  // later.
  while (read_bounded_line(f, font_map_line_max, &line, &cut)) {
    if (is_map_comment(line)) continue;
    // Invalid lines count too, so a file of nothing but bad lines returns 0 with an empty map,
    // whereas one of comments alone returns -1. build_font_file_table treats the two results
    // differently.
    ++counted;
    const map_line m = split_map_line(line);
    if (m.valid && upper(m.words[0]) == "DEFAULT") {
      const int id = language_font_id(upper(m.words[1]));
      if (id != -1) *default_font_id = id;
    }
  }
  if (counted == 0) {
    std::fclose(f);
    return -1;
  }
  std::rewind(f);
  int line_number = 0;
  while (read_bounded_line(f, font_map_line_max, &line, &cut)) {
    ++line_number;
    if (cut) progress_error("ERROR : over-long line %d in '%s' - excess ignored\n", line_number, path);
    if (is_map_comment(line)) continue;
    const map_line m = split_map_line(line);
    if (!m.valid) {
      progress_error("ERROR: Invalid line (%s) in font map stroke file '%s'\n", line.c_str(), path);
      continue;
    }
    font_map_entry e;
    e.font_name = upper(m.words[0]);
    e.language = upper(m.words[1]);
    if (m.words.size() > 2) {
      // Kept in its written case, unlike the other two words, because file names can be
      // case-sensitive.
      e.data_file = m.words[2];
      e.has_data_file = 1;
    }
    const int id = language_font_id(e.language);
    e.font_id = id != -1 ? id : *default_font_id;
    progress_debug("INFO : - font '%s' mapped to '%s'\n", e.font_name.c_str(), e.language.c_str());
    map->entries.push_back(e);
  }
  std::fclose(f);
  if (map->entries.empty()) return 0;
  progress_info("\nINFO : Font name mapping gives :-\n");
  for (const font_map_entry& e : map->entries)
    progress_info("     :   font '%s' mapped to '%s'\n", e.font_name.c_str(), e.language.c_str());
  progress_info("\n");
  return 0;
}

// Starts again from an empty table and map but leaves fonts that are already loaded in place.
void build_font_file_table(const char* map_path) {
  stroke_font_state& st = stroke_fonts;
  st.font_file_table.clear();
  st.font_file_table_built = 0;
  st.map.entries.clear();
  st.default_font_id = -1;
  const char* inst = std::getenv("QV_INST");
  std::string folder;
  if (inst)
    folder = std::string(inst) + "/data/stroked_data/";
  else
    progress_error("ERROR : QV_INST not set\n");
  int read = -1;
  if (map_path) read = read_stroked_font_map_file(map_path, &st.map, &st.default_font_id);
  if (!map_path || read == -1) {
    // Reached without a map path or after a failed read: the four language rows then supply the
    // table. The flag is set even when QV_INST is missing, so the loader can tell an empty built
    // table from one not built.
    st.font_file_table_built = 1;
    if (inst)
      for (const language_row& row : kLanguages) st.font_file_table.push_back({row.font_id, folder + row.data_file});
  } else if (!st.map.entries.empty()) {
    st.font_file_table_built = 1;
    for (const font_map_entry& e : st.map.entries) {
      if (!inst) break;
      int seen = 0;
      // The first entry with an id decides its file. If two names map to KOREAN with different
      // data files, only the first file is listed and both names draw from it.
      for (const font_file_entry& t : st.font_file_table) seen |= t.font_id == e.font_id;
      if (seen) continue;
      st.font_file_table.push_back(
          {e.font_id, folder + (e.has_data_file ? e.data_file : std::string(default_data_file(e.font_id)))});
    }
  }
  // The reader sets -5 before its first check, so -1 is left only when no map path was given; the
  // map is then empty and the id becomes 1, a built-in font.
  if (st.default_font_id == -1) st.default_font_id = st.map.entries.empty() ? 1 : -5;
}

int get_default_font(std::string* name, int* id) {
  for (const font_map_entry& e : stroke_fonts.map.entries) {
    if (e.font_name != "DEFAULT") continue;
    *name = e.language;
    *id = e.font_id;
    // Can differ when the map has several DEFAULT lines: the reader keeps the last known language,
    // this loop the first entry. With KOREAN and then CHINESE the state holds -3, while the caller
    // gets -2.
    if (e.font_id != stroke_fonts.default_font_id)
      progress_error("ERROR: Default font id mis-match ! (%d %d)\n", stroke_fonts.default_font_id, e.font_id);
    return 0;
  }
  *name = "ENGLISH";
  *id = -5;
  // Changes shared state: a default of 1 from the build becomes -5, and get_stroke_font_id returns
  // that for unsupported names from then on.
  stroke_fonts.default_font_id = -5;
  progress_info("INFO : Default Font name set to '%s'\n", name->c_str());
  progress_info("INFO :     (this can be set using a fontname mapping file)\n");
  return 0;
}

int get_stroke_font_id(const gco::stxt* s) {
  if (!s) return -1;
  // The length is bounded by the array size, so a name filling the whole array without a
  // terminator is read no further than its end.
  const std::string written(s->params.font_name, strnlen(s->params.font_name, sizeof s->params.font_name));
  if (written.empty()) return -1;
  const std::string name = upper(written);
  if (!stroke_fonts.map.entries.empty()) {
    // The first match wins, so a longer name must stand before its own start in the map: with
    // ARIAL listed ahead of ARIALBOLD, the second entry is not reached.
    for (const font_map_entry& e : stroke_fonts.map.entries)
      if (name_matches(name, e.font_name)) return e.font_id;
    return -1;
  }
  struct start_row {
    const char* start;
    int font_id;
  };
  static const start_row kStarts[] = {{"KOHG", -2},     {"CHINESE", -3}, {"KAITI", -3}, {"SICH", -3},
                                      {"FANGSONG", -3}, {"KAN", -4},     {"MONO", -5}};
  // Unlike name_matches this works one way only: KANJI matches KAN, but KA does not.
  for (const start_row& row : kStarts)
    if (name.compare(0, std::strlen(row.start), row.start) == 0) return row.font_id;
  progress_error("ERROR: Font name '%s' unsupported - using default font\n", written.c_str());
  return stroke_fonts.default_font_id;
}

int find_loaded_font(int font_id) {
  const std::vector<stroke_font>& fonts = stroke_fonts.fonts;
  if (fonts.empty()) return -1;
  for (size_t i = 0; i < fonts.size(); ++i)
    if (fonts[i].font_id == font_id) return static_cast<int>(i);
  // The fallback needs a DEFAULT entry in the map; without one, an id that is not loaded gives -1.
  for (const font_map_entry& e : stroke_fonts.map.entries) {
    if (e.font_name != "DEFAULT") continue;
    if (e.font_id == -1) return -1;
    for (size_t i = 0; i < fonts.size(); ++i)
      if (fonts[i].font_id == e.font_id) return static_cast<int>(i);
    return -1;
  }
  return -1;
}

std::string check_stroke_font(const stroke_font& f) {
  const size_t n = f.symbols.size();
  // The sizes are tested first because the lines below read element 0 and element n of both
  // tables.
  if (f.indexStartPerSymbol.size() != n + 1) return "indexStartPerSymbol has not nSymbols + 1 entries";
  if (f.pointStartPerSymbol.size() != n + 1) return "pointStartPerSymbol has not nSymbols + 1 entries";
  if (f.indexStartPerSymbol[0] != 0 || f.pointStartPerSymbol[0] != 0) return "a start table does not start at 0";
  // The extra entry is the 0 that close_glyph adds for a glyph that may not follow.
  if (static_cast<size_t>(f.indexStartPerSymbol[n]) + 1 != f.fontIndices.size())
    return "fontIndices does not end with the next glyph's leading 0";
  if (static_cast<size_t>(f.pointStartPerSymbol[n]) != f.fontPoints.size()) return "fontPoints does not end with the last glyph";
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && f.symbols[i] <= f.symbols[i - 1]) return "symbols not ascending";
    const int i0 = f.indexStartPerSymbol[i], i1 = f.indexStartPerSymbol[i + 1];
    const int p0 = f.pointStartPerSymbol[i], p1 = f.pointStartPerSymbol[i + 1];
    // Each glyph owns at least its leading 0, so index starts must rise strictly. Point starts may
    // repeat, but their distance must be even to hold whole x, y pairs.
    if (i1 <= i0 || p1 < p0 || (p1 - p0) % 2 != 0) return "glyph " + std::to_string(i) + " has bad starts";
    if (f.fontIndices[i0] != 0) return "glyph " + std::to_string(i) + " lacks its leading 0";
    int last = 0;
    for (int k = i0 + 1; k < i1; ++k) {
      if (f.fontIndices[k] < last) return "glyph " + std::to_string(i) + " has falling stroke ends";
      last = f.fontIndices[k];
    }
    // The last stroke end must equal the glyph's point count: ends 3 and 5 require 10 doubles. A
    // glyph without strokes passes only if it has no points.
    if (last != (p1 - p0) / 2) return "glyph " + std::to_string(i) + " strokes do not cover its points";
  }
  return "";
}

void free_stroke_font_data() {
  progress_debug("nfontFiles = %d\n", static_cast<int>(stroke_fonts.font_file_table.size()));
  progress_debug("nfonts = %d\n", static_cast<int>(stroke_fonts.fonts.size()));
  stroke_fonts.font_file_table.clear();
  // Clearing alone keeps the vector's capacity; shrink_to_fit asks for the memory to be given
  // back.
  stroke_fonts.font_file_table.shrink_to_fit();
  stroke_fonts.font_file_table_built = 0;
  stroke_fonts.fonts.clear();
  stroke_fonts.fonts.shrink_to_fit();
}

// Goes further than free_stroke_font_data, which keeps the map and default id so that name lookups
// still work after the fonts are gone.
void reset_stroke_font_state() {
  free_stroke_font_data();
  stroke_fonts.map.entries.clear();
  stroke_fonts.default_font_id = -1;
}

int add_unfilled_square(font_char_set* set) {
  // Appended at the end regardless of order and possibly a repeat, so the set must be sorted and
  // freed of repeats after this call and before loading.
  set->codes.push_back(unfilled_square_code);
  return 0;
}
