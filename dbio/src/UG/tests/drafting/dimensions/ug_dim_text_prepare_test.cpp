// Value and tolerance texts brought into a form NX can hold: keyed values, prefixes in the
// value text, suffixes that are tolerances, and where tolerance texts stand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/dimensions/dim_text_prepare.h"
#include "gco/records/drawing.h"
#include "ug_dim_text_fixture.h"

namespace {

using dimtext::block;
using dimtext::stxt;

// Settings that env_guard unsets. A test that sets a further variable has to add it here, or the
// setting stays in the process and reaches later tests.
const char* const kVars[] = {"QVL_IGNORE_VALUE_FACTOR", "QVL_IGNORE_FAKE", "QVL_ADJUST_PREFIX_ORIGIN",
                             "QVL_SUFFIX_1LINE_TOL_HGT", "QVL_SUFFIX_2LINE_TOL_HGT",
                             "QV_ALLOW_ANY_HGT_SUFFIX", "QVL_TOL_ADJUST_FAC", "QVL_TOL_TEXT_SIZE_FAC"};

// Clearing at both ends keeps a value inherited from the shell out of a test and the test's own
// settings out of the next one. Earlier values are not restored.
struct env_guard {
  env_guard() { clear(); }
  ~env_guard() { clear(); }
  static void clear() {
    for (const char* v : kVars) unsetenv(v);
  }
};

// Character code 132 plays the plus-minus sign in these texts. It does not fit a signed char,
// hence the explicit cast.
std::string pm(const std::string& s) { return std::string(1, static_cast<char>(132)) + s; }

// A dimension with a value 12.3456 shown at two decimals, tolerances +0.1/-0.1.
struct prep_dim {
  // Built before the constructor body runs, so setenv has to follow the construction of a
  // prep_dim. Building a second prep_dim also wipes whatever was set for the first.
  env_guard env;
  dimtext::dim d;
  explicit prep_dim(int dim_type = 0, double value = 12.3456) {
    d.d->dim_type = dim_type;
    // With a factor of 2.0 the same kind of record is refused with -1, so the base case has to
    // carry 1.0.
    d.d->value_factor = 1.0;
    d.d->nvals = 1;
    d.d->value = new double[1]{value};
    d.d->upper_tol_value = new double[1]{0.1};
    d.d->lower_tol_value = new double[1]{-0.1};
    d.d->appearance = new gco::dim2_appearance;
    d.d->appearance->first_value = new gco::dim2_value_block;
    d.d->appearance->first_value->linear_precision = 2;
  }
  // Adds one block with a single sub-text at the block's own origin. The block stays in the record
  // of d; the returned pointer lets a test adjust it before the call.
  gco::Gco_char_block2* text(int type, const std::string& s, double x = 0, double y = 0,
                             double h = 3.5) {
    gco::Gco_char_block2* b = d.add(block({stxt(s, 1, 0, x, y, h)}, x, y, 'l', 'b', 0, type));
    b->nlines = 1;
    return b;
  }
  // Reads the types in array order, so a comparison checks where a block stands as well as what it
  // has become.
  std::vector<int> types() const {
    std::vector<int> t;
    for (int i = 0; i < d.d->ntext; ++i) t.push_back(d.d->text[i]->text_type);
    return t;
  }
  gco::dim2_value_block* fv() { return d.d->appearance->first_value; }
};

TEST(UgDimTextPrepare, ValueFactorAndTextRecords) {
  prep_dim f;
  // The text agrees with the scaled value, 2 * 12.3456 = 24.6912, shown as 24.69, and the call
  // still gives -1 until the switch is set.
  f.d.d->value_factor = 2.0;
  f.text(1, "24.69");
  EXPECT_EQ(preprocess_dim2_text(f.d.d), -1);
  setenv("QVL_IGNORE_VALUE_FACTOR", "1", 1);
  EXPECT_EQ(preprocess_dim2_text(f.d.d), 0);

  // For these dimension types a keyed text (11) turns into a value text (1) without any switch.
  // The first pass gives -1 although it retypes the text; the second finds type 1 in place and
  // gives 0.
  for (int dim_type : {9, 10, -1}) {
    prep_dim note(dim_type);
    note.text(11, "HELLO");
    note.text(4, "X");
    EXPECT_EQ(preprocess_dim2_text(note.d.d), -1) << dim_type;
    EXPECT_EQ(note.types(), (std::vector<int>{1, 4})) << dim_type;
    EXPECT_EQ(preprocess_dim2_text(note.d.d), 0) << dim_type;
  }
}

TEST(UgDimTextPrepare, KeyedValues) {
  struct row {
    const char* name;
    std::vector<std::pair<int, std::string>> texts;
    int result;
    std::vector<int> types;
  };
  // The value 12.3456 at two decimals displays as 12.35. "12,35" matches because a comma counts as
  // the separator, so 11 becomes 1; "12.4" differs and stays keyed with result -1. In the last row
  // the value text matches, but a tolerance holding a sign and no number sends it back to 11.
  const row cases[] = {
      {"keyed value matches as displayed", {{11, "12,35"}}, 1, {1}},
      {"keyed value does not match", {{11, "12.4"}}, -1, {11}},
      {"letters before the number", {{11, "AB"}, {11, "12.35"}}, -1, {11, 11}},
      {"letters only", {{11, "ABC"}}, -1, {11}},
      {"later keyed text becomes a suffix", {{21, "12.35"}, {11, "TYP"}}, 1, {1, 5}},
      {"tolerance of signs only turns the value back", {{11, "12.35"}, {2, pm(" ")}}, -1, {11, 2}},
  };
  for (const row& c : cases) {
    prep_dim p;
    // Set inside the loop because each new prep_dim clears the environment.
    setenv("QVL_IGNORE_FAKE", "1", 1);
    for (const auto& t : c.texts) p.text(t.first, t.second);
    EXPECT_EQ(preprocess_dim2_text(p.d.d), c.result) << c.name;
    EXPECT_EQ(p.types(), c.types) << c.name;
  }
  // Without the switch, or without a first value record to display the value with, a
  // keyed text stays keyed and the record has no value to write.
  prep_dim off;
  off.text(11, "12.35");
  EXPECT_EQ(preprocess_dim2_text(off.d.d), -1);
  EXPECT_EQ(off.types(), std::vector<int>{11});
  prep_dim bare;
  setenv("QVL_IGNORE_FAKE", "1", 1);
  // Without this block there is no precision to display 12.3456 with, so nothing can be compared
  // with the text. The pointer is nulled so that the deleted block is not reached again.
  delete bare.d.d->appearance->first_value;
  bare.d.d->appearance->first_value = nullptr;
  bare.text(11, "12.35");
  EXPECT_EQ(preprocess_dim2_text(bare.d.d), -1);
  EXPECT_EQ(bare.types(), std::vector<int>{11});
}

TEST(UgDimTextPrepare, KeyedTolerancesResetValues) {
  prep_dim p;
  setenv("QVL_IGNORE_FAKE", "1", 1);
  p.text(11, "12.35");
  // A blank after the sign and a decimal comma are both accepted: the text reads as 0.25 and
  // replaces the preset 0.1.
  p.text(2, "+ 0,25");
  p.text(3, "-0.1");
  EXPECT_EQ(preprocess_dim2_text(p.d.d), 1);
  EXPECT_DOUBLE_EQ(p.d.d->upper_tol_value[0], 0.25);
  // The preset was -0.1 already, so the evidence that values are rewritten is the upper tolerance,
  // not this one.
  EXPECT_DOUBLE_EQ(p.d.d->lower_tol_value[0], -0.1);
  EXPECT_EQ(p.fv()->tolerance_type, 6);
}

TEST(UgDimTextPrepare, PrefixInsideValue) {
  struct row {
    const char* name;
    int dim_type;
    std::vector<std::string> values;
    int result;
    std::vector<int> types;
  };
  // The result is 1 when texts were retyped and a value text is left, 0 when nothing had to
  // change, and -1 when no value text remains, as for "R5" on dimension type 0. A lone letter
  // ahead of the number turns into type 4, and letters after a value into type 5.
  const row cases[] = {
      {"leading M becomes a prefix", 0, {"M", "10"}, 1, {4, 1}},
      {"M after a value becomes a suffix", 0, {"10", "M6"}, 1, {1, 5}},
      {"R stays on a radius", 1, {"R5"}, 0, {1}},
      {"diameter sign stays on a diameter", 1, {std::string(1, static_cast<char>(131)) + "5"}, 0, {1}},
      {"R on a linear dimension is a prefix", 0, {"R5"}, -1, {4}},
      {"numbers stay", 0, {" 5", "-3", ".5"}, 0, {1, 1, 1}},
  };
  for (const row& c : cases) {
    prep_dim p(c.dim_type);
    for (const std::string& v : c.values) p.text(1, v);
    EXPECT_EQ(preprocess_dim2_text(p.d.d), c.result) << c.name;
    EXPECT_EQ(p.types(), c.types) << c.name;
  }
}

TEST(UgDimTextPrepare, PrefixOriginMovedBack) {
  prep_dim p;
  setenv("QVL_ADJUST_PREFIX_ORIGIN", "2", 1);
  // The height of 2.0 differs from the value text's 3.5, so the distance moved tells which of the
  // two heights was used.
  gco::Gco_char_block2* m = p.text(1, "M", 10, 20, 2.0);
  m->params.base_angle = M_PI / 6;
  p.text(1, "10", 14, 20);
  EXPECT_EQ(preprocess_dim2_text(p.d.d), 1);
  // The prefix moves back along its base angle by the variable times its own height, 2 * 2.0 = 4.
  // At 30 degrees that takes (10, 20) to about (6.536, 18).
  EXPECT_NEAR(m->stxt[0]->origin.x, 10 - 4 * std::cos(M_PI / 6), 1e-12);
  EXPECT_NEAR(m->stxt[0]->origin.y, 20 - 4 * std::sin(M_PI / 6), 1e-12);
}

TEST(UgDimTextPrepare, ToleranceHeights) {
  struct row {
    int tolerance_type;
    double expect;
  };
  // Tolerance type 5 takes the one-line factor, 3.5 * 0.5 = 1.75, and type 6 the two-line factor,
  // 3.5 * 0.8 = 2.8. Both variables are set in each pass, so the type has to pick the right one.
  for (const row& c : {row{5, 1.75}, row{6, 2.8}}) {
    prep_dim p;
    setenv("QVL_SUFFIX_1LINE_TOL_HGT", "0.5", 1);
    setenv("QVL_SUFFIX_2LINE_TOL_HGT", "0.8", 1);
    p.fv()->tolerance_show = 'y';
    p.fv()->tolerance_type = c.tolerance_type;
    p.text(1, "12.35");
    // The tolerance's own height of 1.0 plays no part in the result, which comes from the value
    // text's 3.5. The call returns 0 even though it resizes this text.
    gco::Gco_char_block2* u = p.text(2, "+0.1", 0, 0, 1.0);
    EXPECT_EQ(preprocess_dim2_text(p.d.d), 0);
    EXPECT_DOUBLE_EQ(u->stxt[0]->params.height, c.expect);
    EXPECT_DOUBLE_EQ(u->stxt[0]->params.width, c.expect * 0.8);
  }
}

TEST(UgDimTextPrepare, NumericText) {
  struct row {
    std::string text;
    bool numeric;
  };
  // An empty text counts as numeric. A sign may stand in front, with a blank after it, but not
  // behind; a colon is accepted, while a second separator, a letter or the plus-minus sign is not.
  const row cases[] = {{"", true},        {"12.5", true},  {"+ 1,5", true}, {"1.2.3", false},
                       {"1-", false},     {"1:30", true},  {"R5", false},   {pm("1"), false}};
  for (const row& c : cases) {
    // This block belongs to no dimension, so the test has to free it itself.
    gco::Gco_char_block2* b = block({stxt(c.text)});
    EXPECT_EQ(is_numeric_dim_text(b), c.numeric) << c.text;
    free_dim2_texts(&b);
  }
  gco::Gco_char_block2* split = block({stxt("1."), stxt("5.")});
  EXPECT_FALSE(is_numeric_dim_text(split));  // one separator over all sub-texts
  free_dim2_texts(&split);
}

TEST(UgDimTextPrepare, SuffixToTolerance) {
  struct row {
    const char* name;
    std::vector<std::string> suffix;  // one sub-text per line
    double height;
    double y;
    std::vector<int> types;  // after conversion, empty: no conversion
    int tolerance_type;
    double upper, lower;
  };
  // A suffix is taken as a tolerance when it is smaller than the 3.5 high value text (2.5) or
  // stands off its line (y = 1); the last row is neither and stays. The type follows the signs: 5
  // plus-minus, 6 two lines, 7 plus alone, 8 minus alone.
  const row cases[] = {
      {"one line plus", {"+0.1"}, 2.5, 0, {4, 1, 2, 5}, 7, 0.1, 0.0},
      {"one line minus", {"-0,1"}, 2.5, 0, {4, 1, 3, 5}, 8, 0.0, -0.1},
      {"one line plus-minus off the line", {pm("0.02")}, 3.5, 1, {4, 1, 2, 5}, 5, 0.02, 0.02},
      {"two lines", {"+0.1", "-0.2"}, 2.5, 0, {4, 1, 2, 3, 5}, 6, 0.1, -0.2},
      {"two lines plus-minus", {pm(""), "0.05"}, 2.5, 0, {4, 1, 2, 5}, 5, 0.05, 0.05},
      {"two lines one number", {"+", "0.3"}, 2.5, 0, {4, 1, 2, 5, 5}, 6, 0.3, 0.0},
      {"fraction", {"1/2"}, 2.5, 0, {}, 0, 0, 0},
      {"sign after digits", {"0.1+"}, 2.5, 0, {}, 0, 0, 0},
      {"letters", {"TYP"}, 2.5, 0, {}, 0, 0, 0},
      {"same size on the value line", {"+0.1"}, 3.5, 0, {}, 0, 0, 0},
  };
  for (const row& c : cases) {
    prep_dim p;
    p.text(4, "M");
    p.text(1, "10");
    std::vector<gco::stxt*> subs;
    // Lines are numbered from 1 and stand 2.0 apart downwards, so a two-line suffix at y = 0 has
    // its second line at y = -2.
    for (size_t i = 0; i < c.suffix.size(); ++i)
      subs.push_back(stxt(c.suffix[i], static_cast<int>(i) + 1, 1, 8, c.y - 2.0 * i, c.height));
    gco::Gco_char_block2* s = p.d.add(block(subs, 8, c.y, 'l', 'b', 0, 5));
    s->nlines = static_cast<int>(c.suffix.size());
    p.text(5, "TYP", 20, 0);  // a later block: kept behind any new one
    const std::vector<int> before = p.types();
    gco::dimension2* copy = nullptr;
    // The return value is 0 with or without a conversion; a null copy is what tells that nothing
    // was converted. The entity's own blocks have to stay as they were in both cases.
    ASSERT_EQ(suffix_to_tolerance_dim2(p.d.d, &copy), 0) << c.name;
    EXPECT_EQ(p.types(), before) << c.name;
    if (c.types.empty()) {
      EXPECT_EQ(copy, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(copy, nullptr) << c.name;
    std::vector<int> types;
    for (int i = 0; i < copy->ntext; ++i) types.push_back(copy->text[i]->text_type);
    EXPECT_EQ(types, c.types) << c.name;
    // A two-line suffix is split, so the block that becomes the upper tolerance must be left with
    // one sub-text and one line.
    EXPECT_EQ(copy->text[2]->nstxt, 1) << c.name;
    EXPECT_EQ(copy->text[2]->nlines, 1) << c.name;
    EXPECT_EQ(copy->appearance->first_value->tolerance_show, 'y') << c.name;
    EXPECT_EQ(copy->appearance->first_value->tolerance_type, c.tolerance_type) << c.name;
    EXPECT_NEAR(copy->upper_tol_value[0], c.upper, 1e-12) << c.name;
    EXPECT_NEAR(copy->lower_tol_value[0], c.lower, 1e-12) << c.name;
    // The "T" of "TYP" shows that new blocks went in ahead of the later suffix and not at the end
    // of the array.
    EXPECT_EQ(std::string(1, static_cast<char>(copy->text[copy->ntext - 1]->stxt[0]->string->gco_chars[0])), "T")
        << c.name;
    EXPECT_DOUBLE_EQ(p.d.d->upper_tol_value[0], 0.1) << c.name;
    free_dimension2(&copy);
  }
}

TEST(UgDimTextPrepare, SuffixNewBlockTakesTheSecondLine) {
  prep_dim p;
  setenv("QVL_SUFFIX_2LINE_TOL_HGT", "0.5", 1);
  p.text(1, "10");
  gco::Gco_char_block2* s =
      p.d.add(block({stxt("+0.1", 1, 1, 8, 1, 2.0), stxt("-0.2", 2, 1, 8, -1, 2.0)}, 8, 1, 'l', 'b', 0, 5));
  s->nlines = 2;
  // A value set here on purpose, so that the new lower block can be seen to inherit it.
  s->text_orientation = 3;
  gco::dimension2* copy = nullptr;
  ASSERT_EQ(suffix_to_tolerance_dim2(p.d.d, &copy), 0);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->ntext, 3);
  const gco::Gco_char_block2* lower = copy->text[2];
  // The new block takes the origin of the second line's sub-text, (8, -1), not the suffix block's
  // (8, 1).
  EXPECT_DOUBLE_EQ(lower->origin[0], 8);
  EXPECT_DOUBLE_EQ(lower->origin[1], -1);
  EXPECT_EQ(lower->text_orientation, 3);
  EXPECT_EQ(lower->stxt[0]->string->gco_chars[0], '-');
  // Both tolerances get 3.5 * 0.5 = 1.75 from the value text's height; their own 2.0 is dropped.
  for (int i : {1, 2}) EXPECT_DOUBLE_EQ(copy->text[i]->stxt[0]->params.height, 1.75);
  free_dimension2(&copy);
}

TEST(UgDimTextPrepare, ToleranceTextOrigin) {
  gco::drawing drw;
  drw.extents.min_extent.x = 10;
  drw.extents.min_extent.y = 20;
  // A bare int serves as a record of another kind, since the kind is the first thing a record
  // holds. Slot 1 is left without a record.
  int other = GCO_VIEW_3D;
  gco_slot slots[3];
  slots[0].id = 0;
  slots[0].record = &other;
  slots[2].id = 2;
  slots[2].record = &drw;
  gco_block blk = fixed_block_view(slots, 3, 3);
  // The odd start value of adj makes a write to it visible.
  double o[3] = {0, 0, 0}, adj = -7;

  prep_dim none;
  none.fv()->tolerance_show = 'y';
  none.text(1, "10");
  // With no tolerance text there is nothing to measure: the result is 1 and x and y come back as
  // 1e20.
  EXPECT_EQ(tolerance_text_origin(&blk, 2, none.d.d, o, &adj), 1);
  EXPECT_EQ(o[0], 1e20);
  EXPECT_EQ(o[1], 1e20);
  EXPECT_EQ(o[2], 0.0);

  prep_dim p;
  setenv("QVL_TOL_ADJUST_FAC", "2", 1);
  p.fv()->tolerance_show = 'y';
  p.fv()->tolerance_type = 6;
  p.text(1, "10", 0, 0, 3.5);
  gco::Gco_char_block2* up = p.text(2, "+0.1", 50, 60, 2.5);
  up->stxt[0]->origin = {0, 0};  // relative: the block's origin counts
  gco::Gco_char_block2* lo = p.text(3, "-0.1", 90, 90, 2.5);
  lo->stxt[0]->origin_in_use = 1;
  lo->stxt[0]->origin = {40, 70};
  EXPECT_EQ(tolerance_text_origin(&blk, 2, p.d.d, o, &adj), 0);
  // Each axis takes its own minimum, less the drawing's lower corner (10, 20). The upper text
  // gives (50 - 10, 60 - 20) = (40, 40) and the lower (40 - 10, 70 - 20) = (30, 50), so the answer
  // (30, 40) mixes the two.
  EXPECT_DOUBLE_EQ(o[0], 30);
  EXPECT_DOUBLE_EQ(o[1], 40);
  EXPECT_DOUBLE_EQ(adj, 2.0);
  // Another slot is not a drawing; tolerances not shown.
  EXPECT_EQ(tolerance_text_origin(&blk, 0, p.d.d, o, &adj), 1);
  EXPECT_EQ(tolerance_text_origin(&blk, 5, p.d.d, o, &adj), 1);
  p.fv()->tolerance_show = 'n';
  EXPECT_EQ(tolerance_text_origin(&blk, 2, p.d.d, o, &adj), 1);
}

}  // namespace
