#pragma once
// lumbra's command line: the GCO file, the REZUR output and the keywords after them. The
// run, file and log keywords are the suite's common rows; lumbra adds the REZUR writer
// keywords of mavrin, its source-system keywords (from_ug, ...) and the solid tolerances.

#include <string>

// With fewer than three arguments: the usage line through screen_message and 1, nothing
// set. Else every option to lumbra's default (concat_assy 1, source system 10; c4x_absolute
// is left as it was) with run_status zeroed, the QV_PROGRESS front end applied, then the
// keywords from argv[3] left to right; 0 whatever they held. At each position the first
// matching row of group 1 acts, then group 2 tests the word the position has reached: the
// value group 1 took, when it took one. Messages go to standard output (the usage line and
// the simplify ones through screen_message).
// [out] mask_file_name: emptied, then the mask keyword's value.
int parse_options_gco4x(int argc, char** argv, std::string& mask_file_name);
