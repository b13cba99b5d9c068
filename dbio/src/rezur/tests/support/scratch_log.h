// The progress log of a test, reset and opened on a scratch file.

#pragma once

#include <string>

namespace rezur_test {

// Resets run state, options and the progress log, then opens the log at `path`. A failure to
// open it fails the test (fatally, for the caller's ASSERT_NO_FATAL_FAILURE or SetUp).
void open_scratch_log(const std::string& path);

}  // namespace rezur_test
