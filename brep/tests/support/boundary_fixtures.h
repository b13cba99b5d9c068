#pragma once
// Hand-made face boundaries for the boundary polygon and overlap tests: edges given by
// their uv points on one face, faces by their loops, and brute-force checks of polygons.

#include <cmath>
#include <utility>
#include <vector>

#include "brep/facet/facet_work.h"
#include "brep/facet/overlapping_boundaries.h"

namespace boundary_fixtures {

using uv_list = std::vector<std::pair<double, double>>;

// Edge of one face whose points are uv (in the order stored). ids: the point ids (first
// and last are the vertices). reversed: the face runs the edge from its last point.
inline ogl_edge_data uv_edge(const uv_list& uv, const std::vector<int>& ids, int curve,
                             bool reversed = false) {
  ogl_edge_data e;
  e.curve = curve;
  e.npts = e.npts2 = (int)uv.size();
  e.point_ids = ids;
  for (std::size_t i = 0; i < uv.size(); ++i) {
    e.params.push_back(uv.size() > 1 ? (double)i / (double)(uv.size() - 1) : 0.0);
    e.uv.push_back(uv[i].first);
    e.uv.push_back(uv[i].second);
  }
  e.face_index[0] = 0;
  e.end_params[0] = reversed ? 1.0 : 0.0;
  e.end_params[1] = reversed ? 0.0 : 1.0;
  return e;
}

// Points of a uv segment or curve, n points from f(0) to f(1).
template <class F>
inline uv_list sample(int n, F f) {
  uv_list out;
  for (int i = 0; i < n; ++i) out.push_back(f((double)i / (double)(n - 1)));
  return out;
}

// Ids first, then n - 2 fresh ones from *next, then last.
inline std::vector<int> ids(int first, int last, int n, int* next) {
  std::vector<int> v{first};
  for (int i = 0; i + 2 < n; ++i) v.push_back((*next)++);
  v.push_back(last);
  return v;
}

// Face 0 with loops of edge indices (edges in order) and an optional grid.
inline ogl_face_data face_of(const std::vector<std::vector<int>>& loops, int type,
                             const std::vector<double>& uvals = {},
                             const std::vector<double>& vvals = {}) {
  ogl_face_data f;
  f.surface = 77;
  f.surface_type = type;
  f.nloops = (int)loops.size();
  std::vector<int> idx;
  for (const auto& l : loops) {
    f.edges_per_loop.push_back((int)l.size());
    for (int e : l) idx.push_back(e);
  }
  for (int e : idx) f.edge_list.push_back(100 + e);
  for (int e : idx) f.edge_list.push_back(e);
  f.u_values = uvals;
  f.v_values = vvals;
  f.nuvals = (int)uvals.size();
  f.nvvals = (int)vvals.size();
  return f;
}

// Loop ranges [first, end) from flags (-1 at a loop's first point).
inline std::vector<std::pair<int, int>> loops_of(const std::vector<int>& flags, int n) {
  std::vector<std::pair<int, int>> r;
  for (int i = 0; i < n; ++i)
    if (i == 0 || flags[(std::size_t)i] < 0) {
      if (!r.empty()) r.back().second = i;
      r.push_back({i, n});
    }
  return r;
}

// Twice the counter-clockwise area of points first .. end - 1 (closed).
inline double ccw_area2(const std::vector<double>& p, int first, int end) {
  double a = 0.0;
  for (int i = first; i < end; ++i) {
    const int j = i + 1 < end ? i + 1 : first;
    a += p[(std::size_t)(2 * i)] * p[(std::size_t)(2 * j + 1)] -
         p[(std::size_t)(2 * j)] * p[(std::size_t)(2 * i + 1)];
  }
  return a;
}

// Proper crossing or touching of two closed segments that share no end point index.
inline bool segs_meet(const double* a, const double* b, const double* c, const double* d) {
  auto orient = [](const double* p, const double* q, const double* r) {
    const double v = (q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0]);
    return v > 1e-12 ? 1 : v < -1e-12 ? -1 : 0;
  };
  const int o1 = orient(a, b, c), o2 = orient(a, b, d), o3 = orient(c, d, a), o4 = orient(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  auto on = [](const double* p, const double* q, const double* r) {
    return std::fmin(p[0], q[0]) - 1e-12 <= r[0] && r[0] <= std::fmax(p[0], q[0]) + 1e-12 &&
           std::fmin(p[1], q[1]) - 1e-12 <= r[1] && r[1] <= std::fmax(p[1], q[1]) + 1e-12;
  };
  return (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) || (o3 == 0 && on(c, d, a)) ||
         (o4 == 0 && on(c, d, b));
}

// Number of meeting segment pairs of the closed loops of a polygon, neighbours in a loop
// (sharing an end) excluded: 0 for a simple polygon set.
inline int count_crossings(const std::vector<double>& p, const std::vector<int>& flags, int n) {
  struct seg { int a, b, loop; };
  std::vector<seg> segs;
  int l = 0;
  for (const auto& r : loops_of(flags, n)) {
    for (int i = r.first; i < r.second; ++i)
      segs.push_back({i, i + 1 < r.second ? i + 1 : r.first, l});
    ++l;
  }
  int count = 0;
  for (std::size_t i = 0; i < segs.size(); ++i)
    for (std::size_t j = i + 1; j < segs.size(); ++j) {
      const seg& s = segs[i];
      const seg& t = segs[j];
      if (s.a == t.a || s.a == t.b || s.b == t.a || s.b == t.b) continue;
      if (segs_meet(&p[(std::size_t)(2 * s.a)], &p[(std::size_t)(2 * s.b)],
                    &p[(std::size_t)(2 * t.a)], &p[(std::size_t)(2 * t.b)]))
        ++count;
    }
  return count;
}

// Distance of (u, v) from the uv polyline of an edge on its first face.
inline double distance_to_edge(const ogl_edge_data& e, double u, double v) {
  double best = 1e300;
  for (int i = 0; i + 1 < e.npts; ++i) {
    const double ax = e.uv[(std::size_t)(2 * i)], ay = e.uv[(std::size_t)(2 * i + 1)];
    const double bx = e.uv[(std::size_t)(2 * i + 2)], by = e.uv[(std::size_t)(2 * i + 3)];
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0.0 ? ((u - ax) * dx + (v - ay) * dy) / l2 : 0.0;
    t = std::fmax(0.0, std::fmin(1.0, t));
    best = std::fmin(best, std::hypot(u - ax - t * dx, v - ay - t * dy));
  }
  if (e.npts == 1) best = std::hypot(u - e.uv[0], v - e.uv[1]);
  return best;
}

// Throws the middle uv point of edge e (n points) on face fi's side through the middle of
// the face's boundary polygon's box and a fifth beyond its far side.
inline void throw_middle_uv_point(const boundary_polygon& p, int fi, int n, ogl_edge_data* e) {
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int i = 0; i < 2 * p.npoints; ++i) {
    lo[i % 2] = std::fmin(lo[i % 2], p.points[(std::size_t)i]);
    hi[i % 2] = std::fmax(hi[i % 2], p.points[(std::size_t)i]);
  }
  const int side = e->face_index[0] == fi ? 0 : 1;
  double* uv = &e->uv[(std::size_t)(2 * n * side + 2 * (n / 2))];
  for (int c = 0; c < 2; ++c) {
    const double mid = 0.5 * (lo[c] + hi[c]);
    uv[c] = mid + 1.2 * (mid - uv[c]);
  }
}

// Throws the middle uv point of the first inner edge (not a seam, of 3 points or more) of
// the first face that has one through the middle of the face's boundary box and a fifth
// beyond its far side, as a coarse neighbour would. Returns whether one was thrown.
inline bool throw_uv_point_across_face(const std::vector<ogl_face_data>& faces,
                                       std::vector<ogl_edge_data>& edges) {
  for (int fi = 0; fi < (int)faces.size(); ++fi) {
    const ogl_face_data& f = faces[(std::size_t)fi];
    const int K = (int)f.edge_list.size() / 2;
    for (int k = 0; k < K; ++k) {
      ogl_edge_data& e = edges[(std::size_t)f.edge_list[(std::size_t)(K + k)]];
      const int n = e.npts2 > 0 ? e.npts2 : e.npts;
      if (n < 3 || e.face_index[0] == e.face_index[1]) continue;
      boundary_polygon p;
      if (build_face_boundary_polygon(f, fi, edges, &p) != 0) continue;
      throw_middle_uv_point(p, fi, n, &e);
      return true;
    }
  }
  return false;
}

}  // namespace boundary_fixtures
