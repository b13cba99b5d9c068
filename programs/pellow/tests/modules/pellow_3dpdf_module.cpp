// A module as NX loads one, on pellow's 3D PDF export of the loaded part: it links no
// stand-in, so the export reads the part the host's session shows. Menu parameter "3dpdf"
// runs the export on the display part and prints "3dpdf <result>" on standard output; rc
// is the result.

#include <cstdio>
#include <string>

#include "platform/nxopen/uf.h"
#include "programs/pellow/actions/export_3dpdf.h"

extern "C" void ufusr(char* param, int* rc, int length) {
  *rc = -1;
  const std::string what(param, static_cast<size_t>(length > 0 ? length : 0));
  if (what != "3dpdf" || UF_initialize() != 0) return;
  char name[NXK_PART_NAME_BUFSIZE] = {};
  UF_PART_ask_part_name(UF_PART_ask_display_part(), name);
  *rc = export_loaded_3dpdf("NX2506_3DPDF", 5, 65, name);
  std::printf("3dpdf %d\n", *rc);
  std::fflush(stdout);
  UF_terminate();
}
