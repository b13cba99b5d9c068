// MPROPS on CSG solids, details and dittos: the group and per-solid computations with NX's
// answers scripted (a disagreeing group centre, a near-zero solid and its retry, a detail
// member's own figures), the solids the work view hides, and the ditto check lines.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/tests/support/face_fixtures.h"
#include "dbio/src/UG/RD_UG/attributes/ug_mprops_attrs.h"
#include "dbio/src/UG/tests/ug_bodies_fixture.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/records/csol.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "geometry/blocks/mass_properties.h"

namespace {

struct ug_mprops_attrs : ug_bodies_test {
  tag_t a = 0, b = 0;  // 10 mm cubes at x 0 and x 20
  int detail = -1;

  void SetUp() override {
    ug_bodies_test::SetUp();
    progress_log.debug = 1;
    a = cube_at("0");
    b = cube_at("20");
    detail = facefix::add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 0, nullptr));
    // Forgets the NX calls made while building the cubes, so that indexes into args_of() count
    // from the tested call.
    nxk_clear_calls();
  }
  void TearDown() override {
    // The fault switch is a global and would otherwise make a later test's ditto fail.
    ug_ditto_valprops_alloc_fault = 0;
    ug_bodies_test::TearDown();
  }
  static tag_t cube_at(const char* x) {
    const double corner[3] = {std::atof(x), 0, 0};
    char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("10"), const_cast<char*>("10")};
    tag_t f = 0, body = 0;
    EXPECT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    EXPECT_EQ(UF_MODL_ask_feat_body(f, &body), 0);
    return body;
  }
  // Tries the slot as a solid first and then as an assembly. An empty result means that neither
  // lookup found properties, which the tests use as the sign that nothing was stored.
  std::vector<double> mprops(int gco_id) {
    double v[5];
    if (get_solid_mprops(&block, gco_id, v) != 0 && get_assembly_mprops(&block, gco_id, v) != 0)
      return {};
    return {v, v + 5};
  }
  static void answer(std::vector<double> v) { ASSERT_EQ(nxk_answer("UF_MODL_ask_mass_props_3d", v), 0); }
};

// The sizes are compared with an ASSERT so that an empty result stops here instead of being
// indexed. The tolerance of 1e-6 is far below the 0.002 mm that separates a group centre from a
// summed one.
void expect_props(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << i;
}

// What NX gives (metres) for both cubes as a group with the group centre 0.002 mm off in x,
// and for cube a alone.
const std::vector<double> kGroupOff = {1.2e-3, 2e-6, 2e-6, 0.015002, 0.005, 0.005};
const std::vector<double> kCubeA = {6e-4, 1e-6, 1e-6, 0.005, 0.005, 0.005};
// A volume of zero is what makes the code under test ask again at reduced accuracy.
const std::vector<double> kNothing = {0, 0, 0, 0, 0, 0};

TEST_F(ug_mprops_attrs, one_solid_is_stored_as_computed_in_millimetres) {
  EXPECT_EQ(apply_mass_props(&block, detail, 1, &a), 0) << log();
  expect_props(mprops(detail), {1000, 600, 5, 5, 5});
  EXPECT_TRUE(logged("Apply mass props\n"));
  for (const std::string& args : args_of("UF_MODL_ask_mass_props_3d"))
    EXPECT_NE(args.find(",1,4,0,1,1"), std::string::npos) << args;
  // One solid has no group to be compared with, so the line about individual solids must not
  // appear.
  EXPECT_FALSE(logged("all solids individual"));
}

TEST_F(ug_mprops_attrs, solids_whose_centre_disagrees_with_the_group_replace_it) {
  // Just the group call is scripted. The cubes are then measured for real with centres 5 and 25
  // and equal volumes, which gives (5 + 25) / 2 = 15 against the group's 15.002. The difference of
  // 0.002 makes the summed solids win.
  answer(kGroupOff);
  const tag_t both[2] = {a, b};
  EXPECT_EQ(apply_mass_props(&block, detail, 2, both), 0) << log();
  EXPECT_TRUE(logged(" replace solids as group because err = 0.002000\n")) << log();
  expect_props(mprops(detail), {2000, 1200, 15, 5, 5});
}

TEST_F(ug_mprops_attrs, a_near_zero_solid_is_retried_at_reduced_accuracy) {
  // The answers serve three calls in order: the group, cube a as zeros, and the retry of cube a.
  // The fourth call, for cube b, is not scripted and is measured for real.
  answer({1.2e-3, 2e-6, 2e-6, 0.015, 0.005, 0.005});
  answer(kNothing);
  answer(kCubeA);
  const tag_t both[2] = {a, b};
  EXPECT_EQ(apply_mass_props(&block, detail, 2, both), 0) << log();
  EXPECT_TRUE(logged("Reduced accuracy values\n")) << log();
  const std::vector<std::string> args = args_of("UF_MODL_ask_mass_props_3d");
  ASSERT_EQ(args.size(), 4u);
  EXPECT_NE(args[2].find(",0.95"), std::string::npos) << args[2];
  EXPECT_NE(args[3].find(",0.95"), std::string::npos) << args[3];  // kept for the next solid
  expect_props(mprops(detail), {2000, 1200, 15, 5, 5});
}

// A retry that fails: a detail member solid of that NX body lends its own MPROPS; without
// one the group result stands whatever the centres say.
TEST_F(ug_mprops_attrs, a_failing_retry_takes_the_member_solids_figures_or_keeps_the_group) {
  const tag_t both[2] = {a, b};
  // The pass without member figures must come first, because MPROPS stored on the cube's slot stay
  // there for the next pass.
  for (const bool member : {false, true}) {
    SCOPED_TRACE(member);
    // A new detail for each pass, so the result of the first cannot be taken for that of the
    // second.
    const int target = facefix::add_entity(&block, GCO_DETAIL, 'n', nullptr);
    const int32_t ids[1] = {cube.solid};
    block.slots[target].record = create_detail(2700, 1, ids);
    // Giving the slot the tag of cube a is what lets the reader find this member when the retry
    // for that body fails.
    block.slots[cube.solid].id = static_cast<int>(a);
    if (member) {
      const double own[5] = {1000, 600, 5, 5, 5};
      ASSERT_EQ(store_mprops_attr(&block, cube.solid, own, 5), 0);
    }
    nxk_clear_calls();
    answer(kGroupOff);
    answer(kNothing);
    // Call 1 is the group, call 2 cube a with zeros and call 3 its retry, which fails here.
    ASSERT_EQ(nxk_fault("UF_MODL_ask_mass_props_3d", 3, 990008, 0), 0);
    // The log keeps growing across both passes, so each pass looks only at the text added after
    // this point.
    const size_t before = log().size();
    EXPECT_EQ(apply_mass_props(&block, target, 2, both), 0) << log();  // the last: cube b
    const std::string run = log().substr(before);
    EXPECT_NE(run.find("Reduced accuracy value calc failed"), std::string::npos) << run;
    EXPECT_EQ(run.find(" : reset from solid properties") != std::string::npos, member) << run;
    EXPECT_EQ(run.find("replace solids as group") != std::string::npos, member) << run;
    // With the member's own figures, cube a counts as 1000 at x = 5 and cube b as 1000 at x = 25,
    // so the sum at 15 replaces the group. Without them there is no full sum to compare, and the
    // group's 15.002 is stored.
    expect_props(mprops(target), member ? std::vector<double>{2000, 1200, 15, 5, 5}
                                        : std::vector<double>{2000, 1200, 15.002, 5, 5});
    if (member) {
      // Each solid after the failed retry is asked at full accuracy again.
      EXPECT_NE(args_of("UF_MODL_ask_mass_props_3d")[3].find(",0,1,1"), std::string::npos);
    }
  }
}

TEST_F(ug_mprops_attrs, a_failed_group_computation_stores_nothing) {
  ASSERT_EQ(nxk_fault("UF_MODL_ask_mass_props_3d", 1, 990008, 0), 0);
  // The NX error code is passed on unchanged, and the detail stays without MPROPS.
  EXPECT_EQ(apply_mass_props(&block, detail, 1, &a), 990008);
  EXPECT_TRUE(mprops(detail).empty());
}

TEST_F(ug_mprops_attrs, an_inch_run_asks_in_inches_and_stores_unscaled) {
  run_options.units_factor = 25.4;
  // A cube of one inch: area 6, volume 1, centre 0.5. Area and volume change places on storing but
  // nothing is multiplied by 25.4, and the units argument checked below is 1 where the metric run
  // has 4.
  answer({6.0, 1.0, 1.0, 0.5, 0.5, 0.5});
  EXPECT_EQ(apply_mass_props(&block, detail, 1, &a), 0);
  expect_props(mprops(detail), {1, 6, 0.5, 0.5, 0.5});
  EXPECT_NE(args_of("UF_MODL_ask_mass_props_3d")[0].find(",1,1,0,1,1"), std::string::npos);
}

TEST_F(ug_mprops_attrs, hidden_solids_of_the_part_are_dropped_in_order) {
  const tag_t c = cube_at("40");
  ASSERT_EQ(UF_OBJ_set_blank_status(b, 1), 0);
  tag_t child = 0;
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &child), 0);
  // This cube lands in the child part, the work part after its creation. Later it stays in the
  // list although it does not belong to the part being filtered.
  const tag_t d = cube_at("60");
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  tag_t list[4] = {a, b, d, c};
  int n = 4;
  EXPECT_EQ(drop_invisible_solids(part, &n, list, 0), 0);
  EXPECT_EQ(n, 4);  // only the selector -1 acts
  EXPECT_EQ(drop_invisible_solids(part, &n, list, -1), 0);
  // The count and the list are changed in place: the blanked cube b goes, and the others move up
  // in their old order.
  ASSERT_EQ(n, 3);
  EXPECT_EQ(std::vector<tag_t>(list, list + 3), (std::vector<tag_t>{a, d, c}));
  EXPECT_TRUE(logged("Solid " + std::to_string(b) +
                     " removed from mass props calc list : not visible in work view\n"))
      << log();
}

TEST_F(ug_mprops_attrs, csg_solids_take_the_measure_of_their_body) {
  env("QVL_DEBUG", "1");
  const int first = facefix::add_entity(&block, GCO_CSOL, 'n', create_csol(0));
  const int second = facefix::add_entity(&block, GCO_CSOL, 'n', create_csol(0));
  Feature_process_list other, mine;
  other.body_tag = 55;
  mine.body_tag = -77;  // holds an extract: matched by its absolute value
  const double m[5] = {1000, 600, 5, 6, 7};
  for (int k = 0; k < 5; ++k) mine.mass_props[k] = m[k];
  // The nodes live on the stack and the wanted one comes second, so the search has to follow the
  // next pointer past body 55.
  other.next = &mine;
  // The end of the range is exclusive, hence second + 1. Of the two CSG solids inside it, the
  // later one receives the values and the first stays empty.
  EXPECT_EQ(add_csg_mprops(77, first, second + 1, &block, &other), 0);
  EXPECT_TRUE(mprops(first).empty());
  expect_props(mprops(second), {1000, 600, 5, 6, 7});

  // Slot first is itself a CSG solid but lies just outside this range, so none is found. That is
  // logged and still returns 0.
  EXPECT_EQ(add_csg_mprops(77, 0, first, &block, &other), 0);
  EXPECT_TRUE(logged("<FEAT> - Error - No CSGSOL found in gco range (0 - " +
                     std::to_string(first) + ")\n"))
      << log();
  EXPECT_TRUE(logged("<FEAT> -   No mass property attributes added\n"));

  // Properties NX could not give (not a number) are not written, least of all as zeros.
  for (double& v : mine.mass_props) v = std::nan("");
  const int third = facefix::add_entity(&block, GCO_CSOL, 'n', create_csol(0));
  EXPECT_EQ(add_csg_mprops(77, third, third + 1, &block, &other), 0);
  EXPECT_TRUE(mprops(third).empty());
}

TEST_F(ug_mprops_attrs, a_ditto_gets_its_occurrences_solids_and_the_check_lines) {
  ASSERT_EQ(UF_PART_save(), 0);
  tag_t child = 0;
  ASSERT_EQ(UF_PART_new(path("c.prt").c_str(), UF_PART_metric, &child), 0);
  cube_at("0");
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_set_display_part(part), 0);
  ASSERT_EQ(UF_ASSEM_set_work_part(part), 0);
  const double o[3] = {100, 0, 0}, mx[6] = {1, 0, 0, 0, 1, 0};
  tag_t inst = 0;
  nx_load_status st;
  // Places the child at x = 100 with unturned axes, the same move that the ditto's transform makes
  // below, so the NX occurrence and the GCO ditto describe the same solid.
  ASSERT_EQ(UF_ASSEM_add_part_to_assembly(part, path("c.prt").c_str(), "", "C", o, mx, 0, &inst,
                                          &st), 0);
  UF_PART_free_load_status(&st);
  const tag_t occ = UF_ASSEM_ask_part_occ_of_inst(UF_ASSEM_ask_root_part_occ(part), inst);
  ASSERT_NE(occ, 0);
  // The ditto's detail holds the cube with its own MPROPS; the ditto moves it by 100 in x.
  const double own[5] = {1000, 600, 5, 5, 5};
  ASSERT_EQ(store_mprops_attr(&block, cube.solid, own, 5), 0);
  const int32_t ids[1] = {cube.solid};
  const int sub = facefix::add_entity(&block, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  const double t[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 100, 0, 0};
  const int d = facefix::add_entity(&block, GCO_DITTO, 'n', create_ditto(2710, sub, 1.0, t));

  EXPECT_EQ(apply_ditto_valprops_rd(occ, &block, d), 0) << log();
  // The cube's centre at x = 5 moved by 100 gives 105; volume and area do not change.
  expect_props(mprops(d), {1000, 600, 105, 5, 5});
  EXPECT_TRUE(logged("apply_ditto_valprops ditto " + std::to_string(d) + "  check properties\n"));
  EXPECT_TRUE(logged("             1000.000000, 600.000000,  105.000000, 5.000000, 5.000000\n"))
      << log();
  EXPECT_TRUE(logged("apply_ditto_valprops ditto " + std::to_string(d) + "  end\n"));

  // Cleared first, so that the 1 checked below must come from the failing call.
  run_status.read_warning = 0;
  ug_ditto_valprops_alloc_fault = 1;
  // The detail's slot is used because it has no MPROPS yet; finding it empty afterwards shows that
  // the failure wrote nothing.
  EXPECT_EQ(apply_ditto_valprops_rd(occ, &block, sub), -1);
  EXPECT_TRUE(logged("Warning - Unable to process Val Props due to memory loss\n"));
  EXPECT_EQ(run_status.read_warning, 1);
  EXPECT_TRUE(mprops(sub).empty());
}

}  // namespace
