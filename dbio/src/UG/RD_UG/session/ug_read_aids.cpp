/*
 * Looks a reference set and its part up in the read's list of valid pairs, by a linear search in
 * which both names must match the same entry, and traces the answer when QVL_DEBUG is set.
 */
#include "dbio/src/UG/RD_UG/session/ug_read_aids.h"

#include <cstdlib>
#include <cstring>

#include "dbio/src/UG/RD_UG/session/ug_read_state.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/record_utils.h"
#include "gco/records/dimension2.h"

int is_valid_refset(const char* refset, const char* part) {
  int valid = 0;
  if (refset && part)
    for (const ug_valid_refset& v : ug_read_state.valid_refsets)
      if (v.refset_name == refset && v.part_name == part) {
        valid = 1;
        break;
      }
  if (std::getenv("QVL_DEBUG")) {
    progress_debug("<INFO> - Refset '%s' in part '%s is ", refset ? refset : "", part ? part : "");
    if (!valid) progress_blank("NOT ");
    progress_blank("a valid refset\n");
  }
  return valid;
}

