/*
 * Starts the NX session for the reader and later finds component parts by trying candidate files.
 * Starting comes first: it initialises NX, leaves a verdict on the release in pmi_release_flag,
 * and sets the assembly load options in layers, the user's file before the program's own demands.
 * The component search reads those options back to decide which folders to try. For a part that
 * must open, RD_opn_UG does the work and any failure becomes -1.
 */
#include "dbio/src/UG/RD_UG/session/ug_read_session.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_part_open.h"
#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"

// -1 while undecided, 0 for a release with PMI issues, 1 for one without. Each start of the
// session puts it back to -1 before judging.
int pmi_release_flag = -1;

namespace {

constexpr const char* kProgramName = "<!<CORVANE1>!>";
// Syslog lines are read in pieces of at most this many characters.
constexpr int kSyslogLine = 254;

bool regular_file(const char* path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISREG(st.st_mode);
}

std::string fail_message(int status) {
  char text[NXK_TEXT_BUFSIZE];
  if (UF_get_fail_message(status, text) != 0) text[0] = '\0';
  return text;
}

// Works in two stages. A release text without "V9.0" settles the flag as 1. A "V9.0" text does not
// tell 9.0.0 from 9.0.1, so the flag stays -1 and the version lines of NX's syslog decide; the
// same happens when NX gives no release. The flag can still be -1 afterwards if the syslog settles
// nothing.
void judge_release() {
  char* release = nullptr;
  if (UF_get_release(&release) == 0) {
    progress_info("Unigraphics release %s\n", release ? release : "");
    if (!release || !std::strstr(release, "V9.0")) pmi_release_flag = 1;
  }
  UF_free(release);
  if (pmi_release_flag == -1) {
    char* name = nullptr;
    if (report_uf_error("UF_ask_syslog_filename", UF_ask_syslog_filename(&name)) == 0 && name) {
      progress_debug("INFO : NX syslog '%s'\n", name);
      int major = 0, minor = -1, subminor = -1;
      pmi_release_flag = ug_syslog_verdict(name, &major, &minor, &subminor);
      if (pmi_release_flag == 0) {
        progress_debug("INFO : There are PMI issues with this NX release (v%d.%d.%d), v9.0.1 or later is required)\n",
                       major, minor, subminor);
        screen_message("INFO : There are PMI issues with this NX release (v%d.%d.%d), v9.0.1 or later is required)\n",
                       major, minor, subminor);
      }
    }
    UF_free(name);
  } else if (ug_read_state.debug) {
    char* name = nullptr;
    if (report_uf_error("UF_ask_syslog_filename", UF_ask_syslog_filename(&name)) == 0 && name)
      progress_debug("INFO : NX syslog '%s'\n", name);
    UF_free(name);
  }
}

// The user's load-options file applied: true when NX took it.
bool apply_user_load_options() {
  std::string file;
  // The environment variable wins over load_options.def in the working directory, even when the
  // file it names does not exist. Set but empty, it means no file at all.
  if (const char* v = std::getenv("UGII_LOAD_OPTIONS")) file = v;
  else if (regular_file("load_options.def")) file = "load_options.def";
  if (file.empty()) return false;
  const int st = UF_ASSEM_restore_load_options(file.c_str());
  if (st == 0) {
    progress_info("Setting user load options from file '%s'\n", file.c_str());
  } else if (st == NXK_LOAD_OPTIONS_MISSING) {
    progress_warn("Warning - The LOAD OPTIONS file %s does not exist\n", file.c_str());
  } else if (st == NXK_LOAD_OPTIONS_INVALID) {
    progress_error("Error - The LOAD OPTIONS file %s is invalid\n", file.c_str());
  } else {
    progress_error("Error %d restoring load options - %s\n", st, fail_message(st).c_str());
  }
  return st == 0;
}

int ask_options(nx_assem_options* o) {
  const int st = UF_ASSEM_ask_assem_options(o);
  if (st != 0) {
    progress_error("%s\n", fail_message(st).c_str());
    progress_error("Error in asking Assembly Options - %d\n", st);
  }
  return st;
}

bool ends_with_prt(const std::string& s) {
  return s.size() >= 4 && s.compare(s.size() - 4, 4, ".prt") == 0;
}

std::string with_prt(const std::string& s) { return ends_with_prt(s) ? s : s + ".prt"; }

bool qvl_debug() { return std::getenv("QVL_DEBUG") != nullptr; }

// Opens one candidate quietly; 0 or NX's status (the load status freed either way).
int open_candidate(const std::string& file) {
  tag_t part = 0;
  nx_load_status status;
  const int st = UF_PART_open_quiet(file.c_str(), &part, &status);
  if (qvl_debug()) {
    progress_debug("retcode from UF_PART_open_quiet = %d on part '%s'\n", st, file.c_str());
    progress_debug("load status of '%s' = %d\n", file.c_str(), UF_PART_is_loaded(file.c_str()));
  }
  UF_PART_free_load_status(&status);
  return st;
}

}  // namespace

// Version 9.0.0 gives 0, while 9.0.1, 9.1 and any major other than 9 give 1. A major of 9 without
// a minor line, or a file that cannot be opened, gives -1. The outputs are preset, so they hold 0,
// -1, -1 for whatever was not found.
int ug_syslog_verdict(const char* file, int* major, int* minor, int* subminor) {
  *major = 0;
  *minor = -1;
  *subminor = -1;
  FILE* f = std::fopen(file, "r");
  if (!f) return -1;
  char line[kSyslogLine + 1];
  while (std::fgets(line, sizeof line, f)) {
    // The subminor line ends the scan, so the major and minor lines count only if they come before
    // it. The format skips the first word of the line and reads the number after it.
    if (std::strstr(line, "UGII_SUBMINOR_VERSION")) {
      std::sscanf(line, "%*s %d", subminor);
      break;
    }
    if (std::strstr(line, "UGII_MAJOR_VERSION")) std::sscanf(line, "%*s %d", major);
    else if (std::strstr(line, "UGII_MINOR_VERSION")) std::sscanf(line, "%*s %d", minor);
  }
  std::fclose(f);
  if (*major != 9) return 1;
  if (*minor > 0) return 1;
  if (*minor == 0) return *subminor == 0 ? 0 : 1;
  return -1;
}

int start_ug_session() {
  UF_MISC_set_program_name(kProgramName);
  pmi_release_flag = -1;
  // An NX that is already initialised is left alone. A failure in here is only reported; the
  // second check below is what returns -1, for either path.
  if (UF_is_initialized() != 1) {
    const int st = UF_initialize();
    if (st != 0) {
      char text[NXK_TEXT_BUFSIZE];
      if (UF_get_fail_message(st, text) != 0) {
        progress_error("Initialization failed for unknown reason\n");
      } else {
        progress_error("Initialization failed because %s\n", text);
        screen_message("  Initialization failed because %s\n", text);
      }
    }
  }
  if (UF_is_initialized() != 1) {
    progress_error("Error initialising the UG system\n");
    return -1;
  }
  judge_release();
  const bool applied = apply_user_load_options();
  nx_assem_options o;
  ask_options(&o);
  // These two settings apply whatever the user's load-options file said.
  o.allow_substitution = 1;
  o.load_latest = 0;
  // The order of the three blocks matters, as later ones override earlier ones. With smart and
  // struct_read both on, load_fully and load_wave_data end as 0 while load_wave_parents stays 1;
  // selection_mode 1 then also turns load_components off. Without smart, a user file that NX
  // accepted keeps its own values past this first block.
  if (write_options.smart || !applied) {
    o.load_components = 1;
    o.load_fully = 1;
    o.load_wave_data = 1;
    o.load_wave_parents = 1;
  }
  if (read_options.struct_read || tess_options.assy_script) {
    o.load_components = 1;
    o.load_fully = 0;
    o.load_wave_data = 0;
    o.apply_to_all_levels = 1;
  }
  if (read_options.selection_mode == 1) {
    o.load_components = 0;
    o.load_fully = 0;
  }
  int result = UF_ASSEM_set_assem_options(&o);
  if (result != 0) {
    progress_error("%s\n", fail_message(result).c_str());
    progress_error("Error in setting Assembly Options - %d\n", result);
  }
  if (qvl_debug()) {
    progress_debug("Using load options\n");
    nx_assem_options now;
    result = report_uf_error("UF_ASSEM_ask_assem_options", UF_ASSEM_ask_assem_options(&now));
    progress_debug("assem_options.load_options = %d\n", now.load_options);
    progress_debug("assem_options.load_components = %d\n", now.load_components);
    progress_debug("assem_options.load_fully = %d\n", now.load_fully);
    progress_debug("assem_options.apply_to_all_levels = %d\n", now.apply_to_all_levels);
    progress_debug("assem_options.load_wave_data = %d\n", now.load_wave_data);
  }
  return result;
}

int open_ug_part(const char* component, const char* input_path, std::string* found) {
  found->clear();
  const std::string name = component ? component : "";
  const std::string input = input_path ? input_path : "";
  nx_assem_options o;
  ask_options(&o);
  const bool in_session = nx_read_options.internal != 0;
  std::string folder, base = input;
  // In session the input is used whole as the base name and the folder stays empty; otherwise
  // "/w/asm" splits into "/w/" and "asm".
  if (!in_session) {
    folder = ug_part_folder(input);
    base = input.substr(folder.size());
  }
  if (folder.size() > static_cast<size_t>(UG_MAX_PART_FOLDER)) {
    progress_error("Error - part folder over 3468 characters\n");
    return -1;
  }
  std::vector<std::string> folders;
  // This -1 is what the caller gets when the list of folders turns out empty and the loop below
  // never runs.
  int status = -1;
  // load_options 1 means NX's search directories, 0 the input part's own folder, and any other
  // value an empty prefix, so that names are tried as given.
  if (o.load_options == 1) {
    int n = 0;
    char** dirs = nullptr;
    const int st = UF_ASSEM_ask_search_directories(&n, &dirs);
    if (st != 0) {
      status = st;
      progress_error("Error %d asking search directories - %s\n", st, fail_message(st).c_str());
    } else {
      for (int i = 0; i < n; ++i) {
        std::string dir = dirs[i] ? dirs[i] : "";
        // A separator is added where missing, as names are appended directly. An empty directory
        // stays empty and adds no prefix.
        if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
        folders.push_back(dir);
      }
    }
    UF_free_string_array(n, dirs);
  } else {
    folders.push_back(o.load_options == 0 ? folder : std::string());
  }
  // For input "/w/asm", component "bolt" and load_options 0, the tries are "/w/bolt.prt" and then
  // "/w/asm_bolt.prt". The first success ends the search, and *found gets the path before with_prt
  // adds its ending. If all fail, the status of the last try is returned.
  for (const std::string& dir : folders) {
    const std::string first = dir + name;
    if (in_session) {
      // In session, a part that is already loaded counts as found without being opened again.
      const int loaded = UF_PART_is_loaded(with_prt(first).c_str());
      if (qvl_debug()) progress_debug("load status of '%s' = %d\n", with_prt(first).c_str(), loaded);
      if (loaded == 1) {
        *found = first;
        status = 0;
        break;
      }
    }
    status = open_candidate(with_prt(first));
    if (status == 0) {
      *found = first;
      break;
    }
    const std::string second = dir + base + "_" + name;
    status = open_candidate(with_prt(second));
    if (status == 0) {
      *found = second;
      break;
    }
  }
  // Outside a session the opening only proved that the candidate can be opened: the caller gets a
  // path, not an open part. In session the parts stay loaded, since closing all would take the
  // user's parts too.
  if (!in_session) UF_PART_close_all();
  return status;
}

int open_required_ug_part(const char* path) {
  if (RD_opn_UG(path) == 0) return 0;
  screen_message("  Error opening the required UG model %s \n\n", path ? path : "");
  progress_error("Error opening the required UG model %s \n\n", path ? path : "");
  return -1;
}
