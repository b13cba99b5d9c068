#include "programs/fennick/fennick.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "brep/layer_services.h"
#include "dbio/src/rezur/rezur_reader.h"
#include "dbio/src/rezur/shapes/procedural_figures.h"
#include "framework/file_utils.h"
#include "framework/env_switches.h"
#include "framework/keyword_table.h"
#include "framework/options.h"
#include "framework/output_temporaries.h"
#include "framework/run_files.h"
#include "framework/run_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "framework/string_utils.h"
#include "gco/block.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/entity_report.h"
#include "gco/file_writer.h"
#include "gco/records/detail.h"

fennick_options_rec fennick_options;

namespace {

// Product code around the two format characters (read 0 = REZUR, write a = GCO file).
constexpr const char* kIdentity = "CTR4XQ0aGC";
constexpr const char* kEntityLabel = "miptr";
constexpr double kInf = std::numeric_limits<double>::infinity();
// The REZUR reader's temporary figure entities.
constexpr int kReaderFigureType = 18;

// ---- keywords ----

// As the last word it leaves the facet tolerance as it was; a word after it that is no
// number above 0 is not taken and sets the default tolerance.
void render_prep(kw_scan& s) {
  fennick_options.render_prep = 1;
  gco_write_settings.facet_output = 1;
  if (!s.next()) return;
  double tol = -1;
  if (!kw_take_optional(s, 0, kInf, &tol)) tol = -1;
  brep_options.surface_facet_tol = tol;
}

#define DO(body) [](kw_scan & s) { (void)s; body; }
// fennick's own second-stage rows: GCO file form, rendering preparation, forced units.
constexpr kw_row kOwnRows[] = {
    {kw_match::two, {"ascii"}, DO(fennick_options.gco_form = 1)},
    {kw_match::two, {"binary"}, DO(fennick_options.gco_form = 0)},
    {kw_match::two, {"kvr_prep"}, render_prep},
    {kw_match::exact, {"vwr_prep", "VWR_prep"}, render_prep},
    {kw_match::two, {"force_units_mm"}, DO(gco_write_settings.forced_units = 1)},
    {kw_match::two, {"force_units_m"}, DO(gco_write_settings.forced_units = 3)},
    {kw_match::two, {"force_units_inch"}, DO(gco_write_settings.forced_units = 2)},
};
#undef DO

// The shared second-stage rows fennick accepts: the run-log switches, the REZUR reader's and
// the plant-design keywords, and the facetting tolerances; not the NX or Parasolid ones.
constexpr const char* kStageTwo[] = {
    "noprogress", "summary", "header", "noheader", "footer", "nofooter", "listents",
    "nolistents", "readents", "noreadents", "writeents", "nowriteents", "errors", "noerrors",
    "warnings", "nowarnings", "info", "noinfo", "debug", "nodebug", "classify", "noclassify",
    "screenprint", "noscreenprint", "options", "nooptions", "progress_xml", "noprogress_xml",
    "c4x_debug", "noassy", "textassy", "binassy", "ecol", "on_blank", "assy_units", "mapitem",
    "zomprey", "dummypart", "props", "toolpath", "noref", "keep_bez", "fig", "qolta_fig",
    "stockno_fig", "nofig", "routed_geom", "routed_no_in", "routed_ctr", "read_rev",
    "allow_dup_refnames", "convert_draw_nfig", "wireframe_edges", "user_prop_name",
    "user_prop_lay", "procedural_sols", "section", "exclude_drafts", "single_draw",
    "nfig_offset_layer", "create_facet_pts_file", "edge_check", "graphics_only_dims",
    "no_graphics_only_dims", "stroke_symbols", "no_stroke_symbols", "print_draw_info",
    "pd_piping_lib", "pd_hvac_lib", "pd_config", "pd_stockno", "piping", "hvac", "elec",
    "equipment", "structure", "solid_library", "style1", "style2", "style3", "routed_grouping",
    "bounding_box", "bbx_units", "rezur_font_names", "map_linefont_to_layer", "force",
    "noforce", "soltol", "edgetol", "soldiags"};

bool is_stage_two(const kw_row& row) {
  if (!row.names[0]) return false;
  for (const char* name : kStageTwo)
    if (std::strcmp(name, row.names[0]) == 0) return true;
  return false;
}

// Runs the rows of one group that fennick accepts, one at a time, in the group's mode.
void run_rows(const kw_group& group, kw_scan& s, bool filter) {
  for (const kw_row& row : group.rows) {
    if (s.c >= s.argc || !s.word()) return;
    if (filter && !is_stage_two(row)) continue;
    const kw_group one{std::span<const kw_row>(&row, 1), group.mode};
    if (kw_run_group(one, s) && group.mode == kw_group_mode::first_match) return;
  }
}

// ---- fatal signals ----

// Sanitizer and fuzz builds leave the fault handler out, so that a fault reaches the
// sanitizer, which reports it with its stack; the interrupt and termination are handled.
#if defined(CAD_SANITIZER_BUILD) || defined(__SANITIZE_ADDRESS__)
constexpr bool fault_handler_built = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool fault_handler_built = false;
#else
constexpr bool fault_handler_built = true;
#endif
#else
constexpr bool fault_handler_built = true;
#endif

// Prepared before the read leg: the handler may only use write and _exit.
char signal_confirm_path[4096];
bool signal_confirm_ready = false;

void write_all(int fd, const char* text) {
  size_t left = std::strlen(text);
  while (left > 0) {
    ssize_t n = ::write(fd, text, left);
    if (n <= 0) return;
    text += n;
    left -= static_cast<size_t>(n);
  }
}

// The run's own confirm line is under way, or its GCO file has replaced the earlier one:
// the confirm line is then the run's, and an interrupt only ends the run after it.
volatile sig_atomic_t run_confirm_started = 0;
volatile sig_atomic_t gco_write_started = 0;
volatile sig_atomic_t commits_before_write = 0;
volatile sig_atomic_t late_interrupt = 0;

bool output_made() {
  return run_confirm_started || (gco_write_started && committed_outputs() != commits_before_write);
}

void on_fatal_signal(int sig) {
  // A termination (a batch queue's SIGTERM) is an interrupt.
  const bool interrupt = sig == SIGINT || sig == SIGTERM;
  const bool made = output_made();
  if (interrupt && made) {
    late_interrupt = sig;
    return;
  }
  run_status.write_status = interrupt ? -998 : -999;
  remove_output_temporaries_now();
  if (signal_confirm_ready && !made) {
    int fd = ::open(signal_confirm_path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
      write_all(fd, interrupt ? "12\n" : "11\n");
      ::close(fd);
    }
  }
  ::_exit(-999);
}

// ---- options table ----

void print_own_rows() {
  // The bounding-box rows come with the reader's rows.
  if (fennick_options.gco_form == 1)
    progress_option("| ascii         | ON                 | Produce ASCII GCO file           |\n");
  else
    progress_option("| binary        | ON                 | Produce BINARY GCO file          |\n");
  if (fennick_options.render_prep) {
    if (brep_options.surface_facet_tol > 0)
      progress_option("| vwr_prep tol  | %-7g            | Prepare rendering data           |\n",
                      brep_options.surface_facet_tol);
    else
      progress_option("| vwr_prep      | ON (default tol)   | Prepare rendering data           |\n");
  }
  switch (gco_write_settings.forced_units) {
    case 1:
      progress_option("| force_units   | MM                 | Set model units as MM            |\n");
      break;
    case 2:
      progress_option("| force_units   | INCH               | Set model units as INCHES        |\n");
      break;
    case 3:
      progress_option("| force_units   | M                  | Set model units as METERS        |\n");
      break;
    default:
      break;
  }
}

}  // namespace

void set_fennick_identity() {
  translator_identity_record.identity = kIdentity;
  translator_identity_record.source_id_label = kEntityLabel;
  set_progress_file_name();
  set_translator_names();
}

int parse_options_4xgco(int argc, char** argv, std::string& mask_file_name) {
  if (argc < 3 || !argv) {
    screen_message("  Usage - fennick 4x-partname GCO-filename\n");
    screen_message("  e.g. fennick input/_pd gco_file\n");
    return 1;
  }
  mask_file_name.clear();
  reset_options();
  reset_progress_switches();
  reset_gco_write_settings();
  fennick_options = fennick_options_rec{};
  apply_progress_env_switches();
  read_options.assembly_kind = get_rezur_input_kind(argv[1]);

  kw_scan s;
  s.argc = argc;
  s.argv = argv;
  s.mask_file_name = &mask_file_name;
  const std::span<const kw_group> groups = keyword_groups();
  const kw_group own{kOwnRows, kw_group_mode::each_row};
  for (int p = 3; p < argc;) {
    s.c = p;
    run_rows(groups[0], s, false);
    run_rows(own, s, false);
    for (size_t g = 1; g < groups.size(); ++g) run_rows(groups[g], s, true);
    p = s.c + 1;
  }

  read_options_rec& rd = read_options;
  if (rd.plant_design_kind == 3 && rd.data_style == 2) rd.routed_geom = rd.routed_ctr = 0;
  if (rd.procedural_sols) rd.fig_read = rd.props = 1;
  run_options.mask_file_name = mask_file_name;
  if ((rd.plant_library_kind == 1 || rd.plant_library_kind == 2) &&
      !(rd.plant_config_file_set && rd.plant_stock_number_set)) {
    screen_message("  Error - MUST have a Config File and Stockno for library Nfigs\n");
    return 1;
  }
  return 0;
}

int read_mask_file_4xgco(const std::string& mask_file_name) {
  return read_mask_file(mask_file_name);
}

void print_options_4xgco(const std::string& mask_file_name) {
  print_options_gco_out(mask_file_name, print_own_rows);
}

void print_header_4x_gco(char** argv, const char* version) {
  const char* labels[] = {"REZUR Part", "GCO File"};
  const char* values[] = {argv[1], argv[2]};
  print_run_header("REZUR", "", "GCO", "", version, 2, labels, values);
}

void install_fatal_signal_handler() {
  signal_confirm_ready = false;
  if (run_status.confirm_number > 0) {
    const std::string path = confirm_file_path(run_status.confirm_number);
    if (path.size() < sizeof signal_confirm_path) {
      std::memcpy(signal_confirm_path, path.c_str(), path.size() + 1);
      signal_confirm_ready = true;
    }
  }
  struct sigaction action {};
  action.sa_handler = on_fatal_signal;
  sigemptyset(&action.sa_mask);
  // One confirm line: a second interrupt waits for the first one's line and exit.
  sigaddset(&action.sa_mask, SIGINT);
  sigaddset(&action.sa_mask, SIGTERM);
  action.sa_flags = SA_NODEFER;
  for (int sig : {SIGINT, SIGTERM}) sigaction(sig, &action, nullptr);
  ignore_file_size_signal();
  if constexpr (fault_handler_built)
    for (int sig : {SIGSEGV, SIGILL, SIGFPE}) sigaction(sig, &action, nullptr);
}

void translate_rezur_gco(const char* input, const char* output, const char* version) {
  const std::time_t start = std::time(nullptr);
  read_options_rec& rd = read_options;
  if (rd.parameter_section_set) {
    for (char& c : rd.parameter_section)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  set_current_char_table("STANDARD");
  if (rd.figure_mapping) {
    if (const char* ext = std::getenv("QV_EXTREF_PATH"))
      progress_info("QV_EXTREF_PATH is set to %s\n", ext);
  }

  gco_block block;
  bool read_ok = false;
  if (rd.assembly_kind == 1 || rd.assembly_kind == 2) {
    read_ok = read_rezur_assembly(input, &block, rd.assembly_kind) == 0;
  } else if (rd.assembly_kind == 0) {
    read_ok = read_rezur_part(input, &block) == 0;
  } else if (rd.plant_library_kind == 1 || rd.plant_library_kind == 2) {
    // A library part named with dots between its components.
    std::string name = input ? input : "";
    for (char& c : name)
      if (c == '.') c = '\\';
    search_path_list list;
    std::string found;
    if (std::getenv("QV_REZUR_SEARCH_PATH") && get_search_paths("QV_REZUR_SEARCH_PATH", list) >= 0 &&
        find_rezur_part(name.c_str(), list, found) >= 1) {
      progress_info("REZUR part found in search path %s\n", found.c_str());
      if (read_rezur_part(found.c_str(), &block) != 0) {
        progress_error("Error in library part read. No output created\n");
        for (int i = 0; i < block.count && block.slots; ++i) {
          gco_slot& s = block.slots[i];
          if (!s.header || s.header->type != kReaderFigureType) continue;
          free_gco_data(block.slots, i);
          s.record = nullptr;
          s.id = -1;
          s.header->type = 0;
        }
        free_gco_block(&block);
        return;
      }
      read_ok = true;
    }
  } else {
    report_not_rezur_input();
  }
  if (!read_ok) run_status.read_status = 1;
  progress_end_read_leg();
  if (read_ok) list_gco_entities(&block);

  const bool quiet = run_options.quiet != 0;
  if (!quiet) progress_begin_write_leg("GCO", version);

  if (rd.bounding_box) {
    if (write_bbx_file(&block, input, start) != 0) {
      progress_error("Error whilst calculating Bounding Box data for %s\n", input);
      std::exit(20);
    }
    progress_info("Bounding Box file successfully created for Part %s\n", input);
    if (!quiet) progress_end_write_leg();
    free_gco_block(&block);
    return;
  }

  if (!read_ok || block.count < 1) {
    // Nothing to write; a solid the read dropped keeps its loss's code, not 14 on top of it.
    if (confirm_write_status() == 0) run_status.read_status = -997;
  } else {
    commits_before_write = committed_outputs();
    gco_write_started = 1;
    write_gco_file(output, fennick_options.gco_form == 1 ? 1 : 0, block.slots, block.count);
    if (progress_log.debug == 1) {
      const std::string dump = std::string(output) + ".assembly";
      write_assembly_structure(&block, input, dump.c_str());
    }
  }
  if (!quiet) progress_end_write_leg();
  run_confirm_started = 1;
  if (run_status.confirm_number > 0) write_confirm_file(run_status.confirm_number);
  free_gco_block(&block);
}

int fennick_main(int argc, char** argv) {
  // Until the confirm file is known an interrupt waits, so that it still gets its line.
  sigset_t interrupts;
  sigemptyset(&interrupts);
  sigaddset(&interrupts, SIGINT);
  sigaddset(&interrupts, SIGTERM);
  sigprocmask(SIG_BLOCK, &interrupts, nullptr);
  run_options.mask_file_name.clear();
  install_fatal_signal_handler();
  translator_version = "28.1.001";
  install_layer_services();
  set_fennick_identity();

  std::string mask_file;
  const int parsed = parse_options_4xgco(argc, argv, mask_file);
  if (open_progress_file() == 0) {
    if (parsed != 0) {
      run_status.read_status = -998;
      confirm_from_args(argc, argv);
    } else {
      const char* version = translator_version.c_str();
      print_header_4x_gco(argv, version);
      read_mask_file_4xgco(mask_file);
      print_options_4xgco(mask_file);
      // Drawings are always read, whatever the mask file says.
      entity_mask[MASK_DRAW] = 1;
      install_fatal_signal_handler();
      sigprocmask(SIG_UNBLOCK, &interrupts, nullptr);
      progress_begin_read_leg("REZUR", version);
      translate_rezur_gco(argv[1], argv[2], version);
    }
    progress_end();
    close_progress_file();
  }
  // An interrupt after the output was made ends the run as any interrupt does.
  if (late_interrupt) ::_exit(-999);
  return 0;
}
