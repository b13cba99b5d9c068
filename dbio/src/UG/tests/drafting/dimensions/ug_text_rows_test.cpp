// NX text rows: the fixed and growing row tables, line steps, and the layout of GCO text
// blocks into rows with their origins.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/text_rows.h"
#include "testsupport/run_log_capture.h"
#include "ug_dim_text_fixture.h"

namespace {

TEST(UgTextRows, FixedRowLimits) {
  testsupport::run_log_capture log;
  {
    text_row_table t;
    EXPECT_EQ(append_fixed_text_row(&t, 100, "x", 100), 1);
    EXPECT_EQ(append_fixed_text_row(&t, 100, "x", -1), 1);
    EXPECT_EQ(append_fixed_text_row(&t, 1, "x", 1), 1);
    EXPECT_TRUE(t.empty() || t[0].empty());
    EXPECT_TRUE(log.has("Warning : GCO Dimension Text has too many Rows\nText will be truncated\n"));
  }
  {
    text_row_table t(100);
    t[4] = std::string(130, 'a');
    EXPECT_EQ(append_fixed_text_row(&t, 100, "bcd", 4), 3);
    EXPECT_EQ(t[4], std::string(130, 'a'));
    EXPECT_TRUE(log.has("Warning : GCO Dimension Text has > 132 Characters in line 4\nLine will be truncated\n"));
    EXPECT_EQ(append_fixed_text_row(&t, 100, "bc", 4), 0);
    EXPECT_EQ(t[4].size(), 132u);
  }
  {
    text_row_table t(100);
    for (int i = 0; i < 5; ++i) t[i] = std::string(118, 'a');  // 590 in rows 0-4
    EXPECT_EQ(append_fixed_text_row(&t, 100, std::string(11, 'b'), 4), 2);
    EXPECT_EQ(t[4], std::string(118, 'a'));
    EXPECT_TRUE(log.has("Warning : GCO Dimension Text has > 600 Characters\nText will be truncated\n"));
    EXPECT_EQ(append_fixed_text_row(&t, 100, std::string(10, 'b'), 4), 0);  // 600 exactly
    // Rows after the one written do not count.
    EXPECT_EQ(append_fixed_text_row(&t, 100, "c", 0), 0);
    EXPECT_EQ(t[0], std::string(118, 'a') + "c");
  }
}

TEST(UgTextRows, GrowingRows) {
  testsupport::run_log_capture log;
  dim_text_rows rows;
  EXPECT_EQ(append_dim_text_row(&rows, 3, "ab", 2), 0);
  EXPECT_EQ(append_dim_text_row(&rows, 3, std::string(200, 'c'), 2), 0);  // no row limit
  EXPECT_EQ(append_dim_text_row(&rows, 3, "", 0), 0);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0], std::optional<std::string>(""));
  EXPECT_FALSE(rows[1].has_value());
  EXPECT_EQ(*rows[2], "ab" + std::string(200, 'c'));
  EXPECT_EQ(append_dim_text_row(&rows, 3, "x", 3), 1);
  EXPECT_EQ(append_dim_text_row(&rows, 3, "x", -1), 1);
  EXPECT_EQ(rows.size(), 3u);
  EXPECT_TRUE(log.has("Warning : GCO Dimension Text has too many Rows\n"));
}

TEST(UgTextRows, LineSteps) {
  dimtext::text_state keep;
  gco::Gco_char_block2* b = dimtext::block({}, 40.0, 100.0);
  struct row {
    const char* name;
    int origin_in_use, nline, row;
    double x, y, ref, spacing;
    char axis;
    const char* depth_incr;
    int expected;
  };
  // Height 3.5: a line is 3.5 times the spacing; the tolerance 0.35.
  const row cases[] = {
      {"no axis", 1, 1, 0, 0, 93.0, 100.0, 1.0, 'n', nullptr, 0},
      {"relative beyond next row", 0, 5, 2, 0, 0, 100.0, 1.0, 'y', nullptr, 1},
      {"relative next row measured", 0, 3, 2, 0, 0, 107.0, 1.0, 'y', nullptr, 2},
      {"two lines down", 1, 1, 0, 0, 93.0, 100.0, 1.0, 'y', nullptr, 2},
      {"short of a line within tolerance", 1, 1, 0, 0, 100.0 - 3.5 * 0.95, 100.0, 1.0, 'y', nullptr, 1},
      {"short of a line without tolerance", 1, 1, 0, 0, 100.0 - 3.5 * 0.95, 100.0, 1.0, 'y', "0", 0},
      {"larger tolerance", 1, 1, 0, 0, 100.0 - 3.5 * 0.8, 100.0, 1.0, 'y', "0.25", 1},
      {"double spacing", 1, 1, 0, 0, 86.0, 100.0, 2.0, 'y', nullptr, 2},
      {"along x", 1, 1, 0, 47.0, 0, 40.0, 1.0, 'x', nullptr, 2},
      {"relative takes the block along x", 0, 1, 0, 99.0, 99.0, 33.0, 1.0, 'x', nullptr, 2},
      {"no line step", 1, 1, 0, 0, 50.0, 100.0, 0.0, 'y', nullptr, 0},
  };
  for (const row& c : cases) {
    if (c.depth_incr)
      setenv("QV_LINE_DEPTH_INCR", c.depth_incr, 1);
    else
      unsetenv("QV_LINE_DEPTH_INCR");
    gco::stxt* s = dimtext::stxt("A", c.nline, c.origin_in_use, c.x, c.y);
    s->params.line_spacing = c.spacing;
    EXPECT_EQ(count_line_steps(s, c.row, b, c.ref, c.axis), c.expected) << c.name;
    free_dim2_stxt(&s);
  }
  free_dim2_texts(&b);
}

// Preferences that the test sub-texts match: no control prefix unless a test changes a
// sub-text (size 3.5, gap 1/1.333, spacing 1/1.5, font 1, density 1).
void matching_prefs() { dimtext::set_text_prefs(3.5, 1.0 / 1.333, 1.0 / 1.5, 1, 1); }

struct layout_result {
  std::vector<double> origins;
  int norigins = 0, nrows = 0;
  dim_text_rows rows;
};

layout_result layout(const gco::Gco_char_block2* b, double ref_x = 0, double ref_y = 0) {
  layout_result r;
  EXPECT_EQ(layout_text_block_ug(b, ref_x, ref_y, &r.origins, &r.norigins, &r.nrows, &r.rows), 0);
  EXPECT_EQ(r.nrows, static_cast<int>(r.rows.size()));
  EXPECT_EQ(r.norigins, static_cast<int>(r.origins.size()));
  return r;
}

std::vector<std::string> texts(const layout_result& r) {
  std::vector<std::string> t;
  for (const auto& row : r.rows) t.push_back(row ? *row : "<null>");
  return t;
}

gco::stxt* sized(gco::stxt* s, double ics = 1.0, double spacing = 1.0) {
  s->params.inter_char_spacing = ics;
  s->params.line_spacing = spacing;
  return s;
}

// Lines 1, 1 and 2: two rows. The block's box is W wide (the widest row) and H high (the
// rows' heights); the base point lies h W back along the base line u and v H down along
// the up direction n from the anchor; the last row sits at the base point, the first one
// the last row's height above it.
TEST(UgTextLayout, TwoRowsByJustificationAndAngle) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  const double width = 3.5 * 0.8;
  const double W = 2 * (2 * width);              // "AB" then "CD" on row 0
  const double h0 = 3.5, h1 = 3.5 * 1.5;         // row 1 with spacing 1.5
  const double H = h0 + h1;
  struct just {
    char h, v;
    double fh, fv;
  };
  const just js[] = {{'l', 'b', 0, 0}, {'c', 'b', 0.5, 0}, {'r', 'b', 1, 0}, {'l', 'm', 0, 0.5},
                     {'c', 'm', 0.5, 0.5}, {'r', 't', 1, 1}, {'l', 't', 0, 1}, {'x', 'x', 0, 0}};
  for (const double deg : {0.0, 30.0}) {
    const double a = deg * std::acos(-1.0) / 180.0;
    const double ux = std::cos(a), uy = std::sin(a), nx = -std::sin(a), ny = std::cos(a);
    for (const just& j : js) {
      gco::Gco_char_block2* b =
          dimtext::block({sized(dimtext::stxt("AB", 1)), sized(dimtext::stxt("CD", 1)),
                          sized(dimtext::stxt("EF", 2), 1.0, 1.5)},
                         20.0, 30.0, j.h, j.v, a);
      const layout_result r = layout(b, 5.0, 6.0);
      ASSERT_EQ(texts(r), (std::vector<std::string>{"ABCD", "<Z1.500>EF"})) << j.h << j.v;
      ASSERT_EQ(r.origins.size(), 4u);
      const double bx = 15.0 - j.fh * W * ux - j.fv * H * nx;
      const double by = 24.0 - j.fh * W * uy - j.fv * H * ny;
      const std::string at = std::string(1, j.h) + j.v + " at " + std::to_string(deg);
      EXPECT_NEAR(r.origins[2], bx, 1e-9) << at;
      EXPECT_NEAR(r.origins[3], by, 1e-9) << at;
      EXPECT_NEAR(r.origins[0], bx + h1 * nx, 1e-9) << at;
      EXPECT_NEAR(r.origins[1], by + h1 * ny, 1e-9) << at;
      free_dim2_texts(&b);
    }
  }
}

// A Rectangular frame around one line: one row, its height the character height times
// the frame factor (2, or QV_FRAME_HT_FAC) plus the extra line space, seen in the origin
// of a top-justified block.
TEST(UgTextLayout, FramedBlock) {
  struct row {
    const char* fac;
    double spacing;
    double height;
  };
  for (const row& c : {row{nullptr, 1.0, 7.0}, row{"3", 1.0, 10.5}, row{nullptr, 1.5, 8.75}}) {
    dimtext::text_state keep;
    testsupport::run_log_capture log;
    matching_prefs();
    if (c.fac) setenv("QV_FRAME_HT_FAC", c.fac, 1);
    gco::stxt* s = sized(dimtext::stxt("AB"), 1.0, c.spacing);
    gco::Gco_char_block2* b = dimtext::block({s}, 10.0, 50.0, 'l', 't');
    b->frame = dimtext::frame(0);
    const layout_result r = layout(b);
    const std::string prefix = c.spacing == 1.0 ? "" : "<Z1.500>";
    EXPECT_EQ(texts(r), (std::vector<std::string>{"<&70><+>" + prefix + "AB<+><&90>"}));
    ASSERT_EQ(r.origins.size(), 2u);
    EXPECT_NEAR(r.origins[0], 10.0, 1e-12);
    EXPECT_NEAR(r.origins[1], 50.0 - c.height, 1e-12) << (c.fac ? c.fac : "k = 2");
    free_dim2_texts(&b);
  }
}

TEST(UgTextLayout, CodesOfFramesScoresAndStacks) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  struct row {
    const char* name;
    std::vector<gco::stxt*> subs;
    int block_frame, block_score;  // -2 none
    std::vector<std::string> expected;
  };
  auto framed = [](gco::stxt* s, int type) {
    s->frame = dimtext::frame(type);
    return s;
  };
  auto scored = [](gco::stxt* s, int type) {
    s->score = dimtext::score(type);
    return s;
  };
  auto at = [](gco::stxt* s, int in_use) {
    s->origin_in_use = in_use;
    return s;
  };
  std::vector<row> cases;
  cases.push_back({"stacked pair", {dimtext::stxt("10"), at(dimtext::stxt("UP"), 2), at(dimtext::stxt("LO"), 3)},
                   -2, -2, {"10<TUP!LO>"}});
  cases.push_back({"composite block frame, over score", {dimtext::stxt("AB")}, 20, 2,
                   {"<&60><+><A>AB<+><&90><A>"}});
  cases.push_back({"sub-text frames as compartments",
                   {framed(dimtext::stxt("A", 1), 0), framed(dimtext::stxt("B", 2), 0),
                    dimtext::stxt("C", 3)},
                   -2, -2, {"<&70><+>A<+><&80><+>B<+><&90>", "C"}});
  cases.push_back({"composite compartments",
                   {framed(dimtext::stxt("A", 1), 20), framed(dimtext::stxt("B", 2), 20)}, -2, -2,
                   {"<&60><+>A<+><&80>B<+><&90>"}});
  cases.push_back({"frame of no NX form closes", {framed(dimtext::stxt("A", 1), 0), framed(dimtext::stxt("B", 1), 7)},
                   -2, -2, {"<&70><+>A<+><&90>B"}});
  cases.push_back({"under score on a sub-text", {scored(dimtext::stxt("A"), 0), dimtext::stxt("B")}, -2, -2,
                   {"<U>A<U>B"}});
  cases.push_back({"through score warned", {scored(dimtext::stxt("A"), 1)}, -2, 1, {"A"}});
  gco::stxt* kan = dimtext::stxt("K");
  std::strcpy(kan->params.font_name, "KANJI");
  cases.push_back({"kanji ends the block", {dimtext::stxt("A"), kan, dimtext::stxt("B")}, -2, -2, {"A"}});
  cases.push_back({"symbols", {dimtext::stxt("<1$>")}, -2, -2, {"$<1$$$>"}});
  for (row& c : cases) {
    gco::Gco_char_block2* b = dimtext::block(c.subs);
    if (c.block_frame != -2) b->frame = dimtext::frame(c.block_frame);
    if (c.block_score != -2) b->score = dimtext::score(c.block_score);
    EXPECT_EQ(texts(layout(b)), c.expected) << c.name;
    free_dim2_texts(&b);
  }
  EXPECT_TRUE(log.has("Warning - Score type not available \n"));
}

// Absolute sub-texts: each gives a row at its own origin, moved by the justification.
TEST(UgTextLayout, AbsoluteSubTexts) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  const double width = 3.5 * 0.8;
  gco::Gco_char_block2* b = dimtext::block({sized(dimtext::stxt("AB", 1, 1, 10.0, 20.0)),
                                            sized(dimtext::stxt("CDE", 2, 1, 10.0, 12.0))},
                                           0.0, 0.0, 'c', 'm');
  const layout_result r = layout(b, 1.0, 2.0);
  EXPECT_EQ(texts(r), (std::vector<std::string>{"AB", "CDE"}));
  ASSERT_EQ(r.norigins, 4);
  const double w1 = 2 * width, w2 = 3 * width;  // (n - 1) x spacing x width + width
  EXPECT_NEAR(r.origins[0], 9.0 - w1 / 2, 1e-12);
  EXPECT_NEAR(r.origins[1], 18.0 - 3.5 / 2, 1e-12);
  EXPECT_NEAR(r.origins[2], 9.0 - w2 / 2, 1e-12);
  EXPECT_NEAR(r.origins[3], 10.0 - 3.5 / 2, 1e-12);
  free_dim2_texts(&b);
}

// An absolute sub-text after relative rows starts the rows again: the rows filled before
// are laid out first, where the same rows alone would go, so no text is lost; an empty
// absolute row is absent.
TEST(UgTextLayout, AbsoluteAfterRelativeRows) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  gco::Gco_char_block2* b = dimtext::block(
      {dimtext::stxt("AA", 1), dimtext::stxt("BB", 2), dimtext::stxt("CC", 3, 1, 5.0, 5.0),
       dimtext::stxt("", 4, 1, 6.0, 6.0)});
  const layout_result r = layout(b);
  EXPECT_EQ(texts(r), (std::vector<std::string>{"AA", "BB", "CC", "<null>"}));
  gco::Gco_char_block2* alone = dimtext::block({dimtext::stxt("AA", 1), dimtext::stxt("BB", 2)});
  const layout_result two = layout(alone);
  ASSERT_EQ(two.norigins, 4);
  ASSERT_EQ(r.norigins, 8);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(r.origins[i], two.origins[i], 1e-12) << i;
  // The absolute row at its own origin, as alone.
  gco::Gco_char_block2* own = dimtext::block({dimtext::stxt("CC", 3, 1, 5.0, 5.0)});
  const layout_result cc = layout(own);
  ASSERT_EQ(cc.norigins, 2);
  EXPECT_NEAR(r.origins[4], cc.origins[0], 1e-12);
  EXPECT_NEAR(r.origins[5], cc.origins[1], 1e-12);
  free_dim2_texts(&own);
  free_dim2_texts(&alone);
  free_dim2_texts(&b);
}

// Periods and commas narrow the row by a character width each when the source counts
// them (block source 1 or font DSUS), and the count is never reset.
TEST(UgTextLayout, PointsNarrowTheWidth) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  const double width = 3.5 * 0.8;
  struct row {
    int source;
    const char* font;
    double expected;  // width of "1.5" then "2,0" on one line, right-justified
  };
  // Counted: the first sub-text loses one width, the second two (the count goes on).
  const double counted = (3 * width - width) + (3 * width - 2 * width);
  for (const row& c : {row{0, "", 2 * 3 * width}, row{1, "", counted}, row{0, "DSUS", counted}}) {
    ug_write_state.block_source = c.source;
    gco::stxt* s1 = sized(dimtext::stxt("1.5"));
    gco::stxt* s2 = sized(dimtext::stxt("2,0"));
    std::strcpy(s1->params.font_name, c.font);
    std::strcpy(s2->params.font_name, c.font);
    gco::Gco_char_block2* b = dimtext::block({s1, s2}, 100.0, 0.0, 'r', 'b');
    const layout_result r = layout(b);
    ASSERT_EQ(r.origins.size(), 2u);
    EXPECT_NEAR(100.0 - r.origins[0], c.expected, 1e-12) << c.source << c.font;
    free_dim2_texts(&b);
  }
}

// Generated blocks: rows within 132 characters and 600 in all, origins for every row,
// nothing read or written out of bounds (run under ASan).
TEST(UgTextLayout, GeneratedBlocksStayInBounds) {
  dimtext::text_state keep;
  testsupport::run_log_capture log;
  matching_prefs();
  std::mt19937 rng(136);
  auto pick = [&](int n) { return static_cast<int>(rng() % n); };
  const int frame_types[] = {-1, 0, 7, 12, 20};
  for (int round = 0; round < 300; ++round) {
    std::vector<gco::stxt*> subs;
    const int nsub = pick(40);
    int line = 1;
    for (int i = 0; i < nsub; ++i) {
      std::string text;
      const int nchars = pick(4) == 0 ? 60 + pick(200) : pick(12);
      for (int c = 0; c < nchars; ++c) text += static_cast<char>(32 + pick(95));
      line += pick(3) == 0 ? 1 + pick(30) : 0;
      gco::stxt* s = dimtext::stxt(text, line, pick(4), pick(100), pick(100), 0.5 + pick(5));
      std::vector<int32_t> codes;
      for (int c = 0; c < nchars; ++c) codes.push_back(pick(320) - 10);
      set_stxt_codes(s, nchars, codes.data());
      s->params.line_spacing = pick(3) * 0.75;
      s->params.inter_char_spacing = pick(3) * 0.7;
      if (pick(3) == 0) s->frame = dimtext::frame(frame_types[pick(5)]);
      if (pick(5) == 0) s->score = dimtext::score(pick(3));
      subs.push_back(s);
    }
    gco::Gco_char_block2* b = dimtext::block(subs, pick(50), pick(50), "lcrx"[pick(4)],
                                             "bmtx"[pick(4)], pick(4) * 0.5);
    if (pick(3) == 0) b->frame = dimtext::frame(frame_types[pick(5)]);
    if (pick(4) == 0) b->score = dimtext::score(pick(3));
    const layout_result r = layout(b);
    EXPECT_EQ(r.norigins, 2 * r.nrows);
    for (const auto& row : r.rows)
      if (row) {
        EXPECT_LE(row->size(), 132u);
      }
    for (double v : r.origins) EXPECT_TRUE(std::isfinite(v));
    free_dim2_texts(&b);
  }
}

}  // namespace
