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
void fail(const char* routine, int gco_id, int* status) {
  const int r = jt_writer_not_built(routine, gco_id);
  if (status) *status = r;
}
}  // namespace

int test_psurface_c1(gco_block*, int surface_id) { return jt_writer_not_built("test_psurface_c1", surface_id); }
JtkRegion* WR_Solid_to_JT(gco_block*, int id, int* status, JtkRegion*, int) {
  return none<JtkRegion>("WR_Solid_to_JT", id, status);
}
JtkRegion* WR_Primsol_to_JT(gco_block*, int id, int* status, JtkRegion*, int) {
  return none<JtkRegion>("WR_Primsol_to_JT", id, status);
}
JtkRegion* WR_Surface_to_JT(gco_block*, int id, int* status, JtkRegion*, int) {
  return none<JtkRegion>("WR_Surface_to_JT", id, status);
}
JtkPart* WR_Curves_to_JT_Part(gco_block*, int, const char*, int* status) {
  return none<JtkPart>("WR_Curves_to_JT_Part", -1, status);
}
JtkPart* WR_Group_Curves_to_JT_Part(gco_block*, int detail, const char*, int* status) {
  return none<JtkPart>("WR_Group_Curves_to_JT_Part", detail, status);
}
void add_curve_wires(gco_block*, int detail, int, int* status, JtkPart*) { fail("add_curve_wires", detail, status); }
void add_curve_line_strips(gco_block*, int detail, int, int* status, JtkPart*) {
  fail("add_curve_line_strips", detail, status);
}
JtkPointSet* WR_Points_to_JT(gco_block*, int, int* status) { return none<JtkPointSet>("WR_Points_to_JT", -1, status); }
JtkPointSet* WR_Group_Points_to_JT(gco_block*, int detail) {
  return none<JtkPointSet>("WR_Group_Points_to_JT", detail, nullptr);
}
JtkPart* WR_Group_Points_to_JT_Part(gco_block*, int detail, const char*, int* status) {
  return none<JtkPart>("WR_Group_Points_to_JT_Part", detail, status);
}
void WR_Prim_Cylinder_to_JT(gco_block*, int id, int* status, JtkPart*) { fail("WR_Prim_Cylinder_to_JT", id, status); }
