// A fixture for text tests: run state, options and the progress log reset for each test, and
// the log, with debug output on, written to a scratch file.

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "testsupport/test_support.h"

namespace rezur_test {

class debug_log_test : public ::testing::Test {
 protected:
  // Resets run state, options and the progress log, then opens the log at log.txt in dir with
  // debug output on. A failure to open the log fails the test.
  void SetUp() override;
  // Resets the progress log.
  void TearDown() override;
  // Returns: everything written to the progress log so far (flushed first).
  std::string log();

  testsupport::scratch_dir dir;
};

}  // namespace rezur_test
