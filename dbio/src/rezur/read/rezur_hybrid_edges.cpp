/*
 * Walks the faces of one B-rep solid and has the edge data of each face generated, with extra
 * steps for plane and ruled surfaces. Ids pass through type_of before their records are cast.
 */
#include "dbio/src/rezur/read/rezur_hybrid_edges.h"

#include "brep/faces/face_boundary.h"
#include "dbio/src/rezur/read/rezur_cleanup.h"
#include "dbio/src/rezur/read/rezur_face_curves.h"
#include "dbio/src/rezur/read/rezur_ruled_extension.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/face.h"

namespace {

// The result is -1 for a slot without header or record too, so a matching type means the record is
// there to cast.
int type_of(gco_block* block, int id) {
  if (!block || id < 0 || id >= block->count) return -1;
  const gco_slot& s = block->slots[id];
  return s.id >= 0 && s.header && s.record ? s.header->type : -1;
}

}  // namespace

int process_hybrid_solid_edges(gco_block* block, int slot) {
  const int t = type_of(block, slot);
  if ((t != GCO_BSOLID && t != GCO_OSOLID) || block->slots[slot].id <= 0) return 0;
  const gco::bsolid* b = static_cast<const gco::bsolid*>(block->slots[slot].record);
  if (!b->nfaces || !b->faceid || b->nshells <= 0) return 0;
  long long faces = 0;
  // A negative face count adds nothing, so it cannot shorten the walk over the other shells.
  for (int k = 0; k < b->nshells; ++k) faces += b->nfaces[k] > 0 ? b->nfaces[k] : 0;
  int failures = 0;
  for (long long k = 0; k < faces; ++k) {
    const int face = b->faceid[k];
    if (type_of(block, face) != GCO_FACE) continue;
    check_face_degenerate_edges(block, face);
    const int surface = static_cast<const gco::face*>(block->slots[face].record)->surfid;
    const int st = type_of(block, surface);
    if (st == GCO_PLANE) check_plane_vectors(block, surface);
    if (generate_face_edge_data(block, face, 1e-4, 1) != 0) ++failures;
    // Fixed before the extension runs, so the second generation depends on the type the surface
    // had at the start.
    const bool ruled = st == GCO_RSURFACE;
    if (ruled) extend_rezur5_ruled_surface(block, face);
    fit_face_surface_range(block, face);
    if (ruled && generate_face_edge_data(block, face, 1e-4, 1) != 0) ++failures;
  }
  return failures;
}
