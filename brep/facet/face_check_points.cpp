/*
 * Places sample points on a face along the lines of its uv grid. The last function prepares the
 * input: a grid, an oriented and refined boundary polygon, and the edge curve behind its points.
 * The line pass then walks the u-lines and after them the v-lines; the boundary crossings of a
 * line are sorted and paired into inside stretches, which are turned into points appended to the
 * output. Boundary points have to be moved off the grid lines before that pass, because the
 * crossing test ignores a point lying exactly on a line.
 */
#include "brep/facet/face_check_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <new>

#include "brep/faces/point_refinement.h"
#include "brep/facet/boundary_polygon.h"
#include "brep/facet/facet_data.h"
#include "brep/facet/surface_mesh.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

constexpr double kOnLine = 1e-11;
// Has to stay below kOnLine: a moved point must still test as on the line, so that the next point
// of a run copies it instead of choosing a side.
constexpr double kNudge = 5e-12;

// One coordinate (c: 0 u, 1 v) of a loop's points moved off the line at L.
void nudge_loop_off_line(double* uv, int first, int count, int c, double L) {
  auto at = [&](int k) -> double& { return uv[(std::size_t)(2 * (first + k) + c)]; };
  for (int k = 0; k < count; ++k) {
    double& p = at(k);
    if (!(std::fabs(p - L) < kOnLine)) continue;
    const double a = at((k + count - 1) % count), b = at((k + 1) % count);
    // With L = 1, neighbours 0.5 and 0.7 send the point to 1 + 5e-12 and give two crossings;
    // neighbours 0.5 and 1.5 send it to 1 - 5e-12 and give one. The first point of a run crosses
    // over from its previous point's side.
    if (std::fabs(a - L) > kOnLine) {
      if (std::fabs(b - L) > kOnLine)
        p = (a < L && b < L) ? L + kNudge : L - kNudge;
      else
        p = p > a ? L + kNudge : L - kNudge;
    } else {
      p = a;
    }
  }
  // The first point's previous point is the last, settled only now.
  double& p0 = at(0);
  const double last = at(count - 1);
  if (std::fabs(p0 - L) < kOnLine && !(std::fabs(last - L) > kOnLine)) p0 = last;
}

// Appends the surface point at (u, v) when the surface can be evaluated there.
// Returns 0; -1 when the output cannot grow.
int add_check_point(gco_block* block, int surface, double u, double v, face_facet_data* out) {
  const double uv[2] = {u, v};
  double xyz[3];
  // A point where the surface cannot be evaluated is dropped without failing the face.
  if (eval_surface_points(block, surface, 1, uv, xyz) != 0) return 0;
  if (out->npts >= out->point_capacity && grow_face_facet_data(out, 50, 1) != 0) return -1;
  const std::size_t k = (std::size_t)out->npts;
  for (int c = 0; c < 3; ++c) out->points[3 * k + c] = xyz[c];
  out->uv[2 * k] = u;
  out->uv[2 * k + 1] = v;
  ++out->npts;
  return 0;
}

// Owns nothing. param and dir are scratch that the next line overwrites; one entry per boundary
// point suffices, as a segment gives at most one crossing.
struct line_pass {
  gco_block* block;
  const ogl_face_data* face;
  const double* uv;
  const int* curve_ids;
  int nloops;
  const int* loop_counts;
  std::vector<double>* param;
  std::vector<int>* dir;
};

// Crossings of the boundary with the line where coordinate c (0 u, 1 v) is L, refined onto
// their edge curves and sorted along the line. Returns their number.
int line_crossings(const line_pass& lp, int c, double L) {
  const int o = 1 - c;
  const double tol = 1e-4 * brep_options.surface_facet_tol;
  int n = 0, first = 0;
  for (int l = 0; l < lp.nloops; ++l) {
    const int count = lp.loop_counts[l];
    for (int k = 0; k < count; ++k) {
      const int ia = first + (k + count - 1) % count, ib = first + k;
      const double* a = &lp.uv[(std::size_t)(2 * ia)];
      const double* b = &lp.uv[(std::size_t)(2 * ib)];
      // Both comparisons are strict, so the divisor below is not zero. For L = 2, a segment from
      // (1, 0) to (3, 4) meets the u-line at v = 0 + 1/2 * 4 = 2.
      if (!((a[c] < L && b[c] > L) || (a[c] > L && b[c] < L))) continue;
      double q[2];
      q[c] = L;
      q[o] = a[o] + (L - a[c]) / (b[c] - a[c]) * (b[o] - a[o]);
      double xyz[3];
      const int curve = lp.curve_ids[ia];
      gco_slot* slot = gco_slot_at(lp.block, curve);
      // When the curve is missing or a step fails, the straight-line crossing stands. Just the
      // coordinate along the line is taken from the refinement, so q stays exactly on L.
      if (slot != nullptr && slot->header != nullptr && slot->record != nullptr &&
          eval_surface_points(lp.block, lp.face->surface, 1, q, xyz) == 0) {
        double r[2] = {q[0], q[1]}, t = 0.0;
        if (refine_point_on_surface(slot->record, slot->header->type, lp.block, lp.face->surface,
                                    c + 1, r, xyz, tol, &t) == 0 &&
            std::isfinite(r[o]))
          q[o] = r[o];
      }
      // The signs assume the inside lies left of the boundary's direction: on an anticlockwise
      // unit square, the line u = 0.5 meets the bottom edge running to larger u (1, enters), then
      // the top edge running back (-1, leaves).
      if (n < (int)lp.param->size()) {
        (*lp.param)[(std::size_t)n] = q[o];
        // u-lines: towards larger u enters; v-lines: towards smaller v enters.
        const bool enters = c == 0 ? b[0] > a[0] : b[1] < a[1];
        (*lp.dir)[(std::size_t)n] = enters ? 1 : -1;
        ++n;
      }
    }
    first += count;
  }
  // Sorting waits for the refined values, and dir is swapped along with param so that a crossing
  // keeps its sign.
  for (int i = 0; i < n; ++i)
    for (int j = i + 1; j < n; ++j)
      if ((*lp.param)[(std::size_t)j] < (*lp.param)[(std::size_t)i]) {
        std::swap((*lp.param)[(std::size_t)i], (*lp.param)[(std::size_t)j]);
        std::swap((*lp.dir)[(std::size_t)i], (*lp.dir)[(std::size_t)j]);
      }
  return n;
}

// Check points of one inside stretch lo..hi of the line where coordinate c is L, against the
// grid values g (ng) across it. nodes: points at the grid values inside; quarter: the
// short-stretch rule. Returns 0; -1 when the output cannot grow.
int stretch_points(const line_pass& lp, int c, double L, double lo, double hi,
                   const std::vector<double>& g, int ng, bool nodes, bool quarter,
                   face_facet_data* out) {
  auto point = [&](double t) {
    return c == 0 ? add_check_point(lp.block, lp.face->surface, L, t, out)
                  : add_check_point(lp.block, lp.face->surface, t, L, out);
  };
  bool near_done = false, far_done = false;
  int first_in = -1, last_in = -1;
  for (int k = 0; k < ng; ++k) {
    const double t = g[(std::size_t)k];
    if (t < lo || t > hi) continue;
    if (first_in < 0) first_in = k;
    last_in = k;
    if (nodes && point(t) != 0) return -1;
    // The first grid value has no step before it and borrows the one after, so g needs at least
    // two values. With a step of 1, a node at 5 covers an end at 5.04 but not one at 5.06.
    const double s = k > 0 ? t - g[(std::size_t)(k - 1)] : g[1] - g[0];
    if (std::fabs(t - hi) <= 0.05 * s) far_done = true;
    if (std::fabs(t - lo) <= 0.05 * s) near_done = true;
  }
  double near_off, far_off;
  // With lo = 0 and the first node at 0.4, the near point is at 0.01. A stretch 0.2..0.6 without
  // nodes gets 0.22 and 0.58; under the quarter rule, one shorter than a quarter of the first grid
  // step gets the near point alone.
  if (first_in >= 0) {
    near_off = 0.025 * (g[(std::size_t)first_in] - lo);
    far_off = 0.025 * (hi - g[(std::size_t)last_in]);
  } else {
    near_off = far_off = 0.05 * (hi - lo);
    if (quarter && hi - lo < 0.25 * (g[1] - g[0])) far_done = true;
  }
  if (!near_done && point(lo + near_off) != 0) return -1;
  if (!far_done && point(hi - far_off) != 0) return -1;
  return 0;
}

void release_grid(ogl_face_data* face) {
  face->nuvals = 0;
  face->nvvals = 0;
  face->u_values.clear();
  face->v_values.clear();
}

// Four values at 0.1, 0.4, 0.6 and 0.9 of lo..hi in place of a grid of fewer than 4.
void four_values(std::vector<double>* vals, int* n, double lo, double hi) {
  // For 2..12 the values are 3, 6, 8 and 11.
  const double d = hi - lo;
  *vals = {lo + 0.1 * d, lo + 0.4 * d, lo + 0.6 * d, lo + 0.9 * d};
  *n = 4;
}

}  // namespace

void nudge_boundary_off_grid_lines(const ogl_face_data& face, double* uv, int nloops,
                                   const int* loop_counts) {
  if (uv == nullptr || loop_counts == nullptr) return;
  int first = 0;
  for (int l = 0; l < nloops; ++l) {
    const int count = loop_counts[l];
    if (count > 0) {
      for (int i = 0; i < face.nuvals && i < (int)face.u_values.size(); ++i)
        nudge_loop_off_line(uv, first, count, 0, face.u_values[(std::size_t)i]);
      for (int j = 0; j < face.nvvals && j < (int)face.v_values.size(); ++j)
        nudge_loop_off_line(uv, first, count, 1, face.v_values[(std::size_t)j]);
    }
    first += std::max(count, 0);
  }
}

int grid_line_check_points(gco_block* block, const ogl_face_data& face, const double* uv,
                           const int* curve_ids, int nloops, const int* loop_counts,
                           face_facet_data* out) {
  if (block == nullptr || uv == nullptr || curve_ids == nullptr || loop_counts == nullptr ||
      out == nullptr || face.nuvals < 2 || face.nvvals < 2 ||
      (int)face.u_values.size() < face.nuvals || (int)face.v_values.size() < face.nvvals)
    return -1;
  long long total = 0;
  for (int l = 0; l < nloops; ++l) {
    if (loop_counts[l] < 0) return -1;
    total += loop_counts[l];
  }
  std::vector<double> param;
  std::vector<int> dir;
  try {
    param.resize((std::size_t)total);
    dir.resize((std::size_t)total);
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error in COPTS point definition\n");
    return -1;
  }
  const line_pass lp{block, &face, uv, curve_ids, nloops, loop_counts, &param, &dir};
  for (int c = 0; c < 2; ++c) {
    const std::vector<double>& lines = c == 0 ? face.u_values : face.v_values;
    const std::vector<double>& across = c == 0 ? face.v_values : face.u_values;
    const int nl = c == 0 ? face.nuvals : face.nvvals;
    const int na = c == 0 ? face.nvvals : face.nuvals;
    for (int i = 0; i < nl; ++i) {
      const double L = lines[(std::size_t)i];
      const int n = line_crossings(lp, c, L);
      // Signs 1, -1, 1, -1 give the stretches 0-1 and 2-3, with the gap 1-2 left out. A pair that
      // does not read enter, leave is skipped, and an odd last crossing is dropped.
      for (int k = 0; k + 1 < n; k += 2) {
        if (dir[(std::size_t)k] != 1 || dir[(std::size_t)(k + 1)] != -1) continue;
        // v-lines add end points alone, since the grid nodes on them also lie on u-lines.
        if (stretch_points(lp, c, L, param[(std::size_t)k], param[(std::size_t)(k + 1)], across,
                           na, c == 0, c == 0, out) != 0)
          return -1;
      }
    }
  }
  return 0;
}

int face_check_points(gco_block* block, ogl_face_data* face, int face_index,
                      const std::vector<ogl_edge_data>& edges, face_facet_data* out) {
  if (block == nullptr || face == nullptr || out == nullptr) return -1;
  const double tol = brep_options.surface_facet_tol;
  int grid_made = 0;
  if (face->nuvals == 0) {
    grid_made = 1;
    if (make_face_grid(block, 0, face, tol) != 0 || face->nuvals < 2 || face->nvvals < 2) {
      release_grid(face);
      progress_error("Failure to create facet definition for base surface\n");
      return -1;
    }
  }
  if (face->nuvals < 2 || face->nvvals < 2 || (int)face->u_values.size() < face->nuvals ||
      (int)face->v_values.size() < face->nvvals) {
    progress_error("Failure to create facet definition for base surface\n");
    return -1;
  }
  // Later exits go through finish, so that a grid made for this call is released while a supplied
  // one stays.
  auto finish = [&](int rc) {
    if (grid_made) release_grid(face);
    return rc;
  };
  boundary_polygon poly;
  if (build_boundary_polygon(*face, face_index, edges, &poly) != 0) return finish(-1);
  // Fewer than three points enclose no area. A supplied grid loses its u count too, so the next
  // call builds a new one.
  if (poly.npoints < 3) {
    face->nuvals = 0;
    return finish(0);
  }
  // Has to precede the line pass, whose enter and leave signs depend on the loops' direction.
  face->sense *= orient_boundary_polygon(&poly);
  // Refined points get ids of their own past the edge points'.
  if (refine_boundary_with_new_ids(block, *face, edges, tol, &poly) != 0) return finish(-1);
  const int n = poly.npoints;
  std::vector<int> loop_counts, curve_ids;
  try {
    std::vector<int> starts;
    // A negative entry starts a further loop at its absolute value; the first entry counts
    // regardless, as 0 carries no sign. With n = 14, entries 0, 3, -8, 11 give loops at 0 and 8
    // holding 8 and 6 points.
    for (int k = 0; k < poly.nedges && k < (int)poly.edge_starts.size(); ++k) {
      const int e = poly.edge_starts[(std::size_t)k];
      if (k == 0 || e < 0) starts.push_back(-e);
    }
    if (starts.empty()) starts.push_back(0);
    for (std::size_t l = 0; l < starts.size(); ++l) {
      const int end = l + 1 < starts.size() ? starts[l + 1] : n;
      loop_counts.push_back(std::max(0, end - starts[l]));
    }
    curve_ids.assign((std::size_t)n, -1);
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation failure in copts process\n");
    return finish(-1);
  }
  const int K = (int)face->edge_list.size() / 2;
  for (int k = 0; k < poly.nedges && k < K; ++k) {
    const int e = face->edge_list[(std::size_t)(K + k)];
    int first = 0, last = -1;
    if (e < 0 || e >= (int)edges.size() || boundary_edge_run(poly, k, &first, &last) != 0)
      continue;
    // Where two runs share a point, the later use's curve replaces the earlier one.
    for (int i = std::max(first, 0); i <= last && i < n; ++i)
      curve_ids[(std::size_t)i] = edges[(std::size_t)e].curve;
  }

  std::vector<double>& u = face->u_values;
  std::vector<double>& v = face->v_values;
  const int nu = face->nuvals, nv = face->nvvals;
  // Keeps the outer lines off the ends of the range, where they could run along the boundary: 0,
  // 10, 20, 30 becomes 0.1, 10, 20, 29.9.
  u[0] += 0.01 * (u[1] - u[0]);
  u[(std::size_t)(nu - 1)] -= 0.01 * (u[(std::size_t)(nu - 1)] - u[(std::size_t)(nu - 2)]);
  v[0] += 0.01 * (v[1] - v[0]);
  v[(std::size_t)(nv - 1)] -= 0.01 * (v[(std::size_t)(nv - 1)] - v[(std::size_t)(nv - 2)]);
  // The replacement values span the box of the first loop's points; further loops are not
  // measured.
  if (nu < 4 || nv < 4) {
    const int m = loop_counts.empty() ? n : loop_counts[0];
    double lo[2] = {poly.points[0], poly.points[1]}, hi[2] = {lo[0], lo[1]};
    for (int i = 1; i < m; ++i)
      for (int c = 0; c < 2; ++c) {
        lo[c] = std::min(lo[c], poly.points[(std::size_t)(2 * i + c)]);
        hi[c] = std::max(hi[c], poly.points[(std::size_t)(2 * i + c)]);
      }
    if (nu < 4) four_values(&u, &face->nuvals, lo[0], hi[0]);
    if (nv < 4) four_values(&v, &face->nvvals, lo[1], hi[1]);
  }
  // Runs once the grid values are final, since changing them later could put a line back on a
  // boundary point.
  nudge_boundary_off_grid_lines(*face, poly.points.data(), (int)loop_counts.size(),
                                loop_counts.data());
  const int rc = grid_line_check_points(block, *face, poly.points.data(), curve_ids.data(),
                                        (int)loop_counts.size(), loop_counts.data(), out);
  return finish(rc);
}
