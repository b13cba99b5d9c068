// Material records and their properties; material property attributes added and copied
// between entities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <utility>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/geometry_services.h"
#include "gco/records/material.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "support/fixtures.h"
#include "support/fixtures_drafting.h"
#include "support/gco_test_block.h"
#include "support/record_test_log.h"

namespace {

using testing::HasSubstr;

// Modes 0 and -1 give a usable record with empty texts and no properties. Mode 3503 is reported on
// standard output, yet still returns a record with its type set and no name; free_material is
// called on both kinds.
TEST(MaterialRecord, EmptyModesAllocateEmptyTexts) {
  for (int mode : {0, -1}) {
    gco::material* m = create_material(mode);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(m->name, nullptr);
    EXPECT_STREQ(m->name, "");
    EXPECT_STREQ(m->description, "");
    EXPECT_EQ(m->nproperties, 0);
    EXPECT_EQ(m->properties, nullptr);
    free_material(&m);
  }
  testing::internal::CaptureStdout();
  gco::material* bad = create_material(3503);
  EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("[create_material]"));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->rec_type, GCO_MATERIAL);
  EXPECT_EQ(bad->name, nullptr);
  free_material(&bad);
}

TEST(MaterialRecord, CopyIsDeepAndKeepsAbsentEntries) {
  gco::material* src = drafting_fixture::make_material();
  gco::material* copy = copy_material(&src);
  ASSERT_NE(copy, nullptr);
  // Differing pointers show that the parameter and its text were duplicated. The source is then
  // freed before the contents are read, so a pointer still shared with it would be caught as a use
  // of freed memory.
  EXPECT_NE(copy->properties[1], src->properties[1]);
  EXPECT_NE(copy->properties[1]->values[0].t, src->properties[1]->values[0].t);
  free_material(&src);
  EXPECT_STREQ(copy->name, "STEEL");
  EXPECT_STREQ(copy->description, "mild steel");
  EXPECT_EQ(copy->material_code, 12);
  ASSERT_EQ(copy->nproperties, 2);
  EXPECT_EQ(copy->properties[0]->kind, 'd');
  EXPECT_EQ(copy->properties[0]->values[1].d, 0.75);
  EXPECT_STREQ(copy->properties[1]->name, "FINISH");
  EXPECT_STREQ(copy->properties[1]->values[0].t, "polished");
  // The second list has one entry and that entry is null: the copy must keep the count at 1 and
  // the null in place, not drop it.
  ASSERT_EQ(copy->nproperties2, 1);
  EXPECT_EQ(copy->properties2[0], nullptr);

  // No first list: the copy has none either.
  gco::material* bare = create_material(3501, "AL", "", 0, 0, nullptr, 0, nullptr);
  gco::material* bare_copy = copy_material(&bare);
  EXPECT_EQ(bare_copy->properties, nullptr);
  EXPECT_EQ(bare_copy->nproperties, 0);
  free_material(&bare);
  free_material(&bare_copy);
  free_material(&copy);
}

// Mode -1 gives the defaults, 3601 builds from the arguments and 3602 copies another parameter
// into an array of its own. A count of 3 with no data to read is refused with null.
TEST(MaterialRecord, ParameterModes) {
  gco::material_parameter* def = create_material_parameter(-1);
  EXPECT_EQ(def->flag, 'u');
  EXPECT_EQ(def->kind, 'c');
  EXPECT_STREQ(def->name, "");
  const int16_t shorts[3] = {1, -2, 3};
  gco::material_parameter* s = create_material_parameter(3601, 'k', 5, "S", 's', 3, shorts);
  gco::material_parameter* c = create_material_parameter(3602, s);
  EXPECT_EQ(c->count, 3);
  EXPECT_EQ(c->values[1].s, -2);
  EXPECT_NE(c->values, s->values);
  EXPECT_EQ(create_material_parameter(3601, 'k', 5, "S", 's', 3, nullptr), nullptr);
  free_material_parameter(&def);
  free_material_parameter(&s);
  free_material_parameter(&c);
}

class MaterialAttr : public ::testing::Test {
 protected:
  int add_point() { return fixtures::add_entity(&tb.b, GCO_POINT, 'n', create_point(-1)); }
  gcotest::test_block tb;
};

// The two accepted calls leave two attributes; the refused call with code 16 must not add a third.
TEST_F(MaterialAttr, AddsOncePerCodeByKind) {
  const int id = add_point();
  record_test_log log;
  // Short code 5 is shininess: out of range is reported and stored all the same.
  EXPECT_EQ(add_material_attr(&tb.b, id, 3, 1.5, 5, 'k'), 1);
  EXPECT_THAT(log.text(), HasSubstr("Shininess value 1.5 outside GCO range 0.0 - 1.0\n"));
  // The property may be given by its short number or by its full code: 5 is stored as 99991005,
  // while 99991002 is taken as it is.
  EXPECT_EQ(add_material_attr(&tb.b, id, 3, 7.9, 99991002, 'k'), 1);
  EXPECT_EQ(add_material_attr(&tb.b, id, 3, 0.5, 16, 'k'), -1);
  const attributes* l = slot_attributes(&tb.b, id);
  ASSERT_EQ(l->count, 2);
  EXPECT_EQ(l->items[0].code, 99991005);
  EXPECT_STREQ(l->items[0].name, "SHININESS");
  EXPECT_EQ(l->items[0].kind, 'd');
  // The first stored value is the argument 3, the second the property value. For an integer
  // property both are stored as integers.
  EXPECT_EQ(l->items[0].values[0].d, 3.0);
  EXPECT_EQ(l->items[0].values[1].d, 1.5);
  EXPECT_STREQ(l->items[1].name, "DIFFUSE_COLOUR");
  EXPECT_EQ(l->items[1].kind, 'i');
  EXPECT_EQ(l->items[1].values[1].i, 7);  // truncated

  // Already there: only the flag changes ('u' given), the values stay.
  EXPECT_EQ(add_material_attr(&tb.b, id, 9, 2.0, 2, 'u'), 0);
  EXPECT_EQ(l->count, 2);
  // Short code 2 finds the attribute stored earlier as 99991002. Its first value stays 3 although
  // this call passes 9.
  EXPECT_EQ(l->items[1].flag, 'u');
  EXPECT_EQ(l->items[1].values[0].i, 3);
  // Any other letter counts as known.
  EXPECT_EQ(add_material_attr(&tb.b, id, 9, 2.0, 2, 'x'), 0);
  EXPECT_EQ(l->items[1].flag, 'k');
}

// Property stand-ins over the attributes: reading takes the second value of the last
// attribute with the code, writing records what it was given.
std::map<int, std::pair<int, double>> written;
// The code is compared in full, so a short number finds nothing. Attributes with fewer than two
// values are skipped because the second one is read. The loop does not stop at a match, so a later
// attribute overwrites an earlier one; without a match the result is -1 and value is left
// untouched.
int get_stub(gco_block* block, int gco_id, double* value, int code) {
  const attributes* l = slot_attributes(block, gco_id);
  int found = -1;
  for (int i = 0; l && i < l->count; ++i) {
    const attribute& a = l->items[i];
    if (a.code != code || a.count < 2) continue;
    *value = a.kind == 'i' ? (double)a.values[1].i : a.values[1].d;
    found = 0;
  }
  return found;
}
// Keyed by code, so a second write of the same code would replace the first and not raise the
// map's size.
int set_stub(gco_block*, int, int first, double value, int code) {
  written[code] = {first, value};
  return 1;
}
// Stays -1 until the colour hook is called, so the test can tell a missing call from a call for a
// real solid.
int coloured_solid = -1;
void colour_stub(gco_block*, int solid, int, int) { coloured_solid = solid; }

// Puts the stubs in place of the property and colour services. What they record is kept in
// globals, so SetUp clears it before each test, and TearDown installs null so that the stubs do
// not stay on for later tests.
class CopyMaterialAttributes : public MaterialAttr {
 protected:
  void SetUp() override {
    written.clear();
    coloured_solid = -1;
    geometry_services_hooks h;
    h.get_material_property_attr = get_stub;
    h.set_material_property_attr = set_stub;
    h.colour_brep_parts = colour_stub;
    install_geometry_services(&h);
  }
  void TearDown() override { install_geometry_services(nullptr); }
};

TEST_F(CopyMaterialAttributes, CopiesColourPropertiesAndName) {
  const int src = add_point();
  add_colour_attr(&tb.b, src, 1, 42);
  add_material_attr(&tb.b, src, 7, 0.25, 6, 'k');    // opacity: copied
  add_material_attr(&tb.b, src, 7, 11, 1, 'k');      // ambient colour: copied
  add_material_attr(&tb.b, src, 7, 0.5, 13, 'k');    // reflection: not copied
  add_text_attribute_u(&tb.b, src, 4242, "MATERIAL_NAME", "brass");
  // The target is a B-rep solid in another block.
  gcotest::test_block other;
  // Source and target are in different blocks, so the copy must look up each id in its own block.
  const fixtures::cube_ids cube = fixtures::add_cube(&other.b);

  EXPECT_EQ(copy_material_attributes(&tb.b, src, &other.b, cube.solid), 1);
  int32_t system = 0, number = 0;
  EXPECT_EQ(get_colour_attr(&other.b, cube.solid, &system, &number), 0);
  EXPECT_EQ(number, 42);
  EXPECT_EQ(coloured_solid, cube.solid);
  ASSERT_EQ(written.size(), 2u);
  // The first value written is 100 although the source attributes hold 7, so it does not come from
  // the source. The ambient colour is stored as the integer 11 and reaches the hook as the double
  // 11.0.
  EXPECT_EQ(written[99991006], std::make_pair(100, 0.25));
  EXPECT_EQ(written[99991001], std::make_pair(100, 11.0));
  std::string name;
  EXPECT_EQ(get_text_attribute(&other.b, cube.solid, 4242, name), 0);
  EXPECT_EQ(name, "brass");
  const attributes* l = slot_attributes(&other.b, cube.solid);
  // The property writes went to the stub and added no attributes here, so the last entry comes
  // from the copy itself and must carry the flag 'u'.
  EXPECT_EQ(l->items[l->count - 1].flag, 'u');
}

// Property 10 alone is no reason to copy: the result is 0, the write hook is not called, and the
// target does not even get an empty attribute list.
TEST_F(CopyMaterialAttributes, TransparencyAloneCopiesNothing) {
  const int src = add_point();
  const int dst = add_point();
  add_material_attr(&tb.b, src, 7, 3, 10, 'k');
  EXPECT_EQ(copy_material_attributes(&tb.b, src, &tb.b, dst), 0);
  EXPECT_TRUE(written.empty());
  EXPECT_EQ(slot_attributes(&tb.b, dst), nullptr);
}

}  // namespace
