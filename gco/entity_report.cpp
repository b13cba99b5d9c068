// The entity report comes with the surface, B-rep and structure records; until then it
// reports its absence and fails.
#include "gco/entity_report.h"

#include "framework/run_log.h"

int list_gco_entities(gco_block*) {
  progress_error("ERROR: list_gco_entities - entity report not available in this build\n");
  return -1;
}
