// Debug switches of sewing and the solid fixer.

#include "brep/check/sewing_debug.h"

#include <cstdlib>

// Keeps two process-wide switches, each recomputed from whether its environment variables are
// defined, so a variable set to 0 still turns its switch on.
int fix_debug = 0;
int sew_solid_debug = 0;

int set_fix_debug_from_environment() {
  fix_debug =
      (std::getenv("DEBUG_FIX_SOLID") != nullptr || std::getenv("QV_DEBUG_FIX_SOLID") != nullptr)
          ? 1
          : 0;
  return fix_debug;
}

int set_sew_solid_debug_from_environment() {
  sew_solid_debug = std::getenv("QV_DEBUG_SEW_SOLID") != nullptr ? 1 : 0;
  return sew_solid_debug;
}
