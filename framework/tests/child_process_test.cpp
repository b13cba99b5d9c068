#include "framework/child_process.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "framework/run_log.h"
#include "testsupport/test_support.h"

using testsupport::read_file;

namespace {

const std::string echo_child = std::string(CAD_BIN_DIR) + "/echo_child";

struct child_record {
  int pid = 0, group = 0;
  std::vector<std::string> argv;
};

// Reads what echo_child recorded: "<pid> <group>\n" and NUL-ended arguments.
child_record read_record(const std::string& path) {
  child_record record;
  std::string data = read_file(path);
  size_t line_end = data.find('\n');
  if (line_end == std::string::npos) return record;
  std::istringstream(data.substr(0, line_end)) >> record.pid >> record.group;
  for (size_t at = line_end + 1; at < data.size();) {
    size_t end = data.find('\0', at);
    if (end == std::string::npos) break;
    record.argv.push_back(data.substr(at, end - at));
    at = end + 1;
  }
  return record;
}

class ChildProcess : public testing::Test {
 protected:
  void SetUp() override {
    reset_progress_log();
    progress_log.name = dir.file("progress.log");
    progress_log.debug = 1;
    ASSERT_EQ(open_progress_file(), 0);
  }
  void TearDown() override { reset_progress_log(); }
  std::string log_text() {
    if (progress_log.file) std::fflush(progress_log.file);
    return read_file(dir.file("progress.log"));
  }
  bool logged(const std::string& text) { return log_text().find(text) != std::string::npos; }
  testsupport::scratch_dir dir;
};

TEST(CommandLine, EveryWordIsFollowedByOneBlank) {
  EXPECT_EQ(make_command_line({"program"}), "program ");
  EXPECT_EQ(make_command_line({"a", "b c"}), "a b c ");
  EXPECT_EQ(make_command_line({}), "");
}

TEST_F(ChildProcess, WordsArriveUnchangedAndTheExitCodeIsReported) {
  const std::string record = dir.file("record");
  const std::vector<std::string> words = {"two words", "\"quoted\"", "it's", "$HOME", "a;b|c", "", "back\\slash"};
  std::vector<std::string> args = {echo_child, record, "exit:3"};
  args.insert(args.end(), words.begin(), words.end());

  EXPECT_EQ(run_child_process(args), 3);
  child_record seen = read_record(record);
  ASSERT_EQ(seen.argv.size(), args.size());
  for (size_t i = 1; i < args.size(); ++i) EXPECT_EQ(seen.argv[i], args[i]) << i;
  EXPECT_TRUE(logged("Command: " + make_command_line(args))) << log_text();
  EXPECT_TRUE(logged("Brundell process returned exit code 3\n")) << log_text();
}

TEST_F(ChildProcess, ExitStatusesAndSignalsMapToCodes) {
  struct Case {
    const char* action;
    int code;
  };
  const Case cases[] = {
      {"exit:0", 0}, {"exit:42", 42}, {"exit:-101", -101}, {"exit:255", -1}, {"signal:15", 128 + 15},
      {"signal:9", 128 + 9},
  };
  for (const Case& c : cases)
    EXPECT_EQ(run_child_process({echo_child, dir.file("record"), c.action}), c.code) << c.action;
}

TEST_F(ChildProcess, MissingProgramGivesSixAndExecutableNotFound) {
  EXPECT_EQ(run_child_process({dir.file("no_such_program")}), 6);
  EXPECT_EQ(run_child_process({"cadtest-no-such-program-anywhere"}), 6);  // looked up in PATH
  EXPECT_EQ(run_child_process({}), 6);
  EXPECT_TRUE(logged("ERROR: 2 invoking CreateProcess\n")) << log_text();

  testing::internal::CaptureStdout();
  EXPECT_EQ(report_run_script_error(6), 0);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR: Executable not found\n");
  EXPECT_TRUE(logged("ERROR: Executable not found\n"));
}

TEST_F(ChildProcess, ReopensAClosedProgressFileForAppending) {
  progress_info("before\n");
  ASSERT_EQ(close_progress_file(), 0);
  ASSERT_EQ(progress_log.file, nullptr);
  EXPECT_EQ(run_child_process({echo_child, dir.file("record"), "exit:0"}), 0);
  ASSERT_NE(progress_log.file, nullptr);
  EXPECT_EQ(progress_log.append, 1);
  std::string log = log_text();
  EXPECT_EQ(log.find("before\n"), 0u) << log;
  EXPECT_NE(log.find("Brundell process returned exit code 0\n"), std::string::npos) << log;
}

TEST_F(ChildProcess, ConverterStartsAQuotedProgramDirectly) {
  const std::string record = dir.file("record");
  testing::internal::CaptureStdout();
  int code = run_converter({"\"" + echo_child + "\"", record, "exit:3", "a b"});
  std::fflush(stdout);
  std::string screen = testing::internal::GetCapturedStdout();
  EXPECT_EQ(code, 3);
  EXPECT_EQ(screen, "Error 3 converter '" + echo_child + "'\n");
  EXPECT_TRUE(logged("Error 3 converter '" + echo_child + "'\n"));
  child_record seen = read_record(record);
  ASSERT_EQ(seen.argv.size(), 4u);
  EXPECT_EQ(seen.argv[0], echo_child);
  EXPECT_EQ(seen.argv[3], "a b");

  EXPECT_EQ(run_converter({echo_child, record, "exit:0"}), 0);
  EXPECT_EQ(run_converter({echo_child, record, "exit:-1"}), -1);
  EXPECT_TRUE(logged("Error converter '" + echo_child + "' cannot be invoked - system error\n"));
  EXPECT_TRUE(logged("This is usually caused by lack of processes - try closing some processes and resubmit job.\n"));
  EXPECT_EQ(run_converter({dir.file("missing")}), 2);  // the system error of the failed start
}

TEST_F(ChildProcess, AsyncChildRunsInItsOwnProcessGroup) {
  const std::string record = dir.file("record");
  EXPECT_EQ(run_async_process({echo_child, record, "exit:0"}), 1);
  EXPECT_TRUE(logged("IFO : Asynch process launched OK\n"));
  child_record seen;
  for (int i = 0; i < 500 && seen.argv.size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    seen = read_record(record);
  }
  ASSERT_EQ(seen.argv.size(), 3u);
  EXPECT_EQ(seen.group, seen.pid);
  EXPECT_NE(seen.group, static_cast<int>(getpgrp()));
  EXPECT_EQ(run_async_process({dir.file("missing")}), 6);
  EXPECT_TRUE(logged("ERROR: 2 invoking CreateProcess\n"));
}

TEST_F(ChildProcess, RunScriptErrorMessages) {
  struct Case {
    int code;
    std::string message;
  };
  const Case cases[] = {
      {0, ""},
      {6, "ERROR: Executable not found\n"},
      {9009, "ERROR: Executable not found\n"},
      {-101, "ERROR: Env QV_INST not set\n"},
      {-102, "ERROR: Input arguments not correct format\nERROR: Incorrect/no Brundell specified\n"},
      {-103, "ERROR: Incorrect/no Brundell specified\n"},
      {-104, "ERROR: Unable to read Input file\n"},
      {-109, "ERROR: Unable to read Input file\n"},
      {-105, "ERROR: Unable to access Output file\n"},
      {-106, "ERROR: Unable to access CorvaneProps file\n"},
      {-107, "ERROR: Config file missing or not of the correct Corvane format\n"},
      {-108, "ERROR: Unable to find translator in the registry\n"},
      {42, "ERROR: Unrecognised error code 42\n"},
      {-110, "ERROR: Unrecognised error code -110\n"},
  };
  for (const Case& c : cases) {
    std::string before = log_text();
    testing::internal::CaptureStdout();
    EXPECT_EQ(report_run_script_error(c.code), 0);
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.code;
    EXPECT_EQ(log_text().substr(before.size()), c.message) << c.code;
  }
}

}  // namespace
