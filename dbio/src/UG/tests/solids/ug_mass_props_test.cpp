// The mass-property comparison of NX bodies with the source's validation properties.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <string>

#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "dbio/src/UG/solids/ug_mass_props.h"
#include "framework/options.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"

namespace {

// Adds to the base fixture one NX body of known size. The tests put chosen input properties on GCO
// entities and compare them with this body, so the GCO cube itself need not have the same size.
struct mass_props : ug_bodies_test {
  tag_t body = 0;
  void SetUp() override {
    ug_bodies_test::SetUp();
    // 10 x 10 x 20 mm at the origin: volume 2000, area 1000, centre (5, 5, 10).
    const fx_body box = fx_box({0, 0, 0}, {0.01, 0.01, 0.02});
    // Parasolid lengths are in metres, so 0.01 is the 10 mm of the expected values.
    ASSERT_EQ(box.ifail, 0);
    ASSERT_EQ(UF_PS_create_obj_from_ps_tag(box.body, &body), 0);
  }
  // Appends a record to the block and returns its index, which is what members and dittos refer
  // to.
  int add(int type, void* record) {
    // Growing comes before the slot reference is taken, so that s refers to the grown array.
    if (block.count >= block.capacity) grow_gco_block(&block, 16);
    const int g = block.count++;
    gco_slot& s = block.slots[g];
    // Derived from the index, so entities added here get distinct ids: index 3 gives 521.
    s.id = 500 + 7 * g;
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'n');
    s.record = record;
    return g;
  }
  // Stores the input properties in the order volume, area, centre x, y, z. It returns nothing
  // because ASSERT_EQ needs a void function, so a failure here ends only this helper and not the
  // calling test.
  void props(int id, std::vector<double> v) {
    ASSERT_EQ(add_double_arr_attribute_k_u(&block, id, 80001, "MPROPS", 5, v.data(), 'k'), 0);
  }
  // Compares one entity with the box body. dev gets the deviations in the same five-value order as
  // the input, and centroid gets the distance between the centres.
  int measure(int id, double dev[5], double* centroid) {
    return write_mass_props_ug(&block, id, 1, &body, dev, centroid);
  }
};

TEST_F(mass_props, a_detail_area_is_corrected_by_its_open_solids) {
  make_open(6);  // the cube becomes the detail's open-solid member, of input area 50
  // Volume 0 and area 50: the open member adds nothing to the volume, but its area is part of the
  // detail's input area.
  props(cube.solid, {0.0, 50.0, 0.0, 0.0, 0.0});
  const int32_t member = cube.solid;
  const int detail = add(GCO_DETAIL, create_detail(2700, 1, &member));
  add_tag_attr(&block, detail, "HOUSING");
  // 1050 is the box's 1000 plus the open member's 50, and the centre is put 1 mm too high in z on
  // purpose.
  props(detail, {2000.0, 1050.0, 5.0, 5.0, 11.0});
  // Started at -1, so a deviation expected to be 0 cannot pass merely because nothing was written.
  double dev[5] = {-1, -1, -1, -1, -1}, centroid = -1;
  ASSERT_EQ(measure(detail, dev, &centroid), 0) << log();
  EXPECT_NEAR(dev[0], 0.0, 1e-6);
  EXPECT_NEAR(dev[1], 0.0, 1e-6);  // not 4.7619: 1000 against 1050 - 50
  EXPECT_NEAR(dev[4], 1.0, 1e-6);
  // Only z differs, 11 against 10, so the distance is the square root of 0 + 0 + 1.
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
  // 1.5 is beyond the upper limit and is brought down to 0.99, as the log line below shows.
  env("QV_UG_MASS_PROP_ACC", "1.5");
  const int32_t member = cube.solid;
  const int detail = add(GCO_DETAIL, create_detail(2700, 1, &member));
  // The null pointer gives the ditto no placement of its own.
  const int ditto = add(GCO_DITTO, create_ditto(0, detail, 1.0, nullptr));
  props(ditto, {2000.0, 1000.0, 5.0, 5.0, 10.0});
  double dev[5], centroid = -1;
  ASSERT_EQ(measure(ditto, dev, &centroid), 0) << log();
  EXPECT_TRUE(logged("INFO : Using Accuracy of 0.990000 for Mass Props calculation\n")) << log();
  EXPECT_TRUE(logged("INFO : MASS PROPERTIES COMPARISON (Instance: GCO " + std::to_string(ditto) +
                     ")\n"))
      << log();
  // Volume and area are given as input but not printed, because the entity is an instance.
  EXPECT_FALSE(logged("Total volume"));
  EXPECT_FALSE(logged("Wetted Area"));
  EXPECT_TRUE(logged("INFO : Centroid Z   (input) : 10.00000000  : (output) : 10.00000000  mm    : "
                     "Deviation 0.0000  \n"))
      << log();
  EXPECT_NEAR(centroid, 0.0, 1e-9);
}

TEST_F(mass_props, a_design_is_measured_over_every_solid_body_of_the_part) {
  // The cube is a solid of the design with input properties of the box body.
  const int design = add(GCO_DESIGN, create_design(0));
  props(design, {2000.0, 1000.0, 5.0, 5.0, 10.0});
  props(cube.solid, {2000.0, 1000.0, 5.0, 5.0, 10.0});
  // The second set of values goes under the code used for stored NX results, put there by hand
  // since this test does not measure the solid on its own. The temporary vector lives until the
  // call returns, so its data pointer stays valid.
  ASSERT_EQ(add_double_arr_attribute_k_u(&block, cube.solid, NX_MPROPS_ATTR_CODE, "MPROPS", 5,
                                         std::vector<double>{2000.0, 1000.0, 5.0, 5.0, 10.0}.data(), 'k'),
            0);
  ASSERT_EQ(apply_detail_valprops(part, &block, design, block.count), 0) << log();
  // The heading says Detail for a design as well.
  EXPECT_TRUE(logged("INFO : MASS PROPERTIES COMPARISON (Detail: GCO " + std::to_string(design) +
                     ")\n"))
      << log();
  EXPECT_TRUE(logged("INFO : Total volume (input) : 2000         : (output) : 2000         mm**3 : "
                     "Deviation 0.0000  % \n"))
      << log();
  EXPECT_TRUE(logged("apply_detail_valprops design " + std::to_string(design) +
                     "  check properties\n"));
  EXPECT_TRUE(logged("  read       2000.000000, 1000.000000,  5.000000, 5.000000, 10.000000\n")) << log();
  EXPECT_TRUE(logged("  calced     2000.000000, 1000.000000,  5.000000, 5.000000, 10.000000\n"));
}

TEST_F(mass_props, a_ditto_moves_its_details_centre_and_a_cycle_ends_the_walk) {
  props(cube.solid, {8.0, 24.0, 1.0, 2.0, 3.0});
  const int32_t member = cube.solid;
  const int detail = add(GCO_DETAIL, create_detail(2700, 1, &member));
  // A quarter turn about z (p M with rows (0 1 0), (-1 0 0), (0 0 1)), scale 2, then T.
  const double t[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 10, 20, 30};
  // The first nine numbers of t are the rotation by rows and the last three the translation; the
  // scale 2 is passed separately.
  const int ditto = add(GCO_DITTO, create_ditto(2710, detail, 2.0, t));
  valprop_sum sum;
  ditto_valprops(&block, ditto, 80001, &sum);
  // The scale acts on the centre only: volume and area stay at the input 8 and 24, not 64 and 96.
  EXPECT_NEAR(sum.v[0], 8.0, 1e-12);
  EXPECT_NEAR(sum.v[1], 24.0, 1e-12);
  // (1, 2, 3) M = (-2, 1, 3); 2 (-2, 1, 3) + (10, 20, 30).
  EXPECT_NEAR(sum.v[2], 6.0, 1e-12);
  EXPECT_NEAR(sum.v[3], 22.0, 1e-12);
  EXPECT_NEAR(sum.v[4], 36.0, 1e-12);

  // A detail holding a ditto of itself: reported once, its own solid counted once.
  const int32_t looped_members[2] = {cube.solid, block.count + 1};
  // The detail takes the index block.count and the ditto the one after it, so the member list can
  // name the ditto before it exists. The assertion on the next add checks that forecast.
  const int looping = add(GCO_DETAIL, create_detail(2700, 2, looped_members));
  ASSERT_EQ(add(GCO_DITTO, create_ditto(2710, looping, 1.0, t)), looped_members[1]);
  valprop_sum looped;
  sum_detail_valprops(&block, looping, 80001, &looped, 2);
  EXPECT_TRUE(logged("contains itself through its dittos")) << log();
  // One pass over the cube gives 8; following the ditto back into the same detail would add it
  // again.
  EXPECT_NEAR(looped.v[0], 8.0, 1e-12);
}

TEST_F(mass_props, individual_solids_are_listed_with_their_weighted_total) {
  env("QV_DO_INDIVIDUAL_SOLIDS", "1");
  // A second body: the 10 mm cube at x 20..30 (volume 1000, centre (25, 5, 5)).
  const fx_body second = fx_box({0.02, 0, 0}, {0.03, 0.01, 0.01});
  ASSERT_EQ(second.ifail, 0);
  tag_t other = 0;
  ASSERT_EQ(UF_PS_create_obj_from_ps_tag(second.body, &other), 0);
  const tag_t both[2] = {body, other};
  double dev[5], centroid = 0;
  // Called directly because measure passes one body only.
  ASSERT_EQ(write_mass_props_ug(&block, cube.solid, 2, both, dev, &centroid), 0) << log();
  EXPECT_TRUE(logged("For gco id " + std::to_string(cube.solid) + ", with 2 solids     3000.000000")) << log();
  // Volumes add to 3000 and areas to 1000 + 600. The centre is weighted by volume: x is (2000 * 5
  // + 1000 * 25) / 3000 = 11.666667 and z is (2000 * 10 + 1000 * 5) / 3000 = 8.333333.
  EXPECT_TRUE(logged("     all solids                3000.000000, 1600.000000,    "
                     "11.666667, 5.000000, 8.333333\n"))
      << log();
  // Two bodies: nothing stored on the solid.
  EXPECT_FALSE(has_attr_code(&block, cube.solid, NX_MPROPS_ATTR_CODE));
}

}  // namespace

namespace {

// An assembly whose top holds the fixture's part (the box) turned a quarter about z and
// moved by (100, 0, 0), and a body of its own.
struct ditto_mass_props : mass_props {
  tag_t top = 0, top_body = 0, occ = 0, root = 0;
  void SetUp() override {
    mass_props::SetUp();
    // The box part is saved first, because the assembly adds it by its file path.
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    // The six numbers are the component's x axis (0, 1, 0) and y axis (-1, 0, 0); z follows from
    // them.
    const double o[3] = {100, 0, 0}, turned[6] = {0, 1, 0, -1, 0, 0};
    tag_t inst = 0;
    nx_load_status st;
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("t.prt").c_str(), "", "BOX", o, turned, 0,
                                            &inst, &st), 0);
    tag_t f = 0;
    const double corner[3] = {0, 0, 0};
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    // Made after the new part was opened, so the block belongs to the top part and not to the box
    // part.
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    ASSERT_EQ(UF_MODL_ask_feat_body(f, &top_body), 0);
    root = UF_ASSEM_ask_root_part_occ(top);
    tag_t* kids = nullptr;
    // The call returns the number of children, so 1 is a count here and not an error code.
    ASSERT_EQ(UF_ASSEM_ask_part_occ_children(root, &kids), 1);
    occ = kids[0];
    // The list is the caller's to free, and occ is copied out of it before that.
    UF_free(kids);
  }
};

TEST_F(ditto_mass_props, the_bodies_of_an_occurrence_and_its_children_are_collected) {
  std::vector<tag_t> tags;
  ASSERT_EQ(collect_solid_bodies_ug(occ, &tags), 0);
  ASSERT_EQ(tags.size(), 1u);
  // The collected tag is the body's occurrence in the assembly, so it has to be traced back to its
  // prototype to be compared with body.
  EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(tags[0]), body);
  tags.clear();
  // From the root: its own body first, then the component's body occurrence.
  ASSERT_EQ(collect_solid_bodies_ug(root, &tags), 0);
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(tags[0], top_body);
  EXPECT_EQ(UF_ASSEM_ask_prototype_of_occ(tags[1]), body);
}

TEST_F(ditto_mass_props, a_component_is_compared_with_its_ditto_where_it_is_placed) {
  // The box's centre (5, 5, 10) turned to (-5, 5, 10) and moved: (95, 5, 10).
  const int32_t member = cube.solid;
  const int detail = add(GCO_DETAIL, create_detail(2700, 1, &member));
  props(cube.solid, {2000.0, 1000.0, 5.0, 5.0, 10.0});
  // The same quarter turn and shift as the component got in SetUp, so the ditto and the occurrence
  // describe one placement.
  const double t[12] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 100, 0, 0};
  const int ditto = add(GCO_DITTO, create_ditto(2710, detail, 1.0, t));
  // The ditto's own input is given as placed, while the cube's is given in the detail's frame.
  props(ditto, {2000.0, 1000.0, 95.0, 5.0, 10.0});
  ASSERT_EQ(apply_ditto_valprops(occ, &block, ditto), 0) << log();
  EXPECT_TRUE(logged("INFO : MASS PROPERTIES COMPARISON (Instance: GCO " + std::to_string(ditto) +
                     ")\n")) << log();
  EXPECT_TRUE(logged("INFO : Centroid X   (input) : 95.00000000  : (output) : 95.00000000  mm    : "
                     "Deviation 0.0000  \n")) << log();
  EXPECT_TRUE(logged("INFO : Centroid Deviation   : 0.0000  mm \n")) << log();
  // The check: the ditto's detail moved by the ditto.
  EXPECT_TRUE(logged("apply_ditto_valprops ditto " + std::to_string(ditto) + "  check properties\n"));
  EXPECT_TRUE(logged("##read       2000.000000, 1000.000000,  95.000000, 5.000000, 10.000000\n"))
      << log();
  EXPECT_TRUE(logged("apply_ditto_valprops ditto " + std::to_string(ditto) + "  end\n"));
  // An instance is no B-rep solid: nothing stored on it.
  EXPECT_FALSE(has_attr_code(&block, ditto, NX_MPROPS_ATTR_CODE));
}

}  // namespace
