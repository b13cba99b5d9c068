#pragma once
// Expected GCO file content built from the format's rules, for the writer's tests:
// big-endian ints and doubles, strings, hex views, and a text-line builder that applies
// the 80-column comma rule to values of at most 80 characters.

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "gco/file_encoding.h"
#include "testsupport/test_support.h"

namespace gcobytes {

inline std::string be32(int64_t v) {
  uint32_t u = (uint32_t)v;
  std::string b(4, '\0');
  for (int k = 0; k < 4; ++k) b[k] = (char)((u >> (24 - 8 * k)) & 0xFF);
  return b;
}

inline std::string bed(double x) {
  uint64_t bits;
  std::memcpy(&bits, &x, 8);
  return be32((uint32_t)(bits >> 32)) + be32((uint32_t)bits);
}

inline std::string ch(char c) { return std::string(1, c); }

// A string value: its length, then its bytes.
inline std::string str(const std::string& s) { return be32((int64_t)s.size()) + s; }

inline std::string from_hex(const std::string& hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out += (char)std::stoi(hex.substr(i, 2), nullptr, 16);
  return out;
}

inline std::string to_hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

const std::string kBinaryMagic = "qvc gco ";
const std::string kTextMagic = "QVC GCO ";

// Text lines: a value is a ',' when the line is not empty, then its characters; a piece
// that does not fit a line that is not empty starts the next one.
struct text_lines {
  std::string text;
  std::string line;
  void bytes(const std::string& s) {
    if (!line.empty() && line.size() + s.size() > 80) end();
    line += s;
  }
  text_lines& v(const std::string& s) {
    if (!line.empty()) bytes(",");
    bytes(s);
    return *this;
  }
  text_lines& v(int64_t i) { return v(std::to_string(i)); }
  // A string: its length, a comma and its characters (at most 80 here).
  text_lines& s(const std::string& chars) {
    v((int64_t)chars.size());
    bytes(",");
    bytes(chars);
    return *this;
  }
  text_lines& end() {
    if (!line.empty()) text += line + "\n";
    line.clear();
    return *this;
  }
};

// Runs body on a writer of the form writing to path and returns the file without its
// 8-character magic.
inline std::string written_after_magic(const std::string& path, int form,
                                       const std::function<void(gco_writer*)>& body) {
  gco_writer w;
  EXPECT_EQ(open_gco_writer(path.c_str(), form, &w), 0);
  body(&w);
  close_gco_writer(&w);
  std::string all = testsupport::read_file(path);
  return all.size() >= 8 ? all.substr(8) : std::string();
}

}  // namespace gcobytes
