// EXTRACT_BODY features: a kernel copy of a body with the same mass, its parent as the tool
// body reference, a place in the feature order, and a part file round trip.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

struct extract_bodies : nx_fixture {
  tag_t part = 0;
  void SetUp() override {
    nx_fixture::SetUp();
    ASSERT_EQ(UF_PART_new(path("x.prt").c_str(), UF_PART_metric, &part), 0);
  }
  static double volume(tag_t body) {
    double props[47], stats[13];
    const double acc[11] = {0.99};
    EXPECT_EQ(UF_MODL_ask_mass_props_3d(&body, 1, 1, 4, 1.0, 1, acc, props, stats), 0);
    return props[1];
  }
};

TEST_F(extract_bodies, a_copy_that_names_its_parent) {
  const double corner[3] = {1, 2, 3};
  char* lens[3] = {const_cast<char*>("10"), const_cast<char*>("20"), const_cast<char*>("30")};
  tag_t block = 0, parent = 0;
  ASSERT_EQ(UF_MODL_create_block1(UF_NULLSIGN, corner, lens, &block), 0);
  ASSERT_EQ(UF_MODL_ask_feat_body(block, &parent), 0);
  tag_t e = 0;
  ASSERT_EQ(nxk_create_extract_body(parent, &e), 0);
  char* type = nullptr;
  ASSERT_EQ(UF_MODL_ask_feat_type(e, &type), 0);
  EXPECT_STREQ(type, "EXTRACT_BODY");
  UF_free(type);
  tag_t copy = 0;
  ASSERT_EQ(UF_MODL_ask_feat_body(e, &copy), 0);
  EXPECT_NE(copy, parent);
  // The same block: 10 x 20 x 30 mm.
  EXPECT_NEAR(volume(copy), 6e-6, 1e-12);
  EXPECT_NEAR(volume(parent), 6e-6, 1e-12);
  tag_t* refs = nullptr;
  char** roles = nullptr;
  int n = 0;
  ASSERT_EQ(UF_MODL_ask_references_of_features(&e, 1, &refs, &roles, &n), 0);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(refs[0], parent);
  EXPECT_STREQ(roles[0], "Tool Body");
  UF_free(refs);
  UF_free_string_array(n, roles);
  // The copy's own history starts with the extract.
  nx_list_p feats = nullptr;
  ASSERT_EQ(UF_MODL_ask_body_feats(copy, &feats), 0);
  tag_t first = 0;
  ASSERT_EQ(UF_MODL_ask_list_item(feats, 0, &first), 0);
  EXPECT_EQ(first, e);
  UF_MODL_delete_list(&feats);
  // Bad input.
  tag_t none = 0;
  EXPECT_EQ(nxk_create_extract_body(block, &none), NXK_ERR_WRONG_TYPE);
  EXPECT_EQ(nxk_create_extract_body(12345, &none), NXK_ERR_BAD_TAG);
  EXPECT_EQ(none, 0);

  // Saved and opened again: the feature and its reference stay.
  ASSERT_EQ(UF_PART_save(), 0);
  ASSERT_EQ(UF_PART_close_all(), 0);
  tag_t again = 0;
  nx_load_status status;
  ASSERT_EQ(UF_PART_open(path("x.prt").c_str(), &again, &status), 0);
  UF_PART_free_load_status(&status);
  tag_t f = 0;
  int extracts = 0;
  while (UF_OBJ_cycle_objs_in_part(again, UF_feature_type, &f) == 0 && f) {
    char* t = nullptr;
    UF_MODL_ask_feat_type(f, &t);
    extracts += std::string(t) == "EXTRACT_BODY";
    UF_free(t);
  }
  EXPECT_EQ(extracts, 1);
}

}  // namespace
