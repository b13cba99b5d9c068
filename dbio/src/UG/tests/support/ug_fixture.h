#pragma once
// The NX write leg's tests: a fresh folder (the working folder while the test runs), the
// run's options and state at their defaults, the run log in memory and the NX stand-in
// reset (not started: a test that needs NX calls start()).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/nxopen/standin.h"
#include "testsupport/run_log_capture.h"

struct ug_fixture : ::testing::Test {
  void SetUp() override;
  void TearDown() override;
  // Starts the NX session (as the writer does) and clears the call log.
  void start();
  const std::string& dir() const { return dir_; }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }
  std::string log() { return capture_->str(); }
  bool logged(const std::string& text) { return capture_->has(text); }
  // The call log's routines in order, and whether one of them is `routine`.
  static std::vector<std::string> routines();
  static bool called(const std::string& routine);
  // Position of the first call of `routine` in the call log, -1 when none.
  static int call_index(const std::string& routine);
  // The arguments of the calls to `routine`, in order.
  static std::vector<std::string> args_of(const std::string& routine);
  // The records of a part file, ASSERTed valid by the caller through the result.
  static int read_prt(const std::string& file, std::vector<nxk_prt_record>* records);
  // The first record of `kind` (null when none).
  static const nxk_prt_record* first(const std::vector<nxk_prt_record>& records,
                                     const std::string& kind);
  // Sets (value non-null) or unsets a variable for the rest of the test.
  void env(const char* name, const char* value);

 private:
  std::string dir_;
  std::string old_cwd_;
  std::unique_ptr<testsupport::run_log_capture> capture_;
  std::vector<std::pair<std::string, std::string>> saved_env_;
  std::vector<std::string> unset_env_;
};
