// NX Open C++ undo marks and integer options of the session, the syslog's version lines and
// the layer answer of the display properties.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/standin.h"
#include "platform/nxopen/uf.h"
#include "support/nx_fixture.h"

namespace {

using undo_options = nx_fixture;

// The option is read from the customer default's text at each call, so a changed default shows at
// once. A minus sign is accepted, but the whole text must be a number: "2x" throws although it
// starts with one.
TEST_F(undo_options, int_options_come_from_customer_defaults) {
  NXOpen::Options::OptionsManager* o = NXOpen::Session::GetSession()->OptionsManager();
  nxk_set_customer_default("UG_viewFittingOption", "2");
  EXPECT_EQ(o->GetIntValue("UG_viewFittingOption"), 2);
  nxk_set_customer_default("UG_viewFittingOption", "-1");
  EXPECT_EQ(o->GetIntValue("UG_viewFittingOption"), -1);
  for (const char* bad : {"Fit", "2x", ""}) {
    nxk_set_customer_default("UG_viewFittingOption", bad);
    EXPECT_THROW(o->GetIntValue("UG_viewFittingOption"), NXOpen::NXException) << bad;
  }
  nxk_set_customer_default("UG_viewFittingOption", nullptr);
  // Caught by hand instead of with EXPECT_THROW, because the error code is checked too.
  try {
    o->GetIntValue("UG_viewFittingOption");
    FAIL() << "no exception for an unset option";
  } catch (const NXOpen::NXException& e) {
    EXPECT_EQ(e.ErrorCode(), NXK_ERR_INVALID_ARG);
  }
}

TEST(undo_options_syslog, version_lines_are_key_and_number_and_a_negative_one_is_left_out) {
  nxk_reset();
  // Set before UF_initialize, since the log is read right after the start.
  nxk_set_release("NX V9.0.1", 9, -1, 1);
  ASSERT_EQ(UF_initialize(), 0);
  char* name = nullptr;
  ASSERT_EQ(UF_ask_syslog_filename(&name), 0);
  std::ifstream f(name);
  UF_free(name);
  std::stringstream ss;
  ss << f.rdbuf();
  EXPECT_NE(ss.str().find("UGII_MAJOR_VERSION 9\n"), std::string::npos) << ss.str();
  EXPECT_EQ(ss.str().find("UGII_MINOR_VERSION"), std::string::npos) << ss.str();
  EXPECT_NE(ss.str().find("UGII_SUBMINOR_VERSION 1\n"), std::string::npos) << ss.str();
  // Clears the made-up release so that it does not reach later tests in the same process.
  nxk_reset();
}

// A prepared answer replaces the real layer for one call. It must hold exactly one value here, so
// {1, 2} is refused. 257 lies beyond NX's last layer, 256, and so can only come from the answer;
// the second call gives the line's own layer, 7.
TEST_F(undo_options, display_properties_answer_a_layer_once) {
  tag_t part = 0, line = 0;
  ASSERT_EQ(UF_PART_new(path("a.prt").c_str(), UF_PART_metric, &part), 0);
  ASSERT_EQ(nxk_make_object(part, 3, 0, &line), 0);
  ASSERT_EQ(UF_OBJ_set_layer(line, 7), 0);
  EXPECT_NE(nxk_answer("UF_OBJ_ask_display_properties", {1, 2}), 0);
  ASSERT_EQ(nxk_answer("UF_OBJ_ask_display_properties", {257}), 0);
  nx_obj_disp_props props;
  ASSERT_EQ(UF_OBJ_ask_display_properties(line, &props), 0);
  EXPECT_EQ(props.layer, 257);
  ASSERT_EQ(UF_OBJ_ask_display_properties(line, &props), 0);
  EXPECT_EQ(props.layer, 7);
}

}  // namespace
