#pragma once
// The words of one part-file line (prt_format.md's numbers and strings), read and written.
// Internal to platform/nxopen: the part file and the record kinds that keep their own lines.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/nxopen/core/state.h"
#include "platform/nxopen/uf_types.h"

// <len>"text" with bytes outside 0x20-0x7e and the backslash as \xHH.
inline std::string nxk_prt_string(const std::string& s) {
  std::string out = std::to_string(s.size()) + "\"";
  for (unsigned char ch : s) {
    if (ch >= 0x20 && ch < 0x7f && ch != '\\') {
      out += static_cast<char>(ch);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", ch);
      out += buf;
    }
  }
  return out + "\"";
}

// A cursor over one line. Words are blank-separated; a word after the first position needs
// its blank. Every read that succeeds records its value's written form in *fields when
// given; the first failure's reason stays in `error`.
struct nxk_prt_words {
  const std::string& s;
  size_t at = 0;
  std::vector<std::string>* fields = nullptr;
  std::string error;

  nxk_prt_words(const std::string& line, size_t from, std::vector<std::string>* out = nullptr)
      : s(line), at(from), fields(out) {}

  bool end() const { return at >= s.size(); }
  bool fail(const std::string& e) {
    if (error.empty()) error = e;
    return false;
  }
  void record(const std::string& w) {
    if (fields) fields->push_back(w);
  }
  // The next word (not a string).
  bool word(std::string* w) {
    if (at > 0) {
      if (at >= s.size() || s[at] != ' ') return fail("a field is missing");
      ++at;
    }
    const size_t from = at;
    while (at < s.size() && s[at] != ' ') ++at;
    if (at == from) return fail("an empty field");
    *w = s.substr(from, at - from);
    return true;
  }
  bool integer(int* v, int lo, int hi, const char* what) {
    std::string w;
    if (!word(&w)) return false;
    auto r = std::from_chars(w.data(), w.data() + w.size(), *v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size()) return fail(std::string(what) + " is not an integer");
    if (*v < lo || *v > hi) return fail(std::string(what) + " is out of range");
    record(std::to_string(*v));
    return true;
  }
  // A finite real.
  bool real(double* v, const char* what) {
    std::string w;
    if (!word(&w)) return false;
    auto r = std::from_chars(w.data(), w.data() + w.size(), *v);
    if (r.ec != std::errc() || r.ptr != w.data() + w.size() || !std::isfinite(*v))
      return fail(std::string(what) + " is not a number");
    record(nxk_real_text(*v));
    return true;
  }
  // key=<integer>
  bool keyed(const char* key, int* v, int lo, int hi) {
    std::string w;
    if (!word(&w)) return false;
    const std::string k = std::string(key) + "=";
    if (w.compare(0, k.size(), k) != 0) return fail(std::string("field ") + key + " expected");
    auto r = std::from_chars(w.data() + k.size(), w.data() + w.size(), *v);
    if (w.size() == k.size() || r.ec != std::errc() || r.ptr != w.data() + w.size())
      return fail(std::string(key) + " is not an integer");
    if (*v < lo || *v > hi) return fail(std::string(key) + " is out of range");
    record(k + std::to_string(*v));
    return true;
  }
  // A string of at most `max` bytes, `prefix` (e.g. "name=") before it.
  bool string(std::string* out, const char* prefix = "", size_t max = NXK_MAX_TEXT) {
    if (at > 0) {
      if (at >= s.size() || s[at] != ' ') return fail("a field is missing");
      ++at;
    }
    const std::string p = prefix;
    if (s.compare(at, p.size(), p) != 0) return fail("field " + p + " expected");
    at += p.size();
    size_t len = 0;
    const size_t from = at;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9' && at - from < 5)
      len = len * 10 + static_cast<size_t>(s[at++] - '0');
    if (at == from || at >= s.size() || s[at] != '"') return fail("a string length is malformed");
    if (len > max) return fail("a string is longer than " + std::to_string(max) + " characters");
    ++at;
    out->clear();
    while (out->size() < len) {
      if (at >= s.size()) return fail("a string ends early");
      const unsigned char ch = static_cast<unsigned char>(s[at]);
      if (ch == '\\') {
        if (at + 3 >= s.size() || s[at + 1] != 'x') return fail("a string escape is malformed");
        int v = 0;
        auto r = std::from_chars(s.data() + at + 2, s.data() + at + 4, v, 16);
        if (r.ec != std::errc() || r.ptr != s.data() + at + 4 || (v >= 0x20 && v < 0x7f && v != '\\'))
          return fail("a string escape is malformed");
        *out += static_cast<char>(v);
        at += 4;
      } else if (ch < 0x20 || ch >= 0x7f) {
        return fail("a string holds a byte that must be escaped");
      } else {
        *out += static_cast<char>(ch);
        ++at;
      }
    }
    if (at >= s.size() || s[at] != '"') return fail("a string is longer than its length");
    ++at;
    record(p + *out);
    return true;
  }
};
