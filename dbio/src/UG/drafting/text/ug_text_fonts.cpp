// NX fonts of annotation texts: the user mapping file, the defaults and name rules, and the
// part's font table.

#include "dbio/src/UG/drafting/text/ug_text_fonts.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/drafting/text/ug_text_lines.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"

// Chooses the NX font for a text font number or name and, on request, enters it in the font table
// of the displayed part. map_text_font_ug is the way in: it has load_map read the user's mapping
// file once, picks a name by the rules of the model's naming convention, and then tries to add
// that font, falling back to "blockfont". The mapping is kept in the shared text_font_map, so it
// serves later calls until reset_text_font_map clears it.
text_font_map_rec text_font_map;

// Puts back the initial values, the loaded mark included, so the next map_text_font_ug looks for a
// mapping file again.
void reset_text_font_map() { text_font_map = text_font_map_rec(); }

namespace {

constexpr size_t k_source_max = 15;  // the 16-byte field
constexpr size_t k_target_max = 47;  // the 48-byte field
constexpr int k_rezur_font_max = 29;

// NX fonts of REZUR fonts 1-29.
const char* const k_default_fonts[k_rezur_font_max + 1] = {
    nullptr,     "blockvar",   "full_leroy", "fastfont", "slimfont", "full_leroy",
    "futura",    "lubalins",   "lubalins",   "blockvar", "blockvar", "blockvar",
    "blockvar",  "blockvar",   "greek",      "helvet",   "iso_font", "iso_font",
    "blockvar",  "blockvar",   "blockvar",   "blockvar", "blockvar", "iso_font",
    "blockvar",  "blockvar",   "full_leroy", "blockvar", "blockvar", "blockvar"};

bool is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\v' || ch == '\f'; }

// Stops after two words, so the rest of a line is ignored: "12 helvet note" gives "12" and
// "helvet". Fewer than two words come back as they are, and the caller rejects the line.
std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (words.size() < 2) {
    while (at < line.size() && is_blank(line[at])) ++at;
    if (at >= line.size()) break;
    const size_t from = at;
    while (at < line.size() && !is_blank(line[at])) ++at;
    words.push_back(line.substr(from, at - from));
  }
  return words;
}

// The leading decimal number of a word (0 when it starts with none), INT_MAX when larger.
int leading_number(const std::string& w) {
  // The value is at most INT_MAX before each step, so multiplying by ten fits in long long. "007"
  // gives 7, and a word without leading digits gives 0.
  long long v = 0;
  for (char ch : w) {
    if (ch < '0' || ch > '9') break;
    v = v * 10 + (ch - '0');
    if (v > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(v);
}

bool tfont_debug() { return std::getenv("QVL_TFONT_DEBUG") != nullptr; }

// Long target names are cut to 16 characters in this listing only; the entries keep them whole.
void print_table(const std::vector<text_font_map_entry>& entries) {
  progress_debug("\n");
  progress_debug("User font mappings\n");
  progress_debug("==================\n");
  progress_debug("Source font --mapped to--> Target font\n");
  for (const text_font_map_entry& e : entries)
    progress_debug("%-16.16s -->    %-16.16s\n", e.source.c_str(), e.target.c_str());
  progress_debug("\n");
}

// The mapping file of the run, read on the first call that has one.
void load_map() {
  if (text_font_map.loaded) return;
  // Set before any file is looked for, so a missing or unreadable file is not tried again, nor its
  // error repeated, until the map is reset.
  text_font_map.loaded = 1;
  std::string file;
  const char* how = nullptr;
  // The order is the precedence: a file given with mapping 1, then a non-empty QV_TFONT_FILE, then
  // a file given with mapping 2.
  if (write_options.tfont_mapping == 1 && !write_options.tfont_file.empty()) {
    file = write_options.tfont_file;
    how = "via command line arg\n";
  } else if (const char* env = std::getenv("QV_TFONT_FILE"); env && *env) {
    file = env;
    how = "via environment variable\n";
  } else if (write_options.tfont_mapping == 2 && !write_options.tfont_file.empty()) {
    file = write_options.tfont_file;
    how = "via environment variable\n";
  }
  if (file.empty()) return;
  progress_debug("\n");
  progress_debug("<FONT_INFO> - User specified font mapping file '%s' %s", file.c_str(), how);
  progress_debug("\n");
  progress_debug("<FONT_INFO> - Processing font mapping file '%s'....\n", file.c_str());
  // Has to match the choice in map_text_font_ug, since the reader checks source fonts by the
  // convention under which they are later looked up.
  const int convention = read_options.kwq ? 0 : ug_write_state.block_source;
  // The file name is kept only after a successful read. Warnings that quote it are given only when
  // the map has entries, so they have a name to show.
  if (read_text_font_map_file(file.c_str(), convention, &text_font_map.entries) == 0)
    text_font_map.file = file;
}

}  // namespace

int read_text_font_map_file(const char* path, int convention,
                            std::vector<text_font_map_entry>* entries) {
  // Cleared before opening, so a failed open leaves an empty map and the built-in rules apply.
  entries->clear();
  FILE* f = std::fopen(path, "r");
  if (!f) {
    // Taken straight after fopen, before another call can change errno.
    const char* why = std::strerror(errno);
    screen_message("Error opening user specified text font mapping file (%s)\n", path);
    progress_error("Error opening user specified text font mapping file (%s)\n", path);
    screen_message(" %s - default mapping used\n", why);
    progress_error(" %s - default mapping used\n", why);
    return -1;
  }
  std::string line;
  int line_no = 0;
  while (read_text_file_line(f, &line, 255)) {
    ++line_no;
    // Only a '#' in the first column makes a comment; after a leading blank the line is parsed
    // like any other.
    if (!line.empty() && line[0] == '#') continue;
    // The cast matters because tolower is undefined for negative char values.
    for (char& ch : line) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    const std::vector<std::string> w = words_of(line);
    if (w.size() < 2 || w[0].size() > k_source_max || w[1].size() > k_target_max) {
      progress_warn("Warning - Invalid line '%s' in supplied font file ignored\n", line.c_str());
      continue;
    }
    if (convention == 0) {
      const size_t bad = w[0].find_first_not_of("0123456789");
      if (bad != std::string::npos) {
        progress_warn("Warning - REZUR text font error in user supplied mapping file '%s'\n", path);
        progress_warn("        - non digit '%c' in cadds font id '%s'\n", w[0][bad], w[0].c_str());
        progress_warn("        - line ignored\n");
        continue;
      }
    }
    // Comments and lines rejected so far do not count towards the limit. Reading stops here, but
    // the entries already taken are kept and the result is still 0.
    if (static_cast<int>(entries->size()) >= TEXT_FONT_MAP_MAX) {
      progress_warn("Warning - Max no. of mapping fonts (%d) in file (%s) exceeded\n",
                    TEXT_FONT_MAP_MAX, path);
      progress_warn("        - Mapping beyond line %d ignored\n", line_no);
      break;
    }
    const int number = leading_number(w[0]);
    // Also catches the INT_MAX that leading_number returns for huge numbers. Font names without
    // leading digits have number 0 and pass.
    if (number > k_rezur_font_max) {
      progress_warn("Warning - REZUR numeric text font id supplied (%d) in mapping file (%s)\n",
                    number, path);
      progress_warn("          is greater than max allowable (%d) - line ignored\n",
                    k_rezur_font_max);
      continue;
    }
    entries->push_back(text_font_map_entry{w[0], number, w[1]});
  }
  std::fclose(f);
  print_table(*entries);
  return 0;
}

// Returns the font's position in the part's table, or -1 when it cannot be added; without add it
// returns 0 and only the name is chosen.
int map_text_font_ug(int font_id, char* font_name, std::string* nx_name_out, int add) {
  load_map();
  const std::vector<text_font_map_entry>& map = text_font_map.entries;
  const char* file = text_font_map.file.c_str();
  const int convention = read_options.kwq ? 0 : ug_write_state.block_source;
  const bool debug = tfont_debug();
  // A null font_name becomes an empty writable string, so the branches below need no null test.
  char empty[1] = {0};
  char* name = font_name ? font_name : empty;
  std::string nx;
  bool try_source = false;  // the name rules fell back to "blockfont"

  // A font without a name in a model of free names (a GCO file without its source's code,
  // such as one made from a REZUR part) has only its number, a REZUR font number: the name
  // rules would give every such font "blockfont".
  const bool numbered = convention == 0 || (convention != 1 && convention != 5 && *name == '\0' &&
                                            font_id >= 1);
  if (numbered) {
    // The first match wins when the file lists a number twice.
    for (const text_font_map_entry& e : map)
      if (e.source_number == font_id) {
        nx = e.target;
        if (debug) progress_info("<FONT_INFO> - REZUR font id '%d' mapped to '%s'\n", font_id, nx.c_str());
        break;
      }
    if (nx.empty()) {
      if (!map.empty())
        progress_warn("Warning - REZUR font id (%d) not in mapping file (%s)\n", font_id, file);
      // The range test keeps the lookup inside the table and away from its null entry 0.
      if (font_id >= 1 && font_id <= k_rezur_font_max) {
        nx = k_default_fonts[font_id];
        progress_debug("        - using default mapping (%s)\n", nx.c_str());
      } else {
        if (!read_options.kwq) {
          nx = "blockvar";
        } else if (font_id >= 96 && font_id <= 127) {
          nx = "chinesef";
        } else {
          const char* def = std::getenv("QV_DEFAULT_FONT");
          nx = def ? def : kwq_latin;
        }
        progress_debug("        - using default font (%s)\n", nx.c_str());
      }
    }
  } else if (convention == 1) {
    // "DSUS" must match exactly, while any name starting with "KAN" gives "kanji". The mapping
    // file plays no part in this branch.
    if (std::strcmp(name, "DSUS") == 0) nx = "leroy";
    else if (std::strncmp(name, "KAN", 3) == 0) nx = "kanji";
    else nx = "blockfont";
  } else if (convention == 5) {
    // Decided before the mapping is searched, so a user file cannot redirect this name.
    if (std::strcmp(name, "KANJ") == 0) {
      nx = "kanji";
    } else {
      for (const text_font_map_entry& e : map)
        if (e.source == name) {
          nx = e.target;
          if (debug) progress_info("<FONT_INFO> - Font '%s' mapped to '%s'\n", name, nx.c_str());
          break;
        }
      if (nx.empty()) {
        nx = name;
        if (!map.empty()) progress_warn("Warning - font (%s) not in mapping file (%s)\n", name, file);
      }
    }
  } else {
    // Changes the caller's buffer in place; the lower-case form is also the one offered to NX
    // further down.
    for (char* c = name; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    // Searched as substrings in this order, so "full_leroy" has to precede "leroy", which it
    // contains. "helvetica" gives "helvet".
    static const struct {
      const char* part;
      const char* font;
    } k_rules[] = {{"full_leroy", "full_leroy"}, {"leroy", "leroy"}, {"greek", "greek"},
                   {"helvet", "helvet"},         {"futur", "futura"}, {"iso", "iso_font"}};
    for (const auto& r : k_rules)
      if (std::strstr(name, r.part)) {
        nx = r.font;
        break;
      }
    if (nx.empty()) {
      nx = "blockfont";
      try_source = true;
    }
  }
  *nx_name_out = nx;
  if (!add) return 0;

  const tag_t part = UF_PART_ask_display_part();
  tag_t table = 0;
  // Starting from a null tag, this yields the part's first font table. Failure returns -1 with the
  // chosen name already in nx_name_out.
  if (report_uf_error("UF_OBJ_cycle_objs_in_part",
                      UF_OBJ_cycle_objs_in_part(part, UF_font_table_type, &table)) != 0 ||
      table == 0)
    return -1;
  int position = 0;
  // When no rule knew the name, the source font itself is tried first, as NX may have a font so
  // called; "blockfont" follows only if that fails.
  if (try_source && *name && UF_UGFONT_add_font(table, &position, name) == 0) {
    *nx_name_out = name;
    return position;
  }
  if (UF_UGFONT_add_font(table, &position, nx.c_str()) == 0) return position;
  progress_warn("Warning - '%s' font is not available - using 'blockfont'\n", nx.c_str());
  *nx_name_out = "blockfont";
  // Last resort: if even this font cannot be added, the run is marked as failed.
  if (const int s = UF_UGFONT_add_font(table, &position, "blockfont")) {
    progress_error("Error %d adding blockfont to FTE\n", s);
    run_status.write_status = 1;
    return -1;
  }
  return position;
}
