#include "programs/strake/strake.h"

#include <cstdio>
#include <string>
#include <vector>

#include "brep/layer_services.h"
#include "framework/env_switches.h"
#include "framework/keyword_strake.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/file_reader.h"
#include "gco/solid_summary.h"
#include "jt/geometry/solid_validation.h"
#include "jt/geometry/xt_bodies.h"
#include "jt/pmi/generic_gco_manager.h"
#include "jt/structure/jt_export.h"
#include "parasolid/bridge/ps_interface.h"
#include "parasolid/bridge/sew_ps.h"
#include "parasolid/builder/external_gco.h"
#include "parasolid/builder/feature_removal.h"
#include "parasolid/builder/group_dittos.h"
#include "platform/jt/standin.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "pmi/stroke/stroke_pass.h"

namespace {

// Product code around the two format characters (read a = GCO file, write i = JT).
constexpr const char* kIdentity = "CTRGCQaiJT";
constexpr const char* kVersion = "28.1.001";

// After a failed read the slots from the failing entity on hold a part-made entity or
// nothing: they go, so the later stages see only the `whole` entities read whole.
void keep_whole_entities(int whole, gco_block* block) {
  if (!block->slots) return;
  if (whole > block->count) whole = block->count;
  for (int i = whole; i < block->count; ++i) {
    delete_gco_entity(block->slots, i);
    block->slots[i].id = -1;
    block->slots[i].second_id = -1;
  }
  block->count = whole;
}

bool live_solid(const gco_slot& s) {
  return s.id >= 0 && s.header && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

// The main-side steps before the model is written.
void prepare_block(gco_block* block) {
  // The report's own passes, then what placed files bring, listed again: each listing
  // runs the report's passes (feature removal only once in a run).
  run_report_preparation_steps(block);
  if (resolve_external_references(block) > 0) {
    progress_info("Following resolution of external references:-\n");
    screen_message("  Following resolution of external references:-\n");
    list_gco_entities(block);
    if (block->count > 0) run_report_preparation_steps(block);
  }
  if (jt_options.expand_solid != 0) convert_groups_to_dittos(block);

  if (jt_options.validate_sol && progress_log.debug) {
    for (int i = 0; i < block->count; ++i)
      if (live_solid(block->slots[i]))
        validate_solids(block, jt_options.validate_sol_tol, jt_options.validate_sol_ang, i);
  }

  if (jt_options.expand_solid != 0) {
    Generic_GCO_Manager* manager = getGenericGcoManager();
    manager->setGcoBlock(block);
    // New solids go at the block's end: only the solids there before are asked.
    const int count = block->count;
    for (int i = 0; i < count; ++i) {
      const gco_slot& s = block->slots[i];
      if (live_solid(s) && s.header->subordinate == 'n')
        manager->separateComplexFaces(i, -1, jt_options.expand_solid);
    }
  }
}

}  // namespace

void set_strake_identity() {
  translator_identity_record.identity = kIdentity;
  set_progress_file_name();
  set_translator_names();
}

int translate_gco_to_jt(const char* gco_file, const char* output_name, const char* version) {
  const double keyword_units = run_options.units_factor;
  set_translated_gco_path(gco_file);
  gco_block block;
  int whole = 0;
  if (read_gco_file(gco_file, &block, &whole) < 0) {
    keep_whole_entities(whole, &block);
    run_status.read_status = 1;
  }
  // The units keyword beats the file's units.
  if (jt_options.units_given) run_options.units_factor = keyword_units;
  if (write_options.stroke_pmi || write_options.preprocess_pmi) preprocess_pmi_block(&block, nullptr);
  if (!run_options.quiet) progress_end_read_leg();
  list_gco_entities(&block);

  int result;
  if (block.count <= 0) {
    run_status.read_status = -997;
    result = 4;
  } else {
    prepare_block(&block);
    progress_begin_write_leg("JT", version);
    // The XT bodies are made in a kernel session of the JT environment, in metres (a host
    // that runs one already keeps it).
    ps_length_scale = run_options.units_factor > 0.0 ? 1000.0 / run_options.units_factor : 1000.0;
    ps_jt_mark_calls = 1;
    const int session = psk_start_session(PSK_ENV_JT);
    // The toolkit takes only live bodies of this kernel session as XT bodies.
    jtk_set_xt_body_check(xt_tag_is_live_body);
    if (session != 0 && session != PSK_ERR_RUNNING)
      progress_error("ERROR: Parasolid session could not be started (%d)\n", session);
    result = put_gco_block_dmtk(output_name, &block);
    if (write_options.print_solid_summary) print_solid_summary();
    if (session == 0) psk_stop_session();
    progress_end_write_leg();
    if (result != 0 && run_status.write_status == 0) run_status.write_status = 1;
  }
  if (run_status.confirm_number > 0) write_confirm_file_out(output_name);
  free_gco_block(&block);
  return result;
}

int strake_main(int argc, char** argv) {
  // An interrupted or terminated run takes the dump's temporary with it.
  install_output_cleanup_handlers();
  translator_version = kVersion;
  install_layer_services();
  set_strake_identity();

  std::string mask_file;
  reset_options_strake();
  apply_progress_env_switches();
  int front = 0;
  if (argc < 3 || !argv) {
    std::printf("  Usage - strake gco_file_name JT-filename [keywords]\n  e.g. strake gco_data jt_file\n");
    std::fflush(stdout);
    front = 10;
  } else {
    std::vector<std::string> words;
    front = strake_arguments(argc, argv, words);
    parse_options_strake(words, mask_file);
    run_options.mask_file_name = mask_file;
  }
  const char* output = argc >= 3 && argv ? argv[2] : nullptr;

  if (open_progress_file() != 0) {
    run_status.read_status = -998;
    write_confirm_file_early(argc, argv, output);
    return 3;
  }

  int code;
  if (front != 0) {
    run_status.read_status = -998;
    write_confirm_file_early(argc, argv, output);
    code = 3;
  } else {
    const char* version = translator_version.c_str();
    if (!run_options.quiet) {
      const char* labels[] = {"GCO File", "JT File"};
      const char* values[] = {argv[1], argv[2]};
      print_run_header("GCO", "", "JT", "", version, 2, labels, values);
    }
    read_mask_file(mask_file);
    print_options_strake(mask_file);
    if (!run_options.quiet) progress_begin_read_leg("GCO", version);
    code = translate_gco_to_jt(argv[1], argv[2], version);
    if (code != 4) code = run_status.write_status != 0 ? 1 : 0;
  }

  if (progress_log.footer) progress_info("GCO->JT returning completion code %d\n", code);
  if (!progress_log.append) progress_end();
  close_progress_file();
  return code;
}
