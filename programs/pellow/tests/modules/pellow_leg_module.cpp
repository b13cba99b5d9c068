// A module as NX loads one, on pellow's in-session read leg: it links no stand-in, so the
// leg reads the part the host's session shows. Menu parameters:
//   read:<gco file>   the display part read into the GCO file under an undo mark
//   throw:<gco file>  the same with a reader that adds a point and throws an NX exception
//   nothing:<gco file> the same with a reader that reads nothing
// Each prints "leg <result> read_status <status>" on standard output; rc is the result. The
// run log is <UGII_TMP_DIR>/leg_<action>.log.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "dbio/src/UG/RD_UG/rd_part_ug.h"
#include "framework/env_switches.h"
#include "framework/keyword_mavrin.h"
#include "framework/options.h"
#include "framework/run_files.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "platform/nxopen/nxopen.h"
#include "platform/nxopen/uf.h"
#include "programs/pellow/leg/in_session_leg.h"
#include "programs/quillon/quillon.h"

namespace {

int throwing_reader(const char*, gco_block*, const char*) {
  const double at[3] = {1, 2, 3};
  tag_t p = 0;
  UF_CURVE_create_point(at, &p);
  throw NXOpen::NXException(990077);
}

int nothing_read(const char*, gco_block*, const char*) { return 0; }

}  // namespace

extern "C" void ufusr(char* param, int* rc, int length) {
  *rc = -1;
  const std::string what(param, static_cast<size_t>(length > 0 ? length : 0));
  const size_t colon = what.find(':');
  if (colon == std::string::npos) return;
  const std::string action = what.substr(0, colon);
  const std::string gco = what.substr(colon + 1);
  if (action != "read" && action != "throw" && action != "nothing") return;
  if (UF_initialize() != 0) return;
  reset_options_ug4x();
  reset_progress_switches();
  read_mask_file("");
  run_status.read_status = 0;
  quillon_read_leg = action == "throw" ? throwing_reader : action == "nothing" ? nothing_read : RD_part_UG;
  const char* tmp = std::getenv("UGII_TMP_DIR");
  progress_log.name = std::string(tmp ? tmp : "/tmp") + "/leg_" + action + ".log";
  if (open_progress_file() != 0) return;
  char name[NXK_PART_NAME_BUFSIZE] = {};
  UF_PART_ask_part_name(UF_PART_ask_display_part(), name);
  *rc = run_in_undo_mark(name, gco.c_str(), "28.1.001");
  std::printf("leg %d read_status %d\n", *rc, run_status.read_status);
  std::fflush(stdout);
  progress_end();
  close_progress_file();
  UF_terminate();
}
