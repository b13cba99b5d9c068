#include "programs/mavrin/mavrin.h"

#include <cstdio>
#include <string>

#include "brep/layer_services.h"
#include "dbio/src/UG/RD_UG/rd_part_ug.h"
#include "dbio/src/rezur/write/font_map_4x.h"
#include "dbio/src/rezur/write/write_leg_4x.h"
#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_report.h"

ug4x_read_leg mavrin_read_leg = RD_part_UG;

namespace {

// Product code around the two format characters (read 5 = NX, write 0 = REZUR).
constexpr const char* kIdentity = "CTRUGQ504X";
constexpr const char* kVersion = "28.1.001";
constexpr int kNxRelease = 2506;
// Source-system code of NX data in the block's fourth field.
constexpr int kNxSource = 5;

}  // namespace

void set_identity_ug4x() {
  translator_identity_record.source_id_label = "UG id";
  translator_identity_record.identity = kIdentity;
  set_translator_names();
  set_progress_file_name();
}

void print_header_ug4x(char** argv, const char* version) {
  char release[16];
  std::snprintf(release, sizeof release, "(%d)", kNxRelease);
  const char* labels[] = {"NX Part", "REZUR Part"};
  print_run_header("Siemens NX", release, "REZUR", "", version, 2, labels, argv + 1);
}

void translate_part_ug4x(const char* input, const char* output, const char* version) {
  rezur_write::set_rezur_font_map_4x(rezur_write::nx_font_map_4x());

  gco_block block;
  block.aux = kNxSource;
  mavrin_read_leg(input, &block, output);
  progress_end_read_leg();

  list_gco_entities(&block);

  if (run_options.quiet != 1) progress_begin_write_leg("REZUR", version);
  if (block.count >= 1) {
    rezur_write::count_3d_views_left_out_4x(&block);
    int assembly = 1;
    if (rezur_write_options.ditto_mode == 1) assembly = rezur_write::write_ps_assembly_4x(output, &block);
    // A part that could not be written (an existing part without overwrite, no folder, a
    // name too long) sets the write status: the run does not confirm success.
    if (assembly == 1 && rezur_write::put_4x_gco_block(output, &block) != 0) run_status.write_status = 1;
  } else if (confirm_write_status() == 0) {
    run_status.read_status = -997;  // nothing to write, the read failed or gave no entity
  }  // else the read lost what it read: the write status's code, not 14 on top of it
  if (run_options.quiet != 1) progress_end_write_leg();

  if (run_status.confirm_number > 0) write_confirm_file(run_status.confirm_number);
  free_gco_block(&block);
}

int mavrin_main(int argc, char** argv) {
  translator_version = kVersion;
  run_status.read_status = 0;
  run_status.write_status = 0;
  install_layer_services();
  install_output_cleanup_handlers();
  set_identity_ug4x();

  std::string mask_file;
  const int parsed = parse_options_ug4x(argc, argv, mask_file);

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
    print_header_ug4x(argv, version);
    read_mask_file(mask_file);
    print_options_ug4x(mask_file);
    progress_begin_read_leg("UG", version);
    translate_part_ug4x(argv[1], argv[2], version);
    code = run_status.write_status != 0 ? 1 : 0;
  }

  progress_info("UG->REZUR returning completion code %d\n", code);
  progress_end();
  close_progress_file();
  return code;
}
