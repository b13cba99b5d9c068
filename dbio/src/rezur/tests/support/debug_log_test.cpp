/*
 * Sets up the shared progress log for each test and reads it back.
 */
#include "debug_log_test.h"

#include <cstdio>

#include "framework/run_log.h"
#include "scratch_log.h"

namespace rezur_test {

void debug_log_test::SetUp() {
  open_scratch_log(dir.file("log.txt"));
  // A fatal ASSERT in the helper returns only from the helper.
  if (HasFatalFailure()) return;
  progress_log.debug = 1;
}

void debug_log_test::TearDown() { reset_progress_log(); }

std::string debug_log_test::log() {
  std::fflush(progress_log.file);
  return testsupport::read_file(progress_log.name);
}

}  // namespace rezur_test
