#pragma once
// mavrin's command line: the NX input, the REZUR output and the keywords after them. The
// run, file and log keywords are the suite's common rows; mavrin adds the NX reader
// switches (nx_read_options) and the REZUR writer keywords (rezur_write_options).

#include <string>
#include <vector>

// With fewer than three arguments: the usage line on standard output and 1, nothing set.
// Else every option to mavrin's default (concat_assy 1, ditto 1, the NX reader switches,
// the Parasolid reader settings; c4x_absolute is left as it was) with run_status zeroed, then the keywords from argv[3]
// left to right; 0 whatever they held. Each argument is tried by four groups in turn, each
// taking its first matching row; a keyword's value is used up with it and not read as a
// keyword. Messages go to standard output (the simplify ones through screen_message).
// [out] mask_file_name: emptied, then the mask keyword's value.
int parse_options_ug4x(int argc, char** argv, std::string& mask_file_name);

// mavrin's defaults of every option (parse_options_ug4x's reset), run_status zeroed.
void reset_options_ug4x();
// quillon's form over the front end's merged list: the options file's entries (the first
// file_entries), then the two names and the command line's keywords. The file's keywords
// are parsed first, so the command line wins; nothing is reset. `ascii` / `binary` choose
// the GCO file form (nx_read_options.gco_text_form).
void parse_entries_ug4x(const std::vector<std::string>& entries, int file_entries,
                        std::string& mask_file_name);
