/*
 * Builds a solid from a surface closed in one direction, with build_close_tube_brep driving the
 * steps. It flattens both open ends on a copy, splits that copy into two halves, then fills a
 * scratch block with faces, edges and vertices. The caps come before the halves' faces because the
 * turn found at the start cap sets the direction of those faces. Slot numbers are written into
 * tables across several builders, so they must be changed together. A record belongs to its
 * builder until scratch::put takes it, and a refused one is freed on the spot.
 */
#include "brep/prep/close_surface_prim.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "brep/shapes/primitives_scratch.h"
#include "framework/run_log.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/psurface_trim.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// An absolute length, not scaled to the model: a boundary whose first and middle points lie closer
// than this is refused, however fine its shape.
constexpr double kTol = 0.001;

bool usable(const gco::psurface* s) {
  // Only kind 'n' must bring knot arrays, since close_prim_knots makes uniform ones for the other
  // two kinds.
  return s && s->rows && s->ncols >= 2 && s->nrows >= 2 &&
         (s->kind == 'n' || s->kind == 's' || s->kind == 'z') &&
         (s->kind != 'n' || (s->uknots && s->vknots));
}

// A control point is four doubles, x, y, z and weight, with the position relative to the surface's
// origin.
double* cp(const gco::psurface* s, int r, int c) { return s->rows[r] + 4 * c; }

// Control point j of open end e (0 start, 1 far) for the closure code.
double* end_point(const gco::psurface* s, int closure, int e, int j) {
  if (closure == 1) return cp(s, e == 0 ? 0 : s->nrows - 1, j);
  return cp(s, j, e == 0 ? 0 : s->ncols - 1);
}
int end_count(const gco::psurface* s, int closure) {
  return closure == 1 ? s->ncols : s->nrows;
}

// One open end's plane; pts receives the moved points (x, y, z). 0 or -1 after messages.
int end_plane(const gco::psurface* s, int closure, int e, std::vector<double>* pts,
              double frame[9]) {
  const int n = end_count(s, closure);
  pts->assign(3 * n, 0.0);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < 3; ++k) (*pts)[3 * j + k] = end_point(s, closure, e, j)[k];
  const double* p = pts->data();
  const double O[3] = {p[0], p[1], p[2]};
  // The last point of a closed end repeats the first, so X aims at the middle of the list, where
  // the ring is well away from O. With n = 9 that is point 4, and point 2 then gives Y.
  double X[3] = {p[3 * (n / 2)] - O[0], p[3 * (n / 2) + 1] - O[1], p[3 * (n / 2) + 2] - O[2]};
  const double xl = vec_norm(X);
  if (xl < kTol) {
    progress_error("Error - close surface primitive boundary is degenerate\n");
    progress_error("This construction is not supported\n");
    return -1;
  }
  for (double& x : X) x /= xl;
  // For n = 2 this gives 2, which is out of range, so Y stays zero and the end is refused as
  // linear.
  const int k = n < 4 ? n / 2 + 1 : n / 4;
  double Y[3] = {0, 0, 0};
  if (k < n) {
    const double q[3] = {p[3 * k] - O[0], p[3 * k + 1] - O[1], p[3 * k + 2] - O[2]};
    // Taking off the part along X leaves the offset from the line through O, so three points in a
    // row give a Y near zero.
    const double a = vec_dot(q, X);
    for (int i = 0; i < 3; ++i) Y[i] = q[i] - a * X[i];
  }
  const double yl = vec_norm(Y);
  if (yl < kTol) {
    progress_error("Error - close surface primitive boundary is linear\n");
    progress_error("This construction is not supported\n");
    return -1;
  }
  for (double& y : Y) y /= yl;
  double N[3];
  vec_cross(X, Y, N);
  for (int j = 0; j < n; ++j) {
    double* P = pts->data() + 3 * j;
    const double q[3] = {P[0] - O[0], P[1] - O[1], P[2] - O[2]};
    const double sj = vec_dot(q, X), tj = vec_dot(q, Y), hj = vec_dot(q, N);
    if (std::fabs(hj) > kTol) {
      progress_error("Error for close surface primitive - non planar boundary\n");
      return -1;
    }
    // Rebuilding the point from sj and tj alone drops its height hj, at most 0.001. The change is
    // made in pts, so a later refusal leaves the surface as it was.
    for (int i = 0; i < 3; ++i) P[i] = O[i] + sj * X[i] + tj * Y[i];
  }
  // V square to N, built on the two larger components of N so it cannot vanish.
  int i0 = 0;
  if (std::fabs(N[1]) < std::fabs(N[0])) i0 = 1;
  if (std::fabs(N[2]) < std::fabs(N[i0])) i0 = 2;
  const int i1 = (i0 + 1) % 3, i2 = (i0 + 2) % 3;
  double V[3];
  V[i0] = 0.0;
  V[i1] = N[i2];
  V[i2] = -N[i1];
  if (vec_normalize(V) != 0) {
    progress_error("Error for close surface primitive - non planar boundary\n");
    return -1;
  }
  double U[3];
  // This order makes U x V equal N again: N = (0, 0, 1) gives V = (0, 1, 0) and U = (1, 0, 0).
  vec_cross(V, N, U);
  for (int i = 0; i < 3; ++i) {
    // O came from a control point and is still local, so the surface's origin is added to reach
    // model coordinates.
    frame[i] = s->origin[i] + O[i];
    frame[3 + i] = U[i];
    frame[6 + i] = V[i];
  }
  return 0;
}

void free_if(gco::psurface** s) {
  if (*s) free_psurface(s);
}

// Maps the curve's control points into the frame's plane coordinates (weights kept).
void map_to_plane(gco::pcurve* c, const double O[3], const double U[3], const double V[3]) {
  for (int j = 0; j < c->npoints; ++j) {
    double* P = c->points + 4 * j;
    const double q[3] = {c->origin[0] + P[0] - O[0], c->origin[1] + P[1] - O[1],
                         c->origin[2] + P[2] - O[2]};
    P[0] = vec_dot(q, U);
    P[1] = vec_dot(q, V);
    P[2] = 0.0;
  }
  // The origin is already folded into each point above; left in place it would shift the curve a
  // second time.
  for (double& o : c->origin) o = 0.0;
  if (c->cache) free_pcurve_data(&c->cache);
}

}  // namespace

std::vector<double> close_prim_knots(const gco::psurface* s, int dir) {
  std::vector<double> k;
  if (!s) return k;
  const int p = dir == 1 ? s->degree_u : s->degree_v, n = dir == 1 ? s->ncols : s->nrows;
  // Two fewer than the textbook count of points + degree + 1: degree 3 with 6 points stores 8
  // knots.
  const int m = n + p - 1;
  if (p < 1 || m < 2) return k;
  k.resize(m);
  if (s->kind == 'n') {
    const double* src = dir == 1 ? s->uknots : s->vknots;
    if (!src) return {};
    for (int i = 0; i < m; ++i) k[i] = src[i];
  } else if (s->kind == 's' || s->kind == 'z') {
    util_uniform_knots(p, m, k.data());
  } else {
    return {};
  }
  return k;
}

gco::pcurve* close_prim_uv_line(double x0, double y0, double x1, double y1, int iges_type) {
  const double pts[8] = {x0, y0, 0, 1, x1, y1, 0, 1};
  const double knots[2] = {0, 1}, origin[3] = {0, 0, 0}, ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, iges_type, 0);
}

int close_boundary_planes(gco::psurface* s, int closure, double frames[18]) {
  if (!usable(s) || (closure != 1 && closure != 2)) return -1;
  std::vector<double> p0, p1;
  double f[18];
  // Both ends are fitted before either is moved, so a refused far end changes nothing.
  if (end_plane(s, closure, 0, &p0, f) != 0 || end_plane(s, closure, 1, &p1, f + 9) != 0)
    return -1;
  const int n = end_count(s, closure);
  for (int j = 0; j < n; ++j)
    for (int k = 0; k < 3; ++k) {
      end_point(s, closure, 0, j)[k] = p0[3 * j + k];
      end_point(s, closure, 1, j)[k] = p1[3 * j + k];
    }
  // Cached iso data would still describe the ends before the move.
  if (s->cache) free_psurface_iso_cache(&s->cache);
  for (int i = 0; i < 18; ++i) frames[i] = f[i];
  return 0;
}

int split_close_surface(gco::psurface* s, int closure, gco::psurface** first,
                        gco::psurface** second) {
  *first = *second = nullptr;
  if (!usable(s) || (closure != 1 && closure != 2)) return -1;
  const int p = closure == 1 ? s->degree_u : s->degree_v;
  const int n = closure == 1 ? s->ncols : s->nrows;
  const std::vector<double> k = close_prim_knots(s, closure);
  if (k.empty()) return -1;
  const double lo = k.front(), hi = k.back(), m = 0.5 * (lo + hi);
  double c = m;
  if (n >= 2 * p) {
    // Distances that differ only by rounding are equal, so the first knot keeps the tie.
    const double tie = 1e-12 * (hi - lo);
    // With degree 3, six points and knots 0, 0, 0, 1/3, 2/3, 1, 1, 1, the search starts at 1/3.
    // The knot 2/3 is just as far from 0.5, so 1/3 stays.
    c = k[p];
    for (int i = p + 1; i <= n - 1 && i < static_cast<int>(k.size()); ++i)
      if (std::fabs(k[i] - m) < std::fabs(c - m) - tie) c = k[i];
  }
  *first = copy_psurface(&s);
  *second = copy_psurface(&s);
  if (!*first || !*second) {
    progress_error("Error - cannot divide surface for close primitive\n");
    return -1;
  }
  auto trim = closure == 1 ? trim_psurface_u : trim_psurface_v;
  if (trim(*first, lo, c) != 0 || trim(*second, c, hi) != 0) {
    progress_error("Error - cannot divide surface for close primitive\n");
    return -1;
  }
  return 0;
}

void build_four_sided_face(gco::psurface* s, const int edges[4], int surf_slot, int solid_id,
                           int dirn, gco::psurface** surf, gco::face** face) {
  *surf = nullptr;
  *face = nullptr;
  double box[4];
  psurface_param_box(s, box);
  const double u0 = box[0], v0 = box[1], u1 = box[2], v1 = box[3];
  gco::psurface* copy = copy_psurface(&s);
  gco::face* f = copy ? create_face(2100, solid_id, surf_slot, 1, 4, dirn) : nullptr;
  if (!f) {
    free_if(&copy);
    return;
  }
  f->nedges[0] = 4;
  // The sides go round counter-clockwise in (u, v), each starting where the one before ended.
  const double xy[4][4] = {{u0, v0, u1, v0}, {u1, v0, u1, v1}, {u1, v1, u0, v1}, {u0, v1, u0, v0}};
  // The edges run with rising parameter, while the last two sides go back along it, hence -1.
  const int dirs[4] = {1, 1, -1, -1};
  for (int i = 0; i < 4; ++i) {
    f->edgeptr[i] = edges[i];
    f->direction[i] = dirs[i];
    f->edgecurve[i] = close_prim_uv_line(xy[i][0], xy[i][1], xy[i][2], xy[i][3], 0);
    if (!f->edgecurve[i]) {
      free_face(&f);
      free_psurface(&copy);
      return;
    }
  }
  *surf = copy;
  *face = f;
}

int build_close_cap_face(gco::psurface* first, gco::psurface* second, int t, int closure,
                         const double frame[9], int solid_id, int plane_slot, int e0, int e1,
                         int* orient, gco::plane** plane, gco::face** face) {
  *plane = nullptr;
  *face = nullptr;
  const double* O = frame;
  double U[3] = {frame[3], frame[4], frame[5]}, V[3] = {frame[6], frame[7], frame[8]};
  double N[3];
  vec_cross(U, V, N);
  // The surface's run away from (t = 0) or towards (t = 1) the end, on the first half.
  const int n = closure == 1 ? first->nrows : first->ncols;
  auto P = [&](int i) { return closure == 1 ? cp(first, i, 0) : cp(first, 0, i); };
  // Both ends are read in rising parameter, over two steps where there are enough points: with n =
  // 5, from 0 to 2 at the start and from 2 to 4 at the far end. So d points into the tube at the
  // start and out of it at the far end.
  int a = 0, b = n < 3 ? 1 : 2;
  if (t == 1) {
    a = n < 3 ? n - 2 : n - 3;
    b = n - 1;
  }
  const double d[3] = {P(b)[0] - P(a)[0], P(b)[1] - P(a)[1], P(b)[2] - P(a)[2]};
  if (vec_dot(d, N) < 0)
    for (double& v : V) v = -v;
  gco::pcurve* iso[2] = {nullptr, nullptr};
  gco::psurface* halves[2] = {first, second};
  // 3 - closure swaps codes 1 and 2, giving the open direction. If the second half fails, the
  // first half's curve is still held here and must be freed.
  for (int h = 0; h < 2; ++h)
    if (psurface_iso_pcurve_by_kind(halves[h], 3 - closure, t, 1, &iso[h]) != 0) {
      progress_error("Close surface - iso evaluation error at %f\n", static_cast<double>(t));
      if (iso[0]) free_pcurve(&iso[0]);
      return -1;
    }
  for (gco::pcurve* c : iso) map_to_plane(c, O, U, V);
  double S = 0.0;
  const double* prev = nullptr;
  for (gco::pcurve* c : iso)
    for (int j = 0; j < c->npoints; ++j) {
      const double* q = c->points + 4 * j;
      // Sums twice the signed area, positive for clockwise: a counter-clockwise unit square gives
      // -2. prev carries over from the first curve to the second, and the second ends where the
      // first began, so no closing term is needed.
      if (prev) S += (q[0] - prev[0]) * (q[1] + prev[1]);
      prev = q;
    }
  int o = 1;
  if (S > 0) {
    o = -1;
    for (double& v : V) v = -v;
    // The points were mapped with the old V, so their second coordinate must change sign along
    // with it; the loop then runs counter-clockwise.
    for (gco::pcurve* c : iso)
      for (int j = 0; j < c->npoints; ++j) c->points[4 * j + 1] = -c->points[4 * j + 1];
  }
  vec_cross(U, V, N);
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(O, N), O, U, V);
  // The plane normal times this direction points out of the tube at both ends. For a start cap
  // with the tube running along +z and o = -1, the normal is -z and the direction is +1.
  gco::face* f = pl ? create_face(2100, solid_id, plane_slot, 1, 2, t == 1 ? o : -o) : nullptr;
  if (!f) {
    if (pl) free_plane(&pl);
    free_pcurve(&iso[0]);
    free_pcurve(&iso[1]);
    return -1;
  }
  f->nedges[0] = 2;
  f->edgeptr[0] = e0;
  f->edgeptr[1] = e1;
  // Both uses run forward because build_close_split_edges makes these edges from the same
  // iso-lines.
  f->direction[0] = f->direction[1] = 1;
  // The mapped iso-lines belong to no slot; the face takes them as they are.
  f->edgecurve[0] = iso[0];
  f->edgecurve[1] = iso[1];
  *orient = o;
  *plane = pl;
  *face = f;
  return 0;
}

int build_close_split_faces(gco::psurface* first, gco::psurface* second, int closure,
                            const double frames[18], int solid_id, gco_block* b) {
  const int cap_slot[2] = {5, 7}, cap_edges[2][2] = {{11, 12}, {13, 14}};
  int o[2] = {1, 1};
  for (int e = 0; e < 2; ++e) {
    gco::plane* pl = nullptr;
    gco::face* f = nullptr;
    if (build_close_cap_face(first, second, e, closure, frames + 9 * e, solid_id, cap_slot[e],
                             cap_edges[e][0], cap_edges[e][1], &o[e], &pl, &f) != 0)
      return -1;
    if (!scratch::put(b, cap_slot[e], GCO_PLANE, pl)) {
      free_plane(&pl);
      free_face(&f);
      return -1;
    }
    // The plane is in its slot by now and belongs to the block, so only the face is freed on
    // failure.
    if (!scratch::put(b, cap_slot[e] + 1, GCO_FACE, f)) {
      free_face(&f);
      return -1;
    }
  }
  // With o = 1 the ring turns counter-clockwise about the tube's run. For a run along +z, at the
  // ring's +x side the closed direction goes along +y, and y x z = +x points outward. With closure
  // 2 the u and v roles swap, so the surface normal points inward and the sign turns.
  const int s = closure == 1 ? o[0] : -o[0];
  // Edges are listed in the side order of build_four_sided_face: v low, u high, v high, u low.
  // Edges 9 and 10 appear in both halves, once forward and once backward.
  static const int kEdges[2][2][4] = {{{11, 10, 13, 9}, {12, 9, 14, 10}},
                                      {{9, 13, 10, 11}, {10, 14, 9, 12}}};
  gco::psurface* halves[2] = {first, second};
  for (int h = 0; h < 2; ++h) {
    gco::psurface* sc = nullptr;
    gco::face* f = nullptr;
    build_four_sided_face(halves[h], kEdges[closure - 1][h], 1 + 2 * h, solid_id, s, &sc, &f);
    if (!sc) return -1;
    if (!scratch::put(b, 1 + 2 * h, GCO_PSURFACE, sc)) {
      free_psurface(&sc);
      free_face(&f);
      return -1;
    }
    if (!scratch::put(b, 2 + 2 * h, GCO_FACE, f)) {
      free_face(&f);
      return -1;
    }
  }
  return 0;
}

int build_close_split_edges(gco::psurface* first, gco::psurface* second, int closure,
                            gco_block* b) {
  struct edge_row {
    int slot, half, closed_dir, t, f0, f1, v0, v1;
  };
  // Edge 11 runs from 21 to 22 on the first half and edge 12 back from 22 to 21 on the second,
  // which closes the start ring; 13 and 14 do the same at the far end.
  static const edge_row kRows[6] = {
      {9, 0, 1, 0, 2, 4, 21, 23},  {10, 0, 1, 1, 2, 4, 22, 24}, {11, 0, 0, 0, 2, 6, 21, 22},
      {12, 1, 0, 0, 4, 6, 22, 21}, {13, 0, 0, 1, 2, 8, 23, 24}, {14, 1, 0, 1, 4, 8, 24, 23}};
  gco::psurface* halves[2] = {first, second};
  for (const edge_row& r : kRows) {
    if (!scratch::put_edge(b, r.slot, r.slot + 6, r.f0, r.f1, r.v0, r.v1)) return -1;
    const int dir = r.closed_dir ? closure : 3 - closure;
    gco::pcurve* c = nullptr;
    if (psurface_iso_pcurve_by_kind(halves[r.half], dir, r.t, 1, &c) != 0) {
      progress_error("Close surface - iso evaluation error at %f\n", static_cast<double>(r.t));
      return -1;
    }
    // Fills the curve slot that the edge record already names, six above the edge's own.
    if (!scratch::put(b, r.slot + 6, GCO_PCURVE, c)) {
      free_pcurve(&c);
      return -1;
    }
  }
  return 0;
}

int build_close_split_vertices(gco::psurface* first, int closure, int solid_id, gco_block* b) {
  double box[4];
  psurface_param_box(first, box);
  const double u0 = box[0], v0 = box[1], u1 = box[2], v1 = box[3];
  // Vertices 22 and 23 swap corners between the two closure codes.
  const double uv1[8] = {u0, v0, u1, v0, u0, v1, u1, v1};
  // With this order 21 and 22 lie on the start end and 21 and 23 on the seam for either closure,
  // so the edge and vertex tables need no second version.
  const double uv2[8] = {u0, v0, u0, v1, u1, v0, u1, v1};
  double P[12];
  if (eval_psurface_points(first, 4, closure == 1 ? uv1 : uv2, P) != 0) {
    progress_error("Error in evaluation of split surface vertices\n");
    return -1;
  }
  // Each vertex joins one lengthwise edge, 9 or 10, and the two edges of its cap.
  static const int kEdges[4][3] = {{9, 11, 12}, {10, 11, 12}, {9, 13, 14}, {10, 13, 14}};
  for (int i = 0; i < 4; ++i) {
    gco::vertex* v = create_vertex(2300, P + 3 * i, solid_id, 3, kEdges[i]);
    if (!scratch::put(b, 21 + i, GCO_VERTEX, v)) {
      if (v) free_vertex(&v);
      return -1;
    }
  }
  return 0;
}

int build_close_tube_brep(gco::psurface* s, int closure, const entity_header* header,
                          int solid_slot_id, gco_block* out) {
  if (!usable(s) || (closure != 1 && closure != 2)) return -1;
  // Everything runs on a copy; the caller's surface changes only when the solid is made.
  gco::psurface* work = copy_psurface(&s);
  if (!work) return -1;
  gco::psurface *first = nullptr, *second = nullptr;
  gco_block blk;
  double frames[18];
  bool ok = close_boundary_planes(work, closure, frames) == 0;
  if (ok && split_close_surface(work, closure, &first, &second) != 0) {
    progress_error("Error - failure to split close primitive surface\n");
    ok = false;
  }
  if (ok) {
    // The chain stops at the first failure, so each builder can count on the slots filled before
    // it. The solid sits in slot 0, hence the 0 passed as solid id.
    ok = scratch::alloc_slots(header, solid_slot_id, 25, &blk) &&
         scratch::put_solid(&blk, {2, 4, 6, 8}) &&
         build_close_split_faces(first, second, closure, frames, 0, &blk) == 0 &&
         build_close_split_edges(first, second, closure, &blk) == 0 &&
         build_close_split_vertices(first, closure, 0, &blk) == 0;
    if (ok) {
      // The split trims copies, so work still has the row and column counts of s and can be copied
      // back row by row.
      for (int r = 0; r < s->nrows; ++r)
        std::memcpy(s->rows[r], work->rows[r], sizeof(double) * 4 * s->ncols);
      if (s->cache) free_psurface_iso_cache(&s->cache);
    }
    if (scratch::hand_over(ok, &blk, out) != 0) ok = false;
  }
  // The block holds copies made by build_four_sided_face, so the halves are freed on success as
  // well.
  free_if(&first);
  free_if(&second);
  free_psurface(&work);
  return ok ? 0 : -1;
}
