#include "jt/geometry/solid_validation.h"

#include "framework/run_log.h"

int validate_solids(gco_block*, double, double, int solid_id) {
  progress_error("ERROR: validate_solids - solid validation not available in this build (solid %d)\n",
                 solid_id);
  return -1;
}
