// Projected primitive: edge curves projected along the vector onto a plane, and the side
// faces between a use's top curve and its projection.

#include <cmath>
#include <vector>

#include "brep/prep/projected_prim.h"
#include "framework/options.h"
#include "gco/vector_algebra.h"

namespace {

// Origin for new curves whose points are already in final coordinates.
const double kZero[3] = {0.0, 0.0, 0.0};

// Moves P along V onto the plane (Q, N); [out] R and the plane coordinates x, y.
void project_point(const double P[3], const double Q[3], const double X[3], const double Y[3],
                   const double N[3], const double V[3], double vn, double R[3], double* x,
                   double* y) {
  // The caller passes vn = V . N and has made sure it is not near zero. x and y are plain dot
  // products, so they are true plane coordinates when X and Y are perpendicular unit vectors.
  double d[3];
  vec_sub(P, Q, d);
  const double s = -vec_dot(d, N) / vn;
  for (int j = 0; j < 3; ++j) R[j] = P[j] + s * V[j];
  vec_sub(R, Q, d);
  *x = vec_dot(d, X);
  *y = vec_dot(d, Y);
}

// Straight degree-1 uv curve from (x0, y0) to (x1, y1), every flag 0.
gco::pcurve* straight_uv(double x0, double y0, double x1, double y1) {
  // Each point is x, y, 0 and weight 1. At degree 1 there is one knot per point, so the curve runs
  // over 0 to 1.
  const double pts[8] = {x0, y0, 0, 1, x1, y1, 0, 1};
  const double knots[2] = {0, 1}, ext[2] = {0, 1};
  return create_pcurve(702, 1, 2, pts, knots, kZero, 0, ext, 0, 0, 0, 0, 0);
}

// Model position of control point i of pc.
void pcurve_point(const gco::pcurve* pc, int i, double P[3]) {
  vec_add(pc->points + 4 * i, pc->origin, P);
}

// A face of one loop of count uses; null when a record cannot be made (everything freed).
gco::face* loop_face(int solid_id, int surf_slot, int dirn, int count, const int* ids,
                     const int* dirs, gco::pcurve** curves) {
  // Takes over the curves in either outcome: the face holds them on success and they are freed on
  // failure. Callers can therefore pass curves without checking them for null and must not free
  // them afterwards.
  gco::face* f = create_face(2100, solid_id, surf_slot, 1, count, dirn);
  bool ok = f != nullptr;
  for (int i = 0; i < count; ++i) ok = ok && curves[i];
  if (!ok) {
    for (int i = 0; i < count; ++i)
      if (curves[i]) free_pcurve(&curves[i]);
    if (f) free_face(&f);
    return nullptr;
  }
  f->nedges[0] = count;
  for (int i = 0; i < count; ++i) {
    f->edgeptr[i] = ids[i];
    f->direction[i] = dirs[i];
    f->edgecurve[i] = curves[i];
  }
  return f;
}

// The four-sided loop around [0, umax] x [0, 1]: top, end vertical, bottom, start vertical.
gco::face* ruled_loop_face(int solid_id, int surf_slot, int dirn, int a, double umax,
                           const int edges[4]) {
  // The top edge keeps the source edge's sense, so its use has direction a. Vertical edges run
  // from the face to the plane: the loop follows the end one and returns against the start one.
  // The bottom edge runs along the use, and the loop goes back along it.
  const int dirs[4] = {a, 1, -1, -1};
  gco::pcurve* c[4] = {straight_uv(0, 0, umax, 0), straight_uv(umax, 0, umax, 1),
                       straight_uv(umax, 1, 0, 1), straight_uv(0, 1, 0, 0)};
  return loop_face(solid_id, surf_slot, dirn, 4, edges, dirs, c);
}

double units() {
  return run_options.units_factor > 0 ? run_options.units_factor : 1.0;
}

}  // namespace

int project_string_along_vector(const gco::string* s, int a, const double Q[3],
                                const double X[3], const double Y[3], const double N[3],
                                const double V[3], int want_3d, gco::pcurve** uv,
                                gco::string** curve3d) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 || !uv) return -1;
  const double vn = vec_dot(V, N);
  // V lying in the plane would give a division by zero in project_point.
  if (std::fabs(vn) < 1e-12) return -1;
  const int m = s->sections[0].npoints;
  std::vector<double> pts(4 * m), R(3 * m), knots(m);
  for (int i = 0; i < m; ++i) {
    // Reading backwards for a negative a makes the result run in the direction of the use: with m
    // = 4 the order is 3, 2, 1, 0.
    const int src = a < 0 ? m - 1 - i : i;
    project_point(s->sections[0].points + 3 * src, Q, X, Y, N, V, vn, &R[3 * i], &pts[4 * i],
                  &pts[4 * i + 1]);
    pts[4 * i + 2] = 0.0;
    pts[4 * i + 3] = 1.0;
    // The parameter is the point number, the same numbering that build_project_bilinear_side_face
    // gives its u knots.
    knots[i] = i;
  }
  const double ext[2] = {0.0, m - 1.0};
  gco::pcurve* c = create_pcurve(702, 1, m, pts.data(), knots.data(), kZero, 0, ext, 0, 0, 0, 1, 1);
  if (!c) return -1;
  if (want_3d) {
    // The 3D copy must come out as one section. If it does not, the uv curve is freed as well, so
    // the caller receives both results or neither.
    gco::string* r = curve3d ? create_string({{301, m, R.data()}, {304, 0, nullptr}}) : nullptr;
    if (!r || r->nsections != 1) {
      if (r) free_string(&r);
      free_pcurve(&c);
      return -1;
    }
    *curve3d = r;
  }
  *uv = c;
  return 0;
}

int project_pcurve_along_vector_uv(const gco::pcurve* pc, int a, const double Q[3],
                                   const double X[3], const double Y[3], const double N[3],
                                   const double V[3], int want_3d, gco::pcurve** uv,
                                   gco::pcurve** curve3d) {
  if (!pc || !pc->points || !pc->knots || pc->npoints < 2 || pc->degree < 1 || !uv) return -1;
  const double vn = vec_dot(V, N);
  if (std::fabs(vn) < 1e-12) return -1;
  const int n = pc->npoints;
  const int L = pcurve_knot_count(pc->degree, n);
  std::vector<double> pts(4 * n), p3(4 * n), knots(L);
  // Projection along a fixed vector is an affine map, so moving the control points and keeping
  // their weights projects the whole curve exactly, rational or not.
  for (int i = 0; i < n; ++i) {
    const int src = a < 0 ? n - 1 - i : i;
    double P[3];
    pcurve_point(pc, src, P);
    project_point(P, Q, X, Y, N, V, vn, &p3[4 * i], &pts[4 * i], &pts[4 * i + 1]);
    pts[4 * i + 2] = 0.0;
    pts[4 * i + 3] = p3[4 * i + 3] = pc->points[4 * src + 3];
  }
  const double* k = pc->knots;
  double ext[2];
  if (a < 0) {
    // Reversed knots are measured back from the last one so that they still increase, starting at
    // 0: 0, 1, 3 becomes 0, 2, 3. The extents swap ends in the same way, so 0.5 to 3 becomes 0 to
    // 2.5.
    for (int i = 0; i < L; ++i) knots[i] = k[L - 1] - k[L - 1 - i];
    ext[0] = k[L - 1] - pc->extents[1];
    ext[1] = k[L - 1] - pc->extents[0];
  } else {
    for (int i = 0; i < L; ++i) knots[i] = k[0] + k[i];
    ext[0] = k[0] + pc->extents[0];
    ext[1] = k[0] + pc->extents[1];
  }
  gco::pcurve* c = create_pcurve(702, pc->degree, n, pts.data(), knots.data(), kZero,
                                 pc->trim_flag, ext, pc->uniform, pc->rational, pc->closed,
                                 pc->iges_type, 1);
  if (!c) return -1;
  if (want_3d) {
    gco::pcurve* r = curve3d ? create_pcurve(702, pc->degree, n, p3.data(), knots.data(), kZero,
                                             pc->trim_flag, ext, pc->uniform, pc->rational,
                                             pc->closed, pc->iges_type, 1)
                             : nullptr;
    // As with strings, a missing 3D curve discards the uv curve and leaves both outputs unset.
    if (!r) {
      free_pcurve(&c);
      return -1;
    }
    *curve3d = r;
  }
  *uv = c;
  return 0;
}

int build_project_planar_side_face(const gco::pcurve* top, const gco::pcurve* bottom, int a,
                                   int solid_id, int surf_slot, int dirn, const int edges[4],
                                   gco::plane** plane, gco::face** face) {
  if (!top || !bottom || !top->points || !bottom->points || top->npoints < 2 ||
      bottom->npoints < 1 || !plane || !face)
    return -1;
  // flat is the distance a control point may lie off the plane; tol is the limit handed to the
  // cross products. A result of -1 also covers a side that is simply not flat, and
  // build_project_faces then tries a ruled surface.
  const double tol = 1e-5, flat = 0.01 / units();
  const int n = top->npoints, m = bottom->npoints;
  double O[3], E[3], U[3], W[3], N[3], Vp[3];
  pcurve_point(top, a < 0 ? n - 1 : 0, O);
  pcurve_point(top, a < 0 ? 0 : n - 1, E);
  vec_sub(E, O, U);
  // A closed top curve starts and ends at one point, so it gives no direction for U and is
  // refused.
  if (vec_normalize(U) != 0) return -1;
  double B[3];
  // Takes a point near the middle of the bottom curve: index 3 of 5, 1 of 2, 0 of 1. The bottom's
  // first point would coincide with O when the start corner lies in the projection plane.
  pcurve_point(bottom, (m + 1) / 2 < m ? (m + 1) / 2 : m - 1, B);
  vec_sub(B, O, W);
  if (vec_normalize(W) != 0 || vec_unit_cross(U, W, N, tol) != 0) return -1;
  auto off = [&](const gco::pcurve* c, int i) {
    double P[3], d[3];
    pcurve_point(c, i, P);
    vec_sub(P, O, d);
    return std::fabs(vec_dot(d, N)) > flat;
  };
  // The two ends lie in the plane by construction, since N is perpendicular to U, so the inner
  // points are what remains to test.
  for (int i = 1; i + 1 < n; ++i)
    if (off(top, i)) return -1;
  for (int i = 0; i < m; ++i)
    if (off(bottom, i)) return -1;
  // Vp is the part of W across U, so it points from the top curve towards the bottom one.
  if (vec_unit_cross(N, U, Vp, tol) != 0) return -1;
  gco::pcurve *top_uv = nullptr, *bot_uv = nullptr;
  // Passing N as the projection vector drops the points squarely onto the side plane, which gives
  // their uv coordinates along U and Vp.
  if (project_pcurve_along_vector_uv(top, a, O, U, Vp, N, N, 0, &top_uv, nullptr) != 0) return -1;
  // The bottom curve already runs in the direction of the use. Reversing it lets the loop return
  // along it, so b0 lies below the end of the top and b1 below its start.
  if (project_pcurve_along_vector_uv(bottom, -1, O, U, Vp, N, N, 0, &bot_uv, nullptr) != 0) {
    free_pcurve(&top_uv);
    return -1;
  }
  const double* t0 = top_uv->points;
  const double* t1 = top_uv->points + 4 * (top_uv->npoints - 1);
  const double* b0 = bot_uv->points;
  const double* b1 = bot_uv->points + 4 * (bot_uv->npoints - 1);
  // An edge number of 0 means that this corner lies in the projection plane and has no vertical
  // edge. The loop then shrinks to three uses, or to two when both are missing.
  int ids[4], dirs[4], count = 0;
  gco::pcurve* curves[4];
  ids[count] = edges[0], dirs[count] = a, curves[count++] = top_uv;
  if (edges[1] != 0) ids[count] = edges[1], dirs[count] = 1, curves[count++] = straight_uv(t1[0], t1[1], b0[0], b0[1]);
  ids[count] = edges[2], dirs[count] = -1, curves[count++] = bot_uv;
  if (edges[3] != 0) ids[count] = edges[3], dirs[count] = -1, curves[count++] = straight_uv(b1[0], b1[1], t0[0], t0[1]);
  // The fourth coefficient makes the plane pass through O: N . P - O . N = 0.
  gco::plane* p = create_plane(2500, N[0], N[1], N[2], -vec_dot(O, N), O, U, Vp);
  // From here the uv curves belong to loop_face, so the failure branch below does not free them
  // one by one.
  gco::face* f = loop_face(solid_id, surf_slot, dirn, count, ids, dirs, curves);
  if (!p || !f) {
    if (p) free_plane(&p);
    if (f) free_face(&f);
    return -1;
  }
  *plane = p;
  *face = f;
  return 0;
}

int build_project_ruled_side_face(const gco::pcurve* top, const gco::pcurve* bottom, int a,
                                  int solid_id, int surf_slot, int dirn, const int edges[4],
                                  gco::psurface** surface, gco::face** face) {
  // The top and bottom rows share one degree and one u knot row, so the two curves must agree in
  // degree and number of points.
  if (!top || !bottom || !top->points || !bottom->points || !top->knots || top->degree < 1 ||
      top->npoints < 2 || bottom->npoints != top->npoints || bottom->degree != top->degree ||
      !surface || !face)
    return -1;
  const int m = top->npoints, p = top->degree, L = pcurve_knot_count(p, m);
  double O[3];
  pcurve_point(top, a < 0 ? m - 1 : 0, O);
  std::vector<double> pts(8 * m), uk(L);
  // Row 0 is the top curve and row 1 the bottom, both relative to O, which becomes the surface
  // origin. The top is turned into the direction of the use; the bottom already has it and is read
  // straight through.
  for (int i = 0; i < m; ++i) {
    const int src = a < 0 ? m - 1 - i : i;
    double P[3];
    pcurve_point(top, src, P);
    for (int j = 0; j < 3; ++j) pts[4 * i + j] = P[j] - O[j];
    pts[4 * i + 3] = top->points[4 * src + 3];
    pcurve_point(bottom, i, P);
    for (int j = 0; j < 3; ++j) pts[4 * (m + i) + j] = P[j] - O[j];
    pts[4 * (m + i) + 3] = bottom->points[4 * i + 3];
  }
  // Walks the top's knots from the start of the use, so uk begins at 0 and increases either way.
  // Knots 2, 3, 5 give 0, 1, 3 forwards and 0, 2, 3 backwards.
  const int s = a < 0 ? L - 1 : 0, step = a < 0 ? -1 : 1;
  for (int i = 0; i < L; ++i) uk[i] = step * (top->knots[s + step * i] - top->knots[s]);
  const double vk[2] = {0.0, 1.0};
  gco::psurface* ps = create_psurface(802, p, 1, m, 2, pts.data(), 0.0, uk.data(), vk, O, 0, 0,
                                      top->rational, 0, 0, top->iges_type, 0);
  // The loop spans u up to the last knot and keeps four uses even where an entry of edges is 0.
  gco::face* f = ps ? ruled_loop_face(solid_id, surf_slot, dirn, a, uk[L - 1], edges) : nullptr;
  if (!ps || !f) {
    if (ps) free_psurface(&ps);
    return -1;
  }
  *surface = ps;
  *face = f;
  return 0;
}

int build_project_bilinear_side_face(const gco::string* top, const gco::string* bottom, int a,
                                     int solid_id, int surf_slot, int dirn, const int edges[4],
                                     gco::psurface** surface, gco::face** face) {
  if (!top || !bottom || top->nsections < 1 || bottom->nsections < 1 || !top->sections ||
      !bottom->sections || !surface || !face)
    return -1;
  const gco::string_section& ts = top->sections[0];
  const gco::string_section& bs = bottom->sections[0];
  const int m = ts.npoints;
  // Points are paired by number, so both strings need the same count.
  if (m < 2 || bs.npoints != m || !ts.points || !bs.points) return -1;
  const double* O = ts.points + 3 * (a < 0 ? m - 1 : 0);
  std::vector<double> pts(8 * m), uk(m);
  for (int i = 0; i < m; ++i) {
    const int src = a < 0 ? m - 1 - i : i;
    for (int j = 0; j < 3; ++j) {
      pts[4 * i + j] = ts.points[3 * src + j] - O[j];
      pts[4 * (m + i) + j] = bs.points[3 * i + j] - O[j];
    }
    pts[4 * i + 3] = pts[4 * (m + i) + 3] = 1.0;
    // Whole-number knots make each string segment one unit of u, which is why the loop ends at u =
    // m - 1.
    uk[i] = i;
  }
  const double vk[2] = {0.0, 1.0};
  gco::psurface* ps = create_psurface(802, 1, 1, m, 2, pts.data(), 0.0, uk.data(), vk, O, 0, 0, 0,
                                      0, 0, 1, 0);
  gco::face* f = ps ? ruled_loop_face(solid_id, surf_slot, dirn, a, m - 1.0, edges) : nullptr;
  if (!ps || !f) {
    if (ps) free_psurface(&ps);
    return -1;
  }
  *surface = ps;
  *face = f;
  return 0;
}
