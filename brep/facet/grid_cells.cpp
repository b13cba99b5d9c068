/*
 * Turns a face's u and v grid lines into facet points and, for a face whose outer loop lies in one
 * triangle, into a single polygon. evaluate_grid_cells comes first, because the later steps read
 * its node and cell records. add_grid_node_points must run before add_crossing_points, which
 * rejects a node record that has no catid, and both must run before add_boundary_offset_points,
 * which copies the catids of snapped records. New points are appended through push_point after
 * grow_facet_points has made room, so one index is valid in both the store and the output.
 * find_single_facet_face then judges the facet list, and add_single_facet_polygon acts on its
 * answer.
 */
#include "brep/facet/grid_cells.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "brep/check/surface_normal.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

// Two lines each way give at least one cell, so nu - 1 and nv - 1 are positive and cell_index
// cannot return a negative cell. The value lists may be longer than the counts.
bool grid_ok(const ogl_face_data& face) {
  return face.nuvals >= 2 && face.nvvals >= 2 &&
         face.u_values.size() >= (std::size_t)face.nuvals &&
         face.v_values.size() >= (std::size_t)face.nvvals;
}

bool diags() { return brep_options.soldiags != 0; }

// Appends one point to the store and the output (room already made).
int push_point(facet_point_store* store, face_facet_data* out, const double* xyz, double u,
               double v) {
  // The store's count gives the index for both records, and the output's count is overwritten
  // rather than incremented. Nothing here checks room, so callers must run grow_facet_points
  // first.
  const int c = store->npoints;
  for (int k = 0; k < 3; ++k) {
    store->points[(std::size_t)(3 * c + k)] = xyz[k];
    out->points[(std::size_t)(3 * c + k)] = xyz[k];
  }
  out->uv[(std::size_t)(2 * c)] = u;
  out->uv[(std::size_t)(2 * c + 1)] = v;
  store->npoints = c + 1;
  out->npts = c + 1;
  return c;
}

// The cell (0 .. n-2) of x: one less than the first k >= 1 with vals[k] > x.
int cell_index(const double* vals, int n, double x) {
  for (int k = 1; k < n; ++k)
    if (vals[k] > x) return k - 1;
  // An x on or past the last line falls into the last cell: x = 3 in that example gives 2.
  return n - 2;
}

}  // namespace

int evaluate_grid_cells(gco_block* block, const ogl_face_data& face, std::vector<double>* nodes,
                        std::vector<double>* cells) {
  if (!grid_ok(face)) return -1;
  const int nu = face.nuvals, nv = face.nvvals;
  // Kept per thread from face to face; every slot read is written first.
  thread_local std::vector<double> uv, xyz;
  uv.resize((std::size_t)(2 * nu * nv));
  xyz.resize((std::size_t)(3 * nu * nv));
  for (int i = 0; i < nu; ++i)
    for (int j = 0; j < nv; ++j) {
      uv[(std::size_t)(2 * (i * nv + j))] = face.u_values[(std::size_t)i];
      uv[(std::size_t)(2 * (i * nv + j) + 1)] = face.v_values[(std::size_t)j];
    }
  // Nodes are passed in i * nv + j order, so the returned positions line up with the uv pairs
  // without any lookup.
  if (eval_surface_points(block, face.surface, nu * nv, uv.data(), xyz.data()) != 0) {
    progress_error("  Failure to evaluate surface %s %d for facet points\n",
                   translator_identity_record.source_id_label.c_str(), face.surface);
    return -1;
  }
  // Built in lists kept per thread and swapped out whole: the caller's lists are changed
  // only on success, and a caller that gives back the lists of its last face makes no new ones.
  thread_local std::vector<double> nd, cl;
  // After an earlier call's swap this list holds whatever its caller passed in, so it is sized and
  // cleared again here.
  nd.assign((std::size_t)(5 * nu * nv), 0.0);
  for (int n = 0; n < nu * nv; ++n) {
    nd[(std::size_t)(5 * n)] = uv[(std::size_t)(2 * n)];
    nd[(std::size_t)(5 * n + 1)] = uv[(std::size_t)(2 * n + 1)];
    for (int k = 0; k < 3; ++k) nd[(std::size_t)(5 * n + 2 + k)] = xyz[(std::size_t)(3 * n + k)];
  }
  cl.assign((std::size_t)(25 * (nu - 1) * (nv - 1)), 0.0);
  bool warned = false;
  for (int i = 0; i + 1 < nu; ++i)
    for (int j = 0; j + 1 < nv; ++j) {
      double* c = &cl[(std::size_t)(25 * (i * (nv - 1) + j))];
      // The + 2 skips the node's u and v to reach its x, y, z. Nodes stride by nv per u line,
      // while cell records stride by nv - 1.
      const double* p00 = &nd[(std::size_t)(5 * (i * nv + j) + 2)];
      const double* p10 = &nd[(std::size_t)(5 * ((i + 1) * nv + j) + 2)];
      const double* p11 = &nd[(std::size_t)(5 * ((i + 1) * nv + j + 1) + 2)];
      const double* p01 = &nd[(std::size_t)(5 * (i * nv + j + 1) + 2)];
      c[0] = face.u_values[(std::size_t)i];
      c[1] = face.u_values[(std::size_t)i + 1] - c[0];
      c[2] = face.v_values[(std::size_t)j];
      c[3] = face.v_values[(std::size_t)j + 1] - c[2];
      // The edges are stored so that each triangle has one edge along u and one along v. A point
      // is then P00 plus r times the first and s times the second, which is how
      // add_boundary_offset_points places its points.
      for (int k = 0; k < 3; ++k) {
        c[4 + k] = p00[k];
        c[7 + k] = p10[k] - p00[k];
        c[10 + k] = p11[k] - p10[k];
        c[16 + k] = p11[k] - p01[k];
        c[19 + k] = p01[k] - p00[k];
      }
      // Both triangles cross their u edge with their v edge, so their normals agree in side: on a
      // flat unit cell each is (1,0,0) x (0,1,0) = (0,0,1).
      for (int t = 0; t < 2; ++t) {
        double* nrm = c + (t == 0 ? 13 : 22);
        const double* a = c + (t == 0 ? 7 : 16);
        const double* b = c + (t == 0 ? 10 : 19);
        // The cross product has no direction when an edge collapses, for example where a grid line
        // shrinks to a pole, so the surface itself is asked next.
        if (vec_unit_cross_inline(a, b, nrm, 1e-6) == 0) continue;
        const double at[2] = {c[0], c[2]};
        if (eval_surface_normal(block, face.surface, at, nrm) == 0) continue;
        nrm[0] = 1.0;
        nrm[1] = 0.0;
        nrm[2] = 0.0;
        if (!warned) {
          progress_warn("  Warning - facet normal evaluation error on surface %d\n",
                        face.surface);
          progress_warn("        at %f, %f, %f\n", p00[0], p00[1], p00[2]);
          warned = true;
        }
      }
    }
  nodes->swap(nd);
  cells->swap(cl);
  return 0;
}

int init_face_facet_data(face_facet_data* out, int capacity) {
  *out = face_facet_data{};
  // Keeps 3 * capacity, which is computed in int, from overflowing.
  if (capacity < 0 || capacity > INT_MAX / 3) {
    progress_error("Memory allocation error - cannot allocate initial memory");
    progress_error(" for ogl facetted surface points creation\n");
    return -1;
  }
  try {
    out->points.resize((std::size_t)(3 * capacity));
    out->uv.resize((std::size_t)(2 * capacity));
  } catch (const std::bad_alloc&) {
    *out = face_facet_data{};
    progress_error("Memory allocation error - cannot allocate initial memory");
    progress_error(" for ogl facetted surface points creation\n");
    return -1;
  }
  out->point_capacity = capacity;
  out->step = capacity / 4;
  return 0;
}

int grow_facet_points(facet_point_store* store, face_facet_data* out, int extra) {
  const int count = store->npoints;
  // The smaller capacity counts, since each point is written to both records.
  const int have = std::min(store->point_capacity, out->point_capacity);
  if (extra < 0) extra = 0;
  if ((long long)have >= (long long)count + extra) return 0;
  // An extra below the step is covered by the step alone. With count 90, capacity 100 and step 25,
  // an extra of 20 gives 125, while an extra of 40 gives 100 + 25 + 40 = 165.
  const long long cap = (long long)std::max(count, have) + store->step +
                        (extra >= store->step ? extra : 0);
  bool ok = cap <= INT_MAX / 3;
  if (ok) {
    try {
      store->points.resize((std::size_t)(3 * cap));
      out->points.resize((std::size_t)(3 * cap));
      out->uv.resize((std::size_t)(2 * cap));
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    progress_error("Memory allocation error - cannot allocate additional memory");
    progress_error(" for ogl facetted surface points creation\n");
    return -1;
  }
  // Set only after all three resizes succeed, so a failed allocation leaves the old capacities in
  // force.
  store->point_capacity = (int)cap;
  out->point_capacity = (int)cap;
  return 0;
}

int add_grid_node_points(const ogl_face_data& face, std::vector<grid_intersection>* records,
                         std::vector<int>* node_state, facet_point_store* store,
                         face_facet_data* out, const std::vector<double>& nodes) {
  if (!grid_ok(face)) return -1;
  const int nn = face.nuvals * face.nvvals;
  if (node_state->size() < (std::size_t)(2 * nn) || nodes.size() < (std::size_t)(5 * nn))
    return -1;
  // Room for every node is an upper bound, since nodes outside the face get no point.
  if (grow_facet_points(store, out, nn) != 0) return -1;
  if (diags()) progress_info("Grid starting catid after %d ", store->npoints);
  for (int n = 0; n < nn; ++n) {
    // -2 marks a node outside the face, -1 one inside it, and 0 or more is the index of the
    // boundary record at the node.
    const int st = (*node_state)[(std::size_t)(2 * n)];
    if (st == -2) continue;
    if (st >= (int)records->size() || st < -2) return -1;
    const double* nd = &nodes[(std::size_t)(5 * n)];
    const int id = push_point(store, out, nd + 2, nd[0], nd[1]);
    (*node_state)[(std::size_t)(2 * n + 1)] = id;
    // The boundary record shares the node's point, so boundary and grid meet without a duplicate.
    if (st >= 0) (*records)[(std::size_t)st].catid = id;
  }
  if (diags()) progress_info("     ending catid %d\n", store->npoints);
  return 0;
}

int add_crossing_points(const ogl_face_data& face, const std::vector<double>& nodes,
                        std::vector<grid_intersection>* records, facet_point_store* store,
                        face_facet_data* out) {
  if (!grid_ok(face)) return -1;
  const int nu = face.nuvals, nv = face.nvvals;
  if (nodes.size() < (std::size_t)(5 * nu * nv)) return -1;
  if (grow_facet_points(store, out, (int)records->size()) != 0) return -1;
  const double* U = face.u_values.data();
  const double* V = face.v_values.data();
  for (grid_intersection& r : *records) {
    if (r.num < 0) {
      if (r.catid < 0) {
        progress_error("Error in generating intersection facet points\n");
        return -1;
      }
      continue;
    }
    if (r.catid >= 0) continue;
    int i, j, t;
    // With nv = 4, number 17 gives i = 1, j = 1, t = 2: the diagonal from node (1,1) to node
    // (2,2). Type 0 runs along a u line to (i, j+1), and type 1 along a v line to (i+1, j).
    decode_grid_num(r.num, nv, &i, &j, &t);
    const int i1 = t == 0 ? i : i + 1, j1 = t == 1 ? j : j + 1;
    // Also rejects a feature that starts on the last line and so has no far node.
    if (i < 0 || j < 0 || i1 >= nu || j1 >= nv) {
      progress_error("Error in generating intersection facet points\n");
      return -1;
    }
    // A u line is measured by v, the other two by u. The record's own u and v are used rather than
    // line_frac, which order_snapped_intersections may shift to separate coincident records.
    const double f = t == 0 ? (r.v - V[j]) / (V[j1] - V[j]) : (r.u - U[i]) / (U[i1] - U[i]);
    const double* a = &nodes[(std::size_t)(5 * (i * nv + j))];
    const double* b = &nodes[(std::size_t)(5 * (i1 * nv + j1))];
    double p[5];
    // Interpolating x, y, z as well puts the point on the straight triangle edge, not on the
    // curved surface, so the triangles on both sides of that edge stay flat.
    for (int k = 0; k < 5; ++k) p[k] = a[k] + f * (b[k] - a[k]);
    r.catid = push_point(store, out, p + 2, p[0], p[1]);
  }
  return 0;
}

int add_boundary_offset_points(const ogl_face_data& face,
                               const std::vector<grid_intersection>& records, int n_snapped,
                               const double* uv, int count, const std::vector<double>& cells,
                               boundary_point_lists* lists, facet_point_store* store,
                               face_facet_data* out) {
  if (!grid_ok(face) || count < 0 || n_snapped < 0 || n_snapped > (int)records.size())
    return -1;
  const int nu = face.nuvals, nv = face.nvvals;
  if (cells.size() < (std::size_t)(25 * (nu - 1) * (nv - 1))) return -1;
  if (grow_facet_points(store, out, count) != 0) return -1;
  if (diags()) {
    progress_info("Offset points catia ids and facet within grid\n");
    progress_info("triangular facets\n");
  }
  // Maps a boundary point to its snapped record, whose seg is the point's index. If two records
  // name one point, the later one wins.
  std::vector<int> snapped((std::size_t)count, -1);
  for (int r = 0; r < n_snapped; ++r) {
    const int s = records[(std::size_t)r].seg;
    if (s >= 0 && s < count) snapped[(std::size_t)s] = r;
  }
  boundary_point_lists l;
  l.catid.assign((std::size_t)count, -1);
  l.facet.assign((std::size_t)count, 0);
  for (int p = 0; p < count; ++p) {
    const double u = uv[2 * p], v = uv[2 * p + 1];
    const int r = snapped[(std::size_t)p];
    if (r >= 0) {
      l.catid[(std::size_t)p] = records[(std::size_t)r].catid;
      // The extra -1 keeps number 0 distinct from facet 0: number 0 becomes -1 and 17 becomes -18.
      // The sign is dropped, so node -12 and u line feature 12 both become -13.
      l.facet[(std::size_t)p] = -std::abs(records[(std::size_t)r].num) - 1;
      continue;
    }
    const int i = cell_index(face.u_values.data(), nu, u);
    const int j = cell_index(face.v_values.data(), nv, v);
    const double* c = &cells[(std::size_t)(25 * (i * (nv - 1) + j))];
    // A cell of zero width gives fraction 0 instead of a division by zero.
    const double rr = c[1] != 0.0 ? (u - c[0]) / c[1] : 0.0;
    const double ss = c[3] != 0.0 ? (v - c[2]) / c[3] : 0.0;
    // A point exactly on the diagonal goes to triangle 0.
    const int t = ss > rr ? 1 : 0;
    double x[3];
    for (int k = 0; k < 3; ++k)
      x[k] = t == 0 ? c[4 + k] + rr * c[7 + k] + ss * c[10 + k]
                    : c[4 + k] + rr * c[16 + k] + ss * c[19 + k];
    l.catid[(std::size_t)p] = push_point(store, out, x, u, v);
    // With nv = 4, triangle 1 of cell (1,2) is 2 * (4 + 2) + 1 = 13. The stride here is nv, unlike
    // the cell record's.
    l.facet[(std::size_t)p] = 2 * (i * nv + j) + t;
    if (diags())
      progress_info("uvoff %f %f, catid %d facet %d\n", u, v, l.catid[(std::size_t)p],
                    l.facet[(std::size_t)p]);
  }
  l.single_facet = 0;
  *lists = std::move(l);
  return 0;
}

void check_points_on_facet_sides(const boundary_point_lists& lists, int first, int end,
                                 int facet, int nv, int* answer) {
  const int n = facet / 2, i = n / nv, j = n % nv;
  int sides[3];
  // An even facet is bounded by v line j and u line i+1, an odd one by u line i and v line j+1,
  // and both by the diagonal. With nv = 4, facet 12 has sides 19, 30 and 20, and facet 13 has 18,
  // 22 and 20.
  if (facet % 2 == 0) {
    sides[0] = (i * nv + j) * 3 + 1;
    sides[1] = ((i + 1) * nv + j) * 3;
  } else {
    sides[0] = (i * nv + j) * 3;
    sides[1] = (i * nv + j + 1) * 3 + 1;
  }
  sides[2] = (i * nv + j) * 3 + 2;
  for (int p = first; p < end; ++p) {
    const int e = lists.facet[(std::size_t)p];
    // Points with a facet number were already compared by the caller. The answer is only ever
    // cleared here, so it must be set beforehand.
    if (e >= 0) continue;
    const int num = -e - 1;
    if (num != sides[0] && num != sides[1] && num != sides[2]) {
      *answer = 0;
      return;
    }
  }
}

void find_single_facet_face(boundary_point_lists* lists, const int* flags, int count, int nv) {
  lists->single_facet = 0;
  const int n = std::min(count, (int)lists->facet.size());
  int loop = 0;
  for (int f = 0; f < n; ++loop) {
    int e = f + 1;
    while (e < n && flags[e] >= 0) ++e;
    // The first point with a facet number fixes the triangle, and the others must match it. A loop
    // lying wholly on grid features fixes none and does not qualify.
    int fac = -1, on_features = 0;
    bool same = true;
    for (int p = f; p < e; ++p) {
      const int x = lists->facet[(std::size_t)p];
      if (x < 0) {
        ++on_features;
      } else if (fac < 0) {
        fac = x;
      } else if (x != fac) {
        same = false;
      }
    }
    int ok = same && fac >= 0 ? 1 : 0;
    if (ok && on_features > 0) check_points_on_facet_sides(*lists, f, e, fac, nv, &ok);
    if (ok) {
      lists->single_facet = loop == 0 ? 1 : 2;
      return;
    }
    f = e;
  }
}

int add_single_facet_polygon(const boundary_point_lists& lists, const int* flags, int count,
                             const ogl_face_data& face, int orientation_sign,
                             const std::vector<double>& cells, facet_point_store* store) {
  // Room is made before the answer is looked at, so a failure to grow is reported even when no
  // polygon is stored.
  if (grow_facet_polygons(store, 1) != 0) return -1;
  if (lists.single_facet != 1) return 0;
  const int nv = face.nvvals;
  const int n = std::min(count, (int)std::min(lists.facet.size(), lists.catid.size()));
  int fn = -1;
  // With answer 1 the outer loop comes first and holds a numbered point, so the first number found
  // is that loop's triangle.
  for (int p = 0; p < n && fn < 0; ++p)
    if (lists.facet[(std::size_t)p] >= 0) fn = lists.facet[(std::size_t)p];
  if (fn < 0 || nv < 2) return -1;
  // Converts from the facet stride nv to the record stride nv - 1: with nv = 4, facet 13 is cell
  // 6, or (1,2), whose record starts at 25 * (3 + 2) = 125.
  const int cell = fn / 2, ci = cell / nv, cj = cell % nv;
  const std::size_t at = (std::size_t)(25 * (ci * (nv - 1) + cj));
  // A column of nv - 1 names no cell, and its offset would land on the next row's first record.
  if (cj >= nv - 1 || at + 25 > cells.size()) return -1;
  facet_polygon poly;
  const double* nrm = &cells[at + (fn % 2 == 1 ? 22 : 13)];
  for (int k = 0; k < 3; ++k) poly.normal[k] = orientation_sign < 0 ? -nrm[k] : nrm[k];
  for (int f = 0; f < n;) {
    int e = f + 1;
    while (e < n && flags[e] >= 0) ++e;
    // Each loop is stored as its point count followed by its catids.
    poly.loops.push_back(e - f);
    const std::size_t start = poly.loops.size();
    for (int p = f; p < e; ++p) poly.loops.push_back(lists.catid[(std::size_t)p]);
    // The count and the first point stay in place: 3, 7, 8, 9 becomes 3, 7, 9, 8.
    if (orientation_sign < 0) std::reverse(poly.loops.begin() + (long)start + 1, poly.loops.end());
    ++poly.nloops;
    f = e;
  }
  if (store->polygons.size() <= (std::size_t)store->npolygons)
    store->polygons.resize((std::size_t)store->npolygons + 1);
  store->polygons[(std::size_t)store->npolygons] = std::move(poly);
  ++store->npolygons;
  return 0;
}
