#include "dbio/src/UG/drafting/ug_drawing_ids.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <new>

#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

namespace {

constexpr size_t kPiece = 255;

// The file's lines in pieces of at most 255 characters, line ends removed; false when it
// cannot be opened (errno kept).
bool read_lines(const char* path, std::vector<std::string>& lines) {
  FILE* f = std::fopen(path, "r");
  if (!f) return false;
  char buf[kPiece + 1];
  while (std::fgets(buf, sizeof buf, f)) {
    size_t n = std::strlen(buf);
    if (n && buf[n - 1] == '\n') --n;
    if (n && buf[n - 1] == '\r') --n;
    lines.emplace_back(buf, n);
  }
  std::fclose(f);
  return true;
}

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

// A word ended by white space at *p, which moves past it.
bool next_word(const char*& p, std::string* w) {
  while (is_space(*p)) ++p;
  const char* s = p;
  while (*p && !is_space(*p)) ++p;
  if (p == s) return false;
  w->assign(s, p);
  return true;
}

bool next_int(const char*& p, int* v) {
  while (is_space(*p)) ++p;
  errno = 0;
  char* end = nullptr;
  const long x = std::strtol(p, &end, 10);
  if (end == p || errno || x < INT_MIN || x > INT_MAX) return false;
  p = end;
  *v = static_cast<int>(x);
  return true;
}

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool begins_with(const std::string& s, const std::string& head) {
  return s.compare(0, head.size(), head) == 0;
}

std::string numbered(const std::string& prefix, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%02d", number);
  return (prefix + digits).substr(0, kDrawingIdMax);
}

// The part's drawings in cycle order with their names; a drawing that cannot be named ends
// the cycle, the entries from it on keeping empty names. The last NX status; 1 with
// *no_memory when the table cannot be allocated.
int cycle_drawings(tag_t part, std::vector<drawing_id_entry>* table, int* count, bool* no_memory) {
  table->clear();
  *count = 0;
  int n = 0;
  tag_t t = 0;
  int s = 0;
  while ((s = UF_OBJ_cycle_objs_in_part(part, UF_drawing_type, &t)) == 0 && t) ++n;
  if (s) report_uf_error("UF_OBJ_cycle_objs_in_part - first dwg count", s);
  try {
    table->resize(static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    progress_error("<INFO> - Error malloc'ing Drawing ids table\n");
    *no_memory = true;
    return 1;
  }
  *count = n;
  t = 0;
  for (int i = 0; i < n; ++i) {
    s = UF_OBJ_cycle_objs_in_part(part, UF_drawing_type, &t);
    if (s) {
      report_uf_error("UF_OBJ_cycle_objs_in_part", s);
      break;
    }
    if (!t) break;
    (*table)[i].tag = t;
    char name[NXK_TEXT_BUFSIZE] = "";
    s = UF_OBJ_ask_name(t, name);
    if (s) {
      report_uf_error("UF_OBJ_ask_name of dwg", s);
      break;
    }
    (*table)[i].name = name;
  }
  return s;
}

// The value of the digits after the leading "D" (0 when none, capped at INT_MAX); sets
// *non_digit when a character after the "D" is not a digit.
int number_of_d_name(const std::string& name, bool* non_digit) {
  if (name == "D1") return 1;
  long v = 0;
  size_t i = 1;
  for (; i < name.size() && std::isdigit(static_cast<unsigned char>(name[i])); ++i)
    v = std::min<long>(INT_MAX, v * 10 + (name[i] - '0'));
  for (size_t k = 1; k < name.size(); ++k)
    if (!std::isdigit(static_cast<unsigned char>(name[k]))) *non_digit = true;
  return static_cast<int>(v);
}

}  // namespace

int read_dwg_prefix_map(const char* file, dwg_prefix_map* map) {
  map->clear();
  std::vector<std::string> lines;
  if (!file || !read_lines(file, lines)) {
    const char* why = std::strerror(errno);
    screen_message("Error opening user specified dwg prefix mapping file (%s)\n", file ? file : "");
    progress_error("Error opening user specified dwg prefix mapping file (%s)\n", file ? file : "");
    screen_message(" %s - prefix 'dr' assumed\n", why);
    progress_error(" %s - prefix 'dr' assumed\n", why);
    return -1;
  }
  try {
    for (std::string line : lines) {
      if (!line.empty() && line[0] == '#') continue;
      for (char& c : line)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      const char* p = line.c_str();
      dwg_prefix_rec rec;
      int count = 0;
      if (!next_word(p, &rec.prefix) || !next_int(p, &count)) continue;
      rec.prefix.resize(std::min(rec.prefix.size(), kDwgPrefixMax));
      // The source prefixes: blank-separated words after the count.
      int found = 0;
      size_t i = static_cast<size_t>(p - line.c_str());
      while (i < line.size()) {
        if (line[i] == ' ') {
          ++i;
          continue;
        }
        const size_t e = std::min(line.find(' ', i), line.size());
        if (found < count) rec.sources.push_back(line.substr(i, std::min(e - i, kDwgSourcePrefixMax)));
        ++found;
        i = e;
      }
      if (found != count) progress_info("<INFO> - Dwg prefix mis-match, nprefs = %d, j = %d\n", count, found);
      map->push_back(std::move(rec));
    }
  } catch (const std::bad_alloc&) {
    map->clear();
    progress_error("<Error> - malloc failure storing part dwg prefix\n");
    return -1;
  }
  if (ug_diagnostics_on()) {
    progress_debug("<INFO> - Dwg Prefix mappings :-\n");
    for (const dwg_prefix_rec& r : *map) {
      progress_debug("<INFO> - Prefix '%s' maps %d original prefixes\n", r.prefix.c_str(),
                     static_cast<int>(r.sources.size()));
      progress_debug("\n");
      std::string all;
      for (const std::string& s : r.sources) all += s + " ";
      progress_debug("%s\n", all.c_str());
    }
  }
  return 0;
}

int map_dwg_prefix(const std::string& name, const dwg_prefix_map& map, std::string* prefix) {
  *prefix = "dr";
  int matched = 0;
  for (const dwg_prefix_rec& r : map) {
    for (const std::string& s : r.sources) {
      if (begins_with(name, s) || begins_with(name, upper(s))) {
        *prefix = r.prefix;
        matched = 1;
        break;
      }
    }
    if (matched) break;
  }
  if (ug_diagnostics_on())
    progress_debug("<INFO> - Orig Dwg '%s' maps to dwg prefix (%d) '%s'\n", name.c_str(), matched,
                   prefix->c_str());
  return 0;
}

int first_free_drawing_number(const std::vector<drawing_id_entry>& table, int count) {
  const size_t n = std::min(table.size(), static_cast<size_t>(std::max(count, 0)));
  // Among n entries one of 1..n+1 is free.
  std::vector<char> held(n + 2, 0);
  for (size_t i = 0; i < n; ++i)
    if (table[i].number > 0 && static_cast<size_t>(table[i].number) <= n + 1) held[table[i].number] = 1;
  for (size_t k = 1; k <= n + 1; ++k)
    if (!held[k]) return static_cast<int>(k);
  return static_cast<int>(n + 1);
}

int assign_drawing_ids(tag_t part, std::vector<drawing_id_entry>* table, int* count,
                       const dwg_prefix_map* map, const std::string& prefix) {
  const char* aux_env = std::getenv("QV_AUX_DWG_PREFIX");
  const std::string aux = aux_env ? aux_env : "";
  const std::string aux_upper = upper(aux);
  bool no_memory = false;
  const int s = cycle_drawings(part, table, count, &no_memory);
  if (no_memory) return 1;
  std::vector<drawing_id_entry>& t = *table;
  bool non_digit = false;
  for (drawing_id_entry& e : t) {
    if (e.name.empty() || e.name[0] != 'D') continue;
    bool odd = false;
    e.number = number_of_d_name(e.name, &odd);
    if (odd) {
      progress_info("<INFO> - Non-digit in dwg name '%s'\n", e.name.c_str());
      non_digit = true;
    }
  }
  if (t.size() == 1 && non_digit) t[0].number = 1;
  int next_aux = 0;
  std::vector<size_t> unnumbered;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i].number != -1) continue;
    if (aux_env && begins_with(t[i].name, aux_upper)) {
      t[i].number = next_aux++;
      t[i].id = numbered(aux, t[i].number);
    } else {
      unnumbered.push_back(i);
    }
  }
  for (size_t i : unnumbered) t[i].number = first_free_drawing_number(t, *count);
  for (drawing_id_entry& e : t) {
    std::string p = prefix;
    if (map) map_dwg_prefix(e.name, *map, &p);
    if (e.id.empty()) e.id = numbered(p, e.number);
  }
  if (ug_diagnostics_on()) {
    progress_debug("<INFO> - Drawing ids assigned :-\n");
    for (const drawing_id_entry& e : t) progress_debug("<INFO> - '%s' ==> '%s'\n", e.name.c_str(), e.id.c_str());
  }
  return s;
}

int read_drawing_ids(tag_t part, std::vector<drawing_id_entry>* table, int* count,
                     const std::string& prefix) {
  bool no_memory = false;
  const int s = cycle_drawings(part, table, count, &no_memory);
  if (no_memory) return 1;
  for (drawing_id_entry& e : *table) e.id = prefix.substr(0, kDrawingIdMax);
  if (ug_diagnostics_on()) {
    progress_debug("<INFO> - Drawing ids read :-\n");
    for (const drawing_id_entry& e : *table) progress_debug("<INFO> - '%s'\n", e.name.c_str());
  }
  return s;
}

int read_layer_vis_map(const char* file, layer_table* vis) {
  vis->fill(1);
  struct stat st;
  if (!file || stat(file, &st) != 0 || !S_ISREG(st.st_mode)) {
    progress_error("Layer number vs. visibility mapping file '%s' does not exist or is not accessible\n",
                   file ? file : "");
    return -1;
  }
  std::vector<std::string> lines;
  if (!read_lines(file, lines)) {
    screen_message("Error opening user specified layer visibility mapping file (%s)\n", file);
    progress_error("Error opening user specified layer visibility mapping file (%s)\n", file);
    return -1;
  }
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '#') continue;
    const char* p = line.c_str();
    int layer = 0, value = 0;
    if (!next_int(p, &layer) || !next_int(p, &value)) continue;
    if (layer < 1 || layer > kDrawingLayers) continue;
    (*vis)[layer - 1] = value;
  }
  if (ug_diagnostics_on()) {
    progress_debug("<INFO> - Layer vis mappings :-\n");
    for (int l = 1; l <= kDrawingLayers; ++l)
      if ((*vis)[l - 1] != 1) progress_debug("<INFO> - Layer '%d' to be invisible \n", l);
  }
  return 0;
}

int ask_layer_statuses(layer_table* statuses) {
  const bool debug = ug_diagnostics_on();
  for (int l = 1; l <= kDrawingLayers; ++l) {
    int status = 0;
    UF_LAYER_ask_status(l, &status);
    (*statuses)[l - 1] = status;
    if (debug) progress_debug("INFO : Layer %d Status %d \n", l, status);
  }
  return 0;
}

int set_drawing_layer_visibility(const layer_table& vis) {
  progress_info("<INFO> - Current part tag is %d\n", static_cast<int>(UF_PART_ask_display_part()));
  int n = 0;
  tag_t* drawings = nullptr;
  int s = UF_DRAW_ask_drawings(&n, &drawings);
  if (s) {
    report_uf_error("UF_PART_ask_drawings", s);
    UF_free(drawings);
    return s;
  }
  progress_info("<INFO> - No. of drawings in part = %d\n", n);
  for (int i = 0; i < n; ++i) {
    char name[NXK_TEXT_BUFSIZE] = "";
    UF_OBJ_ask_name(drawings[i], name);
    const std::string view = std::string(name) + "@0";
    int mode = 0;
    int flags[NXK_MAX_LAYER] = {};
    s = uc6446(view.c_str(), &mode, flags);
    if (s) {
      report_uf_error("uc6446 - asking current dwg layer visibility", s);
      UF_free(drawings);
      return s;
    }
    bool changed = false;
    for (int l = 1; l <= kDrawingLayers; ++l) {
      if (vis[l - 1] != 0) continue;
      if (flags[l - 1] == 1)
        progress_info("<INFO> - Layer '%d' is now set to invisible in '%s'\n", l, view.c_str());
      if (flags[l - 1] != 0) changed = true;
      flags[l - 1] = 0;
    }
    if (!changed) continue;
    s = uc6447(view.c_str(), 2, flags);
    if (s) {
      report_uf_error("uc6447 - setting current dwg layer visibility", s);
      UF_free(drawings);
      return s;
    }
  }
  UF_free(drawings);
  return 0;
}

int rename_drawing_sht1(tag_t, const std::string& name, tag_t drawing) {
  if (name == "SHT1") return 0;
  const int s = UF_DRAW_rename_drawing(drawing, "SHT1");
  if (s) return report_uf_error("UF_DRAW_rename_drawing", s);
  if (ug_diagnostics_on()) progress_debug("<INFO> - Drawing '%s'renamed to 'SHT1'\n", name.c_str());
  return 0;
}
