// A module as NX loads one, on pellow's upload action: it links no stand-in, so the action
// reads the part the host's session shows. Menu parameter "upload" runs the action on the
// display part as the dispatcher would (upload mode 2) and prints "upload <result>" and the
// QV_INTERNAL_ variables left in the environment ("left <name>", none when all are gone);
// rc is the result.

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/options.h"
#include "framework/run_state.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/actions/upload_xr.h"

extern char** environ;

extern "C" void ufusr(char* param, int* rc, int length) {
  *rc = -1;
  const std::string what(param, static_cast<size_t>(length > 0 ? length : 0));
  if (what != "upload" || UF_initialize() != 0) return;
  translator_version = "28.1.001";
  nx_read_options.upload_tdp = 2;
  char name[NXK_PART_NAME_BUFSIZE] = {};
  UF_PART_ask_part_name(UF_PART_ask_display_part(), name);
  *rc = upload_loaded_xr("CORVANE_TO_LOAD_XR", 5, 97, name);
  nx_read_options.upload_tdp = 0;
  std::printf("upload %d\n", *rc);
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "QV_INTERNAL_", 12) == 0) std::printf("left %s\n", *e);
  std::fflush(stdout);
  UF_terminate();
}
