/*
 * Reads the site files behind the REZUR font mappings into tables and answers lookups against
 * them. The loaders take lines through read_line and pick words and numbers off them with the scan
 * helpers, which report a misfit so that the line can be skipped. The layer and name loaders fill
 * a local table and move it into the global as their last step, so a failure on the way leaves the
 * old table standing. The font name and case files are read twice, first for the highest id and
 * then for the values. rezur_font_name gives "" until a name load has run.
 */
#include "dbio/src/rezur/text/font_maps.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "framework/string_utils.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "geometry/drafting/font_char_table.h"

rezur_linefont_layer_map rezur_linefont_layers;
rezur_font_name_table rezur_font_names;

namespace {

constexpr int LINE_MAX_CHARS = 256;
constexpr int REZUR_FONTS = 4;
constexpr int FONT17_SEARCH_ROWS = 10000;

// One line of at most max characters without its line end; a longer line is cut and the
// rest of it dropped, so it never reads as a line of its own. false at the end of the file.
bool read_line(FILE* file, std::string& line, int max = LINE_MAX_CHARS) {
  line.clear();
  int c = std::fgetc(file);
  // End of file counts only before the first character, so a last line without a line end is still
  // returned, and a blank line gives true with an empty string.
  if (c == EOF) return false;
  while (c != EOF && c != '\n') {
    // Characters past the limit are still consumed, which keeps the next call at the start of a
    // real line. Dropping '\r' makes files with CR LF line ends parse like the others, and a '\r'
    // takes no room from the limit.
    if (c != '\r' && (int)line.size() < max) line.push_back((char)c);
    c = std::fgetc(file);
  }
  // Text after a NUL byte is no part of the line, as in a C string.
  const size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  return true;
}

bool is_comment(const std::string& line) { return !line.empty() && line[0] == '*'; }

void upper_case(std::string& s) {
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 127 can be.
  for (char& c : s) c = (char)std::toupper((unsigned char)c);
}

// Turns a separator into a blank so that the blank-splitting scanners can read the line: "SOLID;3"
// becomes "SOLID 3". A file that already uses blanks therefore parses as well.
void blank_out(std::string& s, char c) {
  for (char& k : s)
    if (k == c) k = ' ';
}

const char* skip_blanks(const char* p) {
  while (*p && std::isspace((unsigned char)*p)) ++p;
  return p;
}

// The next blank-separated word. [out] word. Null at the end of the text.
const char* scan_word(const char* p, std::string& word) {
  p = skip_blanks(p);
  if (!*p) return nullptr;
  const char* start = p;
  while (*p && !std::isspace((unsigned char)*p)) ++p;
  word.assign(start, p);
  return p;
}

// A decimal integer as "%d" reads one; a value outside int is no number.
const char* scan_int(const char* p, int& value) {
  p = skip_blanks(p);
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old ERANGE would
  // otherwise reject a good number.
  errno = 0;
  const long v = std::strtol(p, &end, 10);
  // The explicit limits are needed where long is wider than int. On failure value keeps what it
  // had; on success the returned pointer stands just after the digits, so "12abc" gives 12 with
  // "abc" left to scan.
  if (end == p || errno == ERANGE || v < -2147483647L - 1 || v > 2147483647L) return nullptr;
  value = (int)v;
  return end;
}

// "%s %d" of a line.
bool scan_name_number(const std::string& line, std::string& name, int& number) {
  const char* p = scan_word(line.c_str(), name);
  return p && scan_int(p, number);
}

// "%d %s" of a line, with a font id of 1 .. REZUR_FONT_ID_MAX and a name.
bool scan_font_name(const std::string& line, int& id, std::string& name) {
  const char* p = scan_int(line.c_str(), id);
  // id is written before the name and the range are checked, so it means something only when the
  // result is true.
  return p && scan_word(p, name) && id >= 1 && id <= REZUR_FONT_ID_MAX;
}

// Sets the read error flag and returns -1, so a loader can report and fail in a single return
// statement.
int access_failure(const char* first, const std::string& second) {
  progress_error("%s", first);
  progress_error("%s", second.c_str());
  run_status.read_status = 1;
  return -1;
}

std::string cannot_open(const std::string& path) { return "file " + path + " cannot be opened\n"; }

}  // namespace

int lookup_line_font(int number) {
  const rezur_font_map& m = rezur_line_font_map;
  // The shorter of the two lists bounds the search, so a map with uneven lists is not read past
  // its end.
  const size_t n = std::min(m.source_fonts.size(), m.target_fonts.size());
  if (m.count <= 0 || n == 0) return 1;
  // The first match wins. With sources 2, 5 and targets 7, 9, number 5 gives 9, while 8 matches
  // nothing and gets the first target, 7.
  for (size_t k = 0; k < n && (int)k < m.count; ++k)
    if (m.source_fonts[k] == number) return m.target_fonts[k];
  return m.target_fonts[0];
}

int map_rezur_line_font(int number, char entity_class) {
  const rezur_font_map& m = rezur_line_font_map;
  const bool have_map = read_options.font_mapping && m.count > 0 && !m.source_fonts.empty() && !m.target_fonts.empty();
  const bool all_off = util_getenv("QV_NO_MAP_ALL_NFIG_LINES").has_value();
  const bool model_off = util_getenv("QV_NO_MAP_MODEL_NFIG_LINES").has_value();
  // Outside a figure part neither variable has an effect. Inside one, the all-lines variable stops
  // the map for each class, the model variable just for class 'm'.
  const bool wanted = !rezur_reading_figure_part || (entity_class == 'm' ? !model_off && !all_off : !all_off);
  if (have_map && wanted) {
    progress_debug("INFO : Curve is realm '%c'\n", entity_class);
    const int font = lookup_line_font(number);
    // Number 0 is mapped like the others but without the information line.
    if (number != 0) progress_info("Curve font map %d to %d\n", number, font);
    return font;
  }
  switch (number) {
    case 0: return 1;
    case 1: case 5: case 13: case 21: case 22: return 2;
    case 2: case 11: case 15: case 18: case 45: case 80: return 3;
    case 12: case 17: case 44: case 79: return 4;
    case 4: case 23: return 5;
    case 9: case 10: case 16: case 83: return 6;
    case 6: case 7: case 8: case 14: case 19: case 20: case 55: return 7;
    default:
      progress_warn("Warning - REZUR Line Font number %d is of unknown form. Mapped to default font\n", number);
      // -1 lies outside the 1 to 7 that the cases give, so the caller can tell an unknown number
      // from a mapped one.
      return -1;
  }
}

// Joins the two files on the upper-cased name: "Dashed;12" in the layer file and "dashed,3" in the
// font map file make an entry that sends line font 3 to layer 12. The layer file creates the
// entries; names found just in the font map file are ignored.
int read_linefont_layer_map() {
  const std::optional<std::string> map_name = util_getenv("QV_FONT_MAP_FILE");
  if (!map_name)
    return access_failure("Error in font mapping file access\n",
                          "QV_FONT_MAP_FILE not set - no font mapping definitions available\n");
  const std::optional<std::string> layer_name = util_getenv("QV_REZUR_LINEFONT_TO_LAYER_FILE");
  if (!layer_name)
    return access_failure("Error in linefont to layer mapping file access\n",
                          "QV_REZUR_LINEFONT_TO_LAYER_FILE not set - no linefont to layer mapping definitions "
                          "available\n");
  FILE* file = std::fopen(layer_name->c_str(), "r");
  if (!file)
    return access_failure("Error in linefont to layer mapping file access\n", cannot_open(*layer_name));

  // Built aside from the global, because the second file may still fail to open after the first
  // has been read in full.
  rezur_linefont_layer_map map;
  std::vector<std::string> names;
  std::string line, name;
  while (read_line(file, line)) {
    if (is_comment(line) || line.empty()) continue;
    upper_case(line);
    blank_out(line, ';');
    int layer = 0;
    if (!scan_name_number(line, name, layer) || layer < -1) continue;
    names.push_back(name);
    map.layers.push_back(layer);
    // The three lists grow together so that one index serves them all. The -1 marks an entry whose
    // number has yet to be found.
    map.line_fonts.push_back(-1);
  }
  std::fclose(file);
  map.count = (int)names.size();
  if (progress_log.debug) {
    progress_info("INFO : LINE FONT - LAYER MAPPINGS\n");
    for (int k = 0; k < map.count; ++k) progress_debug("     : %s  %d\n", names[k].c_str(), map.layers[k]);
  }

  file = std::fopen(map_name->c_str(), "r");
  if (!file)
    return access_failure("Error in font mapping file access\n", cannot_open(*map_name));
  while (read_line(file, line)) {
    if (is_comment(line) || line.empty()) continue;
    upper_case(line);
    blank_out(line, ',');
    int number = 0;
    if (!scan_name_number(line, name, number) || number < -1) continue;
    for (int k = 0; k < map.count; ++k) {
      // Testing for -1 lets a name listed twice in the layer file take its numbers from two
      // successive font map lines, first entry first. A line whose own number is -1 passes the
      // check above but leaves the entry open for a later one.
      if (map.line_fonts[k] == -1 && names[k] == name) {
        map.line_fonts[k] = number;
        break;
      }
    }
  }
  std::fclose(file);
  rezur_linefont_layers = std::move(map);
  return 0;
}

int read_rezur_font_names() {
  const std::optional<std::string> path = util_getenv("QV_REZUR_FONT_NAMES_FILE");
  if (!path || ::access(path->c_str(), F_OK) != 0) {
    progress_error("REZUR font names file (%s) cannot be accessed - no font names available\n",
                   path ? path->c_str() : "QV_REZUR_FONT_NAMES_FILE not set");
    rezur_font_names = rezur_font_name_table();
    return 0;
  }
  FILE* file = std::fopen(path->c_str(), "r");
  if (!file) {
    screen_message("Error opening user specified 'REZUR font names' file (%s)\n", path->c_str());
    progress_error("Error opening user specified 'REZUR font names' file (%s)\n", path->c_str());
    return -1;
  }
  rezur_font_name_table table;
  int max_id = 0;
  std::string line, name;
  int id = 0;
  while (read_line(file, line)) {
    if (is_comment(line) || line.empty() || !scan_font_name(line, id, name)) continue;
    // Counted before duplicates are looked for, so the lines "5 A" and "5 B" make a count of 2
    // though one name is stored.
    ++table.count;
    if (id > max_id) max_id = id;
  }
  progress_debug("INFO : No of font ids read = %d, max_font_id = %d\n", table.count, max_id);
  if (max_id >= 1) {
    // Ids index the list directly and slot 0 stays empty: a highest id of 3 needs four slots.
    table.names.assign((size_t)max_id + 1, std::string());
    std::rewind(file);
    while (read_line(file, line)) {
      // This filter must stay the same as in the first pass, since that is what keeps id within
      // the slots just made.
      if (is_comment(line) || line.empty() || !scan_font_name(line, id, name)) continue;
      upper_case(name);
      // An empty slot means a free id. scan_word never yields an empty word, so a stored name
      // always marks its slot as taken.
      if (!table.names[id].empty()) {
        progress_error("ERROR: REZUR font id (%d) mapped twice (wake up!)\n", id);
        continue;
      }
      if ((int)name.size() > REZUR_FONT_NAME_MAX) {
        // The message is printed in two halves around the cut, to show the name before and after
        // it.
        progress_info("INFO :  Font name '%s' truncated to ", name.c_str());
        name.resize(REZUR_FONT_NAME_MAX);
        progress_info("'%s'\n", name.c_str());
      }
      table.names[id] = name;
    }
    progress_debug("<INFO> - List of Font id  <=> FONT names are :-\n");
    for (int k = 0; k <= max_id; ++k) progress_debug(" \t%2d %s\n", k, table.names[k].c_str());
  }
  std::fclose(file);
  rezur_font_names = std::move(table);
  return 0;
}

// The pointer leads into the global table and is good until that table is loaded again or reset.
const char* rezur_font_name(int font) {
  if (font < 0 || font >= (int)rezur_font_names.names.size()) return "";
  return rezur_font_names.names[font].c_str();
}

int read_kwq_font17_file() {
  const std::optional<std::string> path = util_getenv("QVC_KWQ_FONT17");
  if (!path) return 0;
  font_char_entry* row = find_font_char_row(REZUR_FONTS, 17, FONT17_SEARCH_ROWS);
  if (!row) {
    progress_error("Unable to locate REZUR font 17 in font tables\n");
    return -1;
  }
  FILE* file = std::fopen(path->c_str(), "r");
  if (!file) return -1;
  std::string line;
  if (!read_line(file, line, 100)) {
    std::fclose(file);
    progress_error("Failure to read QVC_KWQ_FONT17 header record\n");
    return -1;
  }
  // Just the first 16 characters are compared, case included, so further text may follow the
  // header on its line.
  if (line.compare(0, 16, "KWQ FONT 17 FILE") != 0) {
    std::fclose(file);
    progress_error("File defined for QVC_KWQ_FONT17 does not have correct header\n");
    progress_error("Expecting : KWQ FONT 17 FILE\n");
    return -1;
  }
  progress_info("Note : QVC_KWQ_FONT17 file support activated\n");
  int read = 0;
  while (read < FONT_CHAR_CODES && read_line(file, line)) {
    int value = 0;
    // A line without a number uses up no code position, so the values land on consecutive codes
    // whatever stands between them.
    if (!scan_int(line.c_str(), value)) continue;
    // Keeps the low 8 bits: 300 is stored as 44 and -1 as 255. Codes beyond the last value read
    // keep what the row held before.
    row->codes[read++] = value & 0xff;
  }
  std::fclose(file);
  if (read < FONT_CHAR_CODES) progress_info("Note : QVC_KWQ_FONT17 file only defines %d values\n", read);
  return 0;
}

int apply_font_case_file(gco_block* block, const char* path) {
  if (!path || !*path)
    return access_failure("Error in font to case mapping file access\n",
                          "QV_FONT_CASE_FILE not set - no font mapping definitions available\n");
  FILE* file = std::fopen(path, "r");
  if (!file) return access_failure("Error in font case mapping file access\n", cannot_open(path));

  std::string line;
  int max_id = 0;
  while (read_line(file, line)) {
    if (is_comment(line)) continue;
    blank_out(line, ',');
    int id = 0;
    // Ids that are too high are left out here and then refused by the id > max_id test of the
    // second pass. With no usable id, max_id stays 0 and no font can match below.
    if (scan_int(line.c_str(), id) && id > max_id && id <= REZUR_FONT_ID_MAX) max_id = id;
  }
  std::vector<int> flags((size_t)max_id + 1, 0);
  std::rewind(file);
  while (read_line(file, line)) {
    if (is_comment(line)) continue;
    blank_out(line, ',');
    int id = 0, flag = 0;
    const char* p = scan_int(line.c_str(), id);
    if (!p || !scan_int(p, flag) || id < 0 || id > max_id) continue;
    if (flag < 0 || flag > 2) {
      progress_error("Error - Invalid case flag (%d) for font id %d - ignoring\n", flag, id);
      continue;
    }
    // A later line for the same id replaces the earlier flag. Flags 0 and 2 are accepted but
    // change no text here.
    flags[id] = flag;
  }
  std::fclose(file);

  // With a null block the file is still read and its errors reported, and the result is 0.
  for (int i = 0; block && i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!s.header || s.header->type != GCO_DIMENSION2 || !s.record) continue;
    gco::dimension2* d = static_cast<gco::dimension2*>(s.record);
    bool changed = false;
    for (int t = 0; d->text && t < d->ntext; ++t) {
      const gco::Gco_char_block2* text = d->text[t];
      for (int k = 0; text && text->stxt && k < text->nstxt; ++k) {
        const gco::stxt* sub = text->stxt[k];
        if (!sub || !sub->string || !sub->string->gco_chars) continue;
        const int font = sub->params.font_id;
        // The range tests must come before the index, as the font ids come from the block and can
        // exceed the list.
        if (font < 1 || font > max_id || flags[font] != 1) continue;
        for (int c = 0; c < sub->string->nchars; ++c) {
          int32_t& code = sub->string->gco_chars[c];
          if (code >= 'a' && code <= 'z') {
            // Codes are changed in place, 'a' (97) to 'A' (65). Codes outside 'a' to 'z' stay,
            // including special ones above the letters.
            code -= 32;
            changed = true;
          }
        }
      }
    }
    if (changed) progress_debug("INFO : UPPER case font id only - dim (%d) modified\n", i);
  }
  return 0;
}

// Leaves rezur_line_font_map, which the line font lookups use, as it is.
void reset_rezur_font_maps() {
  rezur_linefont_layers = rezur_linefont_layer_map();
  rezur_font_names = rezur_font_name_table();
  reset_font_char_table();
}
