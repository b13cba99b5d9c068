#pragma once
// The environment front end of the programs that take an options file (dresk, quillon):
// option reset, the run log's environment switches, the options file and the program's
// keyword parser, in that order, so that the command line wins over the file and both
// over the environment.

#include <string>
#include <vector>

// A program's keyword parser over the merged list: the options file's entries (the first
// file_entries of them), then every argument after the program name. Must not reset the
// options: the environment switches are already applied.
using progress_env_parser = void (*)(const std::vector<std::string>& entries, int file_entries,
                                     std::string& mask_file_name);

struct progress_env_program {
  const char* usage;     // the usage text printed for fewer than two names
  bool usage_on_screen;  // through screen_message (QV_SCREEN_PRINT may silence it); else stdout
  void (*reset)();       // every option to the program's defaults
  progress_env_parser parse;
};

// Resets the options (program.reset), empties mask_file_name, applies the environment
// switches, then, with three or more arguments, merges the options file's keywords before
// the command line's and runs program.parse. 0 after parsing whatever the keywords held;
// 10 after the usage text (fewer than three arguments); -1 when the merged list cannot be
// had ("Memory allocation error\n" printed).
int read_progress_env_options(int argc, char** argv, std::string& mask_file_name,
                              const progress_env_program& program);
