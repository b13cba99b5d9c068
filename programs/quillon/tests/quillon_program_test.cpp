// The built quillon with the NX reader it is linked with, on a part that does not exist:
// the reader yields nothing, so no GCO file, confirm code 14, completion code 0.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport/test_support.h"

namespace {

using testsupport::file_exists;
using testsupport::read_lines;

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

}  // namespace
