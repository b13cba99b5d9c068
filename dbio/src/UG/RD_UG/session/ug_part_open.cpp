/*
 * Gets the input part ready for reading: the name is completed, then either a part already in the
 * NX session is picked or the file is opened in batch mode, and the unit factor follows from the
 * part's units. Batch mode may open the part twice: when "_jt.prt" components fail to load, their
 * JT files are opened first and the part again after them. Each load status filled by an open is
 * freed before it is reused or dropped. Changing the displayed part is separate and goes through
 * the NXOpen classes.
 */
#include "dbio/src/UG/RD_UG/session/ug_part_open.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"

namespace {

bool file_exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Only the characters of s are folded to lower case, so with any_case the tail must itself be in
// lower case: "A.PRT" matches ".prt".
bool ends_with(const std::string& s, const std::string& tail, bool any_case) {
  if (s.size() < tail.size()) return false;
  for (size_t i = 0; i < tail.size(); ++i) {
    char a = s[s.size() - tail.size() + i], b = tail[i];
    if (any_case && a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

void debug_options(const char* title, const nx_assem_options& o) {
  progress_debug("%s", title);
  progress_debug("assem_options.load_options = %d\n", o.load_options);
  progress_debug("assem_options.load_components = %d\n", o.load_components);
  progress_debug("assem_options.load_fully = %d\n", o.load_fully);
  progress_debug("assem_options.apply_to_all_levels = %d\n", o.apply_to_all_levels);
  progress_debug("assem_options.load_wave_data = %d\n", o.load_wave_data);
}

// Opens `name`, reporting a failure with NX's text. screen_error: the failure line also goes
// to the screen with two leading blanks.
int open_part(const std::string& name, tag_t* part, nx_load_status* status, bool screen_error) {
  const int st = UF_PART_open(name.c_str(), part, status);
  if (st != 0) {
    char text[NXK_TEXT_BUFSIZE];
    uf_fail_text(st, text);
    screen_message("  %s\n", text);
    progress_error("%s\n", text);
    if (screen_error) screen_message("  Error [%d] in opening NX part\n", st);
    else screen_message("Error [%d] in opening NX part\n", st);
    progress_error("Error [%d] in opening NX part\n", st);
  }
  return st;
}

// The JT files that stand for failed "_jt.prt" components.
std::vector<std::string> jt_files_of(const nx_load_status& status, const std::string& folder) {
  std::vector<std::string> out;
  for (int i = 0; i < status.n_components; ++i) {
    // Status 0 marks a component that loaded, so only failed ones with a file name go further.
    if (status.component_statuses[i] == 0 || !status.component_files[i]) continue;
    std::string file = status.component_files[i];
    if (file.find("_jt.prt") == std::string::npos || file.size() < 7) continue;
    // A name that does not contain the part's folder is taken as relative to it. With an empty
    // folder the name stays as it is.
    if (folder.empty() || file.find(folder) == std::string::npos) file = folder + file;
    // Seven is the length of "_jt.prt": "/a/bolt_jt.prt" becomes "/a/bolt.jt".
    out.push_back(file.substr(0, file.size() - 7) + ".jt");
  }
  return out;
}

// A failed entry counts as a failed load whether or not the flag says so.
void report_load_failures(const nx_load_status& status) {
  bool failed = status.failed != 0;
  for (int i = 0; i < status.n_components; ++i) failed = failed || status.component_statuses[i] != 0;
  if (!failed) return;
  // The failure flag can be set with no component entries; one general line is written then, as
  // there is no file to name.
  if (status.n_components == 0) {
    screen_message("  Error loading NX part - status = failed\n");
    progress_error("  Error loading NX part - status = failed\n");
    return;
  }
  for (int i = 0; i < status.n_components; ++i) {
    const int code = status.component_statuses[i];
    const char* file = status.component_files[i] ? status.component_files[i] : "";
    progress_error("Error %d loading part %s\n", code, file);
    screen_message("  Error %d loading part %s\n", code, file);
    char reason[NXK_TEXT_BUFSIZE] = "";
    if (code > 0 && UF_get_fail_message(code, reason) == 0 && reason[0]) {
      progress_error("  reason %s\n", reason);
      screen_message("  reason %s\n", reason);
    }
  }
}

// Opens the input part in batch mode. [out] the part's tag.
int open_batch(const std::string& given, const std::string& name, tag_t* part) {
  std::string folder;
  // The folder serves only to place JT files. With read_jt_parts on, a missing file is not caught
  // here and shows up as the status of NX's open. With it off, the path must exist either as given
  // or with ".prt" added.
  if (file_exists(given) || nx_read_options.read_jt_parts) {
    folder = ug_part_folder(given);
  } else if (!file_exists(given + ".prt")) {
    progress_error("Error - part %s is not found or no read access\n", given.c_str());
    screen_message("  Error - part %s is not found or no read access\n", given.c_str());
    return -1;
  }
  if (given.size() > static_cast<size_t>(MAX_FSPEC_NCHARS)) {
    progress_error("Error - part %s name is too long - max length MAX_FSPEC_NCHARS (%d)\n",
                   given.c_str(), MAX_FSPEC_NCHARS);
    screen_message("  Error - part %s name is too long - max length MAX_FSPEC_NCHARS (%d)\n",
                   given.c_str(), MAX_FSPEC_NCHARS);
    return -1;
  }
  nx_load_status status;
  int result = open_part(name, part, &status, false);
  if (status.n_components > 0 && nx_read_options.read_jt_parts) {
    // The names are copied into strings of their own, so they outlast the load status freed on the
    // next line.
    const std::vector<std::string> jt = jt_files_of(status, folder);
    UF_PART_free_load_status(&status);
    status = nx_load_status{};
    if (!jt.empty()) {
      // This closes the part opened above as well, so the tag in *part is stale until the part is
      // opened again below.
      UF_PART_close_all();
      nx_assem_options o;
      report_uf_error("UF_ASSEM_ask_assem_options", UF_ASSEM_ask_assem_options(&o));
      debug_options("Current load options\n", o);
      // Components are to load at all levels, but neither fully nor with wave data. The changed
      // options apply to the JT files and to the second opening of the part.
      if (o.load_fully) o.load_fully = 0;
      if (o.apply_to_all_levels == 0) o.apply_to_all_levels = 1;
      if (o.load_wave_data) o.load_wave_data = 0;
      if (report_uf_error("UF_ASSEM_set_assem_options", UF_ASSEM_set_assem_options(&o)) == 0)
        debug_options("Adjusted load options\n", o);
      progress_debug("INFO : Opening JT files referenced by assembly\n");
      for (const std::string& file : jt) {
        progress_debug("INFO : Opening JT file '%s'\n", file.c_str());
        tag_t jt_part = 0;
        nx_load_status jt_status;
        // A JT file that fails is reported by open_part, but neither stops the loop nor changes
        // result.
        open_part(file, &jt_part, &jt_status, true);
        UF_PART_free_load_status(&jt_status);
      }
    }
    // After the close above the part has to be opened again. With no JT files found, a second try
    // is made only if the first gave no tag.
    if (!jt.empty() || *part == 0) result = open_part(name, part, &status, true);
  }
  report_load_failures(status);
  UF_PART_free_load_status(&status);
  return result;
}

}  // namespace

// Whichever separator comes last counts. It is kept on the result, so "/a/b.prt" gives "/a/", a
// file name can be appended directly, and the folder's length is where the base name starts.
std::string ug_part_folder(const std::string& path) {
  const size_t at = path.find_last_of("/\\");
  return at == std::string::npos ? std::string() : path.substr(0, at + 1);
}

int RD_opn_UG(const char* path) {
  if (ug_read_state.trace) progress_debug("DEBG : Begin RD_opn_UG\n");
  const std::string given = path ? path : "";
  std::string name = given;
  // "bolt" becomes "bolt.prt", while "bolt.jt" and "bolt.PRT" stay as they are. The unchanged path
  // is kept in given for the file checks of batch mode.
  if (!ends_with(name, ".jt", false) && !ends_with(name, ".prt", true)) name += ".prt";
  if (ug_read_state.debug) {
    nx_assem_options o;
    UF_ASSEM_ask_assem_options(&o);
    debug_options("Current load options\n", o);
  }
  int result = 0;
  tag_t part = 0;
  if (ug_read_state.in_session) {
    const bool qvl_debug = std::getenv("QVL_DEBUG") != nullptr;
    int loaded = UF_PART_is_loaded(name.c_str());
    const tag_t display = UF_PART_ask_display_part();
    if (qvl_debug) {
      progress_debug("INFO : Part '%s' load status = %d\n", name.c_str(), loaded);
      progress_debug("INFO : Display Part tag = %d, \n", display);
      if (display) {
        char dname[NXK_PART_NAME_BUFSIZE] = "";
        UF_PART_ask_part_name(display, dname);
        progress_debug("INFO : partname from displayed tag %d = '%s'\n", display, dname);
      }
    }
    bool by_display = false;
    // Any load status other than 1 falls back to the displayed part, if there is one. by_display
    // records this so that the tag is then taken from the display and not looked up by name.
    if (loaded != 1 && display) {
      loaded = 1;
      by_display = true;
    }
    if (loaded == 1) part = (by_display || qvl_debug) ? display : UF_PART_ask_part_tag(name.c_str());
  } else {
    result = open_batch(given, name, &part);
  }
  // unit_factor changes only when there is a part and NX gives its units; otherwise its earlier
  // value stands.
  if (result == 0 && part != 0) {
    int units = 0;
    result = report_uf_error("UF_PART_ask_units", UF_PART_ask_units(part, &units));
    // Units 1 is metric and keeps lengths as they are; any other value is taken as inches, so 2
    // inches become 50.8 mm.
    if (result == 0) ug_read_state.unit_factor = units == 1 ? 1.0 : 25.4;
  }
  if (ug_read_state.trace) progress_debug("DEBG : End RD_opn_UG [%d]\n", result);
  return result;
}

int set_active_display_part(int, const char* name) {
  if (ug_read_state.trace) progress_debug("DEBG : Begin set_active_display_part\n");
  try {
    NXOpen::PartCollection* parts = NXOpen::Session::GetSession()->Parts();
    NXOpen::Part* part = parts->FindObject(name ? name : "");
    NXOpen::PartLoadStatus* status = nullptr;
    // The work part follows the displayed part through the SameAsDisplay option, so both change
    // together.
    parts->SetActiveDisplay(part, NXOpen::DisplayPartOptionAllowAdditional,
                            NXOpen::PartDisplayPartWorkPartOptionSameAsDisplay, &status);
    // The load status is the caller's to release; status stays null if the call did not set it.
    if (status) status->Dispose();
  } catch (const NXOpen::NXException& e) {
    std::printf("ERROR : Exception thrown in 'set_active_display_part' : Message : %s Code : %d\n",
                e.Message(), e.ErrorCode());
  } catch (...) {
    std::printf("ERROR : Unknown Exception thrown for set_active_display_part \n");
  }
  if (ug_read_state.trace) progress_debug("DEBG : End set_active_display_part [0]\n");
  return 0;
}
