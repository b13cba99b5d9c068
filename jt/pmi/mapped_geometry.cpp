/*
 * Lists the faces and edges of a block's live solids in a run-wide table, then answers which ids a
 * PMI association may name for a given he_id. Building clears the table, and with it the used
 * marks that the lookup depends on, so the order is: build, write the geometry, look up. Edges
 * that no writer handed out can still be named through their curve.
 */
#include "jt/pmi/mapped_geometry.h"

#include <set>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"
#include "jt/geometry/jt_run_tables.h"
#include "parasolid/bridge/entity_properties.h"

namespace {

bool live_solid(gco_block* block, int i) {
  const gco_slot& s = block->slots[i];
  return s.id >= 0 && s.header && s.record && (s.header->type == GCO_BSOLID || s.header->type == GCO_OSOLID);
}

// A face or edge of the table that a writer wrote: the XT route marks the entry when it hands
// the id out, the JT B-rep route records the id in the part mapping table.
bool written(const entity_property_entry& e) {
  // Either route is enough; node only receives the mapped value, which is not needed here.
  int node = 0;
  return e.used || (jt_run.part_mapping && jt_run.part_mapping->getBForA(e.slot_id, node));
}

}  // namespace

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
  // Without both a solid and a dimension2 the table stays empty, though the mode is already on.
  if (!solids || !dims) return;
  for (int i = 0; i < block->count; ++i) {
    if (!live_solid(block, i)) continue;
    entity_property_row row;
    row.solid.gco_id = i;
    row.solid.slot_id = block->slots[i].id;
    // Neighbouring faces share edges, so the set keeps each edge once per solid.
    std::set<int> edges;
    auto* solid = static_cast<gco::bsolid*>(block->slots[i].record);
    const int nf = bsolid_face_count(solid);
    for (int k = 0; k < nf; ++k) {
      const int f = solid->faceid[k];
      gco_slot* fs = gco_slot_at(block, f);
      if (!fs) continue;
      entity_property_entry e;
      e.gco_id = f;
      e.slot_id = fs->id;
      row.faces.push_back(e);
      gco::face* face = gco_record_of<gco::face>(block, f, GCO_FACE);
      if (!face || !face->nedges || !face->edgeptr) continue;
      int uses = 0;
      // edgeptr lists the edge uses of all loops one after another, so their number is the sum
      // over the loops: counts of 4 and 3 give 7 uses. A negative count adds nothing.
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
      // An unwritten match does not end the search, as a later row may hold the same id written.
      // For he_id 12 with new ids 40 and 41, ids becomes 12, 40, 41 and the count 3.
      if (e.slot_id != he_id || !written(e)) continue;
      ids.push_back(he_id);
      ids.insert(ids.end(), e.new_ids.begin(), e.new_ids.end());
      *count = static_cast<int>(ids.size());
      return 1;
    }
  }
  // Only edges have a fallback; ids is still empty here.
  if (lookup_type == GCO_FACE) return 0;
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
