// Stages of the NX read that are not in this build: each says so and fails.
#include "dbio/src/UG/RD_UG/ug_3d_view_dep_ents.h"
#include "dbio/src/UG/RD_UG/ug_exploded_views.h"
#include "dbio/src/UG/RD_UG/ug_pmi_cutting_planes.h"
#include "dbio/src/UG/RD_UG/ug_pmi_datum_attrs.h"
#include "framework/run_log.h"

namespace {
int not_built(const char* routine) {
  progress_error("ERROR: %s - not available in this build\n", routine);
  return -1;
}
}  // namespace

int process_pmi_cutting_plane_symbols(gco_slot*, int*, int) {
  return not_built("process_pmi_cutting_plane_symbols");
}
int process_3d_view_dep_ents(gco_slot*, int, int) { return not_built("process_3d_view_dep_ents"); }
int print_view_vis_bitmask(gco_slot*, int) { return not_built("print_view_vis_bitmask"); }
int mark_exploded_dittos(gco_block*, int) { return not_built("mark_exploded_dittos"); }
int add_pmi_datum_attributes(gco_slot*, int, int) { return not_built("add_pmi_datum_attributes"); }
