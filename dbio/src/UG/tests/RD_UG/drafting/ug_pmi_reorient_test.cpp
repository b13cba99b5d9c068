// Graphics and symbols of a flipped dimension2 carried into the corrected orientation, checked
// by sampling: a point of a graphic before, carried by the map, lies on the graphic after.

#include <cmath>
#include <numbers>
#include <vector>

#include "dbio/src/UG/RD_UG/dim2/dim2_graphics.h"
#include "dbio/src/UG/RD_UG/pmi/dim2_reorient.h"
#include "framework/run_log.h"
#include "gco/records/dimension2.h"
#include "support/ug_fixture.h"

namespace {

// Carries lines, arcs and terminator symbols of a dimension2 from one orientation matrix to
// another and compares them with images worked out independently here. Both reorient calls take a
// start index, a count and the old and new matrices, and change the record in place. The last test
// covers the searches that pick bracket and basic tolerance lines out of the same graphics list by
// type.
constexpr double kPi = std::numbers::pi;
// Used as the old orientation, it leaves the new matrix alone as the map, which is what apply()
// computes.
const double k_identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
// The corrected matrix of an annotation seen from below (Y and Z negated): mirrors the plane.
const double k_flip_y[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
// A quarter turn about Z: keeps the plane's sense.
const double k_quarter[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};

struct ug_pmi_reorient : ug_fixture {
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    d = create_dimension2(0);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    // The record needs a text before its graphics can be reoriented, since a record without one is
    // refused.
    append_dim2_text(d, t);
  }
  void TearDown() override {
    free_dimension2(&d);
    ug_fixture::TearDown();
  }
  // Rows of m are the new axes, so the quarter turn sends (1, 2) to (2, -1) and the mirror sends
  // it to (1, -2). The plane's z is taken as 0.
  static void apply(const double m[9], double x, double y, double* ox, double* oy) {
    *ox = m[0] * x + m[1] * y;
    *oy = m[3] * x + m[4] * y;
  }
  // Whether (x, y) lies on the arc graphic (radius and angle range).
  static bool on_arc(const gco::graphics_arc& a, double x, double y) {
    const double r = std::hypot(x - a.origin.x, y - a.origin.y);
    if (std::fabs(r - a.radius) > 1e-9) return false;
    // atan2 stays within -pi to pi while an arc may end beyond pi, so the angle is raised by full
    // turns until it reaches the start. On an arc from 4 to 6, a point at angle 5 comes back as
    // about -1.283 and is lifted to 5 again.
    double t = std::atan2(y - a.origin.y, x - a.origin.x);
    while (t < a.start_angle - 1e-9) t += 2 * kPi;
    return t <= a.end_angle + 1e-9;
  }
};

TEST_F(ug_pmi_reorient, LinesAndArcsSampleOntoTheirImages) {
  struct row {
    const double* m;
    double start, end;
  };
  // The mirror reverses the direction of travel, so an arc from 0.3 to 2.0 becomes -2.0 to -0.3,
  // up to full turns: the ends trade places. The quarter turn only shifts both ends. Full circles
  // check that the span does not collapse to zero.
  for (const row& r : {row{k_flip_y, 0.0, kPi / 2}, row{k_flip_y, 0.3, 2.0}, row{k_quarter, 0.3, 2.0},
                       row{k_quarter, 4.0, 6.0}, row{k_flip_y, 0.0, 2 * kPi}, row{k_quarter, 0.0, 2 * kPi}}) {
    free_dimension2(&d);
    d = create_dimension2(0);
    append_dim2_text(d, create_dim2_char_block(0));
    dr_ug_dim2_add_line(d, 2, 1, 2, 3, 4, 0, 1, 1, -1.0);
    dr_ug_dim2_add_arc(d, 0, 1, 1, 2, r.start, r.end, 0, 1, 1, -1.0);
    ASSERT_EQ(reorient_dim2_graphics(d, 0, 2, k_identity, r.m), 0);
    const gco::graphics_line& l = d->graphics[0]->dim_graphics.dim_line;
    double x, y;
    apply(r.m, 1, 2, &x, &y);
    EXPECT_NEAR(l.start.x, x, 1e-12);
    EXPECT_NEAR(l.start.y, y, 1e-12);
    apply(r.m, 3, 4, &x, &y);
    EXPECT_NEAR(l.end.x, x, 1e-12);
    EXPECT_NEAR(l.end.y, y, 1e-12);
    const gco::graphics_arc& a = d->graphics[1]->dim_graphics.dim_arc;
    // Equal spans rule out the complementary arc, which has the same end points.
    EXPECT_NEAR(a.end_angle - a.start_angle, r.end - r.start, 1e-12);
    for (int k = 0; k <= 8; ++k) {
      const double t = r.start + (r.end - r.start) * k / 8.0;
      apply(r.m, 1 + 2 * std::cos(t), 1 + 2 * std::sin(t), &x, &y);
      EXPECT_TRUE(on_arc(a, x, y)) << r.start << ".." << r.end << " sample " << k;
    }
    // A point off the old arc stays off the new one.
    if (r.end - r.start < 2 * kPi) {
      // This is the middle of the gap: for 0 to pi/2 it is 5 pi/4. A full circle has no gap, hence
      // the condition.
      const double t = r.end + 0.5 * (2 * kPi - (r.end - r.start));
      apply(r.m, 1 + 2 * std::cos(t), 1 + 2 * std::sin(t), &x, &y);
      EXPECT_FALSE(on_arc(a, x, y)) << r.start << ".." << r.end;
    }
  }
}

TEST_F(ug_pmi_reorient, AnglesSnapByTheirSize) {
  // -1.57080 snaps to +pi/2: the arc from pi/2 to pi under the identity.
  dr_ug_dim2_add_arc(d, 0, 0, 0, 1, -1.57080, kPi, 0, 1, 1, -1.0);
  ASSERT_EQ(reorient_dim2_graphics(d, 0, 1, k_identity, k_identity), 0);
  // The input 1.57080 is about 3.7e-6 from pi/2, so this tolerance passes only if the angle was
  // really snapped.
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_arc.start_angle, kPi / 2, 1e-12);
  EXPECT_NEAR(d->graphics[0]->dim_graphics.dim_arc.end_angle, kPi, 1e-12);
}

TEST_F(ug_pmi_reorient, SymbolsMoveAndArrowsTurn) {
  auto add = [&](int type, double x, double y, double angle) {
    auto* s = new gco::dim2_symbol;
    s->type = type, s->position = {x, y}, s->angle = angle;
    // Symbols are held in a plain pointer array, so adding one means copying the pointers to a
    // longer array and deleting only the old array, not the symbols.
    auto** list = new gco::dim2_symbol*[d->nsymbols + 1];
    for (int i = 0; i < d->nsymbols; ++i) list[i] = d->term_symbols[i];
    list[d->nsymbols] = s;
    delete[] d->term_symbols;
    d->term_symbols = list;
    ++d->nsymbols;
  };
  add(1, 2, 1, 30);   // arrow
  add(13, 0, 1, 90);  // double arrow
  add(3, 5, 5, 30);   // dot: only its position
  ASSERT_EQ(reorient_dim2_symbols(d, 0, 3, k_identity, k_flip_y), 0);
  EXPECT_EQ(d->term_symbols[0]->position.y, -1);
  // Mirroring turns 30 into -30, which is stored as 330; likewise 90 becomes 270.
  EXPECT_NEAR(d->term_symbols[0]->angle, 330, 1e-9);
  EXPECT_NEAR(d->term_symbols[1]->angle, 270, 1e-9);
  EXPECT_EQ(d->term_symbols[2]->position.y, -5);
  EXPECT_EQ(d->term_symbols[2]->angle, 30);
}

TEST_F(ug_pmi_reorient, RefusalsLeaveTheRecord) {
  dr_ug_dim2_add_line(d, 2, 1, 2, 3, 4, 0, 1, 1, -1.0);
  // The record has one line but two are asked for. The count is checked before anything moves, so
  // the start point keeps y = 2.
  EXPECT_EQ(reorient_dim2_graphics(d, 0, 2, k_identity, k_flip_y), -1);
  EXPECT_TRUE(logged("ERROR: Can't reorient dim2 graphics - mis-match in ngraphics\n"));
  EXPECT_EQ(d->graphics[0]->dim_graphics.dim_line.start.y, 2);
  EXPECT_EQ(reorient_dim2_symbols(d, 0, 1, k_identity, k_flip_y), -1);
  EXPECT_TRUE(logged("ERROR: Can't reorient dim2 symbols - nsymbols = 0\n"));
  gco::dimension2* bare = create_dimension2(0);
  EXPECT_EQ(reorient_dim2_graphics(bare, 0, 0, k_identity, k_flip_y), -1);
  EXPECT_TRUE(logged("ERROR: Can't reorient dim2 graphics - no text (origin)\n"));
  free_dimension2(&bare);
}

TEST_F(ug_pmi_reorient, BracketAndBasicToleranceLinesLastFirst) {
  std::vector<int> found{42};
  // A record without graphics returns -1, and the list is still cleared of its old content. With
  // graphics the result is 1 for a match and 0 for none.
  EXPECT_EQ(find_basic_tol_graphics(d, &found), -1);
  EXPECT_TRUE(found.empty());
  for (int type : {8, 7, 8, 2, 8, 8, 8}) dr_ug_dim2_add_line(d, type, 0, 0, 1, 1, 0, 1, 1, -1.0);
  dr_ug_dim2_add_arc(d, 8, 0, 0, 1, 0, 1, 0, 1, 1, -1.0);  // an arc is not a line
  EXPECT_EQ(find_basic_tol_graphics(d, &found), 1);
  // Type 8 lines sit at 0, 2, 4, 5 and 6; the arc at 7 is skipped. With the highest index first,
  // entries can be removed in this order without shifting those still to come.
  EXPECT_EQ(found, (std::vector<int>{6, 5, 4, 2, 0}));
  EXPECT_EQ(find_dual_bracket_graphics(d, &found), 1);
  EXPECT_EQ(found, (std::vector<int>{1}));
  free_dimension2(&d);
  d = create_dimension2(0);
  dr_ug_dim2_add_line(d, 2, 0, 0, 1, 1, 0, 1, 1, -1.0);
  EXPECT_EQ(find_dual_bracket_graphics(d, &found), 0);
  EXPECT_TRUE(found.empty());
}

}  // namespace
