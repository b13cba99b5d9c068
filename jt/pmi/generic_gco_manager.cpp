#include "jt/pmi/generic_gco_manager.h"

#include "framework/run_log.h"

void Generic_GCO_Manager::setGcoBlock(gco_block* b) {
  block_ = b;
  next_free_slot_ = b ? b->count : 0;
}

int Generic_GCO_Manager::separateComplexFaces(int solid_id, int, int) {
  progress_error("ERROR: separateComplexFaces - face separation not available in this build (solid %d)\n",
                 solid_id);
  return -1;
}

Generic_GCO_Manager* getGenericGcoManager() {
  static Generic_GCO_Manager* manager = new Generic_GCO_Manager;
  return manager;
}
