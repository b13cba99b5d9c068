/*
 * Tests the consistency pass over the annotations of a block, and next to it the split of framed
 * texts and the origin modes of sub-texts. A table of broken records drives two tests: one
 * compares sum, report lines and repaired record with what is expected, the other sends the
 * records through a file and expects the same result. The other tests cover what the pass must
 * leave alone, how it counts, and damaged records. The pass repairs a working copy that replaces
 * the record only when something was counted, so after a run a test fetches the record again with
 * f.dim.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <functional>

#include "gco/attributes.h"
#include "gco/file_reader.h"
#include "gco/file_writer.h"
#include "gco/typed_attributes.h"
#include "pmi/check/dim2_check.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::codes_text;
using dim2fx::fixture_block;
using dim2fx::text_of;

constexpr int kSlot = 3;  // the annotation's slot; its id is 1021
constexpr double kPi = 3.14159265358979323846;

// Extents of a w x h box at the origin whose lower edge rises at angle a.
void tilted_extents(double a, double w, double h, double e[8]) {
  const double c = std::cos(a), s = std::sin(a);
  // The order is lower left, lower right, upper left, upper right, not a walk around the box.
  // Angle 0 with 10 x 5 gives (0, 0), (10, 0), (0, 5), (10, 5).
  const double p[4][2] = {{0, 0}, {w * c, w * s}, {-h * s, h * c}, {w * c - h * s, w * s + h * c}};
  for (int k = 0; k < 4; ++k) {
    e[2 * k] = p[k][0];
    e[2 * k + 1] = p[k][1];
  }
}

// The annotation tilted at angle a: its dimension line, symbols and text turned with it.
gco::dimension2* tilted_dim(double a) {
  // Symbol angles are in degrees while base_angle is in radians, hence the conversion: at 30
  // degrees the two arrows point to 210 and 30.
  gco::dimension2* d = dim2fx::sound_linear_dim();
  const double c = std::cos(a), s = std::sin(a);
  d->graphics[0]->dim_graphics.dim_line = {{0.0, 0.0}, {40.0 * c, 40.0 * s}};
  d->term_symbols[0]->position = {0.0, 0.0};
  d->term_symbols[0]->angle = 180.0 + a * 180.0 / kPi;
  d->term_symbols[1]->position = {40.0 * c, 40.0 * s};
  d->term_symbols[1]->angle = a * 180.0 / kPi;
  // The point (15, 2), 15 along the line and 2 above it, turned by a.
  d->text[0]->origin[0] = 15.0 * c - 2.0 * s;
  d->text[0]->origin[1] = 15.0 * s + 2.0 * c;
  d->text[0]->params.base_angle = a;
  return d;
}

// One row of the table. If count is not zero, it must equal the number of reports plus
// uncounted_lines. A row with count zero may still have a report, as the record without texts
// does.
struct broken_case {
  const char* name;
  std::function<void(fixture_block&)> build;  // puts the annotation into slot kSlot
  int count;                                   // the pass's sum
  int uncounted_lines;                         // count that carries no line (the rotation)
  std::vector<std::string> reports;            // one per "<ERR-DIM2> : " line, in order
  std::function<void(fixture_block&)> verify;
  bool file_form = true;  // a GCO file holds at most 15 characters of a font name
};

// Replaces the first text of d, which must have one; the old text is freed and t belongs to d
// afterwards. Returns d so that the call can be nested in f.put.
gco::dimension2* with_text(gco::dimension2* d, gco::Gco_char_block2* t) {
  free_dim2_texts(&d->text[0]);
  d->text[0] = t;
  return d;
}

// Built on first use and shared by both tests that walk it. The rows hold functions, not records,
// so each run starts from a newly built annotation.
const std::vector<broken_case>& broken_cases() {
  static const std::vector<broken_case> cases = {
      {"no texts",
       [](fixture_block& f) {
         // Invalidating sets the slot's id to -1 and is reported but not counted, so one line goes
         // with a sum of 0.
         gco::dimension2* d = dim2fx::sound_linear_dim();
         remove_dim2_text(d, 0);
         f.put(kSlot, d);
       },
       0, 0, {"GCO_ID=3, dim2->ntext = 0 - invalidating dimension"},
       [](fixture_block& f) { EXPECT_EQ(f.b.slots[kSlot].id, -1); }},
      {"extents edge at 30 degrees",
       [](fixture_block& f) {
         // Two counted problems have a line and the rotation has none, which makes 3 with one
         // uncounted.
         f.put(kSlot, tilted_dim(kPi / 6));
         double e[8];
         tilted_extents(kPi / 6, 10.0, 5.0, e);
         f.add_dim_extents(kSlot, e);
       },
       // The turned box is 5 high: the value text's spacing fills it (H / h), and placed
       // H - h above the corner the text leaves its absolute sub-text origin.
       3, 1,
       {"GCO_ID=3, - dim->text[0] height (3.500000) close to dim_extents height (5.000000)",
        "GCO_ID=3, dim2->text[0]->stxt[0]->origin_in_use changed to REL"},
       [](fixture_block& f) {
         const gco::dimension2* d = f.dim(kSlot);
         int index = -1;
         ASSERT_EQ(find_attr_by_code(&f.b, kSlot, 444446, &index), 0);
         double v[9];
         // Set to the room in v before the call and checked afterwards as the number of values
         // read.
         int n = 9;
         ASSERT_EQ(get_attr_doubles(&f.b, kSlot, index, &n, v), 0);
         ASSERT_EQ(n, 9);
         const double corners[8] = {0, 0, 10, 0, 0, 5, 10, 5};
         for (int k = 0; k < 8; ++k) EXPECT_NEAR(v[k], corners[k], 1e-9) << k;
         // The ninth value is the angle the annotation was turned by: -pi / 6, about -0.5236,
         // which undoes the tilt.
         EXPECT_NEAR(v[8], -0.5236, 1e-4);
         // The dimension line now runs along x, its arrows with it.
         const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
         EXPECT_NEAR(l.start.x, 0.0, 1e-9);
         EXPECT_NEAR(l.end.x, 40.0, 1e-9);
         EXPECT_NEAR(l.end.y, 0.0, 1e-9);
         EXPECT_NEAR(d->term_symbols[1]->position.x, 40.0, 1e-9);
         EXPECT_NEAR(d->term_symbols[1]->position.y, 0.0, 1e-9);
         // Adding 360 before the remainder lets 0 and 360 pass as the same direction.
         EXPECT_NEAR(std::fmod(d->term_symbols[1]->angle + 360.0, 360.0), 0.0, 1e-6);
         EXPECT_NEAR(d->term_symbols[0]->angle, 180.0, 1e-6);
         EXPECT_EQ(d->text[0]->params.base_angle, 0.0);
         // The single text sits at the box's left edge, one gap above its corner.
         EXPECT_EQ(d->text[0]->stxt[0]->origin_in_use, 0);
         // The spacing is chosen so that text height times spacing fills the box: 3.5 * (5 / 3.5)
         // = 5. The gap is then 5 - 3.5 = 1.5, which is the y expected for the text.
         EXPECT_NEAR(d->text[0]->stxt[0]->params.line_spacing, 5.0 / 3.5, 1e-9);
         EXPECT_NEAR(d->text[0]->origin[0], 0.0, 1e-9);
         EXPECT_NEAR(d->text[0]->origin[1], 5.0 - 3.5, 1e-9);
       }},
      {"extents tilted by 0.0005 rad",
       [](fixture_block& f) {
         f.put(kSlot, dim2fx::sound_linear_dim());
         // The value text is placed one gap, (1.5 - 1) 3.5, above the corner: at (0, 0).
         double e[8];
         // Over a width of 10 this angle lifts the far corner by only about 0.005. The pass takes
         // such a box as level, so no rotation attribute may appear.
         tilted_extents(0.0005, 10.0, 10.0, e);
         for (int k = 0; k < 4; ++k) e[2 * k + 1] -= 1.75;
         f.add_dim_extents(kSlot, e);
       },
       0, 0, {},
       [](fixture_block& f) {
         int index = -1;
         EXPECT_EQ(find_attr_by_code(&f.b, kSlot, 444446, &index), -1);
         // Still the x from the fixture: the pass counts nothing here, so its own placement of the
         // text does not reach the record.
         EXPECT_EQ(f.dim(kSlot)->text[0]->origin[0], 20.0);
       }},
      {"absolute text outside the extents",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         d->text[0]->stxt[0]->origin_in_use = 1;
         // Far outside the box, which spans 0..10 in x and -1.75..8.25 in y.
         d->text[0]->stxt[0]->origin = {50.0, 50.0};
         f.put(kSlot, d);
         // 10 high, its corner one gap (1.75) below where the value text is placed.
         const double e[8] = {0, -1.75, 10, -1.75, 0, 8.25, 10, 8.25};
         f.add_dim_extents(kSlot, e);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->stxt[0]->origin.xy outside dim_extents"},
       [](fixture_block& f) {
         const gco::Gco_char_block2* t = f.dim(kSlot)->text[0];
         // The sub-text is brought to the place of its text: the left edge 0, and the lower edge
         // -1.75 plus the gap 1.75. It stays absolute, unlike the sub-text in the 30 degree row.
         EXPECT_EQ(t->stxt[0]->origin.x, 0.0);
         EXPECT_EQ(t->stxt[0]->origin.y, 0.0);
         EXPECT_EQ(t->stxt[0]->origin_in_use, 1);
         EXPECT_EQ(t->origin[0], 0.0);
         EXPECT_EQ(t->origin[1], 0.0);
       }},
      {"tolerance_show x with two values",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         // The report prints the character as a number, and 'x' is 120.
         d->appearance->first_value->tolerance_show = 'x';
         d->appearance->first_value->tolerance_type = 5;
         delete[] d->value;
         delete[] d->lower_tol_value;
         delete[] d->upper_tol_value;
         // The count and the three arrays change together, because each array must hold nvals
         // entries.
         d->nvals = 2;
         d->value = new double[2]{12.5, 12.5};
         d->lower_tol_value = new double[2]{-0.1, 0.0};
         d->upper_tol_value = new double[2]{0.1, 0.0};
         f.put(kSlot, d);
       },
       2, 0,
       {"GCO_ID=3, dim2->dim_type = 0, tolerance_show '120' invalid",
        "GCO_ID=3, dim2->dim_type = 0, tolerance set, but no tol stxt"},
       [](fixture_block& f) {
         const gco::dimension2* d = f.dim(kSlot);
         // With tolerance values present the flag becomes 'y'. That in turn makes the absent
         // tolerance text a second problem, which is repaired by building one from -0.1 and 0.1.
         EXPECT_EQ(d->appearance->first_value->tolerance_show, 'y');
         ASSERT_EQ(d->ntext, 2);
         EXPECT_EQ(d->text[1]->text_type, 2);
         // The literal is split because a hex escape takes every hex digit that follows; in one
         // piece it would swallow the 0.
         EXPECT_EQ(codes_text(d, 1, 0), "\x84" "0.1");
       }},
      {"tolerance_show x without values",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         d->appearance->first_value->tolerance_show = 'x';
         // Without values there is nothing to build a tolerance from, so the flag is reported but
         // keeps its 'x'.
         d->nvals = 0;
         f.put(kSlot, d);
       },
       2, 0,
       {"GCO_ID=3, dim2->nvals = 0 (should always be set for a true dim)",
        "GCO_ID=3, dim2->dim_type = 0, tolerance_show '120' invalid"},
       [](fixture_block& f) { EXPECT_EQ(f.dim(kSlot)->appearance->first_value->tolerance_show, 'x'); }},
      {"tolerance_type 16",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         d->appearance->first_value->tolerance_show = 'y';
         d->appearance->first_value->tolerance_type = 16;
         // A tolerance text is present, so the invalid type remains the only problem.
         append_dim2_text(d, text_of(2, {code_stxt("+0.1")}, 40.0, 10.0));
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->dim_type = 0, tolerance_type=16 (invalid type)"},
       [](fixture_block& f) { EXPECT_EQ(f.dim(kSlot)->appearance->first_value->tolerance_type, 5); }},
      {"character spacing 2.0 and line spacing 1.0",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         // The character spacing of 2.0 is brought to 1.3 without a report; only the line spacing
         // counts. The next row shows that a character spacing of 1.0 is reported.
         d->text[0]->stxt[0]->params.inter_char_spacing = 2.0;
         d->text[0]->stxt[0]->params.line_spacing = 1.0;
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->stxt[0] - invalid line_spacing (1.000000)"},
       [](fixture_block& f) {
         const gco::stxt_params& p = f.dim(kSlot)->text[0]->stxt[0]->params;
         EXPECT_EQ(p.inter_char_spacing, 1.3);
         EXPECT_EQ(p.line_spacing, 1.5);
       }},
      {"character spacing 1.0",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         d->text[0]->stxt[0]->params.inter_char_spacing = 1.0;
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->stxt[0] - invalid inter_char_spacing (1.000000)"},
       [](fixture_block& f) { EXPECT_EQ(f.dim(kSlot)->text[0]->stxt[0]->params.inter_char_spacing, 1.3); }},
      {"line spacing 0.4",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         // A spacing of 0.4 ends as 1.4, not as the 1.5 that a spacing of 1.0 is set to.
         d->text[0]->stxt[0]->params.line_spacing = 0.4;
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->stxt[0] - invalid line_spacing (0.400000)"},
       [](fixture_block& f) { EXPECT_DOUBLE_EQ(f.dim(kSlot)->text[0]->stxt[0]->params.line_spacing, 1.4); }},
      {"font name of 16 bytes without its end",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         // Fills all 16 bytes of the name and leaves no room for the end mark; the longer literal
         // keeps the copy inside its source. The repair keeps 15 characters and ends the string.
         std::memcpy(d->text[0]->stxt[0]->params.font_name, "ABCDEFGHIJKLMNOPQRST", 16);
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->stxt[0]->params.font_name(ABCDEFGHIJKLMNOP) - invalid length (max=16)"},
       [](fixture_block& f) { EXPECT_STREQ(f.dim(kSlot)->text[0]->stxt[0]->params.font_name, "ABCDEFGHIJKLMNO"); },
       false},
      {"sub-texts on lines 1, 3, 2",
       [](fixture_block& f) {
         // Each letter stands for the line it is on, so after sorting sub-text s must hold 'A' + s
         // on line s + 1.
         gco::Gco_char_block2* t = text_of(1, {code_stxt("A", 1), code_stxt("C", 3), code_stxt("B", 2)});
         t->nlines = 3;
         f.put(kSlot, with_text(dim2fx::sound_linear_dim(), t));
       },
       // One value text of three lines against one text counted.
       2, 0,
       {"GCO_ID=3, tot_lines mis-match (1 3) - check extents",
        "GCO_ID=3, dim2->text[0]->stxt[2]->nline < prev stxt (should be in ascending order)"},
       [](fixture_block& f) {
         const gco::dimension2* d = f.dim(kSlot);
         for (int s = 0; s < 3; ++s) {
           EXPECT_EQ(codes_text(d, 0, s), std::string(1, static_cast<char>('A' + s)));
           EXPECT_EQ(d->text[0]->stxt[s]->nline, s + 1);
         }
         EXPECT_EQ(d->text[0]->nlines, 3);
       }},
      {"sub-texts on lines 1, 4",
       [](fixture_block& f) {
         gco::Gco_char_block2* t = text_of(1, {code_stxt("A", 1), code_stxt("B", 4)});
         t->nlines = 2;
         f.put(kSlot, with_text(dim2fx::sound_linear_dim(), t));
       },
       4, 0,
       {"GCO_ID=3, dim2->text[0]->stxt[1]->nline (4) inconsistent with nlines (2)",
        "GCO_ID=3, tot_lines mis-match (1 4) - check extents",
        "GCO_ID=3, dim2->text[0]->stxt[1]->nline not consecutive with prev stxt[0]",
        "GCO_ID=3, dim2->text[0]->stxt[]->nline inconsistent with nlines"},
       [](fixture_block& f) {
         const gco::Gco_char_block2* t = f.dim(kSlot)->text[0];
         EXPECT_EQ(t->stxt[0]->nline, 1);
         EXPECT_EQ(t->stxt[1]->nline, 2);
         EXPECT_EQ(t->nlines, 2);
       }},
      {"line feed inside a sub-text",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         const int32_t codes[] = {'A', 'B', 10, 'C', 'D'};
         set_stxt_codes(d->text[0]->stxt[0], 5, codes);
         // The split is not reported, so the zero line count is the problem that brings it into
         // the block. The count is first set to 1 and ends as 2 after the split.
         d->text[0]->nlines = 0;
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->nlines = 0, changed to 1"},
       [](fixture_block& f) {
         const gco::dimension2* d = f.dim(kSlot);
         ASSERT_EQ(d->text[0]->nstxt, 2);
         EXPECT_EQ(codes_text(d, 0, 0), "AB");
         EXPECT_EQ(codes_text(d, 0, 1), "CD");
         EXPECT_EQ(d->text[0]->stxt[0]->nline, 1);
         EXPECT_EQ(d->text[0]->stxt[1]->nline, 2);
         EXPECT_EQ(d->text[0]->nlines, 2);
       }},
      {"negative character code",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         // A code read as a signed byte: -80 + 256 = 176.
         const int32_t codes[] = {'1', '2', -80};
         set_stxt_codes(d->text[0]->stxt[0], 3, codes);
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->text[0]->stxt[0]->string->gco_chars[2] < 0"},
       [](fixture_block& f) { EXPECT_EQ(f.dim(kSlot)->text[0]->stxt[0]->string->gco_chars[2], 176); }},
      {"prefixes R and M around the value",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         remove_dim2_text(d, 0);
         append_dim2_text(d, text_of(4, {code_stxt("R")}, 10.0, 10.0));
         append_dim2_text(d, text_of(1, {code_stxt("12.5")}));
         append_dim2_text(d, text_of(4, {code_stxt("M")}, 15.0, 10.0));
         d->graphics[0]->colour = 7;  // the problem that lets the merge reach the block
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, dim2->graphics->colour (7) different from text colour (5) ??"},
       [](fixture_block& f) {
         const gco::dimension2* d = f.dim(kSlot);
         // The second prefix is joined to the first, and its own text stays in the list with a
         // blank, so the text indexes do not move.
         EXPECT_EQ(codes_text(d, 0, 0), "RM");
         EXPECT_EQ(codes_text(d, 2, 0), " ");
         EXPECT_EQ(d->graphics[0]->colour, 5);
       }},
      {"only a simple text",
       [](fixture_block& f) {
         gco::dimension2* d = dim2fx::sound_linear_dim();
         d->text[0]->text_type = 0;
         f.put(kSlot, d);
       },
       1, 0, {"GCO_ID=3, - ONE dim2->text[]->text_type should always be set to VALUE for a true dim"},
       [](fixture_block& f) { EXPECT_EQ(f.dim(kSlot)->text[0]->text_type, 1); }},
  };
  return cases;
}

TEST(Dim2ConsistencyPass, BrokenFixturesAreReportedOnceEachAndRepaired) {
  for (const broken_case& bc : broken_cases()) {
    SCOPED_TRACE(bc.name);
    // A new block for each row, so no repair carries over to the next one.
    fixture_block f(5);
    bc.build(f);
    const dim2fx::pass_run r = dim2fx::run_pass(f.b);
    EXPECT_EQ(r.sum, bc.count);
    // Must stop the test on a mismatch, because the loop below indexes both lists by the expected
    // size.
    ASSERT_EQ(r.reports.size(), bc.reports.size()) << r.log;
    for (size_t k = 0; k < bc.reports.size(); ++k) EXPECT_EQ(r.reports[k], "<ERR-DIM2> : " + bc.reports[k]);
    if (bc.count != 0) {
      EXPECT_EQ(static_cast<int>(r.reports.size()) + bc.uncounted_lines, bc.count);
    }
    // Messages name the slot index, never the slot's id.
    EXPECT_EQ(r.log.find("1021"), std::string::npos);
    bc.verify(f);
  }
}

TEST(Dim2ConsistencyPass, SoundFixtureReportsNothing) {
  fixture_block f(5);
  f.put(kSlot, dim2fx::sound_linear_dim());
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  EXPECT_EQ(r.sum, 0);
  EXPECT_TRUE(r.reports.empty()) << r.log;
  // The annotation is announced even when nothing is wrong; only the line about modifications must
  // be missing.
  EXPECT_NE(r.log.find("INFO : Preprocessing dim2 id 3\n"), std::string::npos);
  EXPECT_EQ(r.log.find("mods made"), std::string::npos);
}

// Silent repairs (the single-text placement inside the extents, a character spacing of 2.0
// clamped, a line feed split) stay in the working copy when nothing is reported.
TEST(Dim2ConsistencyPass, CountZeroKeepsTheRecordAsItWas) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  d->text[0]->stxt[0]->params.inter_char_spacing = 2.0;
  // A line feed is split without a report, so this record has several silent repairs and no
  // counted problem.
  const int32_t codes[] = {'A', 10, 'B'};
  set_stxt_codes(d->text[0]->stxt[0], 3, codes);
  f.put(kSlot, d);
  // A box 10 high whose corner lies one gap, (1.5 - 1) 3.5, below the origin: the value
  // text is placed at (0, 0), where its absolute sub-text is.
  double e[8];
  tilted_extents(0.0005, 10.0, 10.0, e);
  for (int k = 0; k < 4; ++k) e[2 * k + 1] -= 1.75;
  f.add_dim_extents(kSlot, e);
  // Taken before the run, since the comparison afterwards is with the same object.
  const std::string before = dim2fx::dump_of(d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  EXPECT_EQ(r.sum, 0);
  // Compares pointers: the slot must still hold the very record that was put in, not an equal
  // copy.
  EXPECT_EQ(f.dim(kSlot), d);
  EXPECT_EQ(dim2fx::dump_of(f.dim(kSlot)), before);
  EXPECT_EQ(d->text[0]->stxt[0]->params.inter_char_spacing, 2.0);
}

TEST(Dim2ConsistencyPass, ACountedProblemBringsEverySilentRepairAlong) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  d->text[0]->stxt[0]->params.inter_char_spacing = 2.0;
  // The one counted problem; it takes the silent repair of the character spacing into the block
  // with it.
  d->text[0]->params.mirror = 0;
  f.put(kSlot, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  EXPECT_EQ(r.sum, 1);
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[0] - invalid mirror (0, '')");
  EXPECT_NE(r.log.find("INFO : 1 mods made to dim2 id 3\n"), std::string::npos);
  EXPECT_NE(r.log.find("     : dimension2 reset to altered dim2\n"), std::string::npos);
  // Fetched again because the slot now holds the altered copy; d must not be used after the run.
  const gco::dimension2* now = f.dim(kSlot);
  EXPECT_EQ(now->text[0]->params.mirror, 'n');
  EXPECT_EQ(now->text[0]->stxt[0]->params.inter_char_spacing, 1.3);
}

TEST(Dim2ConsistencyPass, RenderedAnnotationsAreNotTouched) {
  struct rendered {
    int dim_type, sub_type;
  };
  // Four combinations of the two type fields that each make the pass leave the annotation out.
  const rendered kinds[] = {{23, 0}, {24, 0}, {0, 99}, {0, -2}};
  fixture_block f(6);
  for (int i = 0; i < 4; ++i) {
    gco::dimension2* d = dim2fx::sound_linear_dim();
    d->dim_type = kinds[i].dim_type;
    d->sub_type = kinds[i].sub_type;
    remove_dim2_text(d, 0);  // would be invalidated were it taken
    f.put(i + 1, d);
  }
  std::vector<std::string> before;
  for (int i = 1; i <= 4; ++i) before.push_back(dim2fx::dump_of(f.dim(i)));
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  EXPECT_EQ(r.sum, 0);
  EXPECT_EQ(r.log.find("Preprocessing dim2"), std::string::npos);
  for (int i = 1; i <= 4; ++i) {
    // Slot i starts with this id; an annotation that was taken and invalidated would have -1.
    EXPECT_EQ(f.b.slots[i].id, dim2fx::kIdBase + 7 * i);
    EXPECT_EQ(dim2fx::dump_of(f.dim(i)), before[static_cast<size_t>(i - 1)]);
  }
}

TEST(Dim2ConsistencyPass, BannerOnceAndSumOverAnnotations) {
  fixture_block f(6);
  gco::dimension2* a = dim2fx::sound_linear_dim();
  // One problem in each of two annotations, with empty slots between them: the sum of 2 shows that
  // the counts are added up over the block.
  a->text[0]->text_type = 0;
  f.put(1, a);
  gco::dimension2* b = dim2fx::sound_linear_dim();
  b->graphics[0]->colour = 9;
  b->nsymbols = 2;
  f.put(4, b);
  add_tag_attr(&f.b, 4, "DIM-B");
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  EXPECT_EQ(r.sum, 2);
  EXPECT_NE(r.log.find("INFO : Preprocessing dim2 id 4 'DIM-B'\n"), std::string::npos);
  const std::string banner = "* Dim consistency check - Version 20141120   *\n";
  size_t n = 0;
  for (size_t p = r.log.find(banner); p != std::string::npos; p = r.log.find(banner, p + 1)) ++n;
  // At most one, not exactly one: the banner comes once per process, and an earlier test may
  // already have brought it out.
  EXPECT_LE(n, 1u);
  const dim2fx::pass_run again = dim2fx::run_pass(f.b);
  EXPECT_EQ(again.log.find(banner), std::string::npos);
}

// The copy holds no list for a negative count; the record's own count is still reported.
TEST(Dim2ConsistencyCheck, NegativeSymbolCountIsReported) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // The symbols are freed while the count is still right; with -1 nothing could find them any
  // more.
  for (int k = 0; k < d->nsymbols; ++k) delete d->term_symbols[k];
  delete[] d->term_symbols;
  d->term_symbols = nullptr;
  d->nsymbols = -1;
  // The dimension line must not refer to symbols that no longer exist.
  d->graphics[0]->nsymbols = 0;
  f.put(kSlot, d);
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  // Two problems: the negative count itself, and a dimension line without arrows.
  EXPECT_EQ(check_dim2_consistency(&f.b, kSlot), 2);
  EXPECT_TRUE(log.has("<ERR-DIM2> : GCO_ID=3, dim2->nsymbols < 0\n"));
  // Taken as none, the dimension line gets its two arrows.
  EXPECT_TRUE(log.has("<ERR-DIM2> : GCO_ID=3, dim2 has leader/dim_lines, but no symbols (arrows)\n"));
  EXPECT_EQ(f.dim(kSlot)->nsymbols, 2);
}

gco::dim2_frame* rectangular_frame() {
  gco::dim2_frame* fr = new gco::dim2_frame();
  fr->type = 0;
  return fr;
}

// Framed, framed, unframed, unframed lines: the framed run becomes a text of its own,
// raised above the two unframed lines (2H + G) by one more gap G for its frame.
TEST(Dim2FramedSplit, FramedRunsBecomeTextsOfTheirOwn) {
  fixture_block f(5);
  gco::Gco_char_block2* t =
      text_of(0, {code_stxt("F1", 1), code_stxt("F2", 2), code_stxt("U3", 3), code_stxt("U4", 4)});
  t->nlines = 4;
  t->stxt[0]->frame = rectangular_frame();
  t->stxt[1]->frame = rectangular_frame();
  // An angle other than zero shows that both new texts take over the parameters of the old one.
  t->params.base_angle = 0.25;
  f.put(kSlot, with_text(dim2fx::sound_linear_dim(), t));
  testsupport::run_log_capture log;
  progress_log.debug = 1;
  ASSERT_EQ(split_framed_text(&f.b, kSlot), 1);
  EXPECT_TRUE(log.has("INFO : Creating 2 text from 4 stxt\n"));
  const gco::dimension2* d = f.dim(kSlot);
  ASSERT_EQ(d->ntext, 2);
  const double H = 3.5, G = 1.5 * H - H;
  const char* names[2][2] = {{"F1", "F2"}, {"U3", "U4"}};
  for (int k = 0; k < 2; ++k) {
    const gco::Gco_char_block2* x = d->text[k];
    ASSERT_EQ(x->nstxt, 2);
    EXPECT_EQ(x->nlines, 2);
    EXPECT_EQ(x->text_type, 0);
    // The frames stay with their sub-texts and are not moved up to the new text.
    EXPECT_EQ(x->frame, nullptr);
    EXPECT_EQ(x->params.base_angle, 0.25);
    EXPECT_EQ(x->origin[0], 20.0);
    for (int s = 0; s < 2; ++s) {
      EXPECT_EQ(codes_text(d, k, s), names[k][s]);
      EXPECT_EQ(x->stxt[s]->nline, s + 1);
    }
  }
  // With H = 3.5 and G = 1.75 this is 10 + 7 + 3.5 = 20.5: 2H + G for the two lines below and G
  // for the frame. The unframed text keeps the old origin.
  EXPECT_NEAR(d->text[0]->origin[1], 10.0 + 2 * H + 2 * G, 1e-12);
  EXPECT_EQ(d->text[1]->origin[1], 10.0);
  ASSERT_NE(d->text[0]->stxt[0]->frame, nullptr);
  // The values are the dimension's own data; the rebuilt record keeps them.
  ASSERT_EQ(d->nvals, 1);
  EXPECT_EQ(d->value[0], 12.5);
  ASSERT_EQ(d->ngraphics, 1);
  EXPECT_EQ(d->nsymbols, 2);
}

TEST(Dim2FramedSplit, NothingToSplit) {
  struct layout {
    const char* name;
    std::vector<int> framed;  // frame type per line, -9 none
    int ntext;
  };
  // A split needs a single text with both framed and unframed lines. Types 0 and 12 both count as
  // framed and so form one run, type 7 does not count, and a second text rules the split out even
  // when the first one is mixed.
  const layout cases[] = {
      {"all framed", {0, 12, 0}, 1}, {"none framed", {-9, -9, -9}, 1}, {"other frame kinds", {7, -9, -9}, 1},
      {"two texts", {0, -9}, 2},
  };
  for (const layout& c : cases) {
    SCOPED_TRACE(c.name);
    fixture_block f(5);
    gco::Gco_char_block2* t = text_of(0, {});
    for (size_t k = 0; k < c.framed.size(); ++k) {
      gco::stxt* s = code_stxt("X", static_cast<int>(k) + 1);
      if (c.framed[k] != -9) {
        s->frame = rectangular_frame();
        s->frame->type = c.framed[k];
      }
      append_dim2_stxt(t, s);
    }
    t->nlines = static_cast<int>(c.framed.size());
    gco::dimension2* d = with_text(dim2fx::sound_linear_dim(), t);
    if (c.ntext == 2) append_dim2_text(d, text_of(0, {code_stxt("Y")}));
    f.put(kSlot, d);
    EXPECT_EQ(split_framed_text(&f.b, kSlot), 0);
    // The same pointer shows that the record was not rebuilt.
    EXPECT_EQ(f.dim(kSlot), d);
  }
}

TEST(Dim2OriginModes, LowerMovesDownALineAndUpperBecomesRelative) {
  fixture_block f(5);
  gco::Gco_char_block2* t = text_of(0, {code_stxt("A", 1), code_stxt("B", 2), code_stxt("C", 1)});
  t->nlines = 2;
  // Mode 3 moves a sub-text one line down, from 2 to 3, and nlines grows with it. Mode 2 keeps its
  // line. Both end as relative, mode 0.
  t->stxt[1]->origin_in_use = 3;
  t->stxt[2]->origin_in_use = 2;
  f.put(kSlot, with_text(dim2fx::sound_linear_dim(), t));
  EXPECT_EQ(resolve_stxt_origin_modes(&f.b, kSlot), 0);
  // t can still be used here because this routine works on the record itself and not on a copy.
  EXPECT_EQ(t->stxt[1]->nline, 3);
  EXPECT_EQ(t->stxt[1]->origin_in_use, 0);
  EXPECT_EQ(t->nlines, 3);
  EXPECT_EQ(t->stxt[2]->nline, 1);
  EXPECT_EQ(t->stxt[2]->origin_in_use, 0);
  // Line numbers from a file stop at the int range.
  t->stxt[0]->nline = INT_MAX;
  t->stxt[0]->origin_in_use = 3;
  resolve_stxt_origin_modes(&f.b, kSlot);
  EXPECT_EQ(t->stxt[0]->nline, INT_MAX);
  EXPECT_EQ(t->nlines, INT_MAX);
}

// A record read from a damaged file may hold null texts and sub-texts behind its counts.
TEST(Dim2ConsistencyPass, MissingEntriesAreDroppedNotFollowed) {
  fixture_block f(5);
  gco::dimension2* d = dim2fx::sound_linear_dim();
  gco::Gco_char_block2* t = d->text[0];
  append_dim2_stxt(t, code_stxt("X", 1));
  // Leaves a null entry at index 0 in front of X while the count still says 2.
  free_dim2_stxt(&t->stxt[0]);
  gco::Gco_char_block2** texts = new gco::Gco_char_block2*[2]{t, nullptr};
  // Only the old pointer array goes; t itself has moved into the new one.
  delete[] d->text;
  d->text = texts;
  d->ntext = 2;
  // A sure counted problem, so that the cleaned copy reaches the slot and can be looked at.
  d->graphics[0]->colour = 8;
  f.put(kSlot, d);
  const dim2fx::pass_run r = dim2fx::run_pass(f.b);
  // A lower limit, since only the wrong colour is certain to count here.
  EXPECT_GE(r.sum, 1);
  const gco::dimension2* w = f.dim(kSlot);
  ASSERT_EQ(w->ntext, 1);
  ASSERT_EQ(w->text[0]->nstxt, 1);
  EXPECT_EQ(codes_text(w, 0, 0), "X");
}

// Every fixture reads back from a GCO file to the same reports (the fuzz seeds are these
// files).
TEST(Dim2ConsistencyPass, FixturesReadBackFromGcoFilesGiveTheSameReports) {
  testsupport::scratch_dir dir;
  for (const broken_case& bc : broken_cases()) {
    // The unterminated font name cannot be stored in a file and would come back changed.
    if (!bc.file_form) continue;
    SCOPED_TRACE(bc.name);
    fixture_block f(5);
    bc.build(f);
    const std::string path = dir.file("fixture.gco");
    {
      testsupport::run_log_capture quiet;
      // Written before the direct run, because the pass repairs f.b in place and the file would
      // otherwise hold the repaired record.
      ASSERT_EQ(write_gco_file(path.c_str(), 0, f.b.slots, f.b.count), 0);
    }
    const dim2fx::pass_run direct = dim2fx::run_pass(f.b);
    gco_block read;
    {
      // The capture ends with this block, before run_pass collects the log of the second run.
      testsupport::run_log_capture quiet;
      ASSERT_EQ(read_gco_file(path.c_str(), &read), f.b.count);
    }
    const dim2fx::pass_run again = dim2fx::run_pass(read);
    EXPECT_EQ(again.sum, direct.sum);
    EXPECT_EQ(again.reports, direct.reports);
    // Unlike the fixture's block, this one is freed by hand, once per row.
    free_gco_block(&read);
  }
}

}  // namespace
