// Placeholders until the PMI leader geometry of the drafting read-back is built: they report
// and add nothing.
#include "dbio/src/UG/RD_UG/pmi/pmi_stroke_services.h"

#include "framework/run_log.h"

int add_pmi_leader_graphics(gco::dimension2*, const double*, const double*, int, const double*,
                            int, double, int, int, int, double, gco_block*, int, int*) {
  progress_error("add_pmi_leader_graphics not available in this build\n");
  return -1;
}

int calc_dim_extents_from_graphics(gco_block*, int) {
  progress_error("calc_dim_extents_from_graphics not available in this build\n");
  return -1;
}
