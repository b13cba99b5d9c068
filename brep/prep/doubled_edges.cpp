/*
 * Takes two uses out of a face loop where an edge doubles back on its neighbour, and hands the
 * edge that remains to the face across. Both public functions resolve the records and check that
 * the edges share a vertex before they edit; then vertex lists, face uses and the edges' face
 * entries are changed together so that they keep agreeing. One splits A's use and keeps its far
 * part, the other drops A whole and joins the far vertices. Splitting or removing a use shifts
 * later list positions, so the order of these steps matters.
 */
#include "brep/prep/doubled_edges.h"

#include <cmath>
#include <limits>

#include "brep/check/pole_seam_split.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/facet/face_extraction.h"
#include "brep/prep/edge_curve_trim.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

namespace {

bool names_face(const gco::edge* e, int face_id) {
  for (int k = 0; k < e->nface && k < 2; ++k)
    if (e->faceid[k] == face_id) return true;
  return false;
}

// The entry of the edge's faces that is not face_id; -1 when there is none.
int other_face(const gco::edge* e, int face_id) {
  for (int k = 0; k < e->nface && k < 2; ++k)
    if (e->faceid[k] != face_id && e->faceid[k] >= 0) return e->faceid[k];
  return -1;
}

void replace_face(gco::edge* e, int from, int to) {
  for (int k = 0; k < 2; ++k)
    if (e->faceid[k] == from) {
      // Just the first match is changed, so an edge that names the same face in both entries keeps
      // the second one.
      e->faceid[k] = to;
      return;
    }
}

void drop_face(gco::edge* e, int face_id) {
  // The remaining face must sit in entry 0, because readers go by nface. Dropping 7 from {7, 9}
  // gives {9, -1}; dropping 9 from {7, 9} gives {7, -1}.
  if (e->nface == 2 && e->faceid[0] == face_id) e->faceid[0] = e->faceid[1];
  e->faceid[1] = -1;
  e->nface = 1;
}

int use_start_vertex(const gco::edge* e, int direction) {
  // A use with positive direction runs from vertid[0] to vertid[1]. With vertid {4, 9}, a use of
  // direction -1 starts at 9 and ends at 4.
  return direction > 0 ? e->vertid[0] : e->vertid[1];
}
int use_end_vertex(const gco::edge* e, int direction) {
  return direction > 0 ? e->vertid[1] : e->vertid[0];
}

// Removes the uses at list positions p and q of the face (the later one first, so that the
// earlier position still holds); a loop left empty goes.
void remove_two_uses(gco::face* f, int p, int q) {
  const int hi = p > q ? p : q, lo = p > q ? q : p;
  topo::remove_use(f, topo::domain_of(f, hi), hi, 1);
  topo::remove_use(f, topo::domain_of(f, lo), lo, 1);
}

// Counts list entries other than edge_id and leaves the last such id in *last. When the count is
// 0, *last is not written, so the caller sets it first.
int count_other_edges(const gco::vertex* v, int edge_id, int* last) {
  int n = 0;
  for (int i = 0; i < v->ncurves; ++i)
    if (v->edgelist[i] != edge_id) {
      ++n;
      *last = v->edgelist[i];
    }
  return n;
}

// The ids that a face uses for edges stay below this, or the temporary id goes above them.
int temporary_edge_id(const gco::face* f) {
  int top = 0;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i)
    if (f->edgeptr[i] > top) top = f->edgeptr[i];
  // A highest id of 1200 gives 50000, and one of 50000 gives 50001, so the result differs from
  // every id in the face's use list.
  return top < 50000 ? 50000 : top + 1;
}

// Removes the edge from the vertex's list; a vertex whose only edge it was goes instead.
void leave_vertex(gco_block* block, int vertex_id, int edge_id) {
  gco::vertex* v = topo::vertex_with_edges(block, vertex_id);
  if (!v) return;
  int last = -1;
  if (count_other_edges(v, edge_id, &last) == 0)
    topo::clear_entity(block, vertex_id);
  else
    remove_vertex_edge(v, edge_id);
}

}  // namespace

int cut_back_overlapped_edge(gco_block* block, int face_id, int e_use, int a_edge, int a_side,
                             int a_loop, int a_use, int v_end, int cut_index, int n_samples,
                             const double* samples) {
  if (!block || !samples || cut_index < 0 || cut_index >= n_samples) return -1;
  if ((a_side != -1 && a_side != 1) || (v_end != 0 && v_end != 1)) return -1;
  gco::face* F = topo::face_with_uses(block, face_id, true);
  gco::edge* A = topo::edge_at(block, a_edge);
  if (!F || !A) return -1;
  const int nuses = face_edge_use_count(F);
  if (e_use < 0 || e_use >= nuses || a_use < 0 || a_use >= nuses) return -1;
  const int e_edge = F->edgeptr[e_use];
  gco::edge* E = topo::edge_at(block, e_edge);
  if (!E || e_edge == a_edge || F->edgeptr[a_use] != a_edge) return -1;
  if (topo::domain_of(F, a_use) != a_loop || topo::domain_of(F, e_use) != a_loop) return -1;
  const int start = topo::domain_start(F, a_loop), count = F->nedges[a_loop];
  // Loop neighbours wrap around. With start 4 and count 5, E at position 4 and a_side -1 give (0 +
  // 4) % 5 = 4, so A must be at position 8.
  const int beside = (e_use - start + (a_side < 0 ? count - 1 : 1)) % count;
  if (a_use - start != beside) return -1;

  const int V = A->vertid[v_end], Y = A->vertid[1 - v_end];
  const int a_dir = F->direction[a_use], e_dir = F->direction[e_use];
  // A's use has to meet E's at V: it ends there when it comes before E and starts there when it
  // comes after.
  if ((a_side < 0 ? use_end_vertex(A, a_dir) : use_start_vertex(A, a_dir)) != V) return -1;
  // X stays -1 when E does not touch V, and equals V when E is closed on it; the second case is
  // refused below.
  int X = -1;
  if (E->vertid[0] == V) X = E->vertid[1];
  if (E->vertid[1] == V) X = E->vertid[0];
  gco::vertex* v_rec = topo::vertex_with_edges(block, V);
  gco::vertex* x_rec = topo::vertex_with_edges(block, X);
  if (X == V || !v_rec || !x_rec || !topo::vertex_with_edges(block, Y)) return -1;
  // X is about to gain A, so a list at this limit is refused now, while nothing has been edited.
  if (x_rec->ncurves >= 32767) return -1;
  if (!names_face(A, face_id) || !names_face(E, face_id)) return -1;

  // Every parameter before the first edit.
  const double* cut = samples + 3 * cut_index;
  double t_f = 0.0, t_g = 0.0;
  if (eval_face_edge_points(block, F->surfid, F->edgecurve[a_use], cut, &t_f) != 0) return -1;
  const int G_id = other_face(A, face_id);
  int g_loop = -1, g_pos = -1, g_use = -1;
  if (G_id >= 0) {
    gco::face* G = topo::face_with_uses(block, G_id, true);
    if (!G || find_face_edge(G, a_edge, &g_loop, &g_pos, &g_use) != 0) return -1;
    if (eval_face_edge_points(block, G->surfid, G->edgecurve[g_use], cut, &t_g) != 0) return -1;
  }

  const int T = temporary_edge_id(F);
  if (split_face_edge_uv(block, face_id, a_loop, a_use, t_f, T) != 0) return -1;
  // The part next to E is the covered one: it carries T, the far part keeps A.
  const int covered = a_side < 0 ? a_use + 1 : a_use;
  F->edgeptr[covered] = T;
  F->edgeptr[a_side < 0 ? a_use : a_use + 1] = a_edge;
  const int e_now = e_use > a_use ? e_use + 1 : e_use;

  remove_vertex_edge(v_rec, a_edge);
  A->vertid[v_end] = X;
  if (add_vertex_edge(block, X, a_edge) != 0) return -1;
  // The trim reads the positions of A's two vertices, so it has to follow the change of vertid
  // from V to X.
  trim_edge_curve_to_vertices(block, a_edge);
  remove_two_uses(F, e_now, covered);

  if (G_id < 0) {
    if (E->nface == 2) {
      drop_face(E, face_id);
      return 0;
    }
    // A has already left V, so V is cleared if E was its last edge. X has just gained A, so there
    // E is merely taken off the list.
    leave_vertex(block, V, e_edge);
    leave_vertex(block, X, e_edge);
    topo::clear_entity(block, e_edge);
    return 0;
  }
  replace_face(E, face_id, G_id);
  gco::face* G = topo::face_with_uses(block, G_id, true);
  // The use in G starts at V or at Y; the part at V is the one E covers.
  const int g_dir = G->direction[g_use];
  // A use with positive direction starts at vertid[0], so it starts at V when v_end is 0; a
  // reversed use starts at V when v_end is 1. The covered part is then the first of the two.
  const int g_starts_at_v = (g_dir > 0 ? 0 : 1) == v_end;
  if (split_face_edge_uv(block, G_id, g_loop, g_use, t_g, e_edge) != 0) return -1;
  G = topo::face_with_uses(block, G_id, true);
  const int e_pos = g_starts_at_v ? g_use : g_use + 1;
  G->edgeptr[e_pos] = e_edge;
  G->edgeptr[g_starts_at_v ? g_use + 1 : g_use] = a_edge;
  // In F the two uses run opposite ways. Equal signs there mean that the edges themselves point
  // opposite ways, so E needs the reverse of A's sign in G: a_dir 1, e_dir 1 and g_dir -1 give 1.
  G->direction[e_pos] = (a_dir > 0) == (e_dir > 0) ? -g_dir : g_dir;
  return 0;
}

int remove_overlapping_edge_pair(gco_block* block, int face_id, int e_use, int a_edge, int a_use,
                                 int v_end) {
  if (!block || (v_end != 0 && v_end != 1)) return -1;
  gco::face* F = topo::face_with_uses(block, face_id, true);
  gco::edge* A = topo::edge_at(block, a_edge);
  if (!F || !A) return -1;
  const int nuses = face_edge_use_count(F);
  if (e_use < 0 || e_use >= nuses || a_use < 0 || a_use >= nuses) return -1;
  const int e_edge = F->edgeptr[e_use];
  gco::edge* E = topo::edge_at(block, e_edge);
  if (!E || e_edge == a_edge || F->edgeptr[a_use] != a_edge) return -1;
  const int V = A->vertid[v_end], Y = A->vertid[1 - v_end];
  int X = -1;
  if (E->vertid[0] == V) X = E->vertid[1];
  if (E->vertid[1] == V) X = E->vertid[0];
  gco::vertex* v_rec = topo::vertex_with_edges(block, V);
  gco::vertex* x_rec = topo::vertex_with_edges(block, X);
  gco::vertex* y_rec = topo::vertex_with_edges(block, Y);
  if (X == V || Y == V || !v_rec || !x_rec || !y_rec) return -1;
  if (!names_face(A, face_id) || !names_face(E, face_id)) return -1;
  const int G_id = other_face(A, face_id);
  int g_loop = -1, g_pos = -1, g_use = -1;
  gco::face* G = nullptr;
  if (G_id >= 0) {
    G = topo::face_with_uses(block, G_id, true);
    if (!G || find_face_edge(G, a_edge, &g_loop, &g_pos, &g_use) != 0) return -1;
  }
  int only = -1;
  // V goes when, apart from A, its list holds one entry and that entry is E.
  const bool v_goes = count_other_edges(v_rec, a_edge, &only) == 1 && only == e_edge;
  if (v_goes) {
    // With V gone, A and E must border the same face on their other side (or none), or
    // that face would keep uses of edges that are gone.
    if (other_face(E, face_id) != G_id) return -1;
    // This confirms that G uses E as well, and overwrites A's position in g_use. That does no
    // harm, as g_use is read again only when V stays, and then this line is not reached.
    if (G && find_face_edge(G, e_edge, &g_loop, &g_pos, &g_use) != 0) return -1;
  }
  if (X != Y) {
    if (x_rec->solid != y_rec->solid) return -1;
    // Every edge in X's list must really end at X before the vertices are joined. E is passed over
    // when V goes, since it will have left the list by then.
    for (int i = 0; i < x_rec->ncurves; ++i) {
      const int id = x_rec->edgelist[i];
      if (v_goes && id == e_edge) continue;
      const gco::edge* e = topo::edge_at(block, id);
      if (!e || (e->vertid[0] != X && e->vertid[1] != X)) return -1;
    }
  }
  const int a_dir = F->direction[a_use], e_dir = F->direction[e_use];

  remove_vertex_edge(v_rec, a_edge);
  if (v_goes) {
    remove_vertex_edge(v_rec, e_edge);
    topo::clear_entity(block, V);
  }
  remove_vertex_edge(y_rec, a_edge);
  if (v_goes) remove_vertex_edge(x_rec, e_edge);
  // The limit passed is infinity, so no finite distance between X and Y exceeds it.
  if (X != Y && merge_vertices(block, Y, X, std::numeric_limits<double>::infinity()) != 0)
    return -1;
  remove_two_uses(F, e_use, a_use);

  if (v_goes) {
    if (G) {
      int d = -1, p = -1, ge = -1, ga = -1;
      // Both positions are found before either use is removed, because the first removal may shift
      // the other.
      find_face_edge(G, e_edge, &d, &p, &ge);
      find_face_edge(G, a_edge, &d, &p, &ga);
      remove_two_uses(G, ge, ga);
    }
    topo::clear_entity(block, a_edge);
    topo::clear_entity(block, e_edge);
    return 0;
  }
  if (!G) {
    if (E->nface == 2) {
      drop_face(E, face_id);
    } else {
      // E goes: neither of its vertices may keep it.
      remove_vertex_edge(v_rec, e_edge);
      // X has been joined into Y by now, so E's far end is looked up as Y, and the record is
      // fetched again after the merge.
      if (gco::vertex* y_now = topo::vertex_with_edges(block, Y)) remove_vertex_edge(y_now, e_edge);
      topo::clear_entity(block, e_edge);
    }
    topo::clear_entity(block, a_edge);
    return 0;
  }
  G->edgeptr[g_use] = e_edge;
  // The use in G keeps its place and its sense along the loop; the sign flips when A and E point
  // opposite ways, which equal signs in F show.
  if ((a_dir > 0) == (e_dir > 0)) G->direction[g_use] = -G->direction[g_use];
  replace_face(E, face_id, G_id);
  topo::clear_entity(block, a_edge);
  return 0;
}
