#pragma once
// The values a record of the solid types should put in the GCO file, gathered once and
// rendered in both forms: binary bytes and text lines (the file after its magic).

#include <cstdio>
#include <string>

#include "support/gco_file_bytes.h"

namespace solids_fixture {

struct expected_values {
  std::string bin;
  gcobytes::text_lines txt;
  expected_values() { txt.line = gcobytes::kTextMagic; }
  expected_values& i(long long v) {
    bin += gcobytes::be32(v);
    txt.v((int64_t)v);
    return *this;
  }
  expected_values& d(double x) {
    char b[40];
    std::snprintf(b, sizeof b, "%.16g", x);
    bin += gcobytes::bed(x);
    txt.v(std::string(b));
    return *this;
  }
  expected_values& s(const std::string& t) {
    bin += gcobytes::str(t);
    txt.s(t);
    return *this;
  }
  // Text form: the writer ends the line here.
  expected_values& line() {
    txt.end();
    return *this;
  }
  // The text file after its magic, with the last line ended.
  std::string text() {
    gcobytes::text_lines t = txt;
    t.end();
    return t.text.substr(gcobytes::kTextMagic.size());
  }
};

}  // namespace solids_fixture
