#include "dbio/src/rezur/routed/routed_thin.h"

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
int not_available(const char* routine) {
  progress_error("%s - REZUR routed systems not available in this build\n", routine);
  run_status.read_status = 1;
  return -1;
}
bool routed_kind(int kind) { return read_options.routed_geom != 0 && read_options.plant_design_kind == kind; }
}  // namespace

int process_routed_geometry(gco_block*) {
  return routed_kind(1) ? not_available("process_routed_geometry") : 0;
}
int process_hvac_routed_geometry(gco_block*) {
  return routed_kind(2) ? not_available("process_hvac_routed_geometry") : 0;
}
int process_electrical_routed_geometry(gco_block*) {
  return read_options.plant_design_kind == 3 ? not_available("process_electrical_routed_geometry") : 0;
}
int name_routed_pipelines(gco_block*) { return not_available("name_routed_pipelines"); }
int ED_NFIG(gco_block*) { return not_available("ED_NFIG"); }
