// NX's entry of pellow: the displayed part and the NX release handed to the dispatchers.

#include "programs/pellow/entry/ufusr.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/file_utils.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/actions/export_3dpdf.h"
#include "programs/pellow/actions/export_part.h"
#include "programs/pellow/actions/upload_xr.h"
#include "programs/pellow/part_names.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"

namespace {

constexpr const char* kVersion = "28.1.001";
constexpr const char* kPrefix = "CORVANE_";

bool begins(const std::string& s, const char* head) { return s.rfind(head, 0) == 0; }

// "NX" and the digits of NX's release text ("NX V2506" gives "NX2506").
std::string release_word() {
  std::string word = "NX";
  char* release = nullptr;
  if (log_uf_failure("Failure to ask the NX release", UF_get_release(&release)) == 0 && release) {
    for (const char* c = release; *c; ++c)
      if (std::isdigit(static_cast<unsigned char>(*c))) word += *c;
  }
  UF_free(release);
  return word;
}

void show_summary(const std::string& part, int result, int tdp_mode) {
  const char* what = tdp_mode != 0 ? "Upload" : "Translation";
  const std::string l1 = "Part: " + part;
  const std::string l2 = result == 0 ? std::string(what) + " completed successfully"
                                     : std::string(what) + " failed - code " + std::to_string(result);
  show_message_dialog("Translation Summary", UF_UI_MESSAGE_INFORMATION, 2, l1.c_str(), l2.c_str());
}

}  // namespace

pellow_actions pellow_built_actions() {
  pellow_actions a;
  a.export_saved_part = export_saved_part;
  a.export_saved_3dpdf = export_saved_3dpdf;
  a.upload_saved_xr = upload_saved_xr;
  a.export_loaded_part = export_loaded_part;
  a.export_loaded_3dpdf = [](const char* leg, int source, int code, const char* part, tag_t,
                             const char*) { return export_loaded_3dpdf(leg, source, code, part); };
  a.upload_loaded_xr = [](const char* leg, int source, int code, const char* part, tag_t,
                          const char*) { return upload_loaded_xr(leg, source, code, part); };
  a.import_part = import_part;
  return a;
}

extern "C" void ufusr(char* param, int* rc, int length) {
  *rc = -1;
  const std::string text(param ? param : "", param && length > 0 ? strnlen(param, length) : 0);
  const std::string rest = begins(text, kPrefix) ? text.substr(std::strlen(kPrefix)) : "";
  if (!begins(rest, "TO") && !begins(rest, "FROM")) {
    const std::string line = "Error: Unrecognised parameter '" + text + "'";
    show_message_dialog("Translation Error", UF_UI_MESSAGE_ERROR, 1, line.c_str());
    return;
  }
  if (log_uf_failure("Failure to initialize", UF_initialize()) != 0) return;
  open_session_debug_file();
  translator_version = kVersion;
  pellow_run.version = kVersion;
  pellow_action_table = pellow_built_actions();

  const tag_t display = UF_PART_ask_display_part();
  char name[NXK_PART_NAME_BUFSIZE] = {};
  std::string part;
  if (display != NULL_TAG &&
      log_uf_failure("Failure to ask the part name", UF_PART_ask_part_name(display, name)) == 0)
    part = name;
  const std::string release = release_word();

  int result = -1;
  int kind = 0;
  if (begins(rest, "FROM")) {
    result = dispatch_import(part.c_str(), text.c_str(), release.c_str());
  } else if (begins(rest, "TO_LOAD")) {
    if (!part.empty() && (part[0] == '%' || part[0] == '@') && util_file_exists(part.c_str()) != 1)
      resolve_part_spec(part, display, &kind, 1);
    result = dispatch_export_loaded(part.c_str(), display, text.c_str(), release.c_str());
  } else {
    if (util_file_exists(part.c_str()) != 1) resolve_part_spec(part, display, &kind, 0);
    result = dispatch_export_saved(part.c_str(), display, text.c_str(), release.c_str());
  }
  show_summary(part, result, nx_read_options.upload_tdp);
  nx_read_options.upload_tdp = 0;
  *rc = result;
  UF_terminate();
}
