// The run's material table: equal appearances share an entry, names, tolerances, material
// ids, textures, the override mode and the growth of the table.
#include "jt/pmi/material_table.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/options.h"

namespace {

// Drives findOrAddMaterial against the run's one shared table and checks the index it returns, the
// stored entries and the capacity. A returned index that repeats means an existing entry was
// shared, and the next free index means one was appended. Since table and options are global, the
// fixture resets both before and after a test, so no entry or override mode reaches the next one.
class MaterialTable : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_material_table();
    jt_options = jt_options_rec{};
  }
  void TearDown() override { SetUp(); }
};

// The shift touches just the green part of the diffuse colour, so grey() and grey(2e-4) differ in
// a single component. The name stays unset, which is why such entries come out as "mat0", "mat1".
jt_material_desc grey(double shift = 0) {
  jt_material_desc d;
  for (double* c : {d.colour, d.ambient, d.diffuse, d.emission, d.specular})
    for (int k = 0; k < 3; ++k) c[k] = 0.5;
  d.diffuse[1] += shift;
  d.diffuse_alpha = d.ambient_alpha = d.colour_alpha = d.emission_alpha = d.specular_alpha = 1;
  d.shininess = 0.2;
  return d;
}

jt_material_desc named(const char* name) {
  jt_material_desc d = grey();
  d.name = name;
  return d;
}

TEST_F(MaterialTable, EqualDescriptionsShareOneEntryAndItsName) {
  jt_material_desc a = grey(), b = grey();
  EXPECT_EQ(findOrAddMaterial(a), 0);
  EXPECT_EQ(findOrAddMaterial(b), 0);
  ASSERT_EQ(jt_material_table.entries.size(), 1u);
  EXPECT_EQ(jt_material_table.entries[0].name, "mat0");

  // Steel renames the automatic name; Brass then finds Steel and leaves it.
  jt_material_desc steel = named("Steel"), brass = named("Brass");
  EXPECT_EQ(findOrAddMaterial(steel), 0);
  EXPECT_EQ(jt_material_table.entries[0].name, "Steel");
  // The table takes the name out of the caller's description when it renames an entry. Brass below
  // keeps its name because nothing was renamed.
  EXPECT_FALSE(steel.name.has_value());
  EXPECT_EQ(findOrAddMaterial(brass), 0);
  EXPECT_EQ(jt_material_table.entries[0].name, "Steel");
  EXPECT_EQ(brass.name, "Brass");
  EXPECT_EQ(jt_material_table.entries.size(), 1u);
}

// The two shifts bracket the colour tolerance: 5e-5 still shares entry 0, 2e-4 does not.
TEST_F(MaterialTable, WhatMakesANewEntry) {
  struct {
    const char* what;
    jt_material_desc second;
    int want;
  } cases[] = {
      {"5e-5 apart", grey(5e-5), 0},
      {"2e-4 apart", grey(2e-4), 1},
      {"another material id", [] { auto d = grey(); d.material_id = 12; return d; }(), 1},
      {"a diffuse texture", [] { auto d = grey(); d.textures[1] = "wood.png"; return d; }(), 1},
      {"another shininess", [] { auto d = grey(); d.shininess = 0.9; return d; }(), 1},
  };
  for (auto& c : cases) {
    reset_material_table();
    jt_material_desc first = grey();
    ASSERT_EQ(findOrAddMaterial(first), 0);
    EXPECT_EQ(findOrAddMaterial(c.second), c.want) << c.what;
  }
  // Texture names compare as texts, letter case counting.
  reset_material_table();
  jt_material_desc t1 = grey(), t2 = grey(), t3 = grey();
  t1.textures[0] = "a.png";
  t2.textures[0] = "a.png";
  t3.textures[0] = "A.png";
  EXPECT_EQ(findOrAddMaterial(t1), 0);
  EXPECT_EQ(findOrAddMaterial(t2), 0);
  EXPECT_EQ(findOrAddMaterial(t3), 1);
  EXPECT_EQ(jt_material_table.entries[0].textures[0], "a.png");
  EXPECT_EQ(jt_material_table.entries[1].name, "mat1");
}

TEST_F(MaterialTable, OverrideModeTwoAlwaysAppends) {
  jt_options.colour_override = 2;
  jt_material_desc a = grey(), b = grey();
  EXPECT_EQ(findOrAddMaterial(a), 0);
  EXPECT_EQ(findOrAddMaterial(b), 1);
  EXPECT_EQ(jt_material_table.entries[1].name, "mat1");
}

TEST_F(MaterialTable, GrowsByAHundred) {
  for (int i = 0; i < 100; ++i) {
    jt_material_desc d = grey();
    // A distinct material id per pass defeats sharing, so entry i lands at index i.
    d.material_id = i;
    ASSERT_EQ(findOrAddMaterial(d), i);
  }
  EXPECT_EQ(jt_material_table.capacity, 100);
  jt_material_desc d = grey();
  d.material_id = 100;
  // Index 100 is the first that does not fit in 100 places, so this call forces the growth.
  EXPECT_EQ(findOrAddMaterial(d), 100);
  EXPECT_EQ(jt_material_table.capacity, 200);
  EXPECT_EQ(jt_material_table.entries[100].name, "mat100");
  EXPECT_EQ(jt_material_table.entries[100].handle, nullptr);
}

}  // namespace
