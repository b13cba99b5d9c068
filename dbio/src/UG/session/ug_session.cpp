#include "dbio/src/UG/session/ug_session.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dbio/src/UG/session/ug_output_files.h"
#include "dbio/src/UG/session/ug_report.h"
#include "dbio/src/UG/session/ug_write_state.h"
#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"
#include "platform/parasolid/ki.h"

namespace {

constexpr const char* kProgramMarker = "<!<CORVANE1>!>";
constexpr int kSelfIntersectionParam = 10;
constexpr double kEnglishTolerance = 3.94e-07;  // inch
constexpr double kMetricTolerance = 1.001e-05;  // mm
constexpr int kFitModeFrom = 1, kFitModeTo = 2;

bool ends_with_prt(const std::string& s) {
  return s.size() >= 4 && s.compare(s.size() - 4, 4, ".prt") == 0;
}

bool regular_file(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool accessible(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// "ERROR : %s" with NX's message for the status, left out when NX has none.
void error_message_line(int status) {
  char message[NXK_TEXT_BUFSIZE];
  if (UF_get_fail_message(status, message) == 0) progress_error("ERROR : %s\n", message);
}

// NX's message for the status on the screen and as an error ("" when it has none).
void message_to_screen_and_log(int status) {
  char message[NXK_TEXT_BUFSIZE];
  if (UF_get_fail_message(status, message) != 0) message[0] = '\0';
  screen_message("%s\n", message);
  progress_error("%s\n", message);
}

const char* env_or_null(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

// The seed the run names for this part, "" for none.
std::string chosen_seed(int part_kind, bool assembly_seed) {
  if (!assembly_seed && !write_options.seed_part.empty()) return write_options.seed_part;
  if (assembly_seed && !write_options.seed_assembly.empty()) return write_options.seed_assembly;
  if (part_kind == UG_MASTER_PART) {
    if (const char* v = env_or_null("QV_MASTER_SEED_PART")) return v;
  }
  if (part_kind == UG_DRAWING_PART) {
    if (const char* v = env_or_null("QV_DRAWING_SEED_PART")) return v;
  }
  return "";
}

// The seed's file: the name itself, else in the seed folder. "" when neither is there.
std::string usable_seed(std::string seed) {
  const bool diags = ug_diagnostics_on();
  if (diags) progress_debug("<INFO> - Seed part '%s' specified\n", seed.c_str());
  if (!ends_with_prt(seed)) seed += ".prt";
  int found = accessible(seed) ? 0 : -1;
  if (found != 0) {
    const char* folder = env_or_null("KWQ_UGII_SEED_PART");
    if (!folder) folder = env_or_null("QVL_UGII_SEED_DIR");
    if (folder) {
      std::string in_folder = folder;
      if (in_folder.back() != '/') in_folder += '/';
      in_folder += seed;
      found = accessible(in_folder) ? 0 : -1;
      if (found == 0) seed = in_folder;
    }
  }
  if (diags) progress_debug("<INFO> - Seed part '%s', access = %d\n", seed.c_str(), found);
  return found == 0 ? seed : "";
}

void list_seed_attributes(tag_t seed, int part_kind) {
  int count = 0;
  nx_part_attr* attrs = nullptr;
  const int s = report_uf_error("UF_ATTR_ask_part_attrs", UF_ATTR_ask_part_attrs(seed, &count, &attrs));
  if (s == 0 && ug_diagnostics_on()) {
    const char* kind = part_kind == UG_MASTER_PART ? "master" : "drawing";
    progress_debug("Num %s part attrs = %d\n", kind, count);
    for (int i = 0; i < count; ++i) {
      const char* value = attrs[i].value.string ? attrs[i].value.string : "";
      progress_debug("<INFO> - %s_part_attr[%d].title = '%s'\n", kind, i,
                     attrs[i].title ? attrs[i].title : "");
      progress_debug("<INFO> - %s_part_attr[%d].value.type = '%d'\n", kind, i, attrs[i].value.type);
      progress_debug("<INFO> - %s_part_attr[%d].value.value.string = '%s'\n", kind, i, value);
    }
  }
  UF_free(attrs);
}

// kwq with QV_DEL_SEED_DWGS: the seed's drawings go; the first one's projection angle stays.
void delete_seed_drawings() {
  const bool diags = ug_diagnostics_on();
  int count = 0;
  tag_t* drawings = nullptr;
  if (report_uf_error("UF_DRAW_ask_drawings", UF_DRAW_ask_drawings(&count, &drawings)) != 0) return;
  if (diags) {
    progress_debug("<INFO> - Seed part has %d drawings\n", count);
    for (int i = 0; i < count; ++i) progress_debug("<INFO> - Dwg %d Tag '%d'\n", i, drawings[i]);
  }
  if (count > 0) {
    nx_drawing_info info;
    if (report_uf_error("UF_DRAW_ask_drawing_info", UF_DRAW_ask_drawing_info(drawings[0], &info)) == 0)
      ug_write_state.seed_proj_angle = info.projection_angle == 1 ? 1 : 2;
  }
  for (int i = 0; i < count; ++i) {
    if (report_uf_error("UF_OBJ_delete_object", UF_OBJ_delete_object(drawings[i])) == 0 && diags)
      progress_debug("<INFO> - Seed part drawing '%d' deleted\n", drawings[i]);
  }
  UF_free(drawings);
}

// The seed opened: checked, emptied of instances and saved as the target. 1 done, 0 the
// seed was ignored (closed), -1 a failure that ends the open.
int target_from_seed(const std::string& seed, const std::string& file_name, int part_kind,
                     int unit_code, tag_t* part) {
  nx_load_status load;
  int s = UF_PART_open(seed.c_str(), part, &load);
  if (s != 0) {
    progress_error("Error - can't open seed part '%s'\n", seed.c_str());
    error_message_line(s);
    progress_error("ERROR : Seed part ignored\n");
    *part = 0;
    return 0;
  }
  list_seed_attributes(*part, part_kind);
  int seed_units = 0;
  report_uf_error("UF_PART_ask_units", UF_PART_ask_units(*part, &seed_units));
  if (ug_diagnostics_on())
    progress_debug("<INFO> - Seed part units = %d, units = %d\n", seed_units, unit_code);
  if (seed_units != unit_code) {
    progress_error("ERROR : Units mis-match between seed part '%s' and expected\n", seed.c_str());
    progress_error("ERROR : Seed part ignored\n");
    s = UF_PART_close(*part, 1, 1);
    if (s != 0) {
      progress_error("ERROR : Error %d in closing seed part '%s' \n", s, seed.c_str());
      error_message_line(s);
    }
    *part = 0;
    return 0;
  }
  // The next instance is taken before the current one goes.
  for (tag_t inst = UF_ASSEM_cycle_inst_of_part(*part, 0); inst != 0;) {
    const tag_t next = UF_ASSEM_cycle_inst_of_part(*part, inst);
    UF_ASSEM_remove_instance(inst);
    inst = next;
  }
  s = UF_PART_save_as(file_name.c_str());
  if (s != 0) {
    screen_message("Error in saving seed part '%s' as '%s' - return code %d\n", seed.c_str(),
                   file_name.c_str(), s);
    message_to_screen_and_log(s);
    return -1;
  }
  progress_write("<INFO> - seed part '%s' successfully saved as '%s'\n", seed.c_str(),
                 file_name.c_str());
  int colour = 0, font = 0, width = 0;
  if (report_uf_error("UF_OBJ_ask_def_cre_settings", UF_OBJ_ask_def_cre_settings(&colour, &font, &width)) == 0 &&
      ug_diagnostics_on()) {
    progress_debug("<INFO> - Seed part default obj create settings :\n");
    progress_debug("<INFO> -      Colour = %d\n", colour);
    progress_debug("<INFO> -   Line Font = %d\n", font);
    progress_debug("<INFO> -      Width  = %d\n", width);
  }
  if (env_or_null("QV_DEL_SEED_DWGS") && read_options.kwq) delete_seed_drawings();
  s = UF_PART_save();
  if (s != 0) {
    screen_message("Error in save of part for NX - return code %d\n", s);
    message_to_screen_and_log(s);
    return -1;
  }
  return 1;
}

// "ERROR : Error %d in <what> in Unigraphics system" and NX's message; -1.
int nx_step_failed(const char* format, int status) {
  progress_error(format, status);
  error_message_line(status);
  return -1;
}

}  // namespace

int init_nx_session_ug(int* status) {
  *status = -1;
  UF_MISC_set_program_name(kProgramMarker);
  if (UF_is_initialized() != 1) {
    const int s = UF_initialize();
    if (s != 0) {
      char message[NXK_TEXT_BUFSIZE];
      if (UF_get_fail_message(s, message) == 0)
        progress_error("Initialization failed because %s\n", message);
      else
        progress_error("Initialization failed for unknown reason %d\n", s);
    }
  }
  if (UF_is_initialized() != 1) {
    progress_error("Error initialising the UG system\n");
    return -1;
  }
  char* release = nullptr;
  if (UF_get_release(&release) == 0) {
    progress_info("Unigraphics release %s\n", release ? release : "");
    UF_free(release);
  }
  if (progress_log.debug) {
    char* syslog = nullptr;
    if (report_uf_error("UF_ask_syslog_filename", UF_ask_syslog_filename(&syslog)) == 0)
      progress_debug("INFO : NX syslog '%s'\n", syslog ? syslog : "");
    UF_free(syslog);
  }
  if (ps_bridge_options.nocheck == 0) {
    const int param = kSelfIntersectionParam, on = 1;
    const double real = 0.0;
    int ifail = 0;
    SEINTP(&param, &on, &real, &ifail);
    if (ifail != 0) progress_error("Error %d in default setting for self-itersection checks\n", ifail);
  }
  *status = 0;
  return 0;
}

int set_load_options_ug() {
  std::string file;
  if (const char* v = std::getenv("UGII_LOAD_OPTIONS")) {
    file = v;
  } else if (regular_file("load_options.def")) {
    file = "load_options.def";
  }
  if (!file.empty()) {
    progress_info("INFO: Reading load options file '%s'\n", file.c_str());
    const int s = UF_ASSEM_restore_load_options(file.c_str());
    if (s == NXK_LOAD_OPTIONS_MISSING) {
      progress_error("Warning - The LOAD OPTIONS file %s does not exist\n", file.c_str());
    } else if (s == NXK_LOAD_OPTIONS_INVALID) {
      progress_error("Error - The LOAD OPTIONS file %s is invalid\n", file.c_str());
    } else if (s != 0) {
      char message[NXK_TEXT_BUFSIZE];
      if (UF_get_fail_message(s, message) != 0) message[0] = '\0';
      progress_error("Error %d restoring load options - %s\n", s, message);
    }
  }
  nx_assem_options options;
  int s = report_uf_error("UF_ASSEM_ask_assem_options", UF_ASSEM_ask_assem_options(&options));
  if (s != 0) return s;
  if (ug_diagnostics_on()) {
    progress_debug("<ASSY_OPT> - assem_options.load_components = %d\n", options.load_components);
    progress_debug("<ASSY_OPT> - assem_options.load_fully = %d\n", options.load_fully);
    progress_debug("<ASSY_OPT> - assem_options.load_wave_data = %d\n", options.load_wave_data);
  }
  bool changed = false;
  for (int* member : {&options.load_components, &options.load_fully, &options.load_wave_data}) {
    if (*member != 0) {
      *member = 0;
      changed = true;
    }
  }
  if (!changed) return 0;
  s = report_uf_error("UF_ASSEM_set_assem_options", UF_ASSEM_set_assem_options(&options));
  if (s == 0) progress_info("INFO: UG load options have been changed to support 'assy_close' option\n");
  return s;
}

int open_target_part_ug(const char* name, int part_kind, int units, bool assembly_seed,
                        tag_t* part, bool work_file) {
  *part = 0;
  const std::string given = name ? name : "";
  std::string file_name = given;
  if (!ends_with_prt(file_name)) {
    file_name += ".prt";
    if (ug_diagnostics_on()) progress_debug("INFO : File name '%s'\n", file_name.c_str());
  }

  const double factor = run_options.units_factor;
  int unit_code;
  double target_tolerance;
  if (units == UF_PART_english || std::fabs(factor - 25.4) <= 0.01) {
    unit_code = UF_PART_english;
    target_tolerance = kEnglishTolerance;
  } else if (units == UF_PART_metric || std::fabs(factor - 1.0) <= 0.01) {
    unit_code = UF_PART_metric;
    target_tolerance = kMetricTolerance;
  } else {
    screen_message("Error in part units - only Metric or English supported by NX\n");
    progress_error("ERROR : Error in part units - only Metric or English supported by NX\n");
    return -1;
  }

  if (accessible(file_name))
    progress_warn("WARNING : Deleting Existing NX part file %s \n", file_name.c_str());
  // An earlier file is only set aside, or (work_file) left alone while the part is written
  // beside it: a run that fails gets it back.
  std::string work = file_name;
  if (work_file) {
    work = work_part_name_ug(file_name);
    if (work.empty()) {
      progress_error("ERROR : Error in Deleting Existing NX part file %s \n", file_name.c_str());
      run_status.write_status = 1;
      return -1;
    }
  } else if (free_target_part_name_ug(file_name) != 0) {
    progress_error("ERROR : Error in Deleting Existing NX part file %s \n", file_name.c_str());
    run_status.write_status = 1;
  }

  int done = 0;
  const std::string seed_name = chosen_seed(part_kind, assembly_seed);
  if (!seed_name.empty()) {
    const std::string seed = usable_seed(seed_name);
    if (!seed.empty()) done = target_from_seed(seed, work, part_kind, unit_code, part);
    if (done < 0) return -1;
  }
  if (done == 0) {
    int s = UF_PART_new(work.c_str(), unit_code, part);
    if (s != 0) {
      screen_message("Error in creation of new part (%s) for NX - return code %d\n",
                     file_name.c_str(), s);
      message_to_screen_and_log(s);
      return -1;
    }
    s = UF_PART_save();
    if (s != 0) {
      screen_message("Error in save of new part for NX - return code %d\n", s);
      message_to_screen_and_log(s);
      return -1;
    }
  }

  int s = UF_PART_close(*part, 1, 1);
  if (s != 0) return nx_step_failed("ERROR : Error %d in closing a new part in Unigraphics system\n", s);
  *part = 0;
  nx_load_status load;
  s = UF_PART_open(work.c_str(), part, &load);
  if (s != 0)
    return nx_step_failed("ERROR : Error %d in re-opening a new part in Unigraphics system\n", s);
  progress_write("INFO : Part %s successfully opened - Part tag %d \n", file_name.c_str(), *part);

  nx_disp_params params;
  s = UF_DISP_ask_system_parameters(&params);
  if (s != 0)
    return nx_step_failed("ERROR : Error %d in asking system parameters in Unigraphics system\n", s);
  if (params.fit_mode == kFitModeFrom) {
    params.fit_mode = kFitModeTo;
    s = UF_DISP_set_system_parameters(&params);
    if (s != 0)
      return nx_step_failed("ERROR : Error %d in setting system parameters in Unigraphics system\n", s);
  }

  double tolerance = 0.0;
  s = report_uf_error("UF_MODL_ask_distance_tolerance", UF_MODL_ask_distance_tolerance(&tolerance));
  if (s == 0) {
    ug_write_state.saved_distance_tolerance = tolerance;
    if (tolerance > target_tolerance) {
      s = UF_MODL_set_distance_tolerance(target_tolerance);
      if (s != 0)
        return nx_step_failed("ERROR : Error %d in setting distance tolerance in Unigraphics system\n", s);
    }
  }
  return 0;
}

int find_part_in_search_path_ug(const char* name, std::string* path) {
  const std::string given = name ? name : "";
  if (!ug_write_state.search_paths_built) {
    ug_write_state.search_paths_built = 1;
    search_path_list list;
    if (get_search_paths("QV_UG_SEARCH_PATH", list) > 0) ug_write_state.search_paths = list.paths;
  }
  std::vector<char> buffer(given.begin(), given.end());
  buffer.push_back('\0');
  char* folder = nullptr;
  char* base = nullptr;
  char* extension = nullptr;
  const bool split = !given.empty() && split_file_path(buffer.data(), &folder, &base, &extension) == 0;
  const std::string base_text = split && base ? base : "";
  const std::string ext_text = split && extension ? extension : "";
  if (split) {
    for (const std::string& dir : ug_write_state.search_paths) {
      std::string candidate = dir;
      if (!candidate.empty() && candidate.back() != '/' && candidate.back() != '\\') candidate += '/';
      candidate += base_text;
      if (!ext_text.empty()) candidate += "." + ext_text;
      if (regular_file(candidate)) {
        *path = candidate;
        return 1;
      }
    }
  }
  if (!ug_write_state.search_paths.empty()) {
    progress_debug("INFO : Cannot find Unigraphics Part %s.%s in Search Path\n", base_text.c_str(),
                   ext_text.c_str());
    progress_debug("        Looking in Current directory\n");
  }
  *path = given;
  return regular_file(given) ? 1 : 0;
}
