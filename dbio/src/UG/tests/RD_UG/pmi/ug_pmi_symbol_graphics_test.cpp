// Surface finish and locator designator symbols drawn from the annotation's box and text
// size: the shapes sampled against their closed forms, the texts placed around them.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/pmi/pmi_symbol_graphics.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/typed_attributes.h"
#include "support/ug_fixture.h"

namespace {

constexpr int kSlot = 3;  // the annotation's slot; its id (an NX tag) differs

struct ug_pmi_symbol_graphics : ug_fixture {
  gco_block block;
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    ASSERT_EQ(grow_gco_block(&block, 8), 0);
    for (int i = 0; i <= kSlot; ++i) {
      block.slots[i].id = 900 + 7 * i;
      block.slots[i].header = create_entity_header(600, i == kSlot ? GCO_DIMENSION2 : GCO_POINT, 0, 'm', 'y', 'y', 'n');
    }
    block.count = kSlot + 1;
    d = create_dimension2(0);
    block.slots[kSlot].record = d;
  }
  void TearDown() override {
    free_gco_block(&block);
    ug_fixture::TearDown();
  }
  // One text at origin (x, y) with n sub-texts of height h and width w.
  gco::Gco_char_block2* text(double x, double y, double h, double w, int n, std::vector<std::string> strings = {}) {
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    t->origin[0] = x, t->origin[1] = y, t->origin[2] = 4.0;
    for (int i = 0; i < n; ++i) {
      gco::stxt* s = create_dim2_text(0);
      s->params.height = h, s->params.width = w, s->params.colour = 255, s->params.text_density = 2;
      s->origin = {-50.0, -60.0};
      if (static_cast<size_t>(i) < strings.size()) {
        std::vector<int32_t> codes(strings[static_cast<size_t>(i)].begin(), strings[static_cast<size_t>(i)].end());
        set_stxt_codes(s, static_cast<int>(codes.size()), codes.data());
      }
      append_dim2_stxt(t, s);
    }
    append_dim2_text(d, t);
    return t;
  }
  const gco::graphics& g(int i) const { return *d->graphics[i]; }
};

constexpr double kFloat = 1e-5;

// Closed V at (10, 20), h 2, w 1, no box: the box (10, 20)-(16, 28) gives the top bar's end
// 10 + 6 / (1.414 * 2); the V's corners follow the symbol's constants.
TEST_F(ug_pmi_symbol_graphics, ClosedVeeAndTopBarFromTheDefaultBox) {
  d->dim_type = 14, d->sub_type = 12;
  text(10, 20, 2, 1, 1);
  progress_log.debug = 1;
  ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0);
  ASSERT_EQ(d->ngraphics, 4);
  EXPECT_TRUE(logged("INFO : Surface Finish Symbol Points (offset 1.400000 5.600000) :-"));
  EXPECT_TRUE(logged("INFO : Surface Finish Symbol (Top Bar) Points (offset"));
  EXPECT_TRUE(logged("    Annotation Name = SFinish3"));
  const double vee[4][2] = {{10.7, 22.8}, {9.3, 22.8}, {10, 20}, {11.4, 25.6}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(g(i).dim_graphics.dim_line.start.x, vee[i][0], kFloat) << i;
    EXPECT_NEAR(g(i).dim_graphics.dim_line.start.y, vee[i][1], kFloat) << i;
    EXPECT_NEAR(g(i).dim_graphics.dim_line.end.x, vee[i + 1][0], kFloat) << i;
    EXPECT_NEAR(g(i).dim_graphics.dim_line.end.y, vee[i + 1][1], kFloat) << i;
    EXPECT_EQ(g(i).type, 3);
    EXPECT_EQ(g(i).sub_type, 0);
  }
  EXPECT_NEAR(g(3).dim_graphics.dim_line.start.x, 11.4, kFloat);
  EXPECT_NEAR(g(3).dim_graphics.dim_line.end.x, 10 + 6 / (1.414 * 2), kFloat);
  EXPECT_NEAR(g(3).dim_graphics.dim_line.end.y, 25.6, kFloat);
  std::string name;
  EXPECT_NE(get_tag_attr(&block, kSlot, name), 0);  // the name is for the log only
}

// What each sub_type draws: line counts by shape, and the circles sampled on their ellipse
// (x scales with w, y with h).
TEST_F(ug_pmi_symbol_graphics, ShapesBySubType) {
  struct row {
    int sub_type, lines;
  };
  const row rows[] = {{31, 2}, {32, 3}, {3, 2 + 12 + 12}, {23, 2 + 12 + 12 + 1}, {11, 3}, {2, 3 + 12}};
  for (const row& r : rows) {
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kSlot].record = d;
    d->dim_type = 14, d->sub_type = r.sub_type;
    text(0, 0, 2, 1, 1);
    ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0) << r.sub_type;
    EXPECT_EQ(d->ngraphics, r.lines) << r.sub_type;
  }
  // Sub_type 2: closed V (3 lines) then the upper circle of radius 0.3 about (1.4, 2.8).
  for (int i = 3; i < 15; ++i) {
    const gco::drafting_xy p = g(i).dim_graphics.dim_line.start;
    const double u = p.x / 1.0 - 1.4, v = p.y / 2.0 - 2.8;
    EXPECT_NEAR(u * u + v * v, 0.09, 1e-5) << i;
  }
  // Sub_type 3's lower circle: radius 0.44 about (0, 0.965).
  free_dimension2(&d);
  d = create_dimension2(0);
  block.slots[kSlot].record = d;
  d->dim_type = 14, d->sub_type = 3;
  text(5, 5, 3, 1.5, 1);
  ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0);
  for (int i = 2; i < 14; ++i) {
    const gco::drafting_xy p = g(i).dim_graphics.dim_line.end;
    const double u = (p.x - 5) / 1.5, v = (p.y - 5) / 3.0 - 0.965;
    EXPECT_NEAR(std::sqrt(u * u + v * v), 0.44, 1e-5) << i;
  }
}

TEST_F(ug_pmi_symbol_graphics, RefusalsLeaveTheRecordAlone) {
  struct row {
    int dim_type, sub_type, stxt;
    const char* message;
  };
  const row rows[] = {{13, 12, 1, "is not a dim2 roughness symbol"},
                      {14, 12, 0, "(dim2 roughness symbol) has no text"},
                      {14, 14, 1, nullptr},
                      {14, 40, 1, nullptr}};
  for (const row& r : rows) {
    free_dimension2(&d);
    d = create_dimension2(0);
    block.slots[kSlot].record = d;
    d->dim_type = r.dim_type, d->sub_type = r.sub_type;
    text(1, 2, 2, 1, r.stxt, {"Ra"});
    progress_log.debug = 1;
    const size_t before = log().size();
    EXPECT_EQ(get_surface_finish_graphics(&block, kSlot), -1) << r.sub_type;
    EXPECT_EQ(d->ngraphics, 0);
    if (r.stxt) {
      EXPECT_EQ(d->text[0]->stxt[0]->origin.x, -50.0);
    }
    if (r.message) {
      EXPECT_NE(log().find(r.message, before), std::string::npos) << r.message;
    }
  }
  // A slot past the block and a slot of another type.
  EXPECT_EQ(get_surface_finish_graphics(&block, 40), -1);
  EXPECT_EQ(get_locator_designator_graphics(&block, 0), -1);
}

// The frame extents win over the dimension extents: the top bar's length follows the frame.
TEST_F(ug_pmi_symbol_graphics, FrameExtentsWinOverDimExtents) {
  d->dim_type = 14, d->sub_type = 11;
  text(0, 0, 2, 1, 1);
  const double box[8] = {0, 0, 100, 0, 0, 10, 100, 10};
  ASSERT_EQ(set_dim_extents_attr(&block, kSlot, box), 0);
  const double frame[6] = {0, 0, 0, 14.14, 8, 0};
  ASSERT_EQ(add_double_attribute_u(&block, kSlot, 30409, "QV_ATTR_FRAME_EXTENTS", 6, frame), 0);
  ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0);
  ASSERT_EQ(d->ngraphics, 3);
  EXPECT_NEAR(g(2).dim_graphics.dim_line.end.x, 14.14 / (1.414 * 2), kFloat);
}

// The seven positions around the symbol; empty ones and an eighth keep their origins.
TEST_F(ug_pmi_symbol_graphics, TextsPlacedAroundTheSymbol) {
  d->dim_type = 14, d->sub_type = 31;
  text(10, 20, 2, 1, 8, {"", "", "", "AB", "", "C", "", "Z"});
  ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0);
  const gco::Gco_char_block2* t = d->text[0];
  EXPECT_NEAR(t->stxt[3]->origin.x, 10 + 2 * 1.414, kFloat);
  EXPECT_NEAR(t->stxt[3]->origin.y, 20 + 2.5 * 1.414 * 2, kFloat);
  EXPECT_EQ(t->stxt[3]->origin_in_use, 1);
  EXPECT_NEAR(t->stxt[5]->origin.x, 10 + 2 * 1.414, kFloat);
  EXPECT_NEAR(t->stxt[5]->origin.y, 20 + 0.5 * 1.414 * 2, kFloat);
  for (int j : {0, 1, 2, 4, 6, 7}) {
    EXPECT_EQ(t->stxt[j]->origin.x, -50.0) << j;
    EXPECT_EQ(t->stxt[j]->origin_in_use, 0) << j;
  }
  // Position 1 (aligned end): base -0.5 W less the estimated length over 1.414, plus W.
  free_dimension2(&d);
  d = create_dimension2(0);
  block.slots[kSlot].record = d;
  d->dim_type = 14, d->sub_type = 31;
  text(0, 0, 2, 1, 2, {"", "Ra 3.2"});
  ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0);
  const double W = 1.414;
  EXPECT_NEAR(d->text[0]->stxt[1]->origin.x, -0.5 * W - 6 * W / 1.414 + W, kFloat);
  EXPECT_NEAR(d->text[0]->stxt[1]->origin.y, 1.5 * 1.414 * 2, kFloat);
  // A 300-character text is measured whole.
  free_dimension2(&d);
  d = create_dimension2(0);
  block.slots[kSlot].record = d;
  d->dim_type = 14, d->sub_type = 31;
  text(0, 0, 2, 1, 1, {std::string(300, 'r')});
  ASSERT_EQ(get_surface_finish_graphics(&block, kSlot), 0);
  EXPECT_NEAR(d->text[0]->stxt[0]->origin.x, -0.5 * W - 300 * W / 1.414 + W, 1e-3);
}

// Height 3 without graphics: a circle of radius 3 whose left-most point is P, the middle of
// the box's left side, a line from its right-most point to P.x + 27, and the three origins.
TEST_F(ug_pmi_symbol_graphics, LocatorDesignatorCircleAndLine) {
  d->dim_type = 28;
  text(10, 20, 3, 2, 3, {"A", "B", "C"});
  ASSERT_EQ(get_locator_designator_graphics(&block, kSlot), 0);
  ASSERT_EQ(d->ngraphics, 2);
  const double px = 10, py = 20 + 4 * 3 / 2.0;  // default box 6w by 4h
  const gco::graphics_arc& a = g(0).dim_graphics.dim_arc;
  EXPECT_EQ(g(0).sub_type, 1);
  EXPECT_DOUBLE_EQ(a.radius, 3);
  EXPECT_NEAR(a.origin.x - a.radius, px, 1e-12);  // touches P
  EXPECT_DOUBLE_EQ(a.origin.y, py);
  EXPECT_NEAR(a.end_angle - a.start_angle, 2 * M_PI, 1e-6);
  const gco::graphics_line& l = g(1).dim_graphics.dim_line;
  EXPECT_DOUBLE_EQ(l.start.x, px + 6);
  EXPECT_DOUBLE_EQ(l.end.x, px + 27);
  EXPECT_DOUBLE_EQ(l.end.y, py);
  // Appearance from the first sub-text when there was no graphic.
  EXPECT_EQ(g(1).colour, 255);
  EXPECT_EQ(g(1).line_density, 2);
  const gco::Gco_char_block2* t = d->text[0];
  const double cx = px + 3, k = 3 / 1.5;
  EXPECT_DOUBLE_EQ(t->stxt[0]->origin.x, cx - 1.5);
  EXPECT_DOUBLE_EQ(t->stxt[0]->origin.y, py - 1.5 + k);
  EXPECT_EQ(t->stxt[0]->origin_in_use, 1);
  EXPECT_DOUBLE_EQ(t->stxt[1]->origin.x, cx + 9);
  EXPECT_DOUBLE_EQ(t->stxt[1]->origin.y, py + 1.5 + k);
  EXPECT_DOUBLE_EQ(t->stxt[2]->origin.y, py - 4.5 + k);
  EXPECT_EQ(t->stxt[1]->origin_in_use, 0);
  std::string name;
  ASSERT_EQ(get_tag_attr(&block, kSlot, name), 0);
  EXPECT_EQ(name, "LocDes3");
}

TEST_F(ug_pmi_symbol_graphics, LocatorDesignatorNeedsOneTextOfThree) {
  d->dim_type = 28;
  text(0, 0, 3, 2, 2);
  EXPECT_EQ(get_locator_designator_graphics(&block, kSlot), -1);
  text(0, 0, 3, 2, 3);  // now two texts
  EXPECT_EQ(get_locator_designator_graphics(&block, kSlot), -1);
  EXPECT_EQ(d->ngraphics, 0);
  std::string name;
  EXPECT_NE(get_tag_attr(&block, kSlot, name), 0);
}

// Lines take the first graphic's appearance once there is one; one point adds nothing.
TEST_F(ug_pmi_symbol_graphics, AppendedLinesAppearance) {
  const double one[3] = {1, 2, 0};
  EXPECT_EQ(append_dim2_lines(d, one, 1), 0);
  EXPECT_EQ(d->ngraphics, 0);
  const double five[15] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0};
  ASSERT_EQ(append_dim2_lines(d, five, 5), 0);  // no text: colour 0, density 1
  ASSERT_EQ(d->ngraphics, 4);
  EXPECT_EQ(g(3).colour, 0);
  EXPECT_EQ(g(3).line_density, 1);
  EXPECT_EQ(g(3).line_font, 1);
  EXPECT_EQ(g(3).line_width, -1.0);
  EXPECT_EQ(g(3).dim_graphics.dim_line.start.y, 1);
  d->graphics[0]->colour = 77, d->graphics[0]->line_width = 0.5;
  const double c[2] = {0, 0};
  ASSERT_EQ(append_dim2_arc(d, c, 1, 0, 1), 0);
  EXPECT_EQ(g(4).colour, 77);
  EXPECT_EQ(g(4).line_width, 0.5);
}

}  // namespace
