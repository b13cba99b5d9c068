// Free-edge faces of a split on a doubly closed surface.

#include "brep/faces/free_edge_faces.h"

#include <algorithm>
#include <cmath>

#include "brep/faces/split_lines.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "geometry/curves/curve_edit.h"

namespace {

// Walks the growing split edge table and builds, for an entry whose sense is not 0, the rectangle
// face on the other side of its edge. The chain through the entry gives the first side, the step
// table names the next three, and entries for those are collected or appended. The finished chain
// of entry indices then becomes a face record. The steps share the split_work record, whose table,
// journal and result lists change during the pass. An appended entry has a nonzero sense, so the
// same loop reaches it later unless another new face has taken it by then.
template <typename T>
T* record_as(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

// Corner of a vertex (the first equal entry), -1 for none.
int corner_of(const int corners[4], int v) {
  // A negative corner entry is skipped, so a negative v finds nothing.
  for (int c = 0; c < 4; ++c)
    if (corners[c] >= 0 && corners[c] == v) return c;
  return -1;
}

struct step_row {
  int s, P, Q, next, dir, quadrant, line;
};
// Sides of the quadrants in their counter-clockwise order, and the side after each.
constexpr step_row kSteps[] = {
    {+1, 0, 1, 3, +1, 1, 3}, {+1, 0, 2, 3, -1, 2, 4}, {+1, 1, 0, 2, +1, 2, 5},
    {+1, 1, 3, 2, -1, 1, 4}, {+1, 2, 0, 1, -1, 4, 6}, {+1, 2, 3, 1, +1, 3, 3},
    {+1, 3, 1, 0, -1, 3, 6}, {+1, 3, 2, 0, +1, 4, 5}, {-1, 0, 1, 3, -1, 4, 3},
    {-1, 0, 2, 3, +1, 3, 4}, {-1, 1, 0, 2, -1, 3, 1}, {-1, 1, 3, 2, +1, 4, 4},
    {-1, 2, 0, 1, +1, 1, 2}, {-1, 2, 3, 1, -1, 2, 3}, {-1, 3, 1, 0, +1, 2, 2},
    {-1, 3, 2, 0, -1, 1, 1}};

struct location_row {
  int s, from, to, line, from_box, to_box;  // positions as indices into the split box
};
constexpr location_row kLocations[] = {
    {+1, 0, 1, 2, 0, 2}, {+1, 0, 2, 5, 1, 3}, {+1, 1, 0, 2, 2, 4}, {+1, 1, 3, 3, 1, 3},
    {+1, 2, 0, 5, 3, 5}, {+1, 2, 3, 4, 0, 2}, {+1, 3, 1, 3, 3, 5}, {+1, 3, 2, 4, 2, 4},
    {-1, 0, 1, 6, 4, 2}, {-1, 0, 2, 1, 5, 3}, {-1, 1, 0, 6, 2, 0}, {-1, 1, 3, 3, 5, 3},
    {-1, 2, 0, 1, 3, 1}, {-1, 2, 3, 4, 4, 2}, {-1, 3, 1, 3, 3, 1}, {-1, 3, 2, 4, 2, 0}};

}  // namespace

int free_edge_corner_step(int P, int Q, int s, int* next, int* dir, int* quadrant, int* line) {
  for (const auto& r : kSteps)
    if (r.s == s && r.P == P && r.Q == Q) {
      *next = r.next;
      *dir = r.dir;
      *quadrant = r.quadrant;
      *line = r.line;
      return 0;
    }
  progress_error("Error in corner trace for free edge\n");
  return -1;
}

int free_edge_location(const int corners[4], int from_vertex, int to_vertex, int sense,
                       const double box[6], double* from_pos, double* to_pos, int* line) {
  int a = -1, b = -1;
  for (int c = 0; c < 4; ++c)
    if (corners[c] == from_vertex) a = c;
  // Leaving out from_vertex keeps b at -1 for an entry that starts and ends at one vertex, which
  // then fails below.
  for (int c = 0; c < 4; ++c)
    if (corners[c] != from_vertex && corners[c] == to_vertex) b = c;
  if (a < 0 || b < 0 || from_vertex <= 0 || to_vertex <= 0) {
    progress_error("Error in definition of free edge\n");
    return -1;
  }
  for (const auto& r : kLocations)
    if (r.s == sense && r.from == a && r.to == b) {
      *from_pos = box[r.from_box];
      *to_pos = box[r.to_box];
      *line = r.line;
      return 0;
    }
  progress_error("Error in edge location for free edge\n");
  return -1;
}

int trace_free_edge_chain(const split_work* w, int i, std::vector<int>* chain, int* P, int* Q) {
  const auto& t = w->edges;
  const int n = (int)t.size();
  // The chain runs against its entries. With corners at vertices 10 and 20, entry i = 10 -> 15 and
  // another entry 15 -> 20, the chain becomes 15 -> 20, then i; P is the corner of 20 and Q that
  // of 10.
  chain->assign(1, i);
  int p = corner_of(w->corners, t[i].to_vertex);
  if (p < 0) {
    int b = t[i].to_vertex;
    // The step limit ends the search when the entries form a ring that meets no corner.
    for (int step = 0; step < n && p < 0; ++step) {
      int j = 0;
      while (j < n && t[j].from_vertex != b) ++j;
      if (j == n) break;
      chain->push_back(j);
      b = t[j].to_vertex;
      p = corner_of(w->corners, b);
    }
    if (p < 0) {
      progress_error("Error in trace of free edge - no initial corner located\n");
      return -1;
    }
    // The entry found last touches the corner and must come first; the second search then appends
    // beyond the other end of entry i.
    std::reverse(chain->begin(), chain->end());
  }
  int q = corner_of(w->corners, t[i].from_vertex);
  if (q < 0) {
    int e = t[i].from_vertex;
    for (int step = 0; step < n && q < 0; ++step) {
      int j = 0;
      while (j < n && t[j].to_vertex != e) ++j;
      if (j == n) break;
      chain->push_back(j);
      e = t[j].from_vertex;
      q = corner_of(w->corners, e);
    }
    if (q < 0) {
      progress_error("Error in trace of free edge - no final corner located\n");
      return -1;
    }
  }
  *P = p;
  *Q = q;
  return 0;
}

int collect_free_edges(const split_work* w, int A, int B, int D, int L, std::vector<int>* chain,
                       int* count) {
  const auto& t = w->edges;
  const int n = (int)t.size();
  *count = 0;
  if (A < 0 || A > 3 || B < 0 || B > 3) return -1;
  int c = w->corners[A];
  const int end = w->corners[B];
  // The new face runs against entries already present, hence the match on the to vertex and on
  // sense -D. Lines are compared by parity because a seam has two numbers, 1 and 5 or 2 and 6,
  // depending on the sense.
  for (int step = 0; step < n && c != end; ++step) {
    int j = 0;
    while (j < n && !(t[j].to_vertex == c && t[j].sense == -D && (t[j].line - L) % 2 == 0)) ++j;
    if (j == n) break;
    chain->push_back(j);
    ++*count;
    c = t[j].from_vertex;
  }
  // No entry at all means a missing side, which the caller decides on. A partial run is an error,
  // since a side added by the caller spans corner to corner and would overlap it.
  if (*count > 0 && c != end) {
    progress_error("Error in trace of free edge - incomplete trace\n");
    return -1;
  }
  return 0;
}

int create_free_edge(split_work* w, int k, int face_id, gco::face* nf, int use) {
  split_edge_entry& en = w->edges[k];
  double a = 0.0, b = 0.0;
  int line = 0;
  if (free_edge_location(w->corners, en.from_vertex, en.to_vertex, en.sense, w->box, &a, &b,
                         &line) != 0)
    return -1;
  gco::pcurve* uv = nullptr;
  if (create_split_line_uv(a, b, line, w->box, &uv) != 0 || uv == nullptr) return -1;
  // The vertex ids are copied before the call that receives w, and the entry is indexed afresh
  // after it, so en is not relied on if the table changes.
  const int from = en.from_vertex, to = en.to_vertex;
  int eid = 0;
  if (create_surface_edge_curve(w, a, b, line, 2, from, to, face_id, -1, &eid) != 0) {
    // The uv line belongs to this function until nf takes it over.
    free_pcurve(&uv);
    return -1;
  }
  nf->edgecurve[use] = uv;
  nf->edgeptr[use] = eid;
  nf->direction[use] = 1;
  w->edges[k].edge_id = eid;
  return 0;
}

int fill_free_edge_face(split_work* w, const std::vector<int>& chain, int face_id,
                        gco::face** out) {
  gco_block* b = w->block;
  const int m = (int)chain.size();
  gco::face* nf = create_face(2100, 1, w->surface_id, 1, m, 1);
  if (nf == nullptr) return -1;
  // nedges[0] is otherwise set at the end of the fill, so the failure path sets it before handing
  // the record to free_face.
  auto fail = [&]() {
    nf->nedges[0] = m;
    free_face(&nf);
    return -1;
  };
  for (int i = 0; i < m; ++i) {
    const int k = chain[i];
    const split_edge_entry en = w->edges[k];
    if (en.edge_id > 0) {
      gco::edge* E = record_as<gco::edge>(b, en.edge_id, GCO_EDGE);
      const gco::face* F2 = E != nullptr ? record_as<gco::face>(b, E->faceid[0], GCO_FACE)
                                         : nullptr;
      const int n2 = F2 != nullptr ? face_edge_use_count(F2) : -1;
      int at = -1;
      for (int j = 0; j < n2 && at < 0; ++j)
        if (F2->edgeptr[j] == en.edge_id && F2->edgecurve[j] != nullptr) at = j;
      // A missing edge, a missing first face and a use without a curve all end here, so E and F2
      // are not null below.
      if (at < 0) return fail();
      gco::pcurve* src = F2->edgecurve[at];
      gco::pcurve* pc = copy_pcurve(&src);
      if (pc == nullptr) return fail();
      reverse_pcurve_with_cache(&pc);
      // The face on the other side of a seam sees the edge at the other end of the range.
      const int c = en.line % 2 == 1 ? 0 : 1;
      const double lo = w->box[c], hi = w->box[c + 4];
      // Odd lines hold u constant and even lines v, so one control point tells where the edge
      // lies. With a range of 0 to 6, an edge at 0 moves to 6 and one at 6 to 0, while one at 3
      // stays.
      const double x0 = pc->points[c] + pc->origin[c];
      double move = 0.0;
      if (std::fabs(x0 - lo) < 0.001) move = hi - lo;
      else if (std::fabs(x0 - hi) < 0.001) move = lo - hi;
      if (move != 0.0) {
        pc->origin[c] += move;
        if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
      }
      nf->edgecurve[i] = pc;
      nf->edgeptr[i] = en.edge_id;
      nf->direction[i] = -1;
      note_split_edge_links(w, en.edge_id);
      E->faceid[1] = face_id;
      E->nface = 2;
      // The old sense is journalled before it is cleared. Sense 0 marks the entry as used on both
      // sides: the main loop skips it and collect_free_edges no longer matches it.
      w->changes.push_back({SPLIT_CHANGE_SENSE, k, en.sense, 0, 0});
      w->edges[k].sense = 0;
    } else if (create_free_edge(w, k, face_id, nf, i) != 0) {
      progress_error("Failure to fill in free edge face\n");
      return fail();
    }
  }
  nf->nedges[0] = m;
  *out = nf;
  return 0;
}

int build_free_edge_faces(split_work* w) {
  gco_block* b = w->block;
  const gco::face* F = w->old_face;
  // The size is read at each turn because add_side appends to the table.
  for (size_t i = 0; i < w->edges.size(); ++i) {
    const int s = w->edges[i].sense;
    if (s == 0) continue;
    std::vector<int> chain;
    int P = -1, Q = -1;
    if (trace_free_edge_chain(w, (int)i, &chain, &P, &Q) != 0) return -1;
    int N1, D1, q, L1, N2, D2, L2, N3, D3, L3, cnt = 0;
    // The new face runs from P to Q against the entry, hence -s.
    if (free_edge_corner_step(P, Q, -s, &N1, &D1, &q, &L1) != 0) return -1;
    if (collect_free_edges(w, Q, N1, D1, L1, &chain, &cnt) != 0) return -1;
    auto add_side = [&](int from, int to, int dir, int line) {
      if (w->corners[from] <= 0 || w->corners[to] <= 0) return -1;
      // Edge id 0 makes fill_free_edge_face create the edge. The entry runs the same way as the
      // new face, so its sense stays open for the neighbour.
      w->edges.push_back({w->corners[from], w->corners[to], dir, 0, line});
      w->changes.push_back({SPLIT_CHANGE_ENTRY, (int)w->edges.size() - 1, 0, 0, 0});
      chain.push_back((int)w->edges.size() - 1);
      return 0;
    };
    if (cnt == 0 && add_side(Q, N1, D1, L1) != 0) return -1;
    if (free_edge_corner_step(Q, N1, D1, &N2, &D2, &q, &L2) != 0) return -1;
    if (collect_free_edges(w, N1, N2, D2, L2, &chain, &cnt) != 0) return -1;
    // Unlike the second and fourth sides, the third is not added when it has no entries.
    if (cnt == 0) {
      progress_error("Failure to locate edges for free edge face\n");
      return -1;
    }
    if (free_edge_corner_step(N1, N2, D2, &N3, &D3, &q, &L3) != 0) return -1;
    if (collect_free_edges(w, N2, N3, D3, L3, &chain, &cnt) != 0) return -1;
    if (cnt == 0 && add_side(N2, N3, D3, L3) != 0) return -1;
    if (N3 != P) {
      progress_error("Failure to trace edges of free edge face\n");
      return -1;
    }
    const int slot = take_split_slot(b, w->top, &w->top);
    if (slot < 0) return -1;
    note_split_slot(w, slot);
    w->search_start = w->top;
    if (set_split_slot_header(b, slot, GCO_FACE, w->face_id, w->start_top) != 0) return -1;
    const gco_slot* ss = gco_slot_at(b, w->surface_id);
    b->slots[slot].id = b->slots[w->face_id].id >= 0 ? b->slots[w->face_id].id
                                                     : (ss != nullptr ? ss->id : 0);
    if (b->slots[w->face_id].attrs != nullptr) {
      b->slots[slot].attrs = copy_attributes(&b->slots[w->face_id].attrs);
      if (b->slots[slot].attrs == nullptr) return -1;
    }
    gco::face* nf = nullptr;
    if (fill_free_edge_face(w, chain, slot, &nf) != 0) return -1;
    nf->dirn = F->dirn;
    int copy = 0;
    split_shift sh;
    if (copy_split_surface(w, q, &copy, &sh) != 0) {
      free_face(&nf);
      return -1;
    }
    // The face was created on the split face's surface and now gets its quadrant's copy; q is the
    // same after all three steps.
    nf->surfid = copy;
    b->slots[slot].record = nf;
    // The three lists are extended together, so one index addresses a face, its quadrant and its
    // shift.
    w->new_faces.push_back(slot);
    w->new_quadrants.push_back(q);
    w->shifts.push_back(sh);
  }
  return 0;
}
