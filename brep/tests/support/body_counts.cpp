/*
 * Walks from a solid through its faces to their edges, gathering edge and vertex ids in sets so
 * that what neighbouring faces share counts once.
 */
#include "support/body_counts.h"

#include <set>

#include "brep/check/topo_records.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"

namespace bodyfix {

body_counts count_body(gco_block* b, int body) {
  body_counts c;
  gco::bsolid* s = topo::solid_at(b, body);
  if (!s) return c;
  std::set<int> edges, verts;
  c.faces = bsolid_face_count(s);
  for (int i = 0; i < c.faces; ++i) {
    gco::face* f = topo::face_at(b, s->faceid[i]);
    for (int u = 0; f && u < face_edge_use_count(f); ++u)
      if (gco::edge* e = topo::edge_at(b, f->edgeptr[u])) {
        edges.insert(f->edgeptr[u]);
        verts.insert(e->vertid[0]);
        verts.insert(e->vertid[1]);
      }
  }
  c.edges = (int)edges.size();
  c.vertices = (int)verts.size();
  // Ids in the set have already resolved above, so the result needs no null test here.
  for (int e : edges) c.open_edges += topo::edge_at(b, e)->nface == 2 ? 0 : 1;
  return c;
}

}  // namespace bodyfix
