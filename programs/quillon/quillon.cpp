/*
 * Drives one NX to GCO translation from the command line to the completion code. quillon_main sets
 * version and identity, reads the options, opens the run log, prints the header and starts the
 * read leg. The leg fills one block through the replaceable reader, may run the PMI pass over it,
 * lists its entities and writes what is left. Options, statuses and log are process-wide, so the
 * stages depend on this order, and the leg, which returns nothing, reports through run_status.
 */
#include "programs/quillon/quillon.h"

#include <cstdio>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "dbio/src/UG/RD_UG/attributes/ug_entity_completion.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/RD_UG/rd_part_ug.h"
#include "framework/env_switches.h"
#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/progress_env_options.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/file_writer.h"
#include "pmi/stroke/stroke_pass.h"

quillon_reader quillon_read_leg = RD_part_UG;

namespace {

// Product code around the two format characters (read 5 = NX, write a = GCO file).
constexpr const char* kIdentity = "CTRUGQ5aGC";
constexpr const char* kVersion = "28.1.001";
constexpr int kNxRelease = 2506;
// PMI read mode that limits the PMI pass to semantic PMI.
constexpr int kLinkedPmiMode = 3;

void reset_quillon_options() {
  reset_options_ug4x();
  reset_progress_switches();
}

constexpr progress_env_program kFrontEnd{"  Usage - quillon UG-FILE GCO-FILE\n", true,
                                         reset_quillon_options, parse_entries_ug4x};

// Either switch alone turns the begin and end trace lines on.
bool trace_on() { return run_options.dev_debug == 1 || ug_read_state.trace != 0; }

bool is_dimension2(const gco_slot& s) { return s.header && s.header->type == GCO_DIMENSION2; }

// Hides the dimension records that are not semantic PMI from the PMI pass. Only slots
// that are live now are hidden, and exactly those are shown again, so a slot taken out of
// use (negative id) stays out of use. [out] the slots hidden.
std::vector<int> hide_non_semantic_pmi(gco_block* block) {
  std::vector<int> hidden;
  for (int i = 0; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (!is_dimension2(s) || s.id <= 0) continue;
    int index = 0;
    // A return of 0 means the attribute was found, so a semantic dimension stays visible.
    if (find_attr_by_code(block, i, UG_SEMANTIC_PMI_CODE, &index) == 0) continue;
    // Negating keeps the id recoverable: 42 becomes -42 and back. An id of 0 has no such form,
    // hence the test for it above.
    s.id = -s.id;
    hidden.push_back(i);
  }
  return hidden;
}

void show_hidden_pmi(gco_block* block, const std::vector<int>& hidden) {
  // The pass may have changed the block, so an index past the end or an id that is no longer
  // negative is left alone.
  for (int i : hidden)
    if (i < block->count && block->slots[i].id < 0) block->slots[i].id = -block->slots[i].id;
}

void run_pmi_pass(gco_block* block) {
  progress_log.debug = 0;
  const bool linked = nx_read_options.read_pmi == kLinkedPmiMode;
  std::vector<int> hidden;
  if (linked) hidden = hide_non_semantic_pmi(block);
  preprocess_pmi_block(block, nullptr);
  if (linked) show_hidden_pmi(block, hidden);
}

}  // namespace

const progress_env_program quillon_front_end = kFrontEnd;

void set_quillon_identity() {
  translator_identity_record.identity = kIdentity;
  set_translator_names();
  set_progress_file_name();
}

void print_nx_read_header(char** argv, const char* version) {
  const char* labels[] = {"NX Part", "GCO File"};
  const char* values[] = {argv[1], argv[2]};
  // This block also stores the script name that the reader uses later, so the header call must
  // come before the read leg even when nothing is printed.
  if (tess_options.assy_script == 1) {
    labels[1] = "Assembly Script File";
    std::string name = argv[2] ? argv[2] : "";
    auto ends_with = [&name](const char* tail) {
      const std::string t = tail;
      // The length is tested first because the unsigned subtraction would wrap for a name shorter
      // than the tail.
      return name.size() >= t.size() && name.compare(name.size() - t.size(), t.size(), t) == 0;
    };
    // "out" becomes "out.bat" and "out.cmd" stays, while "OUT.BAT" becomes "OUT.BAT.bat".
    if (!ends_with(".cmd") && !ends_with(".bat")) name += ".bat";
    ug_read_state.assy_script_file = name;
    // Points into the process-wide string, since the local name is gone by the time the header is
    // printed.
    values[1] = ug_read_state.assy_script_file.c_str();
  }
  if (run_options.quiet == 1) return;
  char release[16];
  std::snprintf(release, sizeof release, "(%d)", kNxRelease);
  print_run_header("Siemens NX", release, "GCO", "", version, 2, labels, values);
}

void run_nx_read_leg(const char* part_name, const char* gco_file, const char* version) {
  if (trace_on()) progress_debug("DEBG : Begin quillon\n");
  // The block goes however the leg ends, a reader that throws included.
  struct owned_block {
    gco_block block;
    ~owned_block() { free_gco_block(&block); }
  } owned;
  gco_block& block = owned.block;
  const int result = quillon_read_leg(part_name, &block, gco_file);
  progress_end_read_leg();

  // Upload mode stops here: no PMI pass, entity report, GCO file or confirm line follows, and the
  // block is released on return.
  if (nx_read_options.upload_tdp == 1) {
    run_status.read_status = result;
    if (trace_on()) progress_debug("DEBG : End quillon [0]\n");
    return;
  }

  const bool script = tess_options.assy_script == 1;
  const bool quiet = run_options.quiet == 1;
  // Runs before the report and the write, so both see the block as the pass left it.
  if (write_options.stroke_pmi == 1 || write_options.preprocess_pmi == 1) run_pmi_pass(&block);
  // The report can drop entities, so the count is tested only after it.
  if (!script) list_gco_entities(&block);
  if (!quiet && !script) progress_begin_write_leg("GCO", version);
  // No entity left to write (the read gave none, or only what the report dropped): no file.
  if (result > 0 && block.count > 0) {
    progress_debug("INFO : writing gco_data '%s'\n", gco_file);
    write_gco_file(gco_file, nx_read_options.gco_text_form == 1 ? 1 : 0, block.slots, block.count);
    progress_debug("INFO : writing gco_data '%s' completed\n", gco_file);
  } else if (!script) {
    // A script run legitimately leaves no entities, so only the other modes record the empty read.
    run_status.read_status = -997;
  }
  if (!quiet && !script) progress_end_write_leg();
  // Comes after the read status is final, because the call is given only the file name.
  if (run_status.confirm_number > 0) write_confirm_file_out(gco_file);
  if (trace_on()) progress_debug("DEBG : End quillon [0]\n");
}

int quillon_main(int argc, char** argv) {
  run_status.read_status = 0;
  run_status.write_status = 0;
  translator_version = kVersion;
  install_layer_services();
  install_output_cleanup_handlers();
  set_quillon_identity();

  std::string mask_file;
  const int front = read_progress_env_options(argc, argv, mask_file, kFrontEnd);
  // The log is opened even when the options were refused, so that failure still gets a completion
  // line with code 3.
  const int opened = open_progress_file();

  int code = 0;
  if (front != 0 || opened != 0) {
    const char* output = argc >= 3 && argv ? argv[2] : nullptr;
    code = 3;
    run_status.read_status = -998;
    write_confirm_file_early(argc, argv, output);
    if (opened != 0) {
      // Kept: a second line, as callers of the confirm file have always seen.
      run_status.read_status = -998;
      write_confirm_file_early(argc, argv, output);
      // Returns directly, as there is no open log to end or close.
      return 3;
    }
  } else {
    // Taken from the global, not from kVersion, so the header shows the value as it stands after
    // option reading.
    const char* version = translator_version.c_str();
    print_nx_read_header(argv, version);
    read_mask_file(mask_file);
    print_options_ug4x(mask_file);
    progress_begin_read_leg("NX", version);
    run_nx_read_leg(argv[1], argv[2], version);
    // Only the write status counts: a read that gave nothing sets -997 yet still completes with 0.
    code = run_status.write_status != 0 ? 1 : 0;
  }

  if (progress_log.footer) progress_info("NX->VWR returning completion code %d\n", code);
  progress_end();
  close_progress_file();
  return code;
}
