// Linked operand bodies are not in this build yet.
#include "dbio/src/UG/ug_csg_links.h"

#include "framework/run_log.h"

// Both operand routines empty the caller's body list, log that they are not available and return
// -1, so a caller never sees bodies left from an earlier call.
int link_ditto_bodies_ug(const char*, gco_block*, int, int, std::vector<tag_t>* bodies) {
  bodies->clear();
  progress_error("ERROR: %s - not available in this build\n", "link_ditto_bodies_ug");
  return -1;
}

int wr_transformed_primitive_ug(const char*, gco_block*, int, int, int, std::vector<tag_t>* bodies) {
  bodies->clear();
  progress_error("ERROR: %s - not available in this build\n", "wr_transformed_primitive_ug");
  return -1;
}
