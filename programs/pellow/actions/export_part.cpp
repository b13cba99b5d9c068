// Saved-part exports, the export of the loaded part through a write leg, and the import.

#include "programs/pellow/actions/export_part.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "framework/child_process.h"
#include "framework/file_utils.h"
#include "framework/keyword_mavrin.h"
#include "framework/keyword_tolvane.h"
#include "framework/options.h"
#include "framework/progress_env_options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/dispatch.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "programs/pellow/session_files.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"
#include "programs/quillon/quillon.h"

namespace {

constexpr const char* kVersion = "28.1.001";
constexpr const char* kTranslationError = "Translation Error";
// Stands in as the log's file base when the part's own begins with "%" or "@"; see progress_path.
constexpr const char* kManagedProgressBase = "qvcprogress5a";
constexpr int kHideChildNodesAuto = 2;
// The write-leg code for which the read leg's GCO file is the final output: export_loaded_part
// then runs no child and returns before the script is used.
constexpr int kGcoFileLeg = 97;

using ufsta_fn = void (*)(char* path, int* result, int length);

bool is_separator(char c) { return c == '/' || c == '\\'; }

// An empty folder becomes "/", the root, so an optional folder such as QV_INST is tested for empty
// before it comes here.
std::string with_separator(std::string folder) {
  if (folder.empty() || !is_separator(folder.back())) folder += '/';
  return folder;
}

// Takes off one separator at most, and the size test keeps a bare "/" as it is: "/out/" gives
// "/out", "/" stays "/".
std::string without_separator(std::string folder) {
  if (folder.size() > 1 && is_separator(folder.back())) folder.pop_back();
  return folder;
}

bool managed_base(const std::string& base) {
  return !base.empty() && (base[0] == '%' || base[0] == '@');
}

// A variable that is set counts even when its value is empty, since only the pointer is tested.
bool debug_mode() {
  return std::getenv("QVL_DEBUG") || std::getenv("QVC_DEBUG") || std::getenv("QV_DEBUG");
}

// Does nothing while the session has no debug file. Each line is flushed at once, so it is on disk
// even if NX goes down in the step that follows.
void debug_line(const char* tag, const std::string& text) {
  if (!session_debug_file.handle) return;
  std::fprintf(session_debug_file.handle, "%s - %s\n", tag, text.c_str());
  std::fflush(session_debug_file.handle);
}

// Hands `result` back unchanged, so a caller can log, show the dialog and leave in one return
// statement.
int fail(int result, const std::string& line) {
  debug_line("<ERROR>", line);
  show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 1, line.c_str());
  return result;
}

const char* version_text() {
  return translator_version.empty() ? kVersion : translator_version.c_str();
}

// Runs the run script's words; shown in a console only in debug mode. The exit code, reported.
int run_script(const std::vector<std::string>& words) {
  for (size_t i = 0; i < words.size(); ++i)
    debug_line("<DEBUG>", "arg " + std::to_string(i) + " '" + words[i] + "'");
  const int code = debug_mode() ? run_child_process(words) : run_converter(words);
  // The report on the exit code is made here, so callers only turn a non-zero code into their
  // result and add no dialog of their own.
  report_run_script_error(code);
  return code;
}

// Gives 3 and -3 both as -3, which keeps a child's exit code apart from the positive 1 used for
// failures found here. A negative code is returned untouched, so even the smallest int does not
// overflow.
int minus_abs(int code) { return code < 0 ? code : -code; }

// The output folder and file base of the part; "" folder when the folder does not exist.
bool output_folder(const char* part_path, std::string& folder, std::string& base) {
  get_output_dir_spec(part_path, folder, base);
  const std::string cut = without_separator(folder);
  // The -1 from fail is dropped here; the callers return their own -1 on false. `folder` is then
  // still as get_output_dir_spec gave it, not checked and perhaps without its end separator.
  if (cut.empty() || !util_is_directory(cut.c_str())) {
    fail(-1, "Error - outdir '" + cut + "' does not exist");
    return false;
  }
  // From here on the folder ends in a separator, which lets callers append a file name directly.
  folder = with_separator(cut);
  return true;
}

// Needs a folder that ends in a separator. "/out/" with "gear" gives "/out/gear.log"; with "%gear"
// it gives "/out/qvcprogress5a.log", so such parts share one log per folder.
std::string progress_path(const std::string& folder, const std::string& base) {
  return folder + (managed_base(base) ? std::string(kManagedProgressBase) : base) + ".log";
}

// A translation that left no output of its own has failed, whatever its exit code; an
// earlier run's output stays as it was.
int missing_output(const std::string& output) {
  return fail(1, "Error - output '" + output + "' was not written");
}

// Common path of the three saved-part actions: find the output folder and the run script, run one
// child on the part file and judge it by exit code first, output file second. Nothing is read
// inside the session. A null leg or extension becomes an empty word or suffix.
int saved_export(const char* leg, const char* part_path, const char* extension, bool upload) {
  nx_read_options.interactive = 1;
  const std::string part = part_path ? part_path : "";
  if (part.empty()) return fail(-1, "Error - no part is displayed");
  std::string folder, base;
  if (!output_folder(part.c_str(), folder, base)) return -1;
  std::string script;
  if (locate_run_script(script) != 0) return fail(1, "Brundell run script not found");
  const std::string output = folder + base + (extension ? extension : "");
  std::vector<std::string> words = {script, leg ? leg : "", "-i", part, "-o", output,
                                    "progress_file", progress_path(folder, base)};
  if (upload) words.push_back("upload_TDP");
  // Must be taken before the script runs: it is what tells a file written by this run from one
  // that already lay there.
  const output_stamp before = stamp_output(output);
  const int code = run_script(words);
  if (code != 0) return minus_abs(code);
  // The upload's output name is its package's staging: nothing made there, no package.
  if (!written_since(before, output)) return missing_output(output);
  return 0;
}

// The exchange files in the shared temporary folder are written for their owner only and
// never through a link put in their place.
FILE* open_exchange_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  FILE* f = ::fdopen(fd, "w");
  // When fdopen fails nothing else owns the descriptor, so it is closed here; on success the
  // caller's fclose closes both.
  if (!f) ::close(fd);
  return f;
}

bool write_lines(const std::string& path, const std::vector<std::string>& lines) {
  FILE* f = open_exchange_file(path);
  if (!f) return false;
  for (const std::string& line : lines) std::fprintf(f, "%s\n", line.c_str());
  const bool written = std::ferror(f) == 0;
  // fclose stands first so that the file is closed even after a failed write. Its own result
  // counts too, because buffered text may reach the disk only here, for example when the disk is
  // full.
  return std::fclose(f) == 0 && written;
}

// The first variable gets a "v" in front, so a value of 2306 gives "v2306"; the second is used as
// it stands. An empty result means no release, and panel_path then finds no panel.
std::string release_folder_name() {
  char* value = nullptr;
  if (UF_translate_variable("NX_COMPATIBLE_BASE_RELEASE_VERSION", &value) == 0 && value && *value)
    return std::string("v") + value;
  // Cleared so that a pointer left by the first call cannot pass for the answer of the second.
  value = nullptr;
  if (UF_translate_variable("UGII_VERSION", &value) == 0 && value) return value;
  return "";
}

// The panel plug-in `name` of this installation and NX release, "" when there is none.
std::string panel_path(const char* name) {
  const char* inst = std::getenv("QV_INST");
  const std::string release = release_folder_name();
  if (!inst || !*inst || release.empty()) return "";
  // With QV_INST "/opt/qv", release "v2306" and name "brellexp" this is
  // "/opt/qv/ugmenus/v2306/ug_customisations/application/brellexp.dll".
  const std::string path = with_separator(inst) + "ugmenus/" + release +
                           "/ug_customisations/application/" + name + ".dll";
  return util_file_exists(path.c_str()) == 1 ? path : "";
}

// Writes the load-options file and runs the panel on it. 0 go on, else the result to return
// (its dialog shown).
int run_panel(const char* name, const std::string& load_options, const std::string& panel_options,
              const std::vector<std::string>& lines) {
  // Looked up before anything is written, so an installation without the panel leaves the
  // load-options file untouched.
  const std::string plugin = panel_path(name);
  if (plugin.empty()) return fail(-1, "Invalid installation - NO dialog panel found - contact Corvane\n");
  // The panel gets only this file's path, so the file has to be complete and closed before ufsta
  // is called. The order of the lines is the interface to the panel; keep it the same in both
  // callers.
  if (!write_lines(load_options, lines)) {
    progress_error("Error writing to GUI load_options_file = '%s'\n", load_options.c_str());
    return fail(-1, "Error - writing to GUI load_options_file '" + load_options + "'");
  }
  // The library stays loaded for the session.
  void* library = dlopen(plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
  // A library that does not load and one without the "ufsta" symbol end in the same message and
  // result 1.
  ufsta_fn ufsta = library ? reinterpret_cast<ufsta_fn>(dlsym(library, "ufsta")) : nullptr;
  if (!ufsta) return fail(1, std::string("Error invoking ") + name + " Dialog Input panel - contact Corvane\n");
  // ufsta takes a writable char*, so it gets a copy instead of the string's own buffer. The five
  // extra zero bytes end the text and are not in the length passed: a path of 40 characters gives
  // a buffer of 45 and a length of 40.
  std::vector<char> path(load_options.size() + 5, '\0');
  std::memcpy(path.data(), load_options.data(), load_options.size());
  // Starts at 0, so a panel that leaves it alone counts as "go on".
  int code = 0;
  ufsta(path.data(), &code, static_cast<int>(load_options.size()));
  if (code != 0) {
    // A code without a message text is returned without a dialog.
    const std::string text = panel_return_message(code, panel_options.c_str(), load_options.c_str());
    if (!text.empty()) fail(code, text);
  }
  return code;
}

// The panel's argument list: its options file made into the options-file form and read;
// items 1 on lose one double quote at both ends. Needs `positions` values after the slot.
bool read_argument_list(const std::string& panel_options, size_t positions,
                        std::vector<std::string>& items) {
  items.clear();
  if (conv_java_options_to_qvifile2(panel_options.c_str()) != 0) return false;
  // The expander wants a writable, null-terminated argv, hence local strings for the empty slot,
  // the keyword and the file name; they have to live until the call is over.
  std::string slot, key = "qv_ifile", file = panel_options;
  char* argv[] = {slot.data(), key.data(), file.data(), nullptr};
  if (expand_options_list(3, argv, 1, 1, items) != 0) return false;
  // The first item is the copy of the empty slot; the file's own slot follows it.
  items.erase(items.begin());
  // Item 0 is the slot and is left alone. "a b" in quotes becomes a b, while a bare pair of
  // quotes, two characters long, stays as it is.
  for (size_t i = 1; i < items.size(); ++i) {
    std::string& s = items[i];
    if (s.size() > 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  }
  // The slot takes index 0, so `positions` values need one item more: with 2, at least three
  // items, which makes items[1] and items[2] valid for the callers.
  return items.size() > positions;
}

// The pointers lead into the strings of `items`: the vector must outlive the result and must not
// be resized or reassigned while it is in use. The closing null is not part of argc.
std::vector<char*> argv_of(std::vector<std::string>& items) {
  std::vector<char*> argv;
  for (std::string& s : items) argv.push_back(s.data());
  argv.push_back(nullptr);
  return argv;
}

bool known_write_leg(int code) {
  return code == 0 || code == 1 || code == 97 || code == 98 || code == 121;
}

struct progress_file_guard {
  ~progress_file_guard() { close_progress_file(); }
};

// Removes the run's exchange files on every way out once they may exist.
struct remove_guard {
  std::vector<std::string> paths;
  // A file that was never made is no problem, as the result of remove is ignored. Paths can still
  // be added after the guard is set up, and export_loaded_part does so.
  ~remove_guard() {
    for (const std::string& p : paths) std::remove(p.c_str());
  }
};

}  // namespace

int export_saved_part(const char* leg, const char* part_path, tag_t, const char* extension) {
  return saved_export(leg, part_path, extension, false);
}

int export_saved_3dpdf(const char* leg, const char* part_path, tag_t, const char* extension) {
  return saved_export(leg, part_path, extension, false);
}

int upload_saved_xr(const char* leg, const char* part_path, tag_t, const char* extension) {
  return saved_export(leg, part_path, extension, true);
}

// Runs in two halves. The panel's argument list sets the options for a read inside the session,
// which writes a GCO file; then, except for code 97, a child process turns that file into the
// output and its log is merged into this one. `part_path` only gives the output folder and default
// log name: the part read is the one named in the panel's list.
int export_loaded_part(const char* leg, int source_code, int write_leg_code,
                       const char* part_path, tag_t, const char* extension) {
  const std::string part = part_path ? part_path : "";
  debug_line("<DEBUG>", std::string("export_loaded_part '") + (leg ? leg : "") + "' source " +
                            std::to_string(source_code) + " write leg " +
                            std::to_string(write_leg_code) + " part '" + part + "'");
  if (!known_write_leg(write_leg_code)) {
    if (session_debug_file.handle) {
      std::fprintf(session_debug_file.handle, "<ERROR> - write leg code %d not recognised\n",
                   write_leg_code);
      std::fflush(session_debug_file.handle);
    }
    const std::string line = "Error: write leg code " + std::to_string(write_leg_code) + " not recognised";
    show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 1, line.c_str());
    return -1;
  }
  // Set up before the first return that could leave the log open; it also closes the log reopened
  // after the write leg.
  progress_file_guard close_log;
  nx_read_options.interactive = 1;
  std::string temp;
  get_temp_dir(temp);
  temp = with_separator(temp);
  const char* inst_value = std::getenv("QV_INST");
  const std::string inst = inst_value && *inst_value ? with_separator(inst_value) : "";
  // This path goes to the panel as a line of its load-options file. The script that is run comes
  // from locate_run_script further down.
  const std::string inst_script = inst + "bin/wendrill.cmd";
  if (util_file_exists(inst_script.c_str()) != 1)
    return fail(-1, "Error - File '" + inst_script + "' does not exist - check your install");

  std::string folder, base;
  if (!output_folder(part.c_str(), folder, base)) return -1;
  // Only the default: a progress_file keyword in the panel's list replaces it before the log is
  // opened.
  progress_log.name = progress_path(folder, base);

  if (write_leg_code == 1)
    reset_options_tolvane();
  else
    reset_options_ug4x();
  // Set after the reset, which could otherwise undo it; the same holds for the debug switch below.
  nx_read_options.views_hide_child_nodes = kHideChildNodesAuto;
  const bool debug = debug_mode();
  if (debug) progress_log.debug = 1;

  const std::string panel_options = temp + "UGNX_export_options0.txt";
  const std::string load_options = temp + "UGNX_export_loadOptions0.txt";
  const int panel = run_panel("brellexp", load_options, panel_options,
                              {folder, panel_options, leg ? leg : "", inst_script,
                               extension ? extension : ""});
  if (panel != 0) return panel;
  remove_guard exchange{{panel_options, load_options}};

  std::string script;
  if (locate_run_script(script) != 0) return fail(1, "Brundell run script not found");
  std::vector<std::string> args;
  // Code 1 takes a third value, the title, after the part and the output. Too short a list is
  // refused here, before args[2] is used.
  const size_t positions = write_leg_code == 1 ? 3 : 2;
  if (!read_argument_list(panel_options, positions, args))
    return fail(1, "Error: processing config file " + panel_options);

  // A progress_file keyword names the run log; the write leg's goes beside it.
  for (size_t i = 1; i + 1 < args.size(); ++i)
    if (args[i] == "progress_file") progress_log.name = args[i + 1];
  // The child writes a log of its own, "/out/gear.log2" beside "/out/gear.log", so the two
  // processes do not write to one file.
  const std::string child_progress = progress_log.name + "2";
  // Copied before the parse, because the parsers get writable pointers into `args`. The copy also
  // allows the empty slot to be named for the header alone.
  std::vector<std::string> header = args;
  header[0] = "Translator";
  {
    std::vector<char*> argv = argv_of(args);
    std::string mask_file;
    const int argc = static_cast<int>(args.size());
    if (write_leg_code == 1)
      parse_options_tolvane(argc, argv.data(), mask_file);
    else if (write_leg_code == kGcoFileLeg)
      read_progress_env_options(argc, argv.data(), mask_file, quillon_front_end);
    else
      parse_options_ug4x(argc, argv.data(), mask_file);
    // Opened only now that the panel's list has had its chance to rename the log.
    if (open_progress_file() != 0)
      return fail(1, "Progress file specified " + progress_log.name + " cannot be opened");
    std::vector<char*> header_argv = argv_of(header);
    print_leg_header(write_leg_code, header_argv.data(), version_text());
    read_mask_file(mask_file);
    if (write_leg_code == 1)
      print_options_tolvane(mask_file);
    else
      print_options_ug4x(mask_file);
  }

  // Set after the reset and the parse, so that neither can change them before the read.
  nx_read_options.internal = 1;
  nx_read_options.interactive = 1;
  // The GCO file leg's output is the GCO file itself.
  const std::string gco = write_leg_code == kGcoFileLeg ? args[2] : args[2] + ".gco";
  if (write_leg_code != kGcoFileLeg) exchange.paths.push_back(child_progress);
  // Read once, so that the opening and closing tags match even if the flag changes during the
  // read.
  const bool xml = progress_log.xml != 0;
  if (xml && progress_log.file) std::fputs("<qv_wrap_read_leg Name=\"UG\">\n", progress_log.file);
  progress_begin_read_leg("UG", version_text());
  // The GCO file leg's output is replaced only by a whole new file: an earlier one stays
  // until then. The intermediate of a write leg goes first.
  if (write_leg_code != kGcoFileLeg) std::remove(gco.c_str());
  if (debug) run_options.quiet = 0;
  // Both statuses are shared state and are judged after the leg; a value from an earlier action
  // would otherwise count as this run's.
  run_status.read_status = 0;
  run_status.write_status = 0;
  // Kept across the read leg, so that a change made there does not last; the "quiet" word for the
  // child depends on it later.
  const int debug_switch = progress_log.debug;
  const int leg_result = run_in_undo_mark(args[1].c_str(), gco.c_str(), version_text());
  progress_log.debug = debug_switch;
  if (xml && progress_log.file) std::fputs("</qv_wrap_read_leg>\n", progress_log.file);
  if (progress_log.file) std::fflush(progress_log.file);
  // Nothing read or the write failed: no new GCO file, whatever an earlier run left there.
  const int read_status = run_status.read_status;
  // All three must hold: something was read (-997 says nothing was), the write reported no error
  // and the file is there. A read status other than -997 does not stop the run; it is returned at
  // the end.
  const bool written = read_status != -997 && run_status.write_status == 0 &&
                       util_file_exists(gco.c_str()) == 1;
  if (!written) return fail(1, "Error - NX read failure - program terminating");

  if (write_leg_code == kGcoFileLeg) {
    progress_end();
    // The read status comes first and the leg's result counts only when that is 0: read 0 with leg
    // -3 gives -3, read 5 with leg -3 gives 5.
    return read_status == 0 && leg_result != 0 ? leg_result : read_status;
  }
  // Added only now that the file exists and is an intermediate. Setting QVC_RETAIN_GCO, even to
  // nothing, keeps it.
  if (!std::getenv("QVC_RETAIN_GCO")) exchange.paths.push_back(gco);

  // The runner hands every word over unchanged, so no word needs quotes.
  std::vector<std::string> words = {script, pellow_run.write_leg_name, "-i", gco, "-o", args[2]};
  bool progress_named = false;
  // Starts behind the part and the output, so the title of code 1 is passed on as well. The value
  // after progress_file is swapped for the child's log and skipped: "progress_file /out/a.log"
  // goes out as "progress_file /out/a.log2".
  for (size_t i = 3; i < args.size(); ++i) {
    words.push_back(args[i]);
    if (args[i] == "progress_file" && i + 1 < args.size()) {
      words.push_back(child_progress);
      ++i;
      progress_named = true;
    }
  }
  if (!progress_named) {
    words.push_back("progress_file");
    words.push_back(child_progress);
  }
  if (!progress_log.debug) words.push_back("quiet");
  words.push_back(xml ? "progress_xml" : "noprogress_xml");
  // Closed before the child starts, so the read leg's lines are out of the buffer; the log is
  // reopened for the merge.
  close_progress_file();
  const output_stamp before = stamp_output(args[2]);
  const int code = run_script(words);
  if (!progress_log.file) {
    // Append mode keeps what the read leg wrote; the child's lines go behind it.
    progress_log.append = 1;
    open_progress_file();
  }
  // Merged before the exit code is looked at, so the log of a failed write leg is kept too, and
  // before any return lets the guard remove the child's file.
  merge_child_progress_file(child_progress.c_str(), write_leg_code);
  if (code != 0) return minus_abs(code);
  if (!written_since(before, args[2])) return missing_output(args[2]);
  // What the read leg lost is missing from the output too.
  return read_status != 0 ? read_status : leg_result;
}

// The panel names both files, one child does the translation, and NX opens the result only after
// exit code 0 and a newly written part. Unlike the loaded export, it opens and merges no progress
// log here.
int import_part(const char* leg, const char* part_path, const char* filter) {
  nx_read_options.interactive = 1;
  std::string temp;
  get_temp_dir(temp);
  temp = with_separator(temp);
  std::string folder, base;
  // The folder is only a line for the panel: that of the given part, or the temporary folder when
  // there is none. `base` is not used further.
  if (part_path && *part_path) {
    if (!output_folder(part_path, folder, base)) return -1;
  } else {
    folder = temp;
  }
  std::string script;
  if (locate_run_script(script) != 0) return fail(1, "Brundell run script not found");
  const std::string panel_options = temp + "UGNX_import_options0.txt";
  const std::string load_options = temp + "UGNX_import_loadOptions0.txt";
  const int panel = run_panel("brellimp", load_options, panel_options,
                              {folder, panel_options, leg ? leg : "", script, filter ? filter : ""});
  if (panel != 0) return panel;
  remove_guard exchange{{panel_options, load_options}};
  std::vector<std::string> args;
  if (!read_argument_list(panel_options, 2, args))
    return fail(1, "Error: processing config file " + panel_options);
  // Words after the two files go to the script unchanged and in the panel's order.
  std::vector<std::string> words = {script, leg ? leg : "", "-i", args[1], "-o", args[2]};
  for (size_t i = 3; i < args.size(); ++i) words.push_back(args[i]);
  const output_stamp before = stamp_output(args[2]);
  const int code = run_script(words);
  if (code != 0) return minus_abs(code);
  // An earlier part of that name is no import.
  if (!written_since(before, args[2])) return missing_output(args[2]);
  tag_t opened = NULL_TAG;
  nx_load_status status{};
  const int open = UF_PART_open(args[2].c_str(), &opened, &status);
  // The status of the open is returned with its own sign, not made negative as an exit code is.
  // The translated file stays on disk.
  if (open != 0) {
    log_uf_failure("Failure to open the translated part", open);
    return fail(open, "Error - cannot open translated part '" + args[2] + "'");
  }
  return 0;
}
