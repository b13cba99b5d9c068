// Component layers: a details listing with a Layer line gives the original-layer mark, one
// without keeps the layer, an NX exception is written out and changes nothing; the name and
// type search with occurrences.

#include <string>

#include <gtest/gtest.h>

#include "dbio/src/UG/RD_UG/assembly/ug_component_layer.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

// Asks for component layers and for named objects in a real two-part assembly, built anew for each
// test. The fixture saves a leaf part with one block, places it in a top part on the layers of its
// own part, and keeps the tags of the top part and of the leaf's occurrence. The layer tests then
// change that occurrence's layer option or make the query throw, while the search test adds points
// to the top part. The read state is reset on both sides of every test.
struct ug_component_layer : ug_fixture {
  tag_t top = 0, occ = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    reset_ug_read_state();
    start();
    tag_t leaf = 0, f = 0;
    ASSERT_EQ(UF_PART_new(path("leaf.prt").c_str(), UF_PART_metric, &leaf), 0);
    const double corner[3] = {0, 0, 0};
    // Block lengths are passed as expression strings, not numbers.
    char* lens[3] = {const_cast<char*>("1"), const_cast<char*>("1"), const_cast<char*>("1")};
    ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &f), 0);
    // The leaf has to be on disk before it can be added to the top part by its path.
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_new(path("top.prt").c_str(), UF_PART_metric, &top), 0);
    const double origin[3] = {0, 0, 0}, rows[6] = {1, 0, 0, 0, 1, 0};
    tag_t inst = 0;
    nx_load_status st;
    // On the layers of its own part (-1).
    ASSERT_EQ(UF_ASSEM_add_part_to_assembly(top, path("leaf.prt").c_str(), "", "LEAF", origin,
                                            rows, -1, &inst, &st),
              0);
    tag_t* occs = nullptr;
    // The call returns the number of occurrences, one here. The array belongs to the caller, so
    // the tag is copied out before UF_free.
    ASSERT_EQ(UF_ASSEM_ask_part_occs_of_inst(inst, &occs), 1);
    occ = occs[0];
    UF_free(occs);
  }
  void TearDown() override {
    reset_ug_read_state();
    ug_fixture::TearDown();
  }
};

TEST_F(ug_component_layer, the_listing_decides_the_layer) {
  // The 7 is a marker. Option -1 must overwrite it with UG_ORIGINAL_LAYER, while option 5 must
  // leave it as it was; the return value is 0 both times and does not tell them apart.
  int layer = 7;
  EXPECT_EQ(get_component_layer(occ, &layer), 0);
  EXPECT_EQ(layer, UG_ORIGINAL_LAYER);
  EXPECT_TRUE(logged("LayerOption = -1"));
  // Put on a layer of its own: its listing has no Layer line.
  ASSERT_EQ(nxk_set_component_layer_option(occ, 5), 0);
  layer = 7;
  EXPECT_EQ(get_component_layer(occ, &layer), 0);
  EXPECT_EQ(layer, 7);
  EXPECT_TRUE(logged("LayerOption = 5"));
  EXPECT_EQ(nxk_set_component_layer_option(top, 5), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(nxk_set_component_layer_option(occ, 0), NXK_ERR_INVALID_ARG);
}

TEST_F(ug_component_layer, an_exception_is_written_out_and_keeps_the_layer) {
  // Makes the layer query throw. The error goes to standard output, hence the capture around the
  // call.
  ASSERT_EQ(nxk_fault("Component::GetLayerOption", 1, 990008, 0), 0);
  int layer = 3;
  testing::internal::CaptureStdout();
  EXPECT_EQ(get_component_layer(occ, &layer), 0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ERROR : Exception thrown in 'get_component_layer' for tag " +
                     std::to_string(occ) + " Message : "),
            std::string::npos);
  EXPECT_EQ(layer, 3);
  // No builder may stay open in the session after the exception.
  EXPECT_NE(nxk_session_report().find("builders 0"), std::string::npos) << nxk_session_report();
}

TEST_F(ug_component_layer, objects_by_name_and_type_one_after_another) {
  const double at[3] = {0, 0, 0};
  tag_t p1 = 0, p2 = 0;
  ASSERT_EQ(UF_CURVE_create_point(at, &p1), 0);
  ASSERT_EQ(UF_CURVE_create_point(at, &p2), 0);
  ASSERT_EQ(UF_OBJ_set_name(p1, "P"), 0);
  ASSERT_EQ(UF_OBJ_set_name(p2, "P"), 0);
  // The last argument is the object to continue after, 0 to start. Passing each result back in
  // walks p1, then p2, then 0 for the end.
  EXPECT_EQ(find_object_by_name_and_type(top, "P", UF_point_type, 0), p1);
  EXPECT_EQ(find_object_by_name_and_type(top, "P", UF_point_type, p1), p2);
  EXPECT_EQ(find_object_by_name_and_type(top, "P", UF_point_type, p2), 0u);
  EXPECT_EQ(find_object_by_name_and_type(top, "Q", UF_point_type, 0), 0u);
}

}  // namespace
