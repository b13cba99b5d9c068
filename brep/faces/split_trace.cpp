// Tracing and building of the new faces of a split face.

#include "brep/faces/split_trace.h"

#include <algorithm>
#include <cmath>

#include "brep/faces/split_lines.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"

namespace {

// Turns the curve table of a split face into new face records, one for each successful call of
// build_split_face. A build first traces a loop: joined curves follow their table codes, and an
// end on a split line is carried along it, round the corners when both directions are closed, to a
// start in the same quadrant. It then copies the loop's curves from w->old_face and fills the
// remaining gaps with split-line edges. The table, used counts and journal in split_work are
// shared, so a join made while tracing also steers the build. The table must be filled beforehand.
bool diags() { return run_options.dev_debug == 1; }

// The type is read from the record's leading int32, so null covers a bad id, an empty slot and a
// record of another type alike.
template <typename T>
T* record_as(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

// Vertex at the start (end 0) or end (end 1) of use c: an edge's by direction, a lone
// vertex; 0 without edge geometry or for an id that is no edge.
int end_vertex(gco_block* b, const gco::face* f, int c, int end) {
  const int e = f->edgeptr[c];
  if (e < 0) return lone_vertex_id(e);
  const gco::edge* E = e > 0 ? record_as<gco::edge>(b, e, GCO_EDGE) : nullptr;
  if (E == nullptr) return 0;
  // Direction swaps the ends: for end 1, direction 1 picks vertid[1] and direction -1 picks
  // vertid[0].
  return E->vertid[(end == 1) == (f->direction[c] > 0) ? 1 : 0];
}

// Vertex A at the end of use L[i] (end 1) or B at the start of it (end 0), with the rules
// for a use without edge geometry. 0 when none can be had.
int run_vertex(split_work* w, const std::vector<int>& L, int i, int end) {
  const gco::face* F = w->old_face;
  const int m = (int)L.size(), c = L[i];
  // Only an edge value of exactly 0 needs the neighbour search below; edges and lone vertices
  // answer for themselves.
  if (F->edgeptr[c] != 0) return end_vertex(w->block, F, c, end);
  const auto& ct = w->curves;
  const int first_end = F->nedges[0];
  const int n = (int)ct.start_code.size();
  int J = -1;
  if (end == 1) {
    const int p = L[(i + m - 1) % m];
    // The previous curve runs straight into c, so its vertex serves c as well. If it has no edge
    // either, the one before it is tried; with fewer than three curves that step would come back
    // to c.
    if (ct.end_code[p] <= 0) {
      if (m < 2) return 0;
      J = p;
      if (F->edgeptr[J] == 0) {
        if (m < 3) return 0;
        J = L[(i + m - 2) % m];
      }
    } else {
      // Searches the face's own use order backwards, wrapping within the first loop: with c = 2
      // and five uses it looks at 1, 0, 4, 3 and takes the first real edge.
      for (int j = c - 1; j >= 0 && J < 0; --j)
        if (F->edgeptr[j] > 0) J = j;
      for (int j = std::min(first_end, n) - 1; j > c && J < 0; --j)
        if (F->edgeptr[j] > 0) J = j;
      // No use in the first loop has an edge to borrow from, so a vertex is made at the start of
      // c's own curve.
      if (J < 0) {
        int v = 0;
        if (create_curve_start_vertex(w, F->solid, F->edgecurve[c], &v) != 0 || v <= 0) return 0;
        return v;
      }
    }
  } else {
    const int q = L[(i + 1) % m];
    if (ct.start_code[q] <= 0) {
      if (m < 2) return 0;
      J = q;
      if (F->edgeptr[J] == 0) {
        if (m < 3) return 0;
        J = L[(i + 2) % m];
      }
    } else {
      // The mirror of the search above, running forwards: with c = 2 and five uses it looks at 3,
      // 4, 0, 1.
      for (int j = c + 1; j < std::min(first_end, n) && J < 0; ++j)
        if (F->edgeptr[j] > 0) J = j;
      for (int j = 0; j < c && J < 0; ++j)
        if (F->edgeptr[j] > 0) J = j;
      if (J < 0) {
        int v = 0;
        if (create_curve_start_vertex(w, F->solid, F->edgecurve[c], &v) != 0 || v <= 0) return 0;
        return v;
      }
    }
  }
  if (F->edgeptr[J] == 0) return 0;
  return end_vertex(w->block, F, J, end);
}

}  // namespace

int find_next_split_curve(const split_work* w, int line, double x, int q, int* next, int* count) {
  const double* box = w->box;
  const double du = box[4] - box[0], dv = box[5] - box[1];
  const double reach = 2.0 * std::max(du, dv);
  // For a box 6 wide and 2 high, reach is 12 and tol 1.2e-4. When u is wider than 10000 the
  // tolerance comes from v alone, so that a huge u range does not loosen it.
  const double tol = du > 10000.0 ? dv * 1e-5 : reach * 1e-5;
  int f = split_line_direction(line, q);
  if (f == 0) return -1;
  const auto& ct = w->curves;
  const int n = (int)ct.start_code.size();
  int cnt = 1, found = -1, near = -1, a = line;
  // Doubly closed: the starting line plus up to four more, one per corner turned. Otherwise there
  // are no corners to turn and only the starting line is searched.
  const int lines = w->closure == 3 ? 5 : 1;
  for (int pass = 0; pass < lines; ++pass) {
    double best = reach;
    for (int j = 0; j < n; ++j) {
      if (ct.quadrant[j] != q || ct.start_code[j] != a) continue;
      const double t = (ct.start_pos[j] - x) * f;
      // t is the distance ahead in the running direction. Anything more than tol * 1e-4 ahead
      // competes as the nearest start; a start at x or slightly behind it is only remembered as
      // near.
      if (tol * 1e-4 < t && t < best) {
        found = j;
        best = t;
      } else if (std::fabs(t) < tol) {
        near = j;
      }
    }
    // Starts of other quadrants between x and the nearest hit cut the stretch into further edges.
    // They may be coded on the twin line, hence the seam comparison rather than equality.
    for (int j = 0; j < n; ++j) {
      if (ct.quadrant[j] == q || ct.start_code[j] <= 0 ||
          split_lines_same_seam(ct.start_code[j], a) == 0)
        continue;
      const double t = (ct.start_pos[j] - x) * f;
      if (tol < t && t < best) ++cnt;
    }
    if (found >= 0) break;
    if (w->closure != 3 || pass >= 4) break;
    int nl = 0, nf = 0;
    double nx = 0.0;
    if (split_corner_turn(a, q, box, &nl, &nx, &nf) != 0) break;
    // The stretch up to the corner is one edge, and the search goes on along the next line from
    // the corner's position and in that line's direction.
    ++cnt;
    a = nl;
    x = nx;
    f = nf;
  }
  if (found >= 0) {
    *next = found;
    *count = cnt;
    return 0;
  }
  // Used only when nothing lies ahead on the lines searched; the count 0 tells the caller that the
  // two curves meet without an edge.
  if (near >= 0) {
    *next = near;
    *count = 0;
    return 0;
  }
  return -1;
}

int trace_split_face_loop(split_work* w, int s, std::vector<int>* list, int* nedges) {
  auto& ct = w->curves;
  const int n = (int)ct.start_code.size();
  list->clear();
  if (s < 0 || s >= n) return -1;
  list->push_back(s);
  ++w->used[s];
  int k = 0;
  const int q = ct.quadrant[s];
  if (diags()) progress_info("face %d start curve %d\n", q, s);
  int c = s;
  // No loop can hold more than n curves, so n steps without meeting s again mean that the walk is
  // circling elsewhere.
  for (int step = 0; step < n; ++step) {
    int x = -1;
    if (ct.end_code[c] <= 0) {
      // Code 0 means curve 0, not a missing link. An end still at the unset code -10000 gives
      // index 10000, which stops the walk for tables of up to that many rows.
      x = -ct.end_code[c];
      if (diags()) progress_info("next curve %d is continuous with prev %d\n", x, c);
      if (x >= n) break;
    } else {
      if (diags())
        progress_info("find edge curve to boundary %d at param %f face %d\n", ct.end_code[c],
                      ct.end_pos[c], q);
      int e = 0;
      if (find_next_split_curve(w, ct.end_code[c], ct.end_pos[c], q, &x, &e) != 0) {
        progress_error("Error in split face assembly - unlinked gap in boundary\n");
        return -1;
      }
      k += e;
      // Stores the join in both rows, so that build_split_face sees a code of 0 or less here and
      // builds no run.
      if (e == 0) {
        ct.end_code[c] = -x;
        ct.start_code[x] = -c;
      }
      if (diags()) progress_info("next edge %d at %f, %d new edges\n", x, ct.start_pos[x], e);
    }
    if (x == s) {
      if (diags()) progress_info("close loop\n");
      *nedges = k;
      return 0;
    }
    list->push_back(x);
    ++w->used[x];
    c = x;
  }
  progress_error("Error in split face assembly - face not closed\n");
  return -1;
}

int build_split_face(split_work* w, int d, int* entry, split_shift* shift) {
  std::vector<int> L;
  int k = 0;
  // Traced before a slot is taken or a record made, so a loop that does not close leaves only
  // table joins and raised used counts behind.
  if (trace_split_face_loop(w, d, &L, &k) != 0) return -1;
  gco_block* b = w->block;
  const gco::face* F = w->old_face;
  const int m = (int)L.size();
  int fid = w->face_id;
  if (*entry != 0) {
    const int slot = take_split_slot(b, w->search_start, &w->top);
    if (slot < 0) return -1;
    // Noted right after it is taken, so that a failure in any later step can still give the slot
    // back.
    note_split_slot(w, slot);
    w->search_start = w->top;
    if (set_split_slot_header(b, slot, GCO_FACE, w->face_id, w->start_top) != 0) return -1;
    gco_slot& fs = b->slots[w->face_id];
    const gco_slot* ss = gco_slot_at(b, w->surface_id);
    b->slots[slot].id = fs.id > 0 ? fs.id : (ss != nullptr ? ss->id : 0);
    if (fs.attrs != nullptr) {
      b->slots[slot].attrs = copy_attributes(&b->slots[w->face_id].attrs);
      if (b->slots[slot].attrs == nullptr) return -1;
    }
    fid = slot;
    *entry = slot;
  }
  const int q = w->curves.quadrant[d];
  int copy = 0;
  if (copy_split_surface(w, q, &copy, shift) != 0) return -1;
  // One use per curve plus one per counted split-line edge: 3 curves and 2 edges give room for 5.
  // The count is an estimate; the arrays grow when a run needs more.
  int capacity = std::max(1, m + k);
  gco::face* nf = create_face(2100, F->solid, copy, 1, capacity, F->dirn);
  if (nf == nullptr) return -1;
  // The record frees every use it has room for (unfilled ones hold no curve).
  auto fail = [&]() {
    nf->nedges[0] = capacity;
    free_face(&nf);
    return -1;
  };
  int nuse = 0;
  const auto& ct = w->curves;
  for (int i = 0; i < m; ++i) {
    const int c = L[i];
    if (nuse >= capacity && reserve_face_uses(nf, nuse, &capacity, nuse + 1) != 0) return fail();
    gco::pcurve* src = F->edgecurve[c];
    gco::pcurve* pc = src != nullptr ? copy_pcurve(&src) : nullptr;
    if (pc == nullptr) return fail();
    nf->edgecurve[nuse] = pc;
    // The edge id is copied as it stands, negative lone vertices included; those are zeroed once
    // all runs are built.
    nf->edgeptr[nuse] = F->edgeptr[c];
    nf->direction[nuse] = F->direction[c];
    ++nuse;
    if (F->edgeptr[c] > 0 && fid != w->face_id)
      if (auto* e = record_as<gco::edge>(b, F->edgeptr[c], GCO_EDGE)) {
        // One entry per use: a seam edge used twice by the face keeps the other for the
        // face that takes its other use.
        note_split_edge_links(w, F->edgeptr[c]);
        for (int j = 0; j < std::min(2, e->nface); ++j)
          if (e->faceid[j] == w->face_id) {
            e->faceid[j] = fid;
            break;
          }
      }
    // A joined end touches the next curve directly, so there is no gap to fill.
    if (ct.end_code[c] <= 0) continue;
    // In a loop of one curve the next curve is the curve itself, and the run leads from its end
    // back to its own start.
    const int xi = (i + 1) % m, x = L[xi];
    const int va = run_vertex(w, L, i, 1);
    const int vb = run_vertex(w, L, xi, 0);
    if (va <= 0 || vb <= 0) return fail();
    if (build_split_line_run(w, ct.end_pos[c], ct.start_pos[x], ct.end_code[c], ct.start_code[x],
                             va, vb, q, fid, nf, &nuse, &capacity) != 0)
      return fail();
  }
  // The real use count replaces the capacity only here; until then the failure path sets it to the
  // capacity itself.
  nf->nedges[0] = nuse;
  for (int i = 0; i < nuse; ++i)
    if (nf->edgeptr[i] < 0) nf->edgeptr[i] = 0;
  gco_slot& slot = b->slots[fid];
  // The face's own slot is overwritten without freeing, because its former record is w->old_face,
  // which later builds still read.
  if (fid != w->face_id && slot.record != nullptr) free_gco_data(b->slots, fid);
  slot.record = nf;
  return 0;
}
