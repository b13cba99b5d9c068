#pragma once
// tolvane's keywords: the arguments of an in-session export to CATIA V4 data, and the
// options table of its run log. The run and translation keywords are the suite's common
// rows, the NX read keywords mavrin's (nx_read_options and the records beside it), the
// CATIA V4 model keywords fill tolvane_options.

#include <string>

// argv[0] is a program word, argv[1] the NX part, argv[2] the CATIA file name, argv[3] the
// CATIA title; keywords begin at argv[4]. With fewer than four arguments: the usage line on
// standard output, nothing reset, 1. Else every option to its default (the progress file
// name is kept), then the keywords; 0 whatever they held (option errors set
// run_status.read_status 1). Each position is tried by four stages in turn, each taking
// its first matching row; a value one stage took is offered as a keyword to the later
// stages of the same position. Unknown words are ignored without a message. After the
// scan, tag names are switched off when name reading is.
// [out] mask_file_name: emptied, then the mask keyword's value.
int parse_options_tolvane(int argc, char** argv, std::string& mask_file_name);

// tolvane's defaults of every option (parse_options_tolvane's reset), run_status zeroed.
void reset_options_tolvane();

// "Print of Selected and Default Options" for the settings the parser left, through
// progress_option. Side effects, whether or not the lines reach the log: a drawing point,
// line or curve type without a word of its own goes back to 0, and with 3D views not read
// (read_views below 1) the exploded views are not read either (tess_options.exploded_views
// 0). In XML form with the options class off nothing is written.
void print_options_tolvane(const std::string& mask_file_name);
