/*
 * Runs dimension records with framed texts through the check pass and compares the stored record,
 * the report lines and the frame extents attribute with values worked out by hand. Each entry of
 * the case table pairs a builder, which puts a record into slot 3 of a block, with a checker that
 * reads the same slot and the pass result. The helpers above the table build the shared inputs and
 * the expected boxes, so their sizes have to agree with one another. The last test skips the pass
 * and calls the attribute function directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gco/attributes.h"
#include "pmi/check/dim2_check.h"
#include "pmi/check/dim2_frames.h"
#include "support/dim2_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

using dim2fx::code_stxt;
using dim2fx::fixture_block;
using dim2fx::pass_run;
using dim2fx::text_of;

// The report texts name this slot number, GCO_ID=3, and not the id, so a change here must be
// carried into the expected strings.
constexpr int kSlot = 3;  // id 1021

// Coordinates are compared exactly, since a line that is kept must come through without any
// arithmetic. The null check is fatal for this helper alone: the calling checker goes on after it.
void expect_line(const gco::graphics* g, int type, double x0, double y0, double x1, double y1) {
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->type, type);
  EXPECT_EQ(g->sub_type, 0);
  const gco::graphics_line& l = g->dim_graphics.dim_line;
  EXPECT_EQ(l.start.x, x0);
  EXPECT_EQ(l.start.y, y0);
  EXPECT_EQ(l.end.x, x1);
  EXPECT_EQ(l.end.y, y1);
}

// A note of one text holding "AB" and "CD" on two lines, framed by its graphic 0.
void framed_by_line(fixture_block& f, double frame_length, double line_length) {
  gco::dimension2* d = dim2fx::note_dim();
  gco::Gco_char_block2* t = text_of(0, {code_stxt("AB", 1), code_stxt("CD", 2)});
  t->nlines = 2;
  // The list {0} names the frame line by index before it exists. The line added below becomes
  // graphic 0 because the note has no graphics yet.
  t->frame = dim2fx::frame_of(-1, frame_length, {0});
  append_dim2_text(d, t);
  dim2fx::add_line(d, 4, 0, 0, line_length, 0);
  f.put(kSlot, d);
}

const char* const kMismatch = "GCO_ID=3, dim2->text Frame length mis-match with frame graphics (text may not fit)";

// A note of n framed texts of 2, 3, 1, 2, 3 characters at x 5 and y 2, 8, 14, ... in a box
// (0, 0)-(60, 20), without a frame extents attribute.
void framed_texts(fixture_block& f, int n) {
  gco::dimension2* d = dim2fx::note_dim();
  // Five words limit n to 5. Their lengths 2, 3, 1, 2, 3 are repeated as chars in expect_boxes, so
  // both arrays must change together.
  const char* words[] = {"AB", "CDE", "F", "GH", "IJK"};
  for (int k = 0; k < n; ++k) {
    gco::Gco_char_block2* t = text_of(0, {code_stxt(words[k])}, 5.0, 2.0 + 6.0 * k);
    t->frame = dim2fx::frame_of(0, 10.0);
    append_dim2_text(d, t);
  }
  f.put(kSlot, d);
  dim2fx::add_box(f, kSlot, 0, 0, 60, 20);
}

// The boxes: the first from text 0 to the box corner; later ones from the text's origin,
// c characters of width 3 at spacing 1.3 and one sub-text width along, two heights up.
void expect_boxes(fixture_block& f, int n) {
  int index = -1;
  // The call gives 0 and fills index when the attribute is there, and -1 when it is missing, as
  // the last case of the table expects.
  ASSERT_EQ(find_attr_by_code(&f.b, kSlot, 30409, &index), 0);
  const attribute& a = f.b.slots[kSlot].attrs->items[index];
  EXPECT_STREQ(a.name, "QV_ATTR_FRAME_EXTENTS");
  EXPECT_EQ(a.flag, 'k');
  EXPECT_EQ(a.kind, 'd');
  // A box takes six values, two corners of x, y and z, so three texts give 18 values in one
  // attribute.
  ASSERT_EQ(a.count, 6 * n);
  const int chars[] = {2, 3, 1, 2, 3};
  for (int k = 0; k < n; ++k) {
    SCOPED_TRACE(k);
    const double y = 2.0 + 6.0 * k;
    // For k = 1 the origin is (5, 8) and the far corner x = 3 * 3 * 1.3 + 5 + 3 = 19.7, y = 2 *
    // 3.5 + 8 = 15. Text 0 runs to (60, 20) instead, whatever its length.
    const double want[6] = {5.0, y, 0.0, k == 0 ? 60.0 : chars[k] * 3.0 * 1.3 + 5.0 + 3.0, k == 0 ? 20.0 : 2 * 3.5 + y,
                            0.0};
    for (int v = 0; v < 6; ++v) EXPECT_NEAR(a.values[6 * k + v].d, want[v], 1e-12) << v;
  }
}

// The lambdas capture nothing, so a checker knows its input only through the block and must repeat
// any number the builder used.
const std::vector<dim2fx::dim2_case> kCases = {
    {"leader, frame, frame, dimension line",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::note_dim();
       for (int k = 0; k < 2; ++k) {
         gco::Gco_char_block2* t = text_of(0, {code_stxt("A")}, 20.0, 10.0 + 10 * k);
         t->frame = dim2fx::frame_of(0, 10.0);
         append_dim2_text(d, t);
       }
       gco::graphics* leader = dim2fx::add_line(d, 2, 0, 0, 5, 5);
       // Colour 7 differs from the text colour and gives this record its one report. Without a
       // counted problem the pass would leave the stored record as it was, and no removal could be
       // seen.
       leader->colour = 7;
       dim2fx::add_line(d, 4, 0, 10, 10, 10);
       dim2fx::add_line(d, 4, 0, 12, 10, 12);
       dim2fx::add_line(d, 0, 20, 0, 30, 0);
       // The symbol names the first frame line and the dimension line behind both.
       const int s = dim2fx::add_symbol(d, 5, 5, 225.0);
       dim2fx::link_symbol(leader, s);
       d->term_symbols[s]->ngraphics = 2;
       // Graphics 1 and 2 are the frame lines and 3 is the dimension line. Once the frame lines
       // go, the reference to 1 must be dropped and 3 must be renumbered to 1, or the symbol would
       // point past the two graphics left.
       d->term_symbols[s]->graphics = new int32_t[2]{1, 3};
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       const gco::dimension2* d = f.dim(kSlot);
       ASSERT_EQ(d->ngraphics, 2);
       expect_line(d->graphics[0], 2, 0, 0, 5, 5);
       expect_line(d->graphics[1], 0, 20, 0, 30, 0);
       const gco::dim2_symbol* s = d->term_symbols[0];
       ASSERT_EQ(s->ngraphics, 1);
       EXPECT_EQ(s->graphics[0], 1);  // still the dimension line
     }},
    {"frame 10 on a frame line 20",
     [](fixture_block& f) { framed_by_line(f, 10.0, 20.0); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 2u);
       EXPECT_EQ(r.reports[0], std::string("<ERR-DIM2> : ") + kMismatch);
       // The factor is frame length over line length, 10 / 20 = 0.5, which takes the height from
       // 3.5 to 1.75 and the width from 3 to 1.5 in both sub-texts.
       EXPECT_EQ(r.reports[1], "<ERR-DIM2> : GCO_ID=3, dim2->text height/width adjusted to fit frame (fac=0.500000)");
       for (int s = 0; s < 2; ++s) {
         EXPECT_EQ(f.dim(kSlot)->text[0]->stxt[s]->params.height, 3.5 * 0.5);
         EXPECT_EQ(f.dim(kSlot)->text[0]->stxt[s]->params.width, 3.0 * 0.5);
       }
     }},
    {"frame 20 on a frame line 10",
     [](fixture_block& f) { framed_by_line(f, 20.0, 10.0); },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], std::string("<ERR-DIM2> : ") + kMismatch);
       // The quotient would be 20 / 10 = 2 here, but a text is not enlarged to fill its frame: the
       // mismatch is reported and the height stays.
       EXPECT_EQ(f.dim(kSlot)->text[0]->stxt[1]->params.height, 3.5);
     }},
    {"frame of no length on a frame line 20",
     [](fixture_block& f) {
       framed_by_line(f, 0.0, 20.0);
       // The colour supplies the single report, so the unchanged height below belongs to a record
       // that was written back and not to one left alone for want of a problem.
       f.dim(kSlot)->graphics[0]->colour = 7;
     },
     [](fixture_block& f, const pass_run& r) {
       // A frame that tells no length gives no fit: the text keeps its size.
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(f.dim(kSlot)->text[0]->stxt[0]->params.height, 3.5);
     }},
    {"split circle 10 x 8 on an arc of radius 6",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::note_dim();
       gco::Gco_char_block2* t = text_of(0, {code_stxt("A", 1), code_stxt("B", 2)});
       t->nlines = 2;
       t->frame = dim2fx::frame_of(15, 10.0, {0});
       t->frame->height = 8.0;
       append_dim2_text(d, t);
       dim2fx::add_arc(d, 4, 0, 0, 6, 0.0, 6.283185307179586)->colour = 7;
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);  // the colour only
       const gco::dim2_frame* fr = f.dim(kSlot)->text[0]->frame;
       // Length and height both become the diameter of the arc, 2 * 6 = 12, in place of 10 and 8.
       // No mismatch is reported for it.
       EXPECT_EQ(fr->length, 12.0);
       EXPECT_EQ(fr->height, 12.0);
     }},
    {"framed value text of a linear dimension",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::sound_linear_dim();
       // The list starts at 1 because the linear dimension brings a graphic of its own as number
       // 0; the two lines added next become 1 and 2.
       d->text[0]->frame = dim2fx::frame_of(0, 10.0, {1, 2});
       dim2fx::add_line(d, 4, 15, 8, 25, 8);
       dim2fx::add_line(d, 4, 15, 14, 25, 14);
       f.put(kSlot, d);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->dim_type = 0, but has frame ref in text - check validity");
       const gco::dimension2* d = f.dim(kSlot);
       // Only the text's reference to the frame goes. The two lines stay as graphics of type 4,
       // unlike in the first case, where the note's frame lines are removed.
       EXPECT_EQ(d->text[0]->frame, nullptr);
       ASSERT_EQ(d->ngraphics, 3);
       expect_line(d->graphics[1], 4, 15, 8, 25, 8);
       expect_line(d->graphics[2], 4, 15, 14, 25, 14);
     }},
    {"three framed texts in a note",
     [](fixture_block& f) { framed_texts(f, 3); },
     [](fixture_block& f, const pass_run& r) {
       // Nothing counted: the record stays, the boxes are stored all the same.
       EXPECT_EQ(r.sum, 0);
       EXPECT_EQ(f.dim(kSlot)->text[0]->frame->type, 0);
       expect_boxes(f, 3);
     }},
    {"five framed texts in a note",
     [](fixture_block& f) { framed_texts(f, 5); },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_EQ(r.sum, 0);
       // The fourth and fifth texts start at y 20 and 26, on and above the top of the 20-high box,
       // and still get boxes, for 30 values in all.
       expect_boxes(f, 5);
     }},
    {"three framed texts in a note tilted by 0.4",
     [](fixture_block& f) {
       framed_texts(f, 3);
       const double a = 0.4, c = std::cos(a), s = std::sin(a);
       gco::dimension2* d = f.dim(kSlot);
       for (int k = 0; k < 3; ++k) {
         double* o = d->text[k]->origin;
         // Both coordinates are saved first, since o[0] is overwritten before o[1] is worked out
         // from x. Origin (5, 8) turns to about (1.490, 9.316).
         const double x = o[0], y = o[1];
         o[0] = c * x - s * y;
         o[1] = s * x + c * y;
         d->text[k]->params.base_angle = a;
       }
       // The 60 x 20 box turned with them.
       const double e[8] = {0, 0, 60 * c, 60 * s, -20 * s, 20 * c, 60 * c - 20 * s, 60 * s + 20 * c};
       // framed_texts has already attached the level box, so it is taken off before the turned one
       // is added; otherwise the slot would hold two sets of extents.
       remove_attributes_by_code(&f.b, kSlot, 444445);
       f.add_dim_extents(kSlot, e);
     },
     [](fixture_block& f, const pass_run& r) {
       EXPECT_EQ(r.sum, 1);  // the turn
       // Laid flat for the check, the boxes are turned back where the source drew them.
       int index = -1;
       ASSERT_EQ(find_attr_by_code(&f.b, kSlot, 30409, &index), 0);
       const attribute& at = f.b.slots[kSlot].attrs->items[index];
       ASSERT_EQ(at.count, 18);
       const double a = 0.4, c = std::cos(a), s = std::sin(a);
       const int chars[] = {2, 3, 1};
       for (int k = 0; k < 3; ++k) {
         SCOPED_TRACE(k);
         const double y = 2.0 + 6.0 * k;
         const double mx = k == 0 ? 60.0 : chars[k] * 3.0 * 1.3 + 5.0 + 3.0, my = k == 0 ? 20.0 : 2 * 3.5 + y;
         // Both corners are worked out level and then turned by a. For text 0 the far corner (60,
         // 20) lands at about (47.475, 41.786).
         const double want[6] = {c * 5 - s * y, s * 5 + c * y, 0.0, c * mx - s * my, s * mx + c * my, 0.0};
         // The tolerance is wider than in expect_boxes, as turning level and back again adds
         // rounding.
         for (int v = 0; v < 6; ++v) EXPECT_NEAR(at.values[6 * k + v].d, want[v], 1e-9) << v;
       }
     }},
    {"framed UTF-8 and code texts with yoff 2",
     [](fixture_block& f) {
       gco::dimension2* d = dim2fx::sound_linear_dim();
       d->text[0]->stxt[0]->params.height = 4.0;  // yoff = (1.5 - 1) 4
       append_dim2_text(d, text_of(5, {dim2fx::utf8_stxt("MM")}));
       append_dim2_text(d, text_of(7, {code_stxt("MM")}));
       for (int t = 1; t <= 2; ++t) d->text[t]->frame = dim2fx::frame_of(0, 10.0);
       f.put(kSlot, d);
       dim2fx::add_box(f, kSlot, 0, 0, 60, 10);
     },
     [](fixture_block& f, const pass_run& r) {
       ASSERT_EQ(r.reports.size(), 1u);
       EXPECT_EQ(r.reports[0], "<ERR-DIM2> : GCO_ID=3, dim2->dim_type = 0, but has frame ref in text - check validity");
       const gco::dimension2* d = f.dim(kSlot);
       EXPECT_EQ(d->text[0]->origin[1], 2.0);
       EXPECT_EQ(d->text[1]->origin[1], 2.0);  // UTF-8: stays
       EXPECT_EQ(d->text[2]->origin[1], 0.0);  // codes: down by yoff
       // The text starts after the value's run of four characters, 1.3 * 3 * 4 = 15.6.
       EXPECT_NEAR(d->text[2]->origin[0], 1.3 * 3.0 * 4, 1e-12);
       int index = -1;
       EXPECT_EQ(find_attr_by_code(&f.b, kSlot, 30409, &index), -1);  // a true dimension: no boxes
     }},
};

TEST(Dim2Frames, FitRemovalAndFrameExtents) { dim2fx::run_cases(kCases); }

TEST(Dim2Frames, FrameExtentsAttributeGrowsByOneBox) {
  fixture_block f(5);
  f.put(kSlot, dim2fx::note_dim());
  // The twelve numbers rise from 1 to 12 in call order, so a swapped corner or a box put in front
  // shows up as a wrong value at its index.
  const double a0[3] = {1, 2, 3}, a1[3] = {4, 5, 6}, b0[3] = {7, 8, 9}, b1[3] = {10, 11, 12};
  EXPECT_EQ(add_frame_extents_attr(&f.b, kSlot, a0, a1), 0);
  EXPECT_EQ(add_frame_extents_attr(&f.b, kSlot, b0, b1), 0);
  const attributes* list = f.b.slots[kSlot].attrs;
  // The second call lengthens the attribute from 6 to 12 values; it must not add a second one
  // beside it.
  ASSERT_EQ(list->count, 1);
  ASSERT_EQ(list->items[0].count, 12);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(list->items[0].values[k].d, k + 1.0);
  // The capture starts after the two good calls, so the message can come only from the failing
  // one.
  testsupport::run_log_capture log;
  EXPECT_EQ(add_frame_extents_attr(&f.b, 9, a0, a1), -1);  // no such slot
  EXPECT_TRUE(log.has("Error: in malloc/realloc for QV_ATTR_FRAME_EXTENTS attr\n"));
}

}  // namespace
