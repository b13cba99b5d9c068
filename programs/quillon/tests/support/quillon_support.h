#pragma once
// quillon's entry run in this process with a fake NX reader: the temporary folders point at
// a scratch folder, so the default run log and the confirm files land there.

#include <cstdlib>
#include <string>
#include <vector>

#include "gco/block.h"
#include "programs/quillon/quillon.h"
#include "testsupport/test_support.h"

namespace quillon_test {

struct run_result {
  int code = 0;
  std::string out;                 // standard output of the run
  std::string log;                 // the default run log, "" when none
  std::vector<std::string> lines;  // the same by lines
};

// The scratch folder of one test, set as QVC_TEMP_DIR and TEMP for the runs.
struct quillon_env {
  testsupport::scratch_dir tmp;
  quillon_env();
  ~quillon_env();
  quillon_env(const quillon_env&) = delete;
  quillon_env& operator=(const quillon_env&) = delete;
  std::string log_path() const { return tmp.file("qvcprogress5a.log"); }
  std::vector<std::string> confirm(int n) const;
  // Runs "quillon <args...>" with the reader; the process-wide state is reset first.
  run_result run(const std::vector<std::string>& args, quillon_reader reader);
};

// Readers. Each leaves its block's slots to the driver.
// A point (1,2,3) id 101, a point (4,5,6) id 102, a line (0,0,0)-(1,1,1) id 103; count 3.
int points_and_lines(const char* part, gco_block* block, const char* output);
// Nothing read: 0.
int nothing_read(const char* part, gco_block* block, const char* output);
// Failed: -1.
int read_failed(const char* part, gco_block* block, const char* output);
// Annotations (notes of text "AB", class 'm'): slot 0 a point id 100; slot 1 id 201
// semantic PMI (attribute 30311); slot 2 id 202 not semantic; slot 3 id -1 (out of use),
// not semantic; slot 4 id -204 semantic. Count 5.
int pmi_notes(const char* part, gco_block* block, const char* output);

// A run of a built program (CAD_BIN_DIR, which the test files define) in tmp's folder with
// its scratch environment and P_SCHEMA there, its run log named `log_name` in tmp: the run
// and the run log's text.
struct program_log {
  testsupport::program_run run;
  std::string log;
};
#ifdef CAD_BIN_DIR
inline program_log run_built(const testsupport::scratch_dir& tmp, const char* program,
                             const std::vector<std::string>& args, const std::string& log_name) {
  std::vector<std::string> all = args;
  all.insert(all.end(), {"progress_file", tmp.file(log_name)});
  program_log r;
  r.run = testsupport::run_program(std::string(CAD_BIN_DIR) + "/" + program, all,
                                   testsupport::scratch_environment(tmp.path, {"P_SCHEMA=" + tmp.path}), tmp.path);
  r.log = testsupport::read_file(tmp.file(log_name));
  return r;
}
#endif

// The run log with its date line written as "  <date>" and the scratch folder as "<tmp>".
std::string masked(const std::string& log, const std::string& tmp);

}  // namespace quillon_test
