/*
 * Checks the links between solids, faces and edges and retires faces whose links do not hold by
 * setting their slot id to unused. remove_features goes through the face list of each live solid,
 * face_ok follows a face's uses to their edges, and edge_face_ok tests the faces an edge names in
 * turn. Because solid_has_face reads the unchanged list, a face retired earlier still counts as
 * part of its solid when its neighbours are tested.
 */
#include "parasolid/builder/face_list_check.h"

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/slot_access.h"

namespace {

gco::bsolid* live_solid(gco_block* b, int id) {
  const gco_slot* s = gco_slot_at(b, id);
  const int t = gco_slot_type(b, id);
  if (!s || s->id < 0 || (t != GCO_BSOLID && t != GCO_OSOLID)) return nullptr;
  return static_cast<gco::bsolid*>(b->slots[id].record);
}

// The three tests of a face an edge names, in order; false after printing the first failure.
bool edge_face_ok(gco_block* b, int s, int e, int f) {
  // Membership comes first, so with 100 slots an edge naming face 250 is reported as not in the
  // solid; the two range messages appear only when the solid's own list holds such an id.
  if (!solid_has_face(b, s, f)) {
    progress_info("remove_features: Solid %d Edge %d points to Face %d not in solid\n", s, e, f);
    return false;
  }
  if (f < 0) {
    progress_info("remove_features: Solid %d Face Id issue %d (neg) \n", s, f);
    return false;
  }
  if (f >= b->count) {
    progress_info("remove_features: Solid %d Face Id issue %d (exceed block size) \n", s, f);
    return false;
  }
  return true;
}

// false when the face is invalid (reported).
bool face_ok(gco_block* b, int s, int F) {
  const gco::face* f = gco_record_of<gco::face>(b, F, GCO_FACE);
  if (!f) {
    progress_info("remove_features: Solid %d Face List Has Invalid Face id %d\n", s, F);
    return true;  // nothing to remove: no face stands there
  }
  const int n = b->count;
  const int uses = face_edge_use_count(f);
  for (int u = 0; f->edgeptr && u < uses; ++u) {
    const int e = f->edgeptr[u];
    if (e <= 0) continue;
    if (e >= n) {
      progress_info("remove_features: Solid %d Face %d Invalid Edge id %d (Id Range) \n", s, F, e);
      return false;
    }
    gco::edge* ed = gco_record_of<gco::edge>(b, e, GCO_EDGE);
    if (!ed) {
      progress_info("remove_features: Solid %d Face %d EdgeList Invalid Edge id %d (not EDGE)\n",
                    s, F, e);
      return false;
    }
    if (ed->nface >= 1 && !edge_face_ok(b, s, e, ed->faceid[0])) return false;
    if (ed->nface == 2 && !edge_face_ok(b, s, e, ed->faceid[1])) {
      // The edge is cut back to its first face, so a later face that uses it is not failed for the
      // same reason; the present face still fails.
      ed->nface = 1;
      ed->faceid[1] = -1;
      return false;
    }
  }
  return true;
}

}  // namespace

int solid_has_face(gco_block* block, int solid, int face) {
  const gco::bsolid* s = live_solid(block, solid);
  if (!s || s->nshells < 1) return 0;
  const int n = bsolid_face_count(s);
  for (int i = 0; i < n; ++i)
    if (s->faceid[i] == face) return 1;
  return 0;
}

int remove_features(gco_block* block) {
  const int n = block ? block->count : 0;
  for (int s = 0; s < n; ++s) {
    const gco::bsolid* sol = live_solid(block, s);
    if (!sol) continue;
    const int nf = bsolid_face_count(sol);
    for (int i = 0; i < nf; ++i) {
      const int F = sol->faceid[i];
      // The range is tested here because slots[F] is written below.
      if (F < 0 || F >= n) {
        progress_info("remove_features: Solid %d Face List Has Invalid Face id %d\n", s, F);
        continue;
      }
      if (!face_ok(block, s, F)) {
        block->slots[F].id = GCO_SLOT_UNUSED;
        progress_info("remove_features: Solid %d Face marked as invalid %d\n", s, F);
      }
    }
  }
  return 1;
}
