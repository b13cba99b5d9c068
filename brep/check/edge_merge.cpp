/*
 * Closes a sliver face step by step and holds the topology edits that this needs. merge_face_edges
 * drives the work: in a pass it picks the sharpest corner, then deletes a short edge, splits an
 * edge or merges the corner's pair, until a two-edge or collapsed face is left for the finishing
 * routines. The edits share the block's slots and the parallel use lists of the faces and change
 * them in place, so list positions and pointers can go stale after an edit. The main loop
 * therefore fetches its face again by id before it goes on.
 */
#include "brep/check/edge_merge.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/pole_seam_split.h"
#include "brep/check/short_edge.h"
#include "brep/check/thin_face.h"
#include "brep/check/topology_check.h"
#include "brep/check/topology_edit.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

using topo::slot_type;

gco::face* face_at(gco_block* block, int id) {
  return topo::face_with_uses(block, id, true);
}

using topo::edge_at;

gco::vertex* vertex_at(gco_block* block, int id) {
  return topo::vertex_with_edges(block, id);
}

// Both solid types are accepted. A slot that is empty, holds another type or yields a negative
// face count gives null, so callers can walk the face list after one null test.
gco::bsolid* solid_at(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  const int t = slot_type(s);
  if (!s || !s->record || (t != GCO_BSOLID && t != GCO_OSOLID)) return nullptr;
  auto* b = static_cast<gco::bsolid*>(s->record);
  if (bsolid_face_count(b) < 0) return nullptr;
  return b;
}

// An entity that an earlier step has already emptied is passed over, so overlapping clean-ups do
// no harm.
void clear_entity(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (s && s->record) clear_gco_entity(block->slots, id);
}

// Adds up the use counts of the domains before d: with counts 4, 3 and 5, domain 2 starts at
// position 7. An index out of range or a missing count array gives -1.
int domain_start(const gco::face* f, int d) {
  if (!f || d < 0 || d >= f->ndom || !f->nedges) return -1;
  int s = 0;
  for (int i = 0; i < d; ++i) s += f->nedges[i];
  return s;
}

// Removes the use at list position pos of domain d (uv curve freed, later uses moved
// forward); the domain's count drops and, with drop_empty, an emptied domain goes.
void remove_use_at(gco::face* f, int d, int pos, bool drop_empty) {
  // The total is read before the domain's count drops, because the shift below has to cover the
  // old length of the list.
  const int n = face_edge_use_count(f);
  if (f->edgecurve[pos]) free_pcurve(&f->edgecurve[pos]);
  // The shift runs through the later domains too, since the uses of the whole face form one list
  // without gaps.
  for (int i = pos; i + 1 < n; ++i) {
    f->edgeptr[i] = f->edgeptr[i + 1];
    f->direction[i] = f->direction[i + 1];
    f->edgecurve[i] = f->edgecurve[i + 1];
  }
  // The last uv curve pointer now also sits one place earlier; nulling the old copy keeps two
  // entries from owning the same curve.
  f->edgecurve[n - 1] = nullptr;
  --f->nedges[d];
  if (drop_empty && f->nedges[d] == 0) {
    for (int i = d; i + 1 < f->ndom; ++i) f->nedges[i] = f->nedges[i + 1];
    --f->ndom;
  }
}

// The first occurrence of the edge leaves the vertex's list.
void remove_first_vertex_edge(gco::vertex* v, int edge_id) {
  // Null is accepted so that the result of vertex_at can be passed straight in.
  if (!v) return;
  for (int i = 0; i < v->ncurves; ++i) {
    // One entry goes per call. An edge listed twice at its vertex keeps the second entry until the
    // next call, which is why callers make one call for each end.
    if (v->edgelist[i] != edge_id) continue;
    for (int j = i; j + 1 < v->ncurves; ++j) v->edgelist[j] = v->edgelist[j + 1];
    --v->ncurves;
    return;
  }
}

// The edge loses face f: faceid[0] takes faceid[1] when it was f, one face fewer.
void edge_loses_face(gco::edge* e, int f) {
  // With faces 7 and 9, losing 7 leaves 9 and -1, and losing 9 leaves 7 and -1. The second entry
  // is cleared in both cases, so f must be one of the two.
  if (e->faceid[0] == f) e->faceid[0] = e->faceid[1];
  e->faceid[1] = -1;
  if (e->nface > 0) --e->nface;
}

// Takes the first occurrence of face_id out of the solid's list (its shell one face less).
void remove_face_from_solid(gco::bsolid* s, int face_id) {
  if (!s) return;
  const int total = bsolid_face_count(s);
  // The list holds the shells one after another and first marks where the current one begins: with
  // shells of 6 and 4 faces the second scan covers positions 6 to 9.
  for (int i = 0, first = 0, shell = 0; shell < s->nshells; first += s->nfaces[shell], ++shell)
    for (i = first; i < first + s->nfaces[shell]; ++i) {
      if (s->faceid[i] != face_id) continue;
      // The whole rest of the list moves up, not just this shell's part, so that the later shells
      // still follow directly.
      for (int j = i; j + 1 < total; ++j) s->faceid[j] = s->faceid[j + 1];
      --s->nfaces[shell];
      return;
    }
}

bool solid_lists_face(const gco::bsolid* s, int face_id) {
  const int total = bsolid_face_count(s);
  for (int i = 0; i < total; ++i)
    if (s->faceid[i] == face_id) return true;
  return false;
}

// Empties face_id and its surface; the surface stays while another face of the solid
// still lies on it.
void clear_face_and_surface(gco_block* block, gco::bsolid* s, int face_id) {
  gco::face* f = face_at(block, face_id);
  if (!f) return;
  const int surf = f->surfid;
  bool shared = false;
  const int total = s ? bsolid_face_count(s) : 0;
  for (int i = 0; i < total && !shared; ++i) {
    // The face's own entry is skipped, as it would make its surface look shared every time.
    if (s->faceid[i] == face_id) continue;
    gco::face* g = face_at(block, s->faceid[i]);
    shared = g && g->surfid == surf;
  }
  if (!shared) clear_entity(block, surf);
  clear_entity(block, face_id);
}

// Empties the edge and its curve.
void clear_edge_and_curve(gco_block* block, int edge_id) {
  gco::edge* e = edge_at(block, edge_id);
  if (!e) return;
  // The curve goes first because its id is read from the edge record.
  clear_entity(block, e->curvid);
  clear_entity(block, edge_id);
}

// Start and end vertex of the use at list position k.
int use_start(const gco::face* f, const gco::edge* e, int k) {
  // The list position is needed as well as the edge, because the two uses of a seam can run in
  // opposite directions.
  return f->direction[k] > 0 ? e->vertid[0] : e->vertid[1];
}
int use_end(const gco::face* f, const gco::edge* e, int k) {
  return f->direction[k] > 0 ? e->vertid[1] : e->vertid[0];
}

// The list positions of every use of edge_id in the face.
std::vector<int> uses_of(const gco::face* f, int edge_id) {
  std::vector<int> out;
  const int n = face_edge_use_count(f);
  // Positions come out in ascending order; split_loop_at_double_edge relies on the first being the
  // smaller one.
  for (int i = 0; i < n; ++i)
    if (f->edgeptr[i] == edge_id) out.push_back(i);
  return out;
}

int domain_of(const gco::face* f, int pos) {
  // An empty domain covers no position and so cannot match; a position past the last domain gives
  // -1.
  for (int d = 0, s = 0; d < f->ndom; s += f->nedges[d], ++d)
    if (pos >= s && pos < s + f->nedges[d]) return d;
  return -1;
}

// Takes n slots at the block's count (the array grows as needed); -1 with the count as it
// was.
int take_slots(gco_block* block, int n, int* ids) {
  const int old_count = block->count;
  // The search begins at the count instead of at 0, so the new ids follow the existing ones.
  // merge_face_edges works out the ids of a split's edge and vertex from this.
  int start = block->count;
  for (int i = 0; i < n; ++i)
    if (find_free_slot(block, &start, &ids[i]) != 0) {
      block->count = old_count;
      return -1;
    }
  return 0;
}

// Undoes take_slots after a failed curve split. As soon as one of the new slots turns out to hold
// a record the count stays as it is, so that the record remains within the block.
void give_back_slots(gco_block* block, int old_count) {
  for (int i = old_count; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    if (s.record) return;
    if (s.header) free_entity_header(&s.header);
    s.id = GCO_SLOT_UNUSED;
  }
  block->count = old_count;
}

}  // namespace

int remove_face_edge_use(gco::face* f, int edge_id) {
  const int n = f ? face_edge_use_count(f) : -1;
  if (n <= 0 || !f->edgeptr || !f->direction || !f->edgecurve) return -1;
  int d = -1, pos = -1, k = -1;
  if (find_face_edge(f, edge_id, &d, &pos, &k) != 0 || d < 0) return -1;
  // With drop_empty set, the last use of a domain takes the domain along, which moves the indices
  // of later domains down by one.
  remove_use_at(f, d, k, true);
  return 0;
}

int remove_two_edge_face(gco_block* block, int solid_id, int face_id) {
  gco::bsolid* s = solid_at(block, solid_id);
  gco::face* F = face_at(block, face_id);
  if (!s || !F || F->ndom > 1 || face_edge_use_count(F) != 2) return 0;
  const int e1 = F->edgeptr[0], e2 = F->edgeptr[1];
  gco::edge* E1 = edge_at(block, e1);
  gco::edge* E2 = edge_at(block, e2);
  if (!E1 || !E2 || e1 == e2) return 0;
  // h becomes the face beyond E1. It stays -1 when E1 has no second face or has this same face on
  // both sides.
  int h = -1;
  if (E1->nface == 2) h = E1->faceid[0] == face_id ? E1->faceid[1] : E1->faceid[0];
  if (h == face_id) h = -1;

  if (h < 0) {
    // There is no neighbour to hand an edge to and no second face in the first shell, so both
    // edges go, and each end vertex goes once its last edge has left it.
    if (s->nshells > 0 && s->nfaces[0] < 2) {
      for (int eid : {e1, e2}) {
        gco::edge* e = edge_at(block, eid);
        if (!e) continue;
        for (int vid : {e->vertid[0], e->vertid[1]}) {
          gco::vertex* v = vertex_at(block, vid);
          if (!v) continue;
          remove_vertex_edge(v, eid);
          if (v->ncurves == 0) clear_entity(block, vid);
        }
        clear_edge_and_curve(block, eid);
      }
      clear_face_and_surface(block, s, face_id);
      s->nfaces[0] = 0;
      return 0;
    }
    // E1 has no other face and is removed further down. E2 stays if some other face still borders
    // it.
    edge_loses_face(E2, face_id);
    if (E2->nface == 0) {
      remove_vertex_edge(vertex_at(block, E2->vertid[0]), e2);
      remove_vertex_edge(vertex_at(block, E2->vertid[1]), e2);
      clear_edge_and_curve(block, e2);
    }
  } else {
    gco::face* H = face_at(block, h);
    int d = -1, pos = -1, k = -1;
    // This is the last exit before H is changed, so a neighbour that does not use E1 leaves the
    // model untouched.
    if (!H || find_face_edge(H, e1, &d, &pos, &k) != 0) return 0;
    H->edgeptr[k] = e2;
    // If F runs both edges forward, they run in opposite directions between their two vertices, so
    // a use of -1 in H becomes -(1 * 1 * -1) = +1. With directions 1 and -1 in F the edges run the
    // same way and -1 stays -1.
    H->direction[k] = -(F->direction[0] * F->direction[1] * H->direction[k]);
    if (E2->faceid[0] == face_id)
      E2->faceid[0] = h;
    else
      E2->faceid[1] = h;
  }
  // One call for each end takes out both entries of a closed edge. The vertex ids are read here
  // because E1 is emptied a few lines below.
  remove_first_vertex_edge(vertex_at(block, E1->vertid[0]), e1);
  remove_first_vertex_edge(vertex_at(block, E1->vertid[1]), e1);
  remove_face_from_solid(s, face_id);
  clear_edge_and_curve(block, e1);
  clear_face_and_surface(block, s, face_id);
  return 0;
}

int merge_corner_edges(gco_block* block, int x, int y, int face_id, double tol) {
  gco::face* F = face_at(block, face_id);
  if (!F || x == y) return -1;
  int d = -1, pos = -1, kx = -1;
  if (find_face_edge(F, x, &d, &pos, &kx) != 0 || d < 0) return -1;
  // a and e are the first and last list positions of the domain, which bound the search for the
  // neighbouring use.
  const int a = domain_start(F, d), e = a + F->nedges[d] - 1;
  int ky = -1;
  if (next_edge_use(F, kx, d, a, e, &ky) != 0) return -1;
  // After this step x is the edge that runs into the corner and y the one that leaves it,
  // whichever order the caller gave. The code below depends on that.
  if (F->edgeptr[ky] != y) {
    int kp = -1;
    if (prev_edge_use(F, kx, d, a, e, &kp) != 0 || F->edgeptr[kp] != y) return -1;
    std::swap(x, y);
    ky = kx;
    kx = kp;
  }
  gco::edge* X = edge_at(block, x);
  gco::edge* Y = edge_at(block, y);
  if (!X || !Y) return -1;
  // The path through the corner is A to C along x, then C to Z along y. A and Z are the far ends
  // that are to become one vertex.
  const int A = use_start(F, X, kx), C = use_end(F, X, kx);
  const int C2 = use_start(F, Y, ky), Z = use_end(F, Y, ky);
  gco::vertex* vA = vertex_at(block, A);
  gco::vertex* vC = vertex_at(block, C);
  gco::vertex* vZ = vertex_at(block, Z);
  if (C != C2 || !vA || !vC || !vZ || vA->solid != vZ->solid) return -1;
  if (dist3(vA->org, vZ->org) > tol) return -1;

  // Which edge goes, and which far-end vertex.
  bool x_goes = false, y_goes = false;
  // An edge that goes takes its own far end along: A belongs to x and Z to y. When both go, A is
  // the one dropped.
  int drop = A;
  gco::face* G = nullptr;
  int g = -1, kg = -1;
  // Both edges have a face on the far side. y stays and takes x's place in face g, so g is
  // required to use x before anything is changed.
  if (X->nface == 2 && Y->nface == 2) {
    g = X->faceid[0] == face_id ? X->faceid[1] : X->faceid[0];
    G = face_at(block, g);
    int gd = -1, gp = -1;
    if (!G || find_face_edge(G, x, &gd, &gp, &kg) != 0) return -1;
    x_goes = true;
  } else if (X->nface == 2) {
    y_goes = true;
    drop = Z;
  } else if (Y->nface == 2) {
    x_goes = true;
  } else {
    x_goes = y_goes = true;
  }

  if (G) {
    // y's entry for the closing face is overwritten with g, so y still has two faces and its nface
    // needs no change.
    if (Y->faceid[0] == face_id)
      Y->faceid[0] = g;
    else if (Y->faceid[1] == face_id)
      Y->faceid[1] = g;
    G->edgeptr[kg] = y;
    // If F runs both edges the same way, x goes from A to C and y from C back to Z, which lies at
    // A. They are opposed, so the use in G changes sign; with differing directions in F they run
    // alike and the sign stays.
    if (F->direction[kx] == F->direction[ky]) G->direction[kg] = -G->direction[kg];
  } else if (!x_goes) {
    edge_loses_face(X, face_id);
  } else if (!y_goes) {
    edge_loses_face(Y, face_id);
  }

  if (x_goes && y_goes) {
    // Two entries at the corner are x and y themselves, so the vertex goes with them. With further
    // edges there, the vertex stays and just loses these two.
    if (vC->ncurves == 2) {
      if (clear_gco_entity(block->slots, C) != 0) return -1;
    } else {
      remove_vertex_edge(vC, x);
      remove_vertex_edge(vC, y);
    }
    remove_vertex_edge(vA, x);
    remove_vertex_edge(vZ, y);
  } else {
    const int gone = x_goes ? x : y;
    remove_vertex_edge(vC, gone);
    remove_vertex_edge(drop == A ? vA : vZ, gone);
  }

  // The midpoint spreads the change over both ends: far ends 0.008 apart each shift by 0.004.
  const int keep = drop == A ? Z : A;
  gco::vertex* vk = keep == A ? vA : vZ;
  double mid[3];
  for (int i = 0; i < 3; ++i) mid[i] = 0.5 * (vA->org[i] + vZ->org[i]);
  for (int i = 0; i < 3; ++i) vk->org[i] = mid[i];
  if (merge_vertices(block, keep, drop, tol) != 0) return -1;
  // The uses are removed by edge id, since the first removal shifts the list and can make kx or ky
  // point at another use. It comes after the steps that still read directions at these positions.
  if (remove_face_edge_use(F, x) != 0 || remove_face_edge_use(F, y) != 0) return -1;
  if (x_goes) clear_edge_and_curve(block, x);
  if (y_goes) clear_edge_and_curve(block, y);
  return 0;
}

int split_edge_at_point(gco_block* block, int edge_id, const double point[3], double tol) {
  gco::edge* e = edge_at(block, edge_id);
  if (!e || !point) return -1;
  const int curve = e->curvid;
  double Q[3], t, dd;
  // The foot is found to a thousandth of tol, well below the distances that are compared with tol
  // further down.
  if (project_point_to_curve_tol(block, curve, point, 0.001 * tol, Q, &t, &dd) != 0) return -1;
  double r[2];
  if (get_edge_param_range(block, edge_id, r) != 0 || t < r[0] || t > r[1]) return -1;
  gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  // A foot this close to an end would leave a piece shorter than the tolerance.
  if (!v0 || !v1 || dist3(Q, v0->org) < tol || dist3(Q, v1->org) < tol) return -1;

  // Every face's use and its uv parameter, before anything changes.
  struct use_split {
    // face, domain and pos locate the use; t is Q's parameter on its uv curve and stays 0 for a
    // use without one.
    int face, domain, pos;
    double t;
  };
  std::vector<use_split> splits;
  for (int k = 0; k < e->nface && k < 2; ++k) {
    const int fid = e->faceid[k];
    gco::face* f = face_at(block, fid);
    if (!f) return -1;
    const std::vector<int> at = uses_of(f, edge_id);
    // A seam's second face entry is its second use in the same face.
    const size_t which = (k == 1 && fid == e->faceid[0]) ? 1 : 0;
    if (at.size() <= which) return -1;
    const int pos = at[which];
    double tt = 0.0;
    if (gco::pcurve* pc = f->edgecurve[pos]) {
      if (eval_face_edge_points(block, f->surfid, pc, Q, &tt) != 0) return -1;
      double lo, hi;
      get_pcurve_extents(pc, &lo, &hi);
      const double margin = 1e-6 * (hi - lo);
      // The test is negated so that a parameter that is not a number fails as well. For a range
      // from 0 to 2 the margin is 2e-6.
      if (!(tt - lo > margin && hi - tt > margin)) return -1;
      if (check_face_edge_uv_split(block, fid, pos, tt) != 0) return -1;
    }
    splits.push_back({fid, domain_of(f, pos), pos, tt});
  }
  // Later positions of one face first, so the earlier ones stay where they are.
  std::sort(splits.begin(), splits.end(), [](const use_split& p, const use_split& q) {
    // With uses of one face at positions 2 and 5, the one at 5 is split first; the entry this
    // inserts lies behind position 2 and does not move it.
    return p.face != q.face ? p.face < q.face : p.pos > q.pos;
  });

  const int old_count = block->count;
  int ids[3];  // curve, edge, vertex
  if (take_slots(block, 3, ids) != 0) return -1;
  if (split_curve(block, curve, ids[0], t) != 0) {
    give_back_slots(block, old_count);
    return -1;
  }
  if (create_split_edge(block, edge_id, ids[0], Q, ids[1], ids[2]) != 0) return -1;
  for (const use_split& s : splits)
    if (split_face_edge_uv(block, s.face, s.domain, s.pos, s.t, ids[1]) != 0) return -1;
  return 0;
}

// The 3D curve of an edge that goes, with it, unless another edge still uses it: a
// generator left behind would be an entity that no edge uses.
void drop_edge_curve(gco_block* block, int edge_id) {
  const gco::edge* E = edge_at(block, edge_id);
  if (!E) return;
  const int curve = E->curvid;
  gco_slot* c = gco_slot_at(block, curve);
  // A curve whose header is not marked 'g' stays, even if no other edge uses it.
  if (curve == edge_id || !c || !c->record || !c->header || c->header->subordinate != 'g') return;
  // Looks through the whole block for another user. The edge must still have its record at this
  // point, so callers clear it afterwards.
  for (int i = 0; i < block->count; ++i) {
    const gco::edge* o = i == edge_id ? nullptr : edge_at(block, i);
    if (o && o->curvid == curve) return;
  }
  clear_gco_entity(block->slots, curve);
}

int split_loop_at_double_edge(gco_block* block, int edge_id) {
  gco::edge* E = edge_at(block, edge_id);
  if (!E || E->nface != 2 || E->faceid[0] != E->faceid[1]) return -1;
  const int fid = E->faceid[0];
  gco::face* F = face_at(block, fid);
  if (!F) return -1;
  const std::vector<int> at = uses_of(F, edge_id);
  if (at.size() != 2) return -1;
  const int p1 = at[0], p2 = at[1];
  const int d = domain_of(F, p1);
  if (d < 0 || domain_of(F, p2) != d) return -1;
  const int b = domain_start(F, d), n = F->nedges[d];
  const int v0 = E->vertid[0], v1 = E->vertid[1];
  gco::vertex* V0 = vertex_at(block, v0);
  gco::vertex* V1 = vertex_at(block, v1);
  if (!V0 || !V1) return -1;

  // The uses are neighbours either directly or across the end of the loop: in a domain of 5 uses
  // that starts at 4, positions 4 and 8 also meet.
  if (p2 == p1 + 1 || (p1 == b && p2 == b + n - 1)) {
    // A spike into the face: both uses go with the edge, and the vertex at its tip.
    remove_use_at(F, d, p2, false);
    remove_use_at(F, d, p1, false);
    for (int vid : {v0, v1}) {
      gco::vertex* v = vertex_at(block, vid);
      if (!v) continue;  // a closed seam: emptied already
      // The vertex goes if its list names no edge but this one; a closed edge may be named there
      // twice.
      bool alone = true;
      for (int i = 0; i < v->ncurves; ++i) alone = alone && v->edgelist[i] == edge_id;
      if (alone)
        clear_entity(block, vid);
      else
        remove_vertex_edge(v, edge_id);
    }
    drop_edge_curve(block, edge_id);
    clear_entity(block, edge_id);
    return 0;
  }

  const int total = face_edge_use_count(F);
  // Allocated before the first change, so that running out of memory leaves the face as it was.
  // One domain becomes two, hence the extra entry.
  auto* nedges = new (std::nothrow) int32_t[F->ndom + 1];
  if (!nedges) return -1;
  std::vector<int> loop_a, loop_b;
  // loop_a is what lies outside the two uses and loop_b what lies between them. With positions 0
  // to 6 and the seam at 1 and 4, loop_a is 0, 5, 6 and loop_b is 2, 3. Neither can be empty, as
  // the neighbouring cases have returned above.
  for (int i = b; i < p1; ++i) loop_a.push_back(i);
  for (int i = p2 + 1; i < b + n; ++i) loop_a.push_back(i);
  for (int i = p1 + 1; i < p2; ++i) loop_b.push_back(i);
  // loop_a meets the edge where its first use starts, loop_b at the opposite end.
  const int start_v = F->direction[p1] > 0 ? v0 : v1;
  const int other_v = start_v == v0 ? v1 : v0;
  // A part without edge geometry closes up into the vertex where it meets the edge.
  auto no_geometry = [&](const std::vector<int>& loop) {
    for (int i : loop)
      if (F->edgeptr[i] != 0) return false;
    return true;
  };
  const bool a_lone = no_geometry(loop_a), b_lone = no_geometry(loop_b);
  std::vector<int32_t> ep, dir;
  std::vector<gco::pcurve*> ec;
  for (const auto* loop : {&loop_a, &loop_b})
    for (int i : *loop) {
      const bool lone = loop == &loop_a ? a_lone : b_lone;
      // A lone vertex is stored as its negated id, so vertex 12 appears as -12 and cannot be taken
      // for an edge.
      ep.push_back(lone ? -(loop == &loop_a ? start_v : other_v) : F->edgeptr[i]);
      dir.push_back(F->direction[i]);
      ec.push_back(F->edgecurve[i]);
    }
  if (F->edgecurve[p1]) free_pcurve(&F->edgecurve[p1]);
  if (F->edgecurve[p2]) free_pcurve(&F->edgecurve[p2]);
  // The new order is written from copies, because loop_a and loop_b change places within the same
  // range and writing directly could overwrite uses not yet read.
  for (int i = 0; i < (int)ep.size(); ++i) {
    F->edgeptr[b + i] = ep[i];
    F->direction[b + i] = dir[i];
    F->edgecurve[b + i] = ec[i];
  }
  // Uses of later domains close the gap of two. The two entries left over at the end are then
  // nulled so that no uv curve has two owners.
  for (int i = b + n; i < total; ++i) {
    F->edgeptr[i - 2] = F->edgeptr[i];
    F->direction[i - 2] = F->direction[i];
    F->edgecurve[i - 2] = F->edgecurve[i];
  }
  F->edgecurve[total - 1] = F->edgecurve[total - 2] = nullptr;
  // The second part is inserted right behind the first: counts 4, 7, 3 with the middle loop split
  // into 3 and 2 become 4, 3, 2, 3.
  for (int i = 0, j = 0; i < F->ndom; ++i) {
    if (i == d) {
      nedges[j++] = (int32_t)loop_a.size();
      nedges[j++] = (int32_t)loop_b.size();
    } else {
      nedges[j++] = F->nedges[i];
    }
  }
  delete[] F->nedges;
  F->nedges = nedges;
  ++F->ndom;

  for (int vid : {v0, v1}) {
    gco::vertex* v = vertex_at(block, vid);
    if (!v) continue;
    const bool had = v->ncurves > 0;
    remove_vertex_edge(v, edge_id);
    // A vertex that now forms a loop of its own is expected to have no edges, so it raises no
    // warning.
    const bool lone = (a_lone && vid == start_v) || (b_lone && vid == other_v);
    if (had && v->ncurves == 0 && !lone)
      progress_warn("Inconsistency in vertex %d processing for double edge %d\n", vid, edge_id);
    if (v0 == v1) break;
  }
  drop_edge_curve(block, edge_id);
  gco_slot* s = &block->slots[edge_id];
  auto* rec = static_cast<gco::edge*>(s->record);
  free_edge(&rec);
  s->record = nullptr;
  s->id = -1;
  if (s->header) s->header->type = 0;
  if (s->attrs) free_attributes(&s->attrs);
  if (s->rels) free_relations(&s->rels);
  return 0;
}

int merge_face_edges(gco_block* block, int solid_id, int face_id, double tol) {
  const double d = 1.01 * tol;
  gco::face* F0 = face_at(block, face_id);
  if (!F0) return -1;
  // Every pass takes a use off the face, or splits one edge and then takes two.
  const int passes = 2 * face_edge_use_count(F0) + 4;
  for (int pass = 0; pass < passes; ++pass) {
    if (pass > 0 && !face_at(block, face_id)) return 0;  // went with a deleted edge
    check_brep_topology(block, solid_id);
    gco::face* F = face_at(block, face_id);
    gco::bsolid* S = solid_at(block, solid_id);
    if (!F || !S || F->ndom > 1 || !solid_lists_face(S, face_id)) return -1;
    // Runs backwards so that a removal does not shift positions still to be visited.
    for (int i = face_edge_use_count(F) - 1; i >= 0; --i)
      if (F->edgeptr[i] == 0) remove_use_at(F, 0, i, false);
    const int c = face_edge_use_count(F);

    if (c <= 2) {
      bool all_short = true;  // also a face left without uses: it collapses
      // A use with a negative entry stands for a lone vertex; it does not count as a short edge.
      for (int i = 0; i < c && all_short; ++i)
        all_short = F->edgeptr[i] > 0 && is_short_edge(block, F->edgeptr[i], d) == 1;
      if (all_short) return remove_collapsed_face(block, face_id, d);
      return remove_two_edge_face(block, solid_id, face_id);
    }

    // The sharpest corner: use f starts there, the edge use before it ends there.
    int fu = -1;
    double best = 0.0;
    for (int i = 0; i < c; ++i) {
      if (F->edgeptr[i] <= 0) continue;
      double angle = 0.0;
      int wide = 0;
      if (face_corner_angle(block, face_id, i, d, &angle, &wide) != 0) continue;
      if (fu < 0 || angle < best) fu = i, best = angle;
    }
    if (fu < 0 || best > 3.0) return -1;
    int mu = -1;
    if (prev_edge_use(F, fu, 0, 0, c - 1, &mu) != 0) return -1;
    int m = F->edgeptr[mu], o = F->edgeptr[fu];

    // Removing a short edge comes before any merge, and o is tried before m. Zero means that
    // neither is short.
    const int del = is_short_edge(block, o, d) == 1 ? o : is_short_edge(block, m, d) == 1 ? m : 0;
    if (del) {
      if (delete_short_edge(block, del, d) != 0) return -1;
      gco::face* G = face_at(block, face_id);
      if (!G) return 0;
      // Every finished pass must leave fewer uses than it began with; otherwise the face is given
      // up.
      if (face_edge_use_count(G) >= c) return -1;
      continue;
    }

    gco::edge* M = edge_at(block, m);
    gco::edge* O = edge_at(block, o);
    if (!M || !O) return -1;
    // Cv is the corner, Av the far end of m and Vv the far end of o.
    const int Cv = use_start(F, O, fu);
    const int Av = use_start(F, M, mu), Vv = use_end(F, O, fu);
    gco::vertex* vA = vertex_at(block, Av);
    gco::vertex* vV = vertex_at(block, Vv);
    gco::vertex* vC = vertex_at(block, Cv);
    if (!vA || !vV || !vC) return -1;
    double A[3], V[3], C[3];
    for (int i = 0; i < 3; ++i) A[i] = vA->org[i], V[i] = vV->org[i], C[i] = vC->org[i];
    double D = dist3(A, V);

    // The edges differ in length. If o is 2 long and m is 5, o's far end projects about 2 along m;
    // m is split there and the piece at the corner is then merged with o.
    if (D > d) {
      progress_debug("INFO : dist (%f) > tol (%f) - attempt to split one of the edges (%d %d)\n", D,
                     d, o, m);
      // Where a far end projects strictly inside the other edge, near enough to count.
      auto counts = [&](int edge, const double* p, double* foot) {
        gco::edge* E = edge_at(block, edge);
        double t, dist, r[2];
        if (!E || project_point_to_curve_tol(block, E->curvid, p, 0.1 * tol, foot, &t, &dist) != 0)
          return false;
        return dist < 2 * d && get_edge_param_range(block, edge, r) == 0 && t > r[0] && t < r[1];
      };
      double Q[3], P[3];
      // m is tried first, and o is tested only when m offers no usable foot.
      const bool q_ok = counts(m, V, Q);
      const bool p_ok = !q_ok && counts(o, A, P);
      if (!q_ok && !p_ok) return -1;
      // The split edge (m with V's foot Q, or o with A's foot P), the other one, and the
      // far end of the other one.
      const int split = q_ok ? m : o, other = q_ok ? o : m;
      const int split_use = q_ok ? mu : fu;
      const double* foot = q_ok ? Q : P;
      const double* far = q_ok ? A : V;      // the split edge's own far end
      const double* target = q_ok ? V : A;   // what the new vertex must meet
      double split_tol = tol;
      if (dist3(foot, C) < tol) {
        if (is_short_edge(block, other, 1.5 * tol) == 1) {
          if (delete_short_edge(block, other, 1.5 * tol) != 0) return -1;
          gco::face* G = face_at(block, face_id);
          if (!G) return 0;
          if (face_edge_use_count(G) < c) continue;
        }
        // split_edge_at_point refuses a foot closer than its tolerance to an end. With tol 0.01
        // and a foot 0.006 from the corner, the tolerance drops to 0.0054 and the foot is
        // accepted.
        split_tol = 0.9 * dist3(C, foot);
      } else if (0.9 * dist3(far, foot) < tol) {
        split_tol = 0.9 * dist3(far, foot);
      }
      const int forward = F->direction[split_use] > 0;
      const int n0 = block->count;
      if (split_edge_at_point(block, split, foot, split_tol) != 0) return -1;
      // The split appends curve, edge and vertex in that order, so with 40 slots before it the
      // edge is 41 and the vertex 42.
      const int new_edge = n0 + 1, new_vertex = n0 + 2;
      // The piece at the corner: m ends at the corner, o starts there.
      int piece;
      // The old edge keeps the part at its start vertex. A forward m reaches the corner with its
      // end, so its corner piece is the new edge; a forward o starts at the corner, so there it is
      // the old one.
      if (q_ok)
        piece = forward ? new_edge : split;
      else
        piece = forward ? split : new_edge;
      if (q_ok)
        m = piece;
      else
        o = piece;
      gco::vertex* nv = vertex_at(block, new_vertex);
      if (!nv) return -1;
      D = dist3(nv->org, target);
      F = face_at(block, face_id);
      if (!F) return -1;
    }

    if (!(D < d)) return -1;
    const int uses_now = face_edge_use_count(F);
    progress_debug("INFO : dist (%f) < tol (%f) - attempt to merge the %d edges in face %d\n", D,
                   d, uses_now, face_id);
    // The third edge joins the two far ends, which now lie closer than d. Deleting it leaves the
    // two edges that remove_two_edge_face can join.
    if (uses_now == 3) {
      int dm = -1, pm = -1, km = -1, kt = -1;
      if (find_face_edge(F, m, &dm, &pm, &km) != 0 || prev_edge_use(F, km, 0, 0, 2, &kt) != 0)
        return -1;
      if (delete_short_edge(block, F->edgeptr[kt], d) != 0) return -1;
      return remove_two_edge_face(block, solid_id, face_id);
    }
    // Both uses at the corner can belong to one edge that doubles back on itself; there is no
    // second edge to merge with then, and the loop edit takes both uses out.
    const int rc = o != m ? merge_corner_edges(block, o, m, face_id, d)
                          : split_loop_at_double_edge(block, o);
    if (rc != 0) return -1;
    gco::face* G = face_at(block, face_id);
    if (!G) return 0;
    // A split adds one use and the merge takes two, so 5 uses go to 6 and then to 4.
    if (face_edge_use_count(G) >= c) return -1;
  }
  return -1;
}
