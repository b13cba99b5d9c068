// REZUR text entities on fixture parts of both precisions: text parameters, line breaks
// and origins, GCO character codes by font (KWQ font 10, font 17 with and without its
// site file), font names, rotated frames and the sub-text limit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/text/font_maps.h"
#include "dbio/src/rezur/text/text_reader.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/dimension2.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

// Flag word of sub-record 480: font in bits 9-5 (11-5 under KWQ), justification 4-3,
// mirror and vertical justification 2-0, spacing bits 11 and 10.
int flag_word(int font, int just, int mirror_code, int spacing = 0) {
  return (spacing << 10) | (font << 5) | (just << 3) | mirror_code;
}

struct params {
  int flags = 0;
  int height = 100, second = 50;
  double angle = 0.0;
  bool angle_unset = false;
  int slant = 0, width = 80;
  double unit = 0.01;
  int words = 99;  // sub-record cut after this many words
};

sub_record params_sub(const params& q, int p) {
  sub_record s;
  s.type = 480;
  add_word(s, q.flags);
  add_word(s, q.height);
  add_word(s, q.second);
  if (q.angle_unset) {
    for (int k = 0; k < 2 * p; ++k) add_word(s, 0xFFFF);
  } else {
    add_real(s, q.angle, p);
  }
  add_word(s, q.slant);
  add_word(s, q.width);
  add_real(s, q.unit, p);
  if ((int)s.words.size() > q.words) s.words.resize(q.words);
  return s;
}

sub_record point_sub(double x, double y, double z, int p) { return reals_sub(1056, {x, y, z}, p); }

std::vector<int> codes_of(const gco::stxt* s) {
  return std::vector<int>(s->string->gco_chars, s->string->gco_chars + s->string->nchars);
}

class RezurText : public rezur_test::rezur_part_test {
 protected:
  void SetUp() override {
    rezur_part_test::SetUp();
    reset_rezur_font_maps();
  }
  void TearDown() override {
    free_dimension2(&d);
    unsetenv("QVC_KWQ_FONT17");
    unsetenv("QV_REZUR_FONT_NAMES_FILE");
    reset_rezur_font_maps();
    rezur_part_test::TearDown();
  }
  // Reads a text entity of the sub-records; the result of create_text_4x.
  int read_text(std::vector<sub_record> subs, char cls = 'm', std::vector<std::array<double, 9>> frames = {},
                int frame = 1) {
    free_dimension2(&d);
    part pt = one_entity_part(prec(), 85, std::move(subs), std::move(frames), frame);
    open_entity e(pt, dir.file("part" + std::to_string(++parts)), 2);
    EXPECT_TRUE(e.ok);
    return create_text_4x(&d, cls);
  }
  // The one text block of the record read last.
  const gco::Gco_char_block2* block() const {
    EXPECT_TRUE(d && d->dim_type == 9 && d->ntext == 1);
    return d && d->ntext == 1 ? d->text[0] : nullptr;
  }
  // A plain font-1 text of one string at (10, 20, 0), height 1 (100 x 0.01).
  int read_plain(const std::string& text, int font = 1, int mirror_code = 0, double angle = 0.0) {
    params q;
    q.flags = flag_word(font, 0, mirror_code);
    q.angle = angle;
    return read_text({params_sub(q, prec()), point_sub(10, 20, 0, prec()), text_sub(text, prec())});
  }
  gco::dimension2* d = nullptr;
  int parts = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurText, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Each row is one TEXT_PARAMS_SREC read through rd_text_params_4x.
TEST_P(RezurText, TextParametersDecodeEveryField) {
  const int p = prec();
  struct row {
    const char* what;
    params q;
    int font;
    char just, vjust, mirror;
    int spacing_a, spacing_b;
    double height, second, angle, slant, width;
  };
  params base;
  auto with = [&](auto change) {
    params q = base;
    change(q);
    return q;
  };
  const row rows[] = {
      {"plain", with([](params& q) { q.flags = flag_word(3, 1, 5); }), 3, 'c', 'm', 'x', 0, 0, 1.0, 0.5, 0.0, 0.0,
       0.8},
      {"right, both mirrors", with([](params& q) { q.flags = flag_word(31, 2, 3, 3); }), 31, 'r', 'b', 'b', 1, 1,
       1.0, 0.5, 0.0, 0.0, 0.8},
      {"justification 3 and code 7", with([](params& q) { q.flags = flag_word(0, 3, 7, 2); }), 0, 'l', 'b', 'n', 1,
       0, 1.0, 0.5, 0.0, 0.0, 0.8},
      {"slant 10000 is 45 degrees", with([](params& q) { q.slant = 10000; }), 0, 'l', 'b', 'n', 0, 0, 1.0, 0.5, 0.0,
       M_PI / 4, 0.8},
      {"angle not given", with([](params& q) { q.angle_unset = true; }), 0, 'l', 'b', 'n', 0, 0, 1.0, 0.5, -1.0, 0.0,
       0.8},
      {"counts not given", with([](params& q) { q.height = q.second = q.width = q.slant = -1; }), 0, 'l', 'b', 'n',
       0, 0, -1.0, -1.0, 0.0, -1.0, -1.0},
      {"angle 1.25", with([](params& q) { q.angle = 1.25; }), 0, 'l', 'b', 'n', 0, 0, 1.0, 0.5, 1.25, 0.0, 0.8},
      // Without the width count the width is the height; without the unit it is 0.001.
      {"no width", with([p](params& q) { q.words = 4 + 2 * p; }), 0, 'l', 'b', 'n', 0, 0, 0.1, 0.05, 0.0, 0.0, 0.1},
      {"no unit", with([p](params& q) { q.words = 5 + 2 * p; }), 0, 'l', 'b', 'n', 0, 0, 0.1, 0.05, 0.0, 0.0, 0.08},
      {"unit cut short", with([p](params& q) { q.words = 6 + 2 * p; }), 0, 'l', 'b', 'n', 0, 0, 0.1, 0.05, 0.0, 0.0,
       0.08},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    part pt = one_entity_part(p, 85, {params_sub(r.q, p)});
    open_entity e(pt, dir.file("params" + std::to_string(++parts)), 2);
    ASSERT_TRUE(e.ok);
    int nibble = 0, a = 0, b = 0, font = 0, just = 0, vjust = 0, mirror = 0;
    double h = 0, s = 0, angle = 0, slant = 0, w = 0;
    ASSERT_EQ(rd_text_params_4x(1, &nibble, &a, &b, &font, &just, &vjust, &mirror, &h, &s, &angle, &slant, &w), 0);
    EXPECT_EQ(font, r.font);
    EXPECT_EQ(just, r.just);
    EXPECT_EQ(vjust, r.vjust);
    EXPECT_EQ(mirror, r.mirror);
    EXPECT_EQ(a, r.spacing_a);
    EXPECT_EQ(b, r.spacing_b);
    EXPECT_NEAR(h, r.height, 1e-6);
    EXPECT_NEAR(s, r.second, 1e-6);
    EXPECT_NEAR(angle, r.angle, 1e-6);
    EXPECT_NEAR(slant, r.slant, 1e-6);
    EXPECT_NEAR(w, r.width, 1e-6);
  }
  // No sub-record: the defaults.
  part pt = one_entity_part(p, 85, {text_sub("A", p)});
  open_entity e(pt, dir.file("none"), 2);
  int nibble = 0, a = 1, b = 1, font = 0, just = 0, vjust = 0, mirror = 0;
  double h = 0, s = 1, angle = 1, slant = 1, w = 0;
  ASSERT_EQ(rd_text_params_4x(1, &nibble, &a, &b, &font, &just, &vjust, &mirror, &h, &s, &angle, &slant, &w), 0);
  EXPECT_EQ(nibble, 15);
  EXPECT_EQ(font, -1);
  EXPECT_EQ(just, 'l');
  EXPECT_EQ(vjust, 'b');
  EXPECT_EQ(mirror, 'n');
  EXPECT_NEAR(h, 0.4, 1e-6);
  EXPECT_NEAR(w, 0.4, 1e-6);
  EXPECT_EQ(s + angle + slant + a + b, 0.0);
}

// The KWQ option takes the font from bits 11-5.
TEST_P(RezurText, KwqFontUsesSevenBits) {
  params q;
  q.flags = flag_word(100, 0, 0);
  read_options.kwq = 1;
  ASSERT_EQ(read_text({params_sub(q, prec()), text_sub("A", prec())}), 0);
  EXPECT_EQ(block()->stxt[0]->params.font_id, 100);
  EXPECT_STREQ(block()->stxt[0]->params.font_name, "chinese");
  read_options.kwq = 0;
  ASSERT_EQ(read_text({params_sub(q, prec()), text_sub("A", prec())}), 0);
  EXPECT_EQ(block()->stxt[0]->params.font_id, 100 & 31);
  EXPECT_STREQ(block()->stxt[0]->params.font_name, "");
}

// The header fields and the sub-text fields of a one-string text; heights not given and
// the scale sub-record's x factor; negative slant codes; angles past 1.5 pi.
TEST_P(RezurText, OneStringTextFieldByField) {
  const int p = prec();
  params q;
  q.flags = flag_word(2, 1, 6, 1);
  q.height = -1;
  q.second = -1;
  q.slant = -5;
  q.width = 150;
  q.angle = 5.0;
  ASSERT_EQ(read_text({reals_sub(64, {2.0, 3.0, 4.0}, p), params_sub(q, p), reals_sub(2464, {1.5}, p),
                       point_sub(1, 2, 3, p), text_sub("Hi", p)}),
            0);
  const gco::Gco_char_block2* b = block();
  ASSERT_TRUE(b);
  EXPECT_EQ(d->sub_type, -1);
  EXPECT_EQ(d->associative, 'n');
  EXPECT_EQ(d->ngraphics + d->nsymbols + d->nvals, 0);
  EXPECT_EQ(b->text_type, 0);
  EXPECT_EQ(b->nlines, 1);
  ASSERT_EQ(b->nstxt, 1);
  EXPECT_EQ(b->params.justification, 'c');
  EXPECT_EQ(b->params.vjustification, 'm');
  EXPECT_EQ(b->params.mirror, 'y');
  EXPECT_EQ(b->params.horiz_just, 'l');
  EXPECT_EQ(b->params.direction, 'l');
  EXPECT_EQ(b->params.proportional, 'n');
  EXPECT_NEAR(b->params.base_angle, 5.0 - 2 * M_PI, 1e-6);
  EXPECT_EQ(b->orientation_relative_to, 1);
  EXPECT_EQ(b->text_orientation, 3);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(b->orient[r][c], r == c ? 1.0 : 0.0);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(b->origin[k], k + 1.0, 1e-6);
  const gco::stxt* s = b->stxt[0];
  EXPECT_EQ(s->nline, 1);
  EXPECT_EQ(s->origin_in_use, 1);
  EXPECT_NEAR(s->origin.x, 1.0, 1e-6);
  EXPECT_NEAR(s->origin.y, 2.0, 1e-6);
  EXPECT_NEAR(s->params.height, 0.4 * 2.0, 1e-6);  // 0.4 / unit factor 1, times x factor 2
  EXPECT_NEAR(s->params.width, 1.5 * 2.0, 1e-6);  // the width count, times the x factor
  EXPECT_EQ(s->params.slant, 0.0);
  EXPECT_NEAR(s->params.line_spacing, 1.5, 1e-6);
  EXPECT_EQ(s->params.inter_char_spacing, 1.2);
  EXPECT_EQ(s->params.colour, 0xFFFFFF);
  EXPECT_EQ(s->params.font_id, 2);
  EXPECT_EQ(s->params.text_density, 1);
  EXPECT_EQ(codes_of(s), (std::vector<int>{'H', 'i'}));
}

// Each string's sub-text takes the width and the line spacing that the records in force
// give: the width count times the size unit (the height when the record has no width
// word), times the scale's x factor, and the spacing sub-record's factor; every sub-text
// spaces its characters by 1.2.
TEST_P(RezurText, SubTextWidthsAndSpacingsAreTheRecordsValues) {
  const int p = prec();
  struct row {
    const char* what;
    int width_count;
    double unit;
    int words;  // the record cut after this many words
    double scale, spacing;
    double widths[2];  // of the two strings
  };
  const row rows[] = {
      {"width count 80 of 0.01", 80, 0.01, 99, 1.0, 1.5, {0.8, 0.4}},
      {"width count 333 of 0.001", 333, 0.001, 99, 1.0, 2.0, {0.333, 0.166}},
      {"width count 3000 of 1/128", 3000, 1.0 / 128, 99, 1.0, 1.25, {3000.0 / 128, 1500.0 / 128}},
      {"width wider than the height", 250, 0.01, 99, 1.0, 0.8, {2.5, 1.25}},
      {"times the x factor 2", 150, 0.01, 99, 2.0, 1.5, {3.0, 1.5}},
      {"no unit: 0.001", 450, 0.01, 5 + 2 * p, 1.0, 1.5, {0.45, 0.225}},
      {"no width word: the height", 450, 0.01, 4 + 2 * p, 1.0, 3.0, {0.1, 0.05}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    params q;
    q.width = r.width_count;
    q.unit = r.unit;
    q.words = r.words;
    // A second string under a record of half the counts keeps its own values.
    params half = q;
    half.width = r.width_count / 2;
    half.height = q.height / 2;
    ASSERT_EQ(read_text({reals_sub(64, {r.scale, 1.0, 1.0}, p), params_sub(q, p), reals_sub(2464, {r.spacing}, p),
                         point_sub(0, 0, 0, p), text_sub("AB", p), params_sub(half, p),
                         reals_sub(2464, {r.spacing / 2}, p), point_sub(0, -5, 0, p), text_sub("C", p)}),
              0);
    const gco::Gco_char_block2* b = block();
    ASSERT_TRUE(b);
    ASSERT_EQ(b->nstxt, 2);
    for (int k = 0; k < 2; ++k) {
      SCOPED_TRACE(k);
      const gco::stxt* s = b->stxt[k];
      EXPECT_NEAR(s->params.width, r.widths[k], 1e-6 * r.widths[k]);
      EXPECT_NEAR(s->params.line_spacing, k == 0 ? r.spacing : r.spacing / 2, 1e-6);
      EXPECT_EQ(s->params.inter_char_spacing, 1.2);
    }
  }
}

TEST_P(RezurText, StringsBeforeParametersAndEmptyTexts) {
  const int p = prec();
  ASSERT_EQ(read_text({text_sub("Z", p)}), 0);
  const gco::Gco_char_block2* b = block();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->params.justification, 0);
  EXPECT_EQ(b->params.vjustification, 0);
  EXPECT_EQ(b->params.mirror, 0);
  EXPECT_EQ(b->params.proportional, 'y');
  EXPECT_EQ(b->stxt[0]->params.font_id, 0);
  EXPECT_EQ(b->stxt[0]->params.height, 0.0);
  EXPECT_EQ(b->stxt[0]->params.width, 0.0);
  EXPECT_EQ(codes_of(b->stxt[0]), (std::vector<int>{'Z'}));  // font 0 keeps its codes
  // A lone carriage return and an empty string are no strings: the empty record.
  ASSERT_EQ(read_text({text_sub("\r", p), text_sub("", p)}), 0);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->dim_type, -1);
  EXPECT_EQ(d->ntext, 0);
}

// Line breaks: a trailing one goes, an inner one starts a sub-text one advance below the
// string's point on the next line, a leading one moves the string's only sub-text down.
// The block origin moves down by every break's advance, half of it when centred.
TEST_P(RezurText, LineBreaksAndOrigins) {
  const int p = prec();
  ASSERT_EQ(read_plain("AB\r"), 0);
  ASSERT_EQ(block()->nstxt, 1);
  EXPECT_EQ(block()->nlines, 1);
  EXPECT_EQ(codes_of(block()->stxt[0]), (std::vector<int>{'A', 'B'}));

  const double theta = 0.5;
  for (int vj : {0, 4}) {
    SCOPED_TRACE(vj);
    ASSERT_EQ(read_plain("A\rB\rC", 1, vj, theta), 0);
    const gco::Gco_char_block2* b = block();
    ASSERT_EQ(b->nstxt, 3);
    EXPECT_EQ(b->nlines, 3);
    const double a = 1.2;  // no spacing factor: 1.2 x height 1
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(b->stxt[k]->nline, k + 1);
      EXPECT_EQ(codes_of(b->stxt[k]), (std::vector<int>{'A' + k}));
      EXPECT_NEAR(b->stxt[k]->origin.x, 10 + k * a * std::sin(theta), 1e-6);
      EXPECT_NEAR(b->stxt[k]->origin.y, 20 - k * a * std::cos(theta), 1e-6);
    }
    const double e = (vj == 4 ? 0.5 : 1.0) * 2 * a;
    EXPECT_NEAR(b->origin[0], 10 + e * std::sin(theta), 1e-6);
    EXPECT_NEAR(b->origin[1], 20 - e * std::cos(theta), 1e-6);
  }

  params q;
  q.flags = flag_word(1, 0, 0);
  ASSERT_EQ(read_text({params_sub(q, p), reals_sub(2464, {2.0}, p), point_sub(0, 0, 0, p), text_sub("\rX", p),
                       point_sub(5, 5, 0, p), text_sub("Y", p)}),
            0);
  const gco::Gco_char_block2* b = block();
  ASSERT_EQ(b->nstxt, 2);
  EXPECT_EQ(b->nlines, 2);
  EXPECT_EQ(b->stxt[0]->nline, 2);
  EXPECT_NEAR(b->stxt[0]->origin.y, -2.0, 1e-6);  // spacing 2 x height 1
  EXPECT_EQ(b->stxt[1]->nline, 2);
  EXPECT_NEAR(b->stxt[1]->origin.x, 5.0, 1e-6);
  EXPECT_NEAR(b->stxt[1]->origin.y, 5.0, 1e-6);
  EXPECT_NEAR(b->origin[1], -2.0, 1e-6);  // the first point, one advance down

  // A lone carriage return between strings starts the next string's line at its own point
  // and lowers the block origin by its advance; lone ones after the last string count
  // nothing. Heights 1 then 2 with spacing 2: the break takes the height in force at it.
  params big = q;
  big.height = 200;
  for (const bool trailing : {false, true}) {
    SCOPED_TRACE(trailing);
    std::vector<sub_record> subs = {params_sub(q, p),   reals_sub(2464, {2.0}, p), point_sub(10, 20, 0, p),
                                    text_sub("AB", p),  point_sub(12, 20, 0, p),   params_sub(big, p),
                                    text_sub("\r", p), point_sub(10, 16, 0, p),   text_sub("CD", p)};
    if (trailing) subs.insert(subs.end(), {text_sub("\r", p), text_sub("\r", p)});
    ASSERT_EQ(read_text(subs), 0);
    b = block();
    ASSERT_EQ(b->nstxt, 2);
    EXPECT_EQ(b->nlines, 2);
    EXPECT_EQ(b->stxt[0]->nline, 1);
    EXPECT_EQ(b->stxt[1]->nline, 2);
    EXPECT_EQ(codes_of(b->stxt[1]), (std::vector<int>{'C', 'D'}));
    EXPECT_NEAR(b->stxt[0]->origin.y, 20.0, 1e-6);
    EXPECT_NEAR(b->stxt[1]->origin.x, 10.0, 1e-6);
    EXPECT_NEAR(b->stxt[1]->origin.y, 16.0, 1e-6);
    EXPECT_NEAR(b->origin[0], 10.0, 1e-6);
    EXPECT_NEAR(b->origin[1], 16.0, 1e-6);  // 20 less spacing 2 x height 2
  }
}

// GCO codes by font, and the special codes decided by the character as it stood.
TEST_P(RezurText, CharacterCodesByFont) {
  struct row {
    int font;
    std::string text;
    std::vector<int> codes;
  };
  const row rows[] = {
      {1, "[A@'", {130, 'A', 132, 96}},
      {3, "'", {39}},
      {19, "@a", {132, 'a'}},               // no row: own codes
      {17, "#<@A", {196, 130, 132, 'A'}},   // DIN
      {17, "{|", {228, 246}},
      {9, "GJ!D", {91, 93, 146, 131}},      // FCS: G and J become the brackets first
      {10, "R/", {136, 0}},                 // GREEK without the KWQ option
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    ASSERT_EQ(read_plain(r.text, r.font), 0);
    EXPECT_EQ(codes_of(block()->stxt[0]), r.codes);
  }
  EXPECT_EQ(run_status.read_status, 0);
  ASSERT_EQ(read_plain("X", 10), 0);
  EXPECT_NE(run_log().find("Error - font 10 - char 88 not supported"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);
}

// Under KWQ: 'C' and 'D' of font 10 become "<=" and ">=", the KWQ_GREEK row gives the
// codes, characters of the table are warned about, others are errors.
TEST_P(RezurText, KwqFontTen) {
  read_options.kwq = 1;
  ASSERT_EQ(read_plain("xCy", 10), 0);
  EXPECT_EQ(codes_of(block()->stxt[0]), (std::vector<int>{0, '<', '=', 38}));
  const std::string text = run_log();
  EXPECT_NE(text.find(" Kwq - Font 10 '<=' char mapping\n"), std::string::npos);
  EXPECT_EQ(text.find(" Kwq - Font 10 '>=' char mapping\n"), std::string::npos);
  EXPECT_NE(text.find("Warning/Error - font 10 - char 121 (alpha) replaced with ascii '38' (&)"), std::string::npos);
  EXPECT_NE(text.find("Error - font 10 - char 120 not supported"), std::string::npos);
  EXPECT_EQ(run_status.read_status, 1);

  run_status.read_status = 0;
  ASSERT_EQ(read_plain("dEG(", 74), 0);
  EXPECT_EQ(codes_of(block()->stxt[0]), (std::vector<int>{'>', '=', 94, 93, 95}));
  EXPECT_EQ(run_status.read_status, 0);

  // A lone double quote of a one-string text: the sub-text and the block a third of the
  // height (1) lower.
  ASSERT_EQ(read_plain("\"", 10), 0);
  EXPECT_NEAR(block()->stxt[0]->origin.y, 20 - 1.0 / 3, 1e-6);
  EXPECT_NEAR(block()->origin[1], 20 - 1.0 / 3, 1e-6);
  ASSERT_EQ(read_plain("\"\"", 10), 0);
  EXPECT_NEAR(block()->stxt[0]->origin.y, 20, 1e-6);
}

// Font 17 through its site file: the text takes the file's codes, and each of the two
// notes is written once per text.
TEST_P(RezurText, FontSeventeenAfterItsFile) {
  std::string file = "KWQ FONT 17 FILE\n";
  for (int k = 0; k < 128; ++k) file += std::to_string(k == 'A' || k == 'B' ? 200 + k - 'A' : k == 'C' ? 0 : k) + "\n";
  testsupport::write_file(dir.file("f17"), file);
  setenv("QVC_KWQ_FONT17", dir.file("f17").c_str(), 1);
  ASSERT_EQ(read_kwq_font17_file(), 0);
  ASSERT_EQ(read_plain("ABCCx", 17), 0);
  EXPECT_EQ(codes_of(block()->stxt[0]), (std::vector<int>{200, 201, 0, 0, 'x'}));
  const std::string text = run_log();
  EXPECT_NE(text.find("Font 17 char 200\n"), std::string::npos);
  EXPECT_EQ(text.find("Font 17 char 201\n"), std::string::npos);
  const size_t first = text.find("Font 17 null char 67\n");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("Font 17 null char", first + 1), std::string::npos);
}

TEST_P(RezurText, FontNamesFromTheTable) {
  testsupport::write_file(dir.file("names"), "2 leroy\n");
  setenv("QV_REZUR_FONT_NAMES_FILE", dir.file("names").c_str(), 1);
  ASSERT_EQ(read_rezur_font_names(), 0);
  ASSERT_EQ(read_plain("A", 2), 0);
  EXPECT_STREQ(block()->stxt[0]->params.font_name, "LEROY");
  ASSERT_EQ(read_plain("A", 3), 0);
  EXPECT_STREQ(block()->stxt[0]->params.font_name, "");
}

// Under KWQ a drawing text on a frame turned 90 degrees about z has its origins turned;
// a model text keeps them; the orient is the frame either way.
TEST_P(RezurText, KwqRotatedFrame) {
  const std::array<double, 9> turned = {0, -1, 0, 1, 0, 0, 0, 0, 1};
  read_options.kwq = 1;
  for (char cls : {'d', 'm'}) {
    SCOPED_TRACE(cls);
    params q;
    q.flags = flag_word(1, 0, 0);
    ASSERT_EQ(read_text({params_sub(q, prec()), point_sub(3, 4, 5, prec()), text_sub("A", prec())}, cls,
                        {{1, 0, 0, 0, 1, 0, 0, 0, 1}, turned}, 2),
              0);
    const gco::Gco_char_block2* b = block();
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(b->orient[k / 3][k % 3], turned[k], 1e-6);
    const double x = cls == 'd' ? -4 : 3, y = cls == 'd' ? 3 : 4;
    EXPECT_NEAR(b->origin[0], x, 1e-6);
    EXPECT_NEAR(b->origin[1], y, 1e-6);
    EXPECT_NEAR(b->origin[2], 5, 1e-6);
    EXPECT_NEAR(b->stxt[0]->origin.x, x, 1e-6);
    EXPECT_NEAR(b->stxt[0]->origin.y, y, 1e-6);
  }
}

// 256 sub-texts are read; one more refuses the entity.
TEST_P(RezurText, SubTextLimit) {
  const int p = prec();
  std::string lines = "A";
  for (int k = 1; k < 128; ++k) lines += "\rA";
  ASSERT_EQ(read_text({text_sub(lines, p), text_sub(lines, p)}), 0);
  EXPECT_EQ(block()->nstxt, 256);
  EXPECT_EQ(block()->nlines, 255);
  EXPECT_EQ(block()->stxt[128]->nline, 128);  // a string's first line is the line in force
  EXPECT_EQ(block()->stxt[255]->nline, 255);
  gco::dimension2* kept = d;
  d = nullptr;
  EXPECT_EQ(read_text({text_sub(lines, p), text_sub(lines, p), text_sub("B", p)}), -1);
  EXPECT_EQ(d, nullptr);
  EXPECT_NE(run_log().find("Error - text has more than 256 sub-texts"), std::string::npos);
  free_dimension2(&kept);
}

TEST_P(RezurText, UnreadableSubRecordsRefuseTheText) {
  const int p = prec();
  EXPECT_EQ(read_text({text_sub("A", p), words_sub(1056, {})}), -1);
  EXPECT_EQ(d, nullptr);
  EXPECT_NE(run_log().find("Error reading XYZ_LIST_SREC\n"), std::string::npos);
  EXPECT_EQ(read_text({words_sub(2464, {})}), -1);
  EXPECT_NE(run_log().find("Error reading TEXT_SPACING_SREC\n"), std::string::npos);
}
