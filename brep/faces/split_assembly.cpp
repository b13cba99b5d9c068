// Split face assembly: sorting the curves of a face on a closed surface into halves or
// quadrants and building the new faces.

#include "brep/faces/split_assembly.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/short_edge.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/free_edge_faces.h"
#include "brep/faces/split_domains.h"
#include "brep/faces/split_lines.h"
#include "brep/faces/split_trace.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_length.h"

namespace {

bool diags() { return run_options.dev_debug == 1; }

template <typename T>
T* record_as(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

// Points are stored four doubles apart, relative to the curve's origin. Neither helper tests the
// pointer or count; sort_split_seam_face_edges does that first.
void first_point(const gco::pcurve* c, double uv[2]) {
  uv[0] = c->points[0] + c->origin[0];
  uv[1] = c->points[1] + c->origin[1];
}
void last_point(const gco::pcurve* c, double uv[2]) {
  const int k = 4 * (c->npoints - 1);
  uv[0] = c->points[k] + c->origin[0];
  uv[1] = c->points[k + 1] + c->origin[1];
}

// ui and vi index box, which holds umin, vmin, umid, vmid, umax, vmax. A line's code is its index
// plus one, so odd codes 1, 3, 5 are the u lines and even codes 2, 4, 6 the v lines.
struct corner_row {
  int ui, vi, q1, q2, start_code, end_code;  // q1, q2: the quadrants of the row, 0 any
};
constexpr corner_row kCornerLines[] = {
    {0, 1, 0, 0, 1, 2}, {0, 3, 1, 1, 4, 1}, {0, 3, 3, 3, 1, 4}, {0, 5, 0, 0, 6, 1},
    {2, 1, 1, 1, 2, 3}, {2, 1, 2, 2, 3, 2}, {2, 3, 1, 4, 3, 4}, {2, 3, 2, 3, 4, 3},
    {2, 5, 3, 3, 3, 6}, {2, 5, 4, 4, 6, 3}, {4, 1, 0, 0, 2, 5}, {4, 3, 2, 2, 5, 4},
    {4, 3, 4, 4, 4, 5}, {4, 5, 0, 0, 5, 6}};

// Vertex at the start (end 0) or end (end 1) of use c of f; 0 for none.
int use_vertex(gco_block* b, const gco::face* f, int c, int end) {
  const int e = f->edgeptr[c];
  if (e < 0) return lone_vertex_id(e);
  const gco::edge* E = e > 0 ? record_as<gco::edge>(b, e, GCO_EDGE) : nullptr;
  if (E == nullptr) return 0;
  // A use that runs against its edge swaps the ends: its start is vertid[1].
  return E->vertid[(end == 1) == (f->direction[c] > 0) ? 1 : 0];
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int uv_on_split_line(const double box[6], int closed_u, int closed_v, const double uv[2],
                     int* u_index, int* v_index) {
  // The tolerance scales with the box: a u extent of 2.0 accepts points less than 2e-5 from a
  // line.
  const double tu = (box[4] - box[0]) * 1e-5, tv = (box[5] - box[1]) * 1e-5;
  *u_index = *v_index = -1;
  if (closed_u)
    for (int i = 0; i <= 4 && *u_index < 0; i += 2)
      if (std::fabs(box[i] - uv[0]) < tu) *u_index = i;
  if (closed_v)
    for (int i = 1; i <= 5 && *v_index < 0; i += 2)
      if (std::fabs(box[i] - uv[1]) < tv) *v_index = i;
  return *u_index >= 0 || *v_index >= 0 ? 1 : 0;
}

int split_turns_right(const gco::pcurve* prev, const gco::pcurve* next) {
  if (prev == nullptr || next == nullptr || prev->points == nullptr || next->points == nullptr ||
      prev->npoints < 2 || next->npoints < 2)
    return -1;
  const int np = prev->npoints, nn = next->npoints;
  // Reaching over two spans still gives a direction when the two control points nearest the joint
  // coincide. Origins cancel in the differences.
  const int pa = np >= 3 ? np - 3 : np - 2, nb = nn >= 3 ? 2 : 1;
  const double in[2] = {prev->points[4 * (np - 1)] - prev->points[4 * pa],
                        prev->points[4 * (np - 1) + 1] - prev->points[4 * pa + 1]};
  const double out[2] = {next->points[4 * nb] - next->points[0],
                         next->points[4 * nb + 1] - next->points[1]};
  // Incoming (1, 0) and outgoing (0, -1) give -1, a right turn. A zero cross product counts as not
  // right.
  const double cross = in[0] * out[1] - in[1] * out[0];
  if (!std::isfinite(cross)) return -1;
  return cross < 0.0 ? 1 : 0;
}

int corner_end_line(const double box[6], int u_index, int v_index, int quadrant, int end,
                    int* code, double* pos) {
  for (const auto& r : kCornerLines) {
    if (r.ui != u_index || r.vi != v_index) continue;
    if (r.q1 != 0 && quadrant != r.q1 && quadrant != r.q2) continue;
    if (end != 1 && end != 2) break;
    const int c = end == 1 ? r.start_code : r.end_code;
    *code = c;
    *pos = c % 2 == 1 ? box[v_index] : box[u_index];
    return 0;
  }
  *code = -1;
  return -1;
}

int classify_split_curve_end(const double box[6], int closed_u, int closed_v, const double uv[2],
                             int quadrant, int end, int* code, double* pos) {
  int ui = -1, vi = -1;
  if (uv_on_split_line(box, closed_u, closed_v, uv, &ui, &vi) == 0) return -1;
  if (vi < 0) {
    *code = ui + 1;
    *pos = uv[1];
    return 0;
  }
  if (ui < 0) {
    *code = vi + 1;
    *pos = uv[0];
    return 0;
  }
  // Locals take the result because corner_end_line writes its code even when it fails, while this
  // function must leave its outputs alone on -1.
  int c = -1;
  double p = 0.0;
  if (corner_end_line(box, ui, vi, quadrant, end, &c, &p) != 0) return -1;
  *code = c;
  *pos = p;
  return 0;
}

void find_corner_vertices(split_work* w) {
  const gco::face* F = w->old_face;
  const auto& ct = w->curves;
  const double* box = w->box;
  const int n = (int)ct.start_code.size();
  for (int i = 0; i < n; ++i)
    for (int end = 0; end < 2; ++end) {
      const int code = end == 0 ? ct.start_code[i] : ct.end_code[i];
      if (code <= 0) continue;
      const double p = end == 0 ? ct.start_pos[i] : ct.end_pos[i];
      const int odd = code % 2;
      // Across the line: vmin, vmid, vmax on a u line; umin, umid, umax on a v line.
      const int first = odd ? 1 : 0;
      int at = -1;
      for (int k = 0; k < 3 && at < 0; ++k)
        if (std::fabs(p - box[first + 2 * k]) < 1e-6) at = k;
      if (at < 0) continue;
      // Position of the line itself: seam (codes 1, 2, 5, 6) or middle (3, 4).
      const bool line_mid = code == 3 || code == 4, cross_mid = at == 1;
      int corner;
      // Bit 0 stands for umid, bit 1 for vmid; min and max fold together because the surface
      // closes there. Code 3 at vmid gives 1 + 2 = 3; codes 2 and 6 at umid both give corner 1.
      if (odd) corner = (line_mid ? 1 : 0) + (cross_mid ? 2 : 0);
      else corner = (cross_mid ? 1 : 0) + (line_mid ? 2 : 0);
      if (w->corners[corner] >= 0) continue;
      const int v = use_vertex(w->block, F, i, end);
      if (v > 0) {
        // The old value is journalled before it is overwritten, so that a rollback can restore it.
        w->changes.push_back({SPLIT_CHANGE_CORNER, corner, w->corners[corner], 0, 0});
        w->corners[corner] = v;
      }
    }
}

int build_quadrant_face(split_work* w, split_shift* shift) {
  int copy = 0;
  if (copy_split_surface(w, 1, &copy, shift) != 0) return -1;
  if (create_corner_vertices(w) != 0) return -1;
  int cap = 4, nuse = 0;
  gco::face* nf = create_face(2100, 0, copy, 1, cap, w->old_face->dirn);
  if (nf == nullptr) return -1;
  const double* b = w->box;
  const int* c = w->corners;
  // The runs pass through corners 0, 1, 3, 2 and back to 0. Each starts at the vertex where the
  // one before ended, which is what closes the loop.
  const struct {
    double x0, x1;
    int line, v, wv;
  } runs[4] = {{b[0], b[2], 2, c[0], c[1]},
               {b[1], b[3], 3, c[1], c[3]},
               {b[2], b[0], 4, c[3], c[2]},
               {b[3], b[1], 1, c[2], c[0]}};
  for (const auto& r : runs)
    if (build_split_line_run(w, r.x0, r.x1, r.line, r.line, r.v, r.wv, 1, w->face_id, nf, &nuse,
                             &cap) != 0) {
      // cap counts the uses allocated, nuse those filled. The count is set to the allocated size
      // for the release and to the filled size on success.
      nf->nedges[0] = cap;
      free_face(&nf);
      return -1;
    }
  nf->nedges[0] = nuse;
  w->block->slots[w->face_id].record = nf;
  return 0;
}

void remove_small_free_edges(split_work* w) {
  gco_block* b = w->block;
  const double uf = run_options.units_factor;
  const double tol = uf > 0.0 ? 0.01 / uf : 0.1;
  for (const auto& en : w->edges) {
    if (en.sense == 0 || en.edge_id <= 0) continue;
    const gco::edge* e = record_as<gco::edge>(b, en.edge_id, GCO_EDGE);
    // One shared vertex is not enough to delete an edge, as a full circle has that too; the length
    // test below keeps long closed edges.
    if (e == nullptr || e->vertid[0] != e->vertid[1]) continue;
    double len = 0.0;
    if (get_curve_length(b, e->curvid, &len) != 0 || len >= tol) continue;
    if (delete_short_edge(b, en.edge_id, tol) == 0 && diags())
      progress_info("Remove small edge %d due to single use and duplicate vertex\n", en.edge_id);
  }
}

int merge_split_face_vertices(gco_block* block, int face_id, double tol) {
  const gco::face* G = record_as<gco::face>(block, face_id, GCO_FACE);
  if (G == nullptr) return -1;
  for (int d = 0, first = 0; d < G->ndom; first += G->nedges[d], ++d) {
    // A merge may change or replace the face record, so the pointer is fetched again for each
    // domain and use.
    G = record_as<gco::face>(block, face_id, GCO_FACE);
    if (G == nullptr) return -1;
    const int nd = G->nedges[d];
    if (nd <= 0) continue;
    int prev = 0;
    const int last = first + nd - 1;
    // prev starts as the end vertex of the loop's last use, so the closing joint is checked too.
    // If that use is no edge, the one before it serves; failing both, prev stays 0.
    if (G->edgeptr[last] > 0) prev = use_vertex(block, G, last, 1);
    else if (nd > 1 && G->edgeptr[last - 1] > 0) prev = use_vertex(block, G, last - 1, 1);
    for (int i = first; i < first + nd; ++i) {
      G = record_as<gco::face>(block, face_id, GCO_FACE);
      if (G == nullptr) return -1;
      if (G->edgeptr[i] <= 0) continue;
      if (record_as<gco::edge>(block, G->edgeptr[i], GCO_EDGE) == nullptr) return -1;
      int near = use_vertex(block, G, i, 0);
      const int far = use_vertex(block, G, i, 1);
      const auto* vn = record_as<gco::vertex>(block, near, GCO_VERTEX);
      const auto* vp = record_as<gco::vertex>(block, prev, GCO_VERTEX);
      if (near != prev && vn != nullptr && vp != nullptr && dist3(vn->org, vp->org) < tol) {
        // Copied because merging can change the vertex's edge list during the walk.
        std::vector<int> list(vn->edgelist, vn->edgelist + vn->ncurves);
        for (int e : list) {
          const auto* E = record_as<gco::edge>(block, e, GCO_EDGE);
          if (E == nullptr || prev == near) continue;
          const int other = E->vertid[0] == near ? E->vertid[1] : E->vertid[0];
          // Only a short edge running directly between near and prev is collapsed. Setting prev to
          // near then marks the pair as done: the other edges are skipped and merge_vertices is
          // not called.
          if (other != prev || is_short_edge(block, e, tol) != 1) continue;
          if (merge_edge_vertices(block, e, prev) != 0) return -1;
          prev = near;
        }
        if (prev != near && merge_vertices(block, near, prev, tol) != 0) return -1;
      }
      prev = far;
    }
  }
  return 0;
}

int assemble_split_faces(split_work* w, int* extra, int** ids) {
  *extra = 0;
  *ids = nullptr;
  gco_block* b = w->block;
  const gco::face* F = w->old_face;
  const int fid0 = w->face_id;
  // The slot must hold the very record the table was built from, as it is emptied below and F is
  // put back on failure.
  if (F == nullptr || record_as<gco::face>(b, fid0, GCO_FACE) != F) return -1;
  auto& ct = w->curves;
  const int n = (int)ct.start_code.size();
  const std::size_t mark = w->changes.size();
  for (int i = 0; i < n; ++i)
    if (F->edgeptr[i] > 0) note_split_edge_links(w, F->edgeptr[i]);
  // The record waits outside its slot; the first new face goes there.
  b->slots[fid0].record = nullptr;
  // A new face in the slot is released first, then the journal is rolled back to mark, and F
  // returns to the slot last. The comparison with F keeps the old record from being freed here.
  auto fail = [&]() {
    gco_slot& s = b->slots[fid0];
    if (s.record != nullptr && s.record != F) free_gco_data(b->slots, fid0);
    rollback_split_work(w, mark);
    b->slots[fid0].record = const_cast<gco::face*>(F);
    w->new_faces.clear();
    w->new_quadrants.clear();
    w->shifts.clear();
    return -1;
  };
  if (w->closure == 3) find_corner_vertices(w);
  auto next_start = [&](bool unused_only) {
    for (int j = 0; j < n; ++j)
      if ((!unused_only || w->used[j] == 0) && (ct.start_code[j] > 0 || ct.end_code[j] > 0))
        return j;
    return -1;
  };
  int d = next_start(false);
  int entry = 0;
  // With no curve on a line there is nothing to trace, so a full quadrant-1 rectangle is built;
  // the loops can then be placed as holes.
  if (d < 0 && w->closure == 3) {
    split_shift sh;
    if (build_quadrant_face(w, &sh) != 0) return fail();
    w->new_faces.push_back(fid0);
    w->new_quadrants.push_back(1);
    w->shifts.push_back(sh);
  }
  // The bound ends the loop even if a trace leaves its starting curve unused: 3 curves allow at
  // most 6 faces.
  while (d >= 0 && (int)w->new_faces.size() < 2 * n) {
    split_shift sh;
    const int was = entry;
    if (build_split_face(w, d, &entry, &sh) != 0) return fail();
    // entry is 0 only for the first trace, whose face takes the old id. For later traces it goes
    // in as -1 and comes back as the new face's id.
    w->new_faces.push_back(was == 0 ? fid0 : entry);
    w->new_quadrants.push_back(ct.quadrant[d]);
    w->shifts.push_back(sh);
    d = next_start(true);
    entry = -1;
  }
  if (w->closure == 3 && build_free_edge_faces(w) != 0) return fail();
  // Holes wait until the faces exist, since one of them must surround the loop. A call marks the
  // whole loop as used, so its other curves are skipped here.
  for (int j = 0; j < n; ++j)
    if (w->used[j] == 0 &&
        assemble_internal_domain(b, w->new_faces.data(), w->new_quadrants.data(),
                                 (int)w->new_faces.size(), F, ct.quadrant.data(), w->used.data(),
                                 n, j, ct.start_code.data(), ct.end_code.data()) != 0)
      return fail();
  if (w->new_faces.empty()) {  // no face: the face stays as it was
    b->slots[fid0].record = const_cast<gco::face*>(F);
    return 0;
  }
  remove_small_free_edges(w);
  const gco_slot* ss = gco_slot_at(b, F->surfid);
  // The shift waits until the holes are in, so that they move with their face and are located by
  // unshifted curves. new_faces and shifts pair up by index.
  if (ss != nullptr && ss->header != nullptr && ss->header->type == GCO_PSURFACE)
    for (std::size_t i = 0; i < w->new_faces.size(); ++i)
      if (auto* nf = record_as<gco::face>(b, w->new_faces[i], GCO_FACE)) {
        const int nu = face_edge_use_count(nf);
        for (int k = 0; k < nu; ++k)
          if (gco::pcurve* pc = nf->edgecurve[k]) {
            pc->origin[0] -= w->shifts[i].u;
            pc->origin[1] -= w->shifts[i].v;
            // A cache made before the move would no longer match the origin.
            if (pc->cache != nullptr) free_pcurve_data(&pc->cache);
          }
      }
  gco::face* old = const_cast<gco::face*>(F);
  // F's curves and surface id are no longer needed. After this there is no record to restore, so
  // no later step calls fail.
  free_face(&old);
  w->old_face = nullptr;
  const int nfaces = (int)w->new_faces.size();
  if (diags()) {
    progress_info("Create %d faces orig %d", nfaces, w->new_faces[0]);
    for (int i = 1; i < nfaces; ++i) progress_info(" %d", w->new_faces[i]);
    progress_info(" \n");
  }
  const double uf = run_options.units_factor;
  const double tol = uf > 0.0 && uf < 100000.0 ? 0.001 / uf : 0.001;
  // A failed merge ends the merging but not the call: the new faces stand and 0 is returned.
  for (int i = 0; i < nfaces; ++i)
    if (merge_split_face_vertices(b, w->new_faces[i], tol) != 0) break;
  *extra = nfaces - 1;
  if (*extra > 0) {
    *ids = new int[(std::size_t)*extra];
    for (int i = 0; i < *extra; ++i) (*ids)[i] = w->new_faces[i + 1];
  }
  return 0;
}

int sort_split_seam_face_edges(gco_block* block, int face_id, int* search_start, int* top,
                               int closed_u, int closed_v, const double param_box[4], int* extra,
                               int** ids) {
  if (block == nullptr || search_start == nullptr || top == nullptr || param_box == nullptr ||
      extra == nullptr || ids == nullptr)
    return -1;
  const gco::face* F = record_as<gco::face>(block, face_id, GCO_FACE);
  const int n = F != nullptr ? face_edge_use_count(F) : -1;
  if (n < 0) return -1;
  for (int i = 0; i < n; ++i)
    if (F->edgecurve[i] == nullptr || F->edgecurve[i]->npoints < 1 ||
        F->edgecurve[i]->points == nullptr)
      return -1;
  split_work w;
  if (make_split_work(block, face_id, param_box, closed_u, closed_v, *search_start, *top, n, &w) !=
      0)
    return -1;
  auto& ct = w.curves;
  const double* box = w.box;
  for (int i = 0; i < n; ++i) {
    // An open direction counts as half 1. This step may move a curve by a period, so it must
    // finish before end points are compared.
    int hu = 1, hv = 1;
    if (closed_u && pcurve_split_half(F->edgecurve[i], box, 1, &hu) != 0) return -1;
    if (closed_v && pcurve_split_half(F->edgecurve[i], box, 2, &hv) != 0) return -1;
    ct.quadrant[i] = split_quadrant(hu, hv);
  }
  bool fail = false, brk = false;
  w.domain_flags.assign(F->ndom, 0);
  for (int d = 0, first = 0; d < F->ndom; first += F->nedges[d], ++d) {
    const int nd = F->nedges[d];
    w.domain_flags[d] = nd == 0 ? 1 : 0;
    if (nd == 0) continue;
    // Starting with the loop's last curve tests the closing joint too; a single curve is compared
    // with itself.
    int prev = first + nd - 1;
    for (int j = first; j < first + nd; ++j) {
      double s[2], e[2];
      first_point(F->edgecurve[j], s);
      last_point(F->edgecurve[prev], e);
      // Limits on d2 are squared distances: 1e-8 means a gap of 1e-4, and 1e-4 a gap of 0.01.
      const double d2 = (s[0] - e[0]) * (s[0] - e[0]) + (s[1] - e[1]) * (s[1] - e[1]);
      int ui, vi;
      const int K = uv_on_split_line(box, closed_u, closed_v, s, &ui, &vi);
      const bool same_q = ct.quadrant[j] == ct.quadrant[prev];
      int right = 0;
      // Face material lies to the left of the curves, and both curves are on one side of the line.
      // A left turn only touches the line; a right turn opens more than 180 degrees, so the line
      // runs on into the face and the loop must break there.
      if (d2 < 1e-8 && same_q && K != 0) right = split_turns_right(F->edgecurve[prev], F->edgecurve[j]);
      bool sort_failed = right < 0;
      if (!sort_failed && d2 < 1e-8 && same_q && (K == 0 || right == 0)) {
        // A join is stored as the negated index. Curve 0 gives 0, so only codes above 0 mean a
        // split line.
        ct.start_code[j] = -prev;
        ct.end_code[prev] = -j;
      } else if (!sort_failed) {
        const bool was_brk = brk;
        const int was_flag = w.domain_flags[d];
        brk = true;
        w.domain_flags[d] = 1;
        if (classify_split_curve_end(box, closed_u, closed_v, s, ct.quadrant[j], 1,
                                     &ct.start_code[j], &ct.start_pos[j]) != 0) {
          // The start is on no line, but the gap is small and within one quadrant. A gap of 0.005
          // (d2 2.5e-5) is joined after all, and the saved flags return so that it causes no
          // split.
          if (d2 < 1e-4 && same_q && K == 0) {
            ct.start_code[j] = -prev;
            ct.end_code[prev] = -j;
            brk = was_brk;
            w.domain_flags[d] = was_flag;
          } else {
            sort_failed = true;
          }
        } else if (classify_split_curve_end(box, closed_u, closed_v, e, ct.quadrant[prev], 2,
                                            &ct.end_code[prev], &ct.end_pos[prev]) != 0) {
          sort_failed = true;
        }
      }
      if (sort_failed) {
        progress_error("Error in sort of split seam face edges\n");
        if (diags()) progress_error("uv0 %f, %f   uv1 %f,%f\n", s[0], s[1], e[0], e[1]);
        fail = true;
      } else if (!fail && std::fabs(ct.end_pos[prev] - ct.start_pos[j]) < 1e-4) {
        const double mean = (ct.end_pos[prev] + ct.start_pos[j]) * 0.5;
        ct.end_pos[prev] = ct.start_pos[j] = mean;
      }
      prev = j;
    }
  }
  if (diags()) {
    progress_info("fail = %d\n", fail ? 1 : 0);
    if (closed_u) progress_info("closed in u  ");
    if (closed_v) progress_info("closed in v  ");
    progress_info(" \n");
    for (int d = 0, first = 0; d < F->ndom; first += F->nedges[d], ++d) {
      progress_info("Domain flag %d\n", w.domain_flags[d]);
      for (int k = first; k < first + F->nedges[d]; ++k) {
        double s[2], e[2];
        first_point(F->edgecurve[k], s);
        last_point(F->edgecurve[k], e);
        progress_info("curvends  %d %d, ", ct.start_code[k], ct.end_code[k]);
        if (ct.start_code[k] > 0) progress_info(" curveuv  %f ", ct.start_pos[k]);
        else progress_info(" uv  %f %f ", s[0], s[1]);
        if (ct.end_code[k] > 0) progress_info(" curveuv  %f ", ct.end_pos[k]);
        else progress_info(" uv  %f %f ", e[0], e[1]);
        progress_info("  faceid %d\n", ct.quadrant[k]);
      }
    }
  }
  if (fail) return -1;
  // Without a break nothing is cut and the outputs stay untouched. A first domain with no uses
  // still goes on, as the assembly can build a whole rectangle round the other loops.
  if (!brk && !(F->ndom > 0 && F->nedges[0] == 0)) return 0;
  int ex = 0, *list = nullptr;
  // The search position and top are handed back before r is tested, as a failed assembly may have
  // moved them too.
  const int r = assemble_split_faces(&w, &ex, &list);
  *search_start = w.search_start;
  *top = std::max(*top, w.top);
  if (r != 0) return r;
  *extra = ex;
  *ids = list;
  return 0;
}
