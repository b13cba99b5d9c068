#include "jt/geometry/jt_writers.h"

#include <cmath>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/ditto.h"
#include "gco/slot_access.h"

int jt_writer_not_built(const char* routine, int gco_id) {
  progress_error("ERROR: %s - not available in this build (gco id %d)\n", routine, gco_id);
  return -1;
}

namespace {
template <class T>
T* none(const char* routine, int gco_id, int* status) {
  const int r = jt_writer_not_built(routine, gco_id);
  if (status) *status = r;
  return nullptr;
}
}  // namespace

JtkRegion* WR_Solid_to_JT(gco_block*, int id, int* status, JtkRegion*, int) {
  return none<JtkRegion>("WR_Solid_to_JT", id, status);
}
JtkRegion* WR_Primsol_to_JT(gco_block*, int id, int* status, JtkRegion*, int) {
  return none<JtkRegion>("WR_Primsol_to_JT", id, status);
}
JtkRegion* WR_Surface_to_JT(gco_block*, int id, int* status, JtkRegion*, int) {
  return none<JtkRegion>("WR_Surface_to_JT", id, status);
}
