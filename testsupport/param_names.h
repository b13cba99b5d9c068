#pragma once
// Names of parameterised test cases, so that a failing case says which one it is: letters,
// digits and underscores only, as the test framework and CTest need them.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace testsupport {

// text with each run of characters other than letters and digits made one '_', none at
// either end; "case" when nothing is left.
inline std::string name_part(std::string_view text) {
  std::string out;
  bool gap = false;
  for (char c : text) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!keep) {
      gap = !out.empty();
      continue;
    }
    if (gap) out += '_';
    gap = false;
    out += c;
  }
  return out.empty() ? "case" : out;
}

// A number as a name part, from its shortest %g form: 1.5 "1_5", -2 "minus2", 1e-06 "1em6".
inline std::string number_name(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  const std::string_view all(text);
  const size_t e = all.find('e');
  std::string out;
  for (char c : all.substr(0, e)) {
    if (c == '-')
      out += "minus";
    else
      out += c == '.' ? '_' : c;
  }
  if (e == std::string_view::npos) return out;
  std::string_view exp = all.substr(e + 1);
  out += exp.front() == '-' ? "em" : "e";
  exp.remove_prefix(1);
  while (exp.size() > 1 && exp.front() == '0') exp.remove_prefix(1);
  out += exp;
  return out;
}

// An integer as a name part: 12 "12", -3 "minus3".
inline std::string integer_name(long long v) {
  const std::string digits = std::to_string(v);
  return v < 0 ? "minus" + digits.substr(1) : digits;
}

// The precision of a REZUR part as the fixtures number it: 1 single, 2 double.
inline std::string precision_name(const ::testing::TestParamInfo<int>& info) {
  if (info.param == 1) return "single";
  if (info.param == 2) return "double";
  return "precision_" + integer_name(info.param);
}

}  // namespace testsupport
