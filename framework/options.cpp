/*
 * Holds the process-wide option records and puts them back to the defaults written in their member
 * initialisers. They are plain shared globals, so a reset belongs between runs, not while a stage
 * is reading them. A separate function classifies an input name from the file system and touches
 * none of the records.
 */
#include "framework/options.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/run_log.h"
#include "framework/run_state.h"

run_options_rec run_options;
read_options_rec read_options;
write_options_rec write_options;
ps_bridge_options_rec ps_bridge_options;
ps_issue_list_rec ps_issue_list;
ps_reader_options_rec ps_reader_options;
rezur_write_options_rec rezur_write_options;
nx_read_options_rec nx_read_options;
brep_options_rec brep_options;
tess_options_rec tess_options;
tolvane_options_rec tolvane_options;
jt_options_rec jt_options;

void reset_options() {
  run_status = run_status_rec{};
  // Assigning a fresh temporary also empties the strings, vectors and *_set flags. A new record
  // type needs its own line here.
  run_options = run_options_rec{};
  read_options = read_options_rec{};
  write_options = write_options_rec{};
  ps_bridge_options = ps_bridge_options_rec{};
  ps_issue_list = ps_issue_list_rec{};
  ps_reader_options = ps_reader_options_rec{};
  brep_options = brep_options_rec{};
  tess_options = tess_options_rec{};
  rezur_write_options = rezur_write_options_rec{};
  nx_read_options = nx_read_options_rec{};
  tolvane_options = tolvane_options_rec{};
  jt_options = jt_options_rec{};

  // Log switches only: the file, its name and the XML section belong to the run log.
  const progress_log_rec defaults;
  // Copied one at a time, so a switch added to progress_log_rec keeps its old value until it is
  // listed here.
  progress_log.header = defaults.header;
  progress_log.footer = defaults.footer;
  progress_log.listents = defaults.listents;
  progress_log.readents = defaults.readents;
  progress_log.writeents = defaults.writeents;
  progress_log.errors = defaults.errors;
  progress_log.warnings = defaults.warnings;
  progress_log.info = defaults.info;
  progress_log.debug = defaults.debug;
  progress_log.options = defaults.options;
  progress_log.classify = defaults.classify;
  progress_log.screenprint = defaults.screenprint;
  progress_log.xml = defaults.xml;
  progress_log.progress_bar = defaults.progress_bar;
  progress_log.append = defaults.append;
}

int get_rezur_input_kind(const char* name) {
  if (!name || !*name) return -1;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path path(name);
  fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) return -1;
  if (fs::is_directory(st)) {
    // The order decides when a folder holds several entries: with both _db and _pd inside, the
    // answer is 2.
    if (fs::exists(path / "_db", ec)) return 2;
    if (fs::exists(path / "_ps", ec)) return 1;
    if (fs::exists(path / "_pd", ec)) return 0;
    return -1;
  }
  size_t n = std::strlen(name);
  // Keeps tail from pointing before the start of the name. A file called a_ps has n 4, so tail is
  // _ps and the kind is 1.
  if (n < 3) return -1;
  const char* tail = name + n - 3;
  if (std::strcmp(tail, "_db") == 0) return 2;
  if (std::strcmp(tail, "_ps") == 0) return 1;
  if (std::strcmp(tail, "_pd") == 0) return 0;
  return -1;
}
