/*
 * Checks where the pass puts the texts of a dimension inside its extents box, and how it changes
 * their height, width and spacing on the way. A builder stores a record and, in most cases, a box,
 * and the checker compares the stored texts with places worked out from the box corner and the
 * character sizes. New places reach the stored record only if the pass counted a problem, so the
 * cases that expect a move also expect a report. Two helpers share the value and suffix layout and
 * take the same spacing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "framework/run_log.h"
#include "pmi/check/dim2_check.h"
#include "support/dim2_fixtures.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::fixture_block;
using dim2fx::pass_run;
using dim2fx::text_of;

constexpr int kSlot = 3;  // id 1021

gco::Gco_char_block2* text(const fixture_block& f, int t) { return f.dim(kSlot)->text[t]; }

// The value text's spacing fills the 5-high box: s = H / h, so the value text sits H - h
// above the box corner.
constexpr double kYoff = 5.0 - 3.5;

void value_and_suffix(fixture_block& f, double spacing, double box_height = 5.0) {
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // The value is narrower than the suffix, 2.5 against 3, so a run taken with the wrong width
  // shows: at spacing 1.2 it would end at 14.4 and not at 12.
  d->text[0]->stxt[0]->params.width = 2.5;
  d->text[0]->stxt[0]->params.inter_char_spacing = spacing;
  append_dim2_text(d, text_of(5, {code_stxt("MM")}, 30.0, 10.0));
  f.put(kSlot, d);
  dim2fx::add_box(f, kSlot, 0, 0, 40, box_height);
}

void expect_value_and_suffix(fixture_block& f, double spacing) {
  EXPECT_NEAR(text(f, 0)->origin[0], 0.0, 1e-12);
  EXPECT_NEAR(text(f, 0)->origin[1], kYoff, 1e-12);
  // Spacing 1.2 gives 12 and spacing 1.3 gives 13.
  const double x = spacing * 2.5 * 4;  // the run of the value's four characters
  EXPECT_NEAR(text(f, 1)->origin[0], x, 1e-12);
  EXPECT_NEAR(text(f, 1)->origin[1], kYoff, 1e-12);
  // A sub-text has an origin of its own, which must move along with that of its text.
  EXPECT_NEAR(text(f, 1)->stxt[0]->origin.x, x, 1e-12);
  EXPECT_NEAR(text(f, 1)->stxt[0]->origin.y, kYoff, 1e-12);
}

const char* const kHeightReport = "GCO_ID=3, - dim->text[0] height (3.500000) close to dim_extents height (5.000000)";

const std::vector<dim2fx::dim2_case> kCases = {
    {"value and suffix in a 40 x 5 box",
     [](fixture_block& f) { value_and_suffix(f, 1.2); },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_EQ(r.sum, 1);
       // This report is the counted problem that lets the new places be stored; a box 10 high does
       // not raise it.
       EXPECT_TRUE(dim2fx::reported_once(r, kHeightReport));
       EXPECT_NEAR(text(f, 0)->stxt[0]->params.line_spacing, 5.0 / 3.5, 1e-12);
       expect_value_and_suffix(f, 1.2);
     }},
    {"value spacing 1.0 becomes 1.3 before the layout",
     [](fixture_block& f) { value_and_suffix(f, 1.0); },
     [](fixture_block& f, const pass_run& r) {
       // Two problems are counted, the height against the box and the spacing.
       EXPECT_EQ(r.sum, 2);
       EXPECT_TRUE(dim2fx::reported_once(r, "GCO_ID=3, dim2->text[0]->stxt[0] - invalid inter_char_spacing (1.000000)"));
       // The suffix stands at 13, after a run at the repaired spacing. Laid out before the repair,
       // it would stand at 1.0 * 2.5 * 4 = 10.
       expect_value_and_suffix(f, 1.3);
     }},
    {"value and suffix in a 40 x 10 box, nothing counted",
     [](fixture_block& f) { value_and_suffix(f, 1.2, 10.0); },
     [](fixture_block& f, const pass_run& r) {
       // The layout makes no report of its own: without one the record keeps its places.
       EXPECT_EQ(r.sum, 0);
       // Exact comparison fits here, as 30 and 20 are the places the texts were built with and
       // nothing may have been added to them.
       EXPECT_EQ(text(f, 1)->origin[0], 30.0);
       EXPECT_EQ(text(f, 0)->origin[0], 20.0);
     }},
    {"upper and lower tolerance texts",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::sound_linear_dim();
       append_dim2_text(d, text_of(2, {code_stxt("+0.1")}, 30.0, 12.0));
       append_dim2_text(d, text_of(3, {code_stxt("-0.1")}, 30.0, 8.0));
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 40, 5);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.sum, 1);
       const double vx = 0.0, vy = kYoff, vh = 3.5, run = 1.3 * 3.0 * 4;
       // Tolerance texts shrink to 0.7 of the value's height, 2.45. The upper one starts at 1.5 +
       // 2.1 = 3.6, the lower one at 1.4 + 1.5 - 2.45 = 0.45. The lower one thus ends at 2.9,
       // which leaves 0.7 between them.
       const double h = 0.7 * 3.5;
       EXPECT_NEAR(text(f, 1)->origin[0], vx + run, 1e-12);
       EXPECT_NEAR(text(f, 1)->origin[1], vy + 0.6 * vh, 1e-12);
       EXPECT_NEAR(text(f, 2)->origin[0], vx + run, 1e-12);
       EXPECT_NEAR(text(f, 2)->origin[1], 0.4 * vh + vy - h, 1e-12);
       for (int t = 1; t <= 2; ++t) {
         EXPECT_NEAR(text(f, t)->stxt[0]->params.height, h, 1e-12);
         EXPECT_NEAR(text(f, t)->stxt[0]->params.width, 0.7 * 3.0, 1e-12);
         EXPECT_EQ(text(f, t)->stxt[0]->origin.y, text(f, t)->origin[1]);
       }
     }},
    {"prefix of two two-byte characters",
     [](fixture_block& f) {
       // The width expected below rests on the factor used when this variable is not set. It is
       // removed for the whole process and not put back, so later cases run without it too.
       unsetenv("QV_PREFIX_FAC");
       gco::dimension2* d = dim2fx::sound_linear_dim();
       // Four bytes make two characters. The log must show both counts, since the width goes by
       // the characters and the factor by their quotient.
       append_dim2_text(d, text_of(4, {dim2fx::utf8_bytes_stxt("\xC3\x98\xC3\x98")}, 5.0, 10.0));
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 40, 5);
     },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_EQ(r.sum, 1);
       EXPECT_NE(r.log.find("     :           tot_chars = 4\n     :    tot_chars_actual = 2\n"), std::string::npos);
       // q = 4 / 2: the factor 1.05 squared twice.
       const double width = 3.0 * 1.3 * std::pow(1.05, 4) * 2;
       EXPECT_NEAR(text(f, 0)->origin[0], width, 1e-12);
       EXPECT_NEAR(text(f, 0)->origin[1], kYoff, 1e-12);
       EXPECT_NEAR(text(f, 1)->origin[0], 0.0, 1e-12);
       EXPECT_NEAR(text(f, 1)->origin[1], kYoff, 1e-12);
     }},
    {"three-line note in a box 12 high",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::note_dim();
       gco::Gco_char_block2* t = text_of(0, {code_stxt("A", 1), code_stxt("B", 2), code_stxt("C", 3)});
       t->nlines = 3;
       // Three lines of 5 need 15 without any gap, more than the 12 the box has, so the height
       // must be cut.
       for (int s = 0; s < 3; ++s) t->stxt[s]->params.height = t->stxt[s]->params.width = 5.0;
       append_dim2_text(d, t);
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 50, 12);
     },
     [](fixture_block& f, const pass_run& r) {
       // Three lines and two gaps of half a height make four heights, so h = 12 / 4 = 3: the lines
       // take 9 and the gaps 3.
       const double s = 1.5, h = 12.0 / (3 + 2 * (s - 1));
       ASSERT_EQ(r.reports.size(), 3u);
       EXPECT_EQ(r.reports[0],
                 "<ERR-DIM2> : GCO_ID=3, text height (5.000000 x 3) inconsistent with dim extents (12.000000)");
       EXPECT_EQ(r.reports[1], util_format("<ERR-DIM2> : GCO_ID=3, text height changed from (5.000000) to (%f)", h));
       // The gap the new height leaves is half a height: below 1, the spacing stays.
       EXPECT_EQ(r.reports[2], "<ERR-DIM2> : GCO_ID=3, line_space changed (1.500000 0.500000) - check extents");
       for (int k = 0; k < 3; ++k) {
         EXPECT_NEAR(text(f, 0)->stxt[k]->params.height, h, 1e-12);
         // The width shrinks by the same factor as the height, 3 / 5, and both began at 5, so h
         // serves for both.
         EXPECT_NEAR(text(f, 0)->stxt[k]->params.width, h, 1e-12);
       }
       EXPECT_NE(r.log.find("     :        line_spacing = 1.500000\n"), std::string::npos);
     }},
    {"below text on the value text",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::sound_linear_dim();
       // Both texts get the angle, as the step down is measured square to the writing direction
       // and not along y.
       d->text[0]->params.base_angle = 0.3;
       append_dim2_text(d, text_of(10, {code_stxt("B")}));
       d->text[1]->params.base_angle = 0.3;
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0],
                 "<ERR-DIM2> : GCO_ID=3, dim2->text[1]->origin.xy same as text[use_val] - overlapping text");
       // One line, height times spacing, down along the text's direction.
       const double line = 3.5 * 1.5;
       EXPECT_NEAR(text(f, 1)->origin[0], 20.0 + std::sin(0.3) * line, 1e-12);
       EXPECT_NEAR(text(f, 1)->origin[1], 10.0 - std::cos(0.3) * line, 1e-12);
       EXPECT_EQ(text(f, 0)->origin[0], 20.0);
     }},
    {"texts 100 right of the box",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::sound_linear_dim();
       d->dim_type = 3;  // no text roles: nothing lays the texts out before
       d->text[0]->origin[0] = 110.0;
       d->text[0]->origin[1] = 2.0;
       append_dim2_text(d, text_of(0, {code_stxt("A")}, 115.0, 3.0));
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 10, 10);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 2u);
       EXPECT_EQ(r.reports[0],
                 "<ERR-DIM2> : GCO_ID=3, text[] origin inconsistent with frame extents (xmin=110.000000, "
                 "ymin=2.000000)");
       // Both texts are set on the box corner instead of being shifted as a group: a common shift
       // would put the second one at (5, 1), clear of the first.
       EXPECT_EQ(text(f, 0)->origin[0], 0.0);
       EXPECT_EQ(text(f, 0)->origin[1], 0.0);
       // Now on the value text, the second text goes one line down.
       EXPECT_EQ(r.reports[1],
                 "<ERR-DIM2> : GCO_ID=3, dim2->text[1]->origin.xy same as text[use_val] - overlapping text");
       EXPECT_EQ(text(f, 1)->origin[0], 0.0);
       EXPECT_NEAR(text(f, 1)->origin[1], -3.5 * 1.5, 1e-12);
     }},
    {"texts within 1.1 widths of the box",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::sound_linear_dim();
       d->dim_type = 3;
       // The limit is 1.1 * 3 = 3.3, so an offset of 3.2 counts as inside and nothing is reported
       // or moved.
       d->text[0]->origin[0] = 3.2;  // below 1.1 x 3
       d->text[0]->origin[1] = 2.0;
       append_dim2_text(d, text_of(0, {code_stxt("A")}, 5.0, 3.0));
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 10, 10);
     },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_EQ(r.sum, 0);
       EXPECT_EQ(text(f, 0)->origin[0], 3.2);
     }},
    {"roughness text of seven sub-texts",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::note_dim();
       d->dim_type = 14;
       gco::Gco_char_block2* t = text_of(0, {code_stxt("Ra3")}, 2.0, 1.0);
       for (int s = 1; s < 7; ++s) append_dim2_stxt(t, code_stxt("x"));
       // The flag is set for all seven sub-texts, though just the first is given a place.
       for (int s = 0; s < 7; ++s) t->stxt[s]->origin_in_use = 1;
       t->stxt[0]->origin = {2.0, 1.0};
       append_dim2_text(d, t);
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 20, 10);
     },
     [](fixture_block& f, const pass_run& r) {
       // The single text's sub-texts start at the box corner; the first moves right by
       // its characters but one.
       const double x = 0.0 + (3 - 1) * 3.0;
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0],
                 util_format("<ERR-DIM2> : GCO_ID=3 (Roughness), dim2->text[0]->origin.x (0.000000) shifted to (%f)", x));
       EXPECT_EQ(text(f, 0)->stxt[0]->origin.x, x);
       // The text's own origin follows its first sub-text, so the two do not drift apart.
       EXPECT_EQ(text(f, 0)->origin[0], x);
     }},
};

TEST(Dim2Placement, TextsFittedIntoTheExtents) { dim2fx::run_cases(kCases); }

}  // namespace
