/*
 * Widens a pair of local bounds over a face and the entities its edge uses lead to, and hands them
 * to the caller only after every use has been resolved.
 */
#include "gco/face_id_range.h"


#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"

namespace {
// The type match is what makes the callers' casts of the returned record valid.
const void* record_of_type(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header || s->header->type != type || !s->record) return nullptr;
  return s->record;
}
}  // namespace

void widen_id_range(int id, int* low, int* high) {
  // One branch is enough only while *low <= *high; bounds that start out inverted would have just
  // one side set by the first id.
  if (id < *low)
    *low = id;
  else if (id > *high)
    *high = id;
}

int face_id_range(gco_block* block, int face_id, int* low, int* high) {
  if (!low || !high) return -1;
  const auto* f = static_cast<const gco::face*>(record_of_type(block, face_id, GCO_FACE));
  // A missing face gives -1, so the test below covers it together with a bad use count.
  const int uses = f ? face_edge_use_count(f) : -1;
  if (!f || uses < 0 || (uses > 0 && !f->edgeptr)) {
    progress_error("Error - entity %d is not a face record\n", face_id);
    return -1;
  }
  // Face 40 with surface 41 and one edge 12, whose curve is 13 and vertices 10 and 11, ends as 10
  // to 41.
  int lo = face_id, hi = face_id;
  widen_id_range(f->surfid, &lo, &hi);
  for (int i = 0; i < uses; ++i) {
    const int use = f->edgeptr[i];
    if (use < 0) {
      widen_id_range(lone_vertex_id(use), &lo, &hi);
    } else if (use > 0) {
      const auto* e = static_cast<const gco::edge*>(record_of_type(block, use, GCO_EDGE));
      if (!e) {
        progress_error("Error - face %d names edge %d, which is not an edge of the block\n",
                       face_id, use);
        return -1;
      }
      widen_id_range(use, &lo, &hi);
      widen_id_range(e->curvid, &lo, &hi);
      widen_id_range(e->vertid[0], &lo, &hi);
      widen_id_range(e->vertid[1], &lo, &hi);
    }
  }
  *low = lo;
  *high = hi;
  return 0;
}
