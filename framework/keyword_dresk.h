#pragma once
// dresk's keyword parser: orvell's keyword rows without the REZUR reader's, run over the
// merged argument list (options-file entries, then the command line after the program
// name).

#include <string>
#include <vector>

// Restores every option record, run_status (confirm number included) and the progress
// switches to dresk's defaults (keep_bodies on). The log file and its name stay.
void reset_options_dresk();

// Parses every entry in order, the file names included (they match no keyword). Messages
// go to standard output; marked errors set run_status.read_status or write_status to 1.
// [out] mask_file_name: the mask keyword's value (left as it is when none is given).
void parse_options_dresk(const std::vector<std::string>& entries, std::string& mask_file_name);

// 1 when the keyword row whose first spelling is `name` is one of the REZUR reader's,
// which dresk does not accept.
bool is_rezur_reader_keyword(const char* name);
