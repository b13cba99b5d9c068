// The text strings of REZUR dimensions on fixture parts of both precisions: the prefix,
// main and suffix lists, the parameters and block placements each string takes, the
// view-plane mapping and the end of the text at 4832.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "dbio/src/rezur/tests/support/rezur_part_test.h"
#include "dbio/src/rezur/text/dimension_text.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/param_names.h"
#include "testsupport/rezur/geometry_records.h"
#include "testsupport/test_support.h"

using namespace rezur_fixture;

namespace {

constexpr int kDimensionType = 32;

sub_record string_sub(int segment_type, const std::string& s, int p) {
  sub_record r = words_sub(4800, {segment_type});
  add_text(r, s, p);
  return r;
}

// 4736: origin, angle, height, width factor, second size, line spacing, slant; the font
// word (bit 7 fixed spacing), the justification code in bits 15-14 and the KWQ override in
// 7-6, then the two characters.
sub_record param_sub(const std::vector<double>& reals, int font, int just, int p, int override_code = 0,
                     char c0 = 'A', char c1 = 'B') {
  sub_record s = words_sub(4736, {0, 0});
  for (double r : reals) add_real(s, r, p);
  add_word(s, font);
  add_word(s, (just << 14) | (override_code << 6));
  if (p == 2) {
    add_word(s, c0);
    add_word(s, c1);
  } else {
    add_word(s, (c0 << 8) | c1);
  }
  return s;
}

// 4768: bits, the offset, then the optional reals of the bits set (1, 2, 3, 4, 9 in order).
sub_record block_sub(int bits, double dx, double dy, const std::vector<double>& optional, int p) {
  sub_record s = words_sub(4768, {bits});
  add_real(s, dx, p);
  add_real(s, dy, p);
  for (double r : optional) add_real(s, r, p);
  return s;
}

class RezurDimensionText : public rezur_test::rezur_record_test {
 protected:
  void TearDown() override {
    free_dimension_texts_4x(&work);
    rezur_record_test::TearDown();
  }
  void read(std::vector<sub_record> subs) {
    part pt = one_entity_part(prec(), kDimensionType, std::move(subs));
    open_entity e(pt, dir.file("part" + std::to_string(++parts)), 2);
    ASSERT_TRUE(e.ok);
    ASSERT_EQ(dr_dimension_text_4x(&work), 0);
  }
  double tol() const { return prec() == 2 ? 1e-9 : 1e-5; }
  dimension_texts_4x work;
  int parts = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(BothPrecisions, RezurDimensionText, ::testing::Values(1, 2),
                         testsupport::precision_name);

// Segment types sort the strings; empty strings and type 4 go nowhere, nothing after the
// first 4832 is read, and each string carries the parameters of the 4736 before it.
TEST_P(RezurDimensionText, ListsAndTheParametersEachStringTakes) {
  const int p = prec();
  read({string_sub(0, "before", p),
        param_sub({1, 2, 0.25, 3, 0.5, 0.75, 1.5, 0.125}, 5 | 0x80, 2, p),
        string_sub(1, "pre", p), string_sub(0, "main", p), string_sub(0, "", p), string_sub(4, "nowhere", p),
        param_sub({7, 8, 0, 2, 1, 0, 0, 0}, 9, 0, p, 0, 'x', 'y'),
        string_sub(2, "appended", p), string_sub(3, "suf", p),
        words_sub(4832, {0}),
        string_sub(0, "after the end", p)});
  ASSERT_EQ(work.prefix.size(), 1u);
  ASSERT_EQ(work.main.size(), 3u);
  ASSERT_EQ(work.suffix.size(), 1u);
  EXPECT_EQ(work.main[0]->string, "before");
  EXPECT_EQ(work.main[0]->height, 0.0);  // nothing read before it
  EXPECT_EQ(work.main[0]->justification, 0);
  EXPECT_EQ(work.main[0]->proportional, 1);

  const text_4x& m = *work.main[1];
  EXPECT_EQ(m.string, "main");
  EXPECT_EQ(m.segment_type, 0);
  EXPECT_EQ(m.font, 5);
  EXPECT_EQ(m.proportional, 0);
  EXPECT_EQ(m.justification, 'r');
  EXPECT_EQ(m.vjustification, 'b');
  EXPECT_EQ(m.mirror, 0);
  EXPECT_NEAR(m.height, 3, tol());
  EXPECT_NEAR(m.width, 1.5, tol());
  EXPECT_NEAR(m.second_size, 0.75, tol());
  EXPECT_NEAR(m.line_spacing, 1.5, tol());
  EXPECT_NEAR(m.slant, 0.125, tol());
  EXPECT_NEAR(m.angle, 0.25, tol());
  EXPECT_EQ(m.kind, 0.0);
  EXPECT_EQ(m.chars[0], 'A');
  EXPECT_EQ(m.chars[1], 'B');
  EXPECT_NEAR(m.point[0], 1, tol());
  EXPECT_NEAR(m.point[1], 2, tol());
  EXPECT_EQ(work.prefix[0]->string, "pre");

  const text_4x& a = *work.main[2];
  EXPECT_EQ(a.string, "appended");
  EXPECT_EQ(a.segment_type, 2);
  EXPECT_EQ(a.font, 9);
  EXPECT_EQ(a.justification, 'c');
  EXPECT_EQ(a.chars[0], 'x');
  EXPECT_NEAR(a.point[0], 7, tol());
  EXPECT_NEAR(work.text_origin[0], 7, tol());
  EXPECT_NEAR(work.text_origin[1], 8, tol());
  EXPECT_EQ(work.suffix[0]->string, "suf");
}

TEST_P(RezurDimensionText, OnlyEmptyStringsGiveEmptyLists) {
  const int p = prec();
  read({string_sub(0, "", p), string_sub(1, "", p), string_sub(3, "", p)});
  EXPECT_TRUE(work.prefix.empty());
  EXPECT_TRUE(work.main.empty());
  EXPECT_TRUE(work.suffix.empty());
}

// Block placements against the 4736 before them: X0 = 10, Y0 = 20, angle 0, height 2,
// width factor 0.5.
TEST_P(RezurDimensionText, BlockPlacements) {
  const int p = prec();
  struct row {
    const char* what;
    int just;  // 4736 code: 0 'c', 1 'l', 2 'r'
    sub_record block;
    double x, y, height, width, angle;
  };
  const row rows[] = {
      {"height factor 2", 1, block_sub(1 << 2, 0, 0, {2.0}, p), 10, 20, 4, 2, 0},
      {"right, offset (1, 0)", 2, block_sub(0, 1, 0, {}, p), 9, 20, 2, 1, 0},
      {"centred, offset (1, 0.5)", 0, block_sub(0, 1, 0.5, {}, p), 10, 20.5, 2, 1, 0},
      {"left, offset (1, 0.5)", 1, block_sub(0, 1, 0.5, {}, p), 11, 20.5, 2, 1, 0},
      {"width factor 3", 1, block_sub(1 << 3, 0, 0, {3.0}, p), 10, 20, 2, 3, 0},
      {"angle to 7", 1, block_sub(1 << 1, 1, 0, {7.0}, p), 10 + std::cos(7.0 - 2 * M_PI),
       20 + std::sin(7.0 - 2 * M_PI), 2, 1, 7.0 - 2 * M_PI},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    free_dimension_texts_4x(&work);
    read({param_sub({10, 20, 0, 2, 0.5, 0, 0, 0}, 1, r.just, p), r.block, string_sub(0, "T", p)});
    ASSERT_EQ(work.main.size(), 1u);
    const text_4x& t = *work.main[0];
    EXPECT_NEAR(t.point[0], r.x, 1e-5);
    EXPECT_NEAR(t.point[1], r.y, 1e-5);
    EXPECT_NEAR(t.height, r.height, tol());
    EXPECT_NEAR(t.width, r.width, tol());
    EXPECT_NEAR(t.angle, r.angle, 1e-5);
  }
}

// With KWQ, a height factor before the first main text is ignored, after it applied.
TEST_P(RezurDimensionText, KwqIgnoresAnEarlyHeightFactor) {
  const int p = prec();
  read_options.kwq = 1;
  read({param_sub({0, 0, 0, 2, 1, 0, 0, 0}, 1, 1, p), block_sub(1 << 2, 0, 0, {1.5}, p), string_sub(0, "A", p),
        block_sub(1 << 2, 0, 0, {1.5}, p), string_sub(0, "B", p)});
  ASSERT_EQ(work.main.size(), 2u);
  EXPECT_NEAR(work.main[0]->height, 2, tol());
  EXPECT_NEAR(work.main[1]->height, 3, tol());
  // The same without KWQ applies both.
  read_options.kwq = 0;
  read({param_sub({0, 0, 0, 2, 1, 0, 0, 0}, 1, 1, p), block_sub(1 << 2, 0, 0, {1.5}, p), string_sub(0, "A", p)});
  EXPECT_NEAR(work.main[0]->height, 3, tol());
}

// In the view plane the origin goes through the frame with the depth, an offset without.
TEST_P(RezurDimensionText, ViewPlaneMapsThroughTheFrame) {
  const int p = prec();
  work.view_plane = 1;
  work.depth = 5;
  const double frame[9] = {0, -1, 0.5, 1, 0, 0.25, 0, 0, 1};
  for (int k = 0; k < 9; ++k) work.frame[k] = frame[k];
  read({param_sub({1, 2, 0, 1, 1, 0, 0, 0}, 1, 1, p), string_sub(0, "A", p), block_sub(0, 1, 0, {}, p),
        string_sub(0, "B", p)});
  ASSERT_EQ(work.main.size(), 2u);
  const double x0 = -2 + 2.5, y0 = 1 + 1.25;
  EXPECT_NEAR(work.text_origin[0], x0, 1e-5);
  EXPECT_NEAR(work.text_origin[1], y0, 1e-5);
  EXPECT_NEAR(work.main[0]->point[0], x0, 1e-5);
  // Offset (1, 0) maps to (0, 1); left justified at angle 0.
  EXPECT_NEAR(work.main[1]->point[0], x0, 1e-5);
  EXPECT_NEAR(work.main[1]->point[1], y0 + 1, 1e-5);
}
