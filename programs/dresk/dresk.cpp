/*
 * Runs one GCO to NX translation from command line to completion code. dresk_main sets the
 * identity, reads the options and opens the run log, then translate_gco_file takes a single
 * gco_block through reading, optional PMI pre-processing, the entity list and writing. Results
 * travel both as return values and through the shared run_status. The identity has to come before
 * the log is opened, because it also sets the log's name.
 */
#include "programs/dresk/dresk.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/UG/ug_writer.h"
#include "framework/keyword_dresk.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/progress_env_options.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_report.h"
#include "gco/file_reader.h"
#include "pmi/stroke/stroke_pass.h"

namespace {

// Product code around the two format characters (read a = GCO file, write 5 = NX).
constexpr const char* kIdentity = "CTRGCQa5UG";
constexpr const char* kSourceIdLabel = "Original System id";
constexpr int kNxVersion = 2506;

// The mask file name the keywords give; read by the mask reader and the options table.
std::string mask_file;

void parse_dresk_entries(const std::vector<std::string>& entries, int, std::string& mask_file_name) {
  parse_options_dresk(entries, mask_file_name);
}

constexpr progress_env_program kFrontEnd{
    "  Usage - dresk gco_file_name NX-filename\n  e.g. dresk gco_data nx_file\n", false,
    reset_options_dresk, parse_dresk_entries};

// After a failed read the slots from the failing entity on hold a part-made entity or
// nothing: they go, so the write leg sees only the `whole` entities read whole.
void keep_whole_entities(int whole, gco_block* block) {
  if (!block->slots) return;
  // Without this clamp a larger `whole` would skip the loop and then raise the block's count at
  // the end.
  if (whole > block->count) whole = block->count;
  for (int i = whole; i < block->count; ++i) {
    delete_gco_entity(block->slots, i);
    block->slots[i].id = -1;
    block->slots[i].second_id = -1;
  }
  block->count = whole;
}

}  // namespace

void set_dresk_identity() {
  translator_identity_record.identity = kIdentity;
  translator_identity_record.source_id_label = kSourceIdLabel;
  set_progress_file_name();
  set_translator_names();
}

int translate_gco_file(const char* gco_file, const char* nx_part, const char* version) {
  gco_block block;
  int whole = 0;
  // A failed read does not stop the run: if `whole` comes back as 3 for a block of 5, slots 3 and
  // 4 are deleted and the first three are still written.
  if (read_gco_file(gco_file, &block, &whole) < 0) {
    keep_whole_entities(whole, &block);
    run_status.read_status = 1;
  }
  if (write_options.stroke_pmi || write_options.preprocess_pmi) preprocess_pmi_block(&block, nullptr);
  if (!run_options.quiet) progress_end_read_leg();
  list_gco_entities(&block);

  int result;
  if (block.count <= 0) {
    // Overwrites the 1 that a failed read may have set above.
    run_status.read_status = -997;
    result = 4;
  } else {
    progress_begin_write_leg("NX", version);
    result = put_UG_gco_block(nx_part, &block);
    progress_end_write_leg();
  }
  // Placed after both branches, so a block without entities gets its confirm line too.
  if (run_status.confirm_number > 0) write_confirm_file_out(nx_part);
  free_gco_block(&block);
  return result;
}

int dresk_main(int argc, char** argv) {
  translator_version = "28.1.001";
  install_layer_services();
  install_output_cleanup_handlers();
  set_dresk_identity();

  // A bad command line is only remembered here; acting on it after the log is open lets its code 3
  // reach the completion line.
  int front = read_progress_env_options(argc, argv, mask_file, kFrontEnd);
  const char* nx_part = argc >= 3 && argv ? argv[2] : nullptr;

  if (open_progress_file() != 0) {
    run_status.read_status = -998;
    write_confirm_file_early(argc, argv, nx_part);
    return 3;
  }

  int code;
  if (front != 0) {
    run_status.read_status = -998;
    write_confirm_file_early(argc, argv, nx_part);
    code = 3;
  } else {
    const char* version = translator_version.c_str();
    if (!run_options.quiet) {
      char nx_version[32];
      std::snprintf(nx_version, sizeof nx_version, "(%d)", kNxVersion);
      const char* labels[] = {"GCO File", "NX Part"};
      const char* values[] = {argv[1], argv[2]};
      print_run_header("GCO", "", "Siemens NX", nx_version, version, 2, labels, values);
    }
    read_mask_file_dresk(mask_file);
    print_options_dresk(mask_file);
    if (!run_options.quiet) progress_begin_read_leg("GCO", version);
    code = translate_gco_file(argv[1], argv[2], version);
    // Write errors turn only a 0 into 1; a result such as 4 or -1 is kept as it is.
    if (run_status.write_status != 0 && code == 0) code = 1;
  }

  if (progress_log.footer) progress_info("GCO->NX returning completion code %d\n", code);
  if (!progress_log.append) progress_end();
  close_progress_file();
  return code;
}
