// The menu dispatchers: fixed parameters first, in table order, then the CATIA V5 release
// form; names and the upload mode are set only once the parameter is known to act.

#include "programs/pellow/dispatch.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"

pellow_actions pellow_action_table;

namespace {

constexpr const char* kTranslationError = "Translation Error";

void debug_printf(const char* format, const char* a, const char* b = "") {
  if (!session_debug_file.handle) return;
  std::fprintf(session_debug_file.handle, format, a, b);
  std::fflush(session_debug_file.handle);
}

int not_available(const char* action) {
  progress_error("<ERROR> - %s not available in this build\n", action);
  debug_printf("<ERROR> - %s not available in this build\n", action);
  const std::string line = std::string("Error: ") + action + " not available in this build";
  show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 1, line.c_str());
  return -1;
}

int unrecognised(const char* param) {
  debug_printf("<ERROR> - Unrecognised parameter '%s'\n", param);
  const std::string line = std::string("Error: Unrecognised parameter '") + param + "'";
  show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 1, line.c_str());
  return -1;
}

// The parameter's release when it has the release form of `form` (its first n - 2
// characters a leading part of the form), else "".
std::string release_of(const char* param, const char* form) {
  const size_t n = std::strlen(param);
  if (n < 2) return "";
  const size_t head = n - 2;
  if (head > std::strlen(form) || std::strncmp(param, form, head) != 0) return "";
  return std::string(param + head, 2);
}

// The CATIA V5 installation of `release` must be there: 0, or -1 with its dialog.
int check_catia5_install(const std::string& release) {
  debug_printf("<DEBUG> - V5 Rel is '%s'\n", release.c_str());
  const std::string name = "CATIAV5R" + release + "_INST";
  const std::string name64 = "CATIAV5R" + release + "64_INST";
  const char* value = std::getenv(name.c_str());
  if (!value) value = std::getenv(name64.c_str());
  if (!value) {
    debug_printf("<ERROR> - env '%s' is not set\n", name.c_str());
    debug_printf("<ERROR> - set this env and restart NX\n%s", "");
    const std::string l1 = "Error: env '" + name + "' is not set";
    show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 2, l1.c_str(),
                        "      - Set this env and restart NX");
    return -1;
  }
  struct stat st {};
  if (*value == '\0' || ::stat(value, &st) != 0) {
    debug_printf("<ERROR> - env '%s' set to '%s', but this does not exist\n", name.c_str(), value);
    const std::string l1 = "Error: env '" + name + "' set to '" + value + "', but this does not exist";
    show_message_dialog(kTranslationError, UF_UI_MESSAGE_ERROR, 2, l1.c_str(),
                        "      - Set this env correctly and restart NX");
    return -1;
  }
  return 0;
}

int after_action(int result) {
  debug_printf("<DEBUG> - Diagnostics file is '%s'\n", progress_log.name.c_str());
  return result;
}

int run_saved(saved_export_fn action, const char* name, const char* part_path, tag_t part,
              const char* extension) {
  if (!action) return not_available(name);
  return after_action(action(pellow_run.leg_name.c_str(), part_path, part, extension));
}

int run_loaded(loaded_export_fn action, const char* name, int code, const char* part_path,
               tag_t part, const char* extension) {
  if (!action) return not_available(name);
  return after_action(action(pellow_run.leg_name.c_str(), 5, code, part_path, part, extension));
}

struct saved_row {
  const char* param;
  const char* extension;
  const char* target;
  int action;  // 0 export_saved_part, 1 export_saved_3dpdf, 2 upload_saved_xr
};
constexpr saved_row kSavedRows[] = {
    {"CORVANE_TO_VWR", ".vwr", "VWR", 0},
    {"CORVANE_TO_REZUR", "", "REZUR", 0},
    {"CORVANE_TO_CATIA4", ".model", "CATIA4", 0},
    {"CORVANE_TO_CATIA5I", ".CATPart", "CATIA5I", 0},
    {"CORVANE_TO_3DPDF", ".pdf", "3DPDF", 1},
    {"CORVANE_TO_XR", ".tdp", "XR", 2},
};

struct loaded_row {
  const char* param;
  const char* extension;
  const char* target;
  int code;
  int action;  // 0 export_loaded_part, 1 export_loaded_3dpdf, 2 upload_loaded_xr
};
constexpr loaded_row kLoadedRows[] = {
    {"CORVANE_TO_LOAD_VWR", ".vwr", "VWR", 97, 0},
    {"CORVANE_TO_LOAD_REZUR", "", "REZUR", 0, 0},
    {"CORVANE_TO_LOAD_CATIA4", ".model", "CATIA4", 1, 0},
    {"CORVANE_TO_LOAD_CATIA5I", ".CATPart", "CATIA5I", 98, 0},
    {"CORVANE_TO_LOAD_3DPDF", ".pdf", "3DPDF", 65, 1},
    {"CORVANE_TO_LOAD_XR", ".vwr", "XR", 97, 2},
};

struct import_row {
  const char* param;
  const char* filter;
  const char* source;
};
constexpr const char* kCatia5Filter = "*.CATPart,*.CATProduct,*.cgr,*.CGR";
constexpr import_row kImportRows[] = {
    {"CORVANE_FROM_VWR", "*.vwr", "GCO"},
    {"CORVANE_FROM_REZUR", "*.*", "REZUR"},
    {"CORVANE_FROM_CATIA4", ".model", "CATIA4"},
    {"CORVANE_FROM_CATIA5I", kCatia5Filter, "CATIA5I"},
};

// The leg names the installation's run script knows: "<release word>_<target>" for an
// export, "GCO_<target>" for a write leg alone, "<source>_<release word>" for an import.
std::string export_leg(const char* release_word, const std::string& target) {
  return std::string(release_word) + "_" + target;
}

}  // namespace

int dispatch_export_saved(const char* part_path, tag_t part, const char* param,
                          const char* release_word) {
  if (!param) param = "";
  if (!release_word) release_word = "";
  for (const saved_row& row : kSavedRows) {
    if (std::strcmp(param, row.param) != 0) continue;
    pellow_run.leg_name = export_leg(release_word, row.target);
    if (row.action == 2) {
      pellow_run.write_leg_name = pellow_run.leg_name;
      nx_read_options.upload_tdp = 1;
      return run_saved(pellow_action_table.upload_saved_xr, "upload_saved_xr", part_path, part,
                       row.extension);
    }
    if (row.action == 1)
      return run_saved(pellow_action_table.export_saved_3dpdf, "export_saved_3dpdf", part_path,
                       part, row.extension);
    return run_saved(pellow_action_table.export_saved_part, "export_saved_part", part_path, part,
                     row.extension);
  }
  const std::string release = release_of(param, "CORVANE_TO_CATIA5");
  if (release.empty()) return unrecognised(param);
  if (check_catia5_install(release) != 0) return -1;
  pellow_run.leg_name = export_leg(release_word, "CATIA5" + release);
  return run_saved(pellow_action_table.export_saved_part, "export_saved_part", part_path, part,
                   ".CATPart");
}

int dispatch_export_loaded(const char* part_path, tag_t part, const char* param,
                           const char* release_word) {
  if (!param) param = "";
  if (!release_word) release_word = "";
  for (const loaded_row& row : kLoadedRows) {
    if (std::strcmp(param, row.param) != 0) continue;
    pellow_run.leg_name = export_leg(release_word, row.target);
    // The read leg alone is its own write leg.
    pellow_run.write_leg_name = row.code == 97 ? pellow_run.leg_name : std::string("GCO_") + row.target;
    if (row.action == 2) {
      nx_read_options.upload_tdp = 2;
      return run_loaded(pellow_action_table.upload_loaded_xr, "upload_loaded_xr", row.code,
                        part_path, part, row.extension);
    }
    if (row.action == 1)
      return run_loaded(pellow_action_table.export_loaded_3dpdf, "export_loaded_3dpdf", row.code,
                        part_path, part, row.extension);
    return run_loaded(pellow_action_table.export_loaded_part, "export_loaded_part", row.code,
                      part_path, part, row.extension);
  }
  const std::string release = release_of(param, "CORVANE_TO_LOAD_CATIA5");
  if (release.empty() || !std::strstr(param, "CATIA5")) return unrecognised(param);
  if (check_catia5_install(release) != 0) return -1;
  pellow_run.leg_name = export_leg(release_word, "CATIA5" + release);
  pellow_run.write_leg_name = "GCO_CATIA5" + release;
  return run_loaded(pellow_action_table.export_loaded_part, "export_loaded_part", 121, part_path,
                    part, ".CATPart");
}

int dispatch_import(const char* part_path, const char* param, const char* release_word) {
  if (!param) param = "";
  if (!release_word) release_word = "";
  if (!part_path) part_path = "";
  std::string source;
  const char* filter = kCatia5Filter;
  for (const import_row& row : kImportRows)
    if (std::strcmp(param, row.param) == 0) {
      source = row.source;
      filter = row.filter;
      break;
    }
  if (source.empty()) {
    const std::string release = release_of(param, "CORVANE_FROM_CATIA5");
    if (release.empty()) return unrecognised(param);
    if (check_catia5_install(release) != 0) return -1;
    source = "CATIA5" + release;
  }
  pellow_run.leg_name = source + "_" + release_word;
  if (!pellow_action_table.import_part) return not_available("import_part");
  return after_action(pellow_action_table.import_part(pellow_run.leg_name.c_str(), part_path, filter));
}
