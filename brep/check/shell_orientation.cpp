/*
 * Checks how the faces of a B-rep fit together, per face and per shell. Both face checks run the
 * same walk, which hands an edge use to a callback along with the use before it in its loop; the
 * callback tests the pair, counts it and, as mode asks, logs it or attaches attributes to the
 * edges. The shell check goes from faces to their vertices, keeps the one with the largest
 * coordinate along each axis, and returns from there to the surfaces to read normals. No state
 * survives a call.
 */
#include "brep/check/shell_orientation.h"

#include <cmath>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/thin_face.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

using topo::slot_type;

gco::face* face_at(gco_block* block, int id) {
  return topo::face_with_uses(block, id, false);
}

using topo::edge_at;

gco::vertex* vertex_at(gco_block* block, int id) {
  return topo::vertex_with_edges(block, id);
}

// Start and end vertex of a use.
void use_ends(const gco::edge* e, int direction, int* from, int* to) {
  *from = direction > 0 ? e->vertid[0] : e->vertid[1];
  *to = direction > 0 ? e->vertid[1] : e->vertid[0];
}

// Calls visit(prev, use) for every edge use of the face whose previous edge use stands at
// another position.
template <class F>
void walk_use_pairs(const gco::face* f, F visit) {
  int a = 0;
  // The uses of the domains lie back to back in edgeptr, a..e being the inclusive span of domain
  // d: with nedges {4, 2} the spans are 0..3 and 4..5. An empty domain gives e = a - 1 and is
  // stepped over.
  for (int d = 0; d < f->ndom; a += f->nedges[d], ++d) {
    const int e = a + f->nedges[d] - 1;
    for (int i = a; i <= e; ++i) {
      if (f->edgeptr[i] <= 0) continue;
      int prev = -1;
      // A use that is its own predecessor, as in a loop of one, makes no pair.
      if (prev_edge_use(f, i, d, a, e, &prev) != 0 || prev == i) continue;
      visit(prev, i);
    }
  }
}

}  // namespace

int check_face_vertex_connectivity(gco_block* block, int face_id, int mode, int* count) {
  gco::face* f = face_at(block, face_id);
  if (!f || !count) return -1;
  int n = 0;
  walk_use_pairs(f, [&](int p, int i) {
    const int pe = f->edgeptr[p], te = f->edgeptr[i];
    const gco::edge* E0 = edge_at(block, pe);
    const gco::edge* E1 = edge_at(block, te);
    if (!E0 || !E1) return;
    // The previous use runs h to g and this one o to m, so the loop holds together when g == o.
    // With uses 1 to 2 and then 3 to 2, g is 2 and o is 3: a miss, and g == m picks the hint to
    // reverse the second edge.
    int h, g, o, m;
    use_ends(E0, f->direction[p], &h, &g);
    use_ends(E1, f->direction[i], &o, &m);
    if (g == o) return;
    ++n;
    if (mode == 1 || mode == 3) {
      progress_error("#AMSG4  Face %d edge %d to %d vertex connectivity error\n", face_id, pe,
                     te);
      if (h == o)
        progress_info("#AMSG4     Reverse edge %d to achieve vertex connectivity\n", pe);
      else if (g == m)
        progress_info("#AMSG4     Reverse edge %d to achieve vertex connectivity\n", te);
      else if (h == m)
        progress_info("#AMSG4     Reverse edges %d and %d to achieve vertex connectivity\n", pe,
                      te);
    }
    if (mode == 4) {
      progress_debug("VERTEX_CONNECTIVITY : Face %d edge %d to %d vertex connectivity error\n",
                     face_id, pe, te);
      if (h == o)
        progress_debug("VERTEX_CONNECTIVITY : Reverse edge %d to achieve vertex connectivity\n", pe);
      else if (g == m)
        progress_debug("VERTEX_CONNECTIVITY : Reverse edge %d to achieve vertex connectivity\n", te);
      else if (h == m)
        progress_debug(
            "VERTEX_CONNECTIVITY : Reverse edges %d and %d to achieve vertex connectivity\n", pe,
            te);
    }
    if (mode == 2 || mode == 3) {
      add_int_attribute_u(block, te, CHECK_EDGE_CONNECTIVITY_ERROR, "EDGE_CONNECTIVITY_ERROR",
                          pe);
      add_int_attribute_u(block, pe, CHECK_EDGE_CONNECTIVITY_ERROR, "EDGE_CONNECTIVITY_ERROR",
                          te);
    }
  });
  *count = n;
  return 0;
}

int check_face_adjacent_double_edges(gco_block* block, int face_id, int mode, int* count) {
  gco::face* f = face_at(block, face_id);
  if (!f || !count) return -1;
  int n = 0;
  walk_use_pairs(f, [&](int p, int i) {
    const int e = f->edgeptr[i];
    // A loop made of just two uses of one edge counts 2, since each use is the other's
    // predecessor.
    if (f->edgeptr[p] != e) return;
    ++n;
    if (mode == 1 || mode == 3)
      progress_info("#AMSG4  Face %d edge %d used twice in adjacent positions\n", face_id, e);
    if (mode == 4)
      progress_debug("DOUBLE_EDGE_ISSUE : Face % d edge % d used twice in adjacent positions\n",
                     face_id, e);
    if (mode == 2 || mode == 3)
      for (int side = 0; side < 2; ++side)
        add_int_attribute_u(block, e, CHECK_EDGE_ADJACENCY, "EDGE_ADJACENCY", e);
  });
  *count = n;
  return 0;
}

int check_shell_outward(gco_block* block, int solid_id, int shell, int* out) {
  gco_slot* ss = gco_slot_at(block, solid_id);
  if (!ss || !ss->record || slot_type(ss) != GCO_BSOLID || !out) return -1;
  auto* s = static_cast<gco::bsolid*>(ss->record);
  if (s->complet != 0 || shell < 0 || shell >= s->nshells || bsolid_face_count(s) < 0)
    return -1;
  // faceid is one list over all shells: with nfaces {6, 4}, shell 1 covers positions 6 to 9.
  int first = 0;
  for (int j = 0; j < shell; ++j) first += s->nfaces[j];

  // The kept vertex per axis; a coordinate at or below -1000000 is never kept.
  int extreme[3] = {-1, -1, -1};
  double best[3] = {-1000000.0, -1000000.0, -1000000.0};
  auto consider = [&](int vid) {
    const gco::vertex* v = vertex_at(block, vid);
    if (!v) return;
    // The strict comparison leaves the first vertex met in place on a tie. One vertex may win
    // several axes and then votes once for each.
    for (int k = 0; k < 3; ++k)
      if (v->org[k] > best[k]) {
        best[k] = v->org[k];
        extreme[k] = vid;
      }
  };
  for (int j = first; j < first + s->nfaces[shell]; ++j) {
    const int fid = s->faceid[j];
    gco::face* f = face_at(block, fid);
    if (!f) continue;
    const int n = face_edge_use_count(f);
    for (int i = 0; i < n; ++i) {
      const int u = f->edgeptr[i];
      if (u > 0) {
        const gco::edge* e = edge_at(block, u);
        // The ends are taken only from the face in faceid[0], which spares a second look from the
        // neighbouring face.
        if (e && e->faceid[0] == fid) {
          consider(e->vertid[0]);
          consider(e->vertid[1]);
        }
      } else if (u < 0) {
        consider(lone_vertex_id(u));
      }
    }
  }

  int votes = 0;
  for (int k = 0; k < 3; ++k) {
    const gco::vertex* v = vertex_at(block, extreme[k]);
    if (!v) continue;
    std::vector<int> seen;
    bool found = false;
    double kept = 0.0, largest = -1.0;
    for (int c = 0; c < v->ncurves; ++c) {
      const gco::edge* e = edge_at(block, v->edgelist[c]);
      if (!e) continue;
      for (int side = 0; side < 2; ++side) {
        const int fid = e->faceid[side];
        bool dup = false;
        // Several edges of the vertex can lead to the same face; the list keeps it from being
        // projected again.
        for (int x : seen) dup = dup || x == fid;
        if (dup) continue;
        seen.push_back(fid);
        gco::face* f = face_at(block, fid);
        if (!f) continue;
        double result[9], uv[2] = {0.0, 0.0};
        if (project_point_to_surface(v->org, block, f->surfid, 1e-5, 0, 1, result, uv) != 0)
          continue;
        double nrm[3];
        if (vec_unit_cross(result + 3, result + 6, nrm, 1e-5) != 0) continue;
        // Size alone picks the face, and the sign is corrected by dirn afterwards: a component of
        // -0.9 on a face with dirn -1 beats one of 0.4 and keeps +0.9.
        if (std::fabs(nrm[k]) > largest) {
          largest = std::fabs(nrm[k]);
          kept = nrm[k] * f->dirn;
          found = true;
        }
      }
    }
    // An axis without a usable face casts no vote, so two votes of opposite sign can leave the sum
    // at 0.
    if (found) votes += kept > 0.0 ? 1 : -1;
  }
  if (votes > 0) *out = 1;
  else if (votes < 0) *out = -1;
  else {
    *out = 0;
    return -1;
  }
  return 0;
}
