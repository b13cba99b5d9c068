/*
 * Runs one translation from a GCO file to REZUR. lumbra_main sets the process-wide defaults and
 * the identity, parses the keywords, opens the run log and hands over to translate_gco_4x, which
 * reads, reports, writes and frees a single block. Failures are kept as codes in run_status
 * instead of being returned, so the exit code says nothing about the outcome.
 */
#include "programs/lumbra/lumbra.h"

#include <string>

#include "brep/layer_services.h"
#include "dbio/src/rezur/write/entities/curves_4x.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "framework/keyword_lumbra.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_report.h"
#include "gco/file_reader.h"

namespace {

// Product code around the two format characters (read a = GCO file, write 0 = REZUR).
constexpr const char* kIdentity = "CTRGCQa04X";
constexpr const char* kVersion = "28.1.001";

}  // namespace

void set_identity_gco4x() {
  translator_identity_record.identity = kIdentity;
  set_translator_names();
  set_progress_file_name();
}

void translate_gco_4x(const char* input, const char* output, const char* version) {
  const int source = rezur_write_options.source_system_code;

  gco_read_options options;
  options.any_version = true;
  options.name_unknown_type = true;
  gco_block block;
  const int count = read_gco_file(input, &block, nullptr, &options);
  if (count < 0) {
    // What was read before the failure is not written: release it now.
    free_gco_block(&block);
    // The count of -1 carries the failure down to the test that sets -997 and skips the write leg.
    block = gco_block{};
    block.count = -1;
  }
  // Set after the failure branch, whose fresh block would wipe an earlier value.
  block.aux = source;
  progress_end_read_leg();

  // The report may release every entity and leave a count of 0.
  list_gco_entities(&block);

  rezur_write::set_rezur_font_map_4x(rezur_write::font_map_for_source_4x(source));
  rezur_write::force_continuity = brep_options.force;

  // Both counts matter: count is the reader's result, while block.count can have dropped to 0 in
  // the report.
  if (count < 1 || block.count < 1) {
    run_status.read_status = -997;
  } else {
    if (run_options.quiet != 1) progress_begin_write_leg("REZUR", version);
    rezur_write::count_3d_views_left_out_4x(&block);
    int result = rezur_write::write_ps_assembly_4x(output, &block);
    // A result of 1 hands the block on to the part writer, whose result replaces it; other values
    // stand.
    if (result == 1) result = rezur_write::put_4x_gco_block(output, &block);
    if (run_options.quiet != 1) progress_end_write_leg();
    if (result != 0 && result != -2) run_status.write_status = -999;
  }

  if (run_status.confirm_number > 0) write_confirm_file(run_status.confirm_number);
  // Turns the -1 of a failed read into an empty block before the release.
  if (block.count < 0) block.count = 0;
  free_gco_block(&block);
}

int lumbra_main(int argc, char** argv) {
  // An interrupt or a termination removes the part folder being staged.
  install_output_cleanup_handlers();
  translator_version = kVersion;
  run_status.read_status = 0;
  run_status.write_status = 0;
  std::string mask_file;
  rezur_write_options.c4x_text_struct = 1;
  install_layer_services();
  set_identity_gco4x();

  const int parsed = parse_options_gco4x(argc, argv, mask_file);

  int open = open_progress_file();
  if (parsed != 0 || open != 0) {
    // A log that failed to open gets a second try. Even if that works, nothing is translated: the
    // run records -998 and confirms from the raw arguments.
    if (open != 0) open = open_progress_file();
    if (open == 0) {
      run_status.read_status = -998;
      confirm_from_args(argc, argv);
    }
  } else {
    // Points into translator_version, which must stay unchanged until the translation returns.
    const char* version = translator_version.c_str();
    const char* labels[] = {"GCO File", rezur_write_options.c4x_rezur5 ? "REZUR5 Part" : "REZUR4X Part"};
    const char* values[] = {argv[1], argv[2]};
    print_run_header("GCO", "", "REZUR", "", version, 2, labels, values);
    read_mask_file(mask_file);
    print_options_gco4x(mask_file);
    progress_begin_read_leg("GCO", version);
    translate_gco_4x(argv[1], argv[2], version);
  }

  if (open == 0) {
    progress_end();
    close_progress_file();
  }
  return 0;
}
