// Drawing origin reset, layer range mapping and face split tags.
#include "geometry/drafting/drawing_adjust.h"

#include <gtest/gtest.h>

#include "framework/options.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/drawing.h"
#include "gco/records/string.h"
#include "gco/records/view.h"
#include "gco/typed_attributes.h"
#include "support/block_builders.h"

namespace {

// Puts small records into a block, runs the drawing adjustment routines on it and reads the same
// slots back. The cases cover moving a drawing with its contents to a new origin, folding layers
// into a range, and storing split tags as integer attributes. add_drawing numbers its drawing 3,
// and contents refer to that number, while views refer to the drawing's slot id. The layer routine
// reads the global write_options, so its test resets them before and after use.
int add_drawing(gco_block* b, double x0, double y0, double x1, double y1) {
  gco::drawing* d = create_drawing(-1);
  d->number = 3;
  d->extents.min_extent = {x0, y0};
  d->extents.max_extent = {x1, y1};
  return blocks::add_entity(b, GCO_DRAWING, 'n', d);
}

TEST(DrawingOrigin, ContentsAndViewsFollowTheLowerLeftCorner) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const int dw = add_drawing(b, 10, 20, 430, 317);
  const double pts[6] = {15, 25, 0, 20, 25, 0};
  const int line = blocks::add_entity(b, GCO_STRING, 'n', create_string({{302, 2, pts}, {304, 0, nullptr}}));
  // Realm 'd' with realm_id 3 ties the line to the drawing by the number add_drawing gave it; with
  // another realm_id it would not count as that drawing's contents.
  b->slots[line].header->realm = 'd';
  b->slots[line].header->realm_id = 3;
  gco::view* v = create_view(-1);
  v->drawing_id = b->slots[dw].id;  // the drawing slot's own id, never its gco id
  v->model_origin = {100, 100};
  const int view = blocks::add_entity(b, GCO_VIEW, 'n', v);
  // A view of no drawing (drawing_id 0, the create default) stays where it is, although the
  // drawing is gco id 0.
  ASSERT_EQ(dw, 0);
  // Were the slot id 0 as well, the loose view's drawing_id of 0 would match the drawing and the
  // case would prove nothing.
  ASSERT_NE(b->slots[dw].id, 0);
  gco::view* loose = create_view(-1);
  loose->model_origin = {100, 100};
  const int loose_view = blocks::add_entity(b, GCO_VIEW, 'n', loose);

  EXPECT_EQ(reset_drawing_origins(b, 0, 0), 0);
  const auto* s = static_cast<gco::string*>(b->slots[line].record);
  // The corner moves from (10, 20) to (0, 0), so x drops by 10 and y by 20: point (15, 25) becomes
  // (5, 5).
  EXPECT_DOUBLE_EQ(s->sections[0].points[0], 5);
  EXPECT_DOUBLE_EQ(s->sections[0].points[1], 5);
  EXPECT_DOUBLE_EQ(s->sections[0].points[3], 10);
  const auto* d = static_cast<gco::drawing*>(b->slots[dw].record);
  EXPECT_EQ(d->extents.min_extent.x, 0);
  EXPECT_EQ(d->extents.max_extent.x, 420);
  EXPECT_EQ(d->extents.max_extent.y, 297);
  const auto* nv = static_cast<gco::view*>(b->slots[view].record);
  EXPECT_EQ(nv->model_origin.x, 90);
  EXPECT_EQ(nv->model_origin.y, 80);
  const auto* lv = static_cast<gco::view*>(b->slots[loose_view].record);
  EXPECT_EQ(lv->model_origin.x, 100);
  EXPECT_EQ(lv->model_origin.y, 100);

  // Already at the origin asked for (not (0, 0)): nothing moves.
  blocks::owned_block tb2;
  const int dw2 = add_drawing(&tb2.b, 5, 5, 50, 50);
  reset_drawing_origins(&tb2.b, 5, 5);
  EXPECT_EQ(static_cast<gco::drawing*>(tb2.b.slots[dw2].record)->extents.max_extent.x, 50);
}

TEST(LayerRange, CycleOrSendStraysToTheBaseLayer) {
  struct row {
    int cycle, base, layer, expect;
  };
  // With cycling, strays wrap by the range's 256 layers: 300 becomes 44 and 0 becomes 256. Base 7
  // overrides the wrap for layer 0. Without cycling strays go to the base layer, or to 256 when
  // the base is -1. Layers in range, such as 17, stay.
  const row rows[] = {{1, -1, 300, 44}, {1, -1, 256, 256}, {1, -1, 0, 256}, {1, 7, 0, 7},
                      {0, -1, 0, 256},  {0, -1, 300, 256}, {0, 9, 300, 9},  {0, -1, 17, 17}};
  for (const row& r : rows) {
    reset_options();
    write_options.cycle_layer = r.cycle;
    write_options.base_layer = r.base;
    blocks::owned_block tb;
    const int p = blocks::add_point(&tb.b, 0, 0, 0);
    tb.b.slots[p].header->layer = r.layer;
    ASSERT_EQ(map_layers_into_range(&tb.b, tb.b.count, 1, 256), 0);
    EXPECT_EQ(tb.b.slots[p].header->layer, r.expect) << r.cycle << " " << r.base << " " << r.layer;
  }
  reset_options();
  write_options.base_layer = 300;
  blocks::owned_block tb;
  const int p = blocks::add_point(&tb.b, 0, 0, 0);
  tb.b.slots[p].header->layer = 0;
  // Base layer 300 lies outside 1 to 256, so the call fails and the stray layer 0 is left
  // unchanged.
  EXPECT_EQ(map_layers_into_range(&tb.b, tb.b.count, 1, 256), -1);
  EXPECT_EQ(tb.b.slots[p].header->layer, 0);
  reset_options();
}

TEST(FaceSplitTags, ListKeepsTheOrderNxGaveThem) {
  blocks::owned_block tb;
  const int f = blocks::add_point(&tb.b, 0, 0, 0);  // any slot stands in for the face
  EXPECT_EQ(add_face_split_tag(&tb.b, f, 11), 1);  // no attributes: nothing stored
  add_int_attribute_u(&tb.b, f, 241103, "FACET_POINT", 0);
  EXPECT_EQ(add_face_split_tag(&tb.b, f, 12), 0);
  EXPECT_EQ(add_face_split_tag(&tb.b, f, 13), 0);
  std::vector<int> tags;
  EXPECT_EQ(get_int_attr_values(&tb.b, f, 121203, tags), 2);
  EXPECT_EQ(tags, (std::vector<int>{12, 13}));
  // The vector still holds 12 and 13 here, so a lookup that finds nothing must also clear it.
  EXPECT_EQ(get_int_attr_values(&tb.b, f, 999, tags), 0);
  EXPECT_TRUE(tags.empty());
}

}  // namespace
