#include "support/quillon_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/dimension2.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/typed_attributes.h"
#include "support/dim2_fixtures.h"
#include "support/fixtures.h"

namespace quillon_test {

namespace {

// Cleared before the environment is set up and again when it ends, so values inherited from the
// shell or left by one test do not carry over into the next.
const char* const kVariables[] = {"QVC_TEMP_DIR", "TEMP", "TMP", "QV_TEMP_DIR", "QVC_TMP_DIR", "QV_TMP_DIR",
                                  "QVC_PROG_FILE", "QV_CFILE", "QV_PROGRESS", "QV_SCREEN_PRINT", "QVL_DEBUG",
                                  "QV_INST", "QV_DONT_FREE_BLOCK"};

// Needed because successive runs share one process: options, log state and run status would
// otherwise carry over from the run before.
void reset_process() {
  reset_progress_log();
  reset_ug_read_state();
  reset_options();
  run_status = run_status_rec{};
}

gco::dimension2* note() {
  gco::dimension2* d = create_dimension2(0);
  d->dim_type = 9;
  append_dim2_text(d, dim2fx::text_of(1, {dim2fx::code_stxt("AB")}));
  return d;
}

}  // namespace

quillon_env::quillon_env() {
  for (const char* v : kVariables) unsetenv(v);
  setenv("QVC_TEMP_DIR", tmp.path.c_str(), 1);
  setenv("TEMP", tmp.path.c_str(), 1);
  // The stroke fonts of the test data, where the PMI pass looks for them.
  const std::string data = tmp.path + "/inst/data/stroked_data";
  std::filesystem::create_directories(data);
  for (const char* f : {"font_gulim.txt", "font_monospace821BT.txt"})
    std::filesystem::copy_file(std::string(CAD_TESTDATA_DIR) + "/pmi/stroked_data/" + f, data + "/" + f);
  setenv("QV_INST", (tmp.path + "/inst").c_str(), 1);
}

// Unsets the variables; values they had before the constructor are not put back.
quillon_env::~quillon_env() {
  reset_process();
  for (const char* v : kVariables) unsetenv(v);
}

// A missing confirm file gives an empty list, not a failure.
std::vector<std::string> quillon_env::confirm(int n) const {
  const std::string path = tmp.file("qv_confirm" + std::to_string(n));
  return testsupport::file_exists(path) ? testsupport::read_lines(path) : std::vector<std::string>{};
}

run_result quillon_env::run(const std::vector<std::string>& args, quillon_reader reader) {
  reset_process();
  // The old log goes first, so a log found after the call was written by this run.
  std::remove(log_path().c_str());
  std::vector<std::string> words = {"quillon"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers refer into the strings of words, which must not grow or change until the call
  // returns. The closing null is not counted in argc.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const quillon_reader saved = quillon_read_leg;
  quillon_read_leg = reader;
  testing::internal::CaptureStdout();
  run_result r;
  r.code = quillon_main(static_cast<int>(words.size()), argv.data());
  r.out = testing::internal::GetCapturedStdout();
  quillon_read_leg = saved;
  if (testsupport::file_exists(log_path())) {
    r.log = testsupport::read_file(log_path());
    r.lines = testsupport::read_lines(log_path());
  }
  return r;
}

int points_and_lines(const char*, gco_block* block, const char*) {
  fixtures::add_entity(block, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0), 101);
  fixtures::add_entity(block, GCO_POINT, 'n', create_point(100, 4.0, 5.0, 6.0), 102);
  const double ends[6] = {0, 0, 0, 1, 1, 1};
  fixtures::add_entity(block, GCO_STRING, 'n', create_string({{302, 2, ends}, {304, 0, nullptr}}), 103);
  return block->count;
}

int nothing_read(const char*, gco_block*, const char*) { return 0; }

int read_failed(const char*, gco_block*, const char*) { return -1; }

int pmi_notes(const char*, gco_block* block, const char*) {
  fixtures::add_entity(block, GCO_POINT, 'n', create_point(100, 1.0, 2.0, 3.0), 100);
  const int ids[] = {201, 202, -1, -204};
  const bool semantic[] = {true, false, false, true};
  for (int k = 0; k < 4; ++k) {
    // The attribute goes on the slot just returned, since the ids (-1, -204) are no slot indexes.
    const int slot = fixtures::add_entity(block, GCO_DIMENSION2, 'n', note(), ids[k]);
    if (semantic[k]) add_int_attribute_u(block, slot, 30311, "QV_ATTR_SEMANTIC_PMI", 1);
  }
  return block->count;
}

std::string masked(const std::string& log, const std::string& tmp) {
  std::string out;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    std::string line = log.substr(start, end - start);
    char day[4], month[4];
    int date = 0, h = 0, m = 0, sec = 0, year = 0;
    // Only a line that yields all seven fields counts as the date, such as "  Mon Jan 5 10:20:30
    // 2024".
    if (std::sscanf(line.c_str(), "  %3s %3s %d %d:%d:%d %d", day, month, &date, &h, &m, &sec, &year) == 7)
      line = "  <date>";
    for (size_t at = line.find(tmp); at != std::string::npos; at = line.find(tmp))
      line.replace(at, tmp.size(), "<tmp>");
    // Every line gets a newline, even a last one that had none: "a\nb" comes back as "a\nb\n".
    out += line + "\n";
    start = end + 1;
  }
  return out;
}

}  // namespace quillon_test
