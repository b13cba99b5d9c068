/*
 * Reports the part laymask attribute as not available and returns -1, adding nothing.
 */
#include "dbio/src/UG/RD_UG/ug_part_attrs_pending.h"

#include "framework/run_log.h"

int add_part_laymask_attr(gco_block*, int, int, const int*) {
  progress_error("add_part_laymask_attr: not available in this build\n");
  return -1;
}
