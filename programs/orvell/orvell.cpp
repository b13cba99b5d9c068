/*
 * Runs one REZUR to NX translation from command line to completion code. The entry sets the
 * identity, parses the options, opens the run log and prints the header; the read leg then fills
 * one GCO block, which the entity report and the write leg share. translate_part returns nothing:
 * it leaves its outcome in the global run_status, and the completion code is taken from there.
 * Once the log is open, each exit goes through end_run.
 */
#include "programs/orvell/orvell.h"

#include <cstdio>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/UG/ug_writer.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_report.h"

namespace {
// Product code around the two format characters (read 0 = REZUR, write 5 = NX).
constexpr const char* kIdentity = "CTR4XQ05UG";
constexpr const char* kSourceIdLabel = "C4X miptr";
constexpr int kNxVersion = 2506;

// Last stage of every run that has a log: completion line, XML close, file close.
int end_run(int code) {
  progress_info("REZUR->NX returning completion code %d\n", code);
  progress_end();
  close_progress_file();
  return code;
}
}  // namespace

void translator_identity() {
  translator_identity_record.identity = kIdentity;
  translator_identity_record.source_id_label = kSourceIdLabel;
  set_progress_file_name();
}

void print_header_4x_ug(char** argv, const char* version) {
  char nx_version[32];
  std::snprintf(nx_version, sizeof nx_version, "(%d)", kNxVersion);
  const char* labels[] = {"REZUR Part", "NX Part"};
  const char* values[] = {argv[1], argv[2]};
  print_run_header("REZUR", "", "Siemens NX", nx_version, version, 2, labels, values);
}

void translate_part(const char* input, const char* output, const char* version) {
  set_current_char_table("STANDARD");
  gco_block block;

  int result = 0;
  bool is_rezur = true;
  // Above 0 the kind is passed on to the assembly reader, 0 means a single part, and a negative
  // kind means the input is not REZUR.
  if (read_options.assembly_kind > 0) {
    result = read_rezur_assembly(input, &block, read_options.assembly_kind);
  } else if (read_options.assembly_kind == 0) {
    result = read_rezur_part(input, &block);
  } else {
    report_not_rezur_input();
    is_rezur = false;
  }
  progress_end_read_leg();
  if (result != 0 || !is_rezur) run_status.read_status = 1;

  list_gco_entities(&block);

  if (!run_options.quiet) progress_begin_write_leg("NX", version);
  if (block.count > 0) {
    // Decided by the entity count, not the read status, so whatever a failed read did deliver is
    // still written.
    put_UG_gco_block(output, &block);
  } else if (run_status.read_status == 0) {
    // Set only when the read reported no failure, so a read status of 1 is kept.
    run_status.read_status = -997;  // nothing to write
  }
  if (!run_options.quiet) progress_end_write_leg();

  if (run_status.confirm_number > 0) write_confirm_file(run_status.confirm_number);
  free_gco_block(&block);
}

int translator_main(int argc, char** argv) {
  translator_version = "28.1.001";
  install_layer_services();
  install_output_cleanup_handlers();
  translator_identity();

  // The result is held until the log is open, so that a bad command line can be reported there.
  int parse_result = parse_options(argc, argv, run_options.mask_file_name);

  if (open_progress_file() != 0) {
    run_status.read_status = -998;
    confirm_from_args(argc, argv);
    // Returns directly, as there is no open log for end_run to finish.
    return 3;
  }

  if (parse_result != 0) {
    progress_info("Program code %s version %s\n", translator_identity_record.identity.c_str(),
                  translator_version.c_str());
    run_status.read_status = -998;
    confirm_from_args(argc, argv);
    return end_run(3);
  }

  std::vector<std::string> env_assignments;
  apply_env_file(env_assignments);

  print_header_4x_ug(argv, translator_version.c_str());
  read_mask_file(run_options.mask_file_name);
  print_options(run_options.mask_file_name);
  progress_begin_read_leg("REZUR", translator_version.c_str());

  translate_part(argv[1], argv[2], translator_version.c_str());

  // Only the write status counts here: a failed read with nothing written still gives 0.
  int code = run_status.write_status != 0 ? 1 : 0;
  release_env_assignments(env_assignments);
  return end_run(code);
}
