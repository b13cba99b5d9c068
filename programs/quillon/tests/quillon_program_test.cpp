// The built quillon with the NX reader it is linked with, as a user runs it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/run_log.h"
#include "gco/block.h"
#include "gco/file_reader.h"
#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_lines;

// A part that does not exist: the reader yields nothing, so no GCO file, confirm code 14,
// completion code 0.
TEST(QuillonProgram, MissingPartWritesNoFileAndConfirmsFourteen) {
  testsupport::scratch_dir tmp;
  const std::string out = tmp.file("out.vwr");
  const testsupport::program_run r =
      testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon", {tmp.file("missing.prt"), out, "confirm", "7"},
                               testsupport::scratch_environment(tmp.path), tmp.path);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> log = read_lines(tmp.file("qvcprogress5a.log"));
  EXPECT_TRUE(testsupport::has_line(log, "    NX Part       : " + tmp.file("missing.prt")));
  EXPECT_TRUE(testsupport::has_line(log, "    GCO File      : " + out));
  EXPECT_TRUE(testsupport::any_line_contains(log, "No entities found"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "NX->VWR returning completion code 0");
  EXPECT_FALSE(file_exists(out));
  EXPECT_EQ(read_lines(tmp.file("qv_confirm7")), std::vector<std::string>{"14," + out});
}

// assy_script on a part without components: the header names the script, but the run says
// none was written and why, and goes on as one without the keyword: a GCO file under the
// second name.
TEST(QuillonProgram, AssemblyScriptOfAPartWithoutComponentsWritesTheGcoFileAndSaysSo) {
  testsupport::scratch_dir tmp;
  const std::string part = std::string(CAD_TESTDATA_DIR) + "/nx/read_core.prt";
  const std::string out = tmp.file("asm");
  const testsupport::program_run r =
      testsupport::run_program(std::string(CAD_BIN_DIR) + "/quillon", {part, out, "assy_script", "confirm", "7"},
                               testsupport::scratch_environment(tmp.path), tmp.path);
  EXPECT_EQ(r.exit_code, 0) << r.out;
  const std::vector<std::string> log = read_lines(tmp.file("qvcprogress5a.log"));
  EXPECT_TRUE(testsupport::has_line(log, "    Assembly Script File : " + out + ".bat"));
  EXPECT_TRUE(testsupport::has_line(log, "WARNING : No assembly script written - part '" + part +
                                             "' has no components; the part is translated instead"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back(), "NX->VWR returning completion code 0");
  EXPECT_EQ(read_lines(tmp.file("qv_confirm7")), std::vector<std::string>{"0," + out});
  EXPECT_FALSE(file_exists(out + ".bat"));
  gco_block block;
  const progress_log_rec saved = progress_log;
  progress_log.file = nullptr;
  progress_log.screenprint = 0;
  EXPECT_GT(read_gco_file(out.c_str(), &block), 0);
  free_gco_block(&block);
  progress_log = saved;
}

}  // namespace
