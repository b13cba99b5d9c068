// The mass-property comparison of NX bodies with the source's validation properties.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/ug_mass_props.h"
#include "framework/options.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"

namespace {

// Compares the mass properties NX measures on a box body with the expected values stored on GCO
// records. The fixture makes the box in Parasolid and turns it into an NX body tag; each test then
// puts its records in the block, stores five values on the one to be compared and calls the
// writer. Results come back as five deviations, a centroid distance and log lines. The records
// must be in the block before their values are attached, since attributes go by block position.
struct mass_props : ug_bodies_test {
  tag_t body = 0;
  void SetUp() override {
    ug_bodies_test::SetUp();
    // 10 x 10 x 20 mm at the origin: volume 2000, area 1000, centre (5, 5, 10).
    const fx_body box = fx_box({0, 0, 0}, {0.01, 0.01, 0.02});
    ASSERT_EQ(box.ifail, 0);
    ASSERT_EQ(UF_PS_create_obj_from_ps_tag(box.body, &body), 0);
  }
  // Growing comes before the slot reference is taken, so the reference points into the current
  // array. The return value is the block position, while the slot id is 500 + 7 * g, 507 for
  // position 1, so the two can't be mixed up unnoticed.
  int add(int type, void* record) {
    if (block.count >= block.capacity) grow_gco_block(&block, 16);
    const int g = block.count++;
    gco_slot& s = block.slots[g];
    s.id = 500 + 7 * g;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
    return g;
  }
  // The order is volume, area, then centre x, y and z, in millimetres. A failing ASSERT leaves
  // only this helper; the test itself goes on.
  void props(int id, std::vector<double> v) {
    ASSERT_EQ(add_double_arr_attribute_k_u(&block, id, 80001, "MPROPS", 5, v.data(), 'k'), 0);
  }
  int measure(int id, double dev[5], double* centroid) {
    return write_mass_props_ug(&block, id, 1, &body, dev, centroid);
  }
};

// The stored area 1050 less the open solid's 50 is 1000, the area of the box.
TEST_F(mass_props, a_detail_area_is_corrected_by_its_open_solids) {
  make_open(6);  // the cube becomes the detail's open-solid member, of input area 50
  props(cube.solid, {0.0, 50.0, 0.0, 0.0, 0.0});
  const int32_t member = cube.solid;
  const int detail = add(GCO_DETAIL, create_detail(2700, 1, &member));
  add_tag_attr(&block, detail, "HOUSING");
  props(detail, {2000.0, 1050.0, 5.0, 5.0, 11.0});
  // Starting at -1 shows up a result that was not written, since none of the expected values is
  // negative.
  double dev[5] = {-1, -1, -1, -1, -1}, centroid = -1;
  ASSERT_EQ(measure(detail, dev, &centroid), 0) << log();
  EXPECT_NEAR(dev[0], 0.0, 1e-6);
  EXPECT_NEAR(dev[1], 0.0, 1e-6);  // not 4.7619: 1000 against 1050 - 50
  // Centre deviations are lengths, not percentages: 11 stored against 10 measured gives 1. X and Y
  // agree, so the centroid distance is 1 as well.
  EXPECT_NEAR(dev[4], 1.0, 1e-6);
  EXPECT_NEAR(centroid, 1.0, 1e-6);
  EXPECT_TRUE(logged("INFO : MASS PROPERTIES COMPARISON (Detail: HOUSING)\n")) << log();
  EXPECT_TRUE(logged("INFO : Wetted Area  (input) : 1050         : (output) : 950          mm**2 : "
                     "Deviation 0.0000  % \n"))
      << log();
  EXPECT_TRUE(logged("##Corrected area calcs\n"));
  // The detail is no B-rep solid: no NX values stored on it.
  EXPECT_FALSE(has_attr_code(&block, detail, NX_MPROPS_ATTR_CODE));
}

TEST_F(mass_props, an_instance_prints_its_centroid_only_and_the_accuracy_is_bounded) {
  // 1.5 is above the upper bound, and the log line below shows 0.99 used in its place.
  env("QV_UG_MASS_PROP_ACC", "1.5");
  const int32_t member = cube.solid;
  const int detail = add(GCO_DETAIL, create_detail(2700, 1, &member));
  const int ditto = add(GCO_DITTO, create_ditto(0, detail, 1.0, nullptr));
  props(ditto, {2000.0, 1000.0, 5.0, 5.0, 10.0});
  double dev[5], centroid = -1;
  ASSERT_EQ(measure(ditto, dev, &centroid), 0) << log();
  EXPECT_TRUE(logged("INFO : Using Accuracy of 0.990000 for Mass Props calculation\n")) << log();
  // No tag attribute was added to this record, so the heading falls back to its block position.
  EXPECT_TRUE(logged("INFO : MASS PROPERTIES COMPARISON (Instance: GCO " + std::to_string(ditto) +
                     ")\n"))
      << log();
  EXPECT_FALSE(logged("Total volume"));
  EXPECT_FALSE(logged("Wetted Area"));
  EXPECT_TRUE(logged("INFO : Centroid Z   (input) : 10.00000000  : (output) : 10.00000000  mm    : "
                     "Deviation 0.0000  \n"))
      << log();
  EXPECT_NEAR(centroid, 0.0, 1e-9);
}

}  // namespace
