#pragma once
// kestrow's keyword scan: the run and log keywords and the Parasolid words of orvell's
// parser, without the REZUR reader's and the NX writer's rows, over the words after the
// two file names.

#include <string>

// Scans argv[3..argc-1] left to right into the option records, the log switches and
// run_status (no reset: the caller sets the defaults first). A keyword's value is used up
// with it; a word that matches no keyword is passed over. Messages go to standard output.
// [out] mask_file_name: the mask keyword's value (left as it is when none is given).
void parse_options_kestrow(int argc, char** argv, std::string& mask_file_name);
