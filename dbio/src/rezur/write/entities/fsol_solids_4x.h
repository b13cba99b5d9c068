#pragma once
// GCO facetted solids (type 28) as REZUR B-rep solids of planar faces: the fsol becomes a
// scratch B-rep model (one plane and face per facet, one straight edge per facet side, one
// vertex per point, the faces in shells), written by the solid, face, plane, curve, edge
// and vertex writers. No per-entity log lines for its parts. Points are read by the solid's
// vertex layout: only positions count.

#include "dbio/src/rezur/write/entities/brep_solids_4x.h"
#include "gco/block.h"

namespace rezur_write {

// Topology limits of a REZUR solid; beyond them the solid is written with a warning.
constexpr int kFsolMaxEntries = 8500, kFsolMaxFaces = 1200, kFsolMaxEdges = 3000,
              kFsolMaxVertices = 3000;

// [out] *out: the scratch block (slot 0 the solid, 2j + 1 and 2j + 2 facet j's plane and
// face, then the edges, their strings and the vertices). The fsol's COLOUR goes on every
// plane and string, its TAG on the solid. 0, or -1 with the failing step's error line (*out
// untouched).
int fsol_to_brep_4x(const gco_slot* fsol_slot, gco_block* out);

// Loop boxes from the first and last points of the uses' (u, v) segments; the sphere from
// the uses' edge strings (0.55 times the box diagonal).
void calc_facet_extents_4x(gco_block* scratch, const gco::face* face, face_extents* out);

// [in] room: index entries still free in the part. Refused before anything is written when
// the solid's d = V + 2E + 2F entries and its own do not fit ("Fsolid addition would exceed
// database size - error flagged\n"); beyond the topology limits a warning. 0 or -1.
int WR_fsolid_4x(int gco_id, gco_block* block, int count, int room, int* c4x_id);

// Entry of the writer main: WR_fsolid_4x with the room between the part's last entry and
// its index limit.
int WR_fsolid_entry_4x(int gco_id, gco_block* block, int count, int* c4x_id);

}  // namespace rezur_write
