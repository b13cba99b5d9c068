/*
 * Turns plain NX numbers into GCO geometry records: a plane from a point and a normal, and a NURBS
 * surface from weighted poles and full knot vectors. Both functions check their input first, build
 * into a local pointer and write *out only on success, so a failure leaves the caller's pointer as
 * it was.
 */
#include "dbio/src/UG/RD_UG/curves/ug_plane_bsurface.h"

#include <cmath>
#include <cstddef>
#include <new>
#include <vector>

#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/psurface_trim.h"

namespace {

// Equal neighbours pass, since repeated knots are normal; only a step back or a value that is not
// finite fails.
bool knots_usable(const double* k, int n) {
  for (int i = 0; i < n; ++i)
    if (!std::isfinite(k[i]) || (i > 0 && k[i] < k[i - 1])) return false;
  return true;
}

}  // namespace

int plane_from_point_normal(const double point[3], const double normal[3], gco::plane** out) {
  if (!point || !normal || !out) return -1;
  double u[3];
  if (get_perpendicular_vector(normal, u) != 0) return -2;
  const double v[3] = {normal[1] * u[2] - normal[2] * u[1], normal[2] * u[0] - normal[0] * u[2],
                       normal[0] * u[1] - normal[1] * u[0]};
  // For normal (0, 0, 2) and point (1, 1, 3) d is -6, and 2z - 6 = 0 holds at the point.
  const double d = -(normal[0] * point[0] + normal[1] * point[1] + normal[2] * point[2]);
  // The record keeps unit axes (create_plane makes vvec unit); the equation stays as given.
  gco::plane* p = create_plane(2500, normal[0], normal[1], normal[2], d, point, u, v);
  if (!p) return -1;
  *out = p;
  return 0;
}

int bsurface_to_psurface(int nu, int nv, int ku, int kv, int closed_u, int closed_v,
                         const double* /*unused*/, const double* knots_u, const double* knots_v,
                         const double* poles, gco::psurface** out) {
  if (!out || !knots_u || !knots_v || !poles || ku < 2 || kv < 2 || nu < ku || nv < kv)
    return -1;
  if (nu > 32767 || nv > 32767) return -2;
  // Knot vectors that go back (or hold no numbers) describe no surface.
  if (!knots_usable(knots_u, nu + ku) || !knots_usable(knots_v, nv + kv)) return -2;
  std::vector<double> pts;
  try {
    pts.resize(static_cast<size_t>(nu) * static_cast<size_t>(nv) * 4);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const double origin[3] = {poles[0], poles[1], poles[2]};
  const double w0 = poles[3];
  if (w0 == 0.0) return -2;
  int rational = 0;
  for (int i = 0; i < nu * nv; ++i) {
    const double* P = poles + 4 * i;
    const double w = P[3];
    if (w == 0.0) return -2;
    if (w != w0) rational = 1;
    // The origin is the undivided first pole: pole (2, 0, 0, 2) gives origin x 2 and relative x 2
    // / 2 - 2 = -1, which stands for x = 1.
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = P[k] / w - origin[k];
    pts[4 * i + 3] = w / w0;
  }
  const int du = ku - 1, dv = kv - 1;
  gco::psurface* s = create_psurface(802, du, dv, nu, nv, pts.data(), 0.0, knots_u + 1,
                                     knots_v + 1, origin, 0, 0, rational, closed_u, closed_v,
                                     0, 0);
  if (!s || s->kind != 'n') {
    if (s) free_psurface(&s);
    return -2;
  }
  // With ku 4 and nu 6 the u range is knots_u[3] to knots_u[6]. A failed u trim skips the v trim.
  if ((closed_u == 1 && trim_psurface_u(s, knots_u[du], knots_u[nu]) != 0) ||
      (closed_v == 1 && trim_psurface_v(s, knots_v[dv], knots_v[nv]) != 0)) {
    free_psurface(&s);
    return -3;
  }
  *out = s;
  return 0;
}
