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
// A UTF-8 sub-text whose nchars counts its bytes, as sources write them.
gco::stxt* utf8_bytes_stxt(const std::string& bytes, int nline = 1);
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

// A note (dim_type 9, text) without texts, graphics or symbols.
gco::dimension2* note_dim();
// Graphics of the given type, colour 5, appended to the record; the new element.
gco::graphics* add_line(gco::dimension2* d, int type, double x0, double y0, double x1, double y1);
gco::graphics* add_arc(gco::dimension2* d, int type, double cx, double cy, double r, double a0, double a1);
// A closed arrow of length 1 and colour 5 at (x, y) appended to the record's symbols; its
// index.
int add_symbol(gco::dimension2* d, double x, double y, double angle);
// Appends symbol index i to graphic g's list.
void link_symbol(gco::graphics* g, int i);
// A frame of the given type and length (height the same), colour 5, no graphics; the
// graphics named when given.
gco::dim2_frame* frame_of(int type, double length, const std::vector<int>& graphics = {});
// The extents box (x0, y0)-(x1, y1) as QV_ATTR_DIM_EXTENTS of slot i.
void add_box(fixture_block& f, int i, double x0, double y0, double x1, double y1);

// One fixture of a table: built into slot 3 of a five-slot block, run through the pass,
// then checked.
struct dim2_case {
  const char* name;
  void (*build)(fixture_block& f);
  void (*verify)(fixture_block& f, const pass_run& r);
};
// Runs each case: the pass, its checks, no slot id in the log; then the fixture written to
// a GCO file and read back gives the same sum and reports. With PMI_CHECK_SEED_DIR set
// the files are kept there as fuzz seeds (named after the case).
void run_cases(const std::vector<dim2_case>& cases);
// True when the report (without its "<ERR-DIM2> : " prefix) is among r's exactly once.
bool reported_once(const pass_run& r, const std::string& report);

}  // namespace dim2fx
