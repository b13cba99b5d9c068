/*
 * Holds a file-local set of strings and the reset function that empties it, so a run can start
 * blank.
 */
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

}  // namespace



void reset_rezur_thin_warnings() { g_warned.clear(); }
