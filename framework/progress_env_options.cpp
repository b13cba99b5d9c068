/*
 * Runs a program's start-up option steps through the callbacks in progress_env_program. The reset
 * comes first because it would wipe the environment switches. Both have already taken effect when
 * the usage text or a failed merge ends the call early.
 */
#include "framework/progress_env_options.h"

#include <cstdio>

#include "framework/env_switches.h"
#include "framework/options.h"
#include "framework/options_file.h"
#include "framework/run_log.h"

int read_progress_env_options(int argc, char** argv, std::string& mask_file_name,
                              const progress_env_program& program) {
  if (program.reset) program.reset();
  mask_file_name.clear();
  apply_progress_env_switches();
  if (argc < 3 || !argv) {
    if (program.usage_on_screen) {
      screen_message("%s", program.usage);
    } else {
      std::printf("%s", program.usage);
      std::fflush(stdout);
    }
    return 10;
  }
  std::vector<std::string> list;
  if (merge_options_file_arguments(argc, argv, kOptionsFileSuffix, list) != 0) return -1;
  // The list ends with the argc - 1 command-line arguments, so any surplus came from the file: 7
  // entries with argc 5 give 3.
  const int file_entries = static_cast<int>(list.size()) - (argc - 1);
  program.parse(list, file_entries > 0 ? file_entries : 0, mask_file_name);
  run_options.mask_file_name = mask_file_name;
  return 0;
}
