// Graphics builders of REZUR dimensions on work records: linear sub-types and angles, point
// to point, the dimension line's first segment, symbols by arrowhead id, the angular arc
// reduced and flipped, the label's symbol limit and dashed leader, radial and diameter
// sub-types, and the stroked text graphics as frame elements.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "dbio/src/rezur/text/dimension_graphics.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Points are flat x, y pairs, so 8 numbers are 4 points and 3 segments. An arrow id of 0 means no
// arrow at that end; any other id at either end also sets flags[2], as a stored entry with arrows
// would have it.
dim_graphic_entry polyline(int line_type, std::vector<double> pts, int start = 0, int end = 0) {
  dim_graphic_entry g;
  g.line_type = line_type;
  g.kind = 3;
  g.points = std::move(pts);
  g.segments = static_cast<int>(g.points.size()) / 2 - 1;
  g.start_arrow = start;
  g.end_arrow = end;
  g.flags[2] = start || end;
  return g;
}

// Takes its angles in radians. Arrow ids and flags keep their defaults, so a test that wants an
// arrow on the arc sets start_arrow on the entry afterwards.
dim_graphic_entry arc(int line_type, double cx, double cy, double r, double a0, double a1) {
  dim_graphic_entry g;
  g.line_type = line_type;
  g.kind = 5;
  const double v[5] = {cx, cy, r, a0, a1};
  std::copy(v, v + 5, g.arc);
  return g;
}

// The default length and third give length / third = 2.0, which differs from the default size of
// 1.0. A test can therefore tell whether a symbol took its diameter from the stored size or from
// the quotient.
dim_arrowhead_4x head(int id, int shape, double size = 1.0, double length = 2.0, double third = 1.0) {
  dim_arrowhead_4x h;
  h.id = id;
  h.shape = shape;
  h.size = size;
  h.length = length;
  h.third = third;
  return h;
}

// The angle is in radians, while the symbols built from it report degrees: kPi here comes out as
// 180. Entries are appended, so a test that wants new positions has to empty the table first.
void position(dimension_work_4x& w, int id, double x, double y, double angle) {
  dim_arrow_position p;
  p.id = id;
  p.x = x;
  p.y = y;
  p.angle = angle;
  add_dim_arrow_position(&w.positions, p);
}

// Each test gets a new fixture, but w and d live through all the builder calls inside one test.
// Inputs in w stay until the test replaces them, whereas the counts expected in d are those of the
// latest build, not a running total.
class RezurDimensionGraphics : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
    // Name and debug level are set after the reset, which could otherwise overwrite them, and
    // before the file is opened under that name.
    progress_log.name = dir.file("log.txt");
    progress_log.debug = 1;
    open_progress_file();
    d = create_dimension2(-2);
  }
  // Runs before the members are destroyed, so the log is reset while dir still exists. The texts
  // need their own call because w.texts holds raw pointers that a test may have made with new.
  void TearDown() override {
    free_dimension2(&d);
    free_dimension_texts_4x(&w.texts);
    reset_progress_log();
  }
  std::string log() {
    // The stream is buffered and the file is read back by name, so without the flush the latest
    // messages could be missing from the result.
    fflush(progress_log.file);
    return testsupport::read_file(progress_log.name);
  }
  testsupport::scratch_dir dir;
  dimension_work_4x w;
  gco::dimension2* d = nullptr;
};

}  // namespace

TEST_F(RezurDimensionGraphics, LinearSubTypesAndAngles) {
  struct row {
    int type, orientation, sub_type;
    double dim_angle, proj_angle;
  };
  const row rows[] = {{7, 0, 0, 0, 90}, {7, 1, 1, 90, 0}, {7, 2, 2, 0, 0}, {7, 3, 3, 0, 0}, {12, 5, 2, 0, 0},
                      {7, 4, 2, 0, 0},  {8, 0, 0, 0, 90}, {8, 1, 1, 90, 0}, {8, 2, 2, 0, 0}, {8, 3, 3, 0, 0}};
  // The same d serves every row, so a build has to overwrite both angles: after {7, 1} leaves 90
  // and 0, the next row expects 0 and 0. With no arrow positions in w, orientation 2 has no
  // direction to measure and gives 0.
  for (const row& r : rows) {
    w.header.dim_type = r.type;
    w.header.orientation = r.orientation;
    ASSERT_EQ(build_dimension_graphics(&w, d), 0);
    EXPECT_EQ(d->sub_type, r.sub_type) << r.type << "/" << r.orientation;
    EXPECT_DOUBLE_EQ(d->dim_angle, r.dim_angle) << r.type << "/" << r.orientation;
    EXPECT_DOUBLE_EQ(d->proj_angle, r.proj_angle) << r.type << "/" << r.orientation;
  }
}

TEST_F(RezurDimensionGraphics, PointToPointAngles) {
  w.header.dim_type = 7;
  w.header.orientation = 2;
  add_dim_arrowhead(&w.arrowheads, head(1, 2));
  add_dim_arrowhead(&w.arrowheads, head(2, 2));
  // (10, 0) then (0, 0): d negated to (10, 0).
  position(w, 1, 10, 0, 0);
  position(w, 2, 0, 0, kPi);
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  EXPECT_NEAR(d->dim_angle, 0.0, 1e-12);
  EXPECT_NEAR(d->proj_angle, 90.0, 1e-12);
  // A slope of 1 between the positions.
  w.positions = {};
  position(w, 1, 0, 0, 0);
  position(w, 2, 3, 3, 0);
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  EXPECT_NEAR(d->dim_angle, 45.0, 1e-12);
  // Coincident positions: the first direction 3 pi / 4, brought into [-90, 90].
  w.positions = {};
  // The two points have no difference to take a slope from, so the angle of the first position
  // decides: 135 degrees less 180 is -45, and the projection angle is 90 more, 45.
  position(w, 1, 2, 2, 3 * kPi / 4);
  position(w, 2, 2, 2, 0);
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  EXPECT_NEAR(d->dim_angle, -45.0, 1e-12);
  EXPECT_NEAR(d->proj_angle, 45.0, 1e-12);
}

TEST_F(RezurDimensionGraphics, LinearElementsAndSymbols) {
  w.header.dim_type = 7;
  w.header.orientation = 0;
  w.header.arrows_outside = -1;
  // The size of 9.0 is there to be replaced: shape 3 uses 4.0 / 2.0 = 2.0, and the builder also
  // writes that back into the arrowhead slot. The second head, shape 7, keeps its own 0.5 although
  // its quotient would be 1.0.
  add_dim_arrowhead(&w.arrowheads, head(1, 3, 9.0, 4.0, 2.0));
  add_dim_arrowhead(&w.arrowheads, head(2, 7, 0.5, 1.0, 1.0));
  position(w, 1, 0, 0, kPi);
  position(w, 2, 30, 0, 0);
  // A dimension line of three segments gives its first one; an unknown end id warns.
  w.graphics = {polyline(3, {0, 0, 10, 0, 20, 0, 30, 0}, 1, 2), polyline(3, {0, 5, 30, 5}, 0, 9),
                polyline(4, {0, -1, 0, 6}), polyline(2, {5, 5, 6, 6}), polyline(1, {30, 0, 40, 10, 50, 10})};
  w.graphics.back().line_type = -1;  // hidden: no part
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  // Five entries give three elements: two dimension lines and one extension line. The polyline of
  // line type 2 adds nothing to a linear dimension, and neither does the hidden one.
  ASSERT_EQ(d->ngraphics, 3);
  EXPECT_EQ(d->graphics[0]->type, 0);
  EXPECT_DOUBLE_EQ(d->graphics[0]->dim_graphics.dim_line.end.x, 10.0);
  EXPECT_EQ(d->graphics[1]->nsymbols, 0);
  EXPECT_EQ(d->graphics[2]->type, 1);
  EXPECT_NE(log().find("Warning: Arrow-head id 9 not found for current Linear dimension"), std::string::npos);
  ASSERT_EQ(d->nsymbols, 2);
  const gco::dim2_symbol* s = d->term_symbols[0];
  // Shape 3: an open arrow, size = length / third.
  EXPECT_EQ(s->type, 1);
  EXPECT_EQ(s->sub_type, 1);
  EXPECT_DOUBLE_EQ(s->diam, 2.0);
  EXPECT_DOUBLE_EQ(w.arrowheads.slot[0].size, 2.0);
  EXPECT_DOUBLE_EQ(s->angle, 180.0);
  EXPECT_EQ(s->symbol_in, 0);
  const gco::dim2_symbol* e = d->term_symbols[1];
  EXPECT_EQ(e->type, 4);  // shape 7: circle
  EXPECT_EQ(e->sub_type, 2);
  EXPECT_EQ(e->location, 2);
  // The symbol sits at the stored arrow position, x = 30, although the element it belongs to was
  // cut to its first segment and ends at x = 10.
  EXPECT_DOUBLE_EQ(e->position.x, 30.0);
  EXPECT_DOUBLE_EQ(e->diam, 0.5);
  // Leaders: a symbol for each arrow byte, and more symbols than positions is an error.
  w.graphics = {polyline(1, {0, 0, 5, 5, 9, 5}, 1, 2), polyline(1, {0, 0, 1, 0}, 1, 0)};
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  // Unlike a dimension line, a leader gives one element per segment: 2 + 1 = 3. The first leader's
  // start symbol goes on its first segment and its end symbol on its last.
  ASSERT_EQ(d->ngraphics, 3);
  EXPECT_EQ(d->graphics[0]->type, 2);
  EXPECT_EQ(d->graphics[0]->nsymbols, 1);
  EXPECT_EQ(d->graphics[1]->nsymbols, 1);
  // An index into d->term_symbols, not an arrowhead id.
  EXPECT_EQ(d->graphics[1]->term_symbols[0], 1);
  // Three symbols against two positions is logged as an error, yet the build returns 0 and keeps
  // all three.
  EXPECT_EQ(d->nsymbols, 3);
  EXPECT_NE(log().find("Error - No. of arrowheads mis-match"), std::string::npos);
}

TEST_F(RezurDimensionGraphics, ArrowheadShapes) {
  // Columns: shape, expected type, expected sub-type, flag. Shapes 0 and 9 fall back to type 1,
  // sub-type 2; with the flag on, shape 9 gives 0 and 0, while shape 2 is the same either way.
  const int rows[][4] = {{2, 1, 3, 0}, {3, 1, 1, 0}, {4, 3, 3, 0}, {5, 7, 0, 0}, {7, 4, 2, 0}, {0, 1, 2, 0},
                         {9, 1, 2, 0}, {9, 0, 0, 1}, {2, 1, 3, 1}};
  for (const auto& r : rows) {
    // Starting from -9, which no row expects, shows up an output that was never written.
    int t = -9, s = -9;
    arrowhead_symbol_shape(r[0], r[3] != 0, &t, &s);
    EXPECT_EQ(t, r[1]) << r[0];
    EXPECT_EQ(s, r[2]) << r[0];
  }
}

TEST_F(RezurDimensionGraphics, AngularArcReducedAndFlipped) {
  w.header.dim_type = 9;
  w.header.arrows_outside = 1;
  add_dim_arrowhead(&w.arrowheads, head(1, 2));
  position(w, 1, 1, 1, 0.5);
  // Both angles exceed 2 pi (about 6.2832) and reduce to 0.7168 and 0.2168. The start is then the
  // larger, so the two are swapped and the arc runs from 0.2168 to 0.7168.
  w.graphics = {arc(3, 0, 0, 5, 7.0, 6.5), polyline(4, {0, 0, 5, 0}), polyline(7, {0, 0, 1, 1})};
  w.graphics[0].start_arrow = 1;
  ASSERT_EQ(build_angular_dimension_graphics(&w, d), 0);
  ASSERT_EQ(d->ngraphics, 2);
  const gco::graphics_arc& a = d->graphics[0]->dim_graphics.dim_arc;
  EXPECT_EQ(d->graphics[0]->sub_type, 1);
  EXPECT_NEAR(a.start_angle, 6.5 - 2 * kPi, 1e-12);
  EXPECT_NEAR(a.end_angle, 7.0 - 2 * kPi, 1e-12);
  // The dimension angle is the start after the swap and stays in radians, whereas the linear
  // builder gives degrees.
  EXPECT_NEAR(d->dim_angle, 6.5 - 2 * kPi, 1e-12);
  EXPECT_EQ(d->sub_type, -1);
  EXPECT_EQ(d->graphics[1]->type, 1);
  ASSERT_EQ(d->nsymbols, 1);
  EXPECT_EQ(d->term_symbols[0]->symbol_in, 1);
  const std::string l = log();
  EXPECT_NE(l.find("INFO : dim (arc) start_angle > end_angle - flipping"), std::string::npos);
  EXPECT_NE(l.find("Warning : Rezur ADIM dimension graphics line type 7 not recognised"), std::string::npos);
}

TEST_F(RezurDimensionGraphics, LabelSymbolsAndLineTypes) {
  w.header.dim_type = 6;
  add_dim_arrowhead(&w.arrowheads, head(1, 2));
  position(w, 1, 0, 0, 0.25);
  // One arrowhead and a leader with both arrow bytes: one symbol.
  w.graphics = {polyline(1, {0, 0, 5, 5, 10, 5}, 1, 1), polyline(2, {0, 0, 1, 0, 1, 1}), polyline(6, {0, 0, 1, 0}),
                polyline(5, {0, 0, 1, 0})};
  ASSERT_EQ(build_label_dimension_graphics(&w, d), 0);
  EXPECT_EQ(d->sub_type, -1);
  // Two leader segments, then one element each for line types 2 and 6, the former cut to its first
  // segment. Line type 5 only warns.
  ASSERT_EQ(d->ngraphics, 4);
  EXPECT_EQ(d->graphics[0]->type, 2);
  EXPECT_EQ(d->graphics[2]->type, 0);
  ASSERT_EQ(d->nsymbols, 1);
  EXPECT_EQ(d->term_symbols[0]->location, 1);
  EXPECT_DOUBLE_EQ(d->term_symbols[0]->angle, 0.25 * 180.0 / kPi);
  EXPECT_NE(log().find("Warning : Rezur LABEL dimension graphics line type 5 not recognised"), std::string::npos);
  // The view-plane label takes its angle from the frame; KWQ leaves unknown shapes blank.
  w.header.view_plane = 1;
  w.header.measurement_class = 1;
  const double c = std::cos(0.5), s = std::sin(0.5);
  // A turn of 0.5 radians about z, written row by row, so the expected dimension angle is about
  // 28.65 degrees.
  const double f[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
  std::copy(f, f + 9, w.frame);
  w.arrowheads.slot[0].shape = 9;
  read_options.kwq = 1;
  ASSERT_EQ(build_label_dimension_graphics(&w, d), 0);
  EXPECT_NEAR(d->dim_angle, 0.5 * 180.0 / kPi, 1e-12);
  EXPECT_EQ(d->term_symbols[0]->type, 0);
  EXPECT_EQ(d->term_symbols[0]->sub_type, 0);
}

TEST_F(RezurDimensionGraphics, DashedLeader) {
  w.header.dim_type = 6;
  // The dash entry has no points of its own. Its ends come from the polylines around it: here the
  // end of the one before, (2, 0), and the start of the one after, (6, 0).
  dim_graphic_entry dash;
  dash.line_type = 1;
  dash.kind = 4;
  w.graphics = {polyline(2, {0, 0, 2, 0}), dash, polyline(2, {6, 0, 8, 0})};
  ASSERT_EQ(build_label_dimension_graphics(&w, d), 0);
  ASSERT_EQ(d->ngraphics, 3);
  const gco::graphics* g = d->graphics[1];
  EXPECT_EQ(g->type, 2);
  EXPECT_EQ(g->line_font, 2);
  const gco::graphics_line& l = g->dim_graphics.dim_line;
  EXPECT_NEAR(l.start.x, 2.0, 1e-12);
  EXPECT_NEAR(l.start.y, 0.0, 1e-12);
  EXPECT_NEAR(l.end.x, 6.0, 1e-12);
  EXPECT_NEAR(l.end.y, 0.0, 1e-12);
  // Reversed order of the neighbours: the same segment between their near ends.
  w.graphics = {polyline(2, {8, 0, 6, 0}), dash, polyline(2, {2, 0, 0, 0})};
  ASSERT_EQ(build_label_dimension_graphics(&w, d), 0);
  const gco::graphics_line& r = d->graphics[1]->dim_graphics.dim_line;
  // Only the length and the lower end are checked, so the segment may run in either direction
  // between x = 2 and x = 6.
  EXPECT_NEAR(std::fabs(r.end.x - r.start.x), 4.0, 1e-12);
  EXPECT_NEAR(std::min(r.start.x, r.end.x), 2.0, 1e-12);
  // Without a later polyline: no element.
  w.graphics = {polyline(2, {0, 0, 2, 0}), dash, arc(2, 0, 0, 1, 0, 1)};
  ASSERT_EQ(build_label_dimension_graphics(&w, d), 0);
  // The polyline and the arc remain. The dash is dropped with a log message and the build still
  // succeeds.
  EXPECT_EQ(d->ngraphics, 2);
  EXPECT_NE(log().find("INFO : Unable to determine dashed leader extents"), std::string::npos);
}

TEST_F(RezurDimensionGraphics, RadialAndDiameter) {
  // Columns: dimension type, radial_leader_form, expected sub-type. The same form 1 gives 2 for
  // type 10 but 3 for type 11.
  const int rows[][3] = {{10, 1, 2}, {10, 0, 0}, {11, 1, 3}, {11, 2, 1}};
  for (const auto& r : rows) {
    w.header.dim_type = r[0];
    w.header.radial_leader_form = r[1];
    ASSERT_EQ(build_dimension_graphics(&w, d), 0);
    EXPECT_EQ(d->sub_type, r[2]) << r[0] << "/" << r[1];
  }
  w.header.dim_type = 11;
  w.graphics = {polyline(1, {0, 0, 1, 0, 2, 1}), polyline(6, {0, 0, 4, 0, 4, 4}), polyline(4, {0, 0, 1, 1})};
  ASSERT_EQ(build_dimension_graphics(&w, d), 0);
  // The leader gives two elements, one per segment, and line type 6 gives only its first segment.
  ASSERT_EQ(d->ngraphics, 3);
  EXPECT_EQ(d->graphics[2]->type, 0);
  EXPECT_NE(log().find("Warning : Rezur DDIM dimension graphics line type = 4 not recognised"), std::string::npos);
  w.header.dim_type = 10;
  ASSERT_EQ(build_dimension_graphics(&w, d), 0);
  EXPECT_EQ(d->ngraphics, 2);  // line type 6 is not a radial dimension line
}

TEST_F(RezurDimensionGraphics, TextGraphicsAsFrameElements) {
  w.header.dim_type = 7;
  w.header.orientation = 0;
  w.graphics = {polyline(3, {0, 0, 10, 0})};
  // Puts one element in d first, so that the text's elements start at index 1 and the frame's
  // indices can be told from a count starting at 0.
  ASSERT_EQ(build_dimension_graphics(&w, d), 0);
  auto* t = new text_4x;
  t->angle = kPi / 2;
  // The table now holds the pointer, and TearDown releases it through free_dimension_texts_4x.
  w.texts.main.push_back(t);
  w.texts.text_origin[0] = 5;
  w.texts.text_origin[1] = 1;
  dim_text_graphics_4x line;
  line.kind = 3;
  const double lp[6] = {0, 0, 1, 0, 1, 2};
  std::copy(lp, lp + 6, line.reals);
  line.real_count = 6;
  // The value is 2 for three points, matching the two line elements expected below.
  line.point_count = 2;
  dim_text_graphics_4x circle;
  circle.kind = 5;
  const double cp[5] = {1, 0, 0.5, 0, kPi};
  std::copy(cp, cp + 5, circle.reals);
  circle.real_count = 5;
  w.text_graphics = {line, circle};
  ASSERT_EQ(append_dimension_text_graphics(w, d), 0);
  // No text yet: one is made, its frame lists the three new elements after the first.
  ASSERT_EQ(d->ntext, 1);
  ASSERT_EQ(d->ngraphics, 4);
  const gco::dim2_frame* f = d->text[0]->frame;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->type, -1);
  ASSERT_EQ(f->ngraphics, 3);
  EXPECT_EQ(f->graphics[0], 1);
  EXPECT_EQ(f->graphics[2], 3);
  // Rotated a quarter turn about the origin, then moved to (5, 1): (1, 0) -> (5, 2).
  const gco::graphics_line& l = d->graphics[1]->dim_graphics.dim_line;
  EXPECT_EQ(d->graphics[1]->type, 4);
  EXPECT_NEAR(l.end.x, 5.0, 1e-12);
  EXPECT_NEAR(l.end.y, 2.0, 1e-12);
  const gco::graphics_line& l2 = d->graphics[2]->dim_graphics.dim_line;
  // The point (1, 2) turns to (-2, 1) and then moves by (5, 1) to (3, 2).
  EXPECT_NEAR(l2.end.x, 3.0, 1e-12);
  EXPECT_NEAR(l2.end.y, 2.0, 1e-12);
  const gco::graphics_arc& a = d->graphics[3]->dim_graphics.dim_arc;
  EXPECT_NEAR(a.origin.x, 5.0, 1e-12);
  EXPECT_NEAR(a.origin.y, 2.0, 1e-12);
  // The text angle is added to the arc's angles too, so a start of 0 becomes pi / 2. The radius
  // does not change.
  EXPECT_NEAR(a.start_angle, kPi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(a.radius, 0.5);
}

TEST_F(RezurDimensionGraphics, VariableAxisAngleFromTheThirdDatum) {
  w.header.dim_type = 7;
  w.header.orientation = 3;
  const float angle = 0.5f;
  int32_t bits = 0;
  // Copies the bit pattern of the float into the integer field; a cast would store the number 0
  // instead.
  std::memcpy(&bits, &angle, sizeof bits);
  w.datums.resize(3);
  w.datums[2].point_kind = 0;
  w.datums[2].parameter = bits;
  d->ndatum = 3;
  d->datum = new gco::dim_datum*[3];
  for (int i = 0; i < 3; ++i) d->datum[i] = new gco::dim_datum{0, 0, 3, i == 2 ? bits : 7};
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  EXPECT_EQ(d->sub_type, 3);
  EXPECT_NEAR(d->dim_angle, 0.5 * 180.0 / kPi, 1e-5);
  // The projection angle is simply 90 more, about 118.65 here, and is not brought back into [-90,
  // 90].
  EXPECT_NEAR(d->proj_angle, d->dim_angle + 90.0, 1e-12);
  // The bits were an angle and not a point number, so the builder clears them from the third datum
  // and leaves the others alone.
  EXPECT_EQ(d->datum[2]->dim_point, 0);
  EXPECT_EQ(d->datum[1]->dim_point, 7);
  // A small integer parameter is no angle.
  w.datums[2].parameter = 2;
  // The first build cleared this field, so it is set again to show that a real point number is
  // left as it is.
  d->datum[2]->dim_point = 2;
  ASSERT_EQ(build_linear_dimension_graphics(&w, d), 0);
  EXPECT_DOUBLE_EQ(d->dim_angle, 0.0);
  EXPECT_EQ(d->datum[2]->dim_point, 2);
}
