#include "framework/string_utils.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/generic_lists.h"
#include "framework/run_log.h"

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Printable ASCII: the bytes the splitters count.
bool counted(unsigned char c) { return c >= 32 && c <= 126; }

char lower_ascii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Parses a run of decimal digits (no sign) with the value clamped to INT_MAX.
int digits_value(const char* p, const char** end) {
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= INT_MAX) value = value * 10 + (*p - '0');
    ++p;
  }
  if (end) *end = p;
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

void append_utf8(std::string& out, unsigned code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 to UTF-8. A surrogate pair becomes one 4-byte sequence (encoding the halves
// separately would give CESU-8, which UTF-8 readers reject); a lone half keeps its
// 3-byte form so no unit is dropped.
std::string utf16_to_utf8(const char16_t* text) {
  std::string out;
  for (const char16_t* p = text; *p; ++p) {
    unsigned unit = *p;
    if (unit >= 0xD800 && unit <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      unsigned low = p[1];
      append_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++p;
    } else {
      append_utf8(out, unit);
    }
  }
  return out;
}

// How the splitters treat empty fields.
enum class empty_fields { drop, before_separator, all };

// Splits at `separator`. With `skip` set, bytes outside 32-126 never start or end a
// field; a field runs from its first to its last counted byte.
void split_fields(const char* text, Generic_Str_List& list, char separator, bool skip, empty_fields mode) {
  const char* p = text;
  for (;;) {
    const char* end = std::strchr(p, separator);
    if (separator == '\0') end = nullptr;
    const char* stop = end ? end : p + std::strlen(p);
    const char* first = p;
    const char* last = stop;  // one past the last counted byte
    if (skip) {
      while (first < stop && !counted(static_cast<unsigned char>(*first))) ++first;
      while (last > first && !counted(static_cast<unsigned char>(last[-1]))) --last;
    }
    if (last > first) {
      list.addTo(std::string(first, last - first).c_str());
    } else if (mode == empty_fields::all || (mode == empty_fields::before_separator && end)) {
      list.addTo("");
    }
    if (!end) break;
    p = end + 1;
  }
}

}  // namespace

// ---- in-place edits --------------------------------------------------------------

void util_str_tolower(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p) *p = lower_ascii(*p);
}

void str_to_lower(char* text) { util_str_tolower(text); }

void util_str_toupper(char* text) {
  if (!text) return;
  for (char* p = text; *p; ++p)
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
}

void util_upper_case(char* text) { util_str_toupper(text); }

void util_replace_char(char* text, char from, char to) {
  if (!text) return;
  for (char* p = text; *p; ++p)
    if (*p == from) *p = to;
}

void util_remove_char(char* text, char byte) {
  if (!text) return;
  char* out = text;
  for (const char* p = text; *p; ++p)
    if (*p != byte) *out++ = *p;
  *out = '\0';
}

void util_remove_char(std::string& text, char byte) {
  util_remove_char(text.data(), byte);
  text.resize(std::strlen(text.c_str()));
}

void util_remove_control_chars(char* text) {
  if (!text) return;
  char* out = text;
  for (const char* p = text; *p; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 32 && c < 128) *out++ = *p;
  }
  *out = '\0';
}

void util_remove_control_chars(std::string& text) {
  util_remove_control_chars(text.data());
  text.resize(std::strlen(text.c_str()));
}

void util_strip_trailing_blanks(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') --n;
  text[n] = '\0';
}

void util_strip_trailing_blanks(std::string& text) {
  size_t n = text.size();
  while (n > 0 && text[n - 1] == ' ') --n;
  text.resize(n);
}

void util_strip_leading_blanks(char* text) {
  if (!text) return;
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  if (skip) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
}

void util_strip_leading_blanks(std::string& text) {
  size_t skip = 0;
  while (skip < text.size() && text[skip] == ' ') ++skip;
  text.erase(0, skip);
}

void util_strip_quotes(char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  if (n >= 2 && text[0] == '"' && text[n - 1] == '"') {
    std::memmove(text, text + 1, n - 2);
    text[n - 2] = '\0';
  }
}

void util_strip_quotes(std::string& text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') text = text.substr(1, text.size() - 2);
}

int util_strip_extension(char* text) {
  if (!text) return 0;
  if (char* dot = std::strrchr(text, '.')) *dot = '\0';
  return 0;
}

int util_strip_extension(std::string& text) {
  size_t dot = text.rfind('.');
  if (dot != std::string::npos) text.resize(dot);
  return 0;
}

int util_split_last(char* text, std::string* out, char byte) {
  if (!text) return 0;
  char* at = byte ? std::strrchr(text, byte) : nullptr;
  if (at) {
    if (out) *out = at + 1;
    *at = '\0';
  } else {
    if (out) *out = text;
    text[0] = '\0';
  }
  return out ? 1 : 0;
}

int util_append_text(std::string& owned, const char* text) {
  if (owned.empty() || !text || !*text) return 0;
  owned += text;
  return 1;
}

int util_replace_extension(std::string& owned, const char* extension) {
  if (owned.empty() || !extension || !*extension) return 0;
  size_t dot = owned.rfind('.');
  if (dot != std::string::npos) owned.resize(dot);
  owned += '.';
  owned += extension;
  return 1;
}

// ---- tests and searches ----------------------------------------------------------

int util_str_equal_ci(const char* a, const char* b) {
  if (!a || !b) return 0;
  for (; *a && *b; ++a, ++b)
    if (lower_ascii(*a) != lower_ascii(*b)) return 0;
  return *a == *b ? 1 : 0;
}

int util_str_ends_with(const char* text, const char* suffix, int exact) {
  if (!text || !suffix) return 0;
  size_t n = std::strlen(text), m = std::strlen(suffix);
  if (m >= n) return 0;
  const char* tail = text + (n - m);
  return exact ? (std::strcmp(tail, suffix) == 0 ? 1 : 0) : util_str_equal_ci(tail, suffix);
}

int util_str_starts_with(const char* text, const char* prefix, int exact) {
  if (!text || !prefix) return 0;
  size_t n = std::strlen(text), m = std::strlen(prefix);
  if (m >= n) return 0;
  for (size_t i = 0; i < m; ++i) {
    char a = exact ? text[i] : lower_ascii(text[i]);
    char b = exact ? prefix[i] : lower_ascii(prefix[i]);
    if (a != b) return 0;
  }
  return 1;
}

int util_str_contains(const char* text, const char* pattern) {
  if (!text || !pattern) return 0;
  if (std::strlen(text) < std::strlen(pattern)) return 0;
  return std::strstr(text, pattern) ? 1 : 0;
}

int util_str_find(const char* text, const char* pattern) {
  if (!text || !pattern || !*pattern) return -1;
  const char* at = std::strstr(text, pattern);
  if (!at || at - text > INT_MAX) return -1;
  return static_cast<int>(at - text);
}

int util_is_all_digits(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p)
    if (*p < '0' || *p > '9') return 0;
  return 1;
}

int util_has_alpha_or_punct(const char* text) {
  if (!text) return 0;
  for (const char* p = text; *p; ++p) {
    int c = static_cast<unsigned char>(*p);
    if (std::isalpha(c) || (std::ispunct(c) && c != '-')) return 1;
  }
  return 0;
}

int util_is_blank(const char* text) {
  if (!text) return 1;
  for (const char* p = text; *p; ++p)
    if (!std::isspace(static_cast<unsigned char>(*p))) return 0;
  return 1;
}

int util_nth_number(const char* text, int n) {
  if (!text || !*text || n < 0) return -1;
  int run = 0;
  const char* p = text;
  while (*p) {
    if (*p >= '0' && *p <= '9') {
      const char* end = nullptr;
      int value = digits_value(p, &end);
      if (run == n) return value;
      run++;
      p = end;
    } else {
      ++p;
    }
  }
  return -1;
}

int util_atoi(const char* text) {
  if (!text) return 0;
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  long long value = 0;
  while (*p >= '0' && *p <= '9') {
    if (value <= static_cast<long long>(INT_MAX) + 1) value = value * 10 + (*p - '0');
    ++p;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

// ---- made texts ------------------------------------------------------------------

std::optional<std::string> util_dup_with_room(const char* text, int extra) {
  if (!text) return std::nullopt;
  std::string copy;
  copy.reserve(std::strlen(text) + (extra > 0 ? static_cast<size_t>(extra) : 0));
  copy = text;
  return copy;
}

std::optional<std::string> util_escape_backslashes(const char* text) {
  if (!text) return std::nullopt;
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '/') {
      out += '\\';
    } else if (*p == '\\') {
      out += '\\';
      if (p[1] != '\\') out += '\\';
    } else {
      out += *p;
    }
  }
  return out;
}

std::optional<std::string> util_wrap_text(const char* text, const char* prefix, const char* suffix) {
  if (!text) return std::nullopt;
  std::string out;
  if (prefix) out += prefix;
  out += text;
  if (suffix) out += suffix;
  return out;
}

std::optional<std::string> util_replace_suffix(const char* text, const char* old_suffix, const char* new_suffix) {
  if (!text || !old_suffix || !new_suffix) return std::nullopt;
  if (!util_str_ends_with(text, old_suffix, 1)) return std::nullopt;
  std::string out(text, std::strlen(text) - std::strlen(old_suffix));
  out += new_suffix;
  return out;
}

std::optional<std::string> util_replace_all(const char* text, const char* pattern, const char* replacement) {
  if (!text || !pattern || !replacement || !*pattern) return std::nullopt;
  size_t pattern_length = std::strlen(pattern);
  if (pattern_length >= std::strlen(text)) return std::nullopt;
  std::string out;
  bool found = false;
  const char* p = text;
  while (const char* at = std::strstr(p, pattern)) {
    out.append(p, at - p);
    out += replacement;
    p = at + pattern_length;
    found = true;
  }
  if (!found) return std::nullopt;
  out += p;
  return out;
}

std::string util_substring_line(const char* text, int start, int n, const char* default_text) {
  if (text && n > 0 && start >= 0 && static_cast<size_t>(start) + 1 < std::strlen(text)) {
    std::string out(text + start, std::min(std::strlen(text + start), static_cast<size_t>(n)));
    out += '\n';
    return out;
  }
  return default_text ? default_text : "";
}

std::optional<std::string> util_dirname(const char* path) {
  if (!path) return std::nullopt;
  std::string out = path;
  size_t at = out.find_last_of("/\\");
  if (at != std::string::npos) out.resize(at);
  return out;
}

const char* util_basename(const char* path) {
  if (!path) return nullptr;
  const char* last = nullptr;
  for (const char* p = path; *p; ++p)
    if (is_separator(*p)) last = p;
  if (!last || last[1] == '\0') return nullptr;
  return last + 1;
}

std::string util_wide_to_multibyte(const char16_t* text) { return text ? utf16_to_utf8(text) : std::string(); }

std::optional<std::string> util_getenv(const char* name) {
  if (!name) return std::nullopt;
  size_t n = std::strlen(name);
  if (n > 2 && name[0] == '%') {
    std::string bare(name + 1);
    for (size_t back = 1; back <= 3 && back <= bare.size(); ++back) {
      if (bare[bare.size() - back] == '%') {
        bare.resize(bare.size() - back);
        break;
      }
    }
    if (const char* value = std::getenv(bare.c_str())) return std::string(value);
  }
  if (const char* value = std::getenv(name)) return std::string(value);
  return std::nullopt;
}

std::optional<std::string> util_expand_env(const char* text) {
  if (!text) return std::nullopt;
  std::string out, reference;
  bool open = false;
  for (const char* p = text; *p; ++p) {
    if (!open) {
      if (*p == '%') {
        open = true;
        reference = "%";
      } else {
        out += *p;
      }
    } else if (*p == '%') {
      reference += '%';
      std::optional<std::string> value = util_getenv(reference.c_str());
      out += value ? *value : reference;
      open = false;
    } else if (*p == ' ') {
      reference += ' ';
      out += reference;
      open = false;
    } else {
      reference += *p;
    }
  }
  if (open) out += reference;
  if (out.empty()) return std::nullopt;
  return out;
}

// ---- splitting ---------------------------------------------------------------------

int util_split_to_list(const char* text, Generic_Str_List& list, char separator) {
  list.clear();
  if (text) split_fields(text, list, separator, true, empty_fields::drop);
  return static_cast<int>(list.getCount());
}

int util_split_keep_empty(const char* text, Generic_Str_List& list, char separator) {
  list.clear();
  if (text) split_fields(text, list, separator, true, empty_fields::before_separator);
  return static_cast<int>(list.getCount());
}

int util_split_lines(const char* text, Generic_Str_List& list) {
  list.clear();
  if (text) split_fields(text, list, '\n', false, empty_fields::drop);
  return static_cast<int>(list.getCount());
}

int util_split_quoted(const char* text, Generic_Str_List& list) {
  list.clear();
  if (!text) return 0;
  const char* first = nullptr;  // first counted byte of the open field
  const char* last = nullptr;   // last counted byte of the open field
  bool quoted = false;
  for (const char* p = text;; ++p) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c == '\0' || (c == ' ' && !quoted)) {
      if (first) list.addTo(std::string(first, last - first + 1).c_str());
      first = last = nullptr;
      if (c == '\0') break;
      continue;
    }
    if (!counted(c)) continue;
    if (!first) first = p;
    last = p;
    if (c == '"') quoted = !quoted;
  }
  return static_cast<int>(list.getCount());
}

int util_append_fields(const char* text, Generic_Str_List& list, char separator) {
  if (text) split_fields(text, list, separator, true, empty_fields::all);
  return static_cast<int>(list.getCount());
}

int util_append_fields_raw(const char* text, Generic_Str_List& list, char separator) {
  if (text) split_fields(text, list, separator, false, empty_fields::all);
  return static_cast<int>(list.getCount());
}

// ---- encodings and other services -------------------------------------------------

int unicode_to_gco_chars(const char16_t* text, std::string& out) {
  out.clear();
  if (!text) return 0;
  out = utf16_to_utf8(text);
  return static_cast<int>(out.size());
}

long long util_file_size(const char* name) {
  if (!name) return 0;
  struct stat st;
  if (stat(name, &st) != 0) return 0;
  return static_cast<long long>(st.st_size);
}

int util_check_alloc(const void* pointer, const char* routine) {
  if (pointer) return 0;
  screen_message("*****************************************\n");
  screen_message("* FATAL ERROR - Out of Memory in MALLOC *\n");
  screen_message("*****************************************\n");
  progress_error(" FATAL Error - Memory Allocation Error Encountered\n");
  progress_error("             - in Routine %s\n", routine ? routine : "");
  return -1;
}
