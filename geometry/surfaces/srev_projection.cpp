/*
 * Projects a point onto a surface of revolution, where u runs along the generator and v is the
 * angle about the axis. project_point_srev takes the caller's start or gets one from
 * srev_projection_start, which searches circles kept in s->cache and then generators turned to the
 * angle found and its opposite. It then repeats evaluation, Newton step and bounded update until
 * the step is below the tolerance. If that does not settle, a pole test, a snap to a knot and a
 * damped iteration follow in that order. The start search reuses an existing cache, so a change of
 * geometry requires dropping it.
 */
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/swept_projection.h"
#include "geometry/surfaces/swept_projection_common.h"

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Axis point A and unit direction d from a one-section two-point axis string.
bool axis_line(const gco::srevolution* s, double* A, double* d) {
  double ends[6];
  if (!s->axis || get_line_direction(s->axis, ends, d) != 0) return false;
  for (int k = 0; k < 3; ++k) A[k] = ends[k];
  return true;
}

// Rotation of x about the unit axis d by angle a (Rodrigues).
void rotate(const double* x, const double* d, double a, double* out) {
  // A positive angle turns right-handed about d: (1, 0, 0) about (0, 0, 1) by a quarter turn gives
  // (0, 1, 0).
  const double c = std::cos(a), s = std::sin(a), dx = dot3(d, x);
  double cr[3];
  vec_cross(d, x, cr);
  for (int k = 0; k < 3; ++k) out[k] = x[k] * c + cr[k] * s + d[k] * dx * (1 - c);
}

int pcurve_points(const gco::generator* g) {
  return static_cast<const gco::pcurve*>(g->curve)->npoints;
}
int pcurve_degree(const gco::generator* g) {
  return static_cast<const gco::pcurve*>(g->curve)->degree;
}

// A straight string generator that is not perpendicular to the axis does not reflect
// through a pole (it would jump to the other nappe of a cone).
bool reflection_allowed(const gco::srevolution* s, int code) {
  if (code == 0 || s->curve->curve_type != GCO_STRING) return true;
  const auto* g = static_cast<const gco::string*>(s->curve->curve);
  if (!(g->nsections == 1 && g->sections[0].npoints == 2)) return true;  // curved: allowed
  double ends[6], gd[3], A[3], ad[3];
  if (get_line_direction(g, ends, gd) != 0 || !axis_line(s, A, ad)) return true;
  // Under 0.01 the line is within about 0.6 degrees of perpendicular, so the surface is nearly a
  // flat disc and a step through its centre comes out on the opposite side.
  return std::fabs(dot3(gd, ad)) < 0.01;
}
}  // namespace

// Evaluates the generator where it stands, then turns the point, taken relative to the axis point,
// and the tangent by uv[1]. out holds the point, the u derivative and the v derivative, three
// doubles each.
int srev_point_and_derivs(const double uv[2], const gco::srevolution* s, double out[9],
                          int* span) {
  const gco::string* ax = s->axis;
  if (!ax || ax->nsections != 1 || ax->sections[0].npoints != 2) {
    screen_message("  Srev evaluation - unsupported axis definition\n");
    return -1;
  }
  const gco::generator* g = s->curve;
  const int type = g ? g->curve_type : 0;
  if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) {
    progress_error("  Unsupported Srevolution generator\n");
    return -1;
  }
  double A[3], d[3];
  if (!axis_line(s, A, d)) return -1;
  const std::vector<double> k = generator_knots(g);
  const int none = type == GCO_PCURVE ? (int)k.size() - 2 : -1;
  double G[6];
  if (generator_point_tangent(g, k, uv[0], G, span, none) != 0) return -1;
  const double r[3] = {G[0] - A[0], G[1] - A[1], G[2] - A[2]};
  double rr[3], tt[3];
  rotate(r, d, uv[1], rr);
  // The tangent is a direction, so it is turned without subtracting the axis point.
  rotate(G + 3, d, uv[1], tt);
  double sv[3];
  // The v derivative is as long as the point's distance from the axis: 2 at two units away and 0
  // at a pole, where the angle has no effect.
  vec_cross(d, rr, sv);
  for (int i = 0; i < 3; ++i) {
    out[i] = A[i] + rr[i];
    out[3 + i] = tt[i];
    out[6 + i] = sv[i];
  }
  return 0;
}

int srev_newton_step(const double point[3], const double sd[9], const double A[3],
                     const double d[3], double* du, double* dv, double* step, int* flag) {
  const double* S = sd;
  const double* Su = sd + 3;
  const double* Sv = sd + 6;
  const double uv_dot = dot3(Su, Sv);
  // When the two derivatives are perpendicular, u and v can be solved separately. A dot product
  // larger than 1e-7 in size takes the general step instead.
  if (uv_dot * uv_dot > 1e-14) return newton_step_point_surface(point, sd, du, dv, step, flag);
  *flag = 0;
  const double r[3] = {point[0] - S[0], point[1] - S[1], point[2] - S[2]};
  // Squared derivative lengths turn parameter increments into distances, so step can be compared
  // with a tolerance in space. A vanishing Su gives no u step, which avoids a division by zero.
  const double gu = dot3(Su, Su), gv = dot3(Sv, Sv);
  *du = gu > 1e-14 ? dot3(Su, r) / gu : 0.0;
  const double rv = dot3(Sv, r);
  // With nothing left along Sv, as at a pole where Sv is zero, the angle stays as it is.
  if (rv * rv > 1e-29) {
    // The exact turn from the meridian of S to the meridian of the point.
    double foot[3], t, dist;
    project_point_on_line_vec(A, d, S, 3, foot, &t, &dist);
    const double rho[3] = {S[0] - foot[0], S[1] - foot[1], S[2] - foot[2]};
    double drho[3];
    // drho is as long as rho and a quarter turn ahead, so atan2 gives the signed angle whatever
    // the radii. With the axis along z through the origin, rho = (2, 0, 0) and pa = (0, 5, 0) give
    // x = 0, y = 10 and a turn of pi/2. The part of pa along the axis drops out of both products.
    vec_cross(d, rho, drho);
    const double pa[3] = {point[0] - A[0], point[1] - A[1], point[2] - A[2]};
    const double x = dot3(pa, rho), y = dot3(pa, drho);
    *dv = (x == 0 && y == 0) ? 0.0 : std::atan2(y, x);
    *step = std::sqrt(*du * *du * gu + *dv * *dv * gv);
  } else {
    *dv = 0;
    *step = std::sqrt(*du * *du * gu);
  }
  return 0;
}

// Applies one step in a fixed order: damping against the previous step, limits on u, wrapping of
// v, then reflection at a pole. Reflection comes last because it needs the final u and turns the
// angle already wrapped.
int srev_apply_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                    int uclosed, int vclosed, int code, const double box[4], int span,
                    const gco::srevolution* s) {
  damp_reversed_step(&du, &dv, prev_du, prev_dv);
  const double v = uv[1];
  double u1 = uv[0] + du, v1 = v + dv;
  const gco::generator* g = s->curve;
  if (g->curve_type == GCO_PCURVE) {
    const std::vector<double> k = generator_knots(g);
    const int n = pcurve_points(g), d = pcurve_degree(g), K = (int)k.size(), sp = span;
    // The derivatives describe the current span only, so a long step is held back. In a cubic with
    // knots 0 0 0 1 1 1 2 2 2, a step from the first span to 1.7 stops at 1.01, just inside the
    // next span, and a step back from the second stops at 0.99.
    if (sp >= 0 && sp < n - 2 && u1 > 0.99 * k[sp + d] + 0.01 * k[sp + d + 1])
      u1 = 0.99 * k[sp + d] + 0.01 * k[sp + d + 1];
    else if (sp >= d && u1 < 0.99 * k[sp + 1 - d] + 0.01 * k[sp - d])
      u1 = 0.99 * k[sp + 1 - d] + 0.01 * k[sp - d];
    const double R = k[K - 1] - k[0];
    // A closed generator jumps to its other end. An open one may run past its end, but a large
    // step stops 0.9 of the range beyond: with knots from 0 to 10, u = 25 becomes 19.
    if (u1 > k[K - 1]) {
      if (uclosed == 1) u1 = k[0];
      else if (du > 0.1 * R && u1 > k[K - 1] + 0.9 * R) u1 = k[K - 1] + 0.9 * R;
    } else if (u1 < k[0]) {
      if (uclosed == 1) u1 = k[K - 1];
      else if (du < -0.1 * R && u1 < k[0] - 0.9 * R) u1 = k[0] - 0.9 * R;
    }
  } else if (g->curve_type == GCO_CONIC && uclosed == 1) {
    const auto* c = static_cast<const gco::conic*>(g->curve);
    if (u1 > c->end_angle) u1 = c->start_angle;
    else if (u1 < c->start_angle) u1 = c->end_angle;
  }
  if (vclosed == 1) {
    // A step that crosses the end from inside lands exactly on the other end, not at the wrapped
    // angle: in a window 0..2 pi, 6 + 0.5 gives 0. A full turn is taken off only when v was
    // already at or past the end.
    if (v1 > s->end_angle) v1 = v < s->end_angle ? s->start_angle : v1 - kTwoPi;
    else if (v1 < s->start_angle) v1 = v > s->start_angle ? s->end_angle : v1 + kTwoPi;
  }
  if (reflection_allowed(s, code)) {
    bool reflected = false;
    // Passing a pole means coming down the other side: with box[0] = 0, u = -0.2 becomes 0.2 and
    // the angle changes by half a turn.
    if ((code == 1 || code == 3) && u1 < box[0]) {
      u1 = 2 * box[0] - u1;
      reflected = true;
    } else if ((code == 2 || code == 3) && u1 > box[2]) {
      u1 = 2 * box[2] - u1;
      reflected = true;
    }
    // The half turn goes toward the far half of the window, which keeps an angle inside a full
    // window from leaving it.
    if (reflected) v1 += v1 < 0.5 * (box[1] + box[3]) ? kPi : -kPi;
  }
  uv[0] = u1;
  uv[1] = v1;
  return 0;
}

// Tries both knots of the current span at the same angle, for a foot that sits on a knot and that
// the iteration did not settle on. uv and result change only when a knot is strictly nearer than
// the point in result.
int srev_knot_snap(const gco::srevolution* s, double uv[2], const double point[3],
                   double result[9], int span) {
  if (s->curve->curve_type != GCO_PCURVE || span < 0) return -1;
  const std::vector<double> k = generator_knots(s->curve);
  if (span + 1 >= (int)k.size()) return -1;
  auto d2 = [point](const double* e) {
    return (e[0] - point[0]) * (e[0] - point[0]) + (e[1] - point[1]) * (e[1] - point[1]) +
           (e[2] - point[2]) * (e[2] - point[2]);
  };
  const double d0 = d2(result);
  double e1[9], e2[9];
  int sp;
  const double a[2] = {k[span], uv[1]}, b[2] = {k[span + 1], uv[1]};
  if (srev_point_and_derivs(a, s, e1, &sp) != 0 || srev_point_and_derivs(b, s, e2, &sp) != 0)
    return -1;
  const double d1 = d2(e1), dd2 = d2(e2);
  const double* take = nullptr;
  // Two knots at equal distance satisfy neither branch, so the function reports -1.
  if (dd2 > d1 && d1 < d0) {
    uv[0] = k[span];
    take = e1;
  } else if (dd2 < d1 && dd2 < d0) {
    uv[0] = k[span + 1];
    take = e2;
  }
  if (!take) return -1;
  for (int i = 0; i < 9; ++i) result[i] = take[i];
  return 0;
}

// A more cautious step than Newton's: u moves along the tangent by a shortened amount, and v by
// the angle between the perpendiculars from the axis to the point and to S.
int srev_alt_step(const gco::srevolution* s, const double point[3], const double sd[9],
                  double* du, double* dv, double* step) {
  const double* S = sd;
  const double* Su = sd + 3;
  const double r[3] = {point[0] - S[0], point[1] - S[1], point[2] - S[2]};
  const double gu = dot3(Su, Su);
  *du = gu > 1e-22 ? dot3(r, Su) / gu : 0.0;
  const double a = *du * *du * gu, D = dot3(r, r);
  // D is the squared distance still to go and a the squared length of the u move. When D is more
  // than ten times a, the move is quartered; when more than twice, halved.
  if (D > 10 * a) *du *= 0.25;
  else if (D > 2 * a) *du *= 0.5;
  double A[3], d[3];
  if (!axis_line(s, A, d)) return -1;
  double fp[3], fs[3], t, rp, rs;
  project_point_on_line_vec(A, d, point, 3, fp, &t, &rp);
  project_point_on_line_vec(A, d, S, 3, fs, &t, &rs);
  const double p[3] = {point[0] - fp[0], point[1] - fp[1], point[2] - fp[2]};
  const double q[3] = {S[0] - fs[0], S[1] - fs[1], S[2] - fs[2]};
  *dv = 0;
  const double pq = dot3(p, q);
  // Radii near zero have no angle, and the strict comparison keeps the argument of acos inside its
  // domain. Directions that are exactly aligned or opposite leave dv at 0.
  if (rp > 1e-11 && rs > 1e-11 && std::fabs(pq) < rp * rs) {
    *dv = std::acos(pq / (rp * rs));
    double c[3];
    vec_cross(p, q, c);
    // acos has no sign. A cross product along d means S is ahead of the point, so the turn has to
    // go back.
    if (dot3(c, d) > 0) *dv = -*dv;
  }
  // Using the smaller radius keeps a point far from the axis from inflating the step length.
  const double rmin = rp < rs ? rp : rs;
  *step = std::sqrt(*du * *du * gu + rmin * rmin * *dv * *dv);
  return 0;
}

int project_point_srev_alt(const double point[3], gco::srevolution* s, double tol,
                           double result[9], double uv[2]) {
  int ucode = 0, vcode = 0;
  double box[4];
  srev_axis_poles(s, 0.001, &ucode, &vcode, box);
  // Starting above the tolerance forces at least one step before the result can be accepted.
  double step = 2 * tol, pdu = 0, pdv = 0;
  for (int k = 0; k < 100; ++k) {
    int span;
    if (srev_point_and_derivs(uv, s, result, &span) != 0) return -1;
    // The test follows the evaluation, so on success result belongs to the final uv.
    if (step < tol) return 0;
    double du, dv;
    if (srev_alt_step(s, point, result, &du, &dv, &step) != 0) return -1;
    // Stronger damping later on calms an iteration that swings around its foot. step was computed
    // before this scaling, so damping alone cannot make it look converged.
    if (k >= 76) {
      du *= 0.1;
      dv *= 0.1;
    } else if (k >= 26) {
      du *= 0.5;
      dv *= 0.5;
    }
    // The zero closed flags turn wrapping off here; reflection at a pole still applies.
    srev_apply_step(uv, du, dv, pdu, pdv, 0, 0, ucode, box, span, s);
    pdu = du;
    pdv = dv;
  }
  return -1;
}

namespace {
void free_cache(gco::srevolution* s) {
  if (s->cache) free_srevolution_cache(&s->cache);
}

// Relative parameter of the generator line's closest approach to the axis; false when
// the generator is not a straight string or is parallel to the axis.
bool apex_param(const gco::srevolution* s, double* t) {
  if (s->curve->curve_type != GCO_STRING) return false;
  const auto* g = static_cast<const gco::string*>(s->curve->curve);
  double ends[6], gd[3], A[3], ad[3];
  if (get_line_direction(g, ends, gd) != 0 || !axis_line(s, A, ad)) return false;
  const double e[3] = {ends[3] - ends[0], ends[4] - ends[1], ends[5] - ends[2]};
  const double w[3] = {ends[0] - A[0], ends[1] - A[1], ends[2] - A[2]};
  const double a = dot3(e, e), b = dot3(e, ad), c = dot3(w, e), dd = dot3(w, ad);
  // This is the squared length of the generator's part across the axis, zero for a parallel line.
  // With the axis along z, a line from (1, 0, 0) to (2, 0, 1) has a = 2, b = 1, c = 1 and dd = 0,
  // so t = -1, which is the point (0, 0, -1) on the axis.
  const double den = a - b * b;  // ad is unit
  if (std::fabs(den) < 1e-12 * a) return false;
  *t = (b * dd - c) / den;
  return true;
}
}  // namespace

// Replaces any existing cache with circles at spaced u values across the generator. On failure the
// surface is left without a cache.
int build_srev_circle_cache(gco::srevolution* s) {
  free_cache(s);
  const gco::generator* g = s->curve;
  if (!g || !g->curve) return -1;
  double lo, hi;
  int intervals;
  double floor_v = -1e300, ceil_v = 1e300, floor_sub = 0, ceil_sub = 0;
  if (g->curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(g->curve);
    // About one interval per radian: a full circle gives 7 intervals and so 8 circles.
    intervals = (int)(1 + c->end_angle - c->start_angle);
    lo = 0.999 * c->start_angle + 0.001 * c->end_angle;
    hi = 0.001 * c->start_angle + 0.999 * c->end_angle;
  } else if (g->curve_type == GCO_STRING) {
    intervals = 3;
    // The line is sampled a whole length beyond each end, at -0.997, 0.001, 0.999 and 1.997, so
    // that feet on its extension also get a start.
    lo = -0.997;
    hi = 1.997;
    double t;
    if (apex_param(s, &t)) {
      // Keep the circles off the apex, where they would shrink to a point.
      if (t < 1e-4) {
        // An apex at t = 0 raises lo to 0.0001, and a sample that falls below that limit is placed
        // at 0.0011 instead.
        if (lo < t + 1e-4) lo = t + 1e-4;
        floor_v = t + 1e-4;
        floor_sub = t + 1e-4 + 0.001;
      } else if (t > 0.9999) {
        if (hi > t - 1e-4) hi = t - 1e-4;
        ceil_v = t - 1e-4;
        ceil_sub = t - 1e-4 - 0.001;
      }
    }
  } else if (g->curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(g->curve);
    const std::vector<double> k = generator_knots(g);
    if (k.empty()) return -1;
    double a = k[0], b = k[k.size() - 1];
    // A trimmed curve is sampled over its extents, not over its whole knot range.
    if (pc->trim_flag == 1) {
      a = pc->extents[0];
      b = pc->extents[1];
    }
    intervals = pc->npoints - 1;
    lo = a + 0.001 * (b - a);
    hi = a + 0.999 * (b - a);
  } else {
    return -1;
  }
  if (intervals < 1) intervals = 1;
  const int n = intervals + 1;
  auto* c = new gco::srev_circle_cache();
  c->n = n;
  c->values = new double[n];
  c->circles = new gco::conic*[n]();
  // The cache is attached before it is filled, and its circle pointers start as null, so one call
  // to free_cache can clean up after a failure halfway.
  s->cache = c;
  for (int i = 0; i < n; ++i) {
    double x = i == 0 ? lo : c->values[i - 1] + (hi - lo) / intervals;
    c->values[i] = x;
    if (x < floor_v) x = floor_sub;
    if (x > ceil_v) x = ceil_sub;
    // The adjusted value is stored, so it matches the circle made from it, and the next sample is
    // counted from it.
    c->values[i] = x;
    int type = 0;
    void* curve = nullptr;
    if (srev_iso_curve(s, 1, x, 0, &type, &curve) != 0 || type != GCO_CONIC) {
      free_curve_by_type(&curve, type);
      free_cache(s);
      return -1;
    }
    c->circles[i] = static_cast<gco::conic*>(curve);
  }
  return 0;
}

namespace {
// Foot on the generator turned to v: [out] *u, *d. true on success.
bool turned_generator_foot(const double* P, gco::srevolution* s, double v, double* u, double* d) {
  int type = 0;
  void* curve = nullptr;
  if (srev_iso_curve(s, 2, v, 0, &type, &curve) != 0 || !curve) return false;
  double foot[3];
  // The foot is wanted only as a starting value or to compare two sides, so a coarse tolerance is
  // enough.
  const bool ok = project_point_curve_data(curve, type, P, 1e-4, foot, u, d) == 0;
  free_curve_by_type(&curve, type);
  return ok;
}
}  // namespace

// Takes u from the point's height along the axis between the heights of the generator's ends, then
// looks for the angle. Returns -1 when this shortcut does not apply, and the caller goes on to the
// circle search.
int srev_start_straight_generator(const double point[3], gco::srevolution* s, double* u,
                                  double* v) {
  if (s->curve->curve_type != GCO_STRING) return -1;
  const auto* g = static_cast<const gco::string*>(s->curve->curve);
  double ends[6], gd[3];
  if (get_line_direction(g, ends, gd) != 0 || !s->axis) return -1;
  double f[3], tP, t0, t1, d;
  if (string_point_inversion(s->axis, point, f, &tP, &d) != 0 ||
      string_point_inversion(s->axis, ends, f, &t0, &d) != 0 ||
      string_point_inversion(s->axis, ends + 3, f, &t1, &d) != 0)
    return -1;
  // Ends at the same height, as on a flat disc, leave no ratio to form. Otherwise heights 0 and 2
  // with the point at 0.5 give uu = 0.25.
  if (std::fabs(t0 - t1) < 1e-5) return -1;
  const double uu = (tP - t0) / (t1 - t0);
  const gco::srev_circle_cache* c = s->cache;
  if (c && c->n > 1 && dot3(c->circles[0]->orient[0], c->circles[c->n - 1]->orient[0]) > 0.9999999) {
    double A[3], ad[3], FP[3], t, dd;
    if (!axis_line(s, A, ad)) return -1;
    project_point_on_line_vec(A, ad, point, 3, FP, &t, &dd);
    const auto& M = c->circles[0]->orient;
    const double c0[3] = {M[0][0], M[1][0], M[2][0]}, c1[3] = {M[0][1], M[1][1], M[2][1]};
    const double w[3] = {point[0] - FP[0], point[1] - FP[1], point[2] - FP[2]};
    double x = dot3(w, c0), y = dot3(w, c1);
    // A point on the axis has no angle of its own.
    if (std::fabs(x) < 1e-7 && std::fabs(y) < 1e-7) return -1;
    const double G[3] = {ends[0] + uu * (ends[3] - ends[0]) - FP[0],
                         ends[1] + uu * (ends[4] - ends[1]) - FP[1],
                         ends[2] + uu * (ends[5] - ends[2]) - FP[2]};
    // Beyond the apex the generator is on the other side of the axis, so the angle must change by
    // half a turn: (1, 1) at 0.785 becomes (-1, -1) at -2.356.
    if (dot3(G, c0) < 0) {
      x = -x;
      y = -y;
    }
    *u = uu;
    *v = std::atan2(y, x);
    return 0;
  }
  int type = 0;
  void* curve = nullptr;
  if (srev_iso_curve(s, 1, uu, 0, &type, &curve) != 0 || type != GCO_CONIC) {
    free_curve_by_type(&curve, type);
    return -1;
  }
  double foot[3], ang, dist;
  const int st = conic_point_inversion(static_cast<gco::conic*>(curve), point, foot, &ang, &dist);
  free_curve_by_type(&curve, type);
  if (st != 0) return -1;
  *u = uu;
  *v = ang;
  // The height alone gives the exact foot only on a cylinder; on a cone the foot lies at another
  // u. A point already this close to the circle needs no better start.
  if (dist < 1e-4) return 0;
  double tu, td;
  // If the projection fails, the u and v set above still serve as a start.
  if (!turned_generator_foot(point, s, ang, &tu, &td)) return 0;
  if (td < dist) {
    *u = tu;
    dist = td;
  }
  // Adding or subtracting half a turn according to the middle of the window keeps the opposite
  // angle near the window.
  const double opp = ang > 0.5 * (s->start_angle + s->end_angle) ? ang - kPi : ang + kPi;
  if (turned_generator_foot(point, s, opp, &tu, &td) && td < dist) {
    *u = tu;
    *v = opp;
  }
  return 0;
}

// Picks the nearest cached circle for a first u and angle, then refines u on the generator turned
// to that angle and tries the opposite side. A straight generator goes through its shortcut first.
int srev_projection_start(const double point[3], gco::srevolution* s, double* u, double* v) {
  if (!s->cache && build_srev_circle_cache(s) != 0) return -1;
  const int type = s->curve->curve_type;
  if (type == GCO_STRING && srev_start_straight_generator(point, s, u, v) == 0) return 0;
  double apex = 0;
  int apex_side = 0;  // 1: a candidate u must exceed apex; 2: stay below it
  if (type == GCO_STRING && apex_param(s, &apex)) {
    if (apex < 1e-4) apex_side = 1;
    else if (apex > 0.9999) apex_side = 2;
  }
  auto apex_ok = [&](double x) {
    // Candidates beyond the apex belong to the other nappe of the cone and are refused.
    return apex_side == 0 || (apex_side == 1 ? x > apex : x < apex);
  };
  const gco::srev_circle_cache* c = s->cache;
  double best = 1000000, bu = 0, bv = 0;
  for (int i = 0; i < c->n; ++i) {
    double foot[3], ang, d;
    if (conic_point_inversion(c->circles[i], point, foot, &ang, &d) != 0) return -1;
    if (d < best) {
      best = d;
      bu = c->values[i];
      bv = ang;
    }
  }
  // No circle nearer than the initial limit means no start; project_point_srev then begins in the
  // middle of the domain.
  if (best >= 1000000) return -1;
  *u = bu;
  *v = bv;
  double tu, td;
  // The circles give u only as finely as they are spaced, so the foot on the turned generator
  // replaces it when nearer.
  if (!turned_generator_foot(point, s, bv, &tu, &td)) return 0;
  if (td < best && apex_ok(tu)) {
    best = td;
    *u = tu;
  }
  const double opp = bv > 0.5 * (s->start_angle + s->end_angle) ? bv - kPi : bv + kPi;
  if (!turned_generator_foot(point, s, opp, &tu, &td)) return 0;
  if (td < best && apex_ok(tu)) {
    bool take = false;
    if (type == GCO_CONIC) {
      const auto* g = static_cast<const gco::conic*>(s->curve->curve);
      const double cs = g->start_angle, ce = g->end_angle;
      const bool in_new = tu >= cs && tu <= ce, in_cur = *u >= cs && *u <= ce;
      const double end_new = std::fmin(std::fabs(tu - cs), std::fabs(tu - ce));
      const double end_cur = std::fmin(std::fabs(*u - cs), std::fabs(*u - ce));
      // For a conic, being nearer is not enough. A candidate inside the arc wins when the current
      // u is outside, or when its distance is more than 1e-5 of the best. One below the start
      // angle wins only if the current u is also outside and farther from an end of the arc.
      take = (td > 1e-5 * best && in_new) || (in_new && !in_cur) ||
             (tu < cs && !in_cur && end_new < end_cur);
    } else if (type == GCO_PCURVE) {
      double lo, hi;
      generator_param_range(s->curve, &lo, &hi);
      // On a pcurve the opposite foot counts only within the parameter range, not on an extension.
      take = tu >= lo && tu <= hi;
    } else {
      take = true;
    }
    if (take) {
      *u = tu;
      *v = opp;
    }
  }
  return 0;
}

// Runs at most two passes: the second starts from the opposite side of the axis, or from the
// damped iteration's answer, and its result stands. uv is both the start, when start_given is 1,
// and the answer.
int project_point_srev(const double point[3], gco::srevolution* s, double tol, int start_given,
                       int closure, double result[9], double uv[2]) {
  if (!s || !s->curve || !s->curve->curve) return -1;
  if (start_given != 1 && srev_projection_start(point, s, &uv[0], &uv[1]) != 0) {
    double lo, hi;
    generator_param_range(s->curve, &lo, &hi);
    uv[0] = 0.5 * (lo + hi);
    uv[1] = 0.5 * (s->start_angle + s->end_angle);
  }
  int uclosed = 0, vclosed = 0, code = 0, vcode = 0;
  double box[4];
  // Without closure the closed flags stay 0, so the steps do not wrap u or v.
  if (closure == 1) srev_closed(s, &uclosed, &vclosed, box);
  srev_axis_poles(s, 0.001, &code, &vcode, box);
  double A[3], d[3];
  if (!axis_line(s, A, d)) return -1;
  const bool low = code == 1 || code == 3, high = code == 2 || code == 3;
  bool ok = false;
  for (int pass = 0; pass < 2; ++pass) {
    double step = 2 * tol, pdu = 0, pdv = 0;
    int j = 1;
    bool converged = false, failed = false;
    for (int k = 0; k < 100; ++k) {
      int span;
      if (srev_point_and_derivs(uv, s, result, &span) != 0) {
        failed = true;
        break;
      }
      if (step < tol) {
        converged = true;
        break;
      }
      double du, dv;
      int flag;
      if (srev_newton_step(point, result, A, d, &du, &dv, &step, &flag) != 0) {
        failed = true;
        break;
      }
      // While the angle is far off, the u increment is misleading, so the first iteration only
      // turns.
      if (k < j && std::fabs(dv) > 0.05) {
        du = 0;  // turn about the axis first
      } else if (pass == 0 && code != 0 && (k == 50 || k == 80)) {
        // Stuck at a pole: kick the angle.
        const bool at_pole = (low && std::fabs(uv[0] - box[0]) < 0.001) ||
                             (high && std::fabs(uv[0] - box[2]) < 0.001);
        if (at_pole && dv < 1e-7) dv = k == 50 ? 1.57 : kPi;
      }
      const double v_before = uv[1];
      srev_apply_step(uv, du, dv, pdu, pdv, uclosed, vclosed, code, box, span, s);
      pdu = du;
      pdv = dv;
      // If wrapping or reflection altered the turn by more than a twentieth of the window, the
      // angle is not settled yet, and the turn-only phase lasts one iteration longer.
      if (k < 2 && std::fabs((uv[1] - v_before) - dv) > 0.05 * (box[3] - box[1])) ++j;
    }
    if (failed) return -1;
    if (!converged) {
      if ((low && std::fabs(uv[0] - box[0]) < 1e-4) || (high && std::fabs(uv[0] - box[2]) < 1e-4)) {
        ok = true;  // at a pole every angle is right
        break;
      }
      int span = -1;
      double tmp[9];
      // uv has moved since the last evaluation, so this call finds the span it now lies in; tmp
      // keeps result from being overwritten.
      if (srev_point_and_derivs(uv, s, tmp, &span) == 0 &&
          srev_knot_snap(s, uv, point, result, span) == 0) {
        ok = true;
        break;
      }
      if (project_point_srev_alt(point, s, tol, result, uv) == 0) {
        if (pass == 1) {
          ok = true;
          break;
        }
        continue;  // the second pass runs from the alternate result and decides
      }
      break;
    }
    // The second pass is accepted without another look across the axis, so the search cannot swap
    // sides forever.
    if (pass == 1) {
      ok = true;
      break;
    }
    // Converged in the first pass: the opposite side may be nearer.
    const double opp[2] = {uv[0], uv[1] < kPi ? uv[1] + kPi : uv[1] - kPi};
    // Newton stops wherever the residual is perpendicular to the surface, which may be on the far
    // side. An answer at v = 0.5 is compared with v = 3.64, at the same u.
    double e[9];
    int span;
    if (srev_point_and_derivs(opp, s, e, &span) != 0) {
      ok = true;
      break;
    }
    auto d2 = [point](const double* x) {
      return (x[0] - point[0]) * (x[0] - point[0]) + (x[1] - point[1]) * (x[1] - point[1]) +
             (x[2] - point[2]) * (x[2] - point[2]);
    };
    // At a pole the opposite angle gives the same point, so there is nothing to gain. An equal
    // distance elsewhere does go to the second pass.
    if (d2(e) > d2(result) || (low && std::fabs(uv[0] - box[0]) < 1e-6) ||
        (high && std::fabs(uv[0] - box[2]) < 1e-6)) {
      ok = true;
      break;
    }
    uv[1] = opp[1];
  }
  if (!ok) return -1;
  // Angle into the surface's window.
  double v = uv[1];
  const double vmin = s->start_angle, vmax = s->end_angle;
  if (vclosed == 1) {
    // The added 1 makes the truncated count large enough to reach the window: from v = -7 with
    // vmin = 0, 2.11 becomes 2 turns and v = 5.57.
    if (v < vmin) v += std::trunc((vmin - v) / kTwoPi + 1) * kTwoPi;
    else if (v > vmax) v -= std::trunc((v - vmax) / kTwoPi + 1) * kTwoPi;
  } else if (v < vmin || v > vmax) {
    // An open window may not contain the angle at all, so v is only brought within half a turn of
    // its middle. For a window 0..1, v = 6 becomes -0.28, just outside the nearer end.
    const double m = 0.5 * (vmin + vmax) + kPi;
    if (v < m - kTwoPi) v += std::trunc((m - kTwoPi - v) / kTwoPi + 1) * kTwoPi;
    else if (v > m) v -= std::trunc((v - m) / kTwoPi + 1) * kTwoPi;
  }
  // A shifted angle calls for a new evaluation, so that result matches the uv handed back to the
  // last bit.
  if (v != uv[1]) {
    uv[1] = v;
    int span;
    if (srev_point_and_derivs(uv, s, result, &span) != 0) return -1;
  }
  return 0;
}
