// The write leg's routines still to come: each says so and fails, unless its input is
// absent from the block (then there is nothing to do).
#include "dbio/src/UG/ug_later.h"

#include <cstdlib>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "platform/nxopen/uf_objects.h"
#include "platform/nxopen/uf_session.h"

namespace {

int not_built(const char* name) {
  progress_error("ERROR: %s - not available in this build\n", name);
  return -1;
}

int entity_not_built(const char* name, tag_t* tag) {
  *tag = 0;
  return not_built(name);
}

}  // namespace

int wr_dimension_ug(const ug_entity_call&, tag_t* tag) {
  return entity_not_built("wr_dimension_ug", tag);
}


