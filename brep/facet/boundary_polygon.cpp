// Face boundary polygon in parameter space.
#include "brep/facet/boundary_polygon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <new>
#include <utility>

#include "brep/facet/overlapping_boundaries.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

int edge_point_count(const ogl_edge_data& e) { return e.npts2 > 0 ? e.npts2 : e.npts; }

// Loop ranges [first, end) of the polygon from its flags.
void loop_ranges(const boundary_polygon& p, std::vector<int>* first, std::vector<int>* end) {
  first->clear();
  end->clear();
  for (int i = 0; i < p.npoints; ++i)
    if (i == 0 || p.flags[(std::size_t)i] < 0) {
      // A new loop start also closes the loop before it; the last loop is closed after the scan.
      if (!first->empty()) end->push_back(i);
      first->push_back(i);
    }
  if (!first->empty()) end->push_back(p.npoints);
}

// Positions [k0, k1) of the edge starts of every loop (a loop's first entry is negative,
// or position 0).
void loop_edge_ranges(const boundary_polygon& p, std::vector<int>* k0, std::vector<int>* k1) {
  k0->clear();
  k1->clear();
  // Position 0 needs its own test because a start of 0 cannot carry a minus sign.
  for (int k = 0; k < p.nedges; ++k)
    if (k == 0 || p.edge_starts[(std::size_t)k] < 0) {
      if (!k0->empty()) k1->push_back(k);
      k0->push_back(k);
    }
  if (!k0->empty()) k1->push_back(p.nedges);
}

}  // namespace

// Resolves the face's edge uses into four parallel arrays: edge index, offset of the face's uv
// copy, direction and first point to read. Directions come from the edge end parameters first and
// are then corrected by chaining the point ids within each loop. *order is written only on
// success.
int order_face_edges(const ogl_face_data& face, int face_index,
                     const std::vector<ogl_edge_data>& edges, face_edge_order* order) {
  int count = 0;
  for (int n : face.edges_per_loop) count += n;
  if (count < 0 || (std::size_t)(2 * count) > face.edge_list.size()) {
    progress_error("Sorting error - face data %d incorrectly", face_index);
    progress_error(" aligned with edges %d\n", -1);
    return -1;
  }
  face_edge_order o;
  o.edge.reserve((std::size_t)count);
  o.offset.reserve((std::size_t)count);
  o.dir.reserve((std::size_t)count);
  o.start.reserve((std::size_t)count);
  for (int k = 0; k < count; ++k) {
    // Edge indices sit in the second half of edge_list: with 4 edge uses, use 1 is read from entry
    // 5.
    const int e = face.edge_list[(std::size_t)(count + k)];
    int side = -1;
    if (e >= 0 && (std::size_t)e < edges.size()) {
      const ogl_edge_data& ed = edges[(std::size_t)e];
      if (ed.face_index[0] == face_index && ed.face_index[1] == face_index) {
        // A seam used twice by the face: each use reads its own copy, by its place in the
        // face's use list, else the second appearance the second copy.
        if (ed.position[1] == k && ed.position[0] != k) side = 1;
        else if (ed.position[0] == k) side = 0;
        else side = std::count(o.edge.begin(), o.edge.end(), e) > 0 ? 1 : 0;
      } else if (ed.face_index[0] == face_index) {
        side = 0;
      } else if (ed.face_index[1] == face_index) {
        side = 1;
      }
      // uv holds the copy of side 0 followed by that of side 1, two values per point. An edge of 5
      // points therefore needs 10 values for side 0 and 20 for side 1, whose copy starts at offset
      // 10.
      const std::size_t n = (std::size_t)std::max(0, edge_point_count(ed));
      // The face's copy must exist in full.
      if (side >= 0 && (n == 0 || ed.point_ids.size() < n || ed.uv.size() < 2 * n * (std::size_t)(side + 1)))
        side = -1;
    }
    if (side < 0) {
      progress_error("Sorting error - face data %d incorrectly", face_index);
      progress_error(" aligned with edges %d\n", e);
      return -1;
    }
    const ogl_edge_data& ed = edges[(std::size_t)e];
    o.edge.push_back(e);
    o.offset.push_back(side * 2 * edge_point_count(ed));
    // A first guess taken from the parameter values at the two ends; equal values count as
    // reversed. The chaining below may overrule it.
    o.dir.push_back(ed.end_params[2 * side + 1] > ed.end_params[2 * side] ? 1 : -1);
  }
  int k0 = 0;
  for (int n : face.edges_per_loop) {
    // In a closed loop of two edges both vertices are shared, so ids cannot tell which way an edge
    // runs. Loops of one or two edges keep the direction taken from their parameters.
    if (n >= 3) {
      // The first edge keeps its own direction unless its successor says otherwise, so a
      // closed first edge (one vertex at both ends) is not turned.
      int dir_a = o.dir[(std::size_t)k0];
      bool ok = true;
      for (int i = 0; i + 1 < n && ok; ++i) {
        const int a = k0 + i, b = a + 1;
        // The first pair may still turn its first edge, so nothing is demanded of it. From the
        // second pair on, dir_a was settled by the pair before, and a different answer means the
        // edges do not form one chain.
        const int was = i == 0 ? -1 : dir_a;
        int dir_b = 0;
        if (chain_edge_directions(edges, o.edge[(std::size_t)a], o.edge[(std::size_t)b], &dir_a,
                                  &dir_b) != 0 ||
            (was >= 0 && dir_a != was)) {
          ok = false;
          break;
        }
        // A closed edge has one id at both ends, so the ids cannot tell its direction.
        const ogl_edge_data& eb = edges[(std::size_t)o.edge[(std::size_t)b]];
        if (eb.point_ids.front() == eb.point_ids[(std::size_t)edge_point_count(eb) - 1])
          dir_b = o.dir[(std::size_t)b];
        if (i == 0 && dir_a != o.dir[(std::size_t)a]) {
          progress_error("it discrepancy curve %d face %d\n", edges[(std::size_t)o.edge[(std::size_t)a]].curve,
                         face_index);
          o.dir[(std::size_t)a] = dir_a;
        }
        if (dir_b != o.dir[(std::size_t)b]) {
          progress_error("it discrepancy curve %d face %d\n", edges[(std::size_t)o.edge[(std::size_t)b]].curve,
                         face_index);
          o.dir[(std::size_t)b] = dir_b;
        }
        dir_a = dir_b;
      }
      if (!ok) {
        progress_error("  Error on boundary of surface with gco id %d ", face.surface);
        progress_error(" - constituent edges non-continuous\n");
        return -1;
      }
    }
    k0 += n;
  }
  // A reversed edge is read from its last point down, so point j of the use is always start + dir
  // * j.
  for (int k = 0; k < count; ++k)
    o.start.push_back(o.dir[(std::size_t)k] < 0 ? edge_point_count(edges[(std::size_t)o.edge[(std::size_t)k]]) - 1
                                                : 0);
  *order = std::move(o);
  return 0;
}

// Turns ordered edges into one point list per loop, leaving out interior points of iso-parameter
// edges and the doubled points where edges meet. The area is summed from all edge points before
// any are left out, so thinning does not change it.
void collect_boundary_points(const ogl_face_data& face, const std::vector<ogl_edge_data>& edges,
                             const face_edge_order& order, boundary_polygon* poly) {
  const bool ugrid = face.nuvals > 1 && (int)face.u_values.size() >= face.nuvals;
  const bool vgrid = face.nvvals > 1 && (int)face.v_values.size() >= face.nvvals;
  const double uext = ugrid ? face.u_values[(std::size_t)face.nuvals - 1] - face.u_values[0] : 1.0;
  const double vext = vgrid ? face.v_values[(std::size_t)face.nvvals - 1] - face.v_values[0] : 1.0;
  const double b = ugrid ? 0.1 * uext : 0.1;
  const double c = vgrid ? 0.1 * vext : 0.1;
  // Tolerances scale with the grid range: u values from 0 to 4 give ut = 4e-6 for calling an edge
  // constant in u and b = 0.4 for calling two points the same joint. Without a grid a range of 1
  // is assumed.
  const double ut = 1e-6 * std::fabs(uext), vt = 1e-6 * std::fabs(vext);
  const bool plane = face.surface_type == 22;

  int total = 0;
  for (int e : order.edge) total += edge_point_count(edges[(std::size_t)e]);
  boundary_polygon p;
  // The arrays are sized for the case where no point is dropped and stay longer than the polygon.
  // Only the first npoints entries count, so loops must not run to size().
  p.points.assign((std::size_t)(4 * total + 4), 0.0);
  p.flags.assign((std::size_t)(total + 1), 0);
  p.ids.assign((std::size_t)(3 * total + 1), 0);
  p.edge_starts.assign(order.edge.size(), 0);
  p.nedges = (int)order.edge.size();
  p.nloops = (int)face.edges_per_loop.size();

  auto push = [&](double u, double v, int id) {
    p.points[(std::size_t)(2 * p.npoints)] = u;
    p.points[(std::size_t)(2 * p.npoints + 1)] = v;
    p.flags[(std::size_t)p.npoints] = 1;
    p.ids[(std::size_t)p.npoints] = id;
    ++p.npoints;
  };

  int k = 0;
  for (int nl : face.edges_per_loop) {
    const int loop_first = p.npoints;
    int prev_kind = 0;  // 1 constant-u, 2 constant-v
    double last_u = 0.0, last_v = 0.0, first_u = 0.0, first_v = 0.0;
    bool have_any = false;
    for (int i = 0; i < nl; ++i, ++k) {
      const ogl_edge_data& ed = edges[(std::size_t)order.edge[(std::size_t)k]];
      const int n = edge_point_count(ed);
      const int off = order.offset[(std::size_t)k], dir = order.dir[(std::size_t)k];
      const int s = order.start[(std::size_t)k];
      auto uv = [&](int j, double* u, double* v, int* id) {
        const int idx = s + dir * j;
        *u = ed.uv[(std::size_t)(off + 2 * idx)];
        *v = ed.uv[(std::size_t)(off + 2 * idx + 1)];
        *id = ed.point_ids[(std::size_t)idx];
      };
      double u0 = 0.0, v0 = 0.0;
      int id0 = 0;
      uv(0, &u0, &v0, &id0);
      bool cu = true, cv = true;
      for (int j = 0; j < n; ++j) {
        double u = 0.0, v = 0.0;
        int id = 0;
        uv(j, &u, &v, &id);
        if (std::fabs(u - u0) > ut) cu = false;
        if (std::fabs(v - v0) > vt) cv = false;
        // Sums twice the signed area, negative for a counterclockwise loop: the unit square (0,0),
        // (1,0), (1,1), (0,1) gives 0 + 0 + (0 - 1) * (1 + 1) = -2. The steps between edges are
        // included, and the closing step is added after the loop's last edge.
        if (have_any) p.area += (u - last_u) * (v + last_v);
        else first_u = u, first_v = v, have_any = true;
        last_u = u, last_v = v;
      }
      // An edge that stays at one uv point is constant in both directions and gets kind 0, so it
      // keeps all its points.
      const int kind = (cu && cv) ? 0 : cu ? 1 : cv ? 2 : 0;
      bool replace = false;
      // Decides whether this edge's first point stands for the previous edge's last one. After a
      // constant-u edge u must agree to 1e-4 of the range while v may differ by a tenth; after a
      // constant-v edge it is the other way round. A larger gap, such as a jump of a whole period
      // in u, keeps both points and so leaves a segment across it.
      if (i > 0 && p.npoints > loop_first) {
        const double du = std::fabs(u0 - p.points[(std::size_t)(2 * p.npoints - 2)]);
        const double dv = std::fabs(v0 - p.points[(std::size_t)(2 * p.npoints - 1)]);
        if (plane) replace = true;
        else if (prev_kind == 1) replace = du < 1e-4 * std::fabs(uext) && dv < c;
        else if (prev_kind == 2) replace = du < b && dv < 1e-4 * std::fabs(vext);
        else replace = du < b && dv < c;
      }
      if (replace) --p.npoints;
      // The start is taken after the possible step back, so a replaced joint belongs to the new
      // edge. The minus sign marks a loop's first entry for loop_edge_ranges.
      p.edge_starts[(std::size_t)k] = i == 0 ? -p.npoints : p.npoints;
      for (int j = 0; j < n; ++j) {
        // A constant-u or constant-v edge is straight in uv, so its two ends describe it
        // completely.
        if (kind != 0 && j != 0 && j != n - 1) continue;
        double u = 0.0, v = 0.0;
        int id = 0;
        uv(j, &u, &v, &id);
        push(u, v, id);
      }
      prev_kind = kind;
    }
    if (have_any) p.area += (first_u - last_u) * (first_v + last_v);
    // A loop closes implicitly from its last point to its first, so a last point that has come
    // back to the first is dropped. One that ends elsewhere stays.
    if (p.npoints - loop_first > 1) {
      const double du = std::fabs(p.points[(std::size_t)(2 * p.npoints - 2)] - p.points[(std::size_t)(2 * loop_first)]);
      const double dv = std::fabs(p.points[(std::size_t)(2 * p.npoints - 1)] - p.points[(std::size_t)(2 * loop_first + 1)]);
      if (du < b && dv < c) --p.npoints;
    }
    if (p.npoints > loop_first) p.flags[(std::size_t)loop_first] = -1;
  }
  *poly = std::move(p);
}

int build_boundary_polygon(const ogl_face_data& face, int face_index,
                           const std::vector<ogl_edge_data>& edges, boundary_polygon* poly) {
  face_edge_order order;
  if (order_face_edges(face, face_index, edges, &order) != 0) return -1;
  collect_boundary_points(face, edges, order, poly);
  return 0;
}

// Intersects the infinite lines through the two segments, so *ta and *tb may fall outside 0..1.
// For (0,0)-(2,0) and (1,-1)-(1,1), d = 4 and both parameters are 0.5, with the crossing at (1,0).
// When 0 is returned the outputs are untouched.
int intersect_uv_lines(const double a0[2], const double a1[2], const double b0[2],
                       const double b1[2], double* ta, double* tb, double cross[2]) {
  const double ax = a1[0] - a0[0], ay = a1[1] - a0[1];
  const double bx = b1[0] - b0[0], by = b1[1] - b0[1];
  const double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (la < 1e-5 || lb < 1e-5) return 0;
  const double d = ax * by - ay * bx;
  // d equals la * lb times the sine of the angle between the lines, so this refuses directions
  // less than about 0.001 radian apart, where the division would be ill-conditioned.
  if (std::fabs(d) < 0.001 * la * lb) return 0;
  const double wx = b0[0] - a0[0], wy = b0[1] - a0[1];
  *ta = (wx * by - wy * bx) / d;
  *tb = (wx * ay - wy * ax) / d;
  cross[0] = a0[0] + *ta * ax;
  cross[1] = a0[1] + *ta * ay;
  return 1;
}

// Cuts off one self-crossing at a time and starts again, since each cut shifts the points and edge
// starts the ranges were built from. When face is given, its edge lists shrink along with the
// polygon's; face may be null.
void remove_boundary_self_intersections(boundary_polygon* poly, ogl_face_data* face) {
  boundary_polygon& p = *poly;
  int count = (int)p.edge_starts.size();
  p.nedges = std::min(p.nedges, count);
  bool again = true;
  // The cap ends the loop even if cuts kept producing new crossings.
  int guard = 0;
  while (again && guard++ < 100000) {
    again = false;
    std::vector<int> lf, le;
    loop_ranges(p, &lf, &le);
    for (std::size_t l = 0; l < lf.size() && !again; ++l) {
      const int S = lf[l], N = le[l] - lf[l];
      if (N < 4) continue;
      int sf = 0, se = 0;
      if (find_loop_self_crossing_indexed(&p.points[(std::size_t)(2 * S)], N, &sf, &se) == 0) continue;
      const int f = S + sf, e = S + se;
      // The indices returned are relative to the loop, so the segment after its last point wraps
      // to S and not into the next loop.
      const int f1 = S + (sf + 1) % N, e1 = S + (se + 1) % N;
      double ta = 0.0, tb = 0.0, x[2] = {0.0, 0.0};
      const double* P = p.points.data();
      // Nearly parallel or very short segments have no usable crossing, so the midpoint of the
      // shorter one is taken instead.
      if (!intersect_uv_lines(P + 2 * f, P + 2 * f1, P + 2 * e, P + 2 * e1, &ta, &tb, x)) {
        const double lf2 = std::hypot(P[2 * f1] - P[2 * f], P[2 * f1 + 1] - P[2 * f + 1]);
        const double le2 = std::hypot(P[2 * e1] - P[2 * e], P[2 * e1 + 1] - P[2 * e + 1]);
        const int a = lf2 <= le2 ? f : e, a1 = lf2 <= le2 ? f1 : e1;
        x[0] = 0.5 * (P[2 * a] + P[2 * a1]);
        x[1] = 0.5 * (P[2 * a + 1] + P[2 * a1 + 1]);
      }
      // Point f+1 takes the crossing; points f+2 .. e go.
      p.points[(std::size_t)(2 * (f + 1))] = x[0];
      p.points[(std::size_t)(2 * (f + 1) + 1)] = x[1];
      // With f = 2 and e = 5, point 3 takes the crossing, points 4 and 5 go, and old point 6
      // becomes point 4, so removed is 2. With nothing to remove only the point has moved, and the
      // search goes on with the next loop.
      const int removed = e - (f + 1);
      if (removed <= 0) continue;
      // The run from f+1 on lies on the edge that held point e: keep that edge's entry,
      // drop the others that started within f+1 .. e.
      std::vector<int> ek0, ek1;
      loop_edge_ranges(p, &ek0, &ek1);
      std::vector<int> drop;
      int keep = -1;
      for (int k = 0; k < p.nedges; ++k) {
        const int s = std::abs(p.edge_starts[(std::size_t)k]);
        if (s >= f + 1 && s <= e && s >= S && s < S + N) {
          // The edge with the highest start in the range is the one that holds point e. With
          // starts 3, 4 and 5 in the range f+1 = 3 to e = 5, the first two are dropped and the
          // third moves to 3.
          if (keep < 0 || s > std::abs(p.edge_starts[(std::size_t)keep])) {
            if (keep >= 0) drop.push_back(keep);
            keep = k;
          } else {
            drop.push_back(k);
          }
        }
      }
      if (keep >= 0) {
        const int sign = p.edge_starts[(std::size_t)keep] < 0 ? -1 : 1;
        p.edge_starts[(std::size_t)keep] = sign * (f + 1);
      }
      // Only starts beyond e move down. The kept edge was already set to f+1, which is not above
      // e, so it is not shifted a second time.
      for (int k = 0; k < p.nedges; ++k) {
        const int s = std::abs(p.edge_starts[(std::size_t)k]);
        if (s > e) p.edge_starts[(std::size_t)k] = (p.edge_starts[(std::size_t)k] < 0 ? -1 : 1) * (s - removed);
      }
      for (int i = e + 1; i < p.npoints; ++i) {
        p.points[(std::size_t)(2 * (i - removed))] = p.points[(std::size_t)(2 * i)];
        p.points[(std::size_t)(2 * (i - removed) + 1)] = p.points[(std::size_t)(2 * i + 1)];
        p.flags[(std::size_t)(i - removed)] = p.flags[(std::size_t)i];
        p.ids[(std::size_t)(i - removed)] = p.ids[(std::size_t)i];
      }
      p.npoints -= removed;
      std::sort(drop.begin(), drop.end());
      // Goes from the highest index down, so an erase does not change the indices still to be
      // dropped.
      for (auto it = drop.rbegin(); it != drop.rend(); ++it) {
        const int k = *it;
        // Taken anew for each dropped edge, because every drop shortens both halves of edge_list
        // by one.
        const int K = face ? (int)(face->edge_list.size() / 2) : 0;
        if (face && k < K) {
          // The entry in the second half goes first; erasing entry k first would shift it down by
          // one.
          face->edge_list.erase(face->edge_list.begin() + (K + k));
          face->edge_list.erase(face->edge_list.begin() + k);
          // Which loop held it: count entries.
          int acc = 0;
          for (int& n : face->edges_per_loop) {
            if (k < acc + n) {
              --n;
              break;
            }
            acc += n;
          }
        }
        p.edge_starts.erase(p.edge_starts.begin() + k);
        --p.nedges;
      }
      again = true;
    }
  }
}

// Reverses each loop about its first point, which stays in place, and recomputes where each edge's
// run begins. Edges keep their index k, so that they still match the face's edge list.
void reverse_boundary_loops(boundary_polygon* poly) {
  boundary_polygon& p = *poly;
  std::vector<int> lf, le, ek0, ek1;
  loop_ranges(p, &lf, &le);
  loop_edge_ranges(p, &ek0, &ek1);
  // New starts first, from the old point order: edge k's run ran from its start s_k up to
  // the next start e_k (the loop's end for the last run); reversed, it begins at the
  // image of e_k.
  std::vector<int> fresh(p.edge_starts);
  for (std::size_t l = 0; l < ek0.size(); ++l) {
    const int k0 = ek0[l], k1 = ek1[l];
    const int s0 = std::abs(p.edge_starts[(std::size_t)k0]);
    int S = -1, N = 0;
    for (std::size_t m = 0; m < lf.size(); ++m)
      if (s0 >= lf[m] && s0 < le[m]) S = lf[m], N = le[m] - lf[m];
    if (S < 0) continue;
    for (int k = k0; k < k1; ++k) {
      const int s = std::abs(p.edge_starts[(std::size_t)k]);
      int next = S + N;
      for (int j = k0; j < k1; ++j) {
        const int t = std::abs(p.edge_starts[(std::size_t)j]);
        if (t > s && t < next) next = t;
      }
      // Point S + j moves to S + N - j, which sends next to 2S + N - next. With S = 0, N = 6 and
      // starts 0, 2, 4 the new starts are 4, 2 and 0, the first one stored as -4. Starts may thus
      // fall with k afterwards, and the minus sign marks the loop's first edge, not its lowest
      // start.
      const int img = next == S + N ? S : 2 * S + N - next;
      fresh[(std::size_t)k] = k == k0 ? -img : img;
    }
  }
  for (std::size_t m = 0; m < lf.size(); ++m) {
    const int S = lf[m], N = le[m] - lf[m];
    // Starting at 1 leaves the loop's first point and its -1 flag where loop_ranges expects them.
    for (int i = 1, j = N - 1; i < j; ++i, --j) {
      std::swap(p.points[(std::size_t)(2 * (S + i))], p.points[(std::size_t)(2 * (S + j))]);
      std::swap(p.points[(std::size_t)(2 * (S + i) + 1)], p.points[(std::size_t)(2 * (S + j) + 1)]);
      std::swap(p.ids[(std::size_t)(S + i)], p.ids[(std::size_t)(S + j)]);
      std::swap(p.flags[(std::size_t)(S + i)], p.flags[(std::size_t)(S + j)]);
    }
  }
  p.edge_starts = std::move(fresh);
}

int orient_boundary_polygon(boundary_polygon* poly) {
  // A positive area means clockwise in uv overall, all loops being summed, so every loop is
  // reversed together and their relative sense is kept. A zero area counts as already oriented.
  if (poly->area > 0.0) {
    reverse_boundary_loops(poly);
    poly->area = -poly->area;
    return -1;
  }
  return 1;
}

// Runs the refinement with ids that continue after the largest one in the polygon: if that is 41,
// new points are numbered from 42. The store starts at npoints = next because the refinement takes
// each new id from npoints.
int refine_boundary_with_new_ids(gco_block* block, const ogl_face_data& face,
                                 const std::vector<ogl_edge_data>& edges, double tol,
                                 boundary_polygon* poly) {
  int next = 0;
  for (int i = 0; i < poly->npoints; ++i) next = std::max(next, poly->ids[(std::size_t)i] + 1);
  thread_local facet_point_store kept;
  facet_point_store ids;
  // The kept store is taken out while in use, so a nested call on the same thread would find an
  // empty one and not overwrite this one. The second swap puts it back for reuse, and the free
  // then releases whatever had been left in its place.
  std::swap(ids, kept);
  int rc = reuse_facet_point_store(&ids, next + 20, 1, 20);
  if (rc == 0) {
    ids.npoints = next;
    rc = refine_boundary_at_u_lines(block, face, edges, &ids, tol, poly);
  }
  std::swap(ids, kept);
  free_facet_point_store(&ids);
  return rc;
}

// Gives the inclusive point range of edge k: from its start up to just before the next higher
// start in its loop, or to the loop's end. The next start is searched for by value, since after
// reverse_boundary_loops it need not belong to edge k + 1. On -1 the outputs are untouched.
int boundary_edge_run(const boundary_polygon& p, int k, int* first, int* last) {
  if (k < 0 || k >= p.nedges || (std::size_t)k >= p.edge_starts.size()) return -1;
  // Asked once per edge: the range lists are kept per thread (each is emptied when filled).
  thread_local std::vector<int> lf, le, ek0, ek1;
  loop_ranges(p, &lf, &le);
  loop_edge_ranges(p, &ek0, &ek1);
  const int s = std::abs(p.edge_starts[(std::size_t)k]);
  int end = p.npoints;
  for (std::size_t m = 0; m < lf.size(); ++m)
    if (s >= lf[m] && s < le[m]) end = le[m];
  for (std::size_t l = 0; l < ek0.size(); ++l)
    if (k >= ek0[l] && k < ek1[l])
      for (int j = ek0[l]; j < ek1[l]; ++j) {
        const int t = std::abs(p.edge_starts[(std::size_t)j]);
        if (t > s && t < end) end = t;
      }
  *first = s;
  *last = end - 1;
  return 0;
}

namespace {

// Point of line a + s da nearest to line b + t db. Returns 0; -1 when nearly parallel.
int closest_on_first_line(const double* a, const double* da, const double* b, const double* db,
                          double* out) {
  auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  const double w[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double A = dot(da, da), B = dot(da, db), C = dot(db, db), D = dot(da, w), E = dot(db, w);
  const double den = A * C - B * B;
  // den is A * C times the squared sine of the angle between the lines, so the limit lies near a
  // sine of 1e-6. The negated comparison also turns away a NaN.
  if (!(den > 1e-12 * A * C) || A <= 0.0) return -1;
  // Setting the derivatives of the squared distance to zero gives this s. For a at the origin, da
  // = (1,0,0), b = (3,0,5) and db = (0,1,0), D is -3 and s is 3.
  const double s = (B * E - C * D) / den;
  for (int i = 0; i < 3; ++i) out[i] = a[i] + s * da[i];
  return 0;
}

// On the iso line of direction dir (0: u = value, 1: v = value), the other parameter where
// the surface's line across it passes the chord p0-p1, from the chord point's *other.
// Returns 0, or -1 when a projection or evaluation fails.
int refine_on_iso_line(gco_block* block, int surface, const double* p0, const double* p1,
                       int dir, double value, double* other, double xyz[3]) {
  double uv[2];
  uv[dir] = value;
  uv[1 - dir] = *other;
  double pt[3] = {0, 0, 0};
  if (eval_surface_points(block, surface, 1, uv, pt) != 0) return -1;
  double foot[3] = {0, 0, 0}, t = 0.0, dist = 0.0;
  vec_project_point_to_line(p0, p1, pt, 3, foot, &t, &dist);
  const double chord[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
  // Each round projects the chord point onto the surface, forces it back to the iso line and moves
  // the chord point to where the tangent across that line comes nearest.
  for (int round = 0; round < 3; ++round) {
    double result[9];
    if (project_point_to_surface(foot, block, surface, 1e-5, 1, 0, result, uv) != 0) return -1;
    // The projection moves both parameters, so the fixed one is put back before evaluating;
    // otherwise the point would slide off the grid line.
    uv[dir] = value;
    double d[9];
    if (eval_surface_points_derivs(block, surface, 1, uv, d) != 0) return -1;
    // The derivative of the free parameter: v's (d + 6) on a u-line, u's (d + 3) on a v-line.
    if (closest_on_first_line(p0, chord, d, dir == 0 ? d + 6 : d + 3, foot) != 0)
      vec_project_point_to_line(p0, p1, d, 3, foot, &t, &dist);
    // xyz is taken at the same uv that *other receives after the last round, so the two agree.
    // *other changes only on success, whereas xyz may already hold an earlier round's point when a
    // later one fails.
    for (int i = 0; i < 3; ++i) xyz[i] = d[i];
  }
  *other = uv[1 - dir];
  return 0;
}

}  // namespace

namespace {

// Whether the first n values (as many as there are) never fall, none of them NaN.
bool values_sorted(const std::vector<double>& vals, int n) {
  n = std::min(n, (int)vals.size());
  for (int i = 1; i < n; ++i)
    if (!(vals[(std::size_t)(i - 1)] <= vals[(std::size_t)i])) return false;
  return true;
}

// grid_index_range on values that never fall, by bisection: the last line below lo is the
// one before the first not below it, the first line above hi the first past the last not
// above it (a NaN end compares false either way, as in the scans).
void sorted_index_range(const ogl_face_data& face, const double box[4], int* iu0, int* iu1,
                        int* iv0, int* iv1) {
  auto range = [](const std::vector<double>& vals, int n, double lo, double hi, int* a, int* b) {
    n = std::min(n, (int)vals.size());
    *a = 0;
    *b = n > 0 ? n - 1 : 0;
    if (n < 2) return;
    const double* v = vals.data();
    *a = (int)(std::lower_bound(v + 1, v + n, lo) - v) - 1;
    const int above = (int)(std::upper_bound(v + 1, v + n, hi) - v);
    if (above < n) *b = above;
  };
  range(face.u_values, face.nuvals, std::min(box[0], box[2]), std::max(box[0], box[2]), iu0, iu1);
  range(face.v_values, face.nvvals, std::min(box[1], box[3]), std::max(box[1], box[3]), iv0, iv1);
}

}  // namespace

// Adds points where long uv segments stray from the surface, at their crossings with the grid's
// u-lines and v-lines. New points are written to store under new ids and inserted into the
// polygon, with the edge starts moved to match. A grid with fewer than two lines in either
// direction leaves the polygon unchanged.
int refine_boundary_at_u_lines(gco_block* block, const ogl_face_data& face,
                               const std::vector<ogl_edge_data>& edges, facet_point_store* store,
                               double tol, boundary_polygon* poly) {
  boundary_polygon& p = *poly;
  const int nu = std::min(face.nuvals, (int)face.u_values.size());
  const int nv = std::min(face.nvvals, (int)face.v_values.size());
  if (nu < 2 || nv < 2) return 0;
  const std::vector<double>& U = face.u_values;
  const double uext = std::fabs(U[(std::size_t)nu - 1] - U[0]);
  const double vext = std::fabs(face.v_values[(std::size_t)nv - 1] - face.v_values[0]);
  const int K = (int)face.edge_list.size() / 2;
  // Segments by their first point, highest first, so insertions leave the rest in place.
  struct seg { int i, next; };
  // Kept per thread (nothing below comes back here), emptied before they are filled.
  thread_local std::vector<seg> segs;
  thread_local std::vector<int> lf, le;
  // A point to insert: its position along the chord, its uv and its surface point.
  struct insert_point {
    double at_chord, u, v;
    std::array<double, 3> xyz;
  };
  thread_local std::vector<insert_point> adds;
  segs.clear();
  loop_ranges(p, &lf, &le);
  for (int k = 0; k < p.nedges; ++k) {
    int first = 0, last = 0;
    if (boundary_edge_run(p, k, &first, &last) != 0) continue;
    // A one-point run from an edge with three or more points is, for instance, an iso-parameter
    // edge that collect_boundary_points cut down to its ends. Its segment is not split.
    if (first == last && k < K) {
      const int e = face.edge_list[(std::size_t)(K + k)];
      if (e >= 0 && (std::size_t)e < edges.size() && edges[(std::size_t)e].npts >= 3) continue;
    }
    for (int i = first; i <= last; ++i) {
      // A loop's last segment runs back to the loop's first point. Neither end is disturbed by the
      // earlier insertions, which all lie after higher-numbered points.
      int next = i + 1;
      for (std::size_t m = 0; m < lf.size(); ++m)
        if (i == le[m] - 1) next = lf[m];
      segs.push_back({i, next});
    }
  }
  std::sort(segs.begin(), segs.end(), [](const seg& a, const seg& b) { return a.i > b.i; });
  const bool sorted_grid = values_sorted(face.u_values, face.nuvals) && values_sorted(face.v_values, face.nvvals);
  try {
    for (const seg& sg : segs) {
      const double u0 = p.points[(std::size_t)(2 * sg.i)], v0 = p.points[(std::size_t)(2 * sg.i + 1)];
      const double u1 = p.points[(std::size_t)(2 * sg.next)], v1 = p.points[(std::size_t)(2 * sg.next + 1)];
      // A segment running along a u-line or v-line is left alone; both parameters have to change
      // by more than 1e-6 of their range.
      if (!(std::fabs(u1 - u0) > 1e-6 * uext && std::fabs(v1 - v0) > 1e-6 * vext)) continue;
      const double box[4] = {std::min(u0, u1), std::min(v0, v1), std::max(u0, u1), std::max(v0, v1)};
      int G = 0, F = 0, iv0 = 0, iv1 = 0;
      if (sorted_grid)
        sorted_index_range(face, box, &G, &F, &iv0, &iv1);
      else
        grid_index_range(face, box, &G, &F, &iv0, &iv1);
      const double uv_ends[4] = {u0, v0, u1, v1};
      double ends[6];
      bool evaluated = false, ends_failed = false;
      adds.clear();
      // u-lines first; then v-lines, where a chord near a pole (a sphere's longitudes) strays
      // from the surface just as far while crossing few u-lines.
      for (int dir = 0; dir < 2 && !ends_failed; ++dir) {
        const std::vector<double>& L = dir == 0 ? U : face.v_values;
        const int n = dir == 0 ? nu : nv;
        const int lo = dir == 0 ? G : iv0, hi = dir == 0 ? F : iv1;
        if (!(lo < hi) || lo + 1 >= n || hi < 1 || hi >= n) continue;
        const double a0 = dir == 0 ? u0 : v0, a1 = dir == 0 ? u1 : v1;
        const double b0 = dir == 0 ? v0 : u0, b1 = dir == 0 ? v1 : u1;
        // A hundredth of the smaller of the first and last grid cells touched. Lines closer than
        // this to a segment's end are passed over, so no tiny segments arise: cells of 0.5 give
        // 0.005.
        const double h = 0.01 * std::min(L[(std::size_t)lo + 1] - L[(std::size_t)lo],
                                         L[(std::size_t)hi] - L[(std::size_t)hi - 1]);
        if (!(std::fabs(a1 - a0) > h)) continue;
        const double amin = std::min(a0, a1), amax = std::max(a0, a1);
        for (int kk = lo; kk <= hi; ++kk) {
          const double ak = L[(std::size_t)kk];
          if (!(ak > amin && ak < amax) || std::fabs(ak - a0) <= h || std::fabs(ak - a1) <= h) continue;
          // The crossing is found on the straight uv segment: from a = 0 to 4, a line at 1 gives
          // 0.25, and with the other parameter running from 2 to 6 it starts at 3.
          const double at_chord = (ak - a0) / (a1 - a0);
          double other = b0 + at_chord * (b1 - b0);
          // The segment's ends are evaluated once, at the first grid line that really crosses it,
          // and serve both directions. If that fails the segment gets no points.
          if (!evaluated) {
            if (eval_surface_points(block, face.surface, 2, uv_ends, ends) != 0) {
              ends_failed = true;
              break;
            }
            evaluated = true;
          }
          const double cuv[2] = {dir == 0 ? ak : other, dir == 0 ? other : ak};
          double cp[3], foot[3], t = 0.0, dist = 0.0;
          if (eval_surface_points(block, face.surface, 1, cuv, cp) != 0) continue;
          vec_project_point_to_line(ends, ends + 3, cp, 3, foot, &t, &dist);
          // A crossing counts only if the surface there is more than a quarter of tol from the 3D
          // chord and its foot lies strictly between the ends.
          if (!(dist > 0.25 * tol && t > 0.0 && t < 1.0)) continue;
          std::array<double, 3> xyz{};
          if (refine_on_iso_line(block, face.surface, ends, ends + 3, dir, ak, &other, xyz.data()) != 0)
            continue;
          // Where a grid node sits on the chord, its u-line and v-line give the one point.
          bool known = false;
          for (const insert_point& a : adds) {
            const std::array<double, 3>& q = a.xyz;
            known = known || std::hypot(q[0] - xyz[0], q[1] - xyz[1], q[2] - xyz[2]) <= 0.01 * tol;
          }
          if (known) continue;
          // Ordered by where the refined point lies along the chord: a u-line's and a
          // v-line's points taken from the chord can swap once moved onto the surface (near a
          // pole), and their chord order would fold the boundary back.
          double along = at_chord;
          vec_project_point_to_line(ends, ends + 3, xyz.data(), 3, foot, &along, &dist);
          adds.push_back({along, dir == 0 ? ak : other, dir == 0 ? other : ak, xyz});
        }
      }
      if (adds.empty()) continue;
      // A stable sort has one order: a few points go by insertion, without the heap buffer
      // std::stable_sort takes on every call.
      if (adds.size() <= 32) {
        for (std::size_t j = 1; j < adds.size(); ++j)
          for (std::size_t k = j; k > 0 && adds[k].at_chord < adds[k - 1].at_chord; --k)
            std::swap(adds[k], adds[k - 1]);
      } else {
        std::stable_sort(adds.begin(), adds.end(),
                         [](const insert_point& x, const insert_point& y) { return x.at_chord < y.at_chord; });
      }
      // Points go in one after another behind the segment's first point, already sorted along the
      // chord, so the boundary passes through them in order.
      const int at = sg.i + 1;
      for (std::size_t j = 0; j < adds.size(); ++j) {
        if (grow_facet_point_store(store, 1) != 0) return -1;
        const int id = store->npoints++;
        for (int c = 0; c < 3; ++c) store->points[(std::size_t)(3 * id + c)] = adds[j].xyz[(std::size_t)c];
        const int pos = at + (int)j;
        p.points.insert(p.points.begin() + 2 * pos, {adds[j].u, adds[j].v});
        p.flags.insert(p.flags.begin() + pos, 1);
        p.ids.insert(p.ids.begin() + pos, id);
        ++p.npoints;
      }
      const int n = (int)adds.size();
      for (int k = 0; k < p.nedges; ++k) {
        int& s = p.edge_starts[(std::size_t)k];
        // Only edges that start after the segment's first point move, so the new points fall to
        // the edge that owns the segment. Two points added after point 4 turn a start of 5 into 7
        // and -9 into -11, while 3 stays.
        if (std::abs(s) >= at) s = s < 0 ? s - n : s + n;
      }
    }
  } catch (const std::bad_alloc&) {
    // Points inserted before the failure stay in the polygon; nothing is rolled back.
    return -1;
  }
  return 0;
}

// Finds the grid lines that bracket the box in each direction, falling back to the first or last
// line where none lies outside. The box corners may come in either order.
void grid_index_range(const ogl_face_data& face, const double box[4], int* iu0, int* iu1,
                      int* iv0, int* iv1) {
  auto range = [](const std::vector<double>& vals, int n, double lo, double hi, int* a, int* b) {
    n = std::min(n, (int)vals.size());
    *a = 0;
    *b = n > 0 ? n - 1 : 0;
    // This scan runs to the end and keeps the last value below lo, while the one after it stops at
    // the first above hi. That gives a defined result even for values that are not in rising
    // order.
    for (int i = 1; i < n; ++i)
      if (vals[(std::size_t)i] < lo) *a = i;
    for (int i = 1; i < n; ++i)
      if (vals[(std::size_t)i] > hi) {
        *b = i;
        break;
      }
  };
  range(face.u_values, face.nuvals, std::min(box[0], box[2]), std::max(box[0], box[2]), iu0, iu1);
  range(face.v_values, face.nvvals, std::min(box[1], box[3]), std::max(box[1], box[3]), iv0, iv1);
}

// Flag 1 stands for the low side of a direction, 2 for the high side and 3 for both; other values
// leave that coordinate alone. Points beyond a flagged side are moved onto it, and points inside
// the box do not change.
void clamp_boundary_to_degenerate_sides(int uflag, int vflag, const double box[4],
                                        double* points, int npoints) {
  for (int i = 0; i < npoints; ++i) {
    double& u = points[2 * i];
    double& v = points[2 * i + 1];
    if ((uflag == 1 || uflag == 3) && u < box[0]) u = box[0];
    if ((uflag == 2 || uflag == 3) && u > box[2]) u = box[2];
    if ((vflag == 1 || vflag == 3) && v < box[1]) v = box[1];
    if ((vflag == 2 || vflag == 3) && v > box[3]) v = box[3];
  }
}
