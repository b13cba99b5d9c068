// Texts inside a dimension record: the text parameters, the runs of each sub-text with
// their font switches, the end of texts, and the boxes of rectangular frames.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/dim_text_4x.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/view.h"
#include "support/entity_block.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;
using write_fixture::scratch_part;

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

double real_at(const sub& s, size_t byte, int prec) {
  return prec == 2 ? get_real_double(s.data.data() + byte) : get_real_single(s.data.data() + byte);
}

// Characters of a 4800 run, top bit cleared.
std::string run_text(const sub& s, int prec) {
  const int n = s.word(1);
  std::string out;
  for (int i = 0; i < n; ++i) {
    const int c = prec == 2 ? s.word(2 + static_cast<size_t>(i))
                            : (s.word(2 + static_cast<size_t>(i / 2)) >> (i % 2 ? 0 : 8)) & 255;
    out.push_back(static_cast<char>(c & 127));
  }
  return out;
}

gco::stxt* sub_text(const std::vector<int>& codes, int font_id, const char* font_name, double h = 3.0,
                    double w = 2.0) {
  gco::stxt* s = create_dim2_text(0);
  std::vector<int32_t> c(codes.begin(), codes.end());
  set_stxt_codes(s, static_cast<int>(c.size()), c.data());
  s->nline = 1;
  s->params.height = h;
  s->params.width = w;
  s->params.inter_char_spacing = 1.0;
  s->params.line_spacing = 1.5;
  s->params.font_id = font_id;
  std::snprintf(s->params.font_name, sizeof s->params.font_name, "%s", font_name);
  return s;
}

gco::Gco_char_block2* text_of(int type, std::vector<gco::stxt*> subs, double x, double y) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = type;
  t->nlines = 1;
  t->origin[0] = x;
  t->origin[1] = y;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  for (gco::stxt* s : subs) append_dim2_stxt(t, s);
  return t;
}

gco::dimension2* dim_with(std::vector<gco::Gco_char_block2*> texts) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = 9;
  d->sub_type = 0;
  for (auto* t : texts) append_dim2_text(d, t);
  return d;
}

class DimText : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { set_rezur_font_map_4x(nullptr); }
  void TearDown() override { c4x_current_gcf_data = nullptr; }
  int prec() const { return GetParam(); }
  // Writes the texts of slot g; the sub-records of the record buffer.
  std::vector<sub> write(entity_block& b, int g, int* rc = nullptr, const c4x_gcf_data* table = nullptr) {
    scratch_part p(prec());
    EXPECT_TRUE(p.ok);
    if (table) c4x_current_gcf_data = const_cast<c4x_gcf_data*>(table);
    dim2_element_lists lists;
    classify_dim2_elements(g, &b.block, &lists);
    const int r = dw_dimtxt2_4x(g, &b.block, b.block.count, lists);
    if (rc) *rc = r;
    else EXPECT_EQ(r, 0);
    return subs_of(p.record_buffer());
  }
  std::vector<std::string> runs(const std::vector<sub>& s) const {
    std::vector<std::string> out;
    for (const sub& x : s)
      if (x.code == 4800) out.push_back(run_text(x, prec()));
    return out;
  }
  std::vector<int> run_fonts(const std::vector<sub>& s) const {
    std::vector<int> out;
    for (const sub& x : s)
      if (x.code == 4768) out.push_back(x.word(1 + 7 * static_cast<size_t>(2 * prec())));
    return out;
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DimText, ::testing::Values(1, 2),
                         testsupport::precision_name);

// No font of the map: LEROY (2). The parameters word by word; one run, no switches; the end
// of texts.
TEST_P(DimText, UnknownFontIsLeroy) {
  entity_block b;
  gco::Gco_char_block2* t = text_of(1, {sub_text({'1', '2'}, 0, "nosuch")}, 10, 20);
  t->params.base_angle = -0.5;
  t->params.horiz_just = 'r';
  t->params.vjustification = 't';
  const int g = b.add(GCO_DIMENSION2, dim_with({t}), 'd');
  const std::vector<sub> s = write(b, g);
  ASSERT_GE(s.size(), 4u);
  ASSERT_EQ(s[0].code, 4736);
  EXPECT_EQ(s[0].word(0), 7967);
  EXPECT_EQ(s[0].word(1), 21);
  const size_t r = 4 * static_cast<size_t>(prec());
  EXPECT_NEAR(real_at(s[0], 4 + 2 * r, prec()), 2 * 3.141592653589793 - 0.5, 1e-6);
  EXPECT_NEAR(real_at(s[0], 4 + 3 * r, prec()), 3.0, 1e-6);
  EXPECT_NEAR(real_at(s[0], 4 + 4 * r, prec()), 2.0 / 3.0, 1e-6);
  EXPECT_NEAR(real_at(s[0], 4 + 6 * r, prec()), 1.5, 1e-6);
  const size_t after = (4 + 8 * r) / 2;
  EXPECT_EQ(s[0].word(after), 2);
  // horiz_just 'r'; the layout has made the text left and bottom justified.
  EXPECT_EQ(s[0].word(after + 1), 2 * 16384 + 1 * 1024 + 1 * 256);
  if (prec() == 1) {
    EXPECT_EQ(s[0].word(after + 2), 91 * 256 + 93);
  } else {
    EXPECT_EQ(s[0].word(after + 2), 91);
    EXPECT_EQ(s[0].word(after + 3), 93);
  }
  EXPECT_EQ(runs(s), (std::vector<std::string>{"12"}));
  EXPECT_EQ(s.back().code, 4832);
  // The run at the reference text: position 0, 0.
  EXPECT_EQ(s[1].code, 4768);
  EXPECT_EQ(s[1].word(0), 1567);
  EXPECT_NEAR(real_at(s[1], 2, prec()), 0.0, 1e-6);
  EXPECT_NEAR(real_at(s[1], 2 + r, prec()), 0.0, 1e-6);
}

// A value text in the reference font (blockfont -> 1), a simple text whose sub-text uses
// fastfont (-> 3): its one run starts with the switch to 3, a run switching back follows.
TEST_P(DimText, OtherFontSwitchesAndSwitchesBack) {
  entity_block b;
  gco::Gco_char_block2* v = text_of(1, {sub_text({'5'}, 1, "blockfont")}, 0, 0);
  gco::Gco_char_block2* t = text_of(0, {sub_text({'A', 'B'}, 3, "fastfont")}, 10, 0);
  const int g = b.add(GCO_DIMENSION2, dim_with({v, t}), 'd');
  const std::vector<sub> s = write(b, g);
  EXPECT_EQ(s[0].word((4 + 8 * 4 * static_cast<size_t>(prec())) / 2), 1);  // reference font
  EXPECT_EQ(runs(s), (std::vector<std::string>{"[F3]AB", "[F1]", "5"}));
  EXPECT_EQ(run_fonts(s), (std::vector<int>{3, 1, 1}));
}

// A wide 200 between narrow characters: the narrow ones, the switch to 9 with the wide one,
// the switch back with the rest, then the closing switch to the reference font. Each run
// starts where the one before ended (narrow by width, wide by twice the height).
TEST_P(DimText, WideCharacterSplitsIntoRuns) {
  entity_block b;
  gco::Gco_char_block2* v = text_of(1, {sub_text({'A', 'B', 200, 'C'}, 1, "blockfont")}, 0, 0);
  const int g = b.add(GCO_DIMENSION2, dim_with({v}), 'd');
  const std::vector<sub> s = write(b, g);
  const std::vector<std::string> r = runs(s);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], "AB");
  EXPECT_EQ(r[1].substr(0, 4), "[F9]");
  EXPECT_EQ(r[1].size(), 5u);
  EXPECT_EQ(r[2], "[F1]C");
  EXPECT_EQ(r[3], "[F1]");
  EXPECT_EQ(run_fonts(s), (std::vector<int>{1, 9, 1, 1}));
  std::vector<double> xs;
  for (const sub& x : s)
    if (x.code == 4768) xs.push_back(real_at(x, 2, prec()));
  ASSERT_EQ(xs.size(), 4u);
  EXPECT_NEAR(xs[1], 4.0, 1e-6);
  EXPECT_NEAR(xs[2], 4.0 + 6.0, 1e-6);
  EXPECT_NEAR(xs[3], 12.0, 1e-6);
}

// A rectangular frame without graphics of its own gets a box of five points and one
// separator between its two sub-texts; with graphics of its own it gets none.
TEST_P(DimText, RectangularFrameBox) {
  for (int own : {0, 1}) {
    entity_block b;
    gco::stxt* a = sub_text({'A'}, 1, "blockfont");
    gco::stxt* c = sub_text({'B', 'C'}, 1, "blockfont");
    a->origin_in_use = c->origin_in_use = 1;
    a->origin = {10, 20};
    c->origin = {14, 20};
    a->frame = new gco::dim2_frame();
    a->frame->type = 0;
    if (own) {
      a->frame->ngraphics = 1;
      a->frame->graphics = new int32_t[1]{0};
    }
    gco::Gco_char_block2* t = text_of(0, {a, c}, 10, 20);
    const int g = b.add(GCO_DIMENSION2, dim_with({t}), 'd');
    const std::vector<sub> s = write(b, g);
    std::vector<const sub*> lines;
    for (const sub& x : s)
      if (x.code == 4864) lines.push_back(&x);
    if (own) {
      EXPECT_TRUE(lines.empty());
      continue;
    }
    ASSERT_EQ(lines.size(), 2u);
    const size_t r = 4 * static_cast<size_t>(prec());
    ASSERT_EQ(lines[0]->data.size(), 2 + 10 * r);
    EXPECT_EQ(lines[0]->word(0), 3);
    // Separators: 0 - 1 (half the width), between (4 + 0 + 2) / 2 = 3, after 4 + 4 + 1 = 9;
    // base line -1.5 (half the height), top 4.5.
    const double box[10] = {-1, -1.5, 9, -1.5, 9, 4.5, -1, 4.5, -1, -1.5};
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(real_at(*lines[0], 2 + k * r, prec()), box[k], 1e-6) << k;
    const double sep[4] = {3, -1.5, 3, 4.5};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(real_at(*lines[1], 2 + k * r, prec()), sep[k], 1e-6) << k;
  }
}

// A view annotation takes its view's scale and offset: height times the scale, the mapped
// reference position; a view annotation whose view is not in the table is refused.
TEST_P(DimText, ViewScaleAndMissingView) {
  entity_block b;
  gco::view* v = new gco::view();
  v->number = 7;
  v->scale = {0.5, 0.5};
  v->model_origin = {100, 50};
  const int vg = b.add(GCO_VIEW, v, 'm');
  gco::Gco_char_block2* t = text_of(1, {sub_text({'1'}, 1, "blockfont")}, 10, 20);
  const int g = b.add(GCO_DIMENSION2, dim_with({t}), 'v');
  b.block.slots[g].header->realm_id = 7;
  c4x_gcf_data table;
  table.view_slots = {vg};
  table.view_numbers = {7};
  table.view_seq = {1};
  const std::vector<sub> s = write(b, g, nullptr, &table);
  const size_t r = 4 * static_cast<size_t>(prec());
  EXPECT_NEAR(real_at(s[0], 4, prec()), 105, 1e-5);
  EXPECT_NEAR(real_at(s[0], 4 + r, prec()), 60, 1e-5);
  EXPECT_NEAR(real_at(s[0], 4 + 3 * r, prec()), 1.5, 1e-6);
  table.view_numbers = {8};
  int rc = 0;
  write(b, g, &rc, &table);
  EXPECT_EQ(rc, -1);
}

}  // namespace
