// The sub-records every dimension writer shares, word by word against their layouts: the
// dimension kind (4448) with the linear angle rules and side codes, its view (2720), the
// value format (4544), the text placement (4512) and the datum sub-record (4576).

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/datum_targets_4x.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/dim_subrecords_4x.h"
#include "dbio/src/rezur/write/gcf_data.h"
#include "dbio/src/rezur/write/record_buffer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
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
};

// The sub-records in the record buffer, by their frames.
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
int be16(const std::vector<unsigned char>& d, size_t at) { return d[at] << 8 | d[at + 1]; }

gco::graphics* line_graphic(int type, double sx, double sy, double ex, double ey) {
  auto* g = new gco::graphics();
  g->type = type;
  g->dim_graphics.dim_line = {{sx, sy}, {ex, ey}};
  return g;
}

gco::dimension2* dimension(int dim_type, int sub_type, double dim_angle, double proj_angle) {
  gco::dimension2* d = create_dimension2(-2);
  d->dim_type = dim_type;
  d->sub_type = sub_type;
  d->dim_angle = dim_angle;
  d->proj_angle = proj_angle;
  d->nvals = 1;
  d->value = new double[1]{12.5};
  d->upper_tol_value = new double[1]{0.1};
  d->lower_tol_value = new double[1]{-0.05};
  d->associative = 'y';
  d->ngraphics = 1;
  d->graphics = new gco::graphics*[1]{line_graphic(0, 0, 5, 10, 5)};
  return d;
}

class DimSubrecords : public ::testing::TestWithParam<int> {
 protected:
  int prec() const { return GetParam(); }
  void TearDown() override { c4x_current_gcf_data = nullptr; }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, DimSubrecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Horizontal at 30 degrees: the angle is reset to 0, so a projection of 90 passes and one of
// 45 is refused; a variable axis at 89.99995 is written at 90.
TEST(DimKind, LinearAngles) {
  testsupport::run_log_capture log;
  struct row {
    int sub_type;
    double dim_angle, proj_angle;
    int rc;
    double angle_after;
  };
  const row rows[] = {{0, 30, 90, 0, 0},         {0, 30, 45, -1, 0},    {3, 89.99995, 0, 0, 90},
                      {3, 270.00005, 180, 0, 270}, {3, 89.9, 0, -1, 89.9}, {2, 40, 130.005, 0, 40}};
  for (const row& r : rows) {
    entity_block b;
    const int g = b.add(GCO_DIMENSION2, dimension(0, r.sub_type, r.dim_angle, r.proj_angle), 'd');
    std::vector<datum_pair_4x> pairs(3);
    dim2_element_lists lists;
    classify_dim2_elements(g, &b.block, &lists);
    int first[3], last[3], single = 0;
    double real = 0;
    EXPECT_EQ(dimkind2_words_4x(g, &b.block, b.block.count, &pairs, lists, first, &real, &single, last), r.rc)
        << r.sub_type << " " << r.dim_angle << " " << r.proj_angle;
    EXPECT_EQ(static_cast<gco::dimension2*>(b.block.slots[g].record)->dim_angle, r.angle_after) << r.dim_angle;
  }
  EXPECT_NE(log.str().find("Error, non orthogonal ldim projection and dimension angles. Not supported by REZUR4X\n"),
            std::string::npos);
}

// Side code 12 of the first pair: g 2 is stored back and S is 1. Point to point: W = g.
TEST(DimKind, SideCodeAndWords) {
  entity_block b;
  gco::dimension2* d = dimension(0, 2, 0, 0);
  d->appearance->standard = 2;
  const int g = b.add(GCO_DIMENSION2, d, 'm');
  std::vector<datum_pair_4x> pairs(3);
  pairs[0].above = 12;
  dim2_element_lists lists;
  classify_dim2_elements(g, &b.block, &lists);
  int first[3], last[3], single = 1;
  double real = 0;
  ASSERT_EQ(dimkind2_words_4x(g, &b.block, b.block.count, &pairs, lists, first, &real, &single, last), 0);
  EXPECT_EQ(pairs[0].above, 2);
  EXPECT_EQ(first[0], 7 * 256);
  EXPECT_EQ(first[1], 2 * 16384);
  // A standard read from a file past the field: the word's own bits, no overflow.
  for (int32_t standard : {INT32_MAX, INT32_MIN, 6}) {
    d->appearance->standard = standard;
    ASSERT_EQ(dimkind2_words_4x(g, &b.block, b.block.count, &pairs, lists, first, &real, &single, last), 0);
    EXPECT_EQ(first[1] & 0xFFFF, (static_cast<uint32_t>(standard) * 16384u) & 0xFFFFu) << standard;
  }
  d->appearance->standard = 2;
  pairs[0].above = 12;
  ASSERT_EQ(dimkind2_words_4x(g, &b.block, b.block.count, &pairs, lists, first, &real, &single, last), 0);
  EXPECT_EQ(first[2], 512 + 256 + 32 + 16 + 2 * 4);  // C 1, associative, not 'd', P, L 2
  EXPECT_EQ(real, 12.5);
  EXPECT_EQ(single, 0);
  EXPECT_EQ(last[0], 0);
  EXPECT_EQ(last[1], 2 * 16);  // no dual display: D 2
  EXPECT_EQ(last[2], 4096 + 2048 + 2 * 16384 + 1 * 64 + 2 * 16 + 2);  // A, W 2, S 1, T 2, J
  // A leading "R" and a value ending in the diameter sign; the kind table's other rows.
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->text_type = 1;
  gco::stxt* s = create_dim2_text(0);
  const int32_t codes[2] = {'R', 131};
  set_stxt_codes(s, 2, codes);
  append_dim2_stxt(t, s);
  append_dim2_text(d, t);
  classify_dim2_elements(g, &b.block, &lists);
  int n = 0, m = 0;
  dim_symbol_codes_4x(d, lists, &n, &m);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(m, 0);  // taken only when the leading character is missing
  s->string->gco_chars[0] = 'x';
  dim_symbol_codes_4x(d, lists, &n, &m);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(m, 0);
  struct k_row {
    int dim_type, sub_type, k, c;
  };
  const k_row kinds[] = {{1, 2, 10, 2}, {1, 3, 11, 2}, {2, 0, 9, 3}, {9, 0, 6, 0}, {10, 0, 3, 0}, {17, 0, 2, 0}};
  for (const k_row& k : kinds) {
    d->dim_type = k.dim_type;
    d->sub_type = k.sub_type;
    ASSERT_EQ(dimkind2_words_4x(g, &b.block, b.block.count, &pairs, lists, first, &real, &single, last), 0);
    EXPECT_EQ(first[0], k.k * 256) << k.dim_type;
    EXPECT_EQ(first[2] / 512, k.c) << k.dim_type;
    EXPECT_EQ(single, k.c == 0 ? 1 : 0);
  }
  d->dim_type = 5;
  testsupport::run_log_capture log;
  EXPECT_EQ(dimkind2_words_4x(g, &b.block, b.block.count, &pairs, lists, first, &real, &single, last), -1);
  EXPECT_NE(log.str().find("Error 6926, unrecognised dimension type\n"), std::string::npos);
}

// A view annotation becomes an entity of the current drawing before it is closed.
TEST(DimKind, ViewAnnotationsJoinTheDrawing) {
  c4x_gcf_data table;
  table.current_realm = 6;
  c4x_current_gcf_data = &table;
  entity_header* h = create_entity_header(600, GCO_DIMENSION2, 1, 'v', 'y', 'y', 'n');
  h->realm_id = 2;
  dim_drawing_membership_4x(h);
  EXPECT_EQ(h->realm, 'd');
  EXPECT_EQ(h->realm_id, 6);
  h->realm = 'm';
  h->realm_id = 0;
  dim_drawing_membership_4x(h);
  EXPECT_EQ(h->realm, 'm');
  EXPECT_EQ(h->realm_id, 0);
  c4x_current_gcf_data = nullptr;
  free_entity_header(&h);
}

// 4448 with 2720 (5, V) for a dimension in a view; a label's real in single form; a
// pattern's three words only.
TEST_P(DimSubrecords, KindAndViewLayouts) {
  c4x_gcf_data table;
  table.view_slots = {3};
  table.view_numbers = {7};
  table.view_seq = {4};
  c4x_current_gcf_data = &table;
  EXPECT_EQ(map_view_number_4x(7), 4);
  EXPECT_EQ(map_view_number_4x(8), -1);
  struct row {
    int dim_type;
    size_t real_bytes;  // 0: words 1-3 only
  };
  const row rows[] = {{0, 4 * static_cast<size_t>(prec())}, {9, 4}, {17, 0}};
  for (const row& r : rows) {
    entity_block b;
    gco::dimension2* d = dimension(r.dim_type, 2, 0, 0);
    d->picture_number = 7;
    const int g = b.add(GCO_DIMENSION2, d);
    std::vector<datum_pair_4x> pairs(3);
    dim2_element_lists lists;
    classify_dim2_elements(g, &b.block, &lists);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    c4x_current_gcf_data = &table;  // a part's end clears it
    ASSERT_EQ(dw_dimkind2_4x(g, &b.block, b.block.count, &pairs, lists), 0);
    const std::vector<sub> s = subs_of(p.record_buffer());
    ASSERT_EQ(s.size(), 2u) << r.dim_type;
    EXPECT_EQ(s[0].code, 4448);
    EXPECT_EQ(s[0].data.size(), 6 + (r.real_bytes ? r.real_bytes + 6 : 0)) << r.dim_type;
    if (r.real_bytes == 4) {
      std::vector<unsigned char> real(s[0].data.begin() + 6, s[0].data.begin() + 10);
      EXPECT_DOUBLE_EQ(get_real_single(real.data()), 12.5);
    }
    EXPECT_EQ(s[1].code, 2720);
    EXPECT_EQ(s[1].data, (std::vector<unsigned char>{0, 5, 0, 4}));
  }
  table.no_drawing = 1;
  c4x_current_gcf_data = &table;
  EXPECT_EQ(map_view_number_4x(7), 0);
}

// Value format: tolerances as two reals of the part's precision (4 bytes in a single
// part), the lower one's sign inverted; angular precision codes; no tolerance kind for a
// label.
TEST_P(DimSubrecords, ValueFormatLayout) {
  struct row {
    int dim_type, tolerance_type;
    char show, angular, separator;
    int w1, w2, kind;
  };
  const row rows[] = {{0, 3, 'y', 0, '.', 0, 28, 2},      {0, 5, 'y', 0, ',', 0, 28 + 128, 1},
                      {2, 6, 'y', 'm', '.', 16384 + 256 + 6, 28, 1}, {2, 0, 'n', 's', '.', 16384 + 256 + 7, 28, 0},
                      {9, 3, 'y', 'd', '.', 0, 28, 0}};
  for (const row& r : rows) {
    gco::dimension2* d = dimension(r.dim_type, 0, 0, 0);
    gco::dim2_value_block* f = d->appearance->first_value;
    f->tolerance_show = r.show;
    f->tolerance_type = r.tolerance_type;
    f->angular_precision = r.angular;
    f->decimal_separator = r.separator;
    f->linear_precision = 3;
    f->toler_precision = 2;
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(dimval_4x(d), 0);
    const std::vector<sub> s = subs_of(p.record_buffer());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].code, 4544);
    const auto& data = s[0].data;
    EXPECT_EQ(be16(data, 0), r.w1) << r.dim_type;
    EXPECT_EQ(be16(data, 2), r.w2);
    EXPECT_EQ(be16(data, 4), 2 * 256 + 3);
    EXPECT_EQ(be16(data, 6), 16 * r.kind);
    ASSERT_EQ(data.size(), 8 + (r.kind ? 8 * static_cast<size_t>(prec()) : 0));
    if (r.kind) {
      const double upper = prec() == 1 ? get_real_single(data.data() + 8) : get_real_double(data.data() + 8);
      const double lower = prec() == 1 ? get_real_single(data.data() + 12) : get_real_double(data.data() + 16);
      EXPECT_NEAR(upper, 0.1, 1e-7);
      EXPECT_NEAR(lower, 0.05, 1e-7);
    }
    free_dimension2(&d);
  }
}

// Precisions read from a file past their byte fields keep the word's own bits.
TEST_P(DimSubrecords, PrecisionsPastTheirFieldsKeepTheWordsBits) {
  for (int32_t big : {INT32_MAX, INT32_MIN, 100663296}) {
    gco::dimension2* d = dimension(0, 0, 0, 0);
    gco::dim2_value_block* f = d->appearance->first_value;
    f->toler_precision = big;
    f->linear_precision = 3;
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(dimval_4x(d), 0);
    const std::vector<sub> s = subs_of(p.record_buffer());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(be16(s[0].data, 4), static_cast<int>((static_cast<uint32_t>(big) * 256u + 3u) & 0xFFFFu)) << big;
    free_dimension2(&d);
  }
}

// Text placement: the text before both line ends, beyond both, and between them.
TEST_P(DimSubrecords, TextPlacementLayout) {
  struct row {
    double tx;
    int k1, k2;
    double second;
  };
  const row rows[] = {{-3, 2, 0, std::hypot(3.0, 1.0)}, {14, 2, 0, std::hypot(4.0, 1.0)}, {2.5, 1, 1, 0.25}};
  for (const row& r : rows) {
    gco::dimension2* d = dimension(0, 0, 0, 0);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->origin[0] = r.tx;
    t->origin[1] = 6;
    append_dim2_stxt(t, create_dim2_text(0));
    append_dim2_text(d, t);
    scratch_part p(prec());
    ASSERT_TRUE(p.ok);
    ASSERT_EQ(dw_dim_text_place_4x(d, 0, 3.5), 0);
    const std::vector<sub> s = subs_of(p.record_buffer());
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].code, 4512);
    EXPECT_EQ(be16(s[0].data, 0), r.k1 + 32 * r.k2) << r.tx;
    ASSERT_EQ(s[0].data.size(), 2 + 4 * static_cast<size_t>(prec()) * static_cast<size_t>(r.k1 + r.k2));
    const auto real = [&](int i) {
      const unsigned char* at = s[0].data.data() + 2 + 4 * prec() * i;
      return prec() == 1 ? get_real_single(at) : get_real_double(at);
    };
    EXPECT_NEAR(real(0), 3.5, 1e-6);
    EXPECT_NEAR(real(1), r.second, 1e-6) << r.tx;
    free_dimension2(&d);
  }
}

// The datum sub-record: number and kind, entity flags and number, sub-kind and value kind,
// then the values as reals of the part precision.
TEST_P(DimSubrecords, DatumLayout) {
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  const double v[2] = {1.5, -2.25};
  ASSERT_EQ(dw_srec4576(2, 3, 1, 0, 1, 45, 5, 2, 2, v), 0);
  const std::vector<sub> s = subs_of(p.record_buffer());
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].code, 4576);
  EXPECT_EQ(be16(s[0].data, 0), 2 * 256 + 3);
  EXPECT_EQ(be16(s[0].data, 2), 32768 + 8192 + 45);
  EXPECT_EQ(be16(s[0].data, 4), 5 * 256 + 2);
  ASSERT_EQ(s[0].data.size(), 6 + 8 * static_cast<size_t>(prec()));
}

}  // namespace
