/*
 * Reads small text mapping files into tables and, for font characters, applies them at once to the
 * texts of a block. Each reader cuts its file into pieces with read_pieces, passes over comment
 * pieces, takes the fields with field_scanner and skips a piece whose required fields do not read.
 * The load functions at the end pick the files from environment variables and fill the shared
 * ug_maps, which stays filled until release_mapping_tables_ug resets it. load_font_char_maps_ug
 * also empties the attribute tables, so load_attr_tables_ug has to run after it.
 */
#include "dbio/src/UG/session/ug_mapping_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/text.h"

// The readers work on the table passed to them; in this file the load and release functions alone
// touch this global, so a reader can be run on a table of its own.
ug_mapping_tables ug_maps;

namespace {

// One less than the read buffer, which needs room for the terminating null.
constexpr size_t kPiece = 255;

// Callers treat the two failures differently: a missing layer file, for instance, also takes its
// table out of force, while one that cannot be opened does not.
enum class file_state { ok, missing, unopened };

// The file's lines in pieces of at most 255 characters, line ends removed.
file_state read_pieces(const char* path, std::vector<std::string>& lines) {
  // Emptied before the checks, so a failed read hands back no old lines.
  lines.clear();
  struct stat st;
  // A null path counts as missing. The callers' "unopened" messages can therefore print the path
  // without a null check, while their "missing" messages cannot.
  if (!path || stat(path, &st) != 0) return file_state::missing;
  // stat follows symbolic links, so a link to a regular file is accepted; a directory or a pipe is
  // refused here, before fopen could block on it.
  if (!S_ISREG(st.st_mode)) return file_state::unopened;
  FILE* f = std::fopen(path, "r");
  if (!f) return file_state::unopened;
  char buf[kPiece + 1];
  // A line of 300 characters arrives as pieces of 255 and 45, and the second is judged for comment
  // marks and fields as if it were a new line. A line of exactly 255 gives its text and then an
  // empty piece, in which no field reads.
  while (std::fgets(buf, sizeof buf, f)) {
    size_t n = std::strlen(buf);
    // Only the newline goes. A carriage return before it stays in the piece, and the scanner skips
    // it as a blank.
    if (n && buf[n - 1] == '\n') --n;
    lines.emplace_back(buf, n);
  }
  std::fclose(f);
  return file_state::ok;
}

// Reads the fields of a line in order, as the C library's scanner does with "%d", "%lf"
// and "%s" (leading blanks skipped, a number as long as it reads), without its overflow.
struct field_scanner {
  // Points into the caller's string, which must outlive the scanner and stay unchanged while it is
  // in use.
  const char* p;
  explicit field_scanner(const std::string& line) : p(line.c_str()) {}
  void skip() {
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
  }
  // Writes *v only on success, so a caller's preset value survives a missing field. Reading stops
  // at the first character that is no digit: "12abc" gives 12 and leaves "abc" for the next field.
  bool integer(int* v) {
    skip();
    // strtol reports overflow through errno but never resets it, so a value left by an earlier
    // call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long x = std::strtol(p, &end, 10);
    // The int range is tested separately because long can be wider: 3000000000 may fit a long
    // without an error, yet is refused here.
    if (end == p || errno || x < INT_MIN || x > INT_MAX) return false;
    p = end;
    *v = static_cast<int>(x);
    return true;
  }
  bool real(double* v) {
    skip();
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    // strtod accepts "inf" and "nan" and returns infinity on overflow; none of these gets into a
    // table.
    if (end == p || !std::isfinite(x)) return false;
    p = end;
    *v = x;
    return true;
  }
  bool word(std::string* w) {
    skip();
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f') ++p;
    // Nothing but blanks was left, so there is no word; *w keeps its old content.
    if (p == start) return false;
    w->assign(start, p);
    return true;
  }
};

// Comment by first character: `chars` and, when blank_too, a blank or tab.
bool is_comment(const std::string& line, const char* chars, bool blank_too) {
  // strchr also finds the terminating null of its string, so without this test an empty line would
  // match any comment set.
  if (line.empty()) return false;
  if (std::strchr(chars, line[0])) return true;
  // With blank_too an indented entry is dropped as a comment; without it, as in the layer files,
  // indentation does no harm.
  return blank_too && (line[0] == ' ' || line[0] == '\t');
}

// A printable character for the debug lines.
char shown(int code) { return code >= 32 && code < 127 ? static_cast<char>(code) : '?'; }

// What sets the three layer files apart, so that read_layer_file can serve them all.
struct layer_file_kind {
  int default_value;      // -1, or the layer itself when identity
  bool identity;
  bool value_in_range;    // the value is a layer too
  // This text and the next are used as format strings with the file name as sole argument, so each
  // must hold exactly one %s.
  const char* missing;
  const char* unopened;
};

constexpr layer_file_kind kLayerMap = {
    0, true, true, "Layer number mapping file '%s' does not exist or is not accessible\n",
    "Error opening user specified layer mapping file (%s)\n"};
constexpr layer_file_kind kWidthMap = {
    -1, false, false,
    "Layer number vs. line width mapping file '%s' does not exist or is not accessible\n",
    "Error opening user specified line width mapping file (%s)\n"};
constexpr layer_file_kind kFontMap = {
    -1, false, false,
    "Layer number vs. line font mapping file '%s' does not exist or is not accessible\n",
    "Error opening user specified line font mapping file (%s)\n"};

// table.file must be set by the caller beforehand. The values are reset first, so both failures
// leave a usable default table and nothing of an earlier read.
int read_layer_file(ug_layer_table& table, const layer_file_kind& kind) {
  for (int l = 0; l < kUgMapLayers; ++l) table.value[l] = kind.identity ? l : kind.default_value;
  std::vector<std::string> lines;
  const file_state st = read_pieces(table.file.c_str(), lines);
  if (st == file_state::missing) {
    progress_error(kind.missing, table.file.c_str());
    // An empty name is the sign that the table is not in force.
    table.file.clear();
    return -1;
  }
  if (st == file_state::unopened) {
    screen_message(kind.unopened, table.file.c_str());
    progress_error(kind.unopened, table.file.c_str());
    return -1;
  }
  for (const std::string& line : lines) {
    if (is_comment(line, "#", false)) continue;
    field_scanner f(line);
    int layer = 0, value = 0;
    if (!f.integer(&layer) || !f.integer(&value)) continue;
    // Guards the array index. The line "300 5" is passed over, as the last layer is 256.
    if (layer < 0 || layer >= kUgMapLayers) continue;
    // Applies to the layer map only; width and font codes are stored as they come, whatever their
    // value.
    if (kind.value_in_range && (value < 0 || value >= kUgMapLayers)) continue;
    // A layer listed twice keeps its last value: "10 20" followed by "10 30" leaves 30 for layer
    // 10.
    table.value[layer] = value;
  }
  return 0;
}

}  // namespace

const char* line_width_name(int code) {
  switch (code) {
    case 0: return "Normal";
    case 1: return "Thick";
    case 2: return "Thin";
    default: return "Original";
  }
}

// The log lists only layers that change number, and only in diagnostics mode after a good read.
int read_layer_map(ug_layer_table& table) {
  const int s = read_layer_file(table, kLayerMap);
  if (s == 0 && ug_diagnostics_on()) {
    progress_error("<INFO> - Layer to layer mappings :-\n");
    for (int l = 0; l < kUgMapLayers; ++l)
      if (table.value[l] != l) progress_error("<INFO> - Layer '%d' maps to layer '%d'\n", l, table.value[l]);
  }
  return s;
}

int read_layer_width_map(ug_layer_table& table) {
  const int s = read_layer_file(table, kWidthMap);
  if (s == 0 && ug_diagnostics_on()) {
    progress_info("<INFO> - Layer width mappings :-\n");
    for (int l = 0; l < kUgMapLayers; ++l)
      if (table.value[l] != -1)
        progress_info("<INFO> - Layer '%d' maps to width '%s'\n", l, line_width_name(table.value[l]));
  }
  return s;
}

int read_layer_font_map(ug_layer_table& table) {
  const int s = read_layer_file(table, kFontMap);
  if (s == 0 && ug_diagnostics_on()) {
    progress_info("<INFO> - Layer linefont mappings :-\n");
    for (int l = 0; l < kUgMapLayers; ++l)
      if (table.value[l] != -1)
        progress_info("<INFO> - Layer '%d' maps to linefont '%d'\n", l, table.value[l]);
  }
  return s;
}

int read_font_aspect_map(const char* path, std::vector<font_aspect_entry>& table) {
  table.clear();
  std::vector<std::string> lines;
  const file_state st = read_pieces(path, lines);
  if (st == file_state::missing) {
    progress_info("Fontid aspect ratio mapping file '%s' does not exist or is not accessible\n",
                  path ? path : "");
    return 0;
  }
  if (st == file_state::unopened) {
    progress_error("Error opening fontid aspect ratio mapping file '%s'\n", path);
    // The table is already empty here, so the caller sees the same result as for a file without
    // entries.
    return 0;
  }
  for (const std::string& line : lines) {
    if (is_comment(line, "#", true)) continue;
    field_scanner f(line);
    font_aspect_entry e;
    if (!f.integer(&e.font_id) || !f.real(&e.aspect)) continue;
    // Entries stay in file order and a font listed twice is kept twice; nothing is merged.
    table.push_back(e);
  }
  if (ug_diagnostics_on() && !table.empty()) {
    progress_debug("<INFO> - Fontid => Aspect mappings :-\n");
    for (const font_aspect_entry& e : table)
      progress_debug("<INFO> - Fontid '%d' maps to aspect ratio '%f'\n", e.font_id, e.aspect);
  }
  return static_cast<int>(table.size());
}

namespace {

// One font character map file. 0, or -1 after its message.
int read_one_font_char_map(const char* path, const char* font_name, font_char_map& map) {
  std::vector<std::string> lines;
  const file_state st = read_pieces(path, lines);
  if (st == file_state::missing) {
    progress_info("Font char mapping file '%s' does not exist or is not accessible\n", path);
    return -1;
  }
  if (st == file_state::unopened) {
    progress_error("Error opening Font char mapping file '%s'\n", path);
    return -1;
  }
  // Replaced only once the file has been read, so a missing or unopened file leaves the caller's
  // map as it was.
  map = font_char_map();
  map.font_name = font_name;
  const bool diags = ug_diagnostics_on();
  for (const std::string& line : lines) {
    if (is_comment(line, "*", true)) continue;
    field_scanner f(line);
    int from = 0, to = 0;
    if (!f.integer(&from) || !f.integer(&to)) continue;
    // from and to grow together and are paired by index, so an entry must be added to both or
    // neither.
    map.from.push_back(from);
    map.to.push_back(to);
    if (diags)
      progress_debug("<FONT> - char '%c'(%d) mapped to '%c' (%d)\n", shown(from), from, shown(to), to);
  }
  // A file without a single usable entry counts as a failure, and read_font_char_maps then gives
  // up all its maps.
  if (map.from.empty()) return -1;
  progress_debug("<FONT> - Char mappings applicable to font '%s'\n", font_name);
  for (size_t i = 0; i < map.from.size(); ++i)
    progress_debug("<FONT> - char mapped '%d' to '%d'\n", map.from[i], map.to[i]);
  return 0;
}

// The font number of a map: its name read as a decimal number (0 when it holds none).
long font_number(const std::string& name) { return std::strtol(name.c_str(), nullptr, 10); }

// Rewrites codes[0..n-1] with the map. Logs each change in diagnostics mode.
void map_codes(const font_char_map& map, int32_t* codes, int n, int gco_id, int itext, int istxt,
               bool diags) {
  for (int c = 0; c < n; ++c) {
    for (size_t e = 0; e < map.from.size(); ++e) {
      if (codes[c] != map.from[e]) continue;
      if (diags)
        progress_debug("<FONT> - gco id %d, itext = %d, stxt = %d, nchar = %d ('%d' => '%d')\n",
                       gco_id, itext, istxt, c, codes[c], map.to[e]);
      codes[c] = map.to[e];
      // Ends the search for this code, so entries of one map do not chain: with 65 to 66 and 66 to
      // 67, a 65 becomes 66 and stays so.
      break;
    }
  }
}

}  // namespace

int read_font_char_maps(std::vector<font_char_map>& maps, int* count) {
  maps.clear();
  *count = 0;
  int n = 1;
  // Text that is no number reads as 0 and a negative count is raised to 0; then no map is read,
  // and the result is still 0 with a count of 0.
  if (const char* v = std::getenv("QV_FONT_MAP_NUM")) n = std::max(0, std::atoi(v));
  if (n > kUgMaxFontCharMaps) {
    progress_info("Font char mapping count %d is above the %d maps held - only %d are read\n", n,
                  kUgMaxFontCharMaps, kUgMaxFontCharMaps);
    n = kUgMaxFontCharMaps;
  }
  // Starts at the number asked for and drops by one for each skipped map. With three asked for and
  // the second unset it ends at 2, the size of maps.
  int reported = n;
  try {
    for (int k = 1; k <= n; ++k) {
      // The first map's variables carry no number; the suffix starts with _2.
      const std::string file_var = k == 1 ? "QV_FONT_CHAR_MAP_FILE" : util_format("QV_FONT_CHAR_MAP_FILE_%d", k);
      const std::string name_var = k == 1 ? "QV_FONT_MAP_NAME" : util_format("QV_FONT_MAP_NAME_%d", k);
      const char* file = std::getenv(file_var.c_str());
      if (!file) {
        progress_info("Font char mapping file env '%s' not set\n", file_var.c_str());
        --reported;
        continue;
      }
      const char* name = std::getenv(name_var.c_str());
      if (!name) {
        progress_info("Font char mapping fontname env '%s' not set\n", name_var.c_str());
        --reported;
        continue;
      }
      font_char_map map;
      if (read_one_font_char_map(file, name, map) != 0) {
        // One bad file discards the maps read before it too. *count is still 0 from the start, so
        // it agrees with the emptied list.
        maps.clear();
        return -1;
      }
      maps.push_back(std::move(map));
    }
  } catch (const std::bad_alloc&) {
    progress_error("Error malloc'ing 'from' char list\n");
    maps.clear();
    return -1;
  }
  *count = reported;
  return 0;
}

// Works in place on the block's codes, so a second run over the same block would map already
// mapped codes again.
int apply_font_char_maps(gco_block* block, const std::vector<font_char_map>& maps, int count) {
  // The smaller of the two bounds the index, so a count larger than the vector cannot read past
  // its end.
  const int nmaps = std::min(count, static_cast<int>(maps.size()));
  if (!block || nmaps <= 0) return 0;
  const bool diags = ug_diagnostics_on();
  for (int id = 0; id < block->count; ++id) {
    gco_slot* s = gco_slot_at(block, id);
    // Slots without a header or record are passed over; the type is read from the header and
    // decides the cast of the record.
    if (!s || !s->header || !s->record) continue;
    if (s->header->type == GCO_TEXT) {
      auto* t = static_cast<gco::text*>(s->record);
      for (int m = 0; m < nmaps; ++m) {
        // There is no break after a match, so two maps for the same font both apply, the second to
        // the codes the first has written.
        if (font_number(maps[m].font_name) != t->font_id) continue;
        for (int line = 0; line < t->nlines && t->string; ++line)
          if (t->string[line].gco_chars && t->string[line].nchars > 0)
            map_codes(maps[m], t->string[line].gco_chars, t->string[line].nchars, id, 0, line, diags);
      }
    } else if (s->header->type == GCO_DIMENSION2) {
      auto* d = static_cast<gco::dimension2*>(s->record);
      for (int it = 0; it < d->ntext && d->text; ++it) {
        gco::Gco_char_block2* tb = d->text[it];
        // A null text block ends the walk of this dimension, whereas a null sub-text below is
        // merely skipped.
        if (!tb) break;
        for (int st = 0; st < tb->nstxt && tb->stxt; ++st) {
          gco::stxt* sub = tb->stxt[st];
          if (!sub || !sub->string || !sub->string->gco_chars || sub->string->nchars <= 0) continue;
          if (sub->params.font_id == -2) continue;  // UTF-8 bytes, not codes
          for (int m = 0; m < nmaps; ++m)
            if (font_number(maps[m].font_name) == sub->params.font_id)
              map_codes(maps[m], sub->string->gco_chars, sub->string->nchars, id, it, st, diags);
        }
      }
    }
  }
  return 0;
}

int read_valid_attr_list(const char* path, std::vector<std::string>& list) {
  list.clear();
  std::vector<std::string> lines;
  const file_state st = read_pieces(path, lines);
  if (st == file_state::missing) {
    progress_info("Attr file '%s' does not exist or is not accessible\n", path ? path : "");
    return -1;
  }
  if (st == file_state::unopened) {
    progress_error("Error opening attr file '%s'\n", path);
    return -1;
  }
  const bool diags = ug_diagnostics_on();
  try {
    for (const std::string& line : lines) {
      // Tested before the comment check and the fields, so nothing after the end mark is looked
      // at.
      if (!line.empty() && line[0] == '$') break;
      if (is_comment(line, "*", true)) continue;
      field_scanner f(line);
      std::string name, type;
      // The type word must be there for the name to count, but is otherwise used only in the debug
      // line. A name alone on its line is passed over.
      if (!f.word(&name) || !f.word(&type)) continue;
      list.push_back(name);
      if (diags) {
        for (char& c : type)
          if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        progress_debug("<ATTR> - '%s' (%s) added to valid attr list\n", name.c_str(), type.c_str());
      }
    }
  } catch (const std::bad_alloc&) {
    progress_error("Error malloc'ing attribute list\n");
    list.clear();
    return -1;
  }
  // An empty list is a failure, on which load_attr_tables_ug leaves out both attribute maps.
  return list.empty() ? -1 : 0;
}

int read_attr_map(const char* path, attr_map& table) {
  table.entries.clear();
  std::vector<std::string> lines;
  const file_state st = read_pieces(path, lines);
  if (st == file_state::missing) {
    progress_error("Attr mapping file '%s' does not exist or is not accessible\n", path ? path : "");
    return -1;
  }
  if (st == file_state::unopened) {
    progress_error("Error opening attr mapping file '%s'\n", path);
    return -1;
  }
  const bool diags = ug_diagnostics_on();
  try {
    for (const std::string& line : lines) {
      if (is_comment(line, "*", true)) continue;
      field_scanner f(line);
      attr_map_entry e;
      if (!f.word(&e.from) || !f.word(&e.to)) continue;
      // Both numbers are optional and keep their 0 when absent. The date flag is tried only after
      // a length was read, so "A B 30 1" gives length 30 and flag 1, while "A B 30" leaves the
      // flag 0.
      if (f.integer(&e.max_len)) f.integer(&e.is_date);
      if (diags) {
        progress_debug("<ATTR> - attr '%s' mapped to '%s', max_len = %d", e.from.c_str(), e.to.c_str(),
                       e.max_len);
        if (e.is_date) progress_blank(", is DATE format");
        progress_blank("\n");
      }
      // Moves the strings out of e, so the debug lines that print them have to come first.
      table.entries.push_back(std::move(e));
    }
  } catch (const std::bad_alloc&) {
    progress_error("Error malloc'ing 'from' attribute list\n");
    table.entries.clear();
    return -1;
  }
  if (table.entries.empty()) return -1;
  for (const attr_map_entry& e : table.entries)
    progress_debug("<ATTR> - attr mapped '%s' to '%s', max_len = %d\n", e.from.c_str(), e.to.c_str(),
                   e.max_len);
  return 0;
}

void load_layer_mapping_files_ug(int kwq) {
  // An unset variable leaves its table as it stands. The readers' results are not needed here,
  // because a failed read reports itself and leaves defaults.
  if (const char* v = std::getenv("QV_LAY_MAP_FILE")) {
    ug_maps.layer_map.file = v;
    read_layer_map(ug_maps.layer_map);
  }
  if (const char* v = std::getenv("QV_LAY_THICK_MAP_FILE")) {
    ug_maps.layer_width.file = v;
    read_layer_width_map(ug_maps.layer_width);
  }
  // Without kwq only the layer and width tables are loaded.
  if (!kwq) return;
  if (const char* v = std::getenv("QV_LAY_LFONT_MAP_FILE")) {
    ug_maps.layer_font.file = v;
    read_layer_font_map(ug_maps.layer_font);
  }
  if (const char* v = std::getenv("QV_FONTID_ASPECT_MAPFILE")) read_font_aspect_map(v, ug_maps.font_aspect);
}

void load_font_char_maps_ug(gco_block* block, int kwq) {
  // Emptied before the test of kwq, so a call that loads nothing still clears what an earlier one
  // left.
  ug_maps.valid_attr_list.clear();
  ug_maps.autoann_map.entries.clear();
  ug_maps.attribute_map.entries.clear();
  ug_maps.font_maps.clear();
  // The unnumbered pair of variables is required even when numbered ones are set; without both, no
  // map is read.
  if (!kwq || !std::getenv("QV_FONT_MAP_NAME") || !std::getenv("QV_FONT_CHAR_MAP_FILE")) return;
  int count = 0;
  if (read_font_char_maps(ug_maps.font_maps, &count) == 0)
    apply_font_char_maps(block, ug_maps.font_maps, count);
}

void load_attr_tables_ug(int kwq) {
  const char* list = std::getenv("QVCDATAPROP");
  if (!kwq || !list) return;
  // The name list comes first because the two maps are read only when it was. A failure of one map
  // leaves just that table empty and does not stop the other.
  if (read_valid_attr_list(list, ug_maps.valid_attr_list) != 0) {
    ug_maps.valid_attr_list.clear();
    return;
  }
  if (const char* v = std::getenv("QVC_AUTOANN_ATTR_MAP")) {
    progress_debug("<ATTR> - AUTOANN attr mapping table '%s'\n", v);
    read_attr_map(v, ug_maps.autoann_map);
  }
  if (const char* v = std::getenv("QVC_ATTR_MAP")) {
    progress_debug("<ATTR> - ATTRIBUTE mapping table '%s'\n", v);
    read_attr_map(v, ug_maps.attribute_map);
  }
}

// Assigning a new object brings back the default initializers, including the identity layer map,
// and drops the file names. References into the old tables' vectors are invalid afterwards.
void release_mapping_tables_ug() { ug_maps = ug_mapping_tables(); }
