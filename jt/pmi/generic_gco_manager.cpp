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

int Generic_GCO_Manager::buildOccurrenceTree(int, int) {
  progress_error("ERROR: buildOccurrenceTree - occurrence tree not available in this build\n");
  return -1;
}

void Generic_GCO_Manager::printOccurrenceTree(const char* title) {
  progress_error("ERROR: printOccurrenceTree - occurrence tree not available in this build (%s)\n",
                 title ? title : "");
}

Generic_GCO_Manager* getGenericGcoManager() {
  static Generic_GCO_Manager* manager = new Generic_GCO_Manager;
  return manager;
}
