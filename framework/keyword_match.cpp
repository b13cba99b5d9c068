// Word comparison and value reading of the command-line parser.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/keyword_table.h"

namespace {

char upper(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }
char lower(char ch) { return (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch; }

// The word equals the keyword wholly in upper case.
bool equal_upper(const char* w, const char* k) {
  for (; *w && *k; ++w, ++k)
    if (*w != upper(*k)) return false;
  return *w == 0 && *k == 0;
}

bool equal_two(const char* w, const char* k) { return std::strcmp(w, k) == 0 || equal_upper(w, k); }

bool equal_any(const char* w, const char* k) {
  for (; *w && *k; ++w, ++k)
    if (lower(*w) != lower(*k)) return false;
  return *w == 0 && *k == 0;
}

// Case-ignoring comparison of the first n characters of w with k (k has n characters).
bool equal_any_n(const char* w, const char* k, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (w[i] == 0 || lower(w[i]) != lower(k[i])) return false;
  return true;
}

bool begins(const char* w, const char* k) { return std::strncmp(w, k, std::strlen(k)) == 0; }

bool begins_upper(const char* w, const char* k) {
  for (; *k; ++w, ++k)
    if (*w != upper(*k)) return false;
  return true;
}

bool begins_two(const char* w, const char* k) { return begins(w, k) || begins_upper(w, k); }

bool contains_two(const char* w, const char* k) {
  if (std::strstr(w, k)) return true;
  char up[64];
  size_t n = std::strlen(k);
  if (n >= sizeof up) return false;
  for (size_t i = 0; i <= n; ++i) up[i] = upper(k[i]);
  return std::strstr(w, up) != nullptr;
}

// Any case, plus "<kw>_on" and, for "no_<x>", "<x>_off".
bool equal_any_onoff(const char* w, const char* k) {
  if (equal_any(w, k)) return true;
  size_t wn = std::strlen(w), kn = std::strlen(k);
  if (wn == kn + 3 && equal_any_n(w, k, kn) && equal_any(w + kn, "_on")) return true;
  if (kn > 3 && std::strncmp(k, "no_", 3) == 0) {
    size_t pn = kn - 3;
    if (wn == pn + 4 && equal_any_n(w, k + 3, pn) && equal_any(w + pn, "_off")) return true;
  }
  return false;
}

bool name_matches(kw_match m, const char* w, const char* k) {
  switch (m) {
    case kw_match::two: return equal_two(w, k);
    case kw_match::any: return equal_any(w, k);
    case kw_match::any_onoff: return equal_any_onoff(w, k);
    case kw_match::lower:
    case kw_match::exact: return std::strcmp(w, k) == 0;
    case kw_match::prefix:
    case kw_match::family_begins: return begins_two(w, k);
    case kw_match::prefix_exact:
    case kw_match::family_begins_lower: return begins(w, k);
    case kw_match::first31:
    case kw_match::family_first31: return std::strncmp(w, k, 31) == 0;
    case kw_match::family_contains: return contains_two(w, k);
  }
  return false;
}

bool is_family(kw_match m) {
  return m == kw_match::family_begins || m == kw_match::family_contains ||
         m == kw_match::family_begins_lower || m == kw_match::family_first31;
}

}  // namespace

bool kw_equal_two(const char* word, const char* keyword) {
  return word && keyword && equal_two(word, keyword);
}

bool kw_matches(const kw_row& row, const char* word) {
  if (!word) return false;
  for (const char* k : row.names)
    if (k && name_matches(row.match, word, k)) return true;
  return false;
}

namespace {

// Runs one row on the word at s.c. 1 when the row (or, for a family, its gate) matched.
bool run_row(const kw_row& row, kw_scan& s) {
  const char* w = s.word();
  if (!kw_matches(row, w)) return false;
  if (is_family(row.match)) {
    for (const kw_row& member : row.members) {
      if (kw_matches(member, w)) {
        if (member.action) member.action(s);
        return true;
      }
    }
  }
  if (row.action) row.action(s);
  return true;
}

}  // namespace

bool kw_run_group(const kw_group& group, kw_scan& s) {
  bool took = false;
  for (const kw_row& row : group.rows) {
    if (s.c >= s.argc || !s.word()) break;
    if (!run_row(row, s)) continue;
    if (group.mode == kw_group_mode::first_match) return true;
    took = true;
  }
  return took;
}

int kw_int(const char* word) {
  if (!word) return 0;
  errno = 0;
  long v = std::strtol(word, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

// Infinities and NaN (which strtod also reads) count as no number: no factor or tolerance
// of a run can be one.
double kw_real(const char* word) {
  double v = 0;
  return kw_is_real(word, &v) ? v : 0.0;
}

bool kw_is_real(const char* word, double* value) {
  if (!word) return false;
  char* end = nullptr;
  double v = std::strtod(word, &end);
  if (end == word || !std::isfinite(v)) return false;
  if (value) *value = v;
  return true;
}

bool kw_take_text(kw_scan& s, std::string& out, bool* set) {
  const char* v = s.next();
  if (!v) return false;
  out = v;
  if (set) *set = true;
  s.consume();
  return true;
}

bool kw_take_optional(kw_scan& s, double lo, double hi, double* value, bool lo_inclusive) {
  double v = 0;
  if (!kw_is_real(s.next(), &v)) return false;
  bool above = lo_inclusive ? v >= lo : v > lo;
  if (!above || !(v < hi)) return false;
  *value = v;
  s.consume();
  return true;
}

void kw_say(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::fflush(stdout);
}
