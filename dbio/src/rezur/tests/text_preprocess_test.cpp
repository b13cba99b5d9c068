// Preprocessing of dimension main texts: font 9 over text breaks, bracket balancing, height
// and width controls, stacked tolerances, invisible-text pairs and the plus/minus split,
// with the lines the run log gets.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dbio/src/rezur/tests/support/debug_log_test.h"
#include "dbio/src/rezur/text/text_preprocess.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

class TextPreprocess : public rezur_test::debug_log_test {
 protected:
  void TearDown() override {
    free_dimension_texts_4x(&work);
    debug_log_test::TearDown();
  }
  // Main texts of height 1, width 1, proportional, at (0, 0) and angle 0.
  void mains(const std::vector<std::string>& texts, double angle = 0.0) {
    free_dimension_texts_4x(&work);
    for (const std::string& s : texts) {
      text_4x* t = new text_4x;
      t->string = s;
      t->height = t->width = 1.0;
      t->line_spacing = 1.5;
      t->proportional = 1;
      t->angle = angle;
      work.main.push_back(t);
    }
  }
  std::vector<std::string> strings() const {
    std::vector<std::string> out;
    for (const text_4x* t : work.main) out.push_back(t->string);
    return out;
  }
  dimension_texts_4x work;
};

using texts = std::vector<std::string>;

}  // namespace

TEST_F(TextPreprocess, CharacterWidthTable) {
  EXPECT_EQ(dim_char_width(' '), 0.599);
  EXPECT_EQ(dim_char_width('1'), 0.494);
  EXPECT_EQ(dim_char_width('~'), 0.796);
  EXPECT_EQ(dim_char_width('@'), 0.901);
  // Every code outside 32-126, the high half included, counts 1.
  for (int c : {0, 13, 127, 128, 200, 255}) EXPECT_EQ(dim_char_width((unsigned char)c), 1.0) << c;
}

TEST_F(TextPreprocess, FontNineCarriedOverTextBreaks) {
  struct row {
    texts in, out;
    const char* line;  // expected in the log
  };
  const row rows[] = {
      {{"[F9]AB", "CD"}, {"[F9]AB", "[F9]CD"}, "(after)"},
      {{"[F9]AB", "[F1]CD"}, {"[F9]AB", "[F1]CD"}, "INFO : No change to string - Font 9 ends on main_text[1]"},
      {{"[F9]AB", "[F]", "CD"}, {"[F9]AB", "[F]", "CD"}, "INFO : No change to string - Font 9 ends on main_text[1]"},
      {{"AB", "[F1]CD", "EF"}, {"AB", "[F1]CD", "EF"}, "f9_started = 0"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in[1]);
    mains(r.in);
    ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
    EXPECT_EQ(strings(), r.out);
    EXPECT_NE(log().find(r.line), std::string::npos);
  }
  EXPECT_NE(log().find("INFO : font change (9 to 1)\n"), std::string::npos);
}

// Balancing happens only in a dimension of several main texts; [H] then sizes nothing and
// the width control at the start sizes its own text.
TEST_F(TextPreprocess, BracketsBalancedOnlyWithSeveralMainTexts) {
  mains({"[HW1.5]X"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), texts{"[HW1.5]X"});
  mains({"[HW1.5]X", "Y"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), (texts{"X", "Y"}));
  EXPECT_NEAR(work.main[0]->width, 1.5, 1e-6);
  EXPECT_NEAR(work.main[0]->height, 1.0, 1e-6);
}

// A height control after visible characters splits the text there: the second text is
// twice as high and starts the advance of "12" along the baseline.
TEST_F(TextPreprocess, HeightAndWidthControlsSplit) {
  const double theta = 0.3;
  mains({"12[H2]34"}, theta);
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  ASSERT_EQ(strings(), (texts{"12", "34"}));
  const double d = 0.494 + 0.796;
  EXPECT_NEAR(work.main[1]->height, 2.0, 1e-6);
  EXPECT_NEAR(work.main[1]->width, 1.0, 1e-6);
  EXPECT_NEAR(work.main[1]->point[0], d * std::cos(theta), 1e-6);
  EXPECT_NEAR(work.main[1]->point[1], d * std::sin(theta), 1e-6);
  EXPECT_NEAR(work.main[0]->height, 1.0, 1e-6);

  // Width, then height: each later split keeps the other factor.
  mains({"A[W0.5]BB[H3]C"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  ASSERT_EQ(strings(), (texts{"A", "BB", "C"}));
  EXPECT_NEAR(work.main[1]->width, 0.5, 1e-6);
  EXPECT_NEAR(work.main[1]->height, 1.0, 1e-6);
  EXPECT_NEAR(work.main[2]->width, 0.5, 1e-6);
  EXPECT_NEAR(work.main[2]->height, 3.0, 1e-6);
  EXPECT_NEAR(work.main[2]->point[0], 1.006 + 0.5 * 2 * 0.901, 1e-6);

  // Fixed spacing moves by characters times the width.
  mains({"12[H2]34"});
  work.main[0]->proportional = 0;
  work.main[0]->width = 0.8;
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_NEAR(work.main[1]->point[0], 2 * 0.8, 1e-6);

  // A factor of 0.001 or less stays in the text.
  mains({"[H0.0005]AB"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), texts{"[H0.0005]AB"});
}

// "10[^]+0.1[V]-0.2": the upper tolerance half a line up, the lower one line below the
// stacked start.
TEST_F(TextPreprocess, StackedTolerance) {
  mains({"10[^]+0.1[V]-0.2"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  ASSERT_EQ(strings(), (texts{"10", "[^]+0.1", "[V]-0.2"}));
  const double start = 0.494 + 0.785;
  EXPECT_NEAR(work.main[1]->point[0], start, 1e-6);
  EXPECT_NEAR(work.main[1]->point[1], (1.5 - 1) * 0.5 + 0.5, 1e-6);
  EXPECT_NEAR(work.main[2]->point[0], start, 1e-6);
  EXPECT_NEAR(work.main[2]->point[1], -1.5, 1e-6);
}

TEST_F(TextPreprocess, InvisibleTextBecomesBlanks) {
  // One text: the pair's visible characters become blanks, what follows stays.
  mains({"A[Z1]BC[Z0]D"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), texts{"A  D"});

  // Two matching texts are joined.
  mains({"A[Z1]BC", "[Z0]D"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), texts{"A  D"});

  // Texts of other heights are not joined: each is blanked and cut.
  mains({"A[Z1]BC", "[Z0]D"});
  work.main[1]->height = 2.0;
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), (texts{"A   ", "D"}));
  EXPECT_NE(log().find("No join of Z1 Z0 lines since params/origin differ"), std::string::npos);
}

// A pair from main text 0 into a later text, after a stacked-tolerance (or else value)
// control past text 0's start: text 0 is cut at that control and what follows it up to the
// pair takes the place of the Z0 control. The end text is twice as high, so it would not
// be joined: the texts are not compared.
TEST_F(TextPreprocess, PairLeavingTextZeroMovesTheTolerance) {
  struct row {
    texts in, out;
    const char* line;  // expected in the log, or null for no warning
  };
  const row rows[] = {
      {{"[F1][^]+0.1[Z1]AB", "[Z0]-0.2"}, {"[F1]", "[^]+0.1-0.2"}, nullptr},
      // A value control, the stacked one at the text's start not counting.
      {{"[^][@V]B[Z1]C", "[Z0]D"}, {"[^]", "[@V]BD"}, nullptr},
      // Both past the start: the stacked one is taken.
      {{"[F1][@V][^]B[Z1]C", "[Z0]D"}, {"[F1][@V]", "[^]BD"}, nullptr},
      // An earlier pair inside the moved characters is still blanked where they went.
      {{"[F1][^]a[Z1]x[Z0]b[Z1]CD", "[Z0]E"}, {"[F1]", "[^]a bE"}, nullptr},
      // Lines apart: the warning, and the tolerance replaces the Z0 control where it is.
      {{"[F1][^]+0.1[Z1]AB", "CD", "[Z0]-0.2"},
       {"[F1]", "CD", "[^]+0.1-0.2"},
       "Warning - Z1 Z0 delimiters not on consecutive lines (lines 0, 2)\n"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in[0]);
    mains(r.in);
    work.main.back()->height = 2.0;
    const size_t seen = log().size();
    ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
    EXPECT_EQ(strings(), r.out);
    const std::string text = log().substr(seen);
    if (r.line) EXPECT_NE(text.find(r.line), std::string::npos);
    else EXPECT_EQ(text.find("Warning - Z1 Z0"), std::string::npos);
    EXPECT_EQ(text.find("No join of Z1 Z0 lines"), std::string::npos);
    EXPECT_NEAR(work.main.back()->height, 2.0, 1e-12);
  }
}

// Without such a control past text 0's start, or with it past the pair's start (there a
// split already cut text 0), the pair is joined or blanked as any other.
TEST_F(TextPreprocess, PairLeavingTextZeroWithoutToleranceBehind) {
  struct row {
    texts in, out;
  };
  const row rows[] = {
      {{"[^]+0.1[Z1]AB", "[Z0]-0.2"}, {"[^]+0.1  -0.2"}},
      {{"[V]+0.1[Z1]AB", "[Z0]-0.2"}, {"[V]+0.1  -0.2"}},
      {{"A[Z1]B[^]C", "[Z0]D"}, {"A  ", "[^]C", "D"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.in[0]);
    mains(r.in);
    ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
    EXPECT_EQ(strings(), r.out);
  }
}

// A move that would pass 255 characters is refused; the pair is then blanked as texts that
// are not joined (the joined text would be too long as well).
TEST_F(TextPreprocess, PairLeavingTextZeroWithinTheLimit) {
  const std::string head = "[F1][^]" + std::string(200, 'A');
  mains({head + "[Z1]x", "[Z0]" + std::string(100, 'B')});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), (texts{head + "  ", std::string(100, 'B')}));
  EXPECT_NE(log().find("Error - dimension text would pass 255 characters"), std::string::npos);
}

// Six pairs in the primary value: the sixth takes the fifth's place.
TEST_F(TextPreprocess, AtMostFivePairs) {
  std::string s;
  for (int k = 0; k < 6; ++k) s += std::string(1, (char)('a' + k)) + "[Z1]X[Z0]";
  mains({s});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  EXPECT_EQ(strings(), texts{"a b c d e[Z1]X[Z0]f "});
  EXPECT_NE(log().find("Error - too many Z1 control chars (max 5 Z pairs)"), std::string::npos);
}

// The primary value splits before its plus/minus sign, moved by the advance of "10"; a
// sign with invisible text is refused.
TEST_F(TextPreprocess, PlusMinusSplit) {
  mains({"10@0.1"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  ASSERT_EQ(strings(), (texts{"10", "@0.1"}));
  EXPECT_NEAR(work.main[1]->point[0], 0.494 + 0.785, 1e-6);

  // Primary and dual value in one text: both split, the second one text later.
  mains({"1@2[S]3@4"});
  ASSERT_EQ(preprocess_dimension_text_4x(&work), 0);
  ASSERT_EQ(strings(), (texts{"1", "@2[S]3", "@4"}));
  EXPECT_NEAR(work.main[2]->point[0], 0.494 + 0.796, 1e-6);

  mains({"1@2[Z1]X[Z0]"});
  EXPECT_EQ(preprocess_dimension_text_4x(&work), -1);
  EXPECT_NE(log().find("Warning: Plus_minus tol used with invisible text"), std::string::npos);
}

TEST_F(TextPreprocess, NullMainTextEndsTheCall) {
  mains({"A"});
  work.main.push_back(nullptr);
  EXPECT_EQ(preprocess_dimension_text_4x(&work), -1);
  EXPECT_EQ(work.main.size(), 1u);
}
