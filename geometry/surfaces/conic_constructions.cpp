/*
 * Writes an arc or ellipse as a single rational cubic span, and finds the circle or ellipse in
 * which a plane cuts a straight-generator surface of revolution. The first construction places two
 * inner control points on the end tangents and hands long sweeps, hyperbolas and parabolas to
 * conic_to_nurbs_pcurve. The second has the surface recognised as a cylinder or cone, copies the
 * values out of that temporary record, frees it, and then works in closed form from point, axis,
 * radius and half-angle.
 */
#include "geometry/surfaces/conic_constructions.h"

#include <algorithm>
#include <cmath>

#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "geometry/surfaces/surface_recognition.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Longer sweeps go to the multi-span quadratic: one cubic span loses accuracy near a half
// turn, where 1 + 2 cos h approaches zero.
constexpr double kMaxCubicSweep = 3.14;

// Point and derivative at angle f, relative to the centre, in world axes X and Y, as the
// conic evaluation gives them.
void conic_point(const gco::conic* c, const double* X, const double* Y, double f, double* P,
                 double* dP) {
  double px, py, dx, dy;
  if (c->type == 'a') {
    // An arc's theta is not part of its curve (its evaluation ignores it).
    const double R = c->hmajor;
    px = R * std::cos(f);
    py = R * std::sin(f);
    dx = -R * std::sin(f);
    dy = R * std::cos(f);
  } else {
    // The ellipse is first laid out on its own axes and then turned by theta within the plane; the
    // derivative is turned in the same way.
    const double th = c->theta;
    const double a = c->hmajor, b = c->hminor;
    const double cf = std::cos(f), sf = std::sin(f), ct = std::cos(th), st = std::sin(th);
    px = a * cf * ct - b * sf * st;
    py = a * cf * st + b * sf * ct;
    dx = -a * sf * ct - b * cf * st;
    dy = -a * sf * st + b * cf * ct;
  }
  for (int i = 0; i < 3; ++i) {
    P[i] = px * X[i] + py * Y[i];
    dP[i] = dx * X[i] + dy * Y[i];
  }
}

}  // namespace

int conic_to_rational_cubic(const gco::conic* c, gco::pcurve** out) {
  if (!c || !out) return -1;
  *out = nullptr;
  const bool arc_like = (c->type == 'a' || c->type == 'e');
  if (c->type == 'h' || c->type == 'p' ||
      (arc_like && c->end_angle - c->start_angle > kMaxCubicSweep))
    return conic_to_nurbs_pcurve(c, out) == 0 ? 0 : -1;
  if (!arc_like) return -1;

  double C[3], X[3], Y[3], Z[3];
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, Z);
  const double s = c->start_angle, e = c->end_angle;
  const double h = 0.5 * (e - s);
  const double denom = 1.0 + 2.0 * std::cos(h);
  // A sweep of at most 3.14 keeps cos h positive and the denominator above 1. Only a descending
  // angle range, which passes the sweep test above, can bring it to zero, from 4 pi / 3 on.
  if (denom <= 0.0) return -1;
  // k is the distance along each end derivative to the inner control point. For a quarter turn of
  // radius 1, h = pi / 4 gives denom = 2.4142, k = 0.5858 and w = 0.8047, so the inner points are
  // (1, 0.5858) and (0.5858, 1).
  const double k = 2.0 * std::sin(h) / denom;
  const double w = denom / 3.0;

  double Ps[3], dPs[3], Pe[3], dPe[3];
  conic_point(c, X, Y, s, Ps, dPs);
  conic_point(c, X, Y, e, Pe, dPe);
  double pts[16];
  for (int i = 0; i < 3; ++i) {
    pts[i] = Ps[i];
    pts[4 + i] = Ps[i] + k * dPs[i];
    pts[8 + i] = Pe[i] - k * dPe[i];
    pts[12 + i] = Pe[i];
  }
  // Coordinates are stored unmultiplied, with the weight beside them in the fourth place. They are
  // relative to the centre C, which becomes the origin of the pcurve.
  pts[3] = 1.0;
  pts[7] = w;
  pts[11] = w;
  pts[15] = 1.0;
  const double knots[6] = {s, s, s, e, e, e};
  const double range[2] = {s, e};
  *out = create_pcurve(702, 3, 4, pts, knots, C, 0, range, 0, 1, 0, 0, 0);
  return *out ? 0 : -1;
}

int intersect_srev_line_plane(const gco::srevolution* s, const gco::plane* p, gco::conic** out) {
  if (!s || !p || !out) return -1;
  *out = nullptr;
  if (!s->curve || s->curve->curve_type != 3) return -1;

  void* analytic = nullptr;
  int type = 0, sense = 0;
  // The recognised record belongs to this function, so every branch below has to free it,
  // including the ones that then fail.
  if (srev_to_analytic(s, 5e-5, &analytic, &type, &sense) != 0 || !analytic) return -1;
  double C[3], A[3], R = 0.0, a = 0.0;
  if (type == 31) {
    auto* cyl = static_cast<gco::cylinder*>(analytic);
    R = cyl->radius;
    for (int i = 0; i < 3; ++i) C[i] = cyl->point[i], A[i] = cyl->axis[i];
    free_cylinder(&cyl);
  } else if (type == 32) {
    auto* cn = static_cast<gco::cone*>(analytic);
    R = cn->radius;
    a = cn->angle;
    for (int i = 0; i < 3; ++i) C[i] = cn->point[i], A[i] = cn->axis[i];
    free_cone(&cn);
  } else {
    // A straight generator gives no sphere or torus; release whatever came back.
    if (type == 33) {
      auto* sp = static_cast<gco::sphere*>(analytic);
      free_sphere(&sp);
    } else if (type == 34) {
      auto* to = static_cast<gco::torus*>(analytic);
      free_torus(&to);
    }
    return -1;
  }

  double N[3];
  if (vec_unit_cross(p->uvec, p->vvec, N, 1e-5) != 0) return -1;
  if (vec_normalize(A) != 0) return -1;
  // The axis is turned to the plane normal's side. A radius that grows along A shrinks along -A,
  // so the half-angle changes sign with it.
  if (vec_dot(A, N) < 0.0) {
    for (double& x : A) x = -x;
    a = -a;
  }
  double D[3];
  vec_cross(A, N, D);
  double b = 0.0;
  // A vanishing cross product means that the plane is square to the axis: the tilt b stays 0 and
  // any in-plane direction will do for D.
  if (vec_norm(D) < 5e-8) {
    if (vec_unit_cross(A, p->uvec, D, 1e-5) != 0)
      for (int i = 0; i < 3; ++i) D[i] = p->vvec[i];
  } else {
    vec_normalize(D);
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    b = std::acos(std::clamp(vec_dot(N, A), -1.0, 1.0));
  }
  double K[3], X[3], Y[3];
  if (vec_unit_cross(D, A, K, 1e-5) != 0) return -1;
  if (vec_unit_cross(D, N, X, 1e-5) != 0) return -1;
  if (vec_unit_cross(N, X, Y, 1e-5) != 0) return -1;
  if (vec_dot(N, K) < 0.0) b = -b;

  const double hgt = vec_dot(N, p->org) - vec_dot(N, C);
  const double T = std::tan(a), cb = std::cos(b), sb = std::sin(b);
  // Positive only while the plane is tilted less steeply than the generators, which gives a closed
  // cut; zero belongs to a parabola and negative values to a hyperbola.
  const double q = cb * cb - (sb * T) * (sb * T);
  if (std::fabs(q) < 1e-6 || q <= 0.0) return -1;
  const double t1 = cb * hgt * T + R;
  const double l1 = (t1 * T + cb * hgt) * sb;
  const double t2 = t1 * t1 - (sb * hgt) * (sb * hgt) + l1 * l1 / q;
  if (t2 < 0.0) return -1;
  // For a cylinder of radius 2 cut at b = 60 degrees, T = 0 and q = 0.25, so t2 = 4 and the
  // semi-axes are sqrt(4 / 0.25) = 4 and 2.
  const double A1 = std::sqrt(t2 / q), B1 = std::sqrt(t2);
  double E[3];
  // On a tilted cut the centre of the ellipse is not where the normal through C meets the plane,
  // so it is shifted along X, the direction of the long semi-axis.
  for (int i = 0; i < 3; ++i) E[i] = C[i] + hgt * N[i] - (l1 / q) * X[i];

  double local[3], M[9];
  if (build_axis_system(E, X, Y, local, M) != 0) return -1;
  *out = std::fabs(A1 - B1) > 1e-5
             ? create_conic(204, local, 0.0, A1, B1, 0.0, 2.0 * kPi, M)
             : create_conic(200, local, A1, 0.0, 2.0 * kPi, M);
  return *out ? 0 : -1;
}
