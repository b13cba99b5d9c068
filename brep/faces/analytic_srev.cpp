// Analytic surfaces as surfaces of revolution, and the apex snap of a converted cone.

#include "brep/faces/analytic_srev.h"

#include <cmath>

#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/planes_lines.h"

namespace {

const double kTwoPi = 8.0 * std::atan(1.0);
const double kPi = 4.0 * std::atan(1.0);

gco::string* two_point_string(const double a[3], const double b[3]) {
  const double pts[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, pts}});
}

// The revolution of the generator curve (type 2 or 3, taken over and freed here) about the
// line a -> b through a full turn. Null when memory runs out.
gco::srevolution* full_turn(const double a[3], const double b[3], int curve_type, void* curve) {
  gco::string* axis = two_point_string(a, b);
  gco::generator* g = curve ? create_generator(1200, curve_type, &curve) : nullptr;
  gco::srevolution* sr = nullptr;
  if (axis && g && g->curve) sr = create_srevolution(1300, 0.0, kTwoPi, &axis, &g);
  if (axis) free_string(&axis);
  if (g) free_generator(&g);
  if (curve) {
    if (curve_type == GCO_CONIC) {
      auto* c = static_cast<gco::conic*>(curve);
      free_conic(&c);
    } else {
      auto* s = static_cast<gco::string*>(curve);
      free_string(&s);
    }
  }
  if (sr && (!sr->axis || !sr->curve)) free_srevolution(&sr);
  return sr;
}

// The axis and reference axis are long enough and not parallel.
bool frame_ok(const double* A, const double* R) {
  double z[3];
  return vec_unit_cross(A, R, z, 1e-7) == 0;
}

// The arc about centre of the radius from a0 to a1 in the plane of R' and A' (frame from R
// and A, both copies overwritten by R' and A'). Null when the frame cannot be built.
gco::conic* frame_arc(const double centre[3], double* R, double* A, double radius, double a0,
                      double a1) {
  double local[3], m[9];
  if (build_axis_system(centre, R, A, local, m) != 0) return nullptr;
  return create_conic(200, local, radius, a0, a1, m);
}

}  // namespace

int cylinder_to_srev(const gco::cylinder* c, gco::srevolution** out) {
  if (!c || !out || !frame_ok(c->axis, c->ref_axis)) return -1;
  const double r = c->radius;
  double p0[3], p1[3], top[3];
  for (int i = 0; i < 3; ++i) {
    p0[i] = c->point[i] + r * c->ref_axis[i];
    p1[i] = p0[i] + 5.0 * r * c->axis[i];
    top[i] = c->point[i] + c->axis[i];
  }
  gco::srevolution* sr = full_turn(c->point, top, GCO_STRING, two_point_string(p0, p1));
  if (!sr) return -1;
  *out = sr;
  return 0;
}

int cone_to_srev(gco::cone* c, gco::srevolution** out) {
  if (!c || !out || !frame_ok(c->axis, c->ref_axis)) return -1;
  const double angle = c->angle;
  const double s = std::sin(angle), co = std::cos(angle);
  double r = c->radius;
  double L = 5.0;
  if (angle < 0.0) {
    if (std::fabs(r) < 1e-4) {
      r = 0.0;
    } else {
      // A narrowing cone's generator stops at the apex, or after 5 model units.
      L = -r / s;
      if (L > 5.0) L = 5.0;
    }
  }
  const double* C = c->point;
  const double* R = c->ref_axis;
  const double* A = c->axis;
  double G[3], a[3], b[3], p0[3], p1[3];
  for (int i = 0; i < 3; ++i) G[i] = s * R[i] + co * A[i];
  const bool apex_first = angle < 0.0 && r < 1e-4;
  for (int i = 0; i < 3; ++i) {
    if (apex_first) {
      // Running back from the apex against the axis keeps the normals' sense.
      p0[i] = C[i];
      p1[i] = C[i] + r * R[i] - L * G[i];
      a[i] = C[i] + A[i];
      b[i] = C[i];
    } else {
      p0[i] = C[i] + r * R[i];
      p1[i] = p0[i] + L * G[i];
      a[i] = C[i];
      b[i] = C[i] + A[i];
    }
  }
  gco::srevolution* sr = full_turn(a, b, GCO_STRING, two_point_string(p0, p1));
  if (!sr) return -1;
  c->radius = r;
  *out = sr;
  return 0;
}

int sphere_to_srev(gco::sphere* s, gco::srevolution** out) {
  if (!s || !out || !frame_ok(s->axis, s->ref_axis)) return -1;
  double top[3];
  for (int i = 0; i < 3; ++i) top[i] = s->point[i] + s->axis[i];
  double R[3] = {s->ref_axis[0], s->ref_axis[1], s->ref_axis[2]};
  double A[3] = {s->axis[0], s->axis[1], s->axis[2]};
  gco::conic* arc = frame_arc(s->point, R, A, s->radius, -0.5 * kPi, 0.5 * kPi);
  if (!arc) return -1;
  gco::srevolution* sr = full_turn(s->point, top, GCO_CONIC, arc);
  if (!sr) return -1;
  for (int i = 0; i < 3; ++i) {
    s->ref_axis[i] = R[i];
    s->axis[i] = A[i];
  }
  *out = sr;
  return 0;
}

int torus_to_srev(gco::torus* t, gco::srevolution** out) {
  if (!t || !out || !frame_ok(t->axis, t->ref_axis)) return -1;
  const double M = t->major_radius, m = t->minor_radius;
  // No tube, or one that never reaches the axis line on the side of R: no arc to turn.
  if (!(m > 0.0) || !(M > -m)) return -1;
  double a0, a1;
  if (M > 1.0001 * m) {
    a0 = 0.0;
    a1 = kTwoPi;
  } else if (M > m) {
    a0 = -kPi;
    a1 = kPi;
  } else {
    const double e = M > 0.0 ? kPi - std::acos(M / m) : std::acos(-M / m);
    a0 = -e;
    a1 = e;
  }
  double Q[3], top[3];
  for (int i = 0; i < 3; ++i) {
    Q[i] = t->point[i] + M * t->ref_axis[i];
    top[i] = t->point[i] + t->axis[i];
  }
  double R[3] = {t->ref_axis[0], t->ref_axis[1], t->ref_axis[2]};
  double A[3] = {t->axis[0], t->axis[1], t->axis[2]};
  gco::conic* arc = frame_arc(Q, R, A, m, a0, a1);
  if (!arc) return -1;
  gco::srevolution* sr = full_turn(t->point, top, GCO_CONIC, arc);
  if (!sr) return -1;
  for (int i = 0; i < 3; ++i) {
    t->ref_axis[i] = R[i];
    t->axis[i] = A[i];
  }
  *out = sr;
  return 0;
}

int snap_cone_generator_to_apex(gco::srevolution* sr) {
  if (!sr || !sr->axis || !sr->curve || sr->curve->curve_type != GCO_STRING || !sr->curve->curve)
    return -1;
  auto* g = static_cast<gco::string*>(sr->curve->curve);
  double axis_ends[6], axis_dir[3], gen_ends[6], gen_dir[3];
  if (get_line_direction(sr->axis, axis_ends, axis_dir) != 0) return -1;
  if (get_line_direction(g, gen_ends, gen_dir) != 0) return -1;
  double t1, t2, X[3];
  if (intersect_lines_3d(axis_ends, axis_dir, gen_ends, gen_dir, &t1, &t2, X) != 1) return -1;
  double* p = g->sections[0].points;
  const double d0 = std::sqrt((p[0] - X[0]) * (p[0] - X[0]) + (p[1] - X[1]) * (p[1] - X[1]) +
                              (p[2] - X[2]) * (p[2] - X[2]));
  const double d1 = std::sqrt((p[3] - X[0]) * (p[3] - X[0]) + (p[4] - X[1]) * (p[4] - X[1]) +
                              (p[5] - X[2]) * (p[5] - X[2]));
  double* moved = d1 > d0 ? p : p + 3;
  for (int i = 0; i < 3; ++i) moved[i] = X[i];
  if (sr->cache) free_srevolution_cache(&sr->cache);
  return 0;
}
