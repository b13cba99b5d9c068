// Graphics inside a dimension record: lines and arcs in drawing coordinates, the split of a
// dimension line with its arrows outside, terminator numbering, and the default leader of a
// label that has only a text.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/dim_graphics_4x.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/view.h"
#include "support/entity_block.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;
using write_fixture::scratch_part;

constexpr double kPi = 3.14159265358979323846;

struct sub {
  int code;
  std::vector<unsigned char> data;
  int word(size_t k) const { return data[2 * k] << 8 | data[2 * k + 1]; }
};

std::vector<sub> subs_of(const std::vector<unsigned char>& b) {
  std::vector<sub> out;
  size_t i = 0;
  auto word = [&](size_t at) { return b[at] << 8 | b[at + 1]; };
  while (i + 2 <= b.size()) {
    const int w = word(i);
    int code = 0, n = 0;
    if (w & 0x8000) {
      code = w - 0x8000;
      n = word(i + 2);
      i += 4;
    } else {
      code = w & ~31;
      n = w & 31;
      i += 2;
    }
    out.push_back({code, std::vector<unsigned char>(b.begin() + static_cast<long>(i),
                                                    b.begin() + static_cast<long>(i) + 2 * n)});
    i += 2 * static_cast<size_t>(n);
  }
  return out;
}

// The reals of a 4896 (after its three words) or a 4928 (after its one word).
std::vector<double> reals_of(const sub& s, int prec) {
  const size_t skip = s.code == 4896 ? 6 : 2;
  std::vector<double> out;
  const size_t r = 4 * static_cast<size_t>(prec);
  for (size_t at = skip; at + r <= s.data.size(); at += r)
    out.push_back(prec == 2 ? get_real_double(s.data.data() + at) : get_real_single(s.data.data() + at));
  return out;
}

gco::graphics* line(int type, double sx, double sy, double ex, double ey) {
  auto* g = new gco::graphics();
  g->type = type;
  g->dim_graphics.dim_line = {{sx, sy}, {ex, ey}};
  return g;
}

gco::dim2_symbol* arrow(double x, double y, int location = 0) {
  auto* s = new gco::dim2_symbol();
  s->type = 1;
  s->location = location;
  s->length = 4;
  s->diam = 1.25;
  s->position = {x, y};
  return s;
}

// A linear dimension of the graphics; symbols[i] lists the terminators of graphic i.
gco::dimension2* dim_of(std::vector<gco::graphics*> gs, std::vector<gco::dim2_symbol*> syms,
                        const std::vector<std::vector<int>>& refs) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 0;
  d->sub_type = 0;
  d->ngraphics = static_cast<int>(gs.size());
  d->graphics = new gco::graphics*[gs.size()];
  for (size_t i = 0; i < gs.size(); ++i) {
    d->graphics[i] = gs[i];
    if (i < refs.size() && !refs[i].empty()) {
      gs[i]->nsymbols = static_cast<int>(refs[i].size());
      gs[i]->term_symbols = new int32_t[refs[i].size()];
      for (size_t k = 0; k < refs[i].size(); ++k) gs[i]->term_symbols[k] = refs[i][k];
    }
  }
  d->nsymbols = static_cast<int>(syms.size());
  d->term_symbols = syms.empty() ? nullptr : new gco::dim2_symbol*[syms.size()];
  for (size_t i = 0; i < syms.size(); ++i) d->term_symbols[i] = syms[i];
  return d;
}

class DimGraphics : public ::testing::TestWithParam<int> {
 protected:
  void TearDown() override { c4x_current_gcf_data = nullptr; }
  int prec() const { return GetParam(); }
  std::vector<sub> write(entity_block& b, int g, int* rc = nullptr, c4x_gcf_data* table = nullptr) {
    scratch_part p(prec());
    EXPECT_TRUE(p.ok);
    if (table) c4x_current_gcf_data = table;
    dim2_element_lists lists;
    classify_dim2_elements(g, &b.block, &lists);
    const int r = dw_dimgra2_4x(g, &b.block, b.block.count, lists);
    if (rc) *rc = r;
    else EXPECT_EQ(r, 0);
    return subs_of(p.record_buffer());
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DimGraphics, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Arrows outside (both undefined, between the ends, the second towards the start): three
// dimension lines, the arrows on the outer two pointing out, numbered 1 and 2. The record
// the writer was given keeps its one line and its arrows as they were.
TEST_P(DimGraphics, ArrowsOutsideSplitIntoThreeLines) {
  entity_block b;
  gco::dimension2* d = dim_of({line(0, 0, 0, 10, 0), line(1, 0, -5, 0, 0)}, {arrow(8, 0), arrow(2, 0)}, {{0, 1}});
  const int g = b.add(GCO_DIMENSION2, d, 'd');
  const std::vector<sub> s = write(b, g);
  ASSERT_EQ(s.size(), 6u);
  const double expect[3][4] = {{0, 0, 2, 0}, {2, 0, 8, 0}, {8, 0, 10, 0}};
  const int words[3] = {1 * 256, 0, 2};
  for (int k = 0; k < 3; ++k) {
    ASSERT_EQ(s[k].code, 4896) << k;
    EXPECT_EQ(s[k].word(0), 3 * 4096 + 3) << k;
    EXPECT_EQ(s[k].word(1), k == 1 ? 0 : 4) << k;
    EXPECT_EQ(s[k].word(2), words[k]) << k;
    const std::vector<double> r = reals_of(s[k], prec());
    ASSERT_EQ(r.size(), 4u);
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(r[j], expect[k][j], 1e-6) << k << " " << j;
  }
  EXPECT_EQ(s[3].word(0), 5 * 4096 + 3);  // the extension line
  EXPECT_EQ(s[4].code, 4928);
  EXPECT_EQ(s[4].word(0), 1 * 256 + 1);
  EXPECT_EQ(s[5].word(0), 2 * 256 + 1);
  const std::vector<double> t = reals_of(s[4], prec());
  EXPECT_NEAR(t[0], 1.25, 1e-6);
  EXPECT_NEAR(t[1], 4.0, 1e-6);
  EXPECT_NEAR(t[2], 3.2, 1e-6);
  EXPECT_EQ(d->ngraphics, 2);
  EXPECT_EQ(d->graphics[0]->nsymbols, 2);
  EXPECT_EQ(d->term_symbols[0]->location, 0);
  EXPECT_EQ(d->term_symbols[1]->symbol_in, 0);
  EXPECT_DOUBLE_EQ(d->graphics[0]->dim_graphics.dim_line.end.x, 10);
}

// An arc with its arrows outside splits at the arrows' angles about the centre.
TEST_P(DimGraphics, ArcSplitsAtArrowAngles) {
  entity_block b;
  auto* a = new gco::graphics();
  a->type = 0;
  a->sub_type = 1;
  a->dim_graphics.dim_arc = {{1, 1}, 5, 0, kPi / 2};
  const double p = kPi / 8, q = 3 * kPi / 8;
  gco::dimension2* d = dim_of({a}, {arrow(1 + 5 * std::cos(p), 1 + 5 * std::sin(p)),
                                    arrow(1 + 5 * std::cos(q), 1 + 5 * std::sin(q))},
                              {{0, 1}});
  const int g = b.add(GCO_DIMENSION2, d, 'd');
  const std::vector<sub> s = write(b, g);
  const double angles[3][2] = {{0, p}, {p, q}, {q, kPi / 2}};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(s[k].word(0), 3 * 4096 + 5);
    const std::vector<double> r = reals_of(s[k], prec());
    ASSERT_EQ(r.size(), 5u);
    EXPECT_NEAR(r[2], 5, 1e-6);
    EXPECT_NEAR(r[3], angles[k][0], 1e-6) << k;
    EXPECT_NEAR(r[4], angles[k][1], 1e-6) << k;
  }
}

// An arrow within 0.01 of an end: no split. 300 terminators: numbers repeat after 255.
TEST_P(DimGraphics, NoSplitNearAnEndAndNumbersRepeat) {
  {
    entity_block b;
    const int g = b.add(GCO_DIMENSION2, dim_of({line(0, 0, 0, 10, 0)}, {arrow(0.005, 0), arrow(5, 0)}, {{0, 1}}), 'd');
    const std::vector<sub> s = write(b, g);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0].code, 4896);
    EXPECT_EQ(s[1].code, 4928);
  }
  entity_block b;
  std::vector<gco::dim2_symbol*> syms;
  std::vector<int> refs;
  for (int k = 0; k < 300; ++k) {
    syms.push_back(arrow(k, 0, 2));
    refs.push_back(k);
  }
  const int g = b.add(GCO_DIMENSION2, dim_of({line(0, 0, 0, 10, 0)}, syms, {refs}), 'd');
  const std::vector<sub> s = write(b, g);
  ASSERT_EQ(s.size(), 301u);
  EXPECT_EQ(s[0].word(2), (300 % 256) * 256);
  EXPECT_EQ(s[255].word(0), 255 * 256 + 1);
  EXPECT_EQ(s[256].word(0), 0 * 256 + 1);
  EXPECT_EQ(s[300].word(0), 44 * 256 + 1);
}

// A view at scale 0.5 with offset (100, 50): the end (10, 20) is written (105, 60), an arc's
// radius halved; a missing view refuses the graphics.
TEST_P(DimGraphics, ViewScaleAndOffset) {
  entity_block b;
  auto* v = new gco::view();
  v->number = 3;
  v->scale = {0.5, 0.5};
  v->model_origin = {100, 50};
  const int vg = b.add(GCO_VIEW, v);
  const int g = b.add(GCO_DIMENSION2, dim_of({line(0, 0, 0, 10, 20)}, {}, {}), 'v');
  b.block.slots[g].header->realm_id = 3;
  c4x_gcf_data table;
  table.view_slots = {vg};
  table.view_numbers = {3};
  table.view_seq = {1};
  const std::vector<sub> s = write(b, g, nullptr, &table);
  ASSERT_EQ(s.size(), 1u);
  const std::vector<double> r = reals_of(s[0], prec());
  EXPECT_NEAR(r[0], 100, 1e-6);
  EXPECT_NEAR(r[1], 50, 1e-6);
  EXPECT_NEAR(r[2], 105, 1e-6);
  EXPECT_NEAR(r[3], 60, 1e-6);
  table.view_numbers = {4};
  int rc = 0;
  write(b, g, &rc, &table);
  EXPECT_EQ(rc, -1);
}

// A label with only a text: a one-unit leader at the text with an open arrow whose sizes
// are divided by the drawing's scale (2); with no text at all the graphics are refused.
TEST_P(DimGraphics, TextOnlyLabelGetsDefaultLeader) {
  entity_block b;
  auto* dr = new gco::drawing();
  dr->number = 5;
  dr->scale = 2.0;
  const int dg = b.add(GCO_DRAWING, dr);
  gco::dimension2* d = dim_of({}, {}, {});
  d->dim_type = 9;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->origin[0] = 7;
  t->origin[1] = 8;
  append_dim2_text(d, t);
  const int g = b.add(GCO_DIMENSION2, d, 'd');
  b.block.slots[g].header->realm_id = 5;
  c4x_gcf_data table;
  table.drawing_slots = {dg};
  table.drawing_numbers = {5};
  const std::vector<sub> s = write(b, g, nullptr, &table);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].word(0), 1 * 4096 + 3);
  EXPECT_EQ(s[0].word(1), 4);
  EXPECT_EQ(s[0].word(2), 1 * 256);
  const std::vector<double> r = reals_of(s[0], prec());
  const double want[4] = {7, 8, 8, 8};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(r[k], want[k], 1e-6);
  EXPECT_EQ(s[1].word(0), 1 * 256 + 3);
  const std::vector<double> a = reals_of(s[1], prec());
  EXPECT_NEAR(a[0], 1.25 / 2, 1e-6);
  EXPECT_NEAR(a[1], 4.0 / 2, 1e-6);
  EXPECT_NEAR(a[2], 3.2, 1e-6);
  entity_block e;
  const int h = e.add(GCO_DIMENSION2, dim_of({}, {}, {}), 'd');
  int rc = 0;
  write(e, h, &rc);
  EXPECT_EQ(rc, -1);
}

TEST(DimGraphicsAngle, VectorAngles) {
  const double rows[][3] = {{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -2, 0}, {1, -1, 0}};
  const double want[] = {0, kPi / 2, kPi, 3 * kPi / 2, 7 * kPi / 4};
  for (size_t k = 0; k < 5; ++k) EXPECT_NEAR(vec_angle_4x(rows[k]), want[k], 1e-12) << k;
  const double tiny[3] = {1e-6, 0, 0};
  EXPECT_NEAR(vec_angle_4x(tiny), kPi / 2, 1e-12);  // the zero vector
}

}  // namespace
