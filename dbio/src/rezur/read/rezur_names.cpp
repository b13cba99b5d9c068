/*
 * Turns REZUR names into file paths and back, looks files up along a search path list and parses
 * layer lists. The finders build candidate paths from each folder in list order and take the first
 * one that exists; when none does, the name itself is tried. The replacement character is the only
 * state kept here, read from the environment on first use and held until reset_rezur_names.
 */
#include "dbio/src/rezur/read/rezur_names.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// An int, so that -1 stays apart from every character value; the character is stored as 0 to 255.
int g_rep_char = -1;  // -1 until read

// Straight into the progress file, whatever the class switches say.
void progress_file_line(const char* fmt, ...) CAD_PRINTF(1, 2);
// Does nothing while no progress file is open. The flush after each line gets it out of the stream
// buffer at once.
void progress_file_line(const char* fmt, ...) {
  if (!progress_log.file) return;
  va_list ap;
  va_start(ap, fmt);
  progress_vprint(progress_log.file, fmt, ap);
  va_end(ap);
  std::fflush(progress_log.file);
}

bool is_sep(char c) { return c == '/' || c == '\\'; }

bool is_regular_file(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_folder(const std::string& p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An empty folder gives the bare name, without a leading separator that would make it absolute.
std::string join(const std::string& folder, const std::string& name) {
  if (folder.empty() || is_sep(folder.back())) return folder + name;
  return folder + "/" + name;
}

// The _bcd form of a path: D/_bcdR (R begins with its separator); "" when the path has
// no separator or D passes 255 characters.
std::string bcd_form(const std::string& n, bool nested) {
  // With n = "a/b/c" the cut is at 3, so d = "a/b" and r = "/c": the plain form is "a/b/_bcd/c",
  // the nested one "a/b/c/_bcd/c".
  const size_t cut = n.find_last_of("/\\");
  if (cut == std::string::npos || cut > 255) return "";
  const std::string d = n.substr(0, cut), r = n.substr(cut);
  return nested ? d + r + "/_bcd" + r : d + "/_bcd" + r;
}

}  // namespace

char rezur_replacement_char() {
  if (g_rep_char < 0) {
    const char* v = std::getenv("REZUR_REP_CHAR");
    g_rep_char = v && *v ? static_cast<unsigned char>(v[0]) : '+';
    // Warned about once per read of the variable, since later calls find g_rep_char already set.
    if (v && std::strlen(v) > 1) {
      progress_warn("Warning - replacement character provided too long\n");
      progress_warn("          Truncated to %c %c %c\n", '"', static_cast<char>(g_rep_char), '"');
    }
  }
  return static_cast<char>(g_rep_char);
}

void reset_rezur_names() { g_rep_char = -1; }

std::string rezur_nt_root() {
  const char* v = std::getenv("QV_NT_ROOT");
  if (!v) return "";
  if (std::strlen(v) > 2) {
    progress_file_line("Warning - QV_NT_ROOT too long - Max 2 characters\n");
    run_status.read_warning = 1;
    return "";
  }
  return v;
}

// "=ABC.D&E@F" becomes "/abc/d_e.f". A null name gives an empty path.
int rezur_name_to_path(const char* name, std::string& path) {
  path.clear();
  for (const char* p = name ? name : ""; *p; ++p) {
    const char c = *p;
    if (c == '&')
      path += '_';
    else if (c == '.' || c == '=')
      path += '/';
    else if (c == '@')
      path += '.';
    else
      path += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return 0;
}

// Mode 1 turns "/abc/d_e.f" into "=ABC.D&E@F". In the other direction a dot stays a dot, so "A.B"
// gives "a.b" here but "a/b" in rezur_name_to_path.
void rezur_name_convert(const char* text, std::string& out, int mode) {
  std::string t = text ? text : "";
  const size_t b = t.find_first_not_of(" \t");
  t = b == std::string::npos ? "" : t.substr(b, t.find_last_not_of(" \t") - b + 1);
  for (char& c : t) {
    const unsigned char u = static_cast<unsigned char>(c);
    c = static_cast<char>(mode == 1 ? std::toupper(u) : std::tolower(u));
  }
  for (size_t i = 0; i < t.size(); ++i) {
    // Bytes of 128 and above count as neither letter nor digit, whatever the locale says, and end
    // up as the replacement character.
    const unsigned char u = static_cast<unsigned char>(t[i]);
    if (u < 128 && std::isalnum(u)) continue;
    char& c = t[i];
    if (mode == 1) {
      if (is_sep(c))
        c = i == 0 ? '=' : '.';
      else if (c == '_')
        c = '&';
      else if (c == '.')
        c = '@';
      else if (!std::strchr("#$%&+-@", c))
        c = rezur_replacement_char();
    } else {
      if (c == '=' && i == 0)
        c = '/';
      else if (c == '&')
        c = '_';
      else if (c == '@')
        c = '.';
      else if (!std::strchr("%_.-+#$@", c))
        c = rezur_replacement_char();
    }
  }
  out = t;
}

int find_procedure_file(const char* name, const search_path_list& list, std::string& path) {
  const std::string n = name ? name : "";
  if (!n.empty() && is_sep(n[0])) {
    path = rezur_nt_root() + n;
    return is_folder(path) ? 1 : -1;
  }
  for (const std::string& folder : list.paths) {
    const std::string full = join(folder, n);
    // The plain form is tried before the nested one within a folder, and both before the next
    // folder, so list order decides between folders.
    for (bool nested : {false, true}) {
      const std::string candidate = bcd_form(full, nested);
      if (!candidate.empty() && is_regular_file(candidate)) {
        path = candidate;
        return 1;
      }
    }
  }
  if (!list.paths.empty()) {
    std::string rezur;
    rezur_name_convert(n.c_str(), rezur, 1);
    progress_file_line("Error - Cannot find REZUR Procedure File %s in Search Path\n", rezur.c_str());
    progress_file_line("        Looking in Current directory\n");
  }
  // Last resort, also reached silently with an empty list. Here a folder is wanted, while the
  // search above accepts regular files.
  path = n;
  return is_folder(path) ? 1 : -1;
}

int find_file_in_search_path(const char* name, const search_path_list& list, std::string& path) {
  std::string b = name ? name : "";
  for (char& c : b) {
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c == '.' || c == '=')
      c = '/';
    else if (c == '_')
      c = '&';
  }
  // Tested on the name as given, because the loop above has already turned the "=" in b into "/".
  if (name && name[0] == '=') {
    path = rezur_nt_root() + b;
    if (is_regular_file(path)) return 1;
    const std::string bcd = bcd_form(path, false);
    if (!bcd.empty() && is_regular_file(bcd)) {
      path = bcd;
      return 1;
    }
    return -1;
  }
  for (const std::string& folder : list.paths) {
    const std::string full = join(folder, b);
    // Empty when full has no separator, as with an empty folder and a one-word name; the loop then
    // skips it.
    const std::string bcd = bcd_form(full, false);
    for (const std::string& candidate : {full, bcd}) {
      if (!candidate.empty() && is_regular_file(candidate)) {
        path = candidate;
        return 1;
      }
    }
  }
  progress_error("Error - Cannot find File %s in Search Path\n", b.c_str());
  if (list.paths.empty()) progress_error("        Looking in Current directory\n");
  path = b;
  return is_regular_file(path) ? 1 : -1;
}

int parse_layer_list(const char* text, int* count, std::vector<int>& layers) {
  if (!count) return -1;
  // Accepts one whole decimal number with blanks around it. "1 2" fails because text is left after
  // the first number, and a value too large for long fails through errno.
  auto number = [](const std::string& s, long* v) {
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return false;
    const char* start = s.c_str() + b;
    char* end = nullptr;
    errno = 0;
    *v = std::strtol(start, &end, 10);
    if (end == start || errno != 0) return false;
    while (*end == ' ' || *end == '\t') ++end;
    return *end == '\0';
  };
  // Work goes on in a copy that is swapped in at the end, so an error in a late item leaves the
  // caller's list as it was.
  std::vector<int> out = layers;
  const std::string all = text ? text : "";
  size_t from = 0;
  while (from <= all.size()) {
    size_t comma = all.find(',', from);
    if (comma == std::string::npos) comma = all.size();
    const std::string item = all.substr(from, comma - from);
    from = comma + 1;
    // Empty items are skipped, so "3,,5" and a trailing comma are accepted.
    if (item.find_first_not_of(" \t") == std::string::npos) continue;
    // The search starts after the first non-blank character, so a leading minus is a sign: "-5" is
    // read as the number -5 and fails the range test, not the number test.
    const size_t first_dash = item.find('-', item.find_first_not_of(" \t") + 1);
    long a = 0, b = 0;
    const bool range = first_dash != std::string::npos;
    if (!number(range ? item.substr(0, first_dash) : item, &a) ||
        (range && !number(item.substr(item.rfind('-') + 1), &b))) {
      progress_error("ERROR layer list item not a number %s\n", item.c_str());
      return -1;
    }
    if (a < 0 || a > 255) {
      progress_error("ERROR layer number out of range 0-255 %ld\n", a);
      return -1;
    }
    if (!range) b = a;
    if (b < a || b > 255) {
      progress_error("ERROR layer number out of range 0-255 %ld\n", b);
      return -1;
    }
    // "3,10-12" on an empty list gives 3, 10, 11, 12 and a count of 4. Duplicates are kept.
    for (long l = a; l <= b; ++l)
      if (out.size() < 256) out.push_back(static_cast<int>(l));
  }
  layers.swap(out);
  *count = static_cast<int>(layers.size());
  return 0;
}
