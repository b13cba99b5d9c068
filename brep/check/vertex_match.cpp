// Vertex matching, merging of matched vertices and edge splitting at vertices for sewing.

#include "brep/check/vertex_match.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <unordered_map>
#include <vector>

#include "brep/check/pole_seam_split.h"
#include "brep/check/sew_index.h"
#include "brep/check/sewing_debug.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/check/vertex_refit.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

using topo::edge_at;
using topo::face_at;
using topo::vertex_at;

namespace {

// With 100 cells an axis, cell numbers run from 0 to 999999, which fits an int; the grid stores
// only occupied cells, so the count costs no memory by itself.
constexpr int GRID_CELLS = 100;

// The candidate test shared by both searches: per-axis box first, then the distance.
bool within_tol(const double* a, const double* b, double tol) {
  // The box test spares most pairs the distance, but it cannot replace it: with tol 1, an offset
  // of (0.8, 0.8, 0) passes each axis and is then refused at a distance of about 1.13.
  for (int k = 0; k < 3; ++k)
    if (std::fabs(a[k] - b[k]) > tol) return false;
  return topo::dist3(a, b) <= tol;
}

// One group in the grid. Nodes are chained by index into vertex_grid::nodes rather than by
// pointer, so the links do not depend on where the vector lies.
struct grid_node {
  int pos;    // vertex-list position of the group's first vertex
  int group;
  int next;   // -1 ends the cell's list
};

// Sparse bucket grid over the box of all listed vertices, holding one node per group, filed in the
// cell of the group's first vertex.
struct vertex_grid {
  double origin[3] = {0, 0, 0};
  double cell[3] = {0, 0, 0};
  std::unordered_map<int, int> heads;  // node index by cell, for the cells that hold any
  std::vector<grid_node> nodes;

  int head(int c) const {
    const auto it = heads.find(c);
    return it == heads.end() ? -1 : it->second;
  }

  // Returns the cell on one axis and sets *rem to the distance from that cell's lower side, which
  // the caller uses to see whether a neighbour cell is in reach. With origin 0 and cell 2, c = 5
  // gives cell 2 and *rem 1. Positions off the grid are clamped to the outer cells.
  int index(double c, int axis, double* rem) const {
    const double rel = c - origin[axis];
    int i = (int)(rel / cell[axis]);  // truncation toward zero
    if (i < 0) i = 0;
    if (i > GRID_CELLS - 1) i = GRID_CELLS - 1;
    *rem = rel - i * cell[axis];
    return i;
  }
  // Unique as long as each index lies in 0..99, which index() ensures: (1, 2, 3) gives 10203.
  int cell_of(int ix, int iy, int iz) const { return (ix * GRID_CELLS + iy) * GRID_CELLS + iz; }
};

// Stores the list position of the group's first vertex, not the group number;
// merge_matched_vertices compares against that position.
void add_to_groups(vertex_groups* g, int m, int group_pos) {
  g->vertex_match[m] = g->group_first[group_pos];
  g->group_count[group_pos] += 1;
}

bool is_closed_edge(gco_block* block, int edge_id) {
  gco::edge* e = edge_at(block, edge_id);
  return e && e->vertid[0] == e->vertid[1];
}

// Replaces the vertex's edge list by `edges` (new array); false when memory runs out.
bool set_edge_list(gco::vertex* v, const std::vector<int>& edges) {
  int32_t* list = nullptr;
  if (!edges.empty()) {
    list = new (std::nothrow) int32_t[edges.size()];
    if (!list) return false;
    for (size_t i = 0; i < edges.size(); ++i) list[i] = edges[i];
  }
  // The old array is freed only once the new one is filled, so a failed allocation leaves the
  // vertex as it was.
  delete[] v->edgelist;
  v->edgelist = list;
  v->ncurves = (int32_t)edges.size();
  return true;
}

// Frees whatever a slot holds, as a deleted slot (id -999).
void delete_slot(gco_block* block, int id) {
  if (gco_slot_at(block, id)) delete_gco_entity(block->slots, id);
}

// Where one face uses the edge and at which uv parameter that use is to be cut. Filled by
// plan_face_splits before any change and applied by split_face_edge_uv once the curve and edge are
// cut.
struct face_split {
  int face = -1;
  int domain = -1;
  int list_pos = -1;
  double param = 0.5;
};

// The uv side of splitting edge f at vertex position X in each of its faces. 0 when every
// face takes the split (*faces filled); 1 when a face rejects it as too close to an end of
// its use; else the status code.
int plan_face_splits(gco_block* block, gco::edge* e, int f, const double X[3],
                     std::vector<face_split>* faces) {
  faces->clear();
  for (int k = 0; k < e->nface && k < 2; ++k) {
    face_split fs;
    fs.face = e->faceid[k];
    gco::face* fc = face_at(block, fs.face);
    int pos = 0;
    if (!fc || fc->ndom < 1 || find_face_edge(fc, f, &fs.domain, &pos, &fs.list_pos) != 0) {
      if (sew_solid_debug) progress_error("Error in sort edge processing\n");
      return 1006;
    }
    gco::pcurve* pc = fc->edgecurve ? fc->edgecurve[fs.list_pos] : nullptr;
    if (pc) {
      double u0 = 0.0, u1 = 0.0, L = 0.0;
      get_pcurve_extents(pc, &u0, &u1);
      if (eval_face_edge_points(block, fc->surfid, pc, X, &L) != 0) {
        if (sew_solid_debug) progress_error("Error in sort edge vertex processing\n");
        return 1007;
      }
      // The margin scales with the use's own parameter range: for a range of 0 to 2 it is 2e-5, so
      // the cut must lie between 0.00002 and 1.99998.
      const double margin = (u1 - u0) * 1e-5;
      if (L < u0 + margin || L > u1 - margin) {
        if (sew_solid_debug) progress_error("Edge split rejected as too close to end of edge\n");
        return 1;
      }
      fs.param = L;
    }
    // Settled before anything is cut, so that a failing use leaves the edge whole.
    if (check_face_edge_uv_split(block, fs.face, fs.list_pos, fs.param) != 0) {
      if (sew_solid_debug) progress_error("Error in sort edge split processing\n");
      return 1007;
    }
    faces->push_back(fs);
  }
  return 0;
}

// create_split_edge writes its new vertex into the slot it is given; the existing vertex v
// must stay as it is, so its slot is set aside for the call and put back afterwards.
int split_edge_keep_vertex(gco_block* block, int f, int new_curve, const double P[3],
                           int new_edge, int v) {
  // The slot is saved by value, so the vertex record, header, relations and attributes stay owned
  // by the saved copy while the slot looks empty to create_split_edge.
  gco_slot saved = block->slots[v];
  block->slots[v] = gco_slot{};
  const int rc = create_split_edge(block, f, new_curve, P, new_edge, v);
  // Looked up again after the call, because adding entities may have moved the slot array.
  gco_slot& s = block->slots[v];
  // Whatever the call put in the slot is released before the saved contents return, also when the
  // call failed; otherwise it would leak under the restored vertex.
  if (s.record) {
    gco::vertex* nv = static_cast<gco::vertex*>(s.record);
    free_vertex(&nv);
  }
  if (s.header) free_entity_header(&s.header);
  if (s.rels) free_relations(&s.rels);
  if (s.attrs) free_attributes(&s.attrs);
  block->slots[v] = saved;
  return rc;
}

}  // namespace

int match_vertices(gco_block* block, const std::vector<int>& verts, double tol,
                   vertex_groups* groups, vertex_search_mode mode) {
  if (!groups) return -1;
  groups->group_first.clear();
  groups->group_count.clear();
  groups->vertex_match.assign(verts.size(), -1);
  const int n = (int)verts.size();
  if (n == 0) return 0;
  // These pointers lead into the vertex records themselves. They stay valid because nothing in
  // this function edits or adds an entity.
  std::vector<const double*> org(n);
  double lo[3], hi[3];
  for (int m = 0; m < n; ++m) {
    gco::vertex* v = vertex_at(block, verts[m]);
    if (!v) {
      groups->vertex_match.clear();
      return -1;
    }
    org[m] = v->org;
    for (int k = 0; k < 3; ++k) {
      if (m == 0 || v->org[k] < lo[k]) lo[k] = v->org[k];
      if (m == 0 || v->org[k] > hi[k]) hi[k] = v->org[k];
    }
  }

  vertex_grid grid;
  bool use_grid = mode == VERTEX_SEARCH_AUTO;
  for (int k = 0; k < 3; ++k) {
    // The box is widened by a ten-thousandth of its size on both sides so that the extreme
    // vertices fall inside the outer cells. For x from 0 to 10 the margin is 0.001 and the cell
    // 0.10002 wide.
    const double margin = (hi[k] - lo[k]) / 10000.0;
    grid.origin[k] = lo[k] - margin;
    grid.cell[k] = ((hi[k] + margin) - (lo[k] - margin)) / GRID_CELLS;
    // Cells narrower than 4 tol would hide matches two cells away; flat axes have none.
    if (std::fabs(grid.cell[k]) < 1e-5 || grid.cell[k] < 4.0 * tol) use_grid = false;
  }
  // Room for n nodes is enough, as each vertex founds at most one group. If it cannot be had, the
  // search drops to the linear path instead of failing.
  if (use_grid) {
    try {
      grid.heads.reserve(n);
      grid.nodes.reserve(n);
    } catch (const std::bad_alloc&) {
      grid.heads = std::unordered_map<int, int>();
      grid.nodes = std::vector<grid_node>();
      use_grid = false;
    }
  }
  // The linear search through cells of the group representatives: a representative within
  // tol lies in a cell met by m's box widened by tol, and those are tried in creation order.
  point_cells reps;
  bool use_cells = false;
  if (!use_grid && n >= sew_index_min_count && tol > 0.0) {
    const double wide = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // The second bound keeps the cell size from shrinking without limit for a tiny tol: the widest
    // axis is then cut into at most about 500000 steps.
    use_cells = init_point_cells(&reps, lo, hi, std::max(4.0 * tol, wide * 2e-6));
  }
  std::vector<int> tried;
  // Reserving here means the push_back calls on both arrays in the loop below never need to
  // allocate.
  try {
    groups->group_first.reserve(n);
    groups->group_count.reserve(n);
  } catch (const std::bad_alloc&) {
    groups->vertex_match.clear();
    return -1;
  }

  for (int m = 0; m < n; ++m) {
    const double* p = org[m];
    int found = -1;  // group number
    int idx[3] = {0, 0, 0};
    if (use_grid) {
      int from[3], to[3];
      for (int k = 0; k < 3; ++k) {
        double r = 0.0;
        const int i = grid.index(p[k], k, &r);
        idx[k] = i;
        from[k] = to[k] = i;
        // The home cell is enough unless the vertex lies within 2 tol of one of its sides. With
        // tol 0.01 and a cell of 0.1, a remainder of 0.015 adds the cell below, 0.085 the cell
        // above, and 0.05 adds neither.
        if (std::fabs(r) < 2.0 * tol && i > 0)
          from[k] = i - 1;
        else if (std::fabs(r - grid.cell[k]) < 2.0 * tol && i < GRID_CELLS - 1)
          to[k] = i + 1;
      }
      for (int ix = from[0]; ix <= to[0] && found < 0; ++ix)
        for (int iy = from[1]; iy <= to[1] && found < 0; ++iy)
          for (int iz = from[2]; iz <= to[2] && found < 0; ++iz)
            for (int nd = grid.head(grid.cell_of(ix, iy, iz)); nd >= 0;
                 nd = grid.nodes[nd].next)
              if (within_tol(org[grid.nodes[nd].pos], p, tol)) {
                found = grid.nodes[nd].group;
                break;
              }
    } else {
      bool scan = true;
      if (use_cells) {
        double blo[3], bhi[3];
        for (int k = 0; k < 3; ++k) {
          // Slightly more than tol, with a term that grows with the coordinate, so that rounding
          // cannot leave out a representative that within_tol would still accept.
          const double pad = tol * 1.01 + 1e-9 * (1.0 + std::fabs(p[k]));
          blo[k] = p[k] - pad;
          bhi[k] = p[k] + pad;
        }
        // When the lookup returns false, scan stays true and the loop over all groups below does
        // the work.
        if (cell_items_in_box(reps, blo, bhi, 64, &tried)) {
          scan = false;
          for (int g : tried)
            if (within_tol(org[groups->group_first[g]], p, tol)) {
              found = g;
              break;
            }
        }
      }
      const int ng = (int)groups->group_first.size();
      for (int g = 0; scan && g < ng; ++g)
        if (within_tol(org[groups->group_first[g]], p, tol)) {
          found = g;
          break;
        }
    }
    if (found >= 0) {
      add_to_groups(groups, m, found);
      if (sew_solid_debug)
        progress_info("Vertex %d matched to vertex %d\n", verts[m],
                      verts[groups->group_first[found]]);
      continue;
    }
    const int g = (int)groups->group_first.size();
    // The vertex founds a group and is its representative from now on. Matching is not transitive:
    // with tol 1 and vertices at x = 0, 0.5 and 1.2, the second joins the first, but the third
    // founds its own group although it is 0.7 from the second. That gives group_first {0, 2},
    // vertex_match {-1, 0, -1} and group_count {1, 0}.
    groups->group_first.push_back(m);
    groups->group_count.push_back(0);
    groups->vertex_match[m] = -1;
    if (use_grid) {
      // Filed under the home cell only; reaching across cell sides is the job of the search above,
      // so no vertex is entered twice.
      const int c = grid.cell_of(idx[0], idx[1], idx[2]);
      grid.nodes.push_back(grid_node{m, g, grid.head(c)});
      grid.heads[c] = (int)grid.nodes.size() - 1;
    }
    if (use_cells) add_cell_point(&reps, p, g);
  }
  return (int)groups->group_first.size();
}

int merge_matched_vertices(gco_block* block, std::vector<int>* verts, int initial_len,
                           const vertex_groups& groups) {
  if (!block || !verts) return 0;
  const int n = (int)verts->size();
  const int ng = (int)groups.group_first.size();
  // Groups that do not fit the list, for example because the list changed since match_vertices,
  // are ignored and nothing is merged.
  if ((int)groups.vertex_match.size() != n || (int)groups.group_count.size() != ng) return 0;
  try {
    std::vector<int> merged;
    merged.reserve(initial_len > 0 ? initial_len : 8);
    // The positions matched to each first position, ascending, in place of a scan of the
    // whole list per group.
    const bool indexed = n >= sew_index_min_count;
    std::vector<int> member_start, members;
    if (indexed) {
      // A counting sort: counts are kept one place up and then summed, so the members of first
      // position i are members[member_start[i]] up to, not including, members[member_start[i +
      // 1]]. For vertex_match {-1, 0, -1, 0, 2}, member_start becomes {0, 2, 2, 3, 3, 3} and
      // members {1, 3, 4}.
      member_start.assign((size_t)n + 1, 0);
      for (int l = 0; l < n; ++l)
        if (groups.vertex_match[l] >= 0 && groups.vertex_match[l] < n)
          ++member_start[groups.vertex_match[l] + 1];
      for (int i = 0; i < n; ++i) member_start[i + 1] += member_start[i];
      members.resize(member_start[n]);
      std::vector<int> fill(member_start.begin(), member_start.end() - 1);
      for (int l = 0; l < n; ++l)
        if (groups.vertex_match[l] >= 0 && groups.vertex_match[l] < n)
          members[fill[groups.vertex_match[l]]++] = l;
    }
    for (int g = 0; g < ng; ++g) {
      if (groups.group_count[g] <= 0) continue;
      const int first = groups.group_first[g];
      if (first < 0 || first >= n) continue;
      const int keep = (*verts)[first];
      gco::vertex* kv = vertex_at(block, keep);
      if (!kv) continue;
      // Works on a copy that starts with the kept vertex's own edges, so their order, and with it
      // the order in which the refit takes them, is preserved.
      merged.assign(kv->edgelist, kv->edgelist + (kv->ncurves > 0 ? kv->ncurves : 0));
      const int from = indexed ? member_start[first] : 0;
      const int to = indexed ? member_start[first + 1] : n;
      for (int at = from; at < to; ++at) {
        const int l = indexed ? members[at] : at;
        if (groups.vertex_match[l] != first) continue;
        const int drop = (*verts)[l];
        gco::vertex* dv = vertex_at(block, drop);
        // A repeated id in the list could make the kept vertex its own member; skipping it keeps
        // its slot from being deleted.
        if (!dv || drop == keep) continue;
        for (int j = 0; j < dv->ncurves; ++j) {
          const int x = dv->edgelist[j];
          gco::edge* e = edge_at(block, x);
          bool listed = false;
          for (int y : merged)
            if (y == x) {
              listed = true;
              break;
            }
          if (!listed) {
            merged.push_back(x);
            // Must be tested before the relinking below: afterwards, an edge that ran between the
            // kept and the dropped vertex would look closed too.
            if (is_closed_edge(block, x)) merged.push_back(x);
          }
          // An edge already listed may name the dropped vertex at neither end without being an
          // error: the second entry of a closed edge meets an edge whose two ends were moved at
          // its first entry.
          if (e && e->vertid[0] == drop)
            e->vertid[0] = keep;
          else if (e && e->vertid[1] == drop)
            e->vertid[1] = keep;
          else if (!listed)
            return 1004;
          // A closed edge names the vertex at both ends.
          if (e && e->vertid[1] == drop) e->vertid[1] = keep;
        }
        // Only now, with all its edges naming the kept vertex, can the dropped vertex go; dv is
        // dangling from here on.
        delete_slot(block, drop);
      }
      kv = vertex_at(block, keep);
      // The list must be in place before the refit, which finds its edges through it. The refit's
      // result is not used, so a vertex that cannot be refitted does not stop the merging.
      if (!kv || !set_edge_list(kv, merged)) return 1003;
      refit_vertex_edges(block, keep, 0.001);
    }
    std::vector<int> kept;
    kept.reserve(n);
    for (int id : *verts) {
      gco_slot* s = gco_slot_at(block, id);
      if (s && s->header) kept.push_back(id);
    }
    // From here on the positions stored in groups no longer fit the list; another merge needs a
    // new match_vertices.
    verts->swap(kept);
  } catch (const std::bad_alloc&) {
    return 1003;
  }
  return 0;
}

void extent_curve(const gco_slot* slot, double box[6]) {
  if (!box) return;
  switch (slot ? topo::slot_type(slot) : 0) {
    case GCO_CONIC: extent_conic(slot, box); break;
    case GCO_STRING: extent_string(slot, box); break;
    case GCO_PCURVE: extent_pcurve(slot, box); break;
    // A null slot ends here too. The minimum above the maximum is the sign by which
    // split_edges_at_vertices knows to do without the box test.
    default:
      box[0] = box[1] = box[2] = 1.0;
      box[3] = box[4] = box[5] = -1.0;
      break;
  }
}

int split_edges_at_vertices(gco_block* block, std::vector<int>* open_edges,
                            const std::vector<int>& verts, int* cursor, double tol) {
  if (!block || !open_edges || !cursor) return 0;
  std::vector<face_split> faces;
  // The vertices by cell, for the box test. No step here moves a vertex of the list, so a
  // vertex inside an edge's box lies in a cell that the box meets; the candidates are then
  // taken in list order, as the plain scan takes them.
  const size_t nv = verts.size();
  point_cells cells;
  bool use_cells = nv >= (size_t)sew_index_min_count && nv > 0;
  if (use_cells) {
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0}, chords = 0.0;
    int nchords = 0;
    bool any = false;
    for (int v : verts) {
      const gco::vertex* vx = vertex_at(block, v);
      if (!vx) continue;
      for (int k = 0; k < 3; ++k) {
        if (!any || vx->org[k] < lo[k]) lo[k] = vx->org[k];
        if (!any || vx->org[k] > hi[k]) hi[k] = vx->org[k];
      }
      any = true;
    }
    for (int f : *open_edges) {
      const gco::edge* e = edge_at(block, f);
      const gco::vertex* a = e ? vertex_at(block, e->vertid[0]) : nullptr;
      const gco::vertex* b = e ? vertex_at(block, e->vertid[1]) : nullptr;
      // Closed edges have a chord of 0 and are left out of the mean, as are edges with a missing
      // end vertex, so that they do not pull the cell size down.
      const double d = a && b ? topo::dist3(a->org, b->org) : 0.0;
      if (d > 0.0 && std::isfinite(d)) chords += d, ++nchords;
    }
    const double wide = std::max({hi[0] - lo[0], hi[1] - lo[1], hi[2] - lo[2]});
    // Cells about as long as the mean chord let the box of an ordinary edge meet only a few of
    // them.
    const double size = std::max((nchords > 0 ? chords / nchords : 0.0) + 2.0 * tol, wide * 2e-6);
    use_cells = any && init_point_cells(&cells, lo, hi, size);
    // The item stored is the position in verts, not the vertex id, so the results index verts, org
    // and has_org directly.
    for (size_t q = 0; use_cells && q < nv; ++q)
      if (const gco::vertex* vx = vertex_at(block, verts[q])) add_cell_point(&cells, vx->org, (int)q);
  }
  // The candidates' positions side by side, so that the box test of a far candidate reads
  // no vertex record (a large list's records lie all over memory). A vertex missing now
  // gets no position and goes on to the record's own tests.
  std::vector<double> org;
  std::vector<char> has_org;
  if (use_cells) {
    org.assign(3 * nv, 0.0);
    has_org.assign(nv, 0);
    for (size_t q = 0; q < nv; ++q)
      if (const gco::vertex* vx = vertex_at(block, verts[q])) {
        for (int k = 0; k < 3; ++k) org[3 * q + k] = vx->org[k];
        has_org[q] = 1;
      }
  }
  std::vector<int> near;
  // Runs by index and reads the size afresh each time, because splits append new edges to this
  // list while it is being walked.
  for (size_t i = 0; i < open_edges->size(); ++i) {
    const int f = (*open_edges)[i];
    gco::edge* e = edge_at(block, f);
    if (!e) continue;
    const int c = e->curvid;
    double t0 = 0.0, t1 = 0.0;
    if (get_curve_extents(block, c, &t0, &t1) != 0) return 1005;
    double box[6];
    for (int k = 0; k < 3; ++k) {
      // Starts inverted at the largest doubles because extent_curve widens the box it is given;
      // from zeros, the origin would always be part of it.
      box[k] = 1.7976931348623157e308;
      box[k + 3] = -1.7976931348623157e308;
    }
    extent_curve(gco_slot_at(block, c), box);
    const bool use_box = box[0] <= box[3];
    if (use_box)
      for (int k = 0; k < 3; ++k) {
        box[k] -= tol;
        box[k + 3] += tol;
      }

    bool all = true;
    if (use_cells && use_box) {
      double qlo[3], qhi[3];
      for (int k = 0; k < 3; ++k) {
        // The query box is a touch larger than the test box so that rounding cannot lose a vertex
        // on its border; the exact box test follows for each candidate.
        qlo[k] = box[k] - 1e-9 * (1.0 + std::fabs(box[k]));
        qhi[k] = box[k + 3] + 1e-9 * (1.0 + std::fabs(box[k + 3]));
      }
      // The limit grows with the list, since a long candidate list brings little over a plain
      // scan. A false return falls back to all vertices.
      all = !cell_items_in_box(cells, qlo, qhi, 64 + nv / 8, &near);
    }
    const size_t ncand = all ? nv : near.size();
    for (size_t q = 0; q < ncand; ++q) {
      const size_t at = all ? q : (size_t)near[q];
      if (use_box && !all && has_org[at]) {
        const double* o = &org[3 * at];
        if (o[0] < box[0] || o[0] > box[3] || o[1] < box[1] || o[1] > box[4] || o[2] < box[2] ||
            o[2] > box[5])
          continue;
      }
      const int v = verts[at];
      // Read again for each candidate: a split made for an earlier one may have moved the slots
      // and has changed the edge's end vertex.
      e = edge_at(block, f);
      if (!e) break;
      if (v == e->vertid[0] || v == e->vertid[1]) continue;
      gco::vertex* vx = vertex_at(block, v);
      if (!vx) continue;
      if (use_box) {
        bool outside = false;
        for (int k = 0; k < 3; ++k)
          if (vx->org[k] < box[k] || vx->org[k] > box[k + 3]) outside = true;
        if (outside) continue;
      }
      double P[3], s = 0.0, d = 0.0;
      if (project_point_to_curve(block, c, vx->org, P, &s, &d) != 0) continue;
      const double F = (t1 - t0) * 1e-5;
      // For a range of 0 to 10, s must lie between 0.0001 and 9.9999. Written as a negated
      // conjunction so that a distance or parameter that is not a number is refused as well.
      if (!(d < tol && t0 + F < s && s < t1 - F)) continue;
      gco::vertex* a = vertex_at(block, e->vertid[0]);
      gco::vertex* b = vertex_at(block, e->vertid[1]);
      // The parameter margin says nothing about length, so the foot must also be at least tol from
      // both end vertices; otherwise a piece shorter than the tolerance would arise.
      if ((a && topo::dist3(P, a->org) < tol) || (b && topo::dist3(P, b->org) < tol)) continue;

      // Split f at v.
      int ne = -1, nc = -1;
      if (find_free_slot(block, cursor, &ne) != 0 || find_free_slot(block, cursor, &nc) != 0)
        return 1003;
      // The new edge and the new curve need different slots, so an answer equal to the first is
      // asked for once more.
      if (nc == ne && find_free_slot(block, cursor, &nc) != 0) return 1003;
      if (sew_solid_debug) progress_info("Vertex %d splits edge %d, new edge id %d\n", v, f, ne);
      // The slot search may have grown the block, so e and vx are fetched again before use.
      e = edge_at(block, f);
      vx = vertex_at(block, v);
      if (!e || !vx) return 1006;
      // All faces are checked before the curve is cut, because a refusal after that point would
      // leave the edge's curve and its uses out of step.
      const int rc = plan_face_splits(block, e, f, vx->org, &faces);
      if (rc == 1) continue;  // the slots taken stay empty
      if (rc != 0) return rc;
      if (split_curve(block, c, nc, s) != 0) {
        if (sew_solid_debug) progress_error("Error in sort edge curve processing\n");
        return 1005;
      }
      // The edge now ends at v, so the range is read again for the remaining candidates. If 0 to
      // 10 was cut at 4, a vertex at 7 now belongs to the new edge, which gets its own turn later.
      // The box stays that of the uncut curve, which still encloses the shorter one.
      if (get_curve_extents(block, c, &t0, &t1) != 0) return 1005;
      if (split_edge_keep_vertex(block, f, nc, P, ne, v) != 0) return 1003;
      for (const face_split& fs : faces)
        if (split_face_edge_uv(block, fs.face, fs.domain, fs.list_pos, fs.param, ne) != 0) {
          if (sew_solid_debug) progress_error("Error in sort edge split processing\n");
          return 1007;
        }
      try {
        open_edges->push_back(ne);
      } catch (const std::bad_alloc&) {
        return 1003;
      }
      vx = vertex_at(block, v);
      if (!vx) return 1003;
      std::vector<int> list;
      try {
        // Vertex v was no end of this edge before, so both pieces are added to its list: f now
        // ends there and ne starts there.
        list.assign(vx->edgelist, vx->edgelist + (vx->ncurves > 0 ? vx->ncurves : 0));
        list.push_back(f);
        list.push_back(ne);
      } catch (const std::bad_alloc&) {
        return 1003;
      }
      if (!set_edge_list(vx, list)) return 1003;
    }
  }
  return 0;
}
