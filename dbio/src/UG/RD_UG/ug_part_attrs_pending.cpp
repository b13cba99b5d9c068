#include "dbio/src/UG/RD_UG/ug_part_attrs_pending.h"

#include "framework/run_log.h"

int add_part_laymask_attr(gco_block*, int, int, const int*) {
  progress_error("add_part_laymask_attr: not available in this build\n");
  return -1;
}

int apply_mass_props(gco_block*, int, int, const tag_t*) {
  progress_error("apply_mass_props: not available in this build\n");
  return -1;
}

int drop_invisible_solids(tag_t, int*, tag_t*, int) {
  progress_error("drop_invisible_solids: not available in this build\n");
  return 0;
}
