/*
 * Walks from a list of faces through their edge uses to edges and vertices, and flags each id it
 * reaches while counting distinct edges and vertices. The flag array doubles as the visited set,
 * so shared entities count once. Each id is checked for its type before its record is read, and
 * the first bad one ends the walk with -1, leaving flags and counts partly filled.
 */
#include "gco/brep_flags.h"

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"

namespace {

void* record_of(gco_block* block, int count, int id, int type) {
  if (id < 0 || id >= count) return nullptr;
  const gco_slot& s = block->slots[id];
  if (!s.header || !s.record || s.header->type != type) return nullptr;
  return s.record;
}

}  // namespace

int util_gco_flags(gco_block* block, int count, const int32_t* face_ids, int nfaces,
                   std::vector<int>* flags, int* nedges, int* nverts) {
  if (!block || !block->slots || !flags || !nedges || !nverts || nfaces < 0 ||
      (nfaces > 0 && !face_ids))
    return -1;
  // A smaller count limits the walk to the first slots of the block; ids beyond it are treated as
  // bad.
  if (count > block->count) count = block->count;
  if (count < 0) count = 0;
  flags->assign(static_cast<size_t>(count), GCO_FLAG_UNUSED);
  *nedges = 0;
  *nverts = 0;
  auto mark_vertex = [&](int v, int from) {
    if (!record_of(block, count, v, GCO_VERTEX)) {
      progress_error("Error - vertex id %d of gco id %d is not a vertex\n", v, from);
      return false;
    }
    if ((*flags)[static_cast<size_t>(v)] != GCO_FLAG_VERTEX) {
      (*flags)[static_cast<size_t>(v)] = GCO_FLAG_VERTEX;
      ++*nverts;
    }
    return true;
  };
  for (int i = 0; i < nfaces; ++i) {
    const int fid = face_ids[i];
    auto* f = static_cast<gco::face*>(record_of(block, count, fid, GCO_FACE));
    if (!f) {
      progress_error("Error - face id %d of the solid is not a face\n", fid);
      return -1;
    }
    const int nuses = face_edge_use_count(f);
    if (nuses < 0 || (nuses > 0 && (!f->edgeptr || !f->direction))) {
      progress_error("Error - face %d has inconsistent loop counts\n", fid);
      return -1;
    }
    for (int u = 0; u < nuses; ++u) {
      const int e = f->edgeptr[u];
      if (e == 0) continue;
      if (e < 0) {
        // INT32_MIN is refused first because its negation would overflow.
        if (e == INT32_MIN || !mark_vertex(-e, fid)) return -1;
        continue;
      }
      auto* ed = static_cast<gco::edge*>(record_of(block, count, e, GCO_EDGE));
      if (!ed) {
        progress_error("Error - edge id %d of face %d is not an edge\n", e, fid);
        return -1;
      }
      // An edge between two faces is used twice: a cube has 24 uses but gives 12 edges and 8
      // vertices.
      if ((*flags)[static_cast<size_t>(e)] == GCO_FLAG_EDGE) continue;
      if (!mark_vertex(ed->vertid[0], e) || !mark_vertex(ed->vertid[1], e)) return -1;
      (*flags)[static_cast<size_t>(e)] = GCO_FLAG_EDGE;
      ++*nedges;
    }
  }
  return 0;
}
