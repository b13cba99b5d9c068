// The triangle symbol of a linked note: placement, name, link attribute, layer and group.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "dbio/src/UG/drafting/triangle_pattern_ug.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/ug_fixture.h"

namespace {

struct ug_triangle : ug_fixture {
  tag_t part = 0;
  void SetUp() override {
    ug_fixture::SetUp();
    start();
    // The pattern part, saved and copied to the bare name the writer asks for.
    std::filesystem::create_directories(path("pat"));
    tag_t p = 0;
    ASSERT_EQ(UF_PART_new(path("pat/tri.prt").c_str(), UF_PART_metric, &p), 0);
    ASSERT_EQ(UF_PART_save(), 0);
    ASSERT_EQ(UF_PART_close(p, 0, 1), 0);
    std::filesystem::copy_file(path("pat/tri.prt"), path("pat/dreieck"));
    std::filesystem::copy_file(path("pat/tri.prt"), path("dreieck"));
    ASSERT_EQ(UF_PART_new(path("t.prt").c_str(), UF_PART_metric, &part), 0);
  }
  static tag_t only_pattern(tag_t part) {
    tag_t t = 0, found = 0;
    int n = 0;
    while (UF_OBJ_cycle_objs_in_part(part, UF_pattern_type, &t) == 0 && t) found = t, ++n;
    return n == 1 ? found : 0;
  }
};

TEST_F(ug_triangle, the_symbol_is_placed_on_the_wcs_named_and_linked) {
  // A turned WCS: the placement takes its matrix as NX gives it.
  const double m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  tag_t matrix = 0, csys = 0;
  ASSERT_EQ(UF_CSYS_create_matrix(m, &matrix), 0);
  const double o[3] = {0, 0, 0};
  ASSERT_EQ(UF_CSYS_create_csys(o, matrix, &csys), 0);
  ASSERT_EQ(UF_CSYS_set_wcs(csys), 0);
  ASSERT_EQ(UF_LAYER_set_status(7, 4), 0);  // invisible
  tag_t group = 0;
  const tag_t none[1] = {0};
  ASSERT_EQ(UF_GROUP_create_group(none, 0, &group), 0);
  const double at[3] = {12.5, -3, 4};
  ASSERT_EQ(add_triangle_pattern_ug((dir() + "/pat/").c_str(), at, 7, group, "W12"), 0) << log();
  const tag_t pat = only_pattern(part);
  ASSERT_NE(pat, 0);
  char file[NXK_PART_NAME_BUFSIZE];
  int mode = 0;
  double params[13];
  ASSERT_EQ(nxk_ask_pattern(pat, file, &mode, params), 0);
  EXPECT_EQ(std::string(file), dir() + "/pat/dreieck");
  EXPECT_EQ(mode, 1);
  const double want[13] = {0, 1, 0, -1, 0, 0, 0, 0, 1, 12.5, -3, 4, 1.0};
  for (int k = 0; k < 13; ++k) EXPECT_DOUBLE_EQ(params[k], want[k]) << k;
  char name[NXK_TEXT_BUFSIZE];
  ASSERT_EQ(UF_OBJ_ask_name(pat, name), 0);
  EXPECT_STREQ(name, "MANU_TEXT");
  nx_attr_value v;
  ASSERT_EQ(UF_ATTR_read_value(pat, "TEXTLINK", UF_ATTR_string, &v), 0);
  ASSERT_NE(v.string, nullptr);
  EXPECT_STREQ(v.string, "W12");
  UF_free(v.string);
  int status = 0;
  ASSERT_EQ(UF_LAYER_ask_status(7, &status), 0);
  EXPECT_EQ(status, 2);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(pat, &props), 0);
  EXPECT_EQ(props.layer, 7);
  EXPECT_TRUE(called("UF_GROUP_add_member_to_group"));
}

TEST_F(ug_triangle, bare_folders_selectable_layers_group_zero_and_failed_retrievals) {
  const double at[3] = {1, 2, 3};
  // An empty folder: the bare name, in the working folder. Layer 5 is already status 2, so
  // it is not set again; group 0 joins no group.
  ASSERT_EQ(UF_LAYER_set_status(5, 2), 0);
  nxk_clear_calls();
  ASSERT_EQ(add_triangle_pattern_ug("", at, 5, 0, "L"), 0) << log();
  EXPECT_EQ(args_of("uc5823").at(0).rfind("dreieck,", 0), 0u) << args_of("uc5823").at(0);
  EXPECT_FALSE(called("UF_LAYER_set_status"));
  EXPECT_FALSE(called("UF_GROUP_add_member_to_group"));
  ASSERT_NE(only_pattern(part), 0);
  // No such pattern file: one error line, NX's status, nothing else done.
  nxk_clear_calls();
  const int s = add_triangle_pattern_ug((dir() + "/none/").c_str(), at, 9, 0, "L");
  EXPECT_EQ(s, 990004);
  EXPECT_TRUE(logged("uc5823 retrieving triangle pattern"));
  EXPECT_FALSE(called("UF_LAYER_ask_status"));
  EXPECT_FALSE(called("UF_OBJ_set_name"));
  EXPECT_FALSE(called("UF_ATTR_assign"));
  EXPECT_NE(only_pattern(part), 0);  // still the one from before
}

}  // namespace
