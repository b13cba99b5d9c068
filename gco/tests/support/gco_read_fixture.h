#pragma once
// Blocks for the reader's tests: one holding every entity type the file carries, with
// values chosen so that nothing is lost by accident (no exact binary fractions only,
// negative and large numbers, texts with commas and blanks), and helpers that write a
// block and read the file back.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/file_reader.h"
#include "gco/file_reader_records.h"
#include "gco/file_writer.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "support/gco_test_block.h"
#include "testsupport/test_support.h"

namespace gcoread {

using gcotest::cell_bits;
using gcotest::cell_c;
using gcotest::cell_d;
using gcotest::cell_f;
using gcotest::cell_i;
using gcotest::cell_s;
using gcotest::cell_t;
using gcotest::make_attr;
using gcotest::make_list;
using gcotest::test_block;

// A block read back from a file, freed with the block routine.
struct read_block {
  gco_block b;
  int result = 0;
  read_block() = default;
  read_block(const read_block&) = delete;
  read_block& operator=(const read_block&) = delete;
  ~read_block() { free_gco_block(&b); }
};

// Run-wide settings both legs use, set to their defaults around every test.
inline void reset_reader_run_state() {
  reset_run_state();
  translator_identity_record.identity = "qvgcoa5gco";
  run_options = run_options_rec{};
  run_options.quiet = 1;  // no result banner on the screen
  tess_options = tess_options_rec{};
  reset_gco_write_settings();
  reset_fsol_polygon_notes();
  progress_log.debug = 0;
}

inline entity_header* header(int type, int layer = 3, char realm = 'm', int realm_id = 0,
                             char status = 'y', char visible = 'y', char sub = 'n') {
  entity_header* h = create_entity_header(600, type, layer, realm, status, visible, sub);
  h->realm_id = realm_id;
  return h;
}

// Attributes of every value kind, the bit set and the eight-field value among them; after
// a text of pad characters when pad is 0 or more.
inline attributes* every_kind_attributes(int pad = -1) {
  std::vector<attribute> lead;
  if (pad >= 0) lead.push_back(make_attr('k', 5, "PAD", 't', {cell_t(std::string((size_t)pad, 'p').c_str())}));
  attribute eight = make_attr('u', 2, "EIGHT", 'i',
                              {cell_i(-5), cell_i(7), cell_d(0.1), cell_i(1 << 30), cell_d(-1e-300),
                               cell_i(0), cell_i(-1), cell_i(123456)});
  std::vector<attribute> all = {
      make_attr('k', 3001, "CHARS", 'c', {cell_c('Q'), cell_c((char)0xE9), cell_c(',')}),
      make_attr('k', 3002, "SHORTS", 's', {cell_s(-32768), cell_s(32767)}),
      make_attr('u', 3003, "INTS", 'i', {cell_i(INT32_MIN), cell_i(70000)}),
      make_attr('k', 3004, "FLOATS", 'f', {cell_f(0.1f), cell_f(-3.4e38f)}),
      make_attr('k', 3005, "DOUBLES", 'd', {cell_d(0.1 + 0.2), cell_d(-1e300), cell_d(5e-324)}),
      make_attr('k', 1001, "TAG", 't', {cell_t("a, b ,c"), cell_t(""), cell_t("  lead")}),
      make_attr('k', 1, "VIEW ENT VIS BITMASK", 'i', {cell_i(13), cell_bits({0xA5, 0x80})}),
      eight,
      make_attr('u', 3007, "NO VALUES", 'n', {}),
      make_attr('u', 3008, std::string(79, 'N').c_str(), 'x', {cell_i(0), cell_i(0)}),
  };
  lead.insert(lead.end(), all.begin(), all.end());
  return make_list(lead);
}

inline gco::conic* conic_of(char kind) {
  const double v[3] = {1.25, -2.5, 1e-7};
  const double o[9] = {0.6, 0.0, -0.8, 0.0, 1.0, 0.0, 0.8, 0.0, 0.6};
  switch (kind) {
    case 'a': return create_conic(200, v, 3.3, 0.1, 6.0, o);
    case 'e': return create_conic(204, v, 0.3, 5.5, 2.25, -0.5, 1.0 / 3.0, o);
    case 'h': return create_conic(206, v, -0.7, 1.5, 0.75, -1.0, 1.0, o);
    default: return create_conic(208, v, 0.1, 2.0, -3.0, 3.0, o);
  }
}

inline gco::string* two_section_string() {
  const double a[9] = {0, 0, 0, 1.0 / 3, 2.0 / 3, 1, -1e10, 4, 5};
  const double b[3] = {7.5, 8.5, 9.5};
  return create_string({{301, 3, a}, {301, 1, b}, {301, 0, nullptr}});
}

inline gco::pcurve* nurbs_pcurve(int trim) {
  const double pts[20] = {0, 0, 0, 1, 1, 0.1, 0, 0.7, 2, 1, 0.3, 1, 3, 0, 0, 1, 4, 2, 2, 0.5};
  const double knots[7] = {0, 0, 0, 0.25, 1, 1, 1};
  const double origin[3] = {10, 20, -30};
  const double ext[2] = {0.125, 0.875};
  gco::pcurve* pc = create_pcurve(702, 3, 5, pts, knots, origin, trim, ext, 0, 1, 0, 126, 1);
  // An untrimmed curve whose range is not its knot span still keeps it.
  pc->extents[0] = 0.125;
  pc->extents[1] = 0.875;
  return pc;
}

// Every type the file carries, in slots 0..n-1 (ids and headers varied). Returns the
// number of slots added.
inline void add_curve_entities(test_block& tb) {
  gco_slot& p = tb.add(0, -1, header(GCO_POINT), create_point(100, 0.1, -0.2, 1e308));
  p.attrs = every_kind_attributes();
  p.rels = create_relations_1700({{1022, 'k', 1}, {7, 'u', -1}, {9, 'k', 0}});
  for (char k : {'a', 'e', 'h', 'p'}) tb.add(tb.b.count, 5, header(GCO_CONIC), conic_of(k));
  tb.add(77, -1, header(GCO_STRING, 0, 'd', 4, 'n', 'n', 'g'), two_section_string());
  const double sp[16] = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 0, 1, 3, 1, 0, 1};
  tb.add(tb.b.count, -1, header(GCO_PCURVE), create_pcurve(700, 2, 4, sp));
  tb.add(tb.b.count, -1, header(GCO_PCURVE), create_pcurve(701, 3, 4, sp));
  tb.add(tb.b.count, -1, header(GCO_PCURVE), nurbs_pcurve(0));
  tb.add(tb.b.count, -1, header(GCO_PCURVE), nurbs_pcurve(1));
  const int32_t ids[2] = {1, 6}, dirs[2] = {1, -1}, cont[2] = {0, 2};
  tb.add(tb.b.count, -1, header(GCO_COMP_CRV), create_comp_crv(3700, 2, ids, dirs, cont, 1, 1e-6));
}

// Slots the writer handles without a record: one with no header, a removed edge and a
// design instance (written as an empty slot).
inline void add_empty_entities(test_block& tb) {
  tb.add(-1, -1, nullptr);
  tb.add(-24, -999, header(GCO_EMPTY, 0, 'm', 0, 'y', 'y', 'g'));
  tb.add(tb.b.count, -1, header(GCO_DESIGN_INSTANCE));
}

inline void build_every_type_block(test_block& tb) {
  add_curve_entities(tb);
  add_empty_entities(tb);
}

// Writes the first count slots of block in form to path. The write's result.
inline int write_block(const gco_block& block, int form, const std::string& path) {
  ::testing::internal::CaptureStderr();
  int rc = write_gco_file(path.c_str(), form, block.slots, block.count);
  ::testing::internal::GetCapturedStderr();
  return rc;
}

inline void read_file_into(const std::string& path, read_block& rb) {
  rb.result = read_gco_file(path.c_str(), &rb.b);
}

}  // namespace gcoread
