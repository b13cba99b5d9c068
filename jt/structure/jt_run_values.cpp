/*
 * Holds the values shared across an export run and the block queries that fill or use them. A
 * reset starts the run, the smoothness check belongs to the preparation, and the property table is
 * built once slot ids are settled. findMappedGeometry then answers from that table, going back to
 * the block only for edges the table lacks.
 */
#include "jt/structure/jt_run_values.h"

#include <cmath>
#include <set>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "jt/geometry/jt_writers.h"
#include "jt/geometry/xt_bodies.h"
#include "parasolid/bridge/entity_properties.h"

jt_run_values jt_run;

void reset_jt_run_values() {
  // The old graph is freed before the assignment overwrites its pointer; on a first run the
  // pointer may be null, which delete accepts.
  delete jt_run.part_mapping;
  jt_run = jt_run_values();
  jt_run.part_mapping = new Generic_Int_Graph;
  // A second pointer to the same graph, owned by jt_run. It must be set again at each reset, or it
  // would point to the freed graph.
  xt_part_mapping = jt_run.part_mapping;
  reset_xt_body_state();
}

// The factor is millimetres per unit, matched within 0.1, so 25.4 and 25.45 both give code 7. The
// ranges do not overlap, so the table order has no effect. The name points to a string literal and
// needs no freeing.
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
// Callers cast the record of both solid types to gco::bsolid, so this test must come before the
// cast.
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

// In mode 2 the first rough face ends the search, and one repair call then covers the block. In
// other modes the check warns and goes on with the next solid, still returning 0.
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
      // One rough face is enough for a solid; its remaining faces are not tested.
      break;
    }
  }
  if (failed && repair_c1_continuity(block, 0.001, 0.001) < 0) return -1;
  return 0;
}

// Returns the slot index of the first detail listing the entity, not that slot's id. Each call
// scans the block.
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
  // The ids are copied, so the caller's array need not outlive the call.
  s.face_solids.assign(ids, ids + count);
  jt_run.split_solids.push_back(std::move(s));
  progress_info("Store data about solid %d number of faces %d\n", solid_id, count);
  return 1;
}

int store_split_solid_in_detail(int solid_id) {
  jt_run.split_solids_in_details.push_back(solid_id);
  return 1;
}

void build_entity_property_table(gco_block* block) {
  entity_property_table.clear();
  entity_property_mode = 1;
  bool solids = false, dims = false;
  for (int i = 0; i < block->count; ++i) {
    const gco_slot& s = block->slots[i];
    if (s.id < 0 || !s.header) continue;
    solids = solids || s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID;
    dims = dims || s.header->type == GCO_DIMENSION2;
  }
  // Rows are only built when the block has both a solid and a GCO_DIMENSION2 entity; otherwise the
  // table stays empty.
  if (!solids || !dims) return;
  for (int i = 0; i < block->count; ++i) {
    if (!live_solid(block, i)) continue;
    entity_property_row row;
    row.solid.gco_id = i;
    row.solid.slot_id = block->slots[i].id;
    // Lists an edge once per solid although neighbouring faces share it. The set is new for each
    // solid, so an edge used by two solids appears in both rows.
    std::set<int> edges;
    for (int f : solid_faces(static_cast<gco::bsolid*>(block->slots[i].record))) {
      gco_slot* fs = gco_slot_at(block, f);
      if (!fs) continue;
      entity_property_entry e;
      e.gco_id = f;
      e.slot_id = fs->id;
      row.faces.push_back(e);
      gco::face* face = gco_record_of<gco::face>(block, f, GCO_FACE);
      if (!face || !face->nedges || !face->edgeptr) continue;
      int uses = 0;
      // The edges of all loops lie one after another in edgeptr: loops of 4 and 1 edges give 5
      // entries to read. A negative count adds nothing.
      for (int l = 0; l < face->ndom; ++l) uses += face->nedges[l] > 0 ? face->nedges[l] : 0;
      for (int u = 0; u < uses; ++u) {
        const int edge = face->edgeptr[u];
        gco_slot* es = gco_slot_at(block, edge);
        if (edge <= 0 || !es || !edges.insert(edge).second) continue;
        entity_property_entry x;
        x.gco_id = edge;
        x.slot_id = es->id;
        row.edges.push_back(x);
      }
    }
    // The table ends at a row whose solid slot id is 0 or less.
    if (row.solid.slot_id <= 0) continue;
    entity_property_table.push_back(std::move(row));
  }
}

// he_id is compared with slot ids, not slot indexes. The result is 1 for a direct answer, 0 for
// none, and -1 when an edge is answered by its curve, so a negative result is not a failure here.
int findMappedGeometry(gco_block* block, int lookup_type, int he_id, int* count, std::vector<int>& ids) {
  ids.clear();
  *count = 0;
  if (lookup_type == GCO_VERTEX) {
    ids.push_back(he_id);
    *count = 1;
    return 1;
  }
  if (lookup_type != GCO_EDGE && lookup_type != GCO_FACE) return 0;
  for (const entity_property_row& row : entity_property_table) {
    if (row.solid.slot_id <= 0) break;
    for (const entity_property_entry& e : lookup_type == GCO_FACE ? row.faces : row.edges) {
      if (e.slot_id != he_id) continue;
      // The original id comes first, then its replacements: face 57 with new ids 90 and 91 gives
      // 57, 90, 91 and a count of 3.
      ids.push_back(he_id);
      ids.insert(ids.end(), e.new_ids.begin(), e.new_ids.end());
      *count = static_cast<int>(ids.size());
      return 1;
    }
  }
  if (lookup_type == GCO_FACE) return 0;
  // Reached by edges in no row, which includes every edge when the table is empty. If several edge
  // slots carry the id, the last one supplies the curve.
  int curve = -1;
  for (int i = 0; i < block->count; ++i) {
    if (block->slots[i].id != he_id) continue;
    if (gco::edge* e = gco_record_of<gco::edge>(block, i, GCO_EDGE)) curve = e->curvid;
  }
  if (curve < 0) return 0;
  ids.push_back(curve);
  *count = 1;
  return -1;
}
