// The 3D PDF export of the loaded part: one strictly ordered run from the panel to the
// merged progress file.

#include "programs/pellow/actions/export_3dpdf.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/child_process.h"
#include "framework/file_utils.h"
#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf_session.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "programs/pellow/option_list.h"
#include "programs/pellow/pdf_panel_options.h"
#include "programs/pellow/run_headers.h"
#include "programs/pellow/session_files.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"

int remembered_pdf_panel_value = -1;

namespace {

constexpr const char* kTitle = "Translation Error";
constexpr const char* kPanelCache = "merrowConf.txt";
constexpr const char* kOutDirCache = "nx_outDir.txt";
// The panel reads the leg name of this release whatever NX runs: the installation keeps
// its configurations under it.
constexpr const char* kPanelRelease = "NX2506";
constexpr const char* kTarget = "3DPDF";

using ufsta_fn = void (*)(char* path, int* result, int length);

void debug_line(const char* fmt, ...) CAD_PRINTF(1, 2);
void debug_line(const char* fmt, ...) {
  FILE* f = session_debug_file.handle;
  if (!f) return;
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(f, fmt, ap);
  va_end(ap);
  std::fflush(f);
}

void debug_list(const char* what, const std::vector<std::string>& items) {
  if (!session_debug_file.handle) return;
  debug_line("<DEBUG> - %s (%zu items)\n", what, items.size());
  for (size_t i = 0; i < items.size(); ++i) debug_line("<DEBUG> -   [%zu] '%s'\n", i, items[i].c_str());
}

// A failure: its line in the debug file and in an error dialog.
void error_dialog(const std::string& line) {
  debug_line("<ERROR> - %s\n", line.c_str());
  show_message_dialog(kTitle, 0, 1, line.c_str());
}

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool is_folder(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return !path.empty() && ::stat(path.c_str(), &st) == 0;
}

std::string with_separator(std::string folder) {
  if (!folder.empty() && !is_separator(folder.back())) folder += '/';
  return folder;
}

std::string without_separator(std::string folder) {
  if (!folder.empty() && is_separator(folder.back())) folder.pop_back();
  return folder;
}

std::string env_text(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// A fresh "qv_" name in the temporary folder, owner only; the file the name reserved is
// removed, so that the run script's child makes it.
std::string unique_temp_name(const std::string& temp) {
  std::string name = temp + "qv_XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return temp + "qv_" + std::to_string(::getpid());
  ::close(fd);
  std::remove(name.c_str());
  return name;
}

// The release folder of the panel plug-ins, "" when NX names none.
std::string release_folder() {
  char* value = nullptr;
  if (UF_translate_variable("NX_COMPATIBLE_BASE_RELEASE_VERSION", &value) == 0 && value && *value)
    return std::string("v") + value;
  value = nullptr;
  if (UF_translate_variable("UGII_VERSION", &value) == 0 && value && *value) return value;
  return "";
}

// Runs a child through the run script and reports its exit code.
int run_script_child(const std::vector<std::string>& args, bool debug) {
  debug_list("Command", args);
  const int code = debug ? run_child_process(args) : run_converter(args);
  report_run_script_error(code);
  return code;
}

// Opens a file of the run for writing, emptied, owner only, never through a link.
FILE* open_run_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

std::vector<char*> argv_of(std::vector<std::string>& items) {
  std::vector<char*> argv;
  argv.reserve(items.size() + 1);
  for (std::string& s : items) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

void write_progress_text(const char* text) {
  if (progress_log.file) std::fputs(text, progress_log.file);
}

// A run that ends early in debug mode still has its progress file open: NX keeps the
// library loaded, so the file would stay open for the rest of the session.
struct progress_file_closer {
  progress_file_closer() = default;
  progress_file_closer(const progress_file_closer&) = delete;
  progress_file_closer& operator=(const progress_file_closer&) = delete;
  ~progress_file_closer() {
    if (progress_log.file) close_progress_file();
  }
};

}  // namespace

int export_loaded_3dpdf(const char* command, int source_code, int write_leg_code,
                        const char* part_name) {
  const progress_file_closer closer;
  const bool debug = open_session_debug_file() != 1;
  debug_line("<DEBUG> - export_loaded_3dpdf command '%s' source %d write leg %d part '%s'\n",
             command ? command : "", source_code, write_leg_code, part_name ? part_name : "");
  nx_read_options.interactive = 1;
  pellow_run.part_name = part_name ? part_name : "";
  std::string temp;
  get_temp_dir(temp);
  temp = with_separator(temp);

  const std::string inst = with_separator(env_text("QV_INST"));
  const std::string run_script = inst + "bin/wendrill.cmd";
  if (!exists(run_script)) {
    error_dialog("Error - File '" + run_script + "' does not exist - check your install");
    return -1;
  }

  const std::string config_args_file = unique_temp_name(temp);
  const std::string listing_file = unique_temp_name(temp);

  std::string out_dir, base;
  get_output_dir_spec(pellow_run.part_name.c_str(), out_dir, base);
  if (out_dir.empty() || !is_folder(without_separator(out_dir))) {
    error_dialog("Error - outdir '" + without_separator(out_dir) + "' does not exist");
    return -1;
  }
  out_dir = with_separator(out_dir);

  std::string cached;
  if (remembered_pdf_panel_value == -1 && read_cache_file(kPanelCache, cached) == 0)
    remembered_pdf_panel_value = std::atoi(cached.c_str());

  const bool database_base = !base.empty() && (base[0] == '%' || base[0] == '@');
  std::string progress_file = out_dir + (database_base ? std::string("qvcprogress5a") : base) + ".log";

  if (debug) {
    progress_log.debug = 1;
    progress_log.name = progress_file;
    if (open_progress_file() != 0) {
      out_dir = temp;
      progress_file = temp + base + ".diags";
      progress_log.name = progress_file;
      if (open_progress_file() != 0) {
        error_dialog("Error - Unable to open progress file " + progress_file);
        return 101;
      }
    }
  }

  reset_options_ug4x();
  nx_read_options.views_hide_child_nodes = 2;
  nx_read_options.interactive = 1;
  progress_log.debug = debug ? 1 : 0;

  const std::string release = release_folder();
  const std::string plugin =
      inst + "ugmenus/" + release + "/ug_customisations/application/brellpdf.dll";
  const bool panel_available = !inst.empty() && !release.empty() && exists(plugin);

  const std::string panel_options = temp + "UGNX_export_options0.txt";
  const std::string load_options = temp + "UGNX_export_loadOptions0.txt";
  FILE* load = open_run_file(load_options);
  if (!load) {
    progress_error("Error writing to GUI load_options_file = '%s'\n", load_options.c_str());
    error_dialog("Error - writing to GUI load_options_file '" + load_options + "'");
    return -1;
  }
  if (!panel_available) {
    std::fclose(load);
    error_dialog("Invalid installation - NO dialog panel found - contact Corvane\n");
    return -1;
  }

  std::string publish = env_text("QV_3DPDF_PUBLISH_DIR");
  if (publish.empty()) publish = inst + "data/publish_3dpdf";
  publish = without_separator(publish);
  if (!is_folder(publish)) {
    std::fclose(load);
    error_dialog("<ERROR> - Publish dir '" + publish +
                 "' does not exist (check env QV_3DPDF_PUBLISH_DIR)");
    return 1;
  }
  publish += '/';
  const std::string manifest = publish + "defaultManifest.xml";
  if (!exists(manifest)) progress_error("Default publish file '%s' does not exist\n", manifest.c_str());

  // Never unloaded: NX keeps the panel for the session.
  void* library = ::dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  const ufsta_fn ufsta = library ? reinterpret_cast<ufsta_fn>(::dlsym(library, "ufsta")) : nullptr;
  if (!ufsta) {
    std::fclose(load);
    if (!library) debug_line("<ERROR> - %s\n", ::dlerror());
    error_dialog("Error invoking 3DPDF Dialog Input panel - contact Corvane\n");
    return 1;
  }

  const std::string panel_leg_name = std::string(kPanelRelease) + "_" + kTarget;
  const int listed = run_script_child({run_script, panel_leg_name, "-l", listing_file}, debug);
  if (listed != 0 || !exists(listing_file))
    error_dialog("Warning - Listing available configurations - default args will be used");

  const std::string lines[7] = {out_dir,        panel_options, publish,
                                panel_leg_name, run_script,    listing_file,
                                std::to_string(remembered_pdf_panel_value)};
  bool written = true;
  for (const std::string& line : lines)
    written = std::fprintf(load, "%s\n", line.c_str()) >= 0 && written;
  written = std::fclose(load) == 0 && written;
  if (!written) {
    progress_error("Error writing to GUI load_options_file = '%s'\n", load_options.c_str());
    error_dialog("Error - writing to GUI load_options_file '" + load_options + "'");
    return -1;
  }

  std::vector<char> path_copy(load_options.size() + 5, '\0');
  std::memcpy(path_copy.data(), load_options.data(), load_options.size());
  int panel_result = 0;
  ufsta(path_copy.data(), &panel_result, static_cast<int>(load_options.size()));
  if (panel_result != 0) {
    const std::string text =
        panel_return_message(panel_result, panel_options.c_str(), load_options.c_str());
    debug_line("<ERROR> - panel returned %d\n", panel_result);
    if (!text.empty()) show_message_dialog(kTitle, 0, 1, text.c_str());
    return panel_result;
  }

  pdf_panel_lines panel;
  if (exists(panel_options) && read_pdf_panel_lines(panel_options.c_str(), panel) == 0) {
    if (panel.has_progress_file) progress_file = panel.progress_file;
    if (panel.has_value && panel.value != remembered_pdf_panel_value) {
      remembered_pdf_panel_value = panel.value;
      write_cache_file(kPanelCache, panel.value_line);
    }
  }

  bool use_config_args = false;
  if (panel.has_config && names_pdf_config(panel.config)) {
    const int made =
        run_script_child({run_script, "-a", panel.config, "-o", config_args_file}, debug);
    use_config_args = made == 0 && exists(config_args_file);
    if (!use_config_args)
      error_dialog("Warning - config '" + panel.config +
                   "' not processed - default translator args used");
  }
  if (use_config_args) {
    const int appended = append_option_list(panel_options.c_str(), config_args_file.c_str());
    if (appended != 0) debug_line("<ERROR> - append_option_list gave %d\n", appended);
  }
  std::remove(config_args_file.c_str());
  std::remove(listing_file.c_str());

  if (conv_java_options_to_qvifile2(panel_options.c_str()) != 0) {
    progress_error("Error - processing Brundell panels\n");
    error_dialog("Error - processing Brundell panels");
    return 1;
  }

  const std::string out_env = env_text("QV_OUT_DIR");
  if (!out_env.empty() && out_env != out_dir) write_cache_file(kOutDirCache, out_env);

  const std::string child_progress = progress_file + "2";

  std::string write_script;
  if (locate_run_script(write_script) != 0) {
    std::remove(panel_options.c_str());
    std::remove(load_options.c_str());
    error_dialog("Brundell run script not found");
    return 1;
  }

  std::vector<std::string> args;
  {
    std::string a0, a1 = "qv_ifile", a2 = panel_options;
    char* list[] = {a0.data(), a1.data(), a2.data(), nullptr};
    const int expanded = expand_options_list(3, list, 1, 1, args);
    // The write leg needs the part and the output (items 1 and 2) besides the program slot.
    if (expanded != 0 || args.size() < 4) {
      if (expanded == 0) debug_line("<ERROR> - %zu arguments, no part and output\n", args.size() - 1);
      error_dialog("Error: processing config file " + panel_options);
      return 1;
    }
    args.erase(args.begin());
  }
  unquote_pdf_arguments(args);
  debug_list("Argument list", args);
  std::vector<std::string> header = make_pdf_header_list(args, child_progress);
  debug_list("Header list", header);

  if (progress_log.debug && progress_log.file) close_progress_file();
  progress_log.name = progress_file;
  if (open_progress_file() != 0) {
    error_dialog("Progress file specified " + progress_file + " cannot be opened");
    return 1;
  }
  close_progress_file();

  {
    // The 3D PDF leg reads the NX reader's keywords as mavrin does.
    std::vector<std::string> parsed = args;
    std::vector<char*> argv = argv_of(parsed);
    std::string mask;
    parse_options_ug4x(static_cast<int>(parsed.size()), argv.data(), mask);
    if (open_progress_file() != 0) {
      error_dialog("Progress file specified " + progress_log.name + " cannot be opened");
      return 1;
    }
    std::vector<char*> header_argv = argv_of(header);
    print_3dpdf_header(header_argv.data(), pellow_run.version.c_str());
    read_mask_file(mask);
    print_options_ug4x(mask);
  }

  nx_read_options.internal = 1;
  nx_read_options.interactive = 1;
  const std::string gco_file = args[2] + ".gco";
  if (progress_log.xml) write_progress_text("<qv_wrap_read_leg Name=\"UG\">\n");
  progress_begin_read_leg("UG", pellow_run.version.c_str());
  std::remove(gco_file.c_str());
  if (debug) run_options.quiet = 0;
  run_status.read_status = 0;
  const int debug_switch = progress_log.debug;
  const int leg = run_in_undo_mark(args[1].c_str(), gco_file.c_str(), pellow_run.version.c_str());
  const int read_status = run_status.read_status;
  progress_log.debug = debug_switch;
  if (progress_log.xml) write_progress_text("</qv_wrap_read_leg>\n");
  if (progress_log.file) std::fflush(progress_log.file);
  if (leg != 0 || !exists(gco_file)) {
    // A leg that failed (an exception, a part not restored) is a read failure even when it
    // left a file.
    if (leg != 0) debug_line("<ERROR> - read leg gave %d\n", leg);
    std::remove(gco_file.c_str());
    close_progress_file();
    error_dialog("Error - NX read failure - program terminating");
    return 1;
  }

  pdf_write_leg_settings settings;
  settings.run_script = write_script;
  settings.write_leg_name = pellow_run.write_leg_name.empty() ? std::string("GCO_") + kTarget
                                                              : pellow_run.write_leg_name;
  settings.gco_file = gco_file;
  settings.child_progress = child_progress;
  settings.debug_switch = progress_log.debug;
  settings.xml = progress_log.xml;
  settings.hide_child_nodes = nx_read_options.views_hide_child_nodes;
  settings.sub_assy_colours = std::getenv("QV_SUB_ASSY_COLOURS") ? 1 : 0;
  const std::vector<std::string> write_leg = make_pdf_write_vector(args, settings);
  const output_stamp before = stamp_output(args[2]);
  const int code = run_script_child(write_leg, debug);

  merge_child_progress_file(child_progress.c_str(), write_leg_code);
  close_progress_file();

  std::remove(panel_options.c_str());
  std::remove(load_options.c_str());
  std::remove(child_progress.c_str());
  if (!std::getenv("QVC_RETAIN_GCO")) std::remove(gco_file.c_str());
  if (code != 0) return code < 0 ? code : -code;
  // A write leg that ended well but left no file of its own has failed all the same; an
  // earlier run's file stays.
  if (!written_since(before, args[2])) {
    error_dialog("Error - output '" + args[2] + "' was not written");
    return 1;
  }
  // What the read leg lost is missing from the PDF too.
  return read_status;
}
