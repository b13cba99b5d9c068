// Placeholder until the reader of view-dependent entities of drawing views is built.
#include "dbio/src/UG/RD_UG/ug_view_dep_objects.h"

#include "framework/run_log.h"

int RD_view_dependent_entity_UG(tag_t, int*, gco_block*, tag_t, const char*, tag_t, int,
                                std::vector<tag_t>*) {
  progress_error("RD_view_dependent_entity_UG not available in this build\n");
  return -1;
}
