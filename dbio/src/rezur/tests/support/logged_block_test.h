// A test fixture for builders that write into a GCO block and report to the progress log:
// run state, options and the log are reset for each test, and the log goes to a scratch file.

#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "gco/block.h"
#include "testsupport/test_support.h"

namespace rezur_test {

class logged_block_test : public ::testing::Test {
 protected:
  // Resets run state, options and the progress log, then opens the log in dir_.
  // A failure to open the log fails the test.
  void SetUp() override;
  // Frees block_ and resets the progress log.
  void TearDown() override;
  // Returns: everything written to the progress log so far (flushed first).
  std::string log();
  // [in] r: the solid checker's report on a solid of block_. Expects sound topology (the log
  // shown when not), Euler characteristic 2, uv curves within uv_tol of their edges, no face
  // turned inward, the solid converted for the oracle and valid there, and its volume within
  // rel * volume.
  void expect_sound_report(const sweepcheck::solid_report& r, double volume, double rel = 1e-6,
                           double uv_tol = 1e-6);

  testsupport::scratch_dir dir_;
  gco_block block_;
};

// [in] keys: a NUL-terminated keyword string. Returns: a writable copy of it, with its NUL,
// for builders that take `char*` and may edit the text in place.
std::vector<char> key_buffer(const char* keys);

}  // namespace rezur_test
