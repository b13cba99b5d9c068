// Overlapping and wrongly rotated face boundaries.
#include "brep/facet/overlapping_boundaries.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>

#include "gco/vector_algebra.h"

void fill_face_boundary_polygon(const ogl_face_data& face, const std::vector<ogl_edge_data>& edges,
                                const face_edge_order& order, boundary_polygon* poly) {
  int total = 0;
  for (int e : order.edge) total += edges[(std::size_t)e].npts;
  boundary_polygon p;
  p.points.assign((std::size_t)(4 * total + 4), 0.0);
  p.flags.assign((std::size_t)(total + 1), 0);
  p.ids.assign((std::size_t)(3 * total + 1), 0);
  p.edge_starts.assign(order.edge.size(), 0);
  p.nedges = (int)order.edge.size();
  p.nloops = (int)face.edges_per_loop.size();
  int k = 0;
  for (int nl : face.edges_per_loop) {
    const int first = p.npoints;
    for (int i = 0; i < nl; ++i, ++k) {
      const ogl_edge_data& ed = edges[(std::size_t)order.edge[(std::size_t)k]];
      const int off = order.offset[(std::size_t)k], dir = order.dir[(std::size_t)k];
      const int s = order.start[(std::size_t)k];
      p.edge_starts[(std::size_t)k] = i == 0 ? -p.npoints : p.npoints;
      for (int j = 0; j + 1 < ed.npts; ++j) {
        const int idx = s + dir * j;
        p.points[(std::size_t)(2 * p.npoints)] = ed.uv[(std::size_t)(off + 2 * idx)];
        p.points[(std::size_t)(2 * p.npoints + 1)] = ed.uv[(std::size_t)(off + 2 * idx + 1)];
        p.flags[(std::size_t)p.npoints] = 1;
        p.ids[(std::size_t)p.npoints] = ed.point_ids[(std::size_t)idx];
        ++p.npoints;
      }
    }
    for (int i = first; i < p.npoints; ++i) {
      const int h = i > first ? i - 1 : p.npoints - 1;
      p.area += (p.points[(std::size_t)(2 * i)] - p.points[(std::size_t)(2 * h)]) *
                (p.points[(std::size_t)(2 * i + 1)] + p.points[(std::size_t)(2 * h + 1)]);
    }
    if (p.npoints > first) p.flags[(std::size_t)first] = -1;
  }
  *poly = std::move(p);
}

int build_face_boundary_polygon(const ogl_face_data& face, int face_index,
                                const std::vector<ogl_edge_data>& edges, boundary_polygon* poly) {
  face_edge_order order;
  if (order_face_edges(face, face_index, edges, &order) != 0) return -1;
  fill_face_boundary_polygon(face, edges, order, poly);
  return 0;
}

int check_loop_rotation(const double* points, int count) {
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    const int h = i > 0 ? i - 1 : count - 1;
    sum += (points[2 * i] - points[2 * h]) * (points[2 * i + 1] + points[2 * h + 1]);
  }
  return sum < 0.0 ? 0 : -1;
}

int segments_closest_point(const double a0[3], const double a1[3], const double b0[3],
                           const double b1[3], double point[3]) {
  double p[3] = {a1[0] - a0[0], a1[1] - a0[1], a1[2] - a0[2]};
  double q[3] = {b1[0] - b0[0], b1[1] - b0[1], b1[2] - b0[2]};
  double n[3] = {0, 0, 0}, r[3] = {0, 0, 0};
  for (int i = 0; i < 3; ++i) point[i] = a0[i];
  if (std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]) < 1e-4 ||
      std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2]) < 1e-4)
    return -1;
  if (vec_normalize(p) != 0 || vec_normalize(q) != 0) return -1;
  if (vec_unit_cross(p, q, n, 1e-4) != 0) return -1;
  if (vec_unit_cross(n, p, r, 1e-4) != 0) return -1;
  const double d0[3] = {b0[0] - a0[0], b0[1] - a0[1], b0[2] - a0[2]};
  const double d1[3] = {b1[0] - a0[0], b1[1] - a0[1], b1[2] - a0[2]};
  auto dot = [](const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; };
  const double c0 = dot(d0, r), c1 = dot(d1, r) - c0;
  if (std::fabs(c1) < 1e-4) return -1;
  const double w0 = dot(d0, p), w1 = dot(d1, p);
  const double w = w0 - (w1 - w0) * c0 / c1;
  for (int i = 0; i < 3; ++i) point[i] = a0[i] + w * p[i];
  return 0;
}

int select_crossing_uses(std::vector<int>* counters, int a, int b,
                         const std::vector<int>& use_starts, int use_count, int pass,
                         int refine[2]) {
  refine[0] = refine[1] = -1;
  use_count = std::min(use_count, (int)use_starts.size());
  auto holder = [&](int pt) {
    int u = -1;
    for (int k = 0; k < use_count; ++k)
      if (std::abs(use_starts[(std::size_t)k]) <= pt) u = k;
    return u;
  };
  const int ua = holder(a), ub = holder(b);
  if (ua < 0 || ub < 0) return -1;
  if ((int)counters->size() < use_count) counters->resize((std::size_t)use_count, 0);
  ++(*counters)[(std::size_t)ua];
  if (ub != ua) ++(*counters)[(std::size_t)ub];
  const bool may_a = (*counters)[(std::size_t)ua] < 3, may_b = (*counters)[(std::size_t)ub] < 3;
  if (!may_a && !may_b) return -1;
  auto loop_of = [&](int u) {
    int l = 0;
    for (int k = 1; k <= u; ++k)
      if (use_starts[(std::size_t)k] < 0) ++l;
    return l;
  };
  if (pass == 1 && may_a && may_b && ub == ua + 1 && loop_of(ua) == loop_of(ub)) {
    const int second_first = std::abs(use_starts[(std::size_t)ub]);
    if (a + 1 == second_first) {
      refine[0] = ua;
      return 0;
    }
    if (b == second_first) {
      refine[0] = ub;
      return 0;
    }
  }
  int n = 0;
  if (may_a) refine[n++] = ua;
  if (may_b && ub != ua) refine[n++] = ub;
  return 0;
}

int quadruple_face_grid(std::vector<ogl_face_data>* faces, int face_index) {
  if (face_index < 0 || (std::size_t)face_index >= faces->size()) return -1;
  ogl_face_data& f = (*faces)[(std::size_t)face_index];
  if ((f.nuvals > 2 && (int)f.u_values.size() < f.nuvals) ||
      (f.nvvals > 2 && (int)f.v_values.size() < f.nvvals))
    return -1;
  auto four = [](std::vector<double>* vals, int* n) {
    if (*n <= 2) return;
    std::vector<double> out;
    for (int i = 0; i + 1 < *n; ++i) {
      const double a = (*vals)[(std::size_t)i], b = (*vals)[(std::size_t)i + 1];
      for (int j = 0; j < 4; ++j) out.push_back(a + (b - a) * j / 4.0);
    }
    out.push_back((*vals)[(std::size_t)*n - 1]);
    *n = 4 * (*n - 1) + 1;
    *vals = std::move(out);
  };
  four(&f.u_values, &f.nuvals);
  four(&f.v_values, &f.nvvals);
  return 0;
}
