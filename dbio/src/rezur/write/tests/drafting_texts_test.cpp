// Text entities: GCO texts and plain dimension2 notes as REZUR text records (fonts,
// character codes, size unit, pitch, line positions, character words), the layout of
// dimension2 sub-texts, the dimension dispatch, and texts read back by the part reader.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/write/c4x_part.h"
#include "dbio/src/rezur/write/drafting/dim2_elements_4x.h"
#include "dbio/src/rezur/write/drafting/texts_4x.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/part_file.h"
#include "dbio/src/rezur/write/writer_main.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/text.h"
#include "support/entity_block.h"
#include "support/layout_check.h"
#include "support/solid_records.h"
#include "support/write_fixture.h"
#include "testsupport/param_names.h"
#include "testsupport/run_log_capture.h"

namespace {

using namespace rezur_write;
using write_fixture::entity_block;
using write_fixture::scratch_part;

constexpr double kPi = 3.14159265358979323846;

int be16(const std::vector<unsigned char>& d, size_t at) {
  return d[at] << 8 | d[at + 1];
}

// A GCO text of the lines at (1, 2, 3), identity orientation.
gco::text* make_text(const std::vector<std::vector<int>>& lines, double height, double width,
                     double ics, double line_spacing, double base_angle, int font_id,
                     const char* font_name) {
  gco::text* t = create_text(500, 0, 1.0, 2.0, 3.0, 'l', 'b', 0, 'n', height, 0.0, 0.0, width,
                             base_angle, line_spacing, ics, font_id, font_name);
  for (const auto& l : lines) {
    std::vector<int32_t> codes(l.begin(), l.end());
    add_text_line(t, static_cast<int>(codes.size()), codes.data());
  }
  return t;
}

// The record a text writer appended, decoded.
struct written {
  std::vector<write_fixture::decoded_record> records;
  const write_fixture::decoded_record* text() const {
    return records.empty() ? nullptr : &records.back();
  }
};

class TextRecords : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override { set_rezur_font_map_4x(nullptr); }
  int prec() const { return GetParam(); }
  // Writes slot g of b with dw_text_4x into a scratch part.
  written write(entity_block& b, int g, int* rc = nullptr) {
    scratch_part p(prec());
    EXPECT_TRUE(p.ok);
    int id = 0;
    const int r = dw_text_4x(g, &b.block, b.block.count, &id);
    if (rc) *rc = r;
    else EXPECT_EQ(r, 0);
    return {write_fixture::decode_records(p)};
  }
  // The character count and codes of the nth 32 sub-record.
  std::vector<int> chars(const write_fixture::decoded_record& r, int nth = 0) const {
    const auto subs = r.all(32);
    if (static_cast<int>(subs.size()) <= nth) return {};
    const std::vector<int> w = write_fixture::sub_words(*subs[static_cast<size_t>(nth)]);
    std::vector<int> codes;
    const int n = w[0];
    for (int i = 0; i < n; ++i)
      codes.push_back(prec() == 2 ? w[1 + i] : (w[1 + i / 2] >> (i % 2 ? 0 : 8)) & 255);
    return codes;
  }
  // REZUR codes as a part of this precision stores them (top bit set in a single part).
  std::vector<int> stored(std::vector<int> codes) const {
    if (prec() == 1)
      for (int& c : codes) c = (c | 128) & 255;
    return codes;
  }
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, TextRecords, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Font and character lookups as the writers use them.
TEST(TextLookups, FontsAndCharacters) {
  set_rezur_font_map_4x(nullptr);
  int font = 0;
  const char* name = nullptr;
  ASSERT_EQ(find_rezur_font_4x(5, "futura", &font, &name), 0);
  EXPECT_EQ(font, 6);
  EXPECT_STREQ(name, "NEWSGOTHIC");
  EXPECT_EQ(find_rezur_font_4x(42, "nosuch", &font, &name), -1);
  struct row {
    int font;
    const char* name;
    int gco, rezur, rc;
  };
  const row rows[] = {
      {2, "LEROY", 96, 39, 0},   {2, "LEROY", 39, 0, -1},  {2, "LEROY", 65, 65, 0},
      {0, "LEROY", 96, 39, 0},   {9, "FCS", 131, 68, 0},   {9, "FCS", 65, 65, 0},
      {10, "", 95, 40, 0},  // font 10 by number: GREEK lacks it, KWQ_GREEK after it has it
      {0, "KWQ_GREEK", 95, 40, 0}, {17, "DIN", 196, 91, 0}, {2, "LEROY", 0, 0, -1},
  };
  for (const row& r : rows) {
    int code = -7;
    EXPECT_EQ(find_rezur_char_4x(4, &code, r.font, r.name, r.gco), r.rc) << r.name << " " << r.gco;
    EXPECT_EQ(code, r.rezur) << r.name << " " << r.gco;
  }
  int code = -7;
  EXPECT_EQ(find_rezur_char_4x(6, &code, 2, "LEROY", 65), -1);  // no rows of another system
}

TEST(TextLookups, SizeUnit) {
  struct row {
    double h, t, p, unit;
    int written;
  };
  const row rows[] = {
      {5, 0, 2.2, 0.001, 0},          // the default fits
      {40000, 0, 2.2, 1.0, 1},        // 4e7 units: x 1000
      {40, 0, 2.2, 0.01, 1},          // 40000 units: x 10
      {400, 0, 2.2, 0.1, 1},          // 400000 units: x 100
      {0.004, 0.0005, 0.002, 0.0005e-3, 1},   // a thin thickness gives t / 1000 ...
      {0.0004, 0, 0.0002, 0.0002e-3, 1},      // ... a small pitch p / 1000, then the height
      {5, 0, 0, 0.001, 0},            // a zero pitch leaves the unit
  };
  for (const row& r : rows) {
    double u = 0;
    int w = -1;
    text_size_unit_4x(r.h, r.t, r.p, &u, &w);
    EXPECT_NEAR(u, r.unit, 1e-15) << r.h << " " << r.t << " " << r.p;
    EXPECT_EQ(w, r.written) << r.h;
  }
}

// Fonts through the map (futura 6, unknown LEROY 2), characters through the font (96 to 39,
// 39 to 45, 131 to 68). The pitch word is the width, whatever the inter-character spacing,
// since the reader takes it as the width; sizes and the slant code are rounded to the
// nearest unit (3.9996 is 4000 units, not 3999).
TEST_P(TextRecords, FontsCharactersPitchAndRounding) {
  struct row {
    int font_id;
    const char* font_name;
    double ics, width, height, tan_slant;
    int font, pitch_word, height_word, slant_word;
  };
  const row rows[] = {{5, "futura", 0.9, 2.0, 5.0, 0.0, 6, 2000, 5000, 0},
                      {77, "nosuch", 1.2, 2.0, 5.0, 0.0, 2, 2000, 5000, 0},
                      {0, "", 1.0, 3.9996, 4.99995, 0.123456, 2, 4000, 5000, 1235},
                      {0, "", 1.2, 10.0 / 3, 2.0004, -0.123456, 2, 3333, 2000, -1235}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.width);
    entity_block b;
    b.add(GCO_POINT, nullptr);  // no record: refused, keeps gco ids off slot ids
    gco::text* t = make_text({{96, 39, 131, 65}}, r.height, r.width, r.ics, 1.5, 0.0, r.font_id, r.font_name);
    t->params.slant = std::atan(r.tan_slant);
    const int g = b.add(GCO_TEXT, t);
    const written w = write(b, g);
    ASSERT_NE(w.text(), nullptr);
    EXPECT_EQ(w.text()->type, 85);
    const auto* params = w.text()->first(480);
    ASSERT_NE(params, nullptr);
    const int flags = be16(params->data, 0);
    EXPECT_EQ((flags >> 5) & 31, r.font) << r.font_name;
    EXPECT_EQ((flags >> 11) & 1, 1);  // proportional is not 1
    EXPECT_EQ(be16(params->data, 2), r.height_word);  // in units of 0.001
    const size_t pitch_at = 6 + 4 * static_cast<size_t>(prec()) + 2;
    EXPECT_EQ(static_cast<int16_t>(be16(params->data, pitch_at - 2)), r.slant_word);
    EXPECT_EQ(be16(params->data, pitch_at), r.pitch_word) << r.font_name;
    EXPECT_EQ(params->data.size(), pitch_at + 2);  // no unit written
    // NEWSGOTHIC keeps 96 and 39; LEROY's 39 stands for 96 and it has no 39 (45); 131 is
    // in neither (68).
    const std::vector<int> expect = r.font == 6 ? std::vector<int>{96, 39, 68, 65} : std::vector<int>{39, 45, 68, 65};
    EXPECT_EQ(chars(*w.text()), stored(expect)) << r.font_name;
  }
}

// Height 40000 passes 32760 units of 0.001: the unit becomes 1.0 and is written.
TEST_P(TextRecords, LargeHeightWritesItsUnit) {
  entity_block b;
  const int g = b.add(GCO_TEXT, make_text({{65}}, 40000.0, 2.0, 1.0, 1.5, 0.0, 2, "full_leroy"));
  const written w = write(b, g);
  const auto* params = w.text()->first(480);
  ASSERT_NE(params, nullptr);
  EXPECT_EQ(be16(params->data, 2), 40000);
  const size_t unit_at = 6 + 4 * static_cast<size_t>(prec()) + 4;
  ASSERT_EQ(params->data.size(), unit_at + 4 * static_cast<size_t>(prec()));
  EXPECT_EQ(write_fixture::sub_reals(*params, prec(), static_cast<int>(unit_at))[0], 1.0);
}

// Two lines, base angle 0, height 5, spacing 1.5: at the origin and 7.5 below it, a lone
// carriage return between them; three characters in a double part are the count and four
// words, the last 0.
TEST_P(TextRecords, LinePositionsAndCharacterWords) {
  entity_block b;
  const int g = b.add(GCO_TEXT, make_text({{65, 66, 67}, {68}}, 5.0, 2.0, 1.0, 1.5, 0.0, 2, ""));
  const written w = write(b, g);
  std::vector<int> order;
  for (const auto& sub : w.text()->subs)
    if (sub.code == 32 || sub.code == 1056 || sub.code == 480 || sub.code == 2464) order.push_back(sub.code);
  EXPECT_EQ(order, (std::vector<int>{1056, 480, 2464, 1056, 32, 32, 1056, 32}));
  const auto points = w.text()->all(1056);
  ASSERT_EQ(points.size(), 3u);  // origin, line 1, line 2
  const std::vector<double> p1 = write_fixture::sub_reals(*points[1], prec());
  const std::vector<double> p2 = write_fixture::sub_reals(*points[2], prec());
  EXPECT_EQ(p1, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(p2, (std::vector<double>{1, 2 - 7.5, 3}));
  std::vector<int> words = write_fixture::sub_words(*w.text()->all(32)[0]);
  for (int& x : words) x &= 0xFFFF;
  if (prec() == 2)
    EXPECT_EQ(words, (std::vector<int>{3, 65, 66, 67, 0}));
  else
    EXPECT_EQ(words, (std::vector<int>{3, (65 | 128) << 8 | (66 | 128), (67 | 128) << 8}));
  EXPECT_EQ(chars(*w.text(), 1), stored({13}));
  EXPECT_EQ(chars(*w.text(), 2), stored({68}));
}

// The same lines at a base angle of 30 degrees step along (sin a, -cos a).
TEST_P(TextRecords, LinePositionsTurnWithTheBaseAngle) {
  entity_block b;
  const double a = kPi / 6;
  const int g = b.add(GCO_TEXT, make_text({{65}, {66}, {67}}, 4.0, 2.0, 1.0, 2.0, a, 2, ""));
  const written w = write(b, g);
  const auto points = w.text()->all(1056);
  ASSERT_EQ(points.size(), 4u);
  const double tol = prec() == 2 ? 1e-12 : 1e-5;
  for (int i = 0; i < 3; ++i) {
    const std::vector<double> p = write_fixture::sub_reals(*points[static_cast<size_t>(i) + 1], prec());
    EXPECT_NEAR(p[0], 1 + std::sin(a) * 8.0 * i, tol);
    EXPECT_NEAR(p[1], 2 - std::cos(a) * 8.0 * i, tol);
  }
}

// A line of more than 256 characters is cut at 256, with a warning.
TEST_P(TextRecords, LongLineIsCut) {
  testsupport::run_log_capture log;
  entity_block b;
  const int g = b.add(GCO_TEXT, make_text({std::vector<int>(300, 65)}, 5.0, 2.0, 1.0, 1.5, 0.0, 2, ""));
  const written w = write(b, g);
  EXPECT_EQ(chars(*w.text()).size(), 256u);
  EXPECT_NE(log.str().find("cut at 256"), std::string::npos);
}

// ---- dimension2 notes -------------------------------------------------------------

gco::stxt* sub_text(const std::vector<int>& codes, int nline, double height, double width, double ics,
                    const char* font_name = "", int font_id = 2) {
  gco::stxt* s = create_dim2_text(0);
  std::vector<int32_t> c(codes.begin(), codes.end());
  set_stxt_codes(s, static_cast<int>(c.size()), c.data());
  s->nline = nline;
  s->params.height = height;
  s->params.width = width;
  s->params.inter_char_spacing = ics;
  s->params.line_spacing = 1.5;
  s->params.font_id = font_id;
  std::strncpy(s->params.font_name, font_name, sizeof s->params.font_name - 1);
  return s;
}

gco::dimension2* note(std::vector<gco::stxt*> subs, double base_angle = 0.0) {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 9;
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->origin[0] = 10;
  t->origin[1] = 20;
  t->params.justification = 'l';
  t->params.vjustification = 'b';
  t->params.horiz_just = 'l';
  t->params.base_angle = base_angle;
  for (int r = 0; r < 3; ++r) t->orient[r][r] = 1.0;
  for (gco::stxt* s : subs) append_dim2_stxt(t, s);
  append_dim2_text(d, t);
  return d;
}

// Relative sub-texts at base angle 30 degrees: rows by line spacing, widths by advance,
// then turned about the text origin; the text origin the block's lower-left corner.
TEST(Dim2Layout, RelativeSubTextsAtThirtyDegrees) {
  const double a = kPi / 6, c = std::cos(a), s = std::sin(a);
  // Line 1: "AB" (advance 2 x 0.9 x 2) then a wide 131 (2 x 3 x 0.9); line 2: "C".
  gco::dimension2* d = note({sub_text({65, 66}, 1, 3, 2, 0.9), sub_text({131}, 1, 3, 2, 0.9),
                             sub_text({67}, 2, 3, 2, 0.9)},
                            a);
  gco::Gco_char_block2* t = d->text[0];
  t->params.horiz_just = 'c';
  ASSERT_EQ(dim2_layout_text_4x(t), 0);
  const double w1 = 3.6 + 5.4, w2 = 1.8;
  // Local positions: (0, 0), (3.6, 0), ((w1 - w2) / 2, -4.5); reference: bottom-left (0, -4.5).
  const double local[3][2] = {{0, 0}, {3.6, 0}, {(w1 - w2) / 2, -4.5}};
  for (int k = 0; k < 3; ++k) {
    const double x = local[k][0], y = local[k][1] + 4.5;
    EXPECT_NEAR(t->stxt[k]->origin.x, 10 + x * c - y * s, 1e-12) << k;
    EXPECT_NEAR(t->stxt[k]->origin.y, 20 + y * c + x * s, 1e-12) << k;
    EXPECT_EQ(t->stxt[k]->origin_in_use, 1);
  }
  EXPECT_NEAR(t->origin[0], 10 + 0 * c + 4.5 * s, 1e-12);
  EXPECT_NEAR(t->origin[1], 20 - 4.5 * c + 0 * s, 1e-12);
  EXPECT_EQ(t->params.justification, 'l');
  EXPECT_EQ(t->params.vjustification, 'b');
  free_dimension2(&d);
}

// Absolute sub-texts, right and top justified: each moves back by its advance and down by
// its height in the text's frame; the text origin the smallest corner.
TEST(Dim2Layout, AbsoluteSubTextsAtThirtyDegrees) {
  const double a = kPi / 6, c = std::cos(a), s = std::sin(a);
  gco::dimension2* d = note({sub_text({65, 66}, 1, 3, 2, 1.0), sub_text({67}, 2, 2, 2, 1.0)}, a);
  gco::Gco_char_block2* t = d->text[0];
  t->params.justification = 'r';
  t->params.vjustification = 't';
  const double in[2][2] = {{5, 1}, {2, 7}};
  for (int k = 0; k < 2; ++k) {
    t->stxt[k]->origin_in_use = 1;
    t->stxt[k]->origin = {in[k][0], in[k][1]};
  }
  ASSERT_EQ(dim2_layout_text_4x(t), 0);
  const double adv[2] = {4, 2}, h[2] = {3, 2};
  double l = 1e9, b = 1e9;
  for (int k = 0; k < 2; ++k) {
    const double x = in[k][0] * c + in[k][1] * s - adv[k], y = in[k][1] * c - in[k][0] * s - h[k];
    EXPECT_NEAR(t->stxt[k]->origin.x, x * c - y * s, 1e-12);
    EXPECT_NEAR(t->stxt[k]->origin.y, y * c + x * s, 1e-12);
    l = std::min(l, x);
    b = std::min(b, y);
  }
  EXPECT_NEAR(t->origin[0], l * c - b * s, 1e-12);
  EXPECT_NEAR(t->origin[1], b * c + l * s, 1e-12);
  free_dimension2(&d);
}

TEST(Dim2Elements, ListsAndDispatch) {
  gco::dimension2* d = create_dimension2(0);
  const int text_types[] = {0, 1, 4, 5, 7, 2, 3, 12, 15, 26, 22, 9};
  for (int tt : text_types) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->text_type = tt;
    append_dim2_text(d, t);
  }
  // Graphics: dimension line, extension arc, two joined leader lines, a separate leader,
  // an ISO box, a dimension conic (in no list).
  struct g_row { int type, sub; double sx, sy, ex, ey; };
  const g_row rows[] = {{0, 0, 0, 0, 1, 0}, {1, 1, 0, 0, 0, 0}, {2, 0, 0, 0, 1, 1},
                        {2, 0, 1.00005, 1, 2, 2}, {2, 0, 5, 5, 6, 6}, {9, 0, 0, 0, 0, 0},
                        {0, 2, 0, 0, 0, 0}};
  d->ngraphics = 7;
  d->graphics = new gco::graphics*[7];
  for (int i = 0; i < 7; ++i) {
    d->graphics[i] = new gco::graphics();
    d->graphics[i]->type = rows[i].type;
    d->graphics[i]->sub_type = rows[i].sub;
    if (rows[i].sub == 0) d->graphics[i]->dim_graphics.dim_line = {{rows[i].sx, rows[i].sy}, {rows[i].ex, rows[i].ey}};
  }
  dim2_element_lists l;
  EXPECT_EQ(classify_dim2_record(d, &l), 0);
  EXPECT_EQ(l.dimension_lines, (std::vector<int>{0}));
  EXPECT_EQ(l.extension_lines, (std::vector<int>{1}));
  EXPECT_EQ(l.leader_graphics, (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(l.leader_sizes, (std::vector<int>{2, 1}));
  EXPECT_EQ(l.text_graphics, (std::vector<int>{5}));
  EXPECT_EQ(l.simple_texts, (std::vector<int>{0, 11}));
  EXPECT_EQ(l.value_texts, (std::vector<int>{1}));
  EXPECT_EQ(l.prefix_texts, (std::vector<int>{2}));
  EXPECT_EQ(l.suffix_texts, (std::vector<int>{3}));
  EXPECT_EQ(l.after_texts, (std::vector<int>{4}));
  EXPECT_EQ(l.upper_tol_texts, (std::vector<int>{5}));
  EXPECT_EQ(l.lower_tol_texts, (std::vector<int>{6}));
  EXPECT_EQ(l.dual_value_texts, (std::vector<int>{7}));
  EXPECT_EQ(l.upper_limit_texts, (std::vector<int>{10}));

  struct d_row { int dim_type; bool graphics; dim2_writer_4x w; };
  const d_row choices[] = {{0, true, dim2_writer_4x::linear},  {1, true, dim2_writer_4x::radial},
                           {2, true, dim2_writer_4x::angular}, {9, true, dim2_writer_4x::label},
                           {9, false, dim2_writer_4x::text},   {10, true, dim2_writer_4x::label},
                           {10, false, dim2_writer_4x::gdt_note}, {17, true, dim2_writer_4x::pattern},
                           {5, true, dim2_writer_4x::none}};
  for (const d_row& r : choices) {
    d->dim_type = r.dim_type;
    const int n = d->ngraphics;
    if (!r.graphics) d->ngraphics = 0;
    EXPECT_EQ(choose_dim2_writer_4x(d), r.w) << r.dim_type << " " << r.graphics;
    d->ngraphics = n;
  }
  free_dimension2(&d);
}

class Dim2Notes : public TextRecords {};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, Dim2Notes, ::testing::Values(1, 2),
                         testsupport::precision_name);

// A slope dimension (type 5) is passed over with a warning and counts as no failure; a note
// in font KANK is refused without a C4X id; a note switching to wide characters gets a run
// in FCS (9) between runs of its own font, 130 as 91 except right after a wide run.
TEST_P(Dim2Notes, DispatchRefusalsAndRuns) {
  testsupport::run_log_capture log;
  run_status.write_warning = 0;
  run_status.write_status = 0;
  entity_block b;
  b.add(GCO_POINT, nullptr);
  gco::dimension2* slope = create_dimension2(0);
  slope->dim_type = 5;
  const int g_slope = b.add(GCO_DIMENSION2, slope);
  const int g_kank = b.add(GCO_DIMENSION2, note({sub_text({65}, 1, 3, 2, 1.0, "KANK", 0)}));
  const int g_empty = b.add(GCO_DIMENSION2, create_dimension2(0));
  static_cast<gco::dimension2*>(b.block.slots[g_empty].record)->dim_type = 9;
  const int g_note = b.add(GCO_DIMENSION2, note({sub_text({65, 130, 131, 200, 130, 66, 130}, 1, 3, 2, 1.0, "full_leroy", 2)}));
  scratch_part p(prec());
  ASSERT_TRUE(p.ok);
  int id = -5;
  EXPECT_EQ(dw_dim2_4x(g_slope, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_NE(log.str().find("Warning, unrecognised dimension type 5\nWarning, dimension gco id " + std::to_string(g_slope) +
                           " not written\n"),
            std::string::npos)
      << log.str();
  EXPECT_EQ(run_status.write_warning, 1);
  EXPECT_EQ(run_status.write_status, 1);
  EXPECT_EQ(dw_dim2_4x(g_kank, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_NE(log.str().find("Warning: Kanji font not supported in REZUR. Gco_id = " + std::to_string(g_kank) +
                           " not written.\n"),
            std::string::npos);
  EXPECT_EQ(dw_dim2_4x(g_empty, &b.block, b.block.count, &id), 0);
  EXPECT_EQ(id, 0);
  EXPECT_NE(log.str().find("Warning: Text gco id " + std::to_string(g_empty) + " has no text. Ignored.\n"),
            std::string::npos);
  EXPECT_TRUE(write_fixture::decode_records(p).empty());
  EXPECT_EQ(dw_dim2_4x(g_note, &b.block, b.block.count, &id), 0);
  EXPECT_GT(id, 0);
  const auto records = write_fixture::decode_records(p);
  ASSERT_EQ(records.size(), 1u);
  const auto& r = records[0];
  EXPECT_EQ(r.type, 85);
  const auto params = r.all(480);
  ASSERT_EQ(params.size(), 3u);
  const int fonts[3] = {2, 9, 2};
  for (int k = 0; k < 3; ++k) EXPECT_EQ((be16(params[static_cast<size_t>(k)]->data, 0) >> 5) & 31, fonts[k]);
  EXPECT_EQ(chars(r, 0), stored({65, 91}));
  EXPECT_EQ(chars(r, 1), stored({68, 45}));       // 131 is FCS 68; 200 it lacks
  EXPECT_EQ(chars(r, 2), stored({130, 66, 91}));  // LEROY's own 130, then 91
  // Run positions: the entity position, then each run at the advance of the runs before.
  const auto points = r.all(1056);
  ASSERT_EQ(points.size(), 4u);
  const double along[4] = {0, 0, 4, 4 + 8};  // narrow 2 x 1 each, wide 2 x 2 x 1 each
  for (int k = 0; k < 4; ++k) {
    const std::vector<double> xyz = write_fixture::sub_reals(*points[static_cast<size_t>(k)], prec());
    EXPECT_NEAR(xyz[0], 10 + along[k], 1e-5) << k;
    EXPECT_NEAR(xyz[1], 20, 1e-5) << k;
  }
}

// ---- through the writer main and the reader -----------------------------------------

class TextRoundTrip : public rezur_test::rezur_read_test {
 protected:
  void SetUp() override {
    rezur_read_test::SetUp();
    c4x_precision = prec();
    c4x_rezur5 = 0;
    c4x_write_options = c4x_write_options_rec();
    c4x_write_options.c4x_precision = prec();
    clock_.tm_year = 126;
    clock_.tm_mday = 3;
    c4x_set_clock(&clock_);
    set_rezur_font_map_4x(nullptr);
  }
  void TearDown() override {
    c4x_set_clock(nullptr);
    c4x_write_options = c4x_write_options_rec();
    rezur_read_test::TearDown();
  }
  std::tm clock_{};
};
INSTANTIATE_TEST_SUITE_P(BothPrecisions, TextRoundTrip, ::testing::Values(1, 2),
                         testsupport::precision_name);

// A GCO text comes back as a text dimension with its characters, origin, height and font;
// a plain note as well; a KANK note is logged without a C4X id.
TEST_P(TextRoundTrip, TextsReadBackAsTextDimensions) {
  entity_block b;
  b.add(GCO_POINT, nullptr);
  const int g_text = b.add(GCO_TEXT, make_text({{72, 105, 33}}, 5.0, 2.0, 1.0, 1.5, 0.0, 2, "full_leroy"));
  const int g_note = b.add(GCO_DIMENSION2, note({sub_text({78, 111}, 1, 3, 2, 1.0, "futura", 5)}));
  const int g_kank = b.add(GCO_DIMENSION2, note({sub_text({65}, 1, 3, 2, 1.0, "KANK", 0)}));
  const std::string folder = dir.file("texts");
  gco_block out;
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(folder, &b.block, &out, &why), 0) << why;
  const std::string log_text = run_log();
  const auto ids = write_fixture::logged_c4x_ids(log_text);
  ASSERT_EQ(ids.count(g_text), 1u) << log_text;
  ASSERT_EQ(ids.count(g_note), 1u) << log_text;
  EXPECT_EQ(ids.count(g_kank), 0u);
  EXPECT_NE(log_text.find("    ent type text\n"), std::string::npos);
  write_fixture::layout_expect expect;
  expect.precision = prec();
  EXPECT_EQ(write_fixture::check_part_layout(folder, expect), "");
  struct expect_row {
    int gco_id;
    std::vector<int> codes;
    double x, y, height;
    int font;
  };
  const expect_row rows[] = {{g_text, {72, 105, 33}, 1, 2, 5, 2}, {g_note, {78, 111}, 10, 20, 3, 6}};
  for (const expect_row& e : rows) {
    const int slot = write_fixture::read_slot_of(out, ids.at(e.gco_id));
    ASSERT_GE(slot, 0) << e.gco_id;
    ASSERT_EQ(out.slots[slot].header->type, GCO_DIMENSION2);
    const auto* d = static_cast<const gco::dimension2*>(out.slots[slot].record);
    EXPECT_EQ(d->dim_type, 9);
    ASSERT_EQ(d->ntext, 1);
    const gco::Gco_char_block2* t = d->text[0];
    ASSERT_GE(t->nstxt, 1);
    const gco::stxt* s = t->stxt[0];
    ASSERT_NE(s->string, nullptr);
    EXPECT_EQ(std::vector<int>(s->string->gco_chars, s->string->gco_chars + s->string->nchars), e.codes);
    const double tol = prec() == 2 ? 1e-9 : 1e-5;
    EXPECT_NEAR(t->origin[0], e.x, tol) << e.gco_id;
    EXPECT_NEAR(t->origin[1], e.y, tol) << e.gco_id;
    EXPECT_NEAR(s->params.height, e.height, 1e-6) << e.gco_id;
    EXPECT_EQ(s->params.font_id, e.font) << e.gco_id << " " << s->params.font_name;
  }
  free_gco_block(&out);
}

}  // namespace

namespace {

// GCO texts of one, two and three lines at several widths, spacings, slants and angles read
// back as one text dimension each: a sub-text per line on its own line number at the
// line's position, the lines' characters, and the height, width, slant and line spacing
// within half of the record's unit (0.001, half a step of the slant code).
TEST_P(TextRoundTrip, MultiLineTextsComeBackAsTheirLines) {
  struct row {
    std::vector<std::vector<int>> lines;
    double height, width, ics, spacing, angle, tan_slant;
  };
  const row rows[] = {
      {{{65, 66}}, 5.0, 2.0, 1.2, 1.5, 0.0, 0.0},
      {{{65, 66, 67}, {68}}, 3.5, 10.0 / 3, 1.0, 2.0, 0.0, 0.17632698},
      {{{72, 105}, {120}, {49, 50, 51}}, 2.5, 1.7777777, 1.2, 1.25, kPi / 6, 0.0874887},
      {{{65}, {66}, {67}}, 7.0, 3.99999999, 0.9, 1.6, 1.0, 0.0},
  };
  entity_block b;
  b.add(GCO_POINT, nullptr);
  std::vector<int> ids;
  for (const row& r : rows) {
    gco::text* t = make_text(r.lines, r.height, r.width, r.ics, r.spacing, r.angle, 2, "full_leroy");
    t->params.slant = std::atan(r.tan_slant);
    ids.push_back(b.add(GCO_TEXT, t));
  }
  gco_block out;
  std::string why;
  ASSERT_EQ(write_fixture::round_trip(dir.file("lines"), &b.block, &out, &why), 0) << why;
  const auto c4x = write_fixture::logged_c4x_ids(run_log());
  const double tol = prec() == 2 ? 1e-9 : 1e-5;
  for (size_t n = 0; n < ids.size(); ++n) {
    const row& r = rows[n];
    SCOPED_TRACE(n);
    ASSERT_EQ(c4x.count(ids[n]), 1u);
    const int slot = write_fixture::read_slot_of(out, c4x.at(ids[n]));
    ASSERT_GE(slot, 0);
    const auto* d = static_cast<const gco::dimension2*>(out.slots[slot].record);
    ASSERT_EQ(d->dim_type, 9);
    ASSERT_EQ(d->ntext, 1);
    const gco::Gco_char_block2* t = d->text[0];
    const int lines = static_cast<int>(r.lines.size());
    EXPECT_EQ(t->nlines, lines);
    ASSERT_EQ(t->nstxt, lines);
    EXPECT_NEAR(t->params.base_angle, r.angle, tol);
    const double step = r.spacing * r.height;
    for (int k = 0; k < lines; ++k) {
      SCOPED_TRACE(k);
      const gco::stxt* s = t->stxt[k];
      EXPECT_EQ(s->nline, k + 1);
      ASSERT_NE(s->string, nullptr);
      EXPECT_EQ(std::vector<int>(s->string->gco_chars, s->string->gco_chars + s->string->nchars),
                r.lines[static_cast<size_t>(k)]);
      EXPECT_NEAR(s->origin.x, 1.0 + std::sin(r.angle) * step * k, tol);
      EXPECT_NEAR(s->origin.y, 2.0 - std::cos(r.angle) * step * k, tol);
      EXPECT_NEAR(s->params.height, r.height, 0.0005 + tol);
      EXPECT_NEAR(s->params.width, r.width, 0.0005 + tol);
      EXPECT_NEAR(std::tan(s->params.slant), r.tan_slant, 0.00005 + tol);
      EXPECT_NEAR(s->params.line_spacing, r.spacing, tol);
    }
    // The block origin lies on the last line (the reader lowers it by every break).
    EXPECT_NEAR(t->origin[0], 1.0 + std::sin(r.angle) * step * (lines - 1), tol);
    EXPECT_NEAR(t->origin[1], 2.0 - std::cos(r.angle) * step * (lines - 1), tol);
  }
  free_gco_block(&out);
}

}  // namespace
