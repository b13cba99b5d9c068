#pragma once
// strake's command line: the GCO file, the JT output name and the keywords after them. The
// JT keywords are strake's own; the run, log and selection keywords, units, scale, soltol,
// tess_output and the preparation switches of the entity report are the suite's shared rows.
// A configuration file named by `tess_config <path>` adds keywords before the command line's.

#include <string>
#include <vector>

// Every option record, run_status and the log switches to strake's defaults; notes whether
// QV_JT_FLATTOSCREEN is set. The log file and its name stay.
void reset_options_strake();

// Scans words[3..] left to right (words[0] the program, [1] the GCO file, [2] the output)
// into the option records, the log switches and run_status; no reset. At each position
// strake's own rows are tried first, then the shared ones; a keyword's value is used up with
// it and a word that matches nothing is passed over. Messages go to standard output.
// [out] mask_file_name: the mask keyword's value (left as it is when none is given).
void parse_options_strake(const std::vector<std::string>& words, std::string& mask_file_name);

// The argument list the scan reads: argv[0..2], the keywords of the configuration file named
// by the last `tess_config <path>` of the command line (none without one), then argv[3..].
// Returns 0, or -1 when the named file cannot be read (reported on standard output; words
// then holds the command line alone).
int strake_arguments(int argc, char** argv, std::vector<std::string>& words);
