/*
 * Checks the tolerance text that the pass writes when a dimension shows a tolerance but has no
 * text for it. Each golden row becomes a dimension through shown_tolerance, goes into slot 3 and
 * through run_pass, and the new text is compared by content, line numbers, height and resulting
 * tolerance type. Two further tests cover where the text is placed and how single values are
 * formatted.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_tolerance_text.h"
#include "support/dim2_fixtures.h"

namespace {

using dim2fx::codes_text;

// The lines are raw bytes, so their sizes can also be compared with nchars. In the cases below,
// the type stays 5 when one plus-minus line is enough and becomes 6 when upper and lower need a
// line each.
struct golden {
  const char* name;
  double upper, lower;
  int precision;
  char trailing_zeros;
  char separator;
  int dim_type;
  const char* units;
  bool utf8;
  std::vector<std::string> lines;  // the new text's sub-texts
  int tolerance_type;              // after the check
};

// A true dimension that shows its tolerance (type 5) and has values, but no tolerance text.
gco::dimension2* shown_tolerance(const golden& g) {
  gco::dimension2* d = dim2fx::sound_linear_dim();
  d->dim_type = g.dim_type;
  gco::dim2_value_block* v = d->appearance->first_value;
  v->tolerance_show = 'y';
  v->tolerance_type = 5;
  v->toler_precision = g.precision;
  v->suppress_trailing_zeros = g.trailing_zeros;
  v->decimal_separator = g.separator;
  std::strncpy(v->units, g.units, sizeof v->units - 1);
  d->upper_tol_value[0] = g.upper;
  d->lower_tol_value[0] = g.lower;
  if (g.utf8) {
    // The old sub-text is released before its slot is reused. With a value text in UTF-8 form the
    // new tolerance text is expected in bytes too.
    free_dim2_stxt(&d->text[0]->stxt[0]);
    d->text[0]->stxt[0] = dim2fx::utf8_stxt("12.5");
  }
  return d;
}

// Plus-minus and degree as codes in a code sub-text; the "degrees in bytes" case expects 0xB1 and
// 0xB0 in their place.
const std::string kPlusMinus = "\x84", kDegree = "\x82";

TEST(Dim2ToleranceText, GoldenTexts) {
  // A tolerance of 0.05 at three decimals is first "0.050" and loses its last zero. With 2.0 and
  // 'y' all decimals go but the point remains, giving "2.", while 'n' keeps "0.500". A lower value
  // of zero is written without a sign.
  const golden cases[] = {
      {"plus-minus, third decimal stripped", 0.05, -0.05, 3, ' ', '.', 0, "MM", false, {kPlusMinus + "0.05"}, 5},
      {"upper over lower", 0.1, -0.05, 2, ' ', '.', 0, "MM", false, {"+0.1", "-0.05"}, 6},
      {"lower of zero", 0.2, 0.0, 2, ' ', '.', 0, "MM", false, {"+0.2", "0"}, 6},
      {"decimal comma", 0.25, -0.25, 2, ' ', ',', 0, "MM", false, {kPlusMinus + "0,25"}, 5},
      {"degrees", 0.5, -0.5, 1, ' ', '.', 2, "DEGREES", false, {kPlusMinus + "0.5" + kDegree}, 5},
      {"degrees in bytes", 0.5, -0.5, 1, ' ', '.', 2, "DEGREES", true, {"\xB1" "0.5\xB0"}, 5},
      {"point kept", 2.0, -2.0, 3, 'y', '.', 0, "MM", false, {kPlusMinus + "2."}, 5},
      {"zeros kept", 0.5, -0.5, 3, 'n', '.', 0, "MM", false, {kPlusMinus + "0.500"}, 5},
      {"60 digits whole", 100433627766186892221372630771322662657637687111424552206336.0,
       -100433627766186892221372630771322662657637687111424552206336.0, 1, 'y', '.', 0, "MM", false,
       {kPlusMinus + "100433627766186892221372630771322662657637687111424552206336."}, 5},
      // Zeros go only from the decimals: a whole tolerance keeps its digits.
      {"whole number kept", 100.0, -100.0, 0, 'y', '.', 0, "MM", false, {kPlusMinus + "100"}, 5},
  };
  for (const golden& g : cases) {
    SCOPED_TRACE(g.name);
    dim2fx::fixture_block f(5);
    f.put(3, shown_tolerance(g));
    const dim2fx::pass_run r = dim2fx::run_pass(f.b);
    EXPECT_EQ(r.sum, 1);
    ASSERT_EQ(r.reports.size(), 1u) << r.log;
    EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->dim_type = " + std::to_string(g.dim_type) +
                                ", tolerance set, but no tol stxt");
    const gco::dimension2* d = f.dim(3);
    ASSERT_EQ(d->ntext, 2);
    const gco::Gco_char_block2* t = d->text[1];
    EXPECT_EQ(t->text_type, 2);
    ASSERT_EQ(t->nstxt, static_cast<int>(g.lines.size()));
    EXPECT_EQ(t->nlines, static_cast<int>(g.lines.size()));
    for (size_t k = 0; k < g.lines.size(); ++k) {
      EXPECT_EQ(codes_text(d, 1, static_cast<int>(k)), g.lines[k]);
      EXPECT_EQ(t->stxt[k]->string->nchars, static_cast<int>(g.lines[k].size()));
      // Two-line tolerances must sit on consecutive lines; only the step is checked, not the line
      // on which the text starts.
      EXPECT_EQ(t->stxt[k]->nline, t->stxt[0]->nline + static_cast<int>(k));
      EXPECT_DOUBLE_EQ(t->stxt[k]->params.height, 0.75 * 3.5);
    }
    EXPECT_EQ(d->appearance->first_value->tolerance_type, g.tolerance_type);
  }
}

// The tolerance text follows the value text (its characters times width and spacing along
// the base direction) and the suffix text moves on past the tolerance text.
TEST(Dim2ToleranceText, FollowsTheValueTextAndMovesTheSuffix) {
  golden g{"suffix", 0.1, -0.1, 1, ' ', '.', 0, "MM", false, {}, 5};
  gco::dimension2* d = shown_tolerance(g);
  // The suffix is at index 1 before the pass, and the new tolerance text is appended after it at
  // index 2. Index order therefore differs from reading order.
  append_dim2_text(d, dim2fx::text_of(5, {dim2fx::code_stxt("MAX")}, 40.0, 10.0));
  dim2fx::fixture_block f(5);
  f.put(3, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  EXPECT_EQ(r.sum, 1) << r.log;
  const gco::dimension2* w = f.dim(3);
  ASSERT_EQ(w->ntext, 3);
  // The value text starts at x = 20 and takes 4 * 3.0 * 1.3 = 15.6, so the tolerance starts at
  // 35.6. That text takes 11.7, which moves the suffix from 40 to 47.3.
  const double step_value = 4 * 3.0 * 1.3;           // "12.5" at width 3.0, spacing 1.3
  const double step_tol = (3 + 1) * 0.75 * 3.0 * 1.3;  // "0.1" and one more, at 0.75 size
  EXPECT_NEAR(w->text[2]->origin[0], 20.0 + step_value, 1e-9);
  EXPECT_NEAR(w->text[2]->origin[1], 10.0, 1e-9);
  EXPECT_NEAR(w->text[1]->origin[0], 20.0 + step_value + step_tol, 1e-9);
  EXPECT_EQ(codes_text(w, 2, 0), kPlusMinus + "0.1");
}

TEST(Dim2ToleranceText, FormatOfValues) {
  // Twelve decimals would be enough to show 1e-10, so the plain "0" means that a value this small
  // counts as zero.
  EXPECT_EQ(format_tolerance_value(0.0000000001, 12, true), "0");
  EXPECT_EQ(format_tolerance_value(-0.05, 3, true), "-0.05");
  EXPECT_EQ(format_tolerance_value(0.05, 3, false), "0.050");
  EXPECT_EQ(format_tolerance_value(1.5, -2, true), "2");  // no decimals for a negative precision
}

}  // namespace
