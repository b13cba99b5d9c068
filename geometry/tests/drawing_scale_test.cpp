// Drawing-scale routines and the view-to-drawing helpers.
#include "geometry/drafting/drawing_scale.h"

#include <gtest/gtest.h>

#include <cmath>

#include "gco/entity_header.h"
#include "gco/records/view.h"
#include "support/block_builders.h"

namespace {

// Checks the scaling of single records and the mapping of points from views and the model into a
// drawing, against values worked out by hand. The null-record calls expect -1, and a failed point
// mapping must leave its point as it was.
const double kPi = 4 * std::atan(1.0);

TEST(ViewPlacement, PointsTurnCounterClockwiseAfterScaling) {
  struct row {
    double sx, sy, theta, tx, ty, x, y, ex, ey;
  };
  // First row: (10, 0) scales to (5, 0), a quarter turn gives (0, 5), and the shift by (100, 50)
  // gives (100, 55). Unequal factors in the third row show that scaling precedes turning.
  const row rows[] = {
      {0.5, 0.5, kPi / 2, 100, 50, 10, 0, 100, 55},
      {0.5, 0.5, 0, 100, 50, 10, 4, 105, 52},
      {2, 3, kPi, 0, 0, 1, 1, -2, -3},
      {1, 1, 0, 7, -7, 0, 0, 7, -7},
  };
  for (const row& r : rows) {
    double p[2] = {r.x, r.y};
    move_point_to_drawing(r.sx, r.sy, r.theta, r.tx, r.ty, p);
    EXPECT_NEAR(p[0], r.ex, 1e-12) << r.theta;
    EXPECT_NEAR(p[1], r.ey, 1e-12) << r.theta;
  }
}

TEST(DrawingScale, AxisFactorsPerRecord) {
  gco::conic* c = create_conic(-1);
  c->hmajor = 4;
  c->hminor = 2;
  c->vertex[0] = 1;
  c->vertex[1] = 1;
  EXPECT_EQ(scale_conic(2, 3, 1, c), 0);
  // The major radius takes the x factor, 4 * 2 = 8, and the minor radius the y factor, 2 * 3 = 6.
  EXPECT_EQ(c->hmajor, 8);
  EXPECT_EQ(c->hminor, 6);
  EXPECT_EQ(c->vertex[1], 3);
  free_conic(&c);
  gco::point* p = create_point(100, 1, 1, 1);
  EXPECT_EQ(scale_point(2, 3, 4, p), 0);
  EXPECT_EQ(p->z, 4);
  free_point(&p);
  EXPECT_EQ(scale_point(1, 1, 1, nullptr), -1);
  EXPECT_EQ(scale_string(1, 1, 1, nullptr), -1);
  EXPECT_EQ(scale_text(1, 1, 1, nullptr), -1);
  EXPECT_EQ(scale_pcurve(1, 1, 1, nullptr), -1);
}

TEST(ModelToDrawing, TheXScaleServesBothAxes) {
  blocks::owned_block tb;
  gco::view* v = create_view(-1);
  v->number = 4;
  v->scale = {2, 5};
  v->model_origin = {10, 20};
  blocks::add_entity(&tb.b, GCO_VIEW, 'n', v);
  double p[3] = {1, 1, 3};
  EXPECT_EQ(model_point_to_drawing(&tb.b, tb.b.count, 4, p), 0);
  EXPECT_EQ(p[0], 12);
  // 1 * 2 + 20 = 22; the y scale of 5 would have given 25.
  EXPECT_EQ(p[1], 22);
  EXPECT_EQ(p[2], 3);
  EXPECT_EQ(model_point_to_drawing(&tb.b, tb.b.count, 5, p), -1);
  EXPECT_EQ(p[0], 12);
}

TEST(DirectionAngles, BelowTheAxisCountsFromTwoPi) {
  const double a[3] = {0, 0, 0}, below[3] = {0, 1, 0}, zero[3] = {0, 0, 0};
  double t = 0, o = 0;
  direction_angle_pair(a, below, &t, &o);  // a - b points down
  EXPECT_NEAR(t, 1.5 * kPi, 1e-12);
  // The second angle is the first plus pi and is not brought back below 2 pi.
  EXPECT_NEAR(o, 2.5 * kPi, 1e-12);
  direction_angle_pair(a, zero, &t, &o);
  EXPECT_EQ(t, 0);
}

}  // namespace
