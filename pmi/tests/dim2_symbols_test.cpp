/*
 * Checks how the pass gives arrows to lines that have none, attaches loose symbols to a graphic,
 * and cuts a leader back to the frame it starts in. The table cases send a stored record through
 * the whole pass and then look at the symbols and at the index lists by which graphics refer to
 * them. Those two sides must agree, so most cases check both. The last test calls the trim
 * directly on records it owns and frees itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_symbols.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::fixture_block;
using dim2fx::pass_run;
using dim2fx::text_of;

constexpr int kSlot = 3;  // id 1021
constexpr double kPi = 3.14159265358979323846;

// atan2 copes with upright lines and gives degrees from -180 to 180. The checks add 180 for a
// reversed arrow without bringing the sum back into that range.
double deg(double dx, double dy) { return std::atan2(dy, dx) * 180.0 / kPi; }

// The sound dimension without symbols, its line from (x0, y0) to (x1, y1).
gco::dimension2* bare_dim(double x0, double y0, double x1, double y1) {
  gco::dimension2* d = dim2fx::sound_linear_dim();
  // The symbols are deleted one by one, then the array that held them. Pointer and count must be
  // cleared afterwards, or whatever walks the list next would read freed memory.
  for (int k = 0; k < d->nsymbols; ++k) delete d->term_symbols[k];
  delete[] d->term_symbols;
  d->term_symbols = nullptr;
  d->nsymbols = 0;
  gco::graphics* g = d->graphics[0];
  // The graphic holds indices into the symbol list just emptied, so its own list has to go as
  // well.
  delete[] g->term_symbols;
  g->term_symbols = nullptr;
  g->nsymbols = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return d;
}

// A made arrow: at (x, y) pointing along angle (degrees), a third of the text height.
void expect_arrow(const gco::dimension2* d, int i, double x, double y, double angle, int location) {
  SCOPED_TRACE(i);
  // Stops this helper before it reads past the symbol list when fewer arrows were made than
  // expected.
  ASSERT_LT(i, d->nsymbols);
  const gco::dim2_symbol* s = d->term_symbols[i];
  EXPECT_NEAR(s->position.x, x, 1e-12);
  EXPECT_NEAR(s->position.y, y, 1e-12);
  EXPECT_NEAR(s->angle, angle, 1e-9);
  // For made arrows, 1 goes with the start of the line and 2 with its end.
  EXPECT_EQ(s->location, location);
  EXPECT_EQ(s->type, 1);
  EXPECT_EQ(s->sub_type, 2);
  EXPECT_NEAR(s->length, 3.5 / 3.0, 1e-12);
  EXPECT_NEAR(s->diam, 3.5 / 3.0, 1e-12);
  EXPECT_EQ(s->colour, 5);
  EXPECT_EQ(s->line_width, -1.0);
  EXPECT_EQ(s->symbol_in, 0);
}

void expect_refs(const gco::graphics* g, std::vector<int> refs) {
  // The size is checked first and is fatal, so the loop cannot read past the graphic's list. An
  // empty refs asks for a graphic without symbols. The order of the indices counts too.
  ASSERT_EQ(g->nsymbols, static_cast<int>(refs.size()));
  for (size_t k = 0; k < refs.size(); ++k) EXPECT_EQ(g->term_symbols[k], refs[k]);
}

const char* const kNoSymbols = "GCO_ID=3, dim2 has leader/dim_lines, but no symbols (arrows)";

// A note whose text sits at (5, 5).
gco::dimension2* note_at_5_5() {
  gco::dimension2* d = dim2fx::note_dim();
  append_dim2_text(d, text_of(0, {code_stxt("A")}, 5.0, 5.0));
  return d;
}

const std::vector<dim2fx::dim2_case> kCases = {
    {"arrows on a slanted dimension line",
     [](fixture_block& f) { f.put(kSlot, bare_dim(1, 2, 7, 10)); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_TRUE(dim2fx::reported_once(r, kNoSymbols));
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->nsymbols, 2);
       // The direction (6, 8) gives about 53.13 degrees. The arrow at the start takes it as it is,
       // the one at the end takes 233.13, so the two point against each other.
       const double a = deg(6, 8);
       expect_arrow(d, 0, 1, 2, a, 1);
       expect_arrow(d, 1, 7, 10, a + 180.0, 2);
       expect_refs(d->graphics[0], {0, 1});
     }},
    {"arrows on two dimension lines",
     [](fixture_block& f) {
       gco::dimension2* d = bare_dim(0, 0, 10, 0);
       dim2fx::add_line(d, 0, 20, 0, 30, 0);
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       // The missing arrows are reported once for the record, not once a line, though four are
       // made.
       EXPECT_EQ(r.sum, 1);
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->nsymbols, 4);
       expect_arrow(d, 0, 0, 0, 0.0, 1);
       expect_arrow(d, 1, 10, 0, 180.0, 2);
       expect_arrow(d, 2, 20, 0, 0.0, 1);
       expect_arrow(d, 3, 30, 0, 180.0, 2);
       // New symbols are numbered in the order of the graphics, start before end, so the second
       // line gets 2 and 3.
       expect_refs(d->graphics[0], {0, 1});
       expect_refs(d->graphics[1], {2, 3});
     }},
    {"radius dimension",
     [](fixture_block& f) {
       gco::dimension2* d = bare_dim(4, 4, 10, -2);
       d->dim_type = 1;
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_TRUE(dim2fx::reported_once(r, kNoSymbols));
       const gco::dimension2* d = f.dim(kSlot);
       // A radius dimension gets one arrow, at the start of its line, where a linear one gets two.
       // Its angle is that of (6, -6), -45 degrees.
       ASSERT_EQ(d->nsymbols, 1);
       expect_arrow(d, 0, 4, 4, deg(6, -6), 1);
       expect_refs(d->graphics[0], {0});
     }},
    {"a 50-unit leader from the text",
     [](fixture_block& f) {
       gco::dimension2* d = note_at_5_5();
       // The leader starts at the text's origin, so its far end is the one to get the arrow, at
       // about (46.267, 33.232).
       dim2fx::add_line(d, 2, 5, 5, 5 + 50 * std::cos(0.6), 5 + 50 * std::sin(0.6));
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_TRUE(dim2fx::reported_once(r, kNoSymbols));
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->nsymbols, 1);
       expect_arrow(d, 0, 5 + 50 * std::cos(0.6), 5 + 50 * std::sin(0.6), 0.6 * 180.0 / kPi + 180.0, 2);
       const gco::dim2_symbol* s = d->term_symbols[0];
       EXPECT_NEAR(std::hypot(s->position.x - 5, s->position.y - 5), 50.0, 1e-9);
     }},
    {"a chain of three leaders",
     [](fixture_block& f) {
       gco::dimension2* d = note_at_5_5();
       // Each leader starts where the one before ends, and the first starts at the text. That
       // leaves one free end, at about (26.612, 38.659).
       dim2fx::add_line(d, 2, 5, 5, 15, 5);
       dim2fx::add_line(d, 2, 15, 5, 15, 20);
       dim2fx::add_line(d, 2, 15, 20, 5 + 40 * std::cos(1.0), 5 + 40 * std::sin(1.0));
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_EQ(r.sum, 1);
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->nsymbols, 1);
       const double cx = 5 + 40 * std::cos(1.0), cy = 5 + 40 * std::sin(1.0);
       // The angle comes from the last leader alone, from (15, 20) to its end, and is reversed to
       // about 238.1 degrees. The straight line from the text plays no part.
       expect_arrow(d, 0, cx, cy, deg(cx - 15, cy - 20) + 180.0, 2);
       expect_refs(d->graphics[0], {});
       expect_refs(d->graphics[1], {});
       expect_refs(d->graphics[2], {0});
     }},
    {"a symbol on the end of the only dimension line",
     [](fixture_block& f) {
       gco::dimension2* d = bare_dim(0, 0, 10, 0);
       // The symbol is added to the record but not linked to the line, which is why the first
       // report counts one symbol against none.
       dim2fx::add_symbol(d, 10, 0, 180.0);
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 3u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->nsymbols (1) different from dim2 graphics symbols (0)");
       EXPECT_EQ(r.reports[1], "<ERR-DIM2> : GCO_ID=   , dim2->term_symbols[0]->angle (180.000000) changed to 0.000000");
       EXPECT_EQ(r.reports[2], "<ERR-DIM2> : GCO_ID=   , dim2->graphics[0] assigned term_symbol (0)");
       const gco::dim2_symbol* s = f.dim(kSlot)->term_symbols[0];
       EXPECT_EQ(s->location, 1);  // the first attachment of the call
       EXPECT_EQ(s->angle, 0.0);
       expect_refs(f.dim(kSlot)->graphics[0], {0});
     }},
    {"a symbol of length 0",
     [](fixture_block& f) {
       gco::dimension2* d = bare_dim(0, 0, 10, 0);
       const int i = dim2fx::add_symbol(d, 0.0, 0.0, 0.0);
       d->term_symbols[i]->position = {10.0, 0.0};
       d->term_symbols[i]->length = 0.0;
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_TRUE(dim2fx::reported_once(r, "GCO_ID=   , dim2->term_symbols[0] - invalid length (0.0)"));
       const gco::dim2_symbol* s = f.dim(kSlot)->term_symbols[0];
       // Length and diameter both get the size of a made arrow, a third of the text height, about
       // 1.167.
       EXPECT_NEAR(s->length, 3.5 / 3.0, 1e-12);
       EXPECT_NEAR(s->diam, 3.5 / 3.0, 1e-12);
     }},
    {"a leader from inside a rectangular frame",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::note_dim();
       gco::Gco_char_block2* t = text_of(0, {code_stxt("A")});
       t->frame = dim2fx::frame_of(0, 30.0);
       append_dim2_text(d, t);
       gco::graphics* leader = dim2fx::add_line(d, 2, 15, 4, 45, 19);
       leader->colour = 7;  // the counted problem that lets the trim reach the block
       // The symbol already has the reversed direction of the leader, about 206.57 degrees, and is
       // linked, so it adds no report to that for the colour.
       dim2fx::link_symbol(leader, dim2fx::add_symbol(d, 45, 19, deg(30, 15) + 180.0));
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 30, 8);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->graphics->colour (7) different from text colour (5) ??");
       const gco::dimension2* d = f.dim(kSlot);
       // The leader keeps index 0 and the frame adds four lines behind it, 1 to 4.
       ASSERT_EQ(d->ngraphics, 5);
       // The leader's inside end moves to where it crosses the top side, y = 8.
       const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
       // The leader rises 15 over a run of 30. It climbs from y 4 to 8 after 4 / 15 of its length,
       // which puts the cut at (23, 8).
       const double t = (8.0 - 4.0) / 15.0;
       EXPECT_NEAR(l.start.x, 15.0 + 30.0 * t, 1e-6);
       EXPECT_NEAR(l.start.y, 8.0, 1e-6);
       // The end with the arrow must not move, or the symbol would no longer sit on it.
       EXPECT_EQ(l.end.x, 45.0);
       EXPECT_EQ(l.end.y, 19.0);
       // It lies on the top frame line, from (30, 8) to (0, 8).
       const gco::graphics_line& top = d->graphics[3]->dim_graphics.dim_line;
       EXPECT_EQ(top.start.y, 8.0);
       EXPECT_EQ(top.end.y, 8.0);
       // The top line runs from right to left, so its end is the smaller x: 0 < 23 < 30.
       EXPECT_GT(l.start.x, top.end.x);
       EXPECT_LT(l.start.x, top.start.x);
     }},
};

TEST(Dim2Symbols, AttachedMadeAndTrimmed) { dim2fx::run_cases(kCases); }

// The trim on its own: a circle outline, and a shift inside the box when there is none.
TEST(Dim2Symbols, TrimAtACircleAndShiftInsideTheBox) {
  // Corners in the order lower left, lower right, upper left, upper right.
  const double box[8] = {0, 0, 30, 0, 0, 10, 30, 10};
  {
    gco::dimension2* d = dim2fx::note_dim();
    // The leader starts at the centre of the circle added below, so the cut lies one radius along
    // it, at about (14.605, 6.947).
    gco::graphics* leader = dim2fx::add_line(d, 2, 10, 5, 10 + 20 * std::cos(0.4), 5 + 20 * std::sin(0.4));
    dim2fx::link_symbol(leader, dim2fx::add_symbol(d, leader->dim_graphics.dim_line.end.x,
                                                   leader->dim_graphics.dim_line.end.y, 0.0));
    dim2fx::add_arc(d, 4, 10, 5, 5, 0.0, 2 * kPi);
    testsupport::run_log_capture log;
    // The INFO lines looked for in this test are debug output, so the switch is set before the
    // trim is called.
    progress_log.debug = 1;
    EXPECT_EQ(trim_leader_at_frame(d, 0, box, 0.0), 0);
    const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
    // On the circle of radius 5 about (10, 5), still along the leader.
    EXPECT_NEAR(std::hypot(l.start.x - 10, l.start.y - 5), 5.0, 1e-6);
    EXPECT_NEAR(std::atan2(l.start.y - 5, l.start.x - 10), 0.4, 1e-6);
    EXPECT_NE(log.str().find("INFO : intersection pt of leader (0) and frame (1) is"), std::string::npos);
    // This record was never put into a block, so the test has to free it.
    free_dimension2(&d);
  }
  {
    gco::dimension2* d = dim2fx::note_dim();
    dim2fx::add_line(d, 2, 20, 8, 5, 4);  // start inside the box, no outline to cut
    testsupport::run_log_capture log;
    progress_log.debug = 1;
    // With no outline to cut at, the start is shifted by the last argument and the call returns 1.
    // The cut at the circle above returned 0.
    EXPECT_EQ(trim_leader_at_frame(d, 0, box, 2.0), 1);
    EXPECT_TRUE(log.has("INFO : unsupported frame subtype (-1)\n"));
    // The slope is 4 over 15, so a shift of 2 adds about 1.932 to x and 0.515 to y. The start goes
    // from (20, 8) to about (21.932, 8.515).
    const double a = std::atan(4.0 / 15.0);
    const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
    // Start right of and above the end: both signs -1, so the start moves away from it.
    EXPECT_NEAR(l.start.x, 20 + std::cos(a) * 2.0, 1e-12);
    EXPECT_NEAR(l.start.y, 8 + std::sin(a) * 2.0, 1e-12);
    // A shift of 0 leaves nothing to do, and the result is 0 instead of 1.
    EXPECT_EQ(trim_leader_at_frame(d, 0, box, 0.0), 0);
    EXPECT_EQ(trim_leader_at_frame(d, 7, box, 2.0), -1);  // no such graphic
    // A leader of no length has no slope quotient: it is taken as level and moved back
    // along x, never to a point that is not a number.
    d->graphics[0]->dim_graphics.dim_line = {{12.0, 3.0}, {12.0, 3.0}};
    EXPECT_EQ(trim_leader_at_frame(d, 0, box, 2.0), 1);
    EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.x, 10.0);
    EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.y, 3.0);
    free_dimension2(&d);
  }
}

}  // namespace
