/*
 * Answers both entry points without building any shape: 0 when nothing procedural is asked for,
 * otherwise an error naming the routine, the run's read status set to 1 and -1.
 */
#include "dbio/src/rezur/shapes/shapes_thin.h"

#include "framework/options.h"
#include "gco/entity_header.h"
#include "framework/run_log.h"
#include "framework/run_state.h"

namespace {
int not_available(const char* routine) {
  progress_error("%s - REZUR procedural shapes not available in this build\n", routine);
  run_status.read_status = 1;
  return -1;
}
}  // namespace

int locate_plant_design_files() {
  if (read_options.routed_geom == 0 && read_options.plant_design_kind == 0 &&
      read_options.plant_library_kind == 0 && read_options.procedural_sols == 0)
    return 0;
  return not_available("locate_plant_design_files");
}

// A null block passes with 0, and the first live DETAIL or DITTO slot ends the scan.
int process_procedural_solids(gco_block* block, const char*, const int*) {
  for (int i = 0; block && i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id >= 0 && s.header && (s.header->type == GCO_DETAIL || s.header->type == GCO_DITTO))
      return not_available("process_procedural_solids");
  }
  return 0;
}
