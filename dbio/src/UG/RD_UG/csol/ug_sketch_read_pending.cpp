// Stand-ins for routines built elsewhere at the same time (dropped at the merge).

#include "dbio/src/UG/RD_UG/csol/ug_sketch_read_pending.h"

#include "framework/run_log.h"

int RD_sketch_dimension_UG(tag_t, tag_t, const std::vector<tag_t>&, const std::vector<int>&,
                           gco_block*, tag_t*) {
  progress_error("RD_sketch_dimension_UG not available in this build\n");
  return -1;
}

int RD_sketch_constraint_UG(tag_t, tag_t, const std::vector<tag_t>&, const std::vector<int>&,
                            gco_block*) {
  progress_error("RD_sketch_constraint_UG not available in this build\n");
  return -1;
}
