// A dimension2 moved from its view onto the drawing, and dimension2 axis scaling.
#include "geometry/drafting/dimension_to_drawing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "gco/entity_header.h"
#include "gco/records/view.h"
#include "support/block_builders.h"
#include "support/log_capture.h"

using ::testing::HasSubstr;

namespace {

const double kPi = 4 * std::atan(1.0);

// A dimension2 with two text blocks (base angles pi/2 and pi), a line graphic from
// (10, 0) to (0, 0), an arc and a terminator symbol at 300 degrees.
gco::dimension2* make_dim() {
  gco::dimension2* d = create_dimension2(-1);
  d->ntext = 2;
  d->text = new gco::Gco_char_block2*[2];
  // The two blocks differ only in base angle, so the tests can compare how pi/2 and pi are treated
  // with the rest held equal.
  for (int t = 0; t < 2; ++t) {
    gco::Gco_char_block2* b = create_dim2_char_block(0);
    for (int k = 0; k < 3; ++k) b->orient[k][k] = 1;
    b->origin[0] = 10;
    b->params.base_angle = t == 0 ? kPi / 2 : kPi;
    b->nstxt = 1;
    b->stxt = new gco::stxt*[1]{new gco::stxt};
    b->stxt[0]->origin = {4, 0};
    b->stxt[0]->params.height = 2;
    d->text[t] = b;
  }
  d->ngraphics = 2;
  d->graphics = new gco::graphics*[2]{new gco::graphics, new gco::graphics};
  d->graphics[0]->sub_type = 0;
  d->graphics[0]->dim_graphics.dim_line = {{10, 0}, {0, 0}};
  d->graphics[1]->sub_type = 1;
  d->graphics[1]->dim_graphics.dim_arc = {{0, 10}, 4, 0, 1};
  d->nsymbols = 1;
  d->term_symbols = new gco::dim2_symbol*[1]{new gco::dim2_symbol};
  // Symbol angles are in degrees, while text and arc angles are in radians.
  d->term_symbols[0]->angle = 300;
  d->term_symbols[0]->length = 6;
  return d;
}

// A block with a half-scale view and one dimension. The view is added first and so has index 0,
// the number that appears in the expected warning. The drawing position (100, 50) and the model
// origin (7, 8) differ so that a result shows which of them was used.
struct scene {
  blocks::owned_block tb;
  int view = 0, dim = 0;
  explicit scene(int draw_data, double angle) {
    gco::view* v = create_view(-1);
    v->scale = {0.5, 0.5};
    v->draw_data = draw_data;
    v->draw_angle = angle;
    v->draw_tr[0] = 100;
    v->draw_tr[1] = 50;
    v->model_origin = {7, 8};
    view = blocks::add_entity(&tb.b, GCO_VIEW, 'n', v);
    dim = blocks::add_entity(&tb.b, GCO_DIMENSION2, 'n', make_dim());
    // Only a dimension in realm 'd' is moved; one in the model realm is left as it is.
    tb.b.slots[dim].header->realm = 'd';
  }
  gco::dimension2* d() { return static_cast<gco::dimension2*>(tb.b.slots[dim].record); }
};

// A point is scaled by 0.5, turned by the view angle and then shifted: (10, 0) becomes (5, 0), (0,
// 5) and finally (100, 55). Lengths, heights and radii take the scale alone.
TEST(DimensionToDrawing, QuarterTurnViewMapsPointsAnglesAndSymbols) {
  scene s(1, kPi / 2);
  ASSERT_EQ(move_dimension_to_drawing(&s.tb.b, 0, s.view, s.dim), 0);
  gco::dimension2* d = s.d();
  const auto& line = d->graphics[0]->dim_graphics.dim_line;
  EXPECT_NEAR(line.start.x, 100, 1e-12);
  EXPECT_NEAR(line.start.y, 55, 1e-12);
  EXPECT_NEAR(line.end.x, 100, 1e-12);
  EXPECT_NEAR(line.end.y, 50, 1e-12);
  EXPECT_NEAR(d->text[0]->params.base_angle, 0, 1e-12);       // pi/2 + pi/2 = pi -> 0
  EXPECT_NEAR(d->text[1]->params.base_angle, kPi / 2, 1e-12); // pi + pi/2 -> pi/2
  EXPECT_NEAR(d->text[0]->origin[1], 55, 1e-12);
  EXPECT_EQ(d->text[0]->orientation_relative_to, 2);
  // The sub-text origin is mapped on its own: (4, 0) goes to (2, 0), (0, 2) and (100, 52).
  EXPECT_NEAR(d->text[0]->stxt[0]->origin.y, 52, 1e-12);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 1);
  // 300 + 90 = 390 is brought back by a whole turn to 30, whereas text angles above are brought
  // back by half turns.
  EXPECT_NEAR(d->term_symbols[0]->angle, 30, 1e-9);
  EXPECT_EQ(d->term_symbols[0]->length, 3);
  const auto& arc = d->graphics[1]->dim_graphics.dim_arc;
  // The centre (0, 10) goes to (0, 5), turns to (-5, 0) and is shifted to x = 95.
  EXPECT_NEAR(arc.origin.x, 95, 1e-12);
  EXPECT_EQ(arc.radius, 2);
  EXPECT_NEAR(arc.start_angle, kPi / 2, 1e-12);
}

TEST(DimensionToDrawing, UnturnedViewLeavesTextAnglesAlone) {
  scene s(1, 0);
  ASSERT_EQ(move_dimension_to_drawing(&s.tb.b, 0, s.view, s.dim), 0);
  // The reduction by half turns belongs to the turn: with a view angle of 0 the angle pi stays pi
  // and does not become 0.
  EXPECT_EQ(s.d()->text[1]->params.base_angle, kPi);
  EXPECT_EQ(s.d()->term_symbols[0]->angle, 300);
}

TEST(DimensionToDrawing, ViewWithoutDrawDataUsesItsModelOrigin) {
  testlog::captured_log log;
  scene s(0, kPi / 2);
  ASSERT_EQ(move_dimension_to_drawing(&s.tb.b, 0, s.view, s.dim), 0);
  const auto& line = s.d()->graphics[0]->dim_graphics.dim_line;
  // The fallback scales and shifts but ignores the view angle: (10, 0) gives (5, 0) and then (12,
  // 8). With the quarter turn it would be (7, 13). The call warns and still succeeds.
  EXPECT_EQ(line.start.x, 12);
  EXPECT_EQ(line.start.y, 8);
  EXPECT_THAT(log.text(), HasSubstr("Warning - No draw_data for view (gco id 0)\n"));
}

TEST(DimensionToDrawing, AbsoluteSubTextAtZeroKeepsTheBlockOrigin) {
  scene s(1, kPi / 2);
  gco::Gco_char_block2* b = s.d()->text[0];
  b->origin[0] = 0;
  b->stxt[0]->origin_in_use = 1;
  ASSERT_EQ(move_dimension_to_drawing(&s.tb.b, 0, s.view, s.dim), 0);
  // A block origin at zero whose sub-text has an origin of its own in use is not mapped; otherwise
  // it would land at (100, 50).
  EXPECT_EQ(b->origin[0], 0);
  EXPECT_EQ(b->origin[1], 0);
  EXPECT_NEAR(b->stxt[0]->origin.y, 52, 1e-12);  // sub-texts are still mapped
}

TEST(DimensionToDrawing, ModelRealmIsLeftAndOtherTypesRefused) {
  scene s(1, kPi / 2);
  s.tb.b.slots[s.dim].header->realm = 'm';
  // The wrong realm is a quiet success, the wrong entity type an error with a message.
  EXPECT_EQ(move_dimension_to_drawing(&s.tb.b, 0, s.view, s.dim), 0);
  EXPECT_EQ(s.d()->graphics[0]->dim_graphics.dim_line.start.x, 10);
  testlog::captured_log log;
  EXPECT_EQ(move_dimension_to_drawing(&s.tb.b, 0, s.view, s.view), -1);
  EXPECT_THAT(log.text(), HasSubstr("Error GCO object is not a dimension \n"));
}

TEST(Dimension2Scale, TextsAndLineArcGraphicsTakeTheAxisFactors) {
  gco::dimension2* d = make_dim();
  // Positions take the factor of their own axis, while single sizes such as the radius and the
  // text height take the x factor: 4 * 2 = 8 and 2 * 2 = 4.
  EXPECT_EQ(scale_dimension2(2, 3, 1, d), 0);
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.x, 20);
  EXPECT_EQ(d->graphics[1]->dim_graphics.dim_arc.origin.y, 30);
  EXPECT_EQ(d->graphics[1]->dim_graphics.dim_arc.radius, 8);
  EXPECT_EQ(d->text[0]->origin[0], 20);
  EXPECT_EQ(d->text[0]->stxt[0]->origin.x, 8);
  EXPECT_EQ(d->text[0]->stxt[0]->params.height, 4);
  EXPECT_EQ(d->term_symbols[0]->length, 6);  // symbols are not scaled
  free_dimension2(&d);
}

}  // namespace
