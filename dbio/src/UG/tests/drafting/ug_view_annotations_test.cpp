// View-dependent texts, dimensions and cross hatches moved onto their drawings, and the
// preparation step that makes view numbers unique first.

#include "dbio/src/UG/drafting/ug_view_annotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/drafting/ug_view_numbers.h"
#include "framework/options.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/drawing.h"
#include "gco/records/point.h"
#include "gco/records/text.h"
#include "gco/records/view.h"
#include "gco/records/xhatch.h"
#include "testsupport/run_log_capture.h"
#include "ug_block_fixture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
using cplx = std::complex<double>;

// Where a view point lands, written as a complex map: T + e^{ia} (sx x + i sy y).
cplx expected_point(double sx, double sy, double a, cplx T, double x, double y) {
  return T + std::polar(1.0, a) * cplx(sx * x, sy * y);
}

// The drawing is given by its slot id, not by its gco id or its number. With draw_data 0, the
// angle and translation are still stored but must not affect the placement, which then rests on
// the scales and the model origin.
gco::view* make_view(int number, int drawing_slot_id, double sx, double sy, int draw_data,
                     double angle, double tx, double ty, double ox = 0, double oy = 0) {
  gco::view* v = create_view(-1);
  v->number = number;
  v->drawing_id = drawing_slot_id;
  v->scale = {sx, sy};
  v->model_origin = {ox, oy};
  v->draw_data = draw_data;
  v->draw_angle = angle;
  v->draw_tr[0] = tx;
  v->draw_tr[1] = ty;
  return v;
}

// The number is what a moved annotation ends up carrying in its header's realm_id; views refer to
// the drawing by its slot id instead.
gco::drawing* make_drawing(int number) {
  gco::drawing* d = create_drawing(-1);
  d->number = number;
  return d;
}

// The z value of 0.5 is a marker: a move maps x and y, so a test can tell whether the third
// coordinate was touched.
gco::text* make_text(double x, double y, double angle) {
  gco::text* t = create_text(-1);
  t->origin[0] = x;
  t->origin[1] = y;
  t->origin[2] = 0.5;
  t->params.base_angle = angle;
  return t;
}

// The sub-text has its own origin one unit to the right of the block, in the same view
// coordinates. A move that forgot the sub-texts, or treated their origins as offsets from the
// block, would therefore give a different point. Of the relative_to values used here, 0 lets the
// text turn with the view and 2 keeps its angle.
gco::Gco_char_block2* dim2_text(double x, double y, double angle, int relative_to) {
  gco::Gco_char_block2* t = create_dim2_char_block(0);
  t->origin[0] = x;
  t->origin[1] = y;
  t->params.base_angle = angle;
  t->orientation_relative_to = relative_to;
  gco::stxt* s = create_dim2_text(0);
  s->origin = {x + 1, y};
  append_dim2_stxt(t, s);
  return t;
}

// Sub type 0 goes with dim_line and sub type 1 with dim_arc, so the type and the member filled in
// must be changed together.
gco::graphics* line_graphic(double x0, double y0, double x1, double y1) {
  auto* g = new gco::graphics();
  g->sub_type = 0;
  g->dim_graphics.dim_line = {{x0, y0}, {x1, y1}};
  return g;
}

// Start and end angles are in radians, unlike the dim_angle, proj_angle and symbol angle of a
// dimension2, which the tests below give in degrees.
gco::graphics* arc_graphic(double cx, double cy, double r, double a0, double a1) {
  auto* g = new gco::graphics();
  g->sub_type = 1;
  g->dim_graphics.dim_arc = {{cx, cy}, r, a0, a1};
  return g;
}

// Stands for the sub types 2, 3 and 4, which refer to another entity by id instead of holding
// coordinates. The id goes into dim_conic whichever of the three is asked for, and a move must
// leave it as it is.
gco::graphics* ref_graphic(int sub_type, int id) {
  auto* g = new gco::graphics();
  g->sub_type = sub_type;
  g->dim_graphics.dim_conic = id;
  return g;
}

template <class T>
T** owned_list(std::initializer_list<T*> items) {
  T** list = new T*[items.size()];
  size_t i = 0;
  for (T* p : items) list[i++] = p;
  return list;
}

// Drawing number 4 (slot id 70) at gco id 2; views at gco ids 5 (number 9, draw data:
// scale 2, angle pi/2, translation (100, 50)) and 7 (number 12, no draw data, scales 2
// and 3, model origin (10, 20)); annotations from gco id 10 on, slot ids 300 and up.
struct drawing_fixture : ::testing::Test {
  ugtest::fixture_block fb;
  // Three kinds of key are kept apart on purpose. A text with realm_id 9 leads to the view
  // numbered 9, whose drawing_id 70 is the slot id of the drawing, whose number 4 becomes the
  // text's new realm_id. As gco ids, slot ids and numbers all differ here, a lookup by the wrong
  // key finds nothing or gives a wrong number.
  void SetUp() override {
    fb.put(2, 70, GCO_DRAWING, make_drawing(4), 'd');
    fb.put(5, 71, GCO_VIEW, make_view(9, 70, 2, 2, 1, kPi / 2, 100, 50), 'd', 4);
    // The angle 0.7 and the translation (500, 500) are decoys: with draw_data 0, a result that
    // shows a turn or lands near 500 has used fields it should have ignored.
    fb.put(7, 72, GCO_VIEW, make_view(12, 70, 2, 3, 0, 0.7, 500, 500, 10, 20), 'd', 4);
  }
  // By default the text depends on view 9, the one with draw data. The gco id is handed back so
  // that a test can place the text and name it in one step.
  int put_text(int gco_id, double x, double y, double angle, char realm = 'v', int owner = 9) {
    fb.put(gco_id, 300 + gco_id, GCO_TEXT, make_text(x, y, angle), realm, owner);
    return gco_id;
  }
  // Used as the bound for the moves' searches; a gco id at or past it is refused.
  int count() const { return fb.b.count; }
};

TEST_F(drawing_fixture, PlacedViewRotatesByPlusItsAngle) {
  // The worked example: scale 2, angle pi/2, translation (100, 50) takes (1, 0) to (100, 52).
  const int id = put_text(10, 1, 0, 0.25);
  ASSERT_EQ(move_text_to_drawing(&fb.b, count(), id), 0);
  const gco::text* t = fb.rec<gco::text>(id);
  EXPECT_NEAR(t->origin[0], 100.0, 1e-12);
  EXPECT_NEAR(t->origin[1], 52.0, 1e-12);
  EXPECT_EQ(t->origin[2], 0.5);
  // The sum, about 1.82, is far from both pi and 3 pi / 2, so the correction for unreadable texts
  // stays out of this check.
  EXPECT_NEAR(t->params.base_angle, kPi / 2 + 0.25, 1e-12);
  EXPECT_EQ(fb.hdr(id)->realm, 'd');
  // The drawing's number is 4; its slot id 70 or gco id 2 here would mean that the wrong key was
  // copied.
  EXPECT_EQ(fb.hdr(id)->realm_id, 4);

  // Any point: the complex map of the same placement.
  view_placement p = view_placement_of(*fb.rec<gco::view>(5), true);
  // For (0.3, -2) the scaled point is (0.6, -4), a quarter turn makes it (4, 0.6), and the
  // translation gives (104, 50.6). The point (0, 0) must come out as the translation alone.
  for (const auto& q : {cplx(0.3, -2.0), cplx(-7.5, 4.25), cplx(0, 0)}) {
    double out[2];
    view_point_to_drawing(p, q.real(), q.imag(), out);
    const cplx e = expected_point(2, 2, kPi / 2, {100, 50}, q.real(), q.imag());
    EXPECT_NEAR(out[0], e.real(), 1e-12);
    EXPECT_NEAR(out[1], e.imag(), 1e-12);
  }
}

TEST_F(drawing_fixture, ViewWithoutDrawDataUsesModelOriginAndNoTurn) {
  testsupport::run_log_capture log;
  // The diagnostics checked at the end are switched on before the moves run, since they are logged
  // during the moves.
  progress_log.debug = 1;
  setenv("QVL_DEBUG", "1", 1);
  // A dimension2 takes both scales (2, 3); a text the x scale both ways.
  auto* d = create_dimension2(0);
  append_dim2_text(d, dim2_text(1, 1, 0.4, 0));
  d->ngraphics = 1;
  d->graphics = owned_list<gco::graphics>({line_graphic(1, 1, 2, 3)});
  fb.put(11, 311, GCO_DIMENSION2, d, 'v', 12);
  const int t = put_text(12, 1, 1, 0.4, 'v', 12);
  ASSERT_EQ(move_dim_to_drawing(&fb.b, count(), 11), 0);
  ASSERT_EQ(move_text_to_drawing(&fb.b, count(), t), 0);
  // The variable belongs to the whole process, so it is removed again as soon as the moves are
  // done.
  unsetenv("QVL_DEBUG");

  EXPECT_DOUBLE_EQ(d->text[0]->origin[0], 10 + 2.0);
  EXPECT_DOUBLE_EQ(d->text[0]->origin[1], 20 + 3.0);
  EXPECT_DOUBLE_EQ(d->text[0]->params.base_angle, 0.4);  // no turn: the angle stays
  const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
  // Taking differences cancels the model origin and leaves the scales: 1 wide times 2, and 2 high
  // times 3.
  EXPECT_DOUBLE_EQ(l.end.x - l.start.x, 2.0 * 1);
  EXPECT_DOUBLE_EQ(l.end.y - l.start.y, 3.0 * 2);
  EXPECT_DOUBLE_EQ(fb.rec<gco::text>(t)->origin[0], 10 + 2.0);
  // The same point (1, 1) lands at y 23 for the dimension2 text above but at y 22 here, because a
  // plain text uses the x scale for y as well.
  EXPECT_DOUBLE_EQ(fb.rec<gco::text>(t)->origin[1], 20 + 2.0);
  // The dimension records the drawing's number, while the log lines below name the drawing by its
  // slot id 70.
  EXPECT_EQ(d->picture_number, 4);

  EXPECT_TRUE(log.has("Warning - No draw_data for view (gco id 7)\n"));
  EXPECT_TRUE(log.has("          Moving dim2 (he_id 311) to drawing id (70)\n"));
  EXPECT_TRUE(log.has("          Moving text (he_id 312) to drawing id (70)\n"));
  EXPECT_TRUE(log.has("          - assuming zero draw angle and view model_origin\n"));
}

TEST(ViewTextAngle, UpsideDownAndDownwardTextsTurnReadable) {
  struct row {
    double placement, text, expect;
  } rows[] = {
      {0, kPi, 0},                          // upside down
      {0, 1.5 * kPi, kPi / 2},              // downward
      {0, kPi + 0.009, 0},                  // within 0.01 of pi
      {0, kPi + 0.011, kPi + 0.011},        // just outside
      {kPi / 2, kPi / 2, 0},                // the sum is pi
      {kPi, 1.5 * kPi, kPi / 2},            // past 2 pi: 5 pi / 2 - 2 pi
      {kPi / 2, 0.3, kPi / 2 + 0.3},
  };
  for (const row& r : rows) {
    // The placement keeps its defaults apart from the angle, and the origin is passed along just
    // because the functions need one; its result isn't checked.
    view_placement p;
    p.angle = r.placement;
    double origin[2] = {0, 0};
    double a = r.text;
    text_to_drawing(p, origin, &a);
    EXPECT_NEAR(a, r.expect, 1e-12) << r.placement << " " << r.text;
    // A dimension text keeps its angle when the view is not turned.
    double b = r.text;
    text_anchor_to_drawing(p, origin, &b);
    EXPECT_NEAR(b, r.placement == 0 ? r.text : r.expect, 1e-12);
  }
}

TEST_F(drawing_fixture, Dimension2TextsSubTextsGraphicsAndSymbols) {
  testsupport::run_log_capture log;
  auto* d = create_dimension2(0);
  append_dim2_text(d, dim2_text(1, 0, 0.3, 0));  // turned with the view
  append_dim2_text(d, dim2_text(0, 1, 0.3, 2));  // relative to the screen: angle kept
  // These two angles are in degrees although the view's angle is in radians, so the quarter turn
  // adds 90. The starting value 300 is chosen to pass 360 and show the wrap to 30, while 10 simply
  // becomes 100.
  d->dim_angle = 300;
  d->proj_angle = 10;
  d->ngraphics = 5;
  // One graphic of each sub type: the line and the arc are mapped, and the three references are
  // skipped with a warning each, without making the move fail.
  d->graphics = owned_list<gco::graphics>({line_graphic(1, 0, 0, 1), arc_graphic(1, 2, 0.5, 0.2, 1.0),
                                           ref_graphic(2, 1), ref_graphic(3, 1), ref_graphic(4, 1)});
  // A symbol is more than a point: its position is mapped like one, its angle in degrees gains the
  // view's turn, and its two sizes take the scale.
  auto* sym = new gco::dim2_symbol();
  sym->position = {2, 0};
  sym->angle = 45;
  sym->length = 3;
  sym->diam = 1;
  d->nsymbols = 1;
  d->term_symbols = owned_list<gco::dim2_symbol>({sym});
  fb.put(10, 310, GCO_DIMENSION2, d, 'v', 9);
  ASSERT_EQ(move_dim_to_drawing(&fb.b, count(), 10), 0);

  const cplx T(100, 50);
  // Worked points for the checks below: (1, 0) goes to (100, 52), (2, 0) to (100, 54) and (0, 1)
  // to (98, 50).
  auto at = [&](double x, double y) { return expected_point(2, 2, kPi / 2, T, x, y); };
  const gco::Gco_char_block2* t0 = d->text[0];
  EXPECT_NEAR(t0->origin[0], at(1, 0).real(), 1e-12);
  EXPECT_NEAR(t0->origin[1], at(1, 0).imag(), 1e-12);
  EXPECT_NEAR(t0->params.base_angle, 0.3 + kPi / 2, 1e-12);
  // Once the view's turn has been added to the angle, the text is marked with 2, the value the
  // second text had from the start, so the angle now stands by itself.
  EXPECT_EQ(t0->orientation_relative_to, 2);
  // The sub-text started at (2, 0) and is mapped as a point in its own right.
  EXPECT_NEAR(t0->stxt[0]->origin.x, at(2, 0).real(), 1e-12);
  EXPECT_NEAR(t0->stxt[0]->origin.y, at(2, 0).imag(), 1e-12);
  const gco::Gco_char_block2* t1 = d->text[1];
  // Keeping the angle doesn't mean keeping the place: the origin of this text is still mapped, as
  // the next two checks show.
  EXPECT_EQ(t1->params.base_angle, 0.3);
  EXPECT_NEAR(t1->origin[0], at(0, 1).real(), 1e-12);
  EXPECT_NEAR(t1->origin[1], at(0, 1).imag(), 1e-12);

  EXPECT_NEAR(d->dim_angle, 30.0, 1e-9);  // 300 + 90 past 360
  EXPECT_NEAR(d->proj_angle, 100.0, 1e-9);
  const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_NEAR(l.start.x, at(1, 0).real(), 1e-12);
  EXPECT_NEAR(l.end.y, at(0, 1).imag(), 1e-12);
  EXPECT_NEAR(sym->position.x, at(2, 0).real(), 1e-12);
  EXPECT_NEAR(sym->position.y, at(2, 0).imag(), 1e-12);
  EXPECT_NEAR(sym->angle, 135.0, 1e-9);
  EXPECT_DOUBLE_EQ(sym->length, 6.0);
  EXPECT_DOUBLE_EQ(sym->diam, 2.0);
  EXPECT_TRUE(log.has("Warning dim2 conic not moved to drawing\n"));
  EXPECT_TRUE(log.has("Warning dim2 pcurve not moved to drawing\n"));
  EXPECT_TRUE(log.has("Warning dim2 fsol not moved to drawing\n"));
  // A skipped reference keeps its id.
  EXPECT_EQ(d->graphics[2]->dim_graphics.dim_conic, 1);
}

// Uses the view with equal scales, because a circle stays a circle only when both directions are
// scaled alike.
TEST_F(drawing_fixture, ArcKeepsItsShapeOnTheDrawing) {
  // Sampled points of the arc, each placed as a point, lie on the moved arc at the same
  // parameter turned by the view's angle.
  auto* d = create_dimension2(0);
  d->ngraphics = 1;
  d->graphics = owned_list<gco::graphics>({arc_graphic(1, 2, 0.5, 0.2, 1.0)});
  fb.put(10, 310, GCO_DIMENSION2, d, 'v', 9);
  ASSERT_EQ(move_dim_to_drawing(&fb.b, count(), 10), 0);
  // The centre (1, 2) scales to (2, 4), turns to (-4, 2) and lands at (96, 52).
  const gco::graphics_arc& a = d->graphics[0]->dim_graphics.dim_arc;
  EXPECT_DOUBLE_EQ(a.radius, 1.0);
  EXPECT_NEAR(a.start_angle, 0.2 + kPi / 2, 1e-12);
  EXPECT_NEAR(a.end_angle, 1.0 + kPi / 2, 1e-12);
  // Nine samples from 0.2 to 1.0, both ends of the arc included, so a wrong start or end shows as
  // well as a wrong centre.
  for (int i = 0; i <= 8; ++i) {
    const double th = 0.2 + 0.1 * i;
    const cplx q = expected_point(2, 2, kPi / 2, {100, 50}, 1 + 0.5 * std::cos(th),
                                  2 + 0.5 * std::sin(th));
    const cplx on = cplx(a.origin.x, a.origin.y) + std::polar(a.radius, th + kPi / 2);
    EXPECT_NEAR(std::abs(q - on), 0.0, 1e-12) << th;
  }
}

TEST_F(drawing_fixture, OlderDimensionTextsLinesAndArcs) {
  // Scales 2 and 3 (view 7): every text block, line and arc; a text at pi keeps pi
  // because the view is not turned.
  auto* d = new gco::dimension();
  d->nvals = 1;
  d->value = new double[1]{5};
  // The text arrays have four places per value, and empty places are null. The suffix below starts
  // with a null and has its text in second place, so a walk that stopped at the first null would
  // miss it.
  d->value_text = owned_list<gco::text>({make_text(1, 1, kPi), nullptr, nullptr, nullptr});
  d->suffix = owned_list<gco::text>({nullptr, make_text(0, 2, 0), nullptr, nullptr});
  // The empty parentheses set the whole array to null, so the move meets nine empty places before
  // the text at index 9.
  d->text = new gco::text*[DIMENSION_FREE_TEXTS]();
  d->text[9] = make_text(2, 0, 0);
  d->dim_angle = 10;
  d->ndimline = 1;
  d->dimline = owned_list<gco::dimension_line>({new gco::dimension_line{'y', 'n', 'n', {0, 0}, {1, 1}}});
  d->nextline = 1;
  d->extline = owned_list<gco::dimension_line>({new gco::dimension_line{'y', 'n', 'n', {1, 0}, {1, 2}}});
  d->ndimarc = 1;
  d->dimarc = owned_list<gco::dimension_arc>({new gco::dimension_arc{'y', 'n', 'n', {1, 1}, 2, 0.1, 0.9}});
  fb.put(10, 310, GCO_DIMENSION, d, 'v', 12);
  ASSERT_EQ(move_dim_to_drawing(&fb.b, count(), 10), 0);

  EXPECT_EQ(d->picture_number, 4);
  EXPECT_DOUBLE_EQ(d->value_text[0]->origin[0], 10 + 2.0);
  // Texts inside a dimension take both scales, so y 1 becomes 20 + 3, unlike a free-standing text
  // in the same view.
  EXPECT_DOUBLE_EQ(d->value_text[0]->origin[1], 20 + 3.0);
  EXPECT_DOUBLE_EQ(d->value_text[0]->params.base_angle, kPi);
  EXPECT_DOUBLE_EQ(d->suffix[1]->origin[1], 20 + 6.0);
  EXPECT_DOUBLE_EQ(d->text[9]->origin[0], 10 + 4.0);
  EXPECT_DOUBLE_EQ(d->dim_angle, 10.0);
  EXPECT_DOUBLE_EQ(d->dimline[0]->end.x, 12.0);
  EXPECT_DOUBLE_EQ(d->dimline[0]->end.y, 23.0);
  EXPECT_DOUBLE_EQ(d->extline[0]->end.y, 26.0);
  EXPECT_DOUBLE_EQ(d->dimarc[0]->origin.x, 12.0);
  // A radius has a single scale, and with unequal ones it is the x scale: 2 times 2, not 2 times
  // 3.
  EXPECT_DOUBLE_EQ(d->dimarc[0]->radius, 4.0);
  EXPECT_DOUBLE_EQ(d->dimarc[0]->start_angle, 0.1);
}

TEST_F(drawing_fixture, CrossHatchBoundaryAndHatchLines) {
  testsupport::run_log_capture log;
  auto* x = create_xhatch(0);
  x->nbnds = 1;
  // One boundary made of three graphics; the sum of these counts has to match ngraphics.
  x->nbnd_graphics = new int32_t[1]{3};
  x->ngraphics = 3;
  x->graphics = owned_list<gco::graphics>({line_graphic(1, 0, 0, 1), arc_graphic(0, 0, 1, 0, 1),
                                           ref_graphic(2, 1)});
  x->nlines = 1;
  // The hatch line ends at (1, 0), which is also where the boundary line starts, so one expected
  // point serves both checks.
  x->lines = owned_list<gco::xhatch_line>({new gco::xhatch_line{{0, 0}, {1, 0}}});
  fb.put(10, 310, GCO_XHATCH, x, 'v', 9);
  ASSERT_EQ(move_xhatch_to_drawing(&fb.b, count(), 10), 0);
  const cplx e = expected_point(2, 2, kPi / 2, {100, 50}, 1, 0);
  EXPECT_NEAR(x->graphics[0]->dim_graphics.dim_line.start.x, e.real(), 1e-12);
  EXPECT_NEAR(x->graphics[0]->dim_graphics.dim_line.start.y, e.imag(), 1e-12);
  EXPECT_DOUBLE_EQ(x->graphics[1]->dim_graphics.dim_arc.radius, 2.0);
  EXPECT_NEAR(x->lines[0]->end.x, e.real(), 1e-12);
  EXPECT_NEAR(x->lines[0]->end.y, e.imag(), 1e-12);
  EXPECT_TRUE(log.has("Warning cross hatch conic not moved to drawing\n"));
  EXPECT_EQ(fb.hdr(10)->realm, 'd');
}

// An entity that isn't tied to a view counts as success with nothing to do. The realm_id 9 would
// match a view's number and the angle pi would be turned upright, so both would show if the realm
// were not tested first.
TEST_F(drawing_fixture, OtherRealmsComeBackUnchanged) {
  for (char realm : {'m', 'd'}) {
    const int t = put_text(10, 1, 0, kPi, realm, 9);
    ASSERT_EQ(move_text_to_drawing(&fb.b, count(), t), 0);
    EXPECT_EQ(fb.rec<gco::text>(t)->origin[0], 1.0);
    EXPECT_EQ(fb.rec<gco::text>(t)->params.base_angle, kPi);
    EXPECT_EQ(fb.hdr(t)->realm, realm);
    EXPECT_EQ(fb.hdr(t)->realm_id, 9);
    auto* d = create_dimension2(0);
    append_dim2_text(d, dim2_text(1, 0, 0.5, 0));
    fb.put(11, 311, GCO_DIMENSION2, d, realm, 9);
    ASSERT_EQ(move_dim_to_drawing(&fb.b, count(), 11), 0);
    EXPECT_EQ(d->text[0]->origin[0], 1.0);
    EXPECT_EQ(d->text[0]->orientation_relative_to, 0);
    // The next round puts new records into slots 10 and 11, so the present ones and their headers
    // are freed by hand first.
    free_dimension2(reinterpret_cast<gco::dimension2**>(&fb.b.slots[11].record));
    free_entity_header(&fb.b.slots[11].header);
    free_text(reinterpret_cast<gco::text**>(&fb.b.slots[10].record));
    free_entity_header(&fb.b.slots[10].header);
  }
}

// A failed lookup returns -1 before anything is written: coordinates, realm and realm_id keep
// their values, so the entity still names the view it wanted.
TEST_F(drawing_fixture, MissingViewLeavesTheEntityAlone) {
  testsupport::run_log_capture log;
  const int t = put_text(10, 1, 0, 0.2, 'v', 99);
  EXPECT_EQ(move_text_to_drawing(&fb.b, count(), t), -1);
  EXPECT_EQ(fb.hdr(t)->realm, 'v');
  EXPECT_EQ(fb.hdr(t)->realm_id, 99);
  EXPECT_EQ(fb.rec<gco::text>(t)->origin[0], 1.0);
  auto* d = create_dimension2(0);
  append_dim2_text(d, dim2_text(1, 0, 0.5, 0));
  fb.put(11, 311, GCO_DIMENSION2, d, 'v', 99);
  EXPECT_EQ(move_dim_to_drawing(&fb.b, count(), 11), -1);
  EXPECT_EQ(d->text[0]->origin[0], 1.0);
  fb.put(12, 312, GCO_XHATCH, create_xhatch(0), 'v', 99);
  EXPECT_EQ(move_xhatch_to_drawing(&fb.b, count(), 12), -1);
  EXPECT_EQ(fb.hdr(12)->realm, 'v');
  // The view is found by its number, not by a slot id or gco id of that value.
  fb.put(13, 9, GCO_TEXT, make_text(0, 0, 0), 'v', 5);
  // The realm_id 5 is the gco id of the view numbered 9, and no view has the number 5.
  EXPECT_EQ(move_text_to_drawing(&fb.b, count(), 13), -1);
  EXPECT_TRUE(log.has("Error locating text view \n"));
  EXPECT_TRUE(log.has("Error locating dimension view \n"));
  EXPECT_TRUE(log.has("Error locating cross hatch view \n"));
}

TEST_F(drawing_fixture, WrongTypesAndIdsAreRefused) {
  testsupport::run_log_capture log;
  fb.put(10, 310, GCO_POINT, create_point(0), 'v', 9);
  EXPECT_EQ(move_text_to_drawing(&fb.b, count(), 10), -1);
  EXPECT_EQ(move_dim_to_drawing(&fb.b, count(), 10), -1);
  EXPECT_EQ(move_xhatch_to_drawing(&fb.b, count(), 10), -1);
  EXPECT_EQ(fb.hdr(10)->realm, 'v');
  EXPECT_TRUE(log.has("Error GCO object is not a text \n"));
  // For dimensions, the wrong type gives the same message as a drawing that can't be found,
  // whereas texts and cross hatches have a message of their own.
  EXPECT_TRUE(log.has("Error in finding drawing for dimension\n"));
  EXPECT_TRUE(log.has("Error GCO object is not a cross hatch \n"));
  // Past the search count or the array: refused, nothing read.
  const int t = put_text(11, 1, 0, 0);
  // The count is exclusive: with 11 given, the last gco id accepted is 10.
  EXPECT_EQ(move_text_to_drawing(&fb.b, 11, t), -1);
  // Here the id is below the count passed in, so that test alone would let it through; the block's
  // own size has to stop it.
  EXPECT_EQ(move_text_to_drawing(&fb.b, 1 << 30, 1 << 29), -1);
  EXPECT_EQ(move_text_to_drawing(&fb.b, count(), -3), -1);
}

TEST_F(drawing_fixture, MissingDrawingGivesNumberMinusOne) {
  // The view's drawing id names no drawing (70 is the drawing's slot id; gco id 2 and
  // number 4 must not be taken for it).
  testsupport::run_log_capture log;
  fb.rec<gco::view>(5)->drawing_id = 2;
  const int t = put_text(10, 1, 0, 0);
  auto* d = create_dimension2(0);
  fb.put(11, 311, GCO_DIMENSION2, d, 'v', 9);
  auto* x = create_xhatch(0);
  fb.put(12, 312, GCO_XHATCH, x, 'v', 9);
  // A missing drawing is reported in the log but isn't a failure. The move still returns 0 and
  // still leaves the view's realm, unlike the case of a missing view.
  EXPECT_EQ(move_text_to_drawing(&fb.b, count(), t), 0);
  EXPECT_EQ(move_dim_to_drawing(&fb.b, count(), 11), 0);
  EXPECT_EQ(move_xhatch_to_drawing(&fb.b, count(), 12), 0);
  for (int id : {10, 11, 12}) {
    EXPECT_EQ(fb.hdr(id)->realm, 'd') << id;
    EXPECT_EQ(fb.hdr(id)->realm_id, -1) << id;
  }
  EXPECT_EQ(d->picture_number, -1);
  EXPECT_NEAR(fb.rec<gco::text>(t)->origin[1], 52.0, 1e-12);  // still mapped
  EXPECT_TRUE(log.has("Error in finding drawing for text\n"));
  EXPECT_TRUE(log.has("Error in finding drawing for dimension\n"));
  EXPECT_TRUE(log.has("Error in finding drawing for cross hatch\n"));
}

// The preparation step. Drawings of numbers 1 (slot id 500) and 2 (slot id 501); views
// "A" number 3 on each; a text and a point of view number 3.
struct prepare_fixture : ::testing::Test {
  // Built with 16, well above the seven slots that SetUp fills, because copies are placed in slots
  // past the count.
  ugtest::fixture_block fb{16};
  std::vector<int> written;
  int write_error_count = 0;
  // The writer callback is a static function without an argument for the test, so it reaches the
  // running fixture through this pointer, which SetUp sets.
  static prepare_fixture* current;
  static int record_write(const char*, gco_block*, int, int gco_id, double, const gco_transform&) {
    current->written.push_back(gco_id);
    return 0;
  }
  void SetUp() override {
    current = this;
    fb.put(0, 500, GCO_DRAWING, make_drawing(1), 'd');
    fb.put(1, 501, GCO_DRAWING, make_drawing(2), 'd');
    // Both views have scale 1 and no turn and differ just in translation, 10 against 20, so the x
    // of a moved text tells which view placed it.
    fb.put(2, 600, GCO_VIEW, make_view(3, 500, 1, 1, 1, 0, 10, 0), 'd', 1);
    fb.put(3, 601, GCO_VIEW, make_view(3, 501, 1, 1, 1, 0, 20, 0), 'd', 2);
    // The realm_id 3 fits both views. This is the ambiguity the step has to resolve by copying the
    // entity for the second view.
    fb.put(4, 602, GCO_TEXT, make_text(1, 1, 0), 'v', 3);
    fb.put(5, 603, GCO_POINT, create_point(0), 'v', 3);
    fb.put(6, 604, GCO_TEXT, make_text(1, 1, 0), 'm', 0);
  }
  // The error count points into the fixture so that a test can read it afterwards. The limit of 50
  // is out of reach for these small blocks; the test of the limit lowers it.
  view_annotation_pass pass() {
    view_annotation_pass p;
    p.write_error_count = &write_error_count;
    p.max_nerr = 50;
    p.write_entity = record_write;
    return p;
  }
};
prepare_fixture* prepare_fixture::current = nullptr;

TEST_F(prepare_fixture, SecondViewOfANumberGetsCopiesOnItsOwnDrawing) {
  testsupport::run_log_capture log;
  // The options are global, so the flag is put back right after the call and before the first
  // assertion that could end the test early.
  write_options.dim_diags = 1;
  int extra = -1;
  const gco_transform T;
  const int r = prepare_view_annotations("part", 0, fb.b.count, 1.0, T, &extra, &fb.b, pass());
  write_options.dim_diags = 0;
  EXPECT_EQ(r, 0);
  // Two entities depend on view number 3, the text and the point, so the copies fill slots 7 and
  // 8.
  ASSERT_EQ(extra, 2);
  EXPECT_EQ(fb.b.count, 7);  // copies lie beyond the slot count

  const gco::view* second = fb.rec<gco::view>(3);
  // The new name is the old one followed by 501, the slot id of the view's drawing.
  EXPECT_STREQ(second->name, "GCOVIEW501");
  // The first view keeps number 3 and the second takes 4, which no view had.
  EXPECT_EQ(second->number, 4);
  EXPECT_EQ(fb.rec<gco::view>(2)->number, 3);
  // The original text onto drawing 1 (translation 10), its copy onto drawing 2 (20).
  EXPECT_EQ(fb.hdr(4)->realm, 'd');
  EXPECT_EQ(fb.hdr(4)->realm_id, 1);
  EXPECT_DOUBLE_EQ(fb.rec<gco::text>(4)->origin[0], 11.0);
  // The copy keeps the slot id of the text it was made from.
  EXPECT_EQ(fb.b.slots[7].id, 602);
  EXPECT_EQ(fb.hdr(7)->realm, 'd');
  EXPECT_EQ(fb.hdr(7)->realm_id, 2);
  EXPECT_DOUBLE_EQ(fb.rec<gco::text>(7)->origin[0], 21.0);
  // The point's copy goes to the writer; the model text and the original point do not.
  EXPECT_EQ(written, std::vector<int>{8});
  // The copied point isn't placed on a drawing: its header names the second view by its new
  // number.
  EXPECT_EQ(fb.hdr(8)->realm_id, 4);
  EXPECT_EQ(fb.hdr(6)->realm, 'm');

  EXPECT_TRUE(log.has("Info - 2 extra GCO entities created for multiple views \n"));
  const std::string listed = "GCO VIEW 3 he_id 601 Number 3 Name GCOVIEW View Dep Ents 2\n";
  const std::string text = log.str();
  ASSERT_NE(text.find(listed), std::string::npos);
  // Searching again from one character after the first hit finds a second listing if there is one.
  // The assertion above guarantees that the first position is valid.
  EXPECT_EQ(text.find(listed, text.find(listed) + 1), std::string::npos);  // listed once
  EXPECT_TRUE(log.has("Altering name of GCO VIEW 3 he_id 601 Number 3 from GCOVIEW to GCOVIEW501\n"));
  // The line already shows the new name along with the old number, so the name is changed before
  // the number.
  EXPECT_TRUE(log.has("Altering number of GCO VIEW 3 he_id 601 Name GCOVIEW501 from 3 to 4\n"));

  // Until this call the copies are outside the count; it takes them in and the count goes from 7
  // to 9.
  ASSERT_EQ(adopt_view_annotation_copies(&fb.b, extra), 0);
  EXPECT_EQ(fb.b.count, 9);  // freed with the block
}

TEST(ViewNumbers, ThreeViewsOfOneNumberCopyTwice) {
  // Pass 1 counts a pair per later view of the same number (3 pairs, 3 copies of the one
  // entity); pass 2 renumbers the second and third views and copies the entity twice.
  ugtest::fixture_block fb{16};
  for (int i = 0; i < 3; ++i) {
    gco::view* v = make_view(7, 40, 1, 1, 0, 0, 0, 0);
    // A different first letter gives the views different names, so the shared number alone makes
    // them count as duplicates.
    v->name[0] = static_cast<char>('P' + i);
    fb.put(2 * i + 1, 50 + i, GCO_VIEW, v, 'd', 1);
  }
  fb.put(8, 90, GCO_TEXT, make_text(0, 0, 0), 'v', 7);
  // The pairs are views 1 and 3, 1 and 5, and 3 and 5 by gco id. The figure is an upper bound for
  // the room needed, since two copies are enough in the end.
  EXPECT_EQ(count_view_copies_needed(&fb.b, fb.b.count), 3);
  std::vector<gco_slot> copies;
  EXPECT_EQ(make_view_numbers_unique(&fb.b, fb.b.count, &copies), 2);
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_EQ(fb.rec<gco::view>(1)->number, 7);
  EXPECT_EQ(fb.rec<gco::view>(3)->number, 8);
  EXPECT_EQ(fb.rec<gco::view>(5)->number, 9);
  EXPECT_EQ(copies[0].header->realm_id, 8);
  EXPECT_EQ(copies[1].header->realm_id, 9);
  // These copies live in a vector outside the block, so the block won't free them.
  for (size_t i = 0; i < copies.size(); ++i) delete_gco_entity(copies.data(), static_cast<int>(i));
}

TEST_F(prepare_fixture, FailuresCountWhenTheNextSlotComesUpAndStopAtTheLimit) {
  // Three texts of a view number no view has, then a good one: with a limit of 2 the
  // fourth is never reached; the last failure is the result, not counted.
  fb.rec<gco::view>(3)->number = 5;  // no shared number: no copies
  for (int i = 7; i <= 9; ++i) fb.put(i, 700 + i, GCO_TEXT, make_text(0, 0, 0), 'v', 77);
  fb.put(10, 710, GCO_TEXT, make_text(0, 0, 0), 'v', 3);
  fb.put(11, -1, GCO_TEXT, make_text(0, 0, 0), 'v', 3);  // removed: skipped
  view_annotation_pass p = pass();
  p.max_nerr = 2;
  int extra = -1;
  const gco_transform T;
  EXPECT_EQ(prepare_view_annotations("part", 7, fb.b.count, 1.0, T, &extra, &fb.b, p), -1);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(write_error_count, 2);
  // This text names a view that exists and would have moved, so its unchanged realm shows that the
  // limit ended the loop.
  EXPECT_EQ(fb.hdr(10)->realm, 'v');
  EXPECT_EQ(fb.hdr(4)->realm, 'v');  // before the range
}

TEST_F(prepare_fixture, OnlyCrossHatchesDrawnByBoundaryGraphicsAreMoved) {
  fb.rec<gco::view>(3)->number = 5;  // no shared number: no copies
  // The three calls cover boundary graphics alone, graphics together with a list of entities, and
  // neither. Just the first kind is moved; the others stay with their view. A count of zero goes
  // with a null array.
  auto hatch = [&](int gco_id, int ngraphics, int nents) {
    auto* x = create_xhatch(0);
    x->ngraphics = ngraphics;
    x->graphics = ngraphics ? owned_list<gco::graphics>({line_graphic(1, 0, 2, 0)}) : nullptr;
    x->nents = nents;
    x->ent_list = nents ? new int32_t[1]{5} : nullptr;
    fb.put(gco_id, 800 + gco_id, GCO_XHATCH, x, 'v', 3);
  };
  hatch(7, 1, 0);
  hatch(8, 1, 1);
  hatch(9, 0, 0);
  int extra = -1;
  const gco_transform T;
  EXPECT_EQ(prepare_view_annotations("part", 0, fb.b.count, 1.0, T, &extra, &fb.b, pass()), 0);
  EXPECT_EQ(extra, 0);
  EXPECT_EQ(fb.hdr(7)->realm, 'd');
  // The line's end x of 2 gains the translation 10 of the first view.
  EXPECT_DOUBLE_EQ(fb.rec<gco::xhatch>(7)->graphics[0]->dim_graphics.dim_line.end.x, 12.0);
  EXPECT_EQ(fb.hdr(8)->realm, 'v');
  EXPECT_EQ(fb.hdr(9)->realm, 'v');
  EXPECT_EQ(fb.hdr(4)->realm, 'd');  // the text of the range
  EXPECT_TRUE(written.empty());      // originals are not written here
}

TEST_F(prepare_fixture, BlockThatCannotHoldTheCopiesIsLeftAsItWas) {
  testsupport::run_log_capture log;
  // A second view over the same slots, with its capacity equal to its count, so nothing can be
  // added. As the slots are shared, the checks through the fixture see whatever the call did.
  gco_block view = fixed_block_view(fb.b.slots, fb.b.count, fb.b.count);
  int extra = -1;
  const gco_transform T;
  EXPECT_EQ(prepare_view_annotations("part", 0, view.count, 1.0, T, &extra, &view, pass()), -1);
  EXPECT_EQ(extra, 0);
  // The room is checked before the first change. The view is neither renamed nor renumbered, and
  // the text, which could have been moved without a copy, isn't moved either.
  EXPECT_STREQ(fb.rec<gco::view>(3)->name, "GCOVIEW");
  EXPECT_EQ(fb.rec<gco::view>(3)->number, 3);
  EXPECT_EQ(fb.hdr(4)->realm, 'v');
  EXPECT_TRUE(log.has("Error - no room for 2 extra GCO entities for multiple views\n"));
}

}  // namespace
