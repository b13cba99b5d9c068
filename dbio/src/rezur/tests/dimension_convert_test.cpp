// Conversion of REZUR dimension work records into dimension2 records: the tolerance-type,
// dual-mode and units tables, dual blocks from a dual mode or from dual texts, the KWQ
// decimal character, and the value factor of records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/rezur/text/dimension_convert.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {

// Fills a dimension work record by hand, converts it with dr_process_dimension_4x and checks the
// resulting dimension2, while the small mapping functions are tested directly with tables. The
// work record w and the result d belong to the fixture, and a test that converts several times
// must free d in between. numeric() resets just part of the header and replaces the values, so
// dual settings, datums and texts carry over from one conversion to the next. Options and
// environment variables are global and are cleared around the tests.
class RezurDimensionConvert : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    // A decimal character set in the caller's environment would otherwise change the separators
    // that tests expect.
    unsetenv("QVL_DECIMAL_CHAR");
  }
  // Releases whatever a failed assertion left behind, including variables set in the middle of a
  // test.
  void TearDown() override {
    free_dimension2(&d);
    free_dimension_texts_4x(&w.texts);
    unsetenv("QVL_DECIMAL_CHAR");
    unsetenv("QVL_RESET_TOL_HGT");
  }
  // A numeric dimension of type t with the value entries given.
  void numeric(int t, std::initializer_list<dim_value_4x> values) {
    w.header.dim_type = t;
    w.header.label_sub_type = 0;
    w.header.standard = 0;
    w.header.orientation = 0;
    w.header.value = 25.0;
    w.values.assign(values);
  }
  // Precisions are fixed at 2 for the value and 3 for the tolerance; tests that check another
  // precision overwrite the entry afterwards.
  static dim_value_4x value(int kind, double upper, double lower, int units = 0) {
    dim_value_4x v;
    v.units = units;
    v.tol_kind = kind;
    v.upper_tol = upper;
    v.lower_tol = lower;
    v.value_precision = 2;
    v.tol_precision = 3;
    return v;
  }
  dimension_work_4x w;
  // Null until a conversion succeeds, and owned by the fixture from then on.
  gco::dimension2* d = nullptr;
};

}  // namespace

TEST_F(RezurDimensionConvert, ToleranceTypes) {
  struct row {
    int kind;
    bool numeric;
    double upper, lower;
    int want;
  };
  const row rows[] = {
      {1, true, 0.1, 0.1, 5}, {1, true, 0.0, 0.2, 8}, {1, true, 0.2, 0.0, 7}, {1, true, 0.0, 0.0, 7},
      {1, true, 0.2, 0.1, 6}, {1, false, 0.0, 0.2, 6}, {2, true, 0.1, 0.1, 1}, {3, true, 0.1, 0.1, 3},
      {0, true, 0.1, 0.1, 0}, {9, true, 0.1, 0.1, 0},
  };
  // Kind 1 is decided by the tolerances themselves. Both zero gives 7, although they are equal, so
  // a zero lower tolerance outranks both equality (5) and a zero upper tolerance (8). The zero
  // upper case counts for numeric dimensions; otherwise the result is 6.
  for (const row& r : rows) EXPECT_EQ(first_tolerance_type(r.kind, r.numeric, r.upper, r.lower), r.want) << r.kind;
  // The dual type depends on the kind alone, so kind 1 becomes 3 whatever its tolerances are.
  const int dual[][2] = {{1, 3}, {3, 3}, {2, 1}, {0, 0}, {5, 0}};
  for (const auto& r : dual) EXPECT_EQ(dual_tolerance_type(r[0]), r[1]) << r[0];
  // A label keeps type 6 with a zero upper tolerance; a linear one gets 8.
  numeric(4, {value(1, 0.0, 0.2)});
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  EXPECT_EQ(d->appearance->first_value->tolerance_type, 6);
  // The label carries no numeric value, although the header still holds 25.0.
  EXPECT_EQ(d->nvals, 0);
  free_dimension2(&d);
  numeric(7, {value(1, 0.0, 0.2)});
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  EXPECT_EQ(d->appearance->first_value->tolerance_type, 8);
  // The work record keeps the lower tolerance as a positive amount; the first value's is stored
  // with its sign turned, 0.2 becoming -0.2.
  EXPECT_DOUBLE_EQ(d->lower_tol_value[0], -0.2);
  EXPECT_DOUBLE_EQ(d->value[0], 25.0);
}

TEST_F(RezurDimensionConvert, DualModesAndPositions) {
  const int modes[][2] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}};
  for (const auto& m : modes) EXPECT_EQ(mapped_dual_mode(m[0]), m[1]);
  // Positions 1 and 3 change places, 2 stays, and 0 becomes 4.
  const int positions[][2] = {{1, 3}, {2, 2}, {3, 1}, {0, 4}};
  for (const auto& p : positions) EXPECT_EQ(mapped_dual_position(p[0]), p[1]);
  // Dual mode 3 with two entries: display 2, the dual block from the second entry.
  numeric(7, {value(1, 0.1, 0.1), value(3, 0.004, 0.002, 2)});
  w.header.dual_mode = 3;
  w.header.dual_position = 1;
  w.values[1].value_precision = 4;
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  // This points into d, so it must not be used after d is freed below.
  const gco::dim2_appearance* a = d->appearance;
  EXPECT_EQ(a->dual_mode_display, 2);
  EXPECT_EQ(a->dual_mode_position, 3);
  ASSERT_NE(a->dual_value, nullptr);
  EXPECT_EQ(a->dual_value->linear_precision, 4);
  // The second entry has kind 3, which the dual table keeps as 3; its units code 2 gives the
  // inches checked below.
  EXPECT_EQ(a->dual_value->tolerance_type, 3);
  EXPECT_EQ(a->dual_value->tolerance_show, 'y');
  EXPECT_EQ(a->dual_value->decimal_separator, '.');
  EXPECT_STREQ(a->dual_value->units, "IN");
  ASSERT_NE(d->dual_lower_tol_value, nullptr);
  EXPECT_DOUBLE_EQ(d->dual_lower_tol_value[0], 0.002);  // not negated
  EXPECT_DOUBLE_EQ(d->dual_upper_tol_value[0], 0.004);
  free_dimension2(&d);
  // Dual mode 3 with one entry: ignored, no dual block.
  numeric(7, {value(0, 0, 0)});
  w.header.dual_mode = 3;
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  // The dual block is built from the second entry, so without one the mode drops to 0 even though
  // the header asks for 3.
  EXPECT_EQ(d->appearance->dual_mode_display, 0);
  EXPECT_EQ(d->appearance->dual_value, nullptr);
  EXPECT_EQ(d->dual_lower_tol_value, nullptr);
}

TEST_F(RezurDimensionConvert, Units) {
  struct row {
    int standard, units;
    bool dual;
    double factor;
    const char* first;
    const char* second;
  };
  const row rows[] = {
      {0, 0, false, 25.4, "IN", "MM"}, {0, 0, false, 1.0, "MM", "IN"}, {1, 2, false, 1.0, "IN", "IN"},
      {0, 1, true, 25.4, "MM", "MM"},  {2, 2, true, 1.0, "IN", "IN"},  {2, 0, false, 1.0, "MM", "IN"},
      {3, 0, false, 25.4, "IN", "MM"}, {3, 1, false, 1.0, "MM", "MM"}, {0, -1, false, 25.4, "MM", "IN"},
  };
  // The first two rows differ only in the factor: 25.4 gives inches first and millimetres second,
  // and 1.0 turns them round.
  for (const row& r : rows) {
    const char* a = nullptr;
    const char* b = nullptr;
    dimension_units(r.standard, r.units, r.dual, r.factor, &a, &b);
    EXPECT_STREQ(a, r.first) << r.standard << " " << r.units << " " << r.factor;
    EXPECT_STREQ(b, r.second) << r.standard << " " << r.units << " " << r.factor;
  }
  // The conversion takes its factor from the run options, so standard 0 with units 0 lands on the
  // first row of the table and reports inches.
  run_options.units_factor = 25.4;
  numeric(7, {value(0, 0, 0)});
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  EXPECT_STREQ(d->appearance->first_value->units, "IN");
}

TEST_F(RezurDimensionConvert, KwqDecimalCharacter) {
  read_options.kwq = 1;
  setenv("QVL_DECIMAL_CHAR", ";", 1);
  numeric(7, {value(0, 0, 0), value(0, 0, 0)});
  // A dual mode needs two entries, which is why numeric() is given two equal ones.
  w.header.dual_mode = 1;
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  EXPECT_EQ(d->appearance->first_value->decimal_separator, ';');
  EXPECT_EQ(d->appearance->dual_value->decimal_separator, '.');
  free_dimension2(&d);
  // The decimal-comma flag with format code 0 takes the comma character (here ';' too).
  read_options.kwq = 0;
  numeric(7, {value(0, 0, 0), value(0, 0, 0)});
  w.header.dual_mode = 1;
  w.values[1].format_code = 0;
  // The flag is set on the second entry alone, so the first value must keep its point while the
  // dual block changes.
  w.values[1].format_flags[7] = 1;
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  EXPECT_EQ(d->appearance->first_value->decimal_separator, '.');
  // With the KWQ option off the variable no longer counts, although it still holds ';', and the
  // flag gives a plain comma.
  EXPECT_EQ(d->appearance->dual_value->decimal_separator, ',');
}

TEST_F(RezurDimensionConvert, DatumsAndUnconvertedTypes) {
  numeric(7, {value(0, 0, 0)});
  w.header.associative = 1;
  w.picture_number = 6;
  dim_datum_entry e;
  e.entity = 12;
  e.picture = 3;
  e.type = 5;
  // A parameter of -1 has to pass through unchanged and come out as dim_point.
  e.parameter = -1;
  w.datums = {e};
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  EXPECT_EQ(d->associative, 'y');
  EXPECT_EQ(d->picture_number, 6);
  ASSERT_EQ(d->ndatum, 1);
  EXPECT_EQ(d->datum[0]->he_id, 12);
  EXPECT_EQ(d->datum[0]->picture, 3);
  EXPECT_EQ(d->datum[0]->type, 5);
  EXPECT_EQ(d->datum[0]->dim_point, -1);
  free_dimension2(&d);
  // Types without a conversion return -2 and leave d null, so there is nothing to free between the
  // passes.
  for (int t : {0, 1, 2, 5, 13}) {
    w.header.dim_type = t;
    EXPECT_EQ(dr_process_dimension_4x(&w, &d), -2) << t;
    EXPECT_EQ(d, nullptr);
  }
  // Rows are dimension type, label sub type and expected result. For type 6 the sub type decides:
  // 3 gives 14, 4 gives 15, 0 and 5 give 9, and 1 has no counterpart, hence -1.
  const int types[][3] = {{3, 0, 10}, {4, 0, 9}, {6, 0, 9}, {6, 3, 14}, {6, 4, 15}, {6, 5, 9}, {6, 1, -1},
                          {7, 0, 0},  {8, 0, 8}, {9, 0, 2}, {10, 0, 1}, {11, 0, 1}, {12, 0, 6}};
  for (const auto& t : types) EXPECT_EQ(gco_dimension_type(t[0], t[1]), t[2]) << t[0] << "/" << t[1];
}

namespace {

// The text is allocated here and handed to the work record, whose texts are released by
// free_dimension_texts_4x.
text_4x* main_text(const std::string& s, double height, double y) {
  auto* t = new text_4x;
  t->string = s;
  t->font = 1;
  t->justification = 'l';
  t->vjustification = 'b';
  t->proportional = 1;
  t->mirror = 'n';
  t->height = height;
  t->width = height;
  t->second_size = height;
  t->line_spacing = 1.5;
  t->point[1] = y;
  return t;
}

}  // namespace

TEST_F(RezurDimensionConvert, TextsByTypeAndTheirToleranceSettings) {
  // A value with upper and lower tolerance texts: shown although the entry has none.
  numeric(7, {value(0, 0, 0)});
  // The leading marks set the role of a text: none for the value (1), [^] for the upper tolerance
  // (2) and [V] for the lower one (3).
  w.texts.main = {main_text("10", 3.5, 0), main_text("[^]+0.1", 2.5, 2), main_text("[V]-0.2", 2.5, -2)};
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  ASSERT_EQ(d->ntext, 3);
  EXPECT_EQ(d->text[0]->text_type, 1);
  EXPECT_EQ(d->text[1]->text_type, 2);
  EXPECT_EQ(d->text[2]->text_type, 3);
  EXPECT_EQ(d->appearance->first_value->tolerance_show, 'y');
  EXPECT_EQ(d->appearance->dual_value, nullptr);
  free_dimension2(&d);
  // The list holds owning pointers, so it must be emptied before new texts are assigned to it.
  free_dimension_texts_4x(&w.texts);
  // A secondary value and its plus/minus: a dual block from the texts, type 13 with 5.
  numeric(7, {value(0, 0, 0)});
  w.texts.main = {main_text("[S]25.4", 3.5, 0), main_text("@0.1", 3.5, 0)};
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  ASSERT_EQ(d->ntext, 2);
  EXPECT_EQ(d->text[0]->text_type, 12);
  EXPECT_EQ(d->text[1]->text_type, 13);
  const gco::dim2_value_block* dv = d->appearance->dual_value;
  ASSERT_NE(dv, nullptr);
  EXPECT_EQ(d->appearance->dual_mode_display, 1);
  EXPECT_EQ(dv->tolerance_show, 'y');
  EXPECT_EQ(dv->tolerance_type, 5);
  // The precision equals the 2 set in the value entry, not the single decimal written in 25.4.
  EXPECT_EQ(dv->linear_precision, 2);
  ASSERT_NE(d->dual_lower_tol_value, nullptr);
  // The dual tolerance array exists but holds zero; the 0.1 of the text is not turned into a
  // number.
  EXPECT_DOUBLE_EQ(d->dual_lower_tol_value[0], 0.0);
}

TEST_F(RezurDimensionConvert, KwqToleranceTextHeightAndMergedPlusMinus) {
  read_options.kwq = 1;
  // The factor is read from the environment during the conversion, so it has to be set before the
  // call.
  setenv("QVL_RESET_TOL_HGT", "0.5", 1);
  numeric(7, {value(1, 0.1, 0.1)});
  w.texts.main = {main_text("10", 4.0, 0), main_text("[^]+0.1", 2.5, 2), main_text("[V]-0.1", 2.5, -2)};
  ASSERT_EQ(dr_process_dimension_4x(&w, &d), 0);
  unsetenv("QVL_RESET_TOL_HGT");
  EXPECT_EQ(d->appearance->first_value->tolerance_type, 5);
  // The lower text goes; the upper one is half the value's height with '+' as code 132.
  ASSERT_EQ(d->ntext, 2);
  const gco::Gco_char_block2* u = d->text[1];
  EXPECT_EQ(u->text_type, 2);
  ASSERT_GE(u->nstxt, 1);
  // The expected height is taken from the converted value text, so the check tests the ratio; the
  // 2.5 given to the upper text no longer matters.
  const double h0 = d->text[0]->stxt[0]->params.height;
  EXPECT_DOUBLE_EQ(u->stxt[0]->params.height, 0.5 * h0);
  // The symbol may land in any of the sub-strings, so all of them are searched: code 43, the ASCII
  // plus, must be gone and 132 must be present.
  bool plus = false, merged = false;
  for (int s = 0; s < u->nstxt; ++s)
    for (int c = 0; c < u->stxt[s]->string->nchars; ++c) {
      plus |= u->stxt[s]->string->gco_chars[c] == 43;
      merged |= u->stxt[s]->string->gco_chars[c] == 132;
    }
  EXPECT_TRUE(merged);
  EXPECT_FALSE(plus);
}
