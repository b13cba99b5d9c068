// Materials of the JT output: equal colours share one JT material unless the colour
// override mode is 2; the packed colour attribute the writers add.
#include <gtest/gtest.h>

#include "framework/options.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/records/point.h"
#include "gco/typed_attributes.h"
#include "jt/pmi/material_table.h"
#include "jt/structure/jt_materials.h"
#include "platform/jt/jtk.h"
#include "platform/jt/standin.h"
#include "support/fixtures.h"

using fixtures::add_entity;

namespace {

class JtMaterials : public ::testing::Test {
 protected:
  // Options, run state and both material tables outlive a test, so they are cleared first. A
  // colour left from an earlier test would otherwise change the indexes and the live entity count.
  void SetUp() override {
    reset_options();
    reset_run_state();
    reset_material_table();
    reset_jt_materials();
    jtk_reset();
    // Slots 0 to 3: two red points, one green, and the last without a colour.
    for (int i = 0; i < 4; ++i) add_entity(&block, GCO_POINT, 'n', create_point(100, i, 0, 0));
    add_colour_attr(&block, 0, 100, 0xFF0000);
    add_colour_attr(&block, 1, 100, 0xFF0000);
    add_colour_attr(&block, 2, 100, 0x00FF00);
  }
  void TearDown() override {
    free_gco_block(&block);
    reset_material_table();
    reset_jt_materials();
    jtk_reset();
    reset_options();
  }
  gco_block block;
};

TEST_F(JtMaterials, EqualColoursShareOneMaterial) {
  JtkMaterial* m[4] = {};
  int index[4] = {};
  // A point without a colour is no failure: the call still returns 0, with a null material and a
  // negative index.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(get_entity_material(&block, i, &m[i], nullptr, 0, &index[i]), 0);
  EXPECT_EQ(m[0], m[1]);
  EXPECT_EQ(index[0], index[1]);
  EXPECT_NE(m[0], m[2]);
  EXPECT_EQ(m[3], nullptr);  // no colour
  EXPECT_LT(index[3], 0);
  // One red and one green material; neither the second red point nor the uncoloured one creates
  // another.
  EXPECT_EQ(jtk_live_entities(), 2);
  const std::string dump = jtk_dump();
  EXPECT_NE(dump.find(".setDiffuseColour([1 0 0 1])"), std::string::npos) << dump;
  EXPECT_NE(dump.find(".setDiffuseColour([0 1 0 1])"), std::string::npos) << dump;
}

TEST_F(JtMaterials, OverrideModeTwoGivesEveryEntityItsOwn) {
  // Set after SetUp has reset the options, and before the first lookup. Slots 0 and 1 are both
  // 0xFF0000, yet get two materials with two indexes.
  jt_options.colour_override = 2;
  JtkMaterial* a = nullptr;
  JtkMaterial* b = nullptr;
  int ia = 0, ib = 0;
  get_entity_material(&block, 0, &a, nullptr, 0, &ia);
  get_entity_material(&block, 1, &b, nullptr, 0, &ib);
  EXPECT_NE(a, b);
  EXPECT_NE(ia, ib);
}

TEST_F(JtMaterials, RgbColourIsPackedFromFractionsOrBytes) {
  // The three components are judged together. With none above 1 they are fractions: 0.5 gives
  // 127.5, rounded to 0x80. One above 1 makes them bytes: in the last case 300 is held to 255, and
  // 0.2 becomes 0 rather than 51.
  const struct {
    double r, g, b;
    int32_t packed;
  } cases[] = {{1, 0, 0, 0xFF0000}, {0, 0.5, 1, 0x0080FF}, {255, 128, 2, 0xFF8002}, {0.2, 0, 300, 0x0000FF}};
  for (const auto& c : cases) {
    // The same point takes the cases in turn, so the read must return the newest colour, not the
    // first one stored.
    ASSERT_EQ(add_rgb_colour_attr(&block, 3, c.r, c.g, c.b), 0);
    int32_t system = 0, number = 0;
    ASSERT_EQ(get_colour_attr(&block, 3, &system, &number), 0);
    EXPECT_EQ(system, 100);
    EXPECT_EQ(number, c.packed) << c.r << " " << c.g << " " << c.b;
  }
  // The block has no slot 99: the call returns -1 and raises the run's write warning.
  EXPECT_EQ(add_rgb_colour_attr(&block, 99, 1, 1, 1), -1);
  EXPECT_EQ(run_status.write_warning, 1);
}

}  // namespace
