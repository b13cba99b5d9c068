#pragma once
// Confirm file, environment file and mask file of a run.

#include <string>
#include <vector>

// Appends the run's confirm code to the confirm file numbered n. 0, or -1.
int write_confirm_file(int n);
// Early-stop form: finds the confirm keyword on the command line and writes the line.
void confirm_from_args(int argc, char** argv);
// Applies the environment file named by run_options.env_file_name. The assignments made
// are kept in `saved`. 0 nothing to do, 1 file unusable, 2 out of memory, else the
// result of the last assignment (0 when it took effect).
int apply_env_file(std::vector<std::string>& saved);
void release_env_assignments(std::vector<std::string>& saved);
// Fills the entity and layer masks from the mask file. 0, or -1 when it cannot be opened.
int read_mask_file(const std::string& mask_file_name);
// Prints "Print of Selected and Default Options" through progress_option.
void print_options(const std::string& mask_file_name);
