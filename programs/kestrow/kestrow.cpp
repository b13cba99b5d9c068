#include "programs/kestrow/kestrow.h"

#include <climits>
#include <cstdio>
#include <string>

#include "brep/layer_services.h"
#include "framework/env_switches.h"
#include "framework/keyword_kestrow.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_report.h"
#include "gco/file_reader.h"
#include "platform/parasolid/ki.h"
#include "programs/kestrow/ps_part_writer.h"

namespace {

// Product code around the two format characters (read a = GCO file, write 6 = Parasolid).
constexpr const char* kIdentity = "CTRGCQa6PS";
constexpr const char* kVersion = "28.1.001";
// The Parasolid release written, shown in the run header whatever psver asks for.
constexpr int kPsMajor = 37, kPsMinor = 1;

// Every message class starts off: a command line too short to reach the defaults leaves
// the run log empty.
void switch_classes_off() {
  progress_log.header = progress_log.footer = progress_log.listents = 0;
  progress_log.readents = progress_log.writeents = progress_log.errors = 0;
  progress_log.warnings = progress_log.info = progress_log.debug = progress_log.options = 0;
}

}  // namespace

void init_translator_identity() {
  translator_identity_record.identity = kIdentity;
  set_translator_names();
  set_progress_file_name();
}

int parse_kestrow_options(int argc, char** argv, std::string& mask_file_name) {
  if (argc < 3 || !argv) {
    screen_message("  Usage - kestrow gco_file_name ParaSolids-filename\n");
    screen_message("  e.g. kestrow gco_data ps_file\n");
    return 1;
  }
  mask_file_name.clear();
  reset_options();
  if (argc > 3) apply_progress_env_switches();
  parse_options_kestrow(argc, argv, mask_file_name);
  run_options.mask_file_name = mask_file_name;
  return 0;
}

void print_kestrow_header(char** argv, const char* version) {
  char ps_version[16];
  std::snprintf(ps_version, sizeof ps_version, "%3d.%1d", kPsMajor, kPsMinor);
  const char* labels[] = {"GCO File", "Parasolid File"};
  const char* values[] = {argv ? argv[1] : nullptr, argv ? argv[2] : nullptr};
  print_run_header("GCO", "", "Parasolid", ps_version, version, 2, labels, values);
}

int read_gco_slots(const char* gco_file, gco_slot** slots, int* held) {
  gco_read_options options;
  options.any_version = true;
  options.name_unknown_type = true;
  options.debug_stored_id = true;
  options.zero_slot_ids = true;
  gco_block block;
  const int count = read_gco_file(gco_file, &block, nullptr, &options);
  if (slots) *slots = block.slots;
  if (held) *held = block.slots ? block.count : 0;
  return count;
}

namespace kestrow {

int translate_gco_file(const char* gco_file, const char* output_name, const char* version) {
  gco_slot* slots = nullptr;
  int held = 0;
  int count = read_gco_slots(gco_file, &slots, &held);
  progress_end_read_leg();

  // The report takes the slots as a block: it may add a slot, or release every entity and
  // give 0 when it finds nothing to write.
  gco_block view;
  view.slots = slots;
  view.count = count;
  view.capacity = 5 * held;
  list_gco_entities(&view);
  slots = view.slots;
  if (count >= 0) count = view.count;

  int result;
  if (count < 1) {
    run_status.read_status = -997;
    result = 4;
  } else {
    if (!run_options.quiet) progress_begin_write_leg("PS", version);
    result = put_ps_gco_block(output_name, &slots, &count);
    if (!run_options.quiet) progress_end_write_leg();
    if (result != 0) {
      // The part was not filed: the confirm line says the write failed, and the modeller
      // that a failed transmit leaves running is stopped, so its roll-back file goes.
      if (run_status.write_status == 0) run_status.write_status = 1;
      int ifail = 0;
      STOMOD(&ifail);
    }
  }
  if (run_status.confirm_number > 0) write_confirm_file(run_status.confirm_number);

  gco_block owned;
  owned.slots = slots;
  owned.count = count >= 0 ? count : held;
  owned.capacity = INT_MAX;
  free_gco_block(&owned);
  return result;
}

}  // namespace kestrow

int kestrow_main(int argc, char** argv) {
  translator_version = kVersion;
  // Until the kernel's handler takes over, an interrupt or a termination removes the run's
  // temporaries (and in builds without the kernel's handler, to the end).
  install_output_cleanup_handlers();
  install_layer_services();
  init_translator_identity();
  switch_classes_off();

  std::string mask_file;
  const int parsed = parse_kestrow_options(argc, argv, mask_file);

  if (open_progress_file() != 0) {
    run_status.read_status = -998;
    confirm_from_args(argc, argv);
    return 3;
  }

  int code;
  if (parsed != 0) {
    run_status.read_status = -998;
    confirm_from_args(argc, argv);
    code = 3;
  } else {
    const char* version = translator_version.c_str();
    print_kestrow_header(argv, version);
    read_kestrow_mask_file(mask_file);
    print_kestrow_options(mask_file);
    progress_begin_read_leg("GCO", version);
    code = kestrow::translate_gco_file(argv[1], argv[2], version);
  }
  if (run_status.write_status != 0 && code == 0) code = 1;

  progress_info("GCO->PS returning completion code %d\n", code);
  // An appended log belongs to the run that began it, which closes its document.
  if (!progress_log.append) progress_end();
  close_progress_file();
  return code;
}
