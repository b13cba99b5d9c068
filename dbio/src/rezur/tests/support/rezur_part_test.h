// Test fixtures for reading REZUR parts, run once per record precision (the test parameter):
// run state, options, the progress log and the record layer are reset for each test.

#pragma once

#include <gtest/gtest.h>

#include <string>

#include "gco/block.h"
#include "testsupport/test_support.h"

namespace rezur_test {

class rezur_record_test : public ::testing::TestWithParam<int> {
 protected:
  // Resets run state, options, the progress log and the record layer.
  void SetUp() override;
  // Resets the progress log and the record layer.
  void TearDown() override;
  // Returns: the record precision the test runs with.
  int prec() const { return GetParam(); }
  // Returns: the scratch folder path a test writes its part to.
  std::string folder() const;

  testsupport::scratch_dir dir;
};

// The same with the progress log opened at `log` in dir; a failure to open it fails the test.
class rezur_part_test : public rezur_record_test {
 protected:
  void SetUp() override;
  // Returns: everything written to the progress log so far (flushed first).
  std::string run_log();

  std::string log;
};

// The same for tests that run the whole reader into `block`: the masks and the reader's
// tables are reset as well, and `block` is freed after each test.
class rezur_read_test : public rezur_part_test {
 protected:
  void SetUp() override;
  void TearDown() override;

  gco_block block;
};

}  // namespace rezur_test
