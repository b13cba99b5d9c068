/*
 * Checks how a pass over 2D dimensions repairs text frames and turns them into outline graphics. A
 * table row pairs a setup, which builds one note in a fixture slot, with a check that receives the
 * fixture again together with the reports and log of the run. The first three rows use a note
 * framed as a whole and expect the frame to move to the sub-texts; the others use a single framed
 * block and expect outline graphics, or a report and no outline. Outlines are compared by sampling
 * points along the lines and arcs. Because the pass edits the note in place, checks must read
 * texts and graphics from the fixture again.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curves/conic_eval.h"
#include "pmi/check/dim2_check.h"
#include "support/dim2_fixtures.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::fixture_block;
using dim2fx::pass_run;
using dim2fx::text_of;

// The reports print this slot number as GCO_ID=3, not the id, so changing it means changing the
// expected messages too.
constexpr int kSlot = 3;  // id 1021
constexpr double kPi = 3.14159265358979323846;

// Looks the block up on demand, because the pass can change the number of texts: the
// second-characteristic case goes from one to two.
const gco::Gco_char_block2* text(const fixture_block& f, int t) { return f.dim(kSlot)->text[t]; }

// A feature control frame note: the given sub-texts (code strings on lines), framed as a
// whole by a rectangle.
void fcf_note(fixture_block& f, const std::vector<std::pair<std::string, int>>& cells, int nlines) {
  gco::dimension2* d = dim2fx::note_dim();
  gco::Gco_char_block2* t = text_of(0, {});
  for (const auto& c : cells) append_dim2_stxt(t, code_stxt(c.first, c.second));
  // Not derived from the cells: the caller must pass the highest line number used in them.
  t->nlines = nlines;
  // The frame sits on the block while the sub-texts are added separately; this is the state that
  // the "move to stxt" report describes.
  t->frame = dim2fx::frame_of(0, 20.0);
  append_dim2_text(d, t);
  f.put(kSlot, d);
}

// Every sub-text carries a new frame of the type: sizes -1, the sub-text's colour.
void expect_cell_frames(const gco::Gco_char_block2* t, int type) {
  // The block must have lost its frame, otherwise the note would be framed twice, as a whole and
  // by cell.
  EXPECT_EQ(t->frame, nullptr);
  for (int s = 0; s < t->nstxt; ++s) {
    SCOPED_TRACE(s);
    const gco::dim2_frame* fr = t->stxt[s]->frame;
    // Stops before a null frame is read. In a helper, ASSERT leaves the helper alone, so the
    // calling check carries on.
    ASSERT_NE(fr, nullptr);
    EXPECT_EQ(fr->type, type);
    // The block frame was built with length 20, so -1 here shows that the cells do not inherit
    // that size.
    EXPECT_EQ(fr->length, -1.0);
    EXPECT_EQ(fr->height, -1.0);
    EXPECT_EQ(fr->end_size, -1.0);
    EXPECT_EQ(fr->colour, 5);
    EXPECT_EQ(fr->line_font, 1);
    EXPECT_EQ(fr->line_density, 1);
    EXPECT_EQ(fr->line_width, 0.0);
    EXPECT_EQ(fr->ngraphics, 0);
  }
}

// A note of one text with a frame of the type and length (colour 7: the counted problem
// that lets the outline reach the block) in the box (0, 0)-(w, h).
gco::Gco_char_block2* outlined_note(fixture_block& f, int type, double length, double w, double h,
                                    const std::vector<gco::stxt*>& stxts) {
  gco::dimension2* d = dim2fx::note_dim();
  gco::Gco_char_block2* t = text_of(0, stxts);
  t->frame = dim2fx::frame_of(type, length);
  t->frame->colour = 7;
  append_dim2_text(d, t);
  f.put(kSlot, d);
  // A width of 0 leaves the note without a box, which the unsupported type case uses.
  if (w > 0) dim2fx::add_box(f, kSlot, 0, 0, w, h);
  // Setups go on editing the block after it is in the fixture, for example to set nlines, the base
  // angle or a character width.
  return t;
}

const char* const kColour = "GCO_ID=3, dim2->graphics->colour (7) different from text colour (5) ??";

// Samples along line graphic g: each sample lies on a side of the w x h rectangle at the
// origin; the line starts at (x0, y0) and ends at (x1, y1).
void expect_side(const gco::graphics* g, double w, double h, double x0, double y0, double x1, double y1) {
  EXPECT_EQ(g->type, 4);
  // The sub-type tells which member of dim_graphics holds data, 0 for a line and 1 for an arc, so
  // it is asserted before the member is read.
  ASSERT_EQ(g->sub_type, 0);
  EXPECT_EQ(g->colour, 5);
  const gco::graphics_line& l = g->dim_graphics.dim_line;
  EXPECT_NEAR(l.start.x, x0, 1e-12);
  EXPECT_NEAR(l.start.y, y0, 1e-12);
  EXPECT_NEAR(l.end.x, x1, 1e-12);
  EXPECT_NEAR(l.end.y, y1, 1e-12);
  // The step 0.125 is exact in binary, so the loop reaches u = 1.0 and takes nine samples
  // including both ends.
  for (double u = 0.0; u <= 1.0; u += 0.125) {
    const double x = l.start.x + u * (l.end.x - l.start.x), y = l.start.y + u * (l.end.y - l.start.y);
    // Rejects lines that cut across the box: halfway along a diagonal of 30 x 8 lies (15, 4),
    // which is on neither an x side nor a y side.
    const bool on_x_side = (std::fabs(x) < 1e-12 || std::fabs(x - w) < 1e-12) && y > -1e-12 && y < h + 1e-12;
    const bool on_y_side = (std::fabs(y) < 1e-12 || std::fabs(y - h) < 1e-12) && x > -1e-12 && x < w + 1e-12;
    EXPECT_TRUE(on_x_side || on_y_side) << u;
  }
}

// Samples the arc graphic: every point at distance r from (cx, cy), and the sweep whole.
void expect_circle(const gco::graphics* g, double cx, double cy, double r) {
  EXPECT_EQ(g->type, 4);
  ASSERT_EQ(g->sub_type, 1);
  const gco::graphics_arc& a = g->dim_graphics.dim_arc;
  const double centre[3] = {a.origin.x, a.origin.y, 0.0};
  double params[9], pts[18];
  for (int k = 0; k < 9; ++k) params[k] = k / 8.0;
  // The nine parameters run from 0 to 1 over the sweep and the result is read as x, y pairs, hence
  // 18 doubles. A non-zero return ends the helper before pts is used.
  ASSERT_EQ(arc_local_points(centre, a.radius, a.start_angle, a.end_angle, 9, params, 2, 1, pts), 0);
  for (int k = 0; k < 9; ++k) {
    EXPECT_NEAR(std::hypot(pts[2 * k] - cx, pts[2 * k + 1] - cy), r, 1e-9) << k;
    // Also fixes the start at angle 0 and the counter-clockwise direction. The remainder folds the
    // expected angle into the range of atan2: for k = 6, 3 pi / 2 becomes -pi / 2, and for k = 8,
    // 2 pi becomes 0.
    EXPECT_NEAR(std::atan2(pts[2 * k + 1] - cy, pts[2 * k] - cx), std::remainder(2 * kPi * k / 8.0, 2 * kPi),
                k == 4 ? 4.0 : 1e-9)
        << k;  // half-way the angle is +-pi
  }
}

const std::vector<dim2fx::dim2_case> kCases = {
    {"one-line FCF framed as a whole",
     [](fixture_block& f) { fcf_note(f, {{"\x97", 1}, {"0.05", 1}}, 1); },
     [](fixture_block& f, const pass_run& r) {
       // The count is asserted first because the next line indexes the reports; it also catches
       // extra messages.
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[0] has text frame ref - move to stxt");
       expect_cell_frames(text(f, 0), 0);
     }},
    {"two-line FCF with a second characteristic",
     [](fixture_block& f) { fcf_note(f, {{"\x97", 1}, {"0.05", 1}, {"\x98", 2}, {"0.1", 2}}, 2); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 2u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[0] has text frame ref - move to stxt");
       EXPECT_EQ(r.reports[1], "<ERR-DIM2> : GCO_ID=3, dim2->text[1] has text frame ref - move to stxt");
       ASSERT_EQ(f.dim(kSlot)->ntext, 2);
       const gco::Gco_char_block2* first = text(f, 0);
       const gco::Gco_char_block2* second = text(f, 1);
       ASSERT_EQ(first->nstxt, 2);
       EXPECT_EQ(first->nlines, 1);
       EXPECT_EQ(first->origin[0], 20.0);
       // The lower line stays at y = 10 and the upper one moves to 17.
       EXPECT_EQ(first->origin[1], 10.0 + 2 * 3.5);  // raised by two heights of line 2
       EXPECT_EQ(second->text_type, 10);
       EXPECT_EQ(second->origin[0], 20.0);
       EXPECT_EQ(second->origin[1], 10.0);
       EXPECT_EQ(second->nlines, 1);
       ASSERT_EQ(second->nstxt, 2);
       EXPECT_EQ(dim2fx::codes_text(f.dim(kSlot), 1, 0), "\x98");
       EXPECT_EQ(dim2fx::codes_text(f.dim(kSlot), 1, 1), "0.1");
       for (int s = 0; s < 2; ++s) EXPECT_EQ(second->stxt[s]->nline, 1);
       EXPECT_EQ(second->params.justification, 'l');
       EXPECT_EQ(second->orient[1][1], 1.0);
       expect_cell_frames(first, 0);
       expect_cell_frames(second, 0);
       // The characteristic is logged as the decimal code of the first cell of the new block: 0x98
       // is 152.
       EXPECT_NE(r.log.find("     : Text[1]\n     :             is_stxt = 1\n     :            err_stxt = 0\n"
                            "     :          stxt_frame = 0\n     :      characteristic = 152\n"),
                 std::string::npos);
     }},
    {"two-line FCF with the same characteristic",
     [](fixture_block& f) { fcf_note(f, {{"\x97", 1}, {"0.05", 1}, {"\x97", 2}, {"0.1", 2}}, 2); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 2u);
       EXPECT_EQ(r.reports[1],
                 "<ERR-DIM2> : GCO_ID=3, dim2->text[0]->stxt[2] line 2 in composite FCF - duplicate characteristic");
       ASSERT_EQ(f.dim(kSlot)->ntext, 1);
       const gco::Gco_char_block2* t = text(f, 0);
       // The repeated cell is dropped from the four, which moves "0.1" from index 3 to 2. The note
       // stays one block, and its cells get frame type 20 instead of 0.
       ASSERT_EQ(t->nstxt, 3);
       EXPECT_EQ(dim2fx::codes_text(f.dim(kSlot), 0, 2), "0.1");
       expect_cell_frames(t, 20);
     }},
    {"rectangular frame in a 30 x 8 box",
     [](fixture_block& f) { outlined_note(f, 0, 30.0, 30, 8, {code_stxt("A")}); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], std::string("<ERR-DIM2> : ") + kColour);
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->ngraphics, 4);
       // The four sides form a closed counter-clockwise loop from the origin, each starting where
       // the one before ends.
       expect_side(d->graphics[0], 30, 8, 0, 0, 30, 0);
       expect_side(d->graphics[1], 30, 8, 30, 0, 30, 8);
       expect_side(d->graphics[2], 30, 8, 30, 8, 0, 8);
       expect_side(d->graphics[3], 30, 8, 0, 8, 0, 0);
       const gco::dim2_frame* fr = d->text[0]->frame;
       // Type -1 means that the frame is now drawn from graphics. Its entries are indices into the
       // graphics of the dimension, not pointers.
       EXPECT_EQ(fr->type, -1);
       ASSERT_EQ(fr->ngraphics, 4);
       for (int k = 0; k < 4; ++k) EXPECT_EQ(fr->graphics[k], k);
     }},
    {"circle frame of length 10 in a 20 x 10 box",
     [](fixture_block& f) {
       gco::Gco_char_block2* t = outlined_note(f, 7, 10.0, 20, 10, {code_stxt("A")});
       // Set on the sub-text, so centring has to use its own character width.
       t->stxt[0]->params.width = 2.0;
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->ngraphics, 1);
       // The centre is that of the box. Frame length and box height are both 10, and half of that
       // is the radius.
       expect_circle(d->graphics[0], 10, 5, 5);
       EXPECT_EQ(d->text[0]->frame->type, 7);
       // One character of width 2 centred: 10 - 1; half a height below the centre.
       EXPECT_NEAR(d->text[0]->origin[0], 9.0, 1e-12);
       EXPECT_NEAR(d->text[0]->origin[1], 5.0 - 0.5 * 3.5, 1e-12);
     }},
    {"split circle with one sub-text",
     [](fixture_block& f) { outlined_note(f, 15, 10.0, 20, 10, {code_stxt("A")}); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 2u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[0]->nlines (1) should = 2 for split frame type");
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->ngraphics, 2);
       expect_circle(d->graphics[0], 10, 5, 5);
       // The split line runs through the centre across the circle.
       const gco::graphics_line& l = d->graphics[1]->dim_graphics.dim_line;
       EXPECT_EQ(d->graphics[1]->type, 4);
       for (double u = 0.0; u <= 1.0; u += 0.25) {
         const double x = l.start.x + u * (l.end.x - l.start.x), y = l.start.y + u * (l.end.y - l.start.y);
         EXPECT_NEAR(y, 5.0, 1e-12);
         EXPECT_LE(std::hypot(x - 10, y - 5), 5.0 + 1e-12);
       }
       // The bound in the loop would accept a shorter line; these two checks put the ends on the
       // circle, at x = 5 and x = 15 in either order.
       EXPECT_NEAR(std::hypot(l.start.x - 10, l.start.y - 5), 5.0, 1e-12);
       EXPECT_NEAR(std::hypot(l.end.x - 10, l.end.y - 5), 5.0, 1e-12);
       const gco::Gco_char_block2* t = d->text[0];
       ASSERT_EQ(t->nstxt, 2);
       EXPECT_EQ(t->nlines, 2);
       EXPECT_EQ(t->stxt[1]->nline, 2);
       EXPECT_EQ(dim2fx::codes_text(d, 0, 0), "A");
       EXPECT_EQ(dim2fx::codes_text(d, 0, 1), " ");
       for (int s = 0; s < 2; ++s) EXPECT_EQ(t->stxt[s]->params.line_spacing, 1.6);
     }},
    {"split circle with five and one characters",
     [](fixture_block& f) {
       gco::Gco_char_block2* t = outlined_note(f, 15, 10.0, 20, 10, {code_stxt("ABCDE", 1), code_stxt("F", 2)});
       // With two lines declared, the nlines report of the previous case does not arise.
       t->nlines = 2;
       t->params.base_angle = 0.2;
     },
     [](fixture_block& f, const pass_run& r) {
       // Two lines of 3.5 in a box 10 high: the note's spacing check speaks first.
       ASSERT_EQ(r.reports.size(), 2u);
       // The new factor is the height left over, in text heights: (10 - 2 * 3.5) / 3.5 = 0.857143.
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, line_space changed (1.500000 0.857143) - check extents");
       const gco::Gco_char_block2* t = text(f, 0);
       // The shorter line is centred under the longer by leading spaces: (5 - 1) / 2 = 2, so "F"
       // grows to three characters.
       EXPECT_EQ(dim2fx::codes_text(f.dim(kSlot), 0, 1), "  F");
       EXPECT_EQ(t->stxt[1]->string->nchars, 3);
       EXPECT_EQ(dim2fx::codes_text(f.dim(kSlot), 0, 0), "ABCDE");
       // The distance 3.5 / 1.8, about 1.944, is divided by the base angle into about 0.386 in x
       // and 1.906 in y.
       EXPECT_NEAR(t->origin[0], std::sin(0.2) * 3.5 / 1.8, 1e-12);
       EXPECT_NEAR(t->origin[1], std::cos(0.2) * 3.5 / 1.8, 1e-12);
       EXPECT_NE(r.log.find("    : malloc'ing gco_chars (stxt[1]) size=(4 * 3 + 2)\n"), std::string::npos);
     }},
    {"split circle with five and one UTF-8 bytes",
     [](fixture_block& f) {
       gco::Gco_char_block2* t = outlined_note(
           f, 15, 10.0, 20, 10, {dim2fx::utf8_bytes_stxt("ABCDE", 1), dim2fx::utf8_bytes_stxt("F", 2)});
       t->nlines = 2;
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 2u);
       // Padding gives the same result for text stored as UTF-8 bytes as for character codes.
       EXPECT_EQ(dim2fx::codes_text(f.dim(kSlot), 0, 1), "  F");
       EXPECT_EQ(text(f, 0)->stxt[1]->string->nchars, 3);
     }},
    {"frame type 5",
     [](fixture_block& f) { outlined_note(f, 5, 10.0, 0, 0, {code_stxt("A")}); },
     [](fixture_block& f, const pass_run& r) {
       // The frame colour differs here too, yet this is the sole report: an unsupported type ends
       // the work before the colour is compared, and the frame is left as it was.
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->text[0]->frame->type = 5 is unsupported");
       EXPECT_EQ(text(f, 0)->frame->type, 5);
       EXPECT_EQ(f.dim(kSlot)->ngraphics, 0);
     }},
    {"use-graphics frame without graphics",
     [](fixture_block& f) { outlined_note(f, -1, 10.0, 20, 10, {code_stxt("A")}); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0],
                 "<ERR-DIM2> : GCO_ID=3, dim2->text[0]->frame->type = Use Graphics, but frame->ngraphics==0");
       // With nothing to draw, the frame is removed instead of being kept empty.
       EXPECT_EQ(text(f, 0)->frame, nullptr);
     }},
    {"rhombus frame in a 20 x 10 box",
     [](fixture_block& f) { outlined_note(f, 13, 20.0, 20, 10, {code_stxt("AB")}); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->ngraphics, 4);
       // Corners at the side midpoints: every sample on |x - 10| / 10 + |y - 5| / 5 = 1.
       for (int k = 0; k < 4; ++k) {
         const gco::graphics_line& l = d->graphics[k]->dim_graphics.dim_line;
         for (double u = 0.0; u <= 1.0; u += 0.25) {
           const double x = l.start.x + u * (l.end.x - l.start.x), y = l.start.y + u * (l.end.y - l.start.y);
           // The first corner (10, 0) gives 0 + 1, and halfway along a side the terms are 0.5 +
           // 0.5.
           EXPECT_NEAR(std::fabs(x - 10) / 10 + std::fabs(y - 5) / 5, 1.0, 1e-12);
         }
       }
       // The equation holds for any order of the corners; this fixes the bottom one as the start.
       EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.x, 10.0);
       EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.y, 0.0);
       // Two characters of width 3, spacing 1.3, centred.
       EXPECT_NEAR(d->text[0]->origin[0], 10 - 0.5 * 2 * 3 - 0.3 * 3, 1e-12);
     }},
};

// The whole table runs as one test, so a new row needs no registration, but a test filter cannot
// select a single row.
TEST(Dim2FrameOutlines, FeatureControlFramesAndOutlines) { dim2fx::run_cases(kCases); }

}  // namespace
