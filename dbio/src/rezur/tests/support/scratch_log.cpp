/*
 * Opens the progress log on a path stored after the resets, since open_progress_file takes no path
 * itself.
 */
#include "scratch_log.h"

#include <gtest/gtest.h>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace rezur_test {

void open_scratch_log(const std::string& path) {
  reset_run_state();
  reset_options();
  reset_progress_log();
  progress_log.name = path;
  ASSERT_EQ(open_progress_file(), 0);
}

}  // namespace rezur_test
