// A module as NX loads one, on pellow's services: its ufusr reaches the host's session
// through the stand-ins the host exports (it links neither). Menu parameter "resolve<mode>"
// resolves the display part's name with that mode, writes the name chosen and its kind to
// the session debug file, and shows them in one summary dialog; rc is the resolve result.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/nxopen/uf.h"
#include "programs/pellow/part_names.h"
#include "programs/pellow/session_state.h"
#include "programs/pellow/ui_messages.h"

extern "C" void ufusr(char* param, int* rc, int length) {
  *rc = -1;
  const std::string what(param, static_cast<size_t>(length > 0 ? length : 0));
  if (what.rfind("resolve", 0) != 0 || what.size() != 8) return;
  const int mode = what[7] - '0';
  if (log_uf_failure("Failure to initialize", UF_initialize())) return;
  open_session_debug_file();
  const tag_t display = UF_PART_ask_display_part();
  char name[NXK_PART_NAME_BUFSIZE] = {};
  if (log_uf_failure("Failure to ask the part name", UF_PART_ask_part_name(display, name)) == 0) {
    std::string spec = name;
    int kind = 0;
    *rc = resolve_part_spec(spec, display, &kind, mode);
    if (session_debug_file.handle) {
      std::fprintf(session_debug_file.handle, "<INFO> - chosen '%s' kind %d\n", spec.c_str(), kind);
      std::fflush(session_debug_file.handle);
    }
    const std::string part = "Part: " + spec;
    const std::string kind_line = "Kind: " + std::to_string(kind);
    show_message_dialog("Translation Summary", 2, 2, part.c_str(), kind_line.c_str());
  }
  UF_terminate();
}
