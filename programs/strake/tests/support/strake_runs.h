// What the strake run tests share: the GCO file fennick makes of the bundled REZUR box part,
// and a run of the built strake with the run log it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "testsupport/test_support.h"

namespace strake_runs {

inline const std::string kStrake = std::string(CAD_BIN_DIR) + "/strake";
inline const std::string kFennick = std::string(CAD_BIN_DIR) + "/fennick";
inline const std::string kBox = std::string(CAD_TESTDATA_DIR) + "/sample/box";

struct strake_run {
  testsupport::program_run run;
  std::string log;
  std::vector<std::string> lines;
};

// tmp/box.gco from the REZUR box part (one B-rep solid at GCO id 1, in millimetres).
inline void make_box_gco(const testsupport::scratch_dir& tmp) {
  const std::string part = tmp.file("src");
  ::mkdir(part.c_str(), 0755);
  ::mkdir((part + "/box").c_str(), 0755);
  testsupport::write_file(part + "/box/_pd", testsupport::read_file(kBox + "/_pd"));
  testsupport::program_run f = testsupport::run_program(kFennick, {part + "/box", tmp.file("box.gco")},
                                                        testsupport::scratch_environment(tmp.path), tmp.path);
  ASSERT_EQ(f.exit_code, 0) << f.out;
  ASSERT_TRUE(testsupport::file_exists(tmp.file("box.gco")));
}

// strake `args` in tmp, and the run log it left there.
inline strake_run run_strake(const testsupport::scratch_dir& tmp, const std::vector<std::string>& args) {
  strake_run r;
  r.run = testsupport::run_program(kStrake, args, testsupport::scratch_environment(tmp.path), tmp.path);
  r.log = testsupport::read_file(tmp.file("qvcprogressai.log"));
  r.lines = testsupport::read_lines(tmp.file("qvcprogressai.log"));
  return r;
}

}  // namespace strake_runs
