// Frame lines and arcs of a rendered GD&T display instance brought into its text's plane.

#include <cmath>

#include "dbio/src/UG/RD_UG/pmi/gdt_render_curves.h"
#include "dbio/src/UG/RD_UG/session/ug_colour_table.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/dimension2.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_parts.h"
#include "support/ug_fixture.h"

namespace {

// Checks how add_curve_annotations_to_dim2 turns NX lines and arcs into graphics of a dimension2,
// relative to the plane of its first text. SetUp opens a part for the curves and leaves the
// dimension2 pending in slot 2, with the block's count still 2. The tests build curves with line()
// and arc(), pass their tags in with index 2, and then read the graphics from d. An arc whose
// plane is not parallel to the text's becomes a conic in a slot of the same block, so those checks
// read the block too.
struct ug_gdt_render_curves : ug_fixture {
  gco_block block;
  gco::dimension2* d = nullptr;
  void SetUp() override {
    ug_fixture::SetUp();
    progress_log.debug = 1;
    start();
    tag_t part = 0;
    ASSERT_EQ(UF_PART_new(path("r.prt").c_str(), UF_PART_metric, &part), 0);
    ASSERT_EQ(grow_gco_block(&block, 4), 0);
    for (int i = 0; i < 2; ++i) {
      block.slots[i].id = 500 + i;
      block.slots[i].header = create_entity_header(600, GCO_POINT, 1, 'm', 'y', 'y', 'n');
    }
    block.count = 2;
    // The pending dimension2 at the count; its text lies in the plane z = 5.
    d = create_dimension2(0);
    gco::Gco_char_block2* t = create_dim2_char_block(0);
    // Identity axes make the text's x and y the model's, so expected coordinates can be read
    // straight off the curves.
    for (int k = 0; k < 3; ++k) t->orient[k][k] = 1.0;
    t->origin[2] = 5.0;
    append_dim2_text(d, t);
    block.slots[2].record = d;
  }
  void TearDown() override {
    // The count must reach past slot 2, or freeing the block would not cover the dimension2 once
    // it has a header.
    block.count = block.count > 3 ? block.count : 3;
    // The pending slot has no header yet, so the block would not free its record.
    if (!block.slots[2].header) {
      auto* pending = static_cast<gco::dimension2*>(block.slots[2].record);
      free_dimension2(&pending);
      // free_dimension2 was given a local copy of the pointer, so the slot must be cleared before
      // the block is freed.
      block.slots[2].record = nullptr;
    }
    free_gco_block(&block);
    ug_fixture::TearDown();
  }
  // A line parallel to the text's plane at height z, from (1, y) to (3, y + 2).
  tag_t line(double y, double z) {
    nx_curve_line l;
    l.start_point[0] = 1;
    l.start_point[1] = y;
    l.start_point[2] = z;
    l.end_point[0] = 3;
    l.end_point[1] = y + 2;
    l.end_point[2] = z;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_line(&l, &t), 0);
    return t;
  }
  // The rows of m are the arc's axes, and the centre is measured along them, not in model axes:
  // under the tilted matrix (2, 3, 5) is the model point (2, -5, 3).
  tag_t arc(const double m[9], double start, double end) {
    nx_curve_arc a;
    EXPECT_EQ(UF_CSYS_create_matrix(m, &a.matrix_tag), 0);
    a.arc_center[0] = 2;
    a.arc_center[1] = 3;
    a.arc_center[2] = 5;
    a.radius = 1.5;
    a.start_angle = start;
    a.end_angle = end;
    tag_t t = 0;
    EXPECT_EQ(UF_CURVE_create_arc(&a, &t), 0);
    return t;
  }
};

TEST_F(ug_gdt_render_curves, LinesKeptNegatedOrDroppedByTheirPlane) {
  const tag_t curves[4] = {line(0, 5), line(1, 5.5), line(1, 7), line(2, -5)};
  EXPECT_EQ(add_curve_annotations_to_dim2(&block, 2, 4, curves), 0);
  ASSERT_EQ(d->ngraphics, 3);  // the line 2 off the plane is dropped
  // Heights 5 and 5.5 keep their y, the latter despite being 0.5 off. Height -5 is the plane seen
  // from behind: x stays and y changes sign, so (1, 2)-(3, 4) becomes (1, -2)-(3, -4).
  const struct {
    double x0, y0, x1, y1;
  } want[3] = {{1, 0, 3, 2}, {1, 1, 3, 3}, {1, -2, 3, -4}};
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(curves[0], &props), 0);
  for (int i = 0; i < 3; ++i) {
    const gco::graphics* g = d->graphics[i];
    EXPECT_EQ(g->type, 11);
    EXPECT_EQ(g->sub_type, 0);
    EXPECT_EQ(g->dim_graphics.dim_line.start.x, want[i].x0) << i;
    EXPECT_EQ(g->dim_graphics.dim_line.start.y, want[i].y0) << i;
    EXPECT_EQ(g->dim_graphics.dim_line.end.x, want[i].x1) << i;
    EXPECT_EQ(g->dim_graphics.dim_line.end.y, want[i].y1) << i;
    EXPECT_EQ(g->colour, get_ug_colour_rgb(props.color));
    EXPECT_EQ(g->line_density, 1);
  }
  EXPECT_TRUE(logged("Re-oriented line values inconsistent with previous plane\n"));
}

TEST_F(ug_gdt_render_curves, ArcsInThePlaneOppositeAndTilted) {
  const double same[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double opposite[9] = {1, 0, 0, 0, -1, 0, 0, 0, -1};
  const double tilted[9] = {1, 0, 0, 0, 0, 1, 0, -1, 0};
  const tag_t curves[3] = {arc(same, 0.5, 1.5), arc(opposite, 0.5, 1.5), arc(tilted, 0.5, 1.5)};
  EXPECT_EQ(add_curve_annotations_to_dim2(&block, 2, 3, curves), 0);
  ASSERT_EQ(d->ngraphics, 3);
  const gco::graphics_arc& a0 = d->graphics[0]->dim_graphics.dim_arc;
  EXPECT_EQ(d->graphics[0]->sub_type, 1);
  EXPECT_EQ(a0.origin.x, 2.0);
  EXPECT_EQ(a0.origin.y, 3.0);
  EXPECT_EQ(a0.radius, 1.5);
  EXPECT_EQ(a0.start_angle, 0.5);
  EXPECT_EQ(a0.end_angle, 1.5);
  const gco::graphics_arc& a1 = d->graphics[1]->dim_graphics.dim_arc;
  // With y and z reversed, angle t is seen as -t. The ends also swap so that start stays below
  // end: 0.5 to 1.5 becomes -1.5 to -0.5.
  EXPECT_EQ(a1.start_angle, -1.5);
  EXPECT_EQ(a1.end_angle, -0.5);

  // The tilted arc: a conic entity of its own in the slot after the dimension2.
  const gco::graphics* g = d->graphics[2];
  EXPECT_EQ(g->sub_type, 2);
  // dim_conic holds a slot index, not a pointer. Slot 2 is taken by the dimension2, so the conic
  // gets 3 and the count becomes 4.
  ASSERT_EQ(g->dim_graphics.dim_conic, 3);
  EXPECT_EQ(block.count, 4);
  const gco_slot& s = block.slots[3];
  ASSERT_NE(s.header, nullptr);
  EXPECT_EQ(s.header->type, GCO_CONIC);
  EXPECT_EQ(s.header->subordinate, 'g');
  const gco::conic* c = static_cast<const gco::conic*>(s.record);
  ASSERT_NE(c, nullptr);
  // Sampled against the NX arc: model point = M^T (centre + r (cos t, sin t, 0)).
  for (double t : {0.5, 1.0, 1.5}) {
    const double local[3] = {c->vertex[0] + c->hmajor * std::cos(t), c->vertex[1] + c->hmajor * std::sin(t),
                             c->vertex[2]};
    const double nx_local[3] = {2 + 1.5 * std::cos(t), 3 + 1.5 * std::sin(t), 5};
    for (int j = 0; j < 3; ++j) {
      double got = 0, want = 0;
      for (int k = 0; k < 3; ++k) {
        // The conic's axes are the columns of orient, while NX's are the rows of its matrix, hence
        // the swapped indices in the two sums.
        got += c->orient[j][k] * local[k];
        want += tilted[k * 3 + j] * nx_local[k];
      }
      EXPECT_NEAR(got, want, 1e-9) << t << " " << j;
    }
  }
}

TEST_F(ug_gdt_render_curves, NoTextBlockNoCurves) {
  gco::Gco_char_block2* t = d->text[0];
  d->text[0] = nullptr;
  d->ntext = 0;
  const tag_t curves[1] = {line(0, 5)};
  EXPECT_EQ(add_curve_annotations_to_dim2(&block, 2, 1, curves), 0);
  EXPECT_EQ(d->ngraphics, 0);
  // Once detached, the text is no longer reached through d, so the test frees it itself.
  free_dim2_texts(&t);
}

}  // namespace
