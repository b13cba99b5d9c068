// Material property attributes: numbers and codes, reading the last, writing the first in
// its own kind, the shininess range, and colouring the parts of a B-rep solid.
#include "geometry/blocks/material_properties.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/typed_attributes.h"
#include "support/block_builders.h"
#include "support/log_capture.h"

using ::testing::HasSubstr;

namespace {

// The setter's return tells what it did: 1 when it added an attribute, 0 when it changed one
// already there, -1 when it refused the property. A property is given by its number or by 99991000
// plus that number, so writing with 6 and reading with 99991006 must meet in the same attribute.
TEST(MaterialProperty, NumberAndCodeNameTheSameProperty) {
  blocks::owned_block tb;
  const int p = blocks::add_point(&tb.b, 0, 0, 0);
  EXPECT_EQ(set_material_property_value(&tb.b, p, 100, 0.25, 6), 1);
  double v = 0;
  ASSERT_EQ(get_material_property_value(&tb.b, p, &v, 99991006), 0);
  EXPECT_EQ(v, 0.25);
  EXPECT_STREQ(slot_attributes(&tb.b, p)->items[0].name, "OPACITY");
  // Zero, 16 and the code form of 16 are refused by the getter and the setter alike.
  for (int bad : {0, 16, 99991016}) {
    EXPECT_EQ(get_material_property_value(&tb.b, p, &v, bad), -1) << bad;
    EXPECT_EQ(set_material_property_value(&tb.b, p, 100, 1.0, bad), -1) << bad;
  }
}

TEST(MaterialProperty, ColourTruncatesAndAnUpdateKeepsTheCount) {
  blocks::owned_block tb;
  const int p = blocks::add_point(&tb.b, 0, 0, 0);
  // Property 2 is kept as integers, so 7.9 is stored as 7, while property 13 is kept as doubles
  // and holds its fractions.
  EXPECT_EQ(set_material_property_value(&tb.b, p, 100, 7.9, 2), 1);
  EXPECT_EQ(set_material_property_value(&tb.b, p, 100, 0.5, 13), 1);
  // The second write to property 13 replaces both values of the pair, 100 with 3 and 0.5 with
  // 0.75, and returns 0 because no attribute was added.
  EXPECT_EQ(set_material_property_value(&tb.b, p, 3, 0.75, 13), 0);
  const attributes* l = slot_attributes(&tb.b, p);
  ASSERT_EQ(l->count, 2);
  EXPECT_EQ(l->items[0].kind, 'i');
  EXPECT_EQ(l->items[0].values[1].i, 7);
  EXPECT_EQ(l->items[1].values[0].d, 3.0);
  EXPECT_EQ(l->items[1].values[1].d, 0.75);
}

TEST(MaterialProperty, ShininessOutOfRangeIsReportedAndStored) {
  // The capture has to exist before the setter runs, or the range message would be missed.
  testlog::captured_log log;
  blocks::owned_block tb;
  const int p = blocks::add_point(&tb.b, 0, 0, 0);
  set_material_property_value(&tb.b, p, 100, 1.5, 5);
  double v = 0;
  ASSERT_EQ(get_material_property_value(&tb.b, p, &v, 5), 0);
  EXPECT_EQ(v, 1.5);
  EXPECT_THAT(log.text(), HasSubstr("Shininess value 1.5 outside GCO range 0.0 - 1.0\n"));
}

// Two attributes of one property: reading gives the later, writing changes the earlier;
// a colour property held as doubles is rewritten as doubles, so it still reads back.
TEST(MaterialProperty, ReadLastWriteFirstInItsOwnKind) {
  blocks::owned_block tb;
  const int p = blocks::add_point(&tb.b, 0, 0, 0);
  // Each pair holds the percentage first and the property's value second; the getter hands back
  // the second.
  const double a[2] = {1, 0.1}, b[2] = {1, 0.2}, c[2] = {1, 9};
  add_double_arr_attribute_k_u(&tb.b, p, 99991006, "OPACITY", 2, a, 'k');
  add_double_arr_attribute_k_u(&tb.b, p, 99991006, "OPACITY", 2, b, 'k');
  add_double_arr_attribute_k_u(&tb.b, p, 99991001, "AMBIENT_COLOUR", 2, c, 'k');
  double v = 0;
  get_material_property_value(&tb.b, p, &v, 6);
  EXPECT_EQ(v, 0.2);
  EXPECT_EQ(set_material_property_value(&tb.b, p, 100, 0.9, 6), 0);
  // Items stand in the order they were added, so the write lands in a's attribute while b's keeps
  // 0.2. A read at this point would therefore still give 0.2, not the 0.9 just written.
  EXPECT_EQ(slot_attributes(&tb.b, p)->items[0].values[1].d, 0.9);
  EXPECT_EQ(slot_attributes(&tb.b, p)->items[1].values[1].d, 0.2);
  // The colour is truncated even though its attribute holds doubles: 12.7 goes in as 12.0.
  EXPECT_EQ(set_material_property_value(&tb.b, p, 100, 12.7, 1), 0);
  get_material_property_value(&tb.b, p, &v, 1);
  EXPECT_EQ(v, 12.0);
}

// One planar face whose loop uses the same edge twice.
TEST(ColourBrep, FacesSurfacesEdgesAndCurvesTakeTheColourOnce) {
  blocks::owned_block tb;
  gco_block* b = &tb.b;
  const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
  // The parts are built from the bottom up, since each record stores the block indexes of the
  // entities it refers to.
  const int plane = blocks::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, u, v));
  const int curve = blocks::add_point(b, 0, 0, 0);  // any entity serves as the edge's curve
  const int32_t faces[2] = {3, -1}, verts[2] = {1, 1};
  const int edge = blocks::add_entity(b, GCO_EDGE, 'g', create_edge(2200, curve, 1, faces, verts));
  gco::face* f = create_face(2100, 4, plane, 1, 2, 1);
  f->nedges[0] = 2;
  f->edgeptr[0] = edge;
  f->edgeptr[1] = edge;
  const int face = blocks::add_entity(b, GCO_FACE, 'g', f);
  const int32_t nfaces[1] = {1}, ids[1] = {face};
  const int solid = blocks::add_entity(b, GCO_BSOLID, 'n', create_bsolid(2400, 1, 1, nfaces, ids));
  const int other = blocks::add_point(b, 5, 5, 5);

  colour_brep_solid_parts(b, solid, 1, 42);
  for (int id : {face, plane, edge, curve}) {
    int32_t system = 0, number = 0;
    ASSERT_EQ(get_colour_attr(b, id, &system, &number), 0) << id;
    EXPECT_EQ(number, 42);
    // The edge is reached twice through the loop, and its curve with it; a count of 1 shows that
    // the second visit left no duplicate attribute.
    EXPECT_EQ(slot_attributes(b, id)->count, 1) << id;
  }
  // A point is not a solid, so the call must leave it without even an attribute list.
  colour_brep_solid_parts(b, other, 1, 42);
  EXPECT_EQ(slot_attributes(b, other), nullptr);
}

}  // namespace
