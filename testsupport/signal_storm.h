#pragma once
// Runs of a program stopped by SIGINT or SIGTERM at random moments, each judged on what it
// leaves: the run ends (by the signal, or with the code of a whole run), and its folder,
// which is also its temporary folder, holds only the earlier files or the outputs of a whole
// run. The verdict does not depend on where the signals land.

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace testsupport {

struct signal_storm {
  std::vector<std::string> argv;               // argv[0] a path; run in the folder
  std::vector<std::string> env;                // extra NAME=VALUE entries
  std::map<std::string, std::string> earlier;  // the folder before each run: inputs, earlier outputs
  std::set<int> more_codes;                    // exit codes allowed besides a whole run's
  int runs = 200;                              // at most this many runs,
  int lanes = 1;                               // this many side by side, each in its folder,
  double seconds = 20;                         // and none started after this long
  unsigned seed = 1;
  // The confirm file (empty: not checked): it holds one line true to the output, the whole
  // run's line beside a whole output, else `interrupted_line` (empty: no line at all; none
  // either from a run the signal itself ended).
  std::string confirm_file;
  std::string interrupted_line;
  // Takes out what differs between whole runs (a generated id, a time), when not null.
  std::function<std::string(const std::string&)> normalise;
  // Bytes in which two whole outputs of one size may still differ (a save time in a form
  // the normaliser does not know).
  int time_bytes = 0;
};

struct signal_storm_result {
  int runs = 0;
  int whole_code = -1;
  std::map<std::string, std::string> whole;  // what a whole run leaves
  std::vector<std::string> whole_confirm;     // and its confirm file's lines
  std::vector<std::string> faults;           // a line per run that broke the promise
};

// The folder's files and their texts, less run logs ("qvcprogress*") and confirm files.
std::map<std::string, std::string> run_outputs(const std::string& folder);

signal_storm_result run_signal_storm(const signal_storm& storm);

// The first faults of the result, a line each, after how many of how many runs had one;
// "" when none had.
std::string storm_faults(const signal_storm_result& r);

// The text with every time of writing near now zeroed: seconds as ten digits or as a
// big-endian 32-bit word (a GCO file's header, a part's save time).
std::string without_times(const std::string& text);

}  // namespace testsupport
