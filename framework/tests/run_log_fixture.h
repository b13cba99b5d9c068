#pragma once
// A fresh run log in a scratch folder for each test, and output capture helpers.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "testsupport/test_support.h"

class RunLogTest : public testing::Test {
 protected:
  void SetUp() override {
    reset_progress_log();
    reset_run_state();
    run_options = run_options_rec{};
    progress_log.name = dir.file("progress.log");
  }
  void TearDown() override {
    reset_progress_log();
    reset_run_state();
    run_options = run_options_rec{};
  }
  // Opens the log in the given form; fails the test when it cannot.
  void open_log(bool xml = false, bool classify = false) {
    progress_log.xml = xml ? 1 : 0;
    progress_log.classify = classify ? 1 : 0;
    ASSERT_EQ(open_progress_file(), 0);
  }
  // Closes the log and returns what it holds.
  std::string log_text() {
    close_progress_file();
    return testsupport::read_file(progress_log.name);
  }
  std::vector<std::string> log_lines() {
    close_progress_file();
    return testsupport::read_lines(progress_log.name);
  }
  testsupport::scratch_dir dir;
};

template <typename F>
std::string captured_stdout(F&& body) {
  testing::internal::CaptureStdout();
  body();
  std::fflush(stdout);
  return testing::internal::GetCapturedStdout();
}

template <typename F>
std::string captured_stderr(F&& body) {
  testing::internal::CaptureStderr();
  body();
  std::fflush(stderr);
  return testing::internal::GetCapturedStderr();
}

// "  Www Mmm dd hh:mm:ss yyyy": an asctime text after two spaces, without its newline.
inline bool is_asctime_line(const std::string& line) {
  const std::string mask = "  Aaa Aaa ?9 99:99:99 9999";
  if (line.size() != mask.size()) return false;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(line[i]);
    switch (mask[i]) {
      case 'A': if (c < 'A' || c > 'Z') return false; break;
      case 'a': if (c < 'a' || c > 'z') return false; break;
      case '9': if (c < '0' || c > '9') return false; break;
      case '?': if (c != ' ' && (c < '0' || c > '9')) return false; break;
      default: if (c != static_cast<unsigned char>(mask[i])) return false;
    }
  }
  return true;
}
