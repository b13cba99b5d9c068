#pragma once
// Annotation fixtures for the dimension check tests: a block whose slot ids differ from
// their indices, and a sound linear dimension that the check finds nothing wrong with, to
// be broken one field at a time.

#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/records/dimension2.h"

namespace dim2fx {

// Slot ids are never the indices: slot i has id kIdBase + 7 * i.
constexpr int kIdBase = 1000;

// A block of n empty slots (ids as above), released with its records on destruction.
struct fixture_block {
  explicit fixture_block(int n);
  ~fixture_block();
  fixture_block(const fixture_block&) = delete;
  fixture_block& operator=(const fixture_block&) = delete;
  gco_block b;
  // Puts the record into slot i with a dimension2 header (the slot takes it over).
  void put(int i, gco::dimension2* d);
  gco::dimension2* dim(int i) const;
  // Adds the QV_ATTR_DIM_EXTENTS attribute (8 values: p0..p3, x and y) to slot i.
  void add_dim_extents(int i, const double e[8]);
};

// A sub-text of character codes (one per byte of text) on line nline: height 3.5, width
// 3.0, line spacing 1.5, character spacing 1.3, colour 5, relative origin.
gco::stxt* code_stxt(const std::string& text, int nline = 1);
// The same holding the UTF-8 bytes of text (font -2).
gco::stxt* utf8_stxt(const std::string& text, int nline = 1);
// A text of the given type, one line, the six characters set, identity orientation, at
// origin (x, y, z), holding the sub-texts (taken over).
gco::Gco_char_block2* text_of(int text_type, const std::vector<gco::stxt*>& stxts, double x = 20.0,
                              double y = 10.0, double z = 0.0);
// The sound linear dimension: value 12.5 (no tolerance shown, trailing zeros blank,
// precision 3), one value text "12.5", one horizontal dimension line (colour 5) with two
// arrow symbols.
gco::dimension2* sound_linear_dim();
// The codes of sub-text s of text t as a string (one char per code), and as bytes of a
// UTF-8 sub-text.
std::string codes_text(const gco::dimension2* d, int t, int s);
// One run of the pass over the block with the debug channel on: its sum, the whole run
// log and the "<ERR-DIM2> : " lines in order.
struct pass_run {
  int sum = 0;
  std::string log;
  std::vector<std::string> reports;
};
pass_run run_pass(gco_block& b);
// The full dump of the record through dump_gco_dimension2, for before/after comparisons.
std::string dump_of(const gco::dimension2* d);

}  // namespace dim2fx
