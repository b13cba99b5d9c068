#include "jt/pmi/pmi_kind_writers.h"

#include "framework/run_log.h"
#include "jt/geometry/jt_writers.h"

namespace {

// The not-built report of a kind entry names the linked semantic id it was handed.
int kind_not_built(const char* routine, int gco_id, int link) {
  progress_error("ERROR: %s - not available in this build (gco id %d, linked %d)\n", routine, gco_id, link);
  return -1;
}

}  // namespace

int putPMIDimension(JtkUnitHierarchy*, gco_block*, int id, int link, attributes*) {
  return kind_not_built("putPMIDimension", id, link);
}
int putPMIFeatureControlFrame(JtkUnitHierarchy*, gco_block*, int id, int link, attributes*) {
  return kind_not_built("putPMIFeatureControlFrame", id, link);
}
int putPMINote(JtkUnitHierarchy*, gco_block*, int id, int link, attributes*) {
  return kind_not_built("putPMINote", id, link);
}
int putPMIDatumFeatureSymbol(JtkUnitHierarchy*, gco_block*, int id, int link, attributes*) {
  return kind_not_built("putPMIDatumFeatureSymbol", id, link);
}
int putPMIDatumTarget(JtkUnitHierarchy*, gco_block*, int id, int link, attributes*) {
  return kind_not_built("putPMIDatumTarget", id, link);
}
int putPMISurfaceFinish(JtkUnitHierarchy*, gco_block*, int id, int link, attributes*) {
  return kind_not_built("putPMISurfaceFinish", id, link);
}
