// Interfaces of the confirm, environment and mask files and the options table; the
// bodies come with the run-options work and report their absence until then.
#include "framework/run_files.h"

#include "framework/run_log.h"

int write_confirm_file(int) {
  progress_error("ERROR: write_confirm_file - not available in this build\n");
  return -1;
}

void confirm_from_args(int, char**) {}

int apply_env_file(std::vector<std::string>&) {
  return 0;
}

void release_env_assignments(std::vector<std::string>& saved) { saved.clear(); }

int read_mask_file(const std::string&) { return 0; }

void print_options(const std::string&) {}
