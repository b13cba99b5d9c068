#include "dbio/src/rezur/read/rezur_read_thin.h"

#include <cstdlib>
#include <set>
#include <string>

#include "dbio/src/rezur/read/rezur_part_file.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"

namespace {

std::set<std::string> g_warned;

int not_available(const char* routine, const char* what) {
  progress_error("%s - REZUR %s not available in this build\n", routine, what);
  run_status.read_status = 1;
  return -1;
}

}  // namespace


int dr_create_dimension_4x(gco::dimension2**, int) { return not_available("dr_create_dimension_4x", "dimensions"); }

void reset_rezur_thin_warnings() { g_warned.clear(); }
