/*
 * Builds dimension objects by hand and checks how the pass and its single helpers report faults in
 * texts, line breaks, origins and angles, and repair them. Helper tests call one function directly
 * and release their object with free_dimension2. Pass tests hand the object to a fixture_block in
 * slot 3, call run_pass, and then read it back through f.dim(3), because the repairs are made to
 * the stored dimension. Where a test indexes the reports, their order is part of what is expected.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_extents.h"
#include "pmi/check/dim2_text_checks.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::codes_text;
using dim2fx::fixture_block;
using dim2fx::text_of;
using dim2fx::utf8_stxt;

const char* const kPosition = "\xE2\x8C\x96";  // U+2316

struct drafting_pair {
  double x, y;
};

TEST(Dim2TextChecks, CharacteristicNeedsASecondSubText) {
  gco::dimension2* d = create_dimension2(0);
  // The same symbol is stored twice, once with a tolerance sub-text after it and once alone; only
  // the first yields 0x2316. The third text has a single sub-text holding character codes, and
  // there the result is 151, the last special code in it.
  append_dim2_text(d, text_of(0, {utf8_stxt(kPosition), code_stxt("0.1")}));
  append_dim2_text(d, text_of(0, {utf8_stxt(kPosition)}));
  append_dim2_text(d, text_of(0, {code_stxt("x\x9A" "y\x97")}));  // codes 154 then 151
  EXPECT_EQ(get_stxt_characteristic(0, d, 0, 0), 0x2316);
  EXPECT_EQ(get_stxt_characteristic(0, d, 1, 0), 0);
  EXPECT_EQ(get_stxt_characteristic(0, d, 2, 0), 151);
  EXPECT_EQ(get_stxt_characteristic(0, d, 9, 0), 0);  // no such text
  free_dimension2(&d);
}

// The first sub-text takes 3 + 1 + 2 = 6 bytes, which fill two 4-byte ints, hence the 6 and 2 in
// the message. The returned count is 4, since a multi-byte sequence counts as one character.
TEST(Dim2TextChecks, CharactersCountedBySequence) {
  gco::dimension2* d = create_dimension2(0);
  // A 3-byte symbol, a lone 0xB1 (a one-byte special) and two ASCII digits.
  append_dim2_text(d, text_of(0, {utf8_stxt(std::string(kPosition) + "\xB1" "12"), code_stxt("abc")}));
  testsupport::run_log_capture log;
  // The capture already exists at this point, so the mismatch line logged by the count below ends
  // up in it.
  progress_log.debug = 1;
  EXPECT_EQ(count_stxt_chars(4, d, 0, 0), 4);
  EXPECT_TRUE(log.has("ERROR_???: (gco id=4), dim2->text[0]->stxt[0]->nchars mis-match (6 2)\n"));
  EXPECT_EQ(count_stxt_chars(4, d, 0, 1), 3);
  free_dimension2(&d);
}

// A GD&T text keeps its sub-texts in their order; the characteristic is listed with the
// text's summary.
TEST(Dim2TextChecks, CharacteristicTextIsNotReordered) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  d->dim_type = 5;
  // The fixture's own value text is released before its slot is overwritten, otherwise nothing
  // would point to it any more.
  free_dim2_texts(&d->text[0]);
  // The line numbers run 2 then 1 on purpose. For other texts this descending order would invite
  // the ascending-order report and a reordering, and both are checked to be absent below.
  d->text[0] = text_of(0, {utf8_stxt(kPosition, 2), code_stxt("0.1", 1)});
  d->text[0]->nlines = 2;
  f.put(3, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  // 8982 is 0x2316 in decimal, the symbol in kPosition.
  EXPECT_NE(r.log.find("     :      characteristic = 8982\n"), std::string::npos) << r.log;
  EXPECT_EQ(r.log.find("should be in ascending order"), std::string::npos);
  EXPECT_EQ(codes_text(f.dim(3), 0, 0), kPosition);
}

// The ints of a UTF-8 sub-text are packed bytes: a "\n" at a word boundary reads as code
// 10, and cutting the ints there would leave "abcd" without its end byte.
TEST(Dim2TextChecks, LineFeedSplitLeavesUtf8SubTextsWhole) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // The carriage return (13) splits this sub-text in two, so the value text grows by one line.
  const int32_t codes[] = {'A', 13, 'B'};
  set_stxt_codes(d->text[0]->stxt[0], 3, codes);
  gco::stxt* u = utf8_stxt("abcd\n", 2);
  // "abcd" fills the first int and the line feed sits alone in the second one. The assertion
  // proves the trap is really set before the pass runs.
  ASSERT_EQ(u->string->gco_chars[1], 10);
  append_dim2_stxt(d->text[0], u);
  d->text[0]->nlines = 2;
  // This colour accounts for one of the two reports summed below.
  d->graphics[0]->colour = 8;
  f.put(3, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  // The colour, and one value text of two lines against one text counted.
  EXPECT_EQ(r.sum, 2) << r.log;
  EXPECT_NE(r.log.find("<ERR-DIM2> : GCO_ID=3, tot_lines mis-match (1 2) - check extents\n"), std::string::npos);
  const gco::Gco_char_block2* t = f.dim(3)->text[0];
  ASSERT_EQ(t->nstxt, 3);
  EXPECT_EQ(codes_text(f.dim(3), 0, 0), "A");
  EXPECT_EQ(codes_text(f.dim(3), 0, 1), "B");
  EXPECT_EQ(codes_text(f.dim(3), 0, 2), "abcd\n");
  EXPECT_EQ(t->stxt[2]->nline, 3);
  EXPECT_EQ(t->nlines, 3);
}

TEST(Dim2TextChecks, SeveralLineFeedsGiveOneSubTextPerLine) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  const int32_t codes[] = {10, 'A', 10, 'B', 10};
  set_stxt_codes(d->text[0]->stxt[0], 5, codes);
  append_dim2_stxt(d->text[0], code_stxt("Z", 2));
  d->text[0]->nlines = 2;
  d->graphics[0]->colour = 8;
  f.put(3, d);
  dim2fx::run_pass(f.b);
  const gco::Gco_char_block2* t = f.dim(3)->text[0];
  const char* expect[] = {" ", "A", "B", " ", "Z"};
  ASSERT_EQ(t->nstxt, 5);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(codes_text(f.dim(3), 0, s), expect[s]) << s;
    EXPECT_EQ(t->stxt[s]->nline, s + 1) << s;
  }
  EXPECT_EQ(t->nlines, 5);
}

TEST(Dim2TextChecks, PrefixWithoutSubTextLosesNothing) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // This text has no sub-text at all, so there is no sub-text 0 to read from it. The second text
  // of the same type must still hold its "M" at index 2 after the pass.
  append_dim2_text(d, text_of(4, {}, 5.0, 10.0));
  append_dim2_text(d, text_of(4, {code_stxt("M")}, 15.0, 10.0));
  d->graphics[0]->colour = 8;
  f.put(3, d);
  dim2fx::run_pass(f.b);
  EXPECT_EQ(codes_text(f.dim(3), 2, 0), "M");
}

TEST(Dim2TextChecks, SizesFromAnEarlierTextAndJustificationsFromText0) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  gco::Gco_char_block2* t = text_of(2, {code_stxt("+0.1")}, 40.0, 10.0);
  // Height and vertical justification are both cleared in the second text. The pass fills them
  // from text 0, giving 3.5 and 'b', and reports the sub-text's height before the text's
  // justification.
  t->stxt[0]->params.height = 0.0;
  t->params.vjustification = 0;
  append_dim2_text(d, t);
  d->appearance->first_value->tolerance_show = 'y';
  d->appearance->first_value->tolerance_type = 5;
  f.put(3, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  ASSERT_EQ(r.reports.size(), 2u) << r.log;
  EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[1]->stxt[0] - invalid height (0.000000)");
  EXPECT_EQ(r.reports[1], "<ERR-DIM2> : GCO_ID=3, dim2->text[1] - invalid vjustification (0, '')");
  EXPECT_EQ(f.dim(3)->text[1]->stxt[0]->params.height, 3.5);
  EXPECT_EQ(f.dim(3)->text[1]->params.vjustification, 'b');
}

TEST(Dim2TextChecks, BaseAngleFromTheDimensionLine) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // The line rises 30 over a run of 30, so its angle is atan2(30, 30) = 0.785398, which must turn
  // up both in the report and in the base angle.
  d->graphics[0]->dim_graphics.dim_line = {{0.0, 0.0}, {30.0, 30.0}};
  d->text[0]->text_orientation = 1;
  d->text[0]->orientation_relative_to = 3;
  f.put(3, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  ASSERT_EQ(r.reports.size(), 1u) << r.log;
  EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[0], dim line (graphics 0) is at angle 0.785398");
  EXPECT_NEAR(f.dim(3)->text[0]->params.base_angle, 0.785398, 1e-6);
}

// A second text of the dimension: absolute sub-texts at the two points, text origin (x, y).
gco::dimension2* with_absolute_text(double x, double y, drafting_pair a, drafting_pair b) {
  gco::dimension2* d = dim2fx::sound_linear_dim();
  gco::Gco_char_block2* t = text_of(0, {code_stxt("A", 1), code_stxt("B", 1)}, x, y);
  // A value of 1 marks the sub-text origin as absolute; the pass writes 0 when it changes one to
  // relative.
  for (int s = 0; s < 2; ++s) t->stxt[s]->origin_in_use = 1;
  t->stxt[0]->origin = {a.x, a.y};
  t->stxt[1]->origin = {b.x, b.y};
  append_dim2_text(d, t);
  return d;
}

TEST(Dim2TextChecks, AbsoluteOriginsAndOrientation) {
  // Each row builds its own dimension through make, because the pass alters it in place. The
  // reports are listed without their common prefix, and verify looks at the repaired dimension
  // afterwards.
  struct row {
    const char* name;
    std::function<gco::dimension2*()> make;
    bool extents;
    std::vector<std::string> reports;
    std::function<void(const gco::dimension2*)> verify;
  };
  const row rows[] = {
      {"text origin outside the box, its sub-texts inside",
       [] { return with_absolute_text(50.0, 50.0, {5.0, 2.0}, {5.0, 2.0}); }, true,
       {"GCO_ID=3, dim2->text[1]->origin outside dim extents box??",
        "GCO_ID=3, ABS ORIGIN - no change, Overwrite of dim2->text[1]->stxt[1]->origin and prev stxt"},
       [](const gco::dimension2* d) {
         // The text origin (50, 50) lies outside the 10 by 6 box while both sub-texts sit at (5,
         // 2) inside it, so the text is brought to their position.
         EXPECT_EQ(d->text[1]->origin[0], 5.0);
         EXPECT_EQ(d->text[1]->origin[1], 2.0);
       }},
      {"text and sub-texts outside the box",
       [] { return with_absolute_text(50.0, 50.0, {60.0, 2.0}, {0.0, 0.0}); }, true,
       {"GCO_ID=3, dim2->text[1]->stxt[0]->origin.xy outside dim_extents",
        "GCO_ID=3, ABS ORIGIN, dim2->text[1]->stxt[0]->origin not set?? "},
       [](const gco::dimension2* d) {
         // Moved onto the box corner (0, 0), where neither origin counts as set any more.
         EXPECT_EQ(d->text[1]->origin[0], 0.0);
         EXPECT_EQ(d->text[1]->stxt[1]->origin.y, 0.0);
         // The sub-text stays absolute here although its origin is reported as not set; in the
         // next row, which has no box, the flag is cleared.
         EXPECT_EQ(d->text[1]->stxt[1]->origin_in_use, 1);
       }},
      {"absolute sub-texts without origins",
       [] { return with_absolute_text(30.0, 3.0, {0.0, 0.0}, {0.0, 0.0}); }, false,
       {"GCO_ID=3, ABS ORIGIN, dim2->text[1]->stxt[0]->origin not set?? ",
        "GCO_ID=3, dim2->text[1]->stxt[0]->origin_in_use changed to REL",
        "GCO_ID=3, dim2->text[1]->stxt[1]->origin_in_use changed to REL"},
       [](const gco::dimension2* d) {
         EXPECT_EQ(d->text[1]->stxt[0]->origin_in_use, 0);
         EXPECT_EQ(d->text[1]->stxt[1]->origin_in_use, 0);
       }},
      {"orientation only on a later text",
       [] {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         // With its diagonal cleared, the orient of text 0 counts as not set, and it ends up with
         // the off-diagonal terms of the later text.
         d->text[0]->orient[0][0] = d->text[0]->orient[1][1] = d->text[0]->orient[2][2] = 0.0;
         gco::Gco_char_block2* t = text_of(0, {code_stxt("B")}, 30.0, 10.0);
         t->orient[0][1] = 1.0;
         t->orient[1][0] = -1.0;
         append_dim2_text(d, t);
         return d;
       },
       false, {"GCO_ID=3, dim2->text[0]->orient not set", "GCO_ID=3, dim2->text[0]->orient not set"},
       [](const gco::dimension2* d) {
         EXPECT_EQ(d->text[0]->orient[0][1], 1.0);
         EXPECT_EQ(d->text[0]->orient[1][0], -1.0);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    fixture_block f(5);
    // An ordinate dimension has no text roles (no value text to lay the others out
    // around), and a box 6 high leaves the value height alone: only the absolute-origin
    // walk meets the box.
    gco::dimension2* d = r.make();
    d->dim_type = 8;
    f.put(3, d);
    if (r.extents) {
      // Four corners as x, y pairs: (0, 0), (10, 0), (0, 6) and (10, 6).
      const double e[8] = {0, 0, 10, 0, 0, 6, 10, 6};
      f.add_dim_extents(3, e);
    }
    const dim2fx::pass_run run = dim2fx::run_pass(f.b);
    // A wrong count ends the whole test here, so the loop below cannot index past the reports;
    // later rows are then not run.
    ASSERT_EQ(run.reports.size(), r.reports.size()) << run.log;
    for (size_t k = 0; k < r.reports.size(); ++k) EXPECT_EQ(run.reports[k], "<ERR-DIM2> : " + r.reports[k]);
    EXPECT_EQ(run.sum, static_cast<int>(r.reports.size()));
    r.verify(f.dim(3));
  }
}

TEST(Dim2Extents, SecondStoreReplacesTheValues) {
  fixture_block f(5);
  f.put(3, dim2fx::sound_linear_dim());
  const double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9}, b[9] = {9, 8, 7, 6, 5, 4, 3, 2, 1};
  EXPECT_EQ(set_dim_extents_rot_attr(&f.b, 3, a), 0);
  EXPECT_EQ(set_dim_extents_rot_attr(&f.b, 3, b), 0);
  const attributes* list = f.b.slots[3].attrs;
  ASSERT_EQ(list->count, 1);
  EXPECT_STREQ(list->items[0].name, "QV_ATTR_DIM_EXTENTS_ROT");
  EXPECT_EQ(list->items[0].flag, 'k');
  ASSERT_EQ(list->items[0].count, 9);
  // Had the second store added an attribute instead of replacing the first, the count would be 2
  // and item 0 would still hold the values of a.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(list->items[0].values[k].d, b[k]);
  EXPECT_EQ(set_dim_extents_rot_attr(&f.b, 7, a), -1);  // no such slot
}

TEST(Dim2Extents, TurnRefusedWhenTheBaseAngleDisagrees) {
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // The magnitudes 0.2 and 0.5 differ, so the call returns 0 and turns nothing: the dimension line
  // still ends at x = 40.
  d->text[0]->params.base_angle = 0.2;
  testsupport::run_log_capture log;
  EXPECT_EQ(rotate_dim2_by_angle(d, -0.5), 0);
  EXPECT_TRUE(log.has("INFO : dim2->base_angle (0.200000) differs in magnitude from rotate_angle supplied (-0.500000)\n"));
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.end.x, 40.0);
  // Absolute origins at (0, 0) stay; others turn with the text.
  d->text[0]->params.base_angle = 0.5;
  d->text[0]->stxt[0]->origin_in_use = 1;
  d->text[0]->stxt[0]->origin = {10.0, 0.0};
  EXPECT_EQ(rotate_dim2_by_angle(d, 0.5), 1);
  EXPECT_NEAR(d->text[0]->stxt[0]->origin.x, 10.0 * std::cos(0.5), 1e-12);
  EXPECT_NEAR(d->text[0]->stxt[0]->origin.y, 10.0 * std::sin(0.5), 1e-12);
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_line.end.y, 40.0 * std::sin(0.5), 1e-12);
  // The turn is now contained in the coordinates, so the base angle goes back to zero; keeping 0.5
  // would apply it twice.
  EXPECT_EQ(d->text[0]->params.base_angle, 0.0);
  free_dimension2(&d);
}

}  // namespace
