// Runs the built mavrin and reads what it wrote: exit code, screen, run log, confirm file
// and the output folder.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "testsupport/test_support.h"

using testsupport::file_exists;
using testsupport::program_run;
using testsupport::read_file;
using testsupport::read_lines;
using testsupport::scratch_dir;

namespace {

const std::string kMavrin = std::string(CAD_BIN_DIR) + "/mavrin";

struct mavrin_run {
  program_run run;
  std::string log_path;
  std::string log;
};

// Runs mavrin with the temporary folders pointing at `tmp`, so the default log and the
// confirm files land there.
mavrin_run run_mavrin(const scratch_dir& tmp, const std::vector<std::string>& args) {
  const std::vector<std::string> env = testsupport::scratch_environment(tmp.path);
  mavrin_run r;
  r.run = testsupport::run_program(kMavrin, args, env);
  r.log_path = tmp.file("qvcprogress50.log");
  r.log = file_exists(r.log_path) ? read_file(r.log_path) : "";
  return r;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MavrinRun, OneNameGivesTheUsageTheCompletionLineAndThree) {
  scratch_dir tmp;
  mavrin_run r = run_mavrin(tmp, {"in.prt"});
  EXPECT_EQ(r.run.exit_code, 3);
  EXPECT_EQ(r.run.out, "  Usage - mavrin UG-FILE 4x-partname \n");
  EXPECT_EQ(r.log, "UG->REZUR returning completion code 3\n");
}

TEST(MavrinRun, UnopenableLogEndsWithThreeAndItsConfirmLine) {
  scratch_dir tmp;
  const std::string bad = tmp.file("no/such/folder/run.log");
  struct log_case {
    std::vector<std::string> args;
    std::vector<std::string> confirm;  // lines of qv_confirm4
  } cases[] = {
      {{"in.prt", "out", "progress_file", bad}, {}},
      {{"in.prt", "out", "progress_file", bad, "confirm", "4"}, {"13"}},
  };
  for (const log_case& c : cases) {
    SCOPED_TRACE(c.args.size());
    mavrin_run r = run_mavrin(tmp, c.args);
    EXPECT_EQ(r.run.exit_code, 3);
    EXPECT_FALSE(file_exists(bad));
    EXPECT_FALSE(file_exists(r.log_path));
    EXPECT_TRUE(has(r.run.out, "Failed To Open New Progress File\n")) << r.run.out;
    EXPECT_EQ(read_lines(tmp.file("qv_confirm4")), c.confirm);
    EXPECT_FALSE(file_exists(tmp.file("out")));
  }
}

// An NX part that is not there: the read leg says so and leaves the block empty; the entity
// report finds nothing, the write-leg element stays empty, nothing is written, and the read
// status reaches the confirm file while the run itself ends with 0.
TEST(MavrinRun, AMissingPartGivesAnEmptyWriteLeg) {
  scratch_dir tmp;
  mavrin_run r = run_mavrin(tmp, {"in.prt", tmp.file("out"), "confirm", "2", "progress_xml"});
  EXPECT_EQ(r.run.exit_code, 0);
  EXPECT_TRUE(has(r.run.out, "No entities found")) << r.run.out;
  std::vector<std::string> elements, texts;
  std::vector<std::map<std::string, std::string>> attrs;
  ASSERT_EQ(testsupport::parse_xml(r.log, &elements, &texts, &attrs), "") << r.log;
  int read = -1, write = -1, error = -1;
  for (size_t i = 0; i < elements.size(); ++i) {
    if (elements[i] == "qv_read_leg") read = static_cast<int>(i);
    if (elements[i] == "qv_write_leg") write = static_cast<int>(i);
    if (elements[i] == "qv_error" && texts[i] == "Error [990004] in opening NX part")
      error = static_cast<int>(i);
  }
  ASSERT_GE(read, 0) << r.log;
  EXPECT_EQ(attrs[read]["Name"], "UG");
  EXPECT_EQ(attrs[read]["Version"], "28.1.001");
  EXPECT_GT(error, read) << r.log;
  ASSERT_GT(write, error) << r.log;
  EXPECT_EQ(attrs[write]["Name"], "REZUR");
  // Empty: the element is the last one of the document.
  EXPECT_EQ(write, static_cast<int>(elements.size()) - 1) << r.log;
  EXPECT_TRUE(has(r.log, "<qv_write_leg Name=\"REZUR\" Version=\"28.1.001\">\n</qv_write_leg>\n")) << r.log;
  EXPECT_FALSE(has(r.log, "returning completion code"));
  // Nothing to write: 14, as quillon gives for a part it cannot read.
  EXPECT_EQ(read_lines(tmp.file("qv_confirm2")), std::vector<std::string>{"14"});
  EXPECT_FALSE(file_exists(tmp.file("out")));

  // The plain log ends with the entity report and the completion line.
  mavrin_run plain = run_mavrin(tmp, {"in.prt", tmp.file("out")});
  EXPECT_EQ(plain.run.exit_code, 0);
  EXPECT_TRUE(has(plain.log, "Error [990004] in opening NX part\n")) << plain.log;
  EXPECT_TRUE(has(plain.log, "Error opening the required UG model in.prt")) << plain.log;
  EXPECT_TRUE(has(plain.log, "No entities found\n")) << plain.log;
  const std::vector<std::string> lines = read_lines(plain.log_path);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "UG->REZUR returning completion code 0");
  EXPECT_FALSE(file_exists(tmp.file("out")));
}

}  // namespace
