// strake's stages in this process: the units keyword over the file's units, and the face
// separation asked for the root-level solids only.
#include <gtest/gtest.h>

#include <string>

#include "brep/layer_services.h"
#include "framework/keyword_strake.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/file_writer.h"
#include "gco/records/bsolid.h"
#include "gco/records/design.h"
#include "gco/records/detail.h"
#include "programs/strake/strake.h"
#include "support/fixtures.h"
#include "support/gco_test_block.h"
#include "testsupport/run_log_capture.h"
#include "testsupport/test_support.h"

using fixtures::add_entity;

namespace {

class StrakeDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    install_layer_services();
    reset_options_strake();
    reset_run_state();
    // A millimetre file: design, a root solid, a detail holding a solid, a second root solid.
    gco_block b;
    add_entity(&b, GCO_DESIGN, 'n', create_design(0));
    add_entity(&b, GCO_BSOLID, 'n', create_bsolid(0));
    const int32_t member = add_entity(&b, GCO_BSOLID, 'g', create_bsolid(0));
    add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, &member));
    add_entity(&b, GCO_BSOLID, 'n', create_bsolid(0));
    run_options.units_factor = 1.0;
    ASSERT_EQ(write_gco_file(path.c_str(), 2, b.slots, b.count), 0);
    release_scratch_block(&b);
    reset_options_strake();
    reset_run_state();
  }
  void TearDown() override {
    reset_options_strake();
    reset_run_state();
  }
  // The run log of translate_gco_to_jt (the empty solids need no body: nothing is left unwritten).
  std::string translate() {
    testsupport::run_log_capture log;
    progress_log.errors = 1;
    progress_log.info = 1;
    EXPECT_EQ(translate_gco_to_jt(path.c_str(), tmp.file("out").c_str(), "v"), 0) << log.str();
    return log.str();
  }
  testsupport::scratch_dir tmp;
  std::string path = tmp.file("parts.gco");
};

TEST_F(StrakeDriver, UnitsKeywordBeatsTheFile) {
  run_options.units_factor = 25.4;
  jt_options.units_given = 1;
  translate();
  EXPECT_EQ(run_options.units_factor, 25.4);
  // Without the keyword the file's millimetres hold.
  reset_options_strake();
  run_options.units_factor = 25.4;
  translate();
  EXPECT_EQ(run_options.units_factor, 1.0);
}

TEST_F(StrakeDriver, FaceSeparationAsksTheRootSolidsOnly) {
  // Two root cubes and a cube in a detail.
  gco_block b;
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  fixtures::add_cube(&b);
  const fixtures::cube_ids member = fixtures::add_cube(&b);
  b.slots[member.solid].header->subordinate = 'g';
  const int32_t ids[1] = {member.solid};
  add_entity(&b, GCO_DETAIL, 'n', create_detail(2700, 1, ids));
  fixtures::add_cube(&b);
  run_options.units_factor = 1.0;
  ASSERT_EQ(write_gco_file(path.c_str(), 2, b.slots, b.count), 0);
  release_scratch_block(&b);
  reset_options_strake();
  jt_options.expand_solid = 1;
  testsupport::run_log_capture capture;
  progress_log.errors = 1;
  progress_log.info = 1;
  // Every entity has its writer: the cubes' points too.
  EXPECT_EQ(translate_gco_to_jt(path.c_str(), tmp.file("out").c_str(), "v"), 0);
  const std::string log = capture.str();
  EXPECT_EQ(log.find("not available in this build"), std::string::npos) << log;
  // Each root cube keeps its first face as an open solid and gives five single-face open
  // solids; the detail's cube stays a closed solid.
  EXPECT_NE(log.find("| B solids    | Successful       | Failed        |\n"
                     "--------------------------------------------------\n"
                     "|      1      |      1           |      0        |\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("| Open Solids | Successful Faces | Failed Faces  |\n"
                     "--------------------------------------------------\n"
                     "|     12      |     12           |      0        |\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("separateComplexFaces"), std::string::npos) << log;
}

// A detail naming another GCO file gets its entities, with or without a switch, and the
// block is listed again.
TEST_F(StrakeDriver, ExternalReferencesAreResolvedAndListedAgain) {
  gco_block b;
  add_entity(&b, GCO_DESIGN, 'n', create_design(0));
  const int d = add_entity(&b, GCO_DETAIL, 'n', create_detail(0));
  b.slots[d].attrs = gcotest::make_list(
      {gcotest::make_attr('u', 21003, "EXT_GCO_FILE", 't', {gcotest::cell_t(path.c_str())})});
  const std::string assy = tmp.file("assy.gco");
  ASSERT_EQ(write_gco_file(assy.c_str(), 2, b.slots, b.count), 0);
  release_scratch_block(&b);
  reset_run_state();

  testsupport::run_log_capture log;
  progress_log.errors = 1;
  progress_log.info = 1;
  progress_log.listents = 1;
  // The placement keeps only the details (the placed file's empty solids are dropped as
  // invalid), and both become nodes: nothing is left unwritten.
  EXPECT_EQ(translate_gco_to_jt(assy.c_str(), tmp.file("out").c_str(), "v"), 0) << log.str();
  const std::string text = log.str();
  const size_t again = text.find("Following resolution of external references:-\n");
  ASSERT_NE(again, std::string::npos) << text;
  EXPECT_NE(text.find("List of entities", again), std::string::npos) << text;
  // The second listing counts the detail the placed file brought.
  EXPECT_NE(text.find("  Details       2", again), std::string::npos) << text;
  EXPECT_EQ(text.find("  Details       2"), text.find("  Details       2", again)) << text;
}

}  // namespace
