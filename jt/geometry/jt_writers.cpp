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
int make_mirror_scale_details(gco_block* block) {
  // A block whose dittos neither mirror nor scale has nothing to copy.
  for (int i = 0; i < block->count; ++i) {
    if (block->slots[i].id < 0) continue;
    gco::ditto* d = gco_record_of<gco::ditto>(block, i, GCO_DITTO);
    if (!d) continue;
    const double* m = d->transform;
    const double det = m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
                       m[2] * (m[3] * m[7] - m[4] * m[6]);
    const double s = d->scale > 0 ? d->scale : 1.0;
    if (det < 0 || std::fabs(s - 1.0) > 1e-9 || std::fabs(std::fabs(det) - 1.0) > 1e-9)
      return jt_writer_not_built("make_mirror_scale_details", i);
  }
  return 0;
}
int convert_fsols_to_brep(gco_block* block, int slot_limit, int start_slot) {
  const int end = slot_limit < block->count ? slot_limit : block->count;
  for (int i = start_slot < 0 ? 0 : start_slot + 1; i < end; ++i)
    if (block->slots[i].id >= 0 && gco_slot_type(block, i) == GCO_FSOL)
      return jt_writer_not_built("convert_fsols_to_brep", i);
  return 0;
}
int fix_solids_for_jt(gco_block*, int*) {
  // The source switches turn the phase off as well.
  if (!jt_options.fixup || jt_options.source_system != 0) {
    progress_info("User has selected to omit the fixup phase\n");
    return 1;
  }
  return jt_writer_not_built("fix_solids_for_jt", -1);
}
int split_master_geom(gco_block*, const char*, int) {
  jt_writer_not_built("split_master_geom", -1);
  return 0;
}
int relabel_solids_for_tess(gco_block*, int) { return jt_writer_not_built("relabel_solids_for_tess", -1); }

void WR_Bsolid_to_XT(gco_block*, int id, int* status, JtkPart*, int) { fail("WR_Bsolid_to_XT", id, status); }
void WR_Osol_to_XT(gco_block*, int id, int* status, JtkPart*) { fail("WR_Osol_to_XT", id, status); }
void WR_Surface_to_XT(gco_block*, int id, int* status, JtkPart*) { fail("WR_Surface_to_XT", id, status); }
void WR_Primsol_to_XT(gco_block*, int id, int* status, JtkPart*) { fail("WR_Primsol_to_XT", id, status); }
void record_solid_cad_ids(gco_block*, int id, int) { jt_writer_not_built("record_solid_cad_ids", id); }
void WR_Fsol_to_JT(gco_block*, int id, int* status, JtkPart*) { fail("WR_Fsol_to_JT", id, status); }
void WR_Fsol2_to_JT(gco_block*, int id, int* status, JtkPart*) { fail("WR_Fsol2_to_JT", id, status); }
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
