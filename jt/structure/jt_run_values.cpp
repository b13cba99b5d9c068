#include "jt/structure/jt_run_values.h"

#include <cmath>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "jt/geometry/jt_writers.h"

int jt_unit_code(double f, const char** name) {
  static const struct {
    double factor;
    int code;
    const char* word;
  } kUnits[] = {{1, 2, "MILLIMETERS"}, {25.4, 7, "INCHES"}, {10, 3, "CENTIMETERS"},
                {1000, 5, "METERS"},   {304.8, 8, "FEET"},  {914.4, 9, "YARDS"}};
  for (const auto& u : kUnits)
    if (std::fabs(f - u.factor) <= 0.1) {
      if (name) *name = u.word;
      return u.code;
    }
  if (name) *name = "UNKNOWN";
  return 0;
}

namespace {
bool live_solid(gco_block* block, int i) {
  const gco_slot& s = block->slots[i];
  return s.id >= 0 && s.header && s.record && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

// The face ids of a solid, bounded by the record's own counts.
std::vector<int> solid_faces(const gco::bsolid* s) {
  std::vector<int> ids;
  const int n = bsolid_face_count(s);
  for (int k = 0; k < n; ++k) ids.push_back(s->faceid[k]);
  return ids;
}
}  // namespace

int check_c1_surfaces(gco_block* block) {
  progress_info("C1 Discontinutity checks ...\n");
  bool failed = false;
  for (int i = 0; i < block->count && !failed; ++i) {
    if (!live_solid(block, i)) continue;
    for (int f : solid_faces(static_cast<gco::bsolid*>(block->slots[i].record))) {
      gco::face* face = gco_record_of<gco::face>(block, f, GCO_FACE);
      if (!face || gco_slot_type(block, face->surfid) != GCO_PSURFACE) continue;
      const int smooth = test_psurface_c1(block, face->surfid);
      if (smooth < 0) return -1;
      if (smooth == 0) continue;
      if (jt_options.c1_mode == 2) {
        progress_warn("Data Has C1 issues (smoothness)  - attempt to fix \n");
        failed = true;
      } else {
        progress_warn("Solid %d face %d is not smooth (C1) - may not tessellate try 'fix_c1' option\n", i, f);
      }
      break;
    }
  }
  if (failed && repair_c1_continuity(block, 0.001, 0.001) < 0) return -1;
  return 0;
}

int find_detail_of_entity(gco_block* block, int gco_id) {
  if (gco_id < 0) return -1;
  for (int i = 0; i < block->count; ++i) {
    if (block->slots[i].id < 0) continue;
    gco::detail* d = gco_record_of<gco::detail>(block, i, GCO_DETAIL);
    if (!d) continue;
    for (int k = 0; k < d->num_ents && d->ent_ids; ++k)
      if (d->ent_ids[k] == gco_id) return i;
  }
  return -1;
}

int store_split_solid_faces(int solid_id, int count, const int* ids) {
  if (count <= 0 || !ids) return 0;
  jt_split_solid s;
  s.solid_id = solid_id;
  s.face_solids.assign(ids, ids + count);
  jt_run.split_solids.push_back(std::move(s));
  progress_info("Store data about solid %d number of faces %d\n", solid_id, count);
  return 1;
}

int store_split_solid_in_detail(int solid_id) {
  jt_run.split_solids_in_details.push_back(solid_id);
  return 1;
}
