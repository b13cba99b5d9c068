// The extended-reality upload of the loaded part: panel, option parse, the read leg inside
// the session in upload mode 2.

#include "programs/pellow/actions/upload_xr.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/file_utils.h"
#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/progress_env_options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "programs/pellow/session_files.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"
#include "programs/quillon/quillon.h"

extern char** environ;

namespace {

constexpr const char* kVersion = "28.1.001";
constexpr const char* kTranslationError = "Translation Error";
constexpr const char* kUploadError = "Upload Error";
constexpr const char* kInternalPrefix = "QV_INTERNAL_";
// The base of the run's progress and GCO files when the part's is a database specification.
constexpr const char* kManagedProgressBase = "qvcprogress5a";
constexpr const char* kManagedGcoBase = "QZV_out";
constexpr int kHideChildNodesAuto = 2;
constexpr int kDialogInformation = 2;

using ufsta_fn = void (*)(char* path, int* result, int length);

// The TDP folder notice is shown once per NX session.
bool tdp_notice_shown = false;

bool is_separator(char c) { return c == '/' || c == '\\'; }

std::string with_separator(std::string folder) {
  if (folder.empty() || !is_separator(folder.back())) folder += '/';
  return folder;
}

std::string without_separator(std::string folder) {
  if (folder.size() > 1 && is_separator(folder.back())) folder.pop_back();
  return folder;
}

bool managed_base(const std::string& base) {
  return !base.empty() && (base[0] == '%' || base[0] == '@');
}

// The debug setting: the first of the variables that turn debug mode on.
const char* debug_setting() {
  for (const char* name : {"QVL_DEBUG", "QVC_DEBUG", "QV_DEBUG"})
    if (const char* v = std::getenv(name)) return v;
  return nullptr;
}

void debug_line(const char* tag, const std::string& text) {
  if (!session_debug_file.handle) return;
  std::fprintf(session_debug_file.handle, "%s - %s\n", tag, text.c_str());
  std::fflush(session_debug_file.handle);
}

// The failure dialog of one line (error type), its line in the debug file, and the result.
int fail(const char* title, int result, const std::string& line) {
  debug_line("<ERROR>", line);
  show_message_dialog(title, UF_UI_MESSAGE_ERROR, 1, line.c_str());
  return result;
}

// The temporary folder: the first of the variables that is set, even to nothing.
bool temp_folder_value(std::string& folder) {
  for (const char* name : {"QVC_TEMP_DIR", "QV_TEMP_DIR", "QV_TMP_DIR", "TEMP", "TMP"})
    if (const char* v = std::getenv(name)) {
      folder = v;
      return !folder.empty();
    }
  return false;
}

// The panel's folder name of the running NX release, "" when NX gives none.
std::string release_folder_name() {
  char* value = nullptr;
  if (UF_translate_variable("NX_COMPATIBLE_BASE_RELEASE_VERSION", &value) == 0 && value && *value)
    return std::string("v") + value;
  value = nullptr;
  if (UF_translate_variable("UGII_VERSION", &value) == 0 && value) return value;
  return "";
}

int cache_integer(const char* name) {
  std::string text;
  if (read_cache_file(name, text) != 0) return 0;
  return std::atoi(text.c_str());
}

// The upload settings the panel put into the environment go on every way out once the panel
// has run, whether or not the upload took them: a later child must not inherit the password.
struct internal_variables_guard {
  ~internal_variables_guard() {
    std::vector<std::string> names;
    for (char** e = environ; e && *e; ++e)
      if (std::strncmp(*e, kInternalPrefix, std::strlen(kInternalPrefix)) == 0) {
        const char* eq = std::strchr(*e, '=');
        names.emplace_back(*e, eq ? static_cast<size_t>(eq - *e) : std::strlen(*e));
      }
    for (const std::string& name : names) unsetenv(name.c_str());
  }
};

// The option reset clears the upload mode; the entry reads it afterwards to word the
// summary, so it is given back on every way out.
struct upload_mode_guard {
  int mode;
  ~upload_mode_guard() { nx_read_options.upload_tdp = mode; }
};

// The run log is closed on every way out; the next action opens its own.
struct progress_file_guard {
  ~progress_file_guard() { close_progress_file(); }
};

struct file_closer {
  FILE* f = nullptr;
  ~file_closer() {
    if (f) std::fclose(f);
  }
};

// Opens the fixed-name exchange file for writing, emptied; never through a link put in its
// place in the shared temporary folder.
FILE* open_exchange_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w");
  if (!f) ::close(fd);
  return f;
}

// Items 1 on lose one double quote at both ends when longer than two characters.
void unquote_items(std::vector<std::string>& items) {
  for (size_t i = 1; i < items.size(); ++i) {
    std::string& s = items[i];
    if (s.size() > 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  }
}

std::vector<char*> argv_of(std::vector<std::string>& items) {
  std::vector<char*> argv;
  for (std::string& s : items) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  std::error_code ec;
  return std::filesystem::equivalent(a, b, ec) && !ec;
}

}  // namespace

void reset_upload_xr_session() { tdp_notice_shown = false; }

int upload_loaded_xr(const char* command, int source_code, int write_leg_code,
                     const char* part_name) {
  const std::string part = part_name ? part_name : "";
  const char* setting = debug_setting();
  const bool debug = setting != nullptr;
  debug_line("<DEBUG>", std::string("upload_loaded_xr '") + (command ? command : "") + "' source " +
                            std::to_string(source_code) + " write leg " +
                            std::to_string(write_leg_code) + " part '" + part + "'");
  progress_file_guard close_log;

  const int tdp_mode = nx_read_options.upload_tdp;
  const upload_mode_guard keep_mode{tdp_mode};
  nx_read_options.interactive = 1;
  const char* inst_value = std::getenv("QV_INST");
  const std::string inst = inst_value && *inst_value ? with_separator(inst_value) : "";

  std::string temp;
  if (!temp_folder_value(temp))
    return fail(kTranslationError, 1,
                "No temp directory found - please set QVC_TEMP_DIR in '" + inst + "qv_env.bat'");
  temp = without_separator(temp);
  if (!util_is_directory(temp.c_str())) qv_create_dir(temp.c_str());
  if (!util_is_directory(temp.c_str())) {
    const std::string l1 = "Temp directory '" + temp + "' not found and could not be created";
    const std::string l2 = "Please create this directory or set QVC_TEMP_DIR in '" + inst + "qv_env.bat'";
    debug_line("<ERROR>", l1);
    show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 2, l1.c_str(), l2.c_str());
    return 1;
  }
  temp = with_separator(temp);

  std::string out_folder, base;
  get_output_dir_spec(part.c_str(), out_folder, base);
  const std::string out_cut = without_separator(out_folder);
  if (out_cut.empty() || !util_is_directory(out_cut.c_str()))
    return fail(kTranslationError, 1, "Error: output directory '" + out_cut + "' does not exist");
  out_folder = with_separator(out_cut);

  const int conf = cache_integer("nx_qzvConf.txt");
  const int proj = cache_integer("nx_qzvProj.txt");
  std::string log_dir;
  if (read_cache_file("nx_qzvLogDir.txt", log_dir) != 0) log_dir.clear();

  const bool managed = managed_base(base);
  const std::string progress_base = managed ? kManagedProgressBase : base;
  progress_log.name = out_folder + progress_base + ".log";
  if (progress_log.debug && open_progress_file() != 0) {
    std::string t;
    get_temp_dir(t);
    out_folder = with_separator(t);
    progress_log.name = out_folder + progress_base + ".diags";
    if (open_progress_file() != 0)
      return fail(kTranslationError, 101, "Error: unable to open progress file");
  }

  reset_options_ug4x();
  nx_read_options.views_hide_child_nodes = kHideChildNodesAuto;
  if (debug) {
    progress_log.debug = 1;
    if (std::atoi(setting) == 2) ug_read_state.trace = 1;
  }

  std::string plugin;
  const std::string release = release_folder_name();
  if (!inst.empty() && !release.empty()) {
    plugin = inst + "ugmenus/" + release + "/ug_customisations/application/brellqzv.dll";
    if (util_file_exists(plugin.c_str()) != 1)
      return fail(kUploadError, -1, "Invalid installation - no dialog panel found. Contact Corvane.");
  }

  const std::string panel_options = temp + "UGNX_QZV_options0.txt";
  const std::string load_options = temp + "UGNX_export_loadOptions0.txt";
  auto load_options_error = [&load_options]() {
    progress_error("Error writing to GUI load_options_file = '%s'\n", load_options.c_str());
    return fail(kTranslationError, -1, "Error - writing to GUI loadOptions_file '" + load_options + "'");
  };
  file_closer lo{open_exchange_file(load_options)};
  if (!lo.f) return load_options_error();

  // The library stays loaded for the session.
  void* library = plugin.empty() ? nullptr : dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  ufsta_fn ufsta = library ? reinterpret_cast<ufsta_fn>(dlsym(library, "ufsta")) : nullptr;
  if (!ufsta) return fail(kUploadError, 1, "Error invoking QZV Dialog Input panel - contact Corvane\n");

  std::fprintf(lo.f, "%s\n%s\n%d\n%d\n", out_folder.c_str(), panel_options.c_str(), conf, proj);
  if (!log_dir.empty()) std::fprintf(lo.f, "%s\n", log_dir.c_str());
  const bool written = std::ferror(lo.f) == 0;
  const bool closed = std::fclose(lo.f) == 0;
  lo.f = nullptr;
  if (!written || !closed) return load_options_error();

  internal_variables_guard clear_upload_settings;
  std::vector<char> path(load_options.size() + 5, '\0');
  std::memcpy(path.data(), load_options.data(), load_options.size());
  int code = 0;
  ufsta(path.data(), &code, static_cast<int>(load_options.size()));
  if (code != 0) {
    const std::string text = panel_return_message(code, panel_options.c_str(), load_options.c_str());
    if (!text.empty()) fail(kUploadError, code, text);
    return code;
  }

  if (const char* dir = std::getenv("QV_INTERNAL_LOG_DIR")) {
    const std::string current = progress_log.name;
    const size_t cut = current.find_last_of("/\\");
    const std::string file = cut == std::string::npos ? "" : current.substr(cut + 1);
    const std::string moved = with_separator(dir) + file;
    if (!same_file(moved, current) && util_file_exists(current.c_str()) == 1) {
      close_progress_file();
      std::remove(current.c_str());
    }
    progress_log.name = moved;
  }

  if (open_progress_file() != 0)
    return fail(kUploadError, 1, "Progress file '" + progress_log.name + "' cannot be opened");
  close_progress_file();

  if (!tdp_notice_shown) {
    tdp_notice_shown = true;
    const char* scratch = std::getenv("QV_TDP_SCRATCH_DIR");
    const std::string tdp = scratch ? std::string(scratch) : temp + "Corvane_TDP";
    const std::string l1 = "Current TDP upload directory: " + tdp;
    show_message_dialog("Information", kDialogInformation, 2, l1.c_str(),
                        "You can change this by setting env QV_TDP_SCRATCH_DIR");
  }

  std::vector<std::string> args = {"quillon", part, temp, "upload_TDP"};
  unquote_items(args);
  std::vector<std::string> header = {"quillon", part, temp, progress_log.name};
  const char* version = translator_version.empty() ? kVersion : translator_version.c_str();
  {
    std::vector<char*> argv = argv_of(args);
    std::string mask_file;
    read_progress_env_options(static_cast<int>(args.size()), argv.data(), mask_file, quillon_front_end);
    open_progress_file();
    std::vector<char*> header_argv = argv_of(header);
    print_nx_read_header(header_argv.data(), version);
    // The parse reset the mode, and its upload_TDP would have the reader upload by itself.
    nx_read_options.upload_tdp = tdp_mode;
    read_mask_file(mask_file);
    print_options_ug4x(mask_file);
  }

  nx_read_options.internal = 1;
  nx_read_options.interactive = 1;
  const std::string gco = temp + (managed ? std::string(kManagedGcoBase) : base) + ".vwr";

  if (debug) run_options.quiet = 0;
  const bool xml = progress_log.xml != 0;
  if (xml && progress_log.file) std::fputs("<qv_wrap_read_leg Name=\"UG\">\n", progress_log.file);
  progress_begin_read_leg("UG", version);
  run_status.read_status = 0;
  const int debug_switch = progress_log.debug;
  const int leg = run_in_undo_mark(part.c_str(), gco.c_str(), version);
  progress_log.debug = debug ? debug_switch : 0;
  if (xml && progress_log.file) std::fputs("</qv_wrap_read_leg>\n", progress_log.file);
  if (progress_log.file) std::fflush(progress_log.file);

  // A failed staging, upload or undo is no success, whatever the read gave.
  int result = -5;
  if (util_file_exists(gco.c_str()) == 1) {
    result = run_status.read_status;
    if (result == 0 && leg != 0) result = leg;
    if (!std::getenv("QVC_RETAIN_GCO")) std::remove(gco.c_str());
  }
  progress_end();
  return result;
}
