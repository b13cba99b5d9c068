/*
 * Turns primitive data into matching surface and face records: a plane per block side, a plane for
 * a pyramid's base and a ruled surface per pyramid side. Each maker checks its input, creates the
 * surface and the uv curves, and passes curves and edge ids to a shared loop builder that takes
 * over the curves. The out pointers are written last, after everything exists, so an early return
 * has to free what was made up to there. The edge ids are stored as given and not looked up.
 */
#include "brep/shapes/block_faces.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"

namespace {

// Straight uv edge from (u0, v0) to (u1, v1): the start is the origin.
gco::pcurve* straight_uv_edge(double u0, double v0, double u1, double v1) {
  // Four values per control point, x, y, z and weight, relative to the origin passed below. From
  // (2, 0) to (2, 3) the second point is stored as (0, 3, 0, 1) with origin (2, 0, 0).
  const double pts[8] = {0.0, 0.0, 0.0, 1.0, u1 - u0, v1 - v0, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {u0, v0, 0.0};
  const double ext[2] = {0.0, 1.0};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 0, 0);
}

void free_uv_curves(std::vector<gco::pcurve*>& curves) {
  for (gco::pcurve*& c : curves)
    if (c) free_pcurve(&c);
}

// A face of one loop holding the given uses, directions and (owned, handed over) curves.
gco::face* one_loop_face(int solid, int surface, int dirn, const std::vector<int>& uses,
                         const std::vector<int>& dirs, std::vector<gco::pcurve*>& curves) {
  // uses, dirs and curves must have the same length. The curves belong to this routine from the
  // call on: on failure it frees them here, so a caller then frees only its surface.
  const int n = static_cast<int>(uses.size());
  gco::face* f = create_face(2100, solid, surface, 1, n, dirn);
  if (!f || !f->nedges || !f->edgeptr || !f->direction || !f->edgecurve) {
    if (f) free_face(&f);
    free_uv_curves(curves);
    return nullptr;
  }
  f->nedges[0] = n;
  for (int i = 0; i < n; ++i) {
    f->edgeptr[i] = uses[i];
    f->direction[i] = dirs[i];
    f->edgecurve[i] = curves[i];
    // Each list entry is cleared as its curve moves into the face, which leaves one owner for it.
    curves[i] = nullptr;
  }
  return f;
}

bool all_made(const std::vector<gco::pcurve*>& curves) {
  return std::all_of(curves.begin(), curves.end(), [](const gco::pcurve* c) { return c != nullptr; });
}

}  // namespace

int create_block_face(const double origin[3], const double U[3], const double V[3], double Lu,
                      double Lv, int solid, int surface, const int edges[4], int dirn,
                      gco::plane** plane_out, gco::face** face_out) {
  if (!origin || !U || !V || !edges || !plane_out || !face_out) return -1;
  double N[3];
  vec_cross(U, V, N);
  const double n2 = vec_dot(N, N);
  // For unit U and V, n2 is the squared sine of their angle, so 1e-7 refuses axes within about
  // 0.018 degrees of parallel.
  if (n2 < 1e-7) {
    progress_error("  Degenerate plane defined\n");
    progress_error("  uvec  %f %f %f\n", U[0], U[1], U[2]);
    progress_error("  vvec  %f %f %f\n", V[0], V[1], V[2]);
    progress_error("  norm  %f %f %f\n", N[0], N[1], N[2]);
    return -1;
  }
  const double s = std::sqrt(std::min(1.0, n2));
  // The signed cosine places the far corners on the correct side for obtuse angles too.
  const double c = vec_dot(U, V);
  double Vp[3];
  // N x U has length s for a unit U, hence the division; Vp is then a unit vector even though N
  // need not be.
  vec_cross(N, U, Vp);
  for (double& x : Vp) x /= s;
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(origin, N), origin, U, Vp);
  if (!pl) return -1;
  // The loop runs around the parallelogram. With Lu = Lv = 2 and V at 60 degrees to U, c = 0.5 and
  // s = 0.866, giving corners (0, 0), (2, 0), (3, 1.732) and (1, 1.732).
  std::vector<gco::pcurve*> curves = {
      straight_uv_edge(0.0, 0.0, Lu, 0.0),
      straight_uv_edge(Lu, 0.0, Lu + c * Lv, s * Lv),
      straight_uv_edge(Lu + c * Lv, s * Lv, c * Lv, s * Lv),
      straight_uv_edge(c * Lv, s * Lv, 0.0, 0.0)};
  if (!all_made(curves)) {
    free_uv_curves(curves);
    free_plane(&pl);
    return -1;
  }
  // The third and fourth edges are used backwards, but their uv curves above already run in loop
  // order.
  gco::face* f = one_loop_face(solid, surface, dirn, {edges[0], edges[1], edges[2], edges[3]},
                               {1, 1, -1, -1}, curves);
  if (!f) {
    free_plane(&pl);
    return -1;
  }
  *plane_out = pl;
  *face_out = f;
  return 0;
}

int string_to_plane_uv_pcurve(const gco::string* s, const double O[3], const double X[3],
                              const double Y[3], gco::pcurve** out) {
  if (!s || !O || !X || !Y || !out || s->nsections < 1 || !s->sections) return -1;
  const gco::string_section& sec = s->sections[0];
  const int n = sec.npoints;
  if (n < 2 || !sec.points) return -1;
  std::vector<double> pts(4 * n), knots(n);
  for (int i = 0; i < n; ++i) {
    double rel[3];
    // With O = (1, 1, 0) and X, Y along the world axes, the point (4, 3, 0) becomes (3, 2). An
    // offset square to the plane is dropped.
    vec_sub(sec.points + 3 * i, O, rel);
    pts[4 * i] = vec_dot(rel, X);
    pts[4 * i + 1] = vec_dot(rel, Y);
    pts[4 * i + 2] = 0.0;
    pts[4 * i + 3] = 1.0;
    knots[i] = i;
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 1.0};
  gco::pcurve* pc = create_pcurve(702, 1, n, pts.data(), knots.data(), origin, 0, ext, 0, 0, 0, 1, 1);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

int pcurve_to_plane_uv_pcurve(const gco::pcurve* pc, const double O[3], const double X[3],
                              const double Y[3], gco::pcurve** out) {
  if (!pc || !O || !X || !Y || !out || pc->npoints < 1 || !pc->points || !pc->knots) return -1;
  const int n = pc->npoints;
  std::vector<double> pts(4 * n);
  for (int i = 0; i < n; ++i) {
    double p[3], rel[3];
    // Control points are stored relative to the curve's origin, so it is added back before O is
    // subtracted; the new curve then has origin 0.
    vec_add(pc->points + 4 * i, pc->origin, p);
    vec_sub(p, O, rel);
    pts[4 * i] = vec_dot(rel, X);
    pts[4 * i + 1] = vec_dot(rel, Y);
    pts[4 * i + 2] = 0.0;
    pts[4 * i + 3] = pc->points[4 * i + 3];
  }
  const double origin[3] = {0.0, 0.0, 0.0};
  // Knots and extents are passed on unchanged, so the uv curve keeps the profile curve's
  // parametrisation.
  gco::pcurve* uv = create_pcurve(702, pc->degree, n, pts.data(), pc->knots, origin, pc->trim_flag,
                                  pc->extents, pc->uniform, pc->rational, pc->closed,
                                  pc->iges_type, pc->planar);
  if (!uv) return -1;
  *out = uv;
  return 0;
}

int create_pyramid_base_face(const gco::pprmd* pyramid, gco_block* block, int solid, int surface,
                             const int* edges, int* side_sign, gco::plane** plane_out,
                             gco::face** face_out) {
  if (!pyramid || !edges || !side_sign || !plane_out || !face_out || pyramid->n_curves < 1 ||
      !pyramid->curve_ids)
    return -1;
  const double* O = pyramid->frame;
  const double* X = pyramid->frame + 3;
  const double* Y = pyramid->frame + 6;
  double N[3], rel[3];
  vec_cross(X, Y, N);
  vec_sub(pyramid->apex, O, rel);
  // With N = +z and the apex at height 5 the sign is 1 and the face gets direction -1, so the base
  // looks away from the apex. An apex in the base plane counts as sign 1.
  const int sign = vec_dot(rel, N) < 0.0 ? -1 : 1;
  const int n = pyramid->n_curves;
  std::vector<gco::pcurve*> curves(n, nullptr);
  for (int i = 0; i < n; ++i) {
    gco_slot* s = gco_slot_at(block, pyramid->curve_ids[i]);
    const int type = s && s->header && s->record ? s->header->type : 0;
    int rc = -1;
    if (type == GCO_STRING)
      rc = string_to_plane_uv_pcurve(static_cast<const gco::string*>(s->record), O, X, Y, &curves[i]);
    else if (type == GCO_PCURVE)
      rc = pcurve_to_plane_uv_pcurve(static_cast<const gco::pcurve*>(s->record), O, X, Y, &curves[i]);
    else
      progress_error("Unsupported curve type %d for pyramid\n", type);
    if (rc != 0) {
      free_uv_curves(curves);
      return -1;
    }
  }
  gco::plane* pl = create_plane(2500, N[0], N[1], N[2], -vec_dot(N, O), O, X, Y);
  if (!pl) {
    free_uv_curves(curves);
    return -1;
  }
  std::vector<int> uses(edges, edges + n), dirs(n, 1);
  gco::face* f = one_loop_face(solid, surface, -sign, uses, dirs, curves);
  if (!f) {
    free_plane(&pl);
    return -1;
  }
  *side_sign = sign;
  *plane_out = pl;
  *face_out = f;
  return 0;
}

int create_pyramid_side_face(const gco::pprmd* pyramid, const gco_slot* curve, int solid,
                             int surface, const int edges[4], int dirn,
                             gco::psurface** surface_out, gco::face** face_out) {
  if (!pyramid || !curve || !edges || !surface_out || !face_out) return -1;
  const int type = curve->header && curve->record ? curve->header->type : 0;
  double P0[3];
  std::vector<double> row0;  // x, y, z, w relative to P0
  std::vector<double> uknots;
  int degree = 1, rational = 0;
  if (type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(curve->record);
    if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 || !s->sections[0].points)
      return -1;
    const double* p = s->sections[0].points;
    for (int k = 0; k < 3; ++k) P0[k] = p[k];
    row0 = {0.0, 0.0, 0.0, 1.0, p[3] - P0[0], p[4] - P0[1], p[5] - P0[2], 1.0};
    uknots = {0.0, 1.0};
  } else if (type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(curve->record);
    const int nk = pcurve_knot_count(pc->degree, pc->npoints);
    if (pc->npoints < 2 || pc->degree < 1 || !pc->points || !pc->knots || nk < 2) return -1;
    for (int k = 0; k < 3; ++k) P0[k] = pc->points[k] + pc->origin[k];
    for (int i = 0; i < pc->npoints; ++i) {
      for (int k = 0; k < 3; ++k) row0.push_back(pc->points[4 * i + k] + pc->origin[k] - P0[k]);
      row0.push_back(pc->points[4 * i + 3]);
    }
    uknots.assign(pc->knots, pc->knots + nk);
    degree = pc->degree;
    rational = pc->rational;
  } else {
    progress_error("Unsupported curve type %d for pyramid\n", type);
    return -1;
  }
  const int ncols = static_cast<int>(row0.size() / 4);
  // The second row repeats the apex once per column, which collapses that side to a point. A
  // straight profile from (0, 0, 0) to (4, 0, 0) with apex (2, 2, 3) gives rows (0, 0, 0), (4, 0,
  // 0) and (2, 2, 3), (2, 2, 3).
  std::vector<double> net(row0);
  for (int i = 0; i < ncols; ++i) {
    for (int k = 0; k < 3; ++k) net.push_back(pyramid->apex[k] - P0[k]);
    net.push_back(1.0);
  }
  const double vknots[2] = {0.0, 1.0};
  gco::psurface* ps = create_psurface(802, degree, 1, ncols, 2, net.data(), 0.0, uknots.data(),
                                      vknots, P0, 0, 0, rational, 0, 0, 0, 0);
  if (!ps) return -1;
  // The uv loop follows the surface's own u range, which for a pcurve need not be 0 to 1.
  const double u0 = uknots.front(), u1 = uknots.back();
  std::vector<gco::pcurve*> curves = {straight_uv_edge(u0, 0.0, u1, 0.0), straight_uv_edge(u1, 0.0, u1, 1.0),
                                      straight_uv_edge(u1, 1.0, u0, 1.0), straight_uv_edge(u0, 1.0, u0, 0.0)};
  gco::face* f = nullptr;
  // one_loop_face frees the curves itself when it fails, so only the branch that does not call it
  // frees them here.
  if (all_made(curves))
    f = one_loop_face(solid, surface, dirn, {edges[0], edges[1], edges[2], edges[3]}, {1, 1, 1, -1}, curves);
  else
    free_uv_curves(curves);
  if (!f) {
    free_psurface(&ps);
    return -1;
  }
  *surface_out = ps;
  *face_out = f;
  return 0;
}
