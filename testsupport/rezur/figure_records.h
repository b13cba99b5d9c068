#pragma once
// Test-only sub-records of figure, relation and routed-system entities, and the tag words
// of an index entry, written from their layouts on top of the fixture writer. Header-only.

#include <string>
#include <vector>

#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

// The two base-40 name words of up to six characters of " 0123456789A..Z-" (blank filled).
inline void tag_words(const std::string& tag, int words[2]) {
  static const std::string alphabet = " 0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-";
  int d[6] = {0, 0, 0, 0, 0, 0};
  for (size_t k = 0; k < 6 && k < tag.size(); ++k) {
    const size_t at = alphabet.find(tag[k]);
    d[k] = at == std::string::npos ? 0 : static_cast<int>(at);
  }
  words[0] = d[0] * 1600 + d[1] * 40 + d[2];
  words[1] = d[3] * 1600 + d[4] * 40 + d[5];
}

// 1728 property: code word, kind 1 (integers), 2 (reals) or 3 (one text).
inline sub_record int_property_sub(int code, const std::vector<int>& values) {
  sub_record s;
  s.type = 1728;
  add_word(s, code);
  add_word(s, 1);
  for (int v : values) add_word(s, v);
  return s;
}
inline sub_record real_property_sub(int code, const std::vector<double>& values, int precision) {
  sub_record s;
  s.type = 1728;
  add_word(s, code);
  add_word(s, 2);
  for (double v : values) add_real(s, v, precision);
  return s;
}
inline sub_record text_property_sub(int code, const std::string& text, int precision) {
  sub_record s;
  s.type = 1728;
  add_word(s, code);
  add_word(s, 3);
  add_text(s, text, precision);
  return s;
}

// 704 and 544 pairs: two 32-bit values (double precision) or two words (single).
inline sub_record value_pair_sub(int type, const std::vector<int>& values, int precision) {
  sub_record s;
  s.type = type;
  for (int v : values) precision == 2 ? add_int32(s, v) : add_word(s, v);
  return s;
}

// The sub-records of a figure instance: name, scale, orientation by rows, origin.
inline std::vector<sub_record> figure_instance_subs(const std::string& name, double scale,
                                                    const std::vector<double>& rows,
                                                    const std::vector<double>& origin,
                                                    int precision) {
  std::vector<sub_record> subs;
  subs.push_back(text_sub(name, precision));
  subs.push_back(reals_sub(64, {scale}, precision));
  if (!rows.empty()) subs.push_back(reals_sub(224, rows, precision));
  if (!origin.empty()) subs.push_back(reals_sub(1056, origin, precision));
  return subs;
}

}  // namespace rezur_fixture
