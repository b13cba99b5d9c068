// Text blocks of REZUR dimensions: the prefix and suffix grouping by position, the main
// grouping and typing by control sequences, and the block builder's sub-texts, codes and
// font-9 frame separators.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/text/text_blocks.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

class TextBlocks : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    unsetenv("QV_XDIFF");
  }
  void TearDown() override {
    for (text_4x* t : list) delete t;
    free_dimension2(&d);
    unsetenv("QV_XDIFF");
  }
  text_4x* add(const std::string& s, double x = 0, double y = 0, int font = 1, int segment_type = 0) {
    text_4x* t = new text_4x;
    t->string = s;
    t->point[0] = x;
    t->point[1] = y;
    t->font = font;
    t->height = 1.0;
    t->width = 0.5;
    t->proportional = 1;
    t->justification = 'l';
    t->vjustification = 'b';
    t->segment_type = segment_type;
    list.push_back(t);
    return t;
  }
  gco::Gco_char_block2* build(int first = 0, int count = -1) {
    if (count < 0) count = (int)list.size() - first;
    gco::Gco_char_block2* b = nullptr;
    EXPECT_EQ(create_gco_text_from_4x_dimension(list.data() + first, count, identity, d, &b), 0);
    if (b) blocks.push_back(b);
    return b;
  }
  void clear() {
    for (text_4x* t : list) delete t;
    list.clear();
  }
  ~TextBlocks() override {
    for (gco::Gco_char_block2* b : blocks) free_dim2_texts(&b);
  }
  std::vector<text_4x*> list;
  std::vector<gco::Gco_char_block2*> blocks;
  gco::dimension2* d = create_dimension2(0);
  const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

std::vector<int> codes_of(const gco::stxt* s) {
  return std::vector<int>(s->string->gco_chars, s->string->gco_chars + s->string->nchars);
}

}  // namespace

TEST_F(TextBlocks, AppendedTextsGroupedByPosition) {
  std::vector<int> sizes;
  // At 0.3 rad: one block whatever the positions.
  add("A", 0, 0);
  add("B", 50, 50);
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 0.3, 1), 0);
  EXPECT_EQ(sizes, std::vector<int>{2});
  // Same y, x far apart: one line, one block. Then a text off the line and off along it.
  clear();
  add("A", 0, 0);
  add("B", 5, 0);
  add("C", 7, 3);
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 0.0, 1), 0);
  EXPECT_EQ(sizes, (std::vector<int>{2, 1}));
  // A second line starting near the block's start stays in it; for dim_type 9 "near"
  // is a tenth of the height.
  clear();
  add("A", 0, 0);
  add("B", 0.5, 2);
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 0.0, 1), 0);
  EXPECT_EQ(sizes, std::vector<int>{2});
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 0.0, 9), 0);
  EXPECT_EQ(sizes, (std::vector<int>{1, 1}));
  // Upright: lines along y, blocks along x... and QV_XDIFF widens "near".
  clear();
  add("A", 0, 0);
  add("B", 3, 40);
  add("C", 6, 900);
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 1.570796, 1), 0);
  EXPECT_EQ(sizes, (std::vector<int>{1, 1, 1}));
  setenv("QV_XDIFF", "1000", 1);
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 1.570796, 1), 0);
  EXPECT_EQ(sizes, std::vector<int>{3});
  clear();
  ASSERT_EQ(count_required_block2s_appended_text(list, &sizes, 0.0, 1), 0);
  EXPECT_TRUE(sizes.empty());
}

TEST_F(TextBlocks, MainTextsGroupedAndTyped) {
  struct row {
    const char* what;
    std::vector<std::pair<std::string, int>> texts;  // string, segment type
    std::vector<int> sizes, types;
  };
  const row rows[] = {
      {"plain value", {{"12.5", 0}}, {1}, {1}},
      {"appended plain value", {{"12.5", 2}}, {1}, {11}},
      {"plus/minus", {{"@0.1", 0}}, {1}, {102}},
      {"plus/minus after S", {{"[S]", 0}, {"@0.1", 0}}, {1, 1}, {12, 113}},
      {"upper tolerance", {{"[^]+0.1", 0}}, {1}, {2}},
      {"lower tolerance", {{"[^V]-0.1", 0}}, {1}, {3}},
      {"value, then upper and lower", {{"10", 0}, {"[^]+0.1", 0}, {"[V]-0.2", 0}}, {1, 1, 1}, {1, 2, 3}},
      {"empty joins the group before", {{"10", 0}, {"", 0}}, {2}, {1}},
      {"appended plus", {{"+0.1", 2}}, {1}, {11}},
      {"only controls join", {{"10", 0}, {"[E]", 0}}, {2}, {1}},
      {"primary after secondary", {{"[S]1", 0}, {"[P]2", 0}}, {1, 1}, {12, 1}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    clear();
    for (const auto& [s, seg] : r.texts) add(s, 0, 0, 1, seg);
    std::vector<int> sizes, types;
    ASSERT_EQ(count_required_block2s(list, &sizes, &types), 0);
    EXPECT_EQ(sizes, r.sizes);
    EXPECT_EQ(types, r.types);
  }
}

TEST_F(TextBlocks, BracketTracking) {
  int flag = 0;
  track_text_brackets_4x("a[b]c[d", 0, 7, &flag);
  EXPECT_EQ(flag, 1);
  track_text_brackets_4x("a[b]c[d", 3, 5, &flag);
  EXPECT_EQ(flag, 1);  // nothing in (3, 5) changes it
  track_text_brackets_4x("]", -1, 1, &flag);
  EXPECT_EQ(flag, 0);
}

// Header and sub-text fields of a block of two texts: two sub-texts on lines 1 and 2, the
// second at the second text's point.
TEST_F(TextBlocks, TwoTextsTwoLines) {
  add("AB", 1, 2)->angle = 1.6 * M_PI;
  add("C]", 4, 5, 3);
  gco::Gco_char_block2* b = build();
  ASSERT_TRUE(b);
  EXPECT_EQ(b->text_type, 0);
  EXPECT_EQ(b->nlines, 2);
  ASSERT_EQ(b->nstxt, 2);
  EXPECT_NEAR(b->params.base_angle, -0.4 * M_PI, 1e-9);
  EXPECT_EQ(b->params.proportional, 'y');
  EXPECT_EQ(b->params.horiz_just, 'l');
  EXPECT_EQ(b->orientation_relative_to, 1);
  EXPECT_EQ(b->text_orientation, 3);
  EXPECT_EQ(b->origin[0], 1);
  EXPECT_EQ(b->origin[1], 2);
  EXPECT_EQ(b->stxt[0]->nline, 1);
  EXPECT_EQ(codes_of(b->stxt[0]), (std::vector<int>{'A', 'B'}));
  EXPECT_EQ(b->stxt[1]->nline, 2);
  EXPECT_EQ(b->stxt[1]->origin.x, 4);
  EXPECT_EQ(b->stxt[1]->origin.y, 5);
  EXPECT_EQ(b->stxt[1]->params.font_id, 3);
  EXPECT_EQ(codes_of(b->stxt[1]), (std::vector<int>{'C', 130}));  // a stray ']' is 130
  EXPECT_EQ(b->stxt[1]->params.colour, 0xFFFFFF);
  EXPECT_EQ(b->stxt[1]->params.inter_char_spacing, 1.2);
  EXPECT_EQ(b->frame, nullptr);
  EXPECT_EQ(d->ngraphics, 0);
}

// "[F9]AIB": the I is a separator line across the baseline at the pen after A; two
// sub-texts on line 1 and a frame listing the one graphic.
TEST_F(TextBlocks, FontNineFrameSeparator) {
  const double theta = 0.25;
  add("[F9]AIB", 10, 20)->angle = theta;
  gco::Gco_char_block2* b = build();
  ASSERT_TRUE(b);
  ASSERT_EQ(b->nstxt, 2);
  EXPECT_EQ(b->nlines, 1);
  EXPECT_EQ(b->stxt[1]->nline, 1);
  EXPECT_EQ(codes_of(b->stxt[0]), std::vector<int>{'A'});
  EXPECT_EQ(codes_of(b->stxt[1]), std::vector<int>{'B'});
  const double px = 10 + std::cos(theta) * 1.2 * 0.5, py = 20 + std::sin(theta) * 1.2 * 0.5;
  EXPECT_NEAR(b->stxt[1]->origin.x, px, 1e-9);
  EXPECT_NEAR(b->stxt[1]->origin.y, py, 1e-9);
  ASSERT_NE(b->frame, nullptr);
  EXPECT_EQ(b->frame->type, -1);
  ASSERT_EQ(b->frame->ngraphics, 1);
  EXPECT_EQ(b->frame->graphics[0], 0);
  ASSERT_EQ(d->ngraphics, 1);
  const gco::graphics* g = d->graphics[0];
  EXPECT_EQ(g->type, 4);
  EXPECT_EQ(g->sub_type, 0);
  EXPECT_NEAR(g->dim_graphics.dim_line.start.x, px + 0.5 * std::sin(theta), 1e-9);
  EXPECT_NEAR(g->dim_graphics.dim_line.start.y, py - 0.5 * std::cos(theta), 1e-9);
  EXPECT_NEAR(g->dim_graphics.dim_line.end.x, px - 1.5 * std::sin(theta), 1e-9);
  EXPECT_NEAR(g->dim_graphics.dim_line.end.y, py + 1.5 * std::cos(theta), 1e-9);
  // A second block's separators follow the first's in the record's list.
  gco::Gco_char_block2* second = build();
  ASSERT_TRUE(second && second->frame);
  EXPECT_EQ(second->frame->graphics[0], 1);
  EXPECT_EQ(d->ngraphics, 2);
}

TEST_F(TextBlocks, KwqCodes) {
  read_options.kwq = 1;
  add("@A", 0, 0, 17);
  text_4x* big = add("x", 0, 0, 40);
  gco::Gco_char_block2* b = build(0, 1);
  ASSERT_TRUE(b);
  EXPECT_EQ(codes_of(b->stxt[0]), (std::vector<int>{132, 'A'}));
  ASSERT_TRUE(build(1, 1));
  EXPECT_EQ(big->font, 17);  // fonts above 29 become 17 in the text itself
  EXPECT_EQ(blocks.back()->stxt[0]->params.font_id, 17);
}

TEST_F(TextBlocks, TooManySubTextsRefused) {
  for (int k = 0; k < 257; ++k) add("A", 0, k);
  gco::Gco_char_block2* b = nullptr;
  EXPECT_EQ(create_gco_text_from_4x_dimension(list.data(), (int)list.size(), identity, d, &b), 1);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(create_gco_text_from_4x_dimension(list.data(), 256, identity, d, &b), 0);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->nstxt, 256);
  blocks.push_back(b);
}
