/*
 * Replaces the psurfaces of solid faces by simpler surfaces. simplify_faces_in_block walks the
 * faces in a slot array and hands each psurface to convert_surface, which seeks a surface of
 * revolution and then has srev_to_analytic look for a sphere, torus, cylinder or cone in it. The
 * result goes into the same slot, so surface ids held by faces stay valid. A sense of -1 means
 * that the new surface runs against the old one and the face must be reversed; a map carries it to
 * later faces on the same surface. psurface_to_plane stands apart from this walk and builds a
 * plane from a flat net.
 */
#include "geometry/surfaces/surface_recognition.h"

#include <cmath>
#include <map>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/face_service_hooks.h"
#include "geometry/surfaces/srev_recognition.h"
#include "geometry/surfaces/surface_simplify.h"

namespace {

void sub(const double* a, const double* b, double* o) {
  for (int i = 0; i < 3; ++i) o[i] = a[i] - b[i];
}

int from_arc(const gco::conic* arc, const double* P0, const double* A, double t, void** out,
             int* type, int* sense) {
  double C[3], X[3], Y[3], N[3];
  mat3_mult_vec_axes(arc->vertex, &arc->orient[0][0], C, X, Y, N);
  double d0[3], d1[3];
  sub(P0, C, d0);
  const double PA[3] = {P0[0] + A[0], P0[1] + A[1], P0[2] + A[2]};
  sub(PA, C, d1);
  double B[3];
  // The axis must lie in the arc's plane, so two of its points are tested against it. B is then
  // the in-plane unit vector square to the axis.
  if (std::fabs(vec_dot(d0, N)) > t || std::fabs(vec_dot(d1, N)) > t ||
      vec_unit_cross(A, N, B, 1e-6) != 0)
    return -1;
  double cp[3];
  sub(C, P0, cp);
  const double h = vec_dot(cp, B);
  const double r = arc->hmajor;
  if (std::fabs(h) < t) {
    // The tangent at the arc's middle tells which way it runs: angles -pi/2 to pi/2 with Y along A
    // give m = 0, the tangent Y and sense 1.
    const double m = 0.5 * (arc->start_angle + arc->end_angle);
    double tan[3];
    for (int i = 0; i < 3; ++i) tan[i] = std::cos(m) * Y[i] - std::sin(m) * X[i];
    *sense = vec_dot(tan, A) > 0.0 ? 1 : -1;
    *out = create_sphere(3200, r, C, B, A);
    *type = 33;
    return 0;
  }
  double T[3];
  for (int i = 0; i < 3; ++i) T[i] = C[i] - h * B[i];
  double major = std::fabs(h);
  *sense = h < 0.0 ? -1 : 1;
  // With |h| < r the circle crosses the axis and is split in two parts. An arc whose midpoint lies
  // across the axis from the centre is the inner one, marked by a negative major radius, the case
  // torus_param_range_tol answers with acos(-R / r).
  if (std::fabs(h) < r) {
    const double half = 0.5;
    double M[3];
    if (eval_conic_points(arc, 1, &half, 1, M) != 0) return -1;
    double mt[3];
    sub(M, T, mt);
    const double g = vec_dot(mt, B);
    if (h * g < 0.0) {
      major = -std::fabs(h);
      *sense = h < 0.0 ? 1 : -1;
    }
  }
  *out = create_torus(3300, major, r, T, B, A);
  *type = 34;
  return 0;
}

int from_line(const gco::string* s, const double* P0, const double* A, double t, void** out,
              int* type, int* sense) {
  if (!s || s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 ||
      !s->sections[0].points)
    return -1;
  const double* G0 = s->sections[0].points;
  const double* G1 = G0 + 3;
  double g0[3], g1[3];
  sub(G0, P0, g0);
  sub(G1, P0, g1);
  const double t0 = vec_dot(g0, A), t1 = vec_dot(g1, A);
  double R0[3], R1[3], F0[3];
  for (int i = 0; i < 3; ++i) {
    R0[i] = g0[i] - t0 * A[i];
    R1[i] = g1[i] - t1 * A[i];
    F0[i] = P0[i] + t0 * A[i];
  }
  const double r0 = vec_norm(R0), r1 = vec_norm(R1);
  double B[3];
  if (r0 > t) {
    for (int i = 0; i < 3; ++i) B[i] = R0[i];
    double N[3];
    // A skew line would sweep a hyperboloid.
    if (vec_unit_cross(A, B, N, t) != 0 || std::fabs(vec_dot(g1, N)) > t) return -1;
  } else {
    // G0 on the axis means that the line meets it, so no skew test is needed; with G1 there too
    // nothing is swept.
    if (r1 <= t) return -1;
    for (int i = 0; i < 3; ++i) B[i] = R1[i];
  }
  if (vec_normalize(B) != 0) return -1;
  double dir[3];
  sub(G1, G0, dir);
  if (std::fabs(r0 - r1) < t) {
    *sense = vec_dot(dir, A) > 0.0 ? 1 : -1;
    *out = create_cylinder(3000, r0, P0, B, A);
    *type = 31;
    return 0;
  }
  const double len = vec_norm(dir);
  if (len <= 0.0) return -1;
  double c = vec_dot(dir, A) / len;
  // Rounding can push c just past 1, where acos gives NaN.
  c = c > 1.0 ? 1.0 : (c < -1.0 ? -1.0 : c);
  double alpha = std::acos(c);
  double axis[3] = {A[0], A[1], A[2]};
  *sense = 1;
  // The axis is turned to run with the line, keeping the half angle acute: 150 degrees becomes 30
  // with sense -1.
  if (alpha > M_PI / 2.0) {
    alpha = M_PI - alpha;
    for (double& x : axis) x = -x;
    *sense = -1;
  }
  if (alpha > 0.495 * M_PI) return -1;
  // A radius shrinking along the axis takes a negative angle: r0 = 2 at -30 degrees puts the apex
  // at u = 4 by the rule in cone_param_range.
  if (r0 > r1) alpha = -alpha;
  *out = create_cone(3100, r0, alpha, F0, B, axis);
  *type = 32;
  return 0;
}

}  // namespace

int srev_to_analytic(const gco::srevolution* s, double tol, void** out, int* type, int* sense) {
  if (!out || !type || !sense) return -1;
  *out = nullptr;
  *type = 0;
  if (!s || !s->axis || s->axis->nsections < 1 || !s->axis->sections ||
      s->axis->sections[0].npoints < 2 || !s->axis->sections[0].points || !s->curve ||
      !s->curve->curve)
    return -1;
  const double* P0 = s->axis->sections[0].points;
  double A[3];
  sub(P0 + 3, P0, A);
  if (vec_norm(A) <= 0.0) return -1;
  const double l = vec_norm(A);
  for (double& x : A) x /= l;
  // sn is kept apart so that *sense is written on success alone, while *out and *type are cleared
  // on failure.
  int sn = 1, rc = -1;
  if (s->curve->curve_type == 2) {
    auto* c = static_cast<const gco::conic*>(s->curve->curve);
    if (c->type == 'a') rc = from_arc(c, P0, A, tol, out, type, &sn);
  } else if (s->curve->curve_type == 3) {
    rc = from_line(static_cast<const gco::string*>(s->curve->curve), P0, A, tol, out, type, &sn);
  }
  // A constructor that refused its vectors made nothing: that is no result either.
  if (rc != 0 || !*out) {
    *out = nullptr;
    *type = 0;
    return -1;
  }
  *sense = sn;
  return 0;
}

int psurface_to_plane(const gco::psurface* s, gco::plane** out, double tol) {
  if (!s || !out || !s->rows) return -1;
  if (s->degree_u > 1 || s->degree_v > 1 || s->ncols > 2 || s->nrows > 2)
    return psurface_to_plane_general(s, out, tol);
  if (s->ncols < 2 || s->nrows < 2) return -1;
  const double* P00 = s->rows[0];
  const double* P01 = s->rows[0] + 4;
  const double* P10 = s->rows[1];
  const double* P11 = s->rows[1] + 4;
  double d0[3], d1[3], e0[3], e1[3];
  sub(P01, P00, d0);
  sub(P11, P10, d1);
  sub(P10, P00, e0);
  sub(P11, P01, e1);
  // Squared lengths: at tol 0.001 a side under about 0.000316 is short. One short side leaves a
  // triangle, two leave no area.
  const double lim = 0.1 * tol * tol;
  const int shorts = (vec_dot(d0, d0) < lim) + (vec_dot(d1, d1) < lim) +
                     (vec_dot(e0, e0) < lim) + (vec_dot(e1, e1) < lim);
  if (shorts >= 2) return -1;
  double O[3];
  // Net points are relative to origin; differences such as d0 do not need it.
  for (int i = 0; i < 3; ++i) O[i] = s->origin[i] + P00[i];
  double N[3], U[3], V[3];
  auto zero = [](const double* v) { return v[0] == 0.0 && v[1] == 0.0 && v[2] == 0.0; };
  if (zero(d0)) {
    if (vec_unit_cross(d1, e0, N, tol) != 0 || vec_unit_cross(e0, N, U, tol) != 0) return -1;
    for (int i = 0; i < 3; ++i) V[i] = e0[i];
  } else if (zero(e0)) {
    if (vec_unit_cross(d0, e1, N, tol) != 0 || vec_unit_cross(N, d0, V, tol) != 0) return -1;
    for (int i = 0; i < 3; ++i) U[i] = d0[i];
  } else {
    if (vec_unit_cross(d0, e0, N, tol) != 0) return -1;
    // Three corners fix the plane, so the fourth has to be measured; with a zero side the net is a
    // triangle and flat by itself.
    if (!zero(d1) && !zero(e1)) {
      double diag[3];
      sub(P11, P00, diag);
      if (std::fabs(vec_dot(diag, N)) > tol) return -1;
    }
    if (vec_unit_cross(N, d0, V, tol) != 0) return -1;
    for (int i = 0; i < 3; ++i) U[i] = d0[i];
  }
  gco::plane* p = create_plane(2500, N[0], N[1], N[2], -vec_dot(N, O), O, U, V);
  if (!p) return -1;
  *out = p;
  return 0;
}

namespace {

void rebuild_edges(gco_block* block, gco::face* f, int face_id) {
  if (!f->edgecurve || !f->edgecurve[0]) return;
  if (call_generate_face_edge_data_unit(block, face_id) != 0)
    progress_error("ERROR : Failure to create uv edges for simplified face %d \n", face_id);
}

// Converts the psurface of one slot. [out] *sense of the new surface. true when replaced.
// A face that must be reversed and cannot be keeps the surface of revolution, which runs
// as the psurface did.
bool convert_surface(gco_slot& ss, gco::face** f, double tol, int* sense) {
  auto* ps = static_cast<gco::psurface*>(ss.record);
  gco::srevolution* sr = nullptr;
  if (psurface_to_srev(ps, &sr, tol) != 0 || !sr) return false;
  void* an = nullptr;
  int type = 0, sn = 1;
  *sense = 1;
  if (srev_to_analytic(sr, tol, &an, &type, &sn) == 0 && an && type > 0) {
    bool ok = true;
    // The face is reversed while the psurface and sr still exist, so a failure can drop the
    // analytic record and fall back to sr.
    if (sn == -1) ok = call_reverse_face(f) == 0;
    if (ok) {
      free_psurface(&ps);
      // Record and type have to change together, since readers cast the record by the type.
      ss.record = an;
      ss.header->type = static_cast<int8_t>(type);
      free_srevolution(&sr);
      *sense = sn;
      return true;
    }
    void* rec = an;
    switch (type) {
      case 31: free_cylinder(reinterpret_cast<gco::cylinder**>(&rec)); break;
      case 32: free_cone(reinterpret_cast<gco::cone**>(&rec)); break;
      case 33: free_sphere(reinterpret_cast<gco::sphere**>(&rec)); break;
      default: free_torus(reinterpret_cast<gco::torus**>(&rec)); break;
    }
  }
  free_psurface(&ps);
  ss.record = sr;
  ss.header->type = GCO_SREVOLUTION;
  return true;
}

}  // namespace

int simplify_faces_in_block(gco_slot* slots, int count, double tol) {
  if (!slots || count < 1) return 0;
  gco_block block;
  block.slots = slots;
  block.count = count;
  block.capacity = count;
  std::map<int, int> converted;  // surface id -> sense of its new surface, this pass
  for (int i = 0; i < count; ++i) {
    gco_slot& sl = slots[i];
    if (sl.id < 0 || !sl.header || !sl.record) continue;
    if (sl.header->type != GCO_BSOLID && sl.header->type != GCO_OSOLID) continue;
    auto* b = static_cast<gco::bsolid*>(sl.record);
    const int nf = bsolid_face_count(b);
    if (nf <= 0 || !b->faceid) continue;
    for (int k = 0; k < nf; ++k) {
      const int fid = b->faceid[k];
      if (fid < 0 || fid >= count) continue;
      gco_slot& fs = slots[fid];
      if (fs.id < 0 || !fs.header || fs.header->type != GCO_FACE || !fs.record) continue;
      auto* f = static_cast<gco::face*>(fs.record);
      const int sid = f->surfid;
      if (sid < 0 || sid >= count) continue;
      gco_slot& ss = slots[sid];
      if (ss.id < 0 || !ss.header || !ss.record) continue;
      // Once converted, the slot no longer holds a psurface; without this lookup a second face on
      // it would fail the type test below and keep its old direction and edges.
      auto done = converted.find(sid);
      if (done != converted.end()) {
        // A surface already replaced through an earlier face: this face follows it.
        if (done->second == -1 &&
            call_reverse_face(reinterpret_cast<gco::face**>(&fs.record)) != 0)
          continue;
        rebuild_edges(&block, static_cast<gco::face*>(fs.record), fid);
        continue;
      }
      if (ss.header->type != GCO_PSURFACE) continue;
      int sense = 1;
      // fs.record is read again afterwards because reversing takes the address of the slot's
      // pointer.
      if (!convert_surface(ss, reinterpret_cast<gco::face**>(&fs.record), tol, &sense)) continue;
      converted[sid] = sense;
      rebuild_edges(&block, static_cast<gco::face*>(fs.record), fid);
    }
  }
  return 0;
}
