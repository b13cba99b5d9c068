#include "geometry/surfaces/nurbs_projection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/nurbs_bounded_search.h"
#include "geometry/surfaces/nurbs_corner_search.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/projection_start_memo.h"
#include "geometry/surfaces/psurface_words.h"
#include "geometry/surfaces/surface_range.h"

namespace {
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
// vec_norm and vec_cross, the same sums, here so that the Newton step makes no calls.
double norm3(const double* a) { return std::sqrt(dot3(a, a)); }
void cross3(const double* a, const double* b, double* out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}
bool low_code(int c) { return c == 1 || c == 3; }
bool high_code(int c) { return c == 2 || c == 3; }

// vec_unit_cross_inline with tolerance 1e-7, the same answers and bits: its angle test
// (the sine |a x b| / sqrt(|a|^2 |b|^2) below 1e-7) is decided from the squares where they
// lie far from it (rounding moves the sine by a few ulps, the squares' margin is 10), a
// root and a quotient fewer.
int unit_cross_1e7(const double* a, const double* b, double* out) {
  const double tol = 1e-7;
  const double sa = dot3(a, a);
  const double sb = dot3(b, b);
  const double tol2 = tol * tol;
  if (tol2 > sa || tol2 > sb) return -1;
  cross3(a, b, out);
  const double q = dot3(out, out);
  const double len = std::sqrt(q);
  if (!(q > 1e-13 * (sa * sb)) && tol > len / std::sqrt(sa * sb)) return -1;
  const double f = 1.0 / len;
  out[0] *= f;
  out[1] *= f;
  out[2] *= f;
  return 0;
}

// Skewed derivatives (one over 50 times the other): the step along the short one is held to
// a fraction of the step along the long one. In line: a call would send the step's values
// through the stack (every vector register is the caller's to save).
[[gnu::always_inline]] inline void skew_limits(double lu, double lv, double alpha, double beta,
                                               double* u, double* v) {
  if (lu > 50 * lv) {
    if (std::fabs(alpha) > 5 * std::fabs(beta) && std::fabs(*v) > std::fabs(0.2 * *u))
      *v = std::copysign(0.1 * std::fabs(*u), *v);
    else if (std::fabs(alpha) > std::fabs(beta) && std::fabs(*v) > std::fabs(*u))
      *v = std::copysign(0.5 * std::fabs(*u), *v);
  } else if (lv > 50 * lu) {
    if (std::fabs(beta) > 5 * std::fabs(alpha) && std::fabs(*u) > std::fabs(0.2 * *v))
      *u = std::copysign(0.1 * std::fabs(*v), *u);
    else if (std::fabs(beta) > std::fabs(alpha) && std::fabs(*u) > std::fabs(*v))
      *u = std::copysign(0.5 * std::fabs(*v), *u);
  }
}

// newton_step_point_surface, in line in the Newton pass: the step's values stay in registers
// on their way to the next evaluation.
[[gnu::always_inline]] inline int newton_step(const double point[3], const double sd[9],
                                              double* du, double* dv, double* step,
                                              int* near_parallel) {
  const double* S = sd;
  const double* Su = sd + 3;
  const double* Sv = sd + 6;
  const double r[3] = {point[0] - S[0], point[1] - S[1], point[2] - S[2]};
  const double lu = norm3(Su), lv = norm3(Sv);
  if (lu < 1e-7 && lv < 1e-7) return -1;
  *near_parallel = 0;
  if (lu < 1e-7) {
    *du = 0;
    *dv = dot3(r, Sv) / (lv * lv);
    *step = norm3(r);
    return 0;
  }
  if (lv < 1e-7) {
    *dv = 0;
    *du = dot3(r, Su) / (lu * lu);
    *step = norm3(r);
    return 0;
  }
  // Where the derivatives are far from parallel (the sine of their angle above 0.03, while the
  // tests below act only under 0.02), the step's two equations in the tangent plane are
  // solved as they are, from the derivatives' dot products: the same du, dv and length
  // without the unit vectors' roots and quotients, which come one after another.
  const double g11 = dot3(Su, Su), g22 = dot3(Sv, Sv), g12 = dot3(Su, Sv);
  const double det = g11 * g22 - g12 * g12;
  if (det > 1e-3 * (g11 * g22)) {
    const double ru = dot3(r, Su), rv = dot3(r, Sv);
    double u = (g22 * ru - g12 * rv) / det, v = (g11 * rv - g12 * ru) / det;
    const double alpha = u * lu, beta = v * lv;
    skew_limits(lu, lv, alpha, beta, &u, &v);
    *du = u;
    *dv = v;
    *step = std::sqrt(alpha * alpha + beta * beta);
    return 0;
  }
  const double tu[3] = {Su[0] / lu, Su[1] / lu, Su[2] / lu};
  const double tv[3] = {Sv[0] / lv, Sv[1] / lv, Sv[2] / lv};
  double n[3];
  cross3(tu, tv, n);
  const double tt = dot3(tu, tv);
  auto half_steps = [&]() {
    const double a = 0.5 * dot3(r, tu), b = 0.5 * dot3(r, tv);
    *step = std::fabs(a) + std::fabs(b);
    *du = a / lu;
    *dv = b / lv;
  };
  if ((lu > 50 * lv || lv > 50 * lu) && norm3(n) < 0.02) {
    const double a = 0.5 * dot3(r, tu), b = 0.5 * dot3(r, tv);
    const double s = std::fabs(a) + std::fabs(b);
    if (std::fabs(a + tt * b) > 0.005 * s) {
      half_steps();
      return 0;
    }
    *near_parallel = 1;
  }
  double w[3];
  if (unit_cross_1e7(n, tu, w) != 0) {
    half_steps();
    return 0;
  }
  const double tw = dot3(tv, w);
  if (tw == 0.0) {
    half_steps();
    return 0;
  }
  const double beta = dot3(r, w) / tw;
  const double alpha = dot3(r, tu) - beta * tt;
  double u = alpha / lu, v = beta / lv;
  skew_limits(lu, lv, alpha, beta, &u, &v);
  *du = u;
  *dv = v;
  *step = std::sqrt(alpha * alpha + beta * beta);
  return 0;
}
}  // namespace

int newton_step_point_surface(const double point[3], const double sd[9], double* du, double* dv,
                              double* step, int* near_parallel) {
  return newton_step(point, sd, du, dv, step, near_parallel);
}

namespace {
// One direction of apply_psurface_step. K: working knots, nc: control points, p: degree.
[[gnu::always_inline]] inline double step_direction(double u, double du, double E, int hint,
                                                   int p, int nc, const double* K, int closed,
                                                   int iteration, int* cross) {
  const double Klast = K[p + nc - 2];
  int m = hint + p - 1;
  const double eps = 1e-7 * (Klast - K[0]);
  double u1 = u + du;
  if (m > 0 && K[m] > u && K[m - 1] > K[m] - eps && du < 0) {
    while (m > p - 1 && K[m] > u && K[m - 1] > K[m] - eps) --m;
  }
  // Undamped (E 1) the quotient is du * 0 / 1, that product itself.
  const double uhat = E == 1.0 ? u1 + du * 0.0 : u1 + du * (1 - E) / E;
  *cross = ((m < nc - 2 && uhat > K[m + p] + 0.01 * eps) ||
            (m >= p && uhat < K[m + 1 - p] + 0.01 * eps)) ? 1 : 0;
  if (m < nc - 2 && u1 > 0.99 * (K[m + p] + 0.01 * eps) + 0.01 * K[m + p + 1])
    u1 = 0.99 * (K[m + p] + 0.01 * eps) + 0.01 * K[m + p + 1];
  else if (m >= p && u1 < 0.99 * K[m + 1 - p] + 0.01 * K[m - p])
    u1 = 0.99 * K[m + 1 - p] + 0.01 * K[m - p];
  if (iteration < 2) {
    if (u1 > Klast) {
      if (u > Klast && du > 0) u1 = u;
      else if (Klast >= u) u1 = Klast;
    } else if (u1 < K[0]) {
      if (K[0] > u && du < 0) u1 = u;
      else if (u >= K[0]) u1 = K[0];
    }
  }
  if (closed == 1) {
    if (u1 > Klast) { u1 = K[0]; *cross = 1; }
    else if (u1 < K[0]) { u1 = Klast; *cross = 1; }
  }
  return u1;
}

// apply_psurface_step, in line in the Newton pass.
[[gnu::always_inline]] inline void apply_step(double uv[2], double du, double dv,
                                              double prev_du, double prev_dv, int uclosed,
                                              int vclosed, int uhint, int vhint,
                                              const gco::psurface* s, int iteration, int* ucross,
                                              int* vcross) {
  const double* U = psurface_eval.U;
  const double* V = psurface_eval.V;
  const double F = du * prev_du + dv * prev_dv, P2 = prev_du * prev_du + prev_dv * prev_dv;
  double E = 1.0;
  if (F < 0 && P2 > 1e-25) {
    E = F < -P2 ? -0.5 * P2 / F : (F < -0.5 * P2 ? 0.5 : 0.8);
    du *= E;
    dv *= E;
  }
  const double ru = U[s->ncols - 1] - U[0], rv = V[s->nrows - 1] - V[0];
  if (std::fabs(du) > 1.5 * ru) du = std::copysign(0.75 * ru, du);
  if (std::fabs(dv) > 1.5 * rv) dv = std::copysign(0.75 * rv, dv);
  const double u1 = step_direction(uv[0], du, E, uhint, s->degree_u, s->ncols, U, uclosed,
                                   iteration, ucross);
  const double v1 = step_direction(uv[1], dv, E, vhint, s->degree_v, s->nrows, V, vclosed,
                                   iteration, vcross);
  uv[0] = u1;
  uv[1] = v1;
}
}  // namespace

int apply_psurface_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                        int uclosed, int vclosed, int uhint, int vhint, const gco::psurface* s,
                        int iteration, int* ucross, int* vcross) {
  apply_step(uv, du, dv, prev_du, prev_dv, uclosed, vclosed, uhint, vhint, s, iteration, ucross,
             vcross);
  return 0;
}

namespace {
// Nearest knot to t among K[h .. h + p]; the knot itself or a hair past it when that lies
// between the last two iterates. [in/out] *t. Returns true when t moved.
bool snap_direction(double* t, double saved, int h, int p, int nc, const double* K,
                    double offset) {
  const double range = K[p + nc - 2] - K[0];
  double best = K[nc - 1] - K[0], Kn = *t;
  bool any = false;
  for (int i = std::max(0, h); i <= h + p && i < p + nc - 1; ++i) {
    const double d = std::fabs(K[i] - *t);
    if (!any || d < best) {
      best = d;
      Kn = K[i];
      any = true;
    }
  }
  if (!any) return false;
  if ((*t - Kn) * (saved - Kn) < 0) {
    *t = Kn;
    return true;
  }
  const double K1 = Kn + 1e-9 * range;
  const double mirror = 2 * (*t) - saved;
  if ((*t - K1) * (saved - K1) < 0 || (mirror - K1) * (saved - K1) < 0) {
    *t = K1 + offset * range;
    return true;
  }
  return false;
}
}  // namespace

int psurface_knot_snap(double uv[2], double saved_u, double saved_v, int* uhint, int* vhint,
                       const gco::psurface* s, double result[9], int ucount, int vcount,
                       int uclosed, int vclosed) {
  const double* U = psurface_eval.U;
  const double* V = psurface_eval.V;
  const int p = s->degree_u, q = s->degree_v, nc = s->ncols, nr = s->nrows;
  double u = uv[0], v = uv[1];
  bool moved = false;
  if (ucount > 20) {
    const double Ul = U[p + nc - 2], eps = 1e-7 * (Ul - U[0]);
    if (uclosed && (std::fabs(u - U[0]) < eps || std::fabs(u - Ul) < eps)) {
      u = U[0];
      moved = true;
    } else {
      moved = snap_direction(&u, saved_u, *uhint, p, nc, U, 1e-11);
    }
  }
  if (vcount > 20) {
    const double Vl = V[q + nr - 2], eps = 1e-7 * (Vl - V[0]);
    if (vclosed && (std::fabs(v - V[0]) < eps || std::fabs(v - Vl) < eps)) {
      v = V[0];
      moved = true;
    } else if (!moved) {
      moved = snap_direction(&v, saved_v, *vhint, q, nr, V, 1e-10);
    }
  }
  if (!moved) return -1;
  uv[0] = u;
  uv[1] = v;
  return psurface_point_derivs(uv, s, result, uhint, vhint);
}

namespace {

// Foot of point on the iso-curve (direction, value): [out] *t, *d. true on success. The
// curve is made for this one query, so nothing of its inversion is kept.
bool iso_foot(const double* P, gco::psurface* s, int dir, double value, iso_pcurve_scratch* scratch,
              double* t, double* d) {
  gco::pcurve* pc = scratch->take(s, dir, value);
  if (!pc) return false;
  double foot[3];
  return pcurve_point_inversion_once(pc, P, 1e-6, foot, t, d) == 0;
}
}  // namespace

namespace {
// The restart's six fixed iso-curves with their sample tables, kept for the next restart on
// the same surface: the same record values (every one an iso-curve is made from) and the
// same fixed parameters give the same curves, so they are made and sampled once.
struct restart_curves {
  std::vector<double> words;
  gco::pcurve* pc[6] = {};
  restart_curves() = default;
  restart_curves(const restart_curves&) = delete;
  restart_curves& operator=(const restart_curves&) = delete;
  ~restart_curves() { drop(); }
  void drop() {
    for (gco::pcurve*& c : pc)
      if (c) free_pcurve(&c);
    words.clear();
  }
};
thread_local restart_curves kept_restart;

// The kept iso-curve i (0-2: u fixed at params[i], 3-5: v fixed at params[i]), made when
// the kept set is not this surface's; nullptr when it cannot be made. Records that cannot
// be read take the curve from scratch.
gco::pcurve* restart_curve(const gco::psurface* s, const double* params, int i,
                           iso_pcurve_scratch* scratch) {
  static thread_local std::vector<double> words;
  static thread_local bool readable = false;
  // Asked for in order from 0, so the record is read once per restart: the values the
  // curves are made from are the six parameters and the record's.
  if (i == 0) {
    words.assign(params, params + 6);
    readable = psurface_record_words(s, &words);
    if (readable && (words.size() != kept_restart.words.size() ||
                     std::memcmp(words.data(), kept_restart.words.data(),
                                 words.size() * sizeof(double)) != 0)) {
      kept_restart.drop();
      kept_restart.words = words;
    }
  }
  if (!readable) return scratch->take(s, i < 3 ? 1 : 2, params[i]);
  gco::pcurve*& pc = kept_restart.pc[i];
  if (!pc && psurface_iso_pcurve_refill(s, i < 3 ? 1 : 2, params[i], 0, &pc) != 0) pc = nullptr;
  return pc;
}
}  // namespace

int psurface_iso_restart(const double point[3], gco::psurface* s, double* u, double* v) {
  int ucode = 0, vcode = 0;
  double box[4];
  psurface_degenerate_ends(s, &ucode, &vcode, box);
  const double fu[3] = {low_code(ucode) ? 0.01 : 0.0, 0.5, 0.99};
  const double fv[3] = {low_code(vcode) ? 0.01 : 0.0, 0.5, 0.99};
  double up[3], vp[3];
  for (int i = 0; i < 3; ++i) {
    up[i] = box[0] + fu[i] * (box[2] - box[0]);
    vp[i] = box[1] + fv[i] * (box[3] - box[1]);
  }
  iso_pcurve_scratch scratch;
  const double params[6] = {up[0], up[1], up[2], vp[0], vp[1], vp[2]};
  // u side: iso-curves at fixed u, foot parameter v.
  bool us_ok = false;
  double bu = 0, bv = 0, bd = 1e6;
  for (int i = 0; i < 3; ++i) {
    gco::pcurve* pc = restart_curve(s, params, i, &scratch);
    if (!pc) return -1;
    double foot[3], t, d;
    if (project_point_to_pcurve(pc, point, foot, &t, &d) == 0 && t >= box[1] && t <= box[3] &&
        d < bd) {
      bu = up[i];
      bv = t;
      bd = d;
      us_ok = true;
    }
  }
  if (us_ok && bv > vp[0] && bv < vp[2]) {
    double t, d;
    if (iso_foot(point, s, 2, bv, &scratch, &t, &d) && d < bd) {
      bu = t;
      bd = d;
    }
    if (bd > 0.1 && iso_foot(point, s, 1, bu, &scratch, &t, &d) && d < bd) {
      bv = t;
      bd = d;
    }
  }
  // v side: iso-curves at fixed v, foot parameter u.
  bool vs_ok = false;
  double cu = 0, cv = 0, cd = 1e6;
  for (int i = 0; i < 3; ++i) {
    gco::pcurve* pc = restart_curve(s, params, 3 + i, &scratch);
    if (!pc) return -1;
    double foot[3], t, d;
    if (project_point_to_pcurve(pc, point, foot, &t, &d) == 0 && t >= box[0] && t <= box[2] &&
        d < cd) {
      cu = t;
      cv = vp[i];
      cd = d;
      vs_ok = true;
    }
  }
  if (vs_ok && cu > up[0] && cu < up[2]) {
    double t, d;
    if (iso_foot(point, s, 1, cu, &scratch, &t, &d) && d < cd) {
      cv = t;
      cd = d;
    }
    if (cd > 0.1 && iso_foot(point, s, 2, cv, &scratch, &t, &d) && d < cd) {
      cu = t;
      cd = d;
    }
  }
  if (!us_ok && !vs_ok) return -1;
  if (us_ok && (!vs_ok || bd < cd)) {
    *u = bu;
    *v = bv;
  } else {
    *u = cu;
    *v = cv;
  }
  return 0;
}

int psurface_degenerate_side_point(const double point[3], const gco::psurface* s, double tol,
                                   int ucode, int vcode, const double box[4], double result[9],
                                   double uv[2]) {
  (void)point;
  (void)tol;
  double u = uv[0], v = uv[1];
  if (low_code(ucode) && u < box[0] + 0.001) u = box[0];
  else if (high_code(ucode) && u > box[2] - 0.001) u = box[2];
  else if (low_code(vcode) && v < box[1] + 0.001) v = box[1];
  else if (high_code(vcode) && v > box[3] - 0.001) v = box[3];
  else return -1;
  u = std::clamp(u, box[0], box[2]);
  v = std::clamp(v, box[1], box[3]);
  uv[0] = u;
  uv[1] = v;
  int uh = -1, vh = -1;
  return psurface_point_derivs(uv, s, result, &uh, &vh);
}

namespace {
// One Newton pass. Returns true when converged; [out] counts and the last saved iterate.
struct pass_state {
  int ucount = 0, vcount = 0;
  double saved_u = 0, saved_v = 0;
  bool failed = false;
};

bool newton_pass(const double* P, const gco::psurface* s, double tol, int first_pass,
                 int ucl, int vcl, int ucode, int vcode, const double* box, double* result,
                 double* uv, int* uh, int* vh, pass_state* ps) {
  double step = 2 * tol, pdu = 0, pdv = 0, lcu = 0, lcv = 0;
  int ucross = 0, vcross = 0, j = 0;
  ps->ucount = ps->vcount = 0;
  ps->saved_u = uv[0];
  ps->saved_v = uv[1];
  for (int k = 0; k < 100; ++k) {
    if (psurface_point_derivs_by_patch(uv, s, result, uh, vh) != 0) {
      ps->failed = true;
      return false;
    }
    if (tol > step) return true;
    const double old = step;
    double du, dv;
    int flag = 0;
    if (newton_step(P, result, &du, &dv, &step, &flag) != 0) {
      ps->failed = true;
      return false;
    }
    if (k > 0 && step > old && !ucross && !vcross && j < 2 && flag == 0) {
      // The step grew: go most of the way back instead of following it.
      uv[0] -= 0.75 * lcu;
      uv[1] -= 0.75 * lcv;
      lcu *= 0.25;
      lcv *= 0.25;
      ++j;
      continue;
    }
    ps->saved_u = uv[0];
    ps->saved_v = uv[1];
    j = 0;
    apply_step(uv, du, dv, pdu, pdv, ucl, vcl, *uh, *vh, s, k, &ucross, &vcross);
    if (low_code(ucode) && uv[0] < box[0]) uv[0] = box[0];
    if (high_code(ucode) && uv[0] > box[2]) uv[0] = box[2];
    if (low_code(vcode) && uv[1] < box[1]) uv[1] = box[1];
    if (high_code(vcode) && uv[1] > box[3]) uv[1] = box[3];
    ps->ucount = ucross * (ucross + ps->ucount);
    ps->vcount = vcross * (vcross + ps->vcount);
    const bool reversed = du * pdu + dv * pdv < 0;
    pdu = du;
    pdv = dv;
    lcu = uv[0] - ps->saved_u;
    lcv = uv[1] - ps->saved_v;
    if (reversed && (ps->ucount > 20 || ps->vcount > 20) && first_pass) return false;
  }
  return false;
}

// The start routines measure their distance on sample chords, which can be near zero where
// the parameter is not (a rational span is straight but unevenly parametrised): the start
// ends the projection only when the surface point there is as near as reported.
bool start_is_final(const double* P, const gco::psurface* s, double tol, double* result,
                    const double* uv) {
  int uh = -1, vh = -1;
  double e[9];
  if (psurface_point_derivs(uv, s, e, &uh, &vh) != 0) return false;
  const double d = std::sqrt((e[0] - P[0]) * (e[0] - P[0]) + (e[1] - P[1]) * (e[1] - P[1]) +
                             (e[2] - P[2]) * (e[2] - P[2]));
  if (d >= 0.01 * tol) return false;
  std::copy(e, e + 9, result);
  return true;
}
}  // namespace

namespace {
// The start and the Newton passes with their recoveries, after the corner search found
// nothing. Returns 0 (converged) or -1, with uv and result as the passes left them.
int start_and_passes(const double* point, gco::psurface* s, double tol, int start_given,
                     int ucl, int vcl, int ucode, int vcode, const double* box, double* result,
                     double* uv) {
  const double* U = psurface_eval.U;
  const double* V = psurface_eval.V;
  const double umid = 0.5 * (U[0] + U[s->ncols - 1]), vmid = 0.5 * (V[0] + V[s->nrows - 1]);
  const double uspan = U[s->ncols - 1] - U[0], vspan = V[s->nrows - 1] - V[0];
  int uh = -1, vh = -1;
  if (start_given != 1) {
    double d = 0;
    int st;
    if (s->degree_u == 1 && s->degree_v == 1) {
      st = psurface_net_start(point, s, &uv[0], &uv[1]);
      d = 10 * tol;  // a net start is never final: the net is only the surface's hull
    } else {
      st = psurface_projection_start(point, s, &uv[0], &uv[1], &d);
    }
    if (st != 0) {
      uv[0] = umid;
      uv[1] = vmid;
    } else if (d < 0.01 * tol && start_is_final(point, s, tol, result, uv)) {
      return 0;
    } else {
      if (uspan > 5) uv[0] += 0.01 * (umid - uv[0]) / uspan;
      else uv[0] = 0.99 * uv[0] + 0.01 * umid;
      if (vspan > 5) uv[1] += 0.01 * (vmid - uv[1]) / vspan;
      else uv[1] = 0.99 * uv[1] + 0.01 * vmid;
    }
  }
  pass_state ps;
  bool converged = newton_pass(point, s, tol, 1, ucl, vcl, ucode, vcode, box, result, uv, &uh,
                               &vh, &ps);
  if (converged) return 0;
  // A pass that oscillated across knots has had its recovery in the snap: when neither the
  // snap nor an iso restart helps, it ends there, with no collapsed-side try.
  bool snapped = false;
  if (!ps.failed && (ps.ucount > 20 || ps.vcount > 20)) {
    snapped = true;
    if (psurface_knot_snap(uv, ps.saved_u, ps.saved_v, &uh, &vh, s, result, ps.ucount,
                           ps.vcount, ucl, vcl) == 0)
      return 0;
  }
  double ru, rv;
  if (psurface_iso_restart(point, s, &ru, &rv) == 0) {
    uv[0] = 0.999 * ru + 0.0005 * (U[0] + U[s->ncols - 1]);
    uv[1] = 0.999 * rv + 0.0005 * (V[0] + V[s->nrows - 1]);
    pass_state ps2;
    if (newton_pass(point, s, tol, 0, ucl, vcl, ucode, vcode, box, result, uv, &uh, &vh, &ps2))
      return 0;
  } else if (snapped) {
    return -1;
  }
  if (ucode + vcode >= 1)
    return psurface_degenerate_side_point(point, s, tol, ucode, vcode, box, result, uv);
  return -1;
}

// Whether uv lies in the box, within a hair of the ranges.
bool in_box(const double* uv, const double* box) {
  const double eu = 1e-9 * (box[2] - box[0]), ev = 1e-9 * (box[3] - box[1]);
  return uv[0] >= box[0] - eu && uv[0] <= box[2] + eu && uv[1] >= box[1] - ev &&
         uv[1] <= box[3] + ev;
}

// After the passes failed, or converged on the surface's extension (their later steps may
// leave the knot range): the bounded descent from the caller's start, from the last iterate
// brought into the box and from the nearest samples of three iso-curves of the start
// search; the nearest foot wins.
int bounded_fallback(const double* point, gco::psurface* s, double tol, int ucl, int vcl,
                     const double* box, const double* given, double* result, double* uv) {
  double starts[5][2];
  int n = 0;
  if (given) {
    starts[n][0] = given[0];
    starts[n++][1] = given[1];
  }
  starts[n][0] = uv[0];
  starts[n++][1] = uv[1];
  // A caller's start skipped the start search, which builds the cache.
  if (!s->cache) build_psurface_iso_cache(s);
  n += psurface_nearest_cached_samples(point, s, box, 3, &starts[n][0]);
  bool found = false;
  double best = 0, bu[2] = {0, 0}, br[9];
  for (int i = 0; i < n; ++i) {
    double w[2] = {starts[i][0], starts[i][1]}, r[9];
    if (psurface_bounded_descent(point, s, tol, box, ucl, vcl, w, r) != 0) continue;
    const double d = (r[0] - point[0]) * (r[0] - point[0]) + (r[1] - point[1]) * (r[1] - point[1]) +
                     (r[2] - point[2]) * (r[2] - point[2]);
    if (found && d >= best) continue;
    found = true;
    best = d;
    bu[0] = w[0];
    bu[1] = w[1];
    std::copy(r, r + 9, br);
  }
  if (!found) return -1;
  uv[0] = bu[0];
  uv[1] = bu[1];
  std::copy(br, br + 9, result);
  return 0;
}
}  // namespace

namespace {
bool same_bits3(const double* a, const double* b) {
  std::uint64_t x[3], y[3];
  std::memcpy(x, a, sizeof x);
  std::memcpy(y, b, sizeof y);
  return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// The set-up kept by psurface_setup_scope: the record's fields that the closure tests, the
// degenerate-end codes, the span bounds and the corner facts read (its net and knot values
// aside, which nothing changes during a scope's projections), as the set-up left them, and
// its results.
struct kept_setup {
  int depth = 0;
  unsigned long long generation = 0;  // counts the outermost scopes
  const gco::psurface* s = nullptr;  // null: nothing kept
  char kind = 0;
  int16_t degree_u = 0, degree_v = 0, ncols = 0, nrows = 0;
  const double* const* rows = nullptr;
  const double* uknots = nullptr;
  const double* vknots = nullptr;
  int16_t uclosed = 0, vclosed = 0, closure_cache = 0;
  double origin[3] = {};
  int uc = 0, vc = 0, ucode = 0, vcode = 0;
  double box[4] = {}, ebox[4] = {};
  knot_span_bounds bounds[2];
  corner_facts corners;  // of the record and box, made with the state set up for it
  unsigned long long patch_epoch = 0;  // the evaluation state's patch number at the keep

  bool holds(const gco::psurface* r) const {
    return depth > 0 && s == r && r->kind == kind && r->degree_u == degree_u &&
           r->degree_v == degree_v && r->ncols == ncols && r->nrows == nrows && r->rows == rows &&
           r->uknots == uknots && r->vknots == vknots && r->uclosed == uclosed &&
           r->vclosed == vclosed && r->closure_cache == closure_cache &&
           same_bits3(r->origin, origin);  // bits: the corners add it
  }
  // Keeps r's fields as the set-up left them, with its results and the state's span bounds.
  void keep(const gco::psurface* r, int uc_, int vc_, int ucode_, int vcode_, const double* box_,
            const double* ebox_) {
    s = r;
    kind = r->kind;
    degree_u = r->degree_u;
    degree_v = r->degree_v;
    ncols = r->ncols;
    nrows = r->nrows;
    rows = r->rows;
    uknots = r->uknots;
    vknots = r->vknots;
    uclosed = r->uclosed;
    vclosed = r->vclosed;
    closure_cache = r->closure_cache;
    std::copy(r->origin, r->origin + 3, origin);
    bounds[0] = psurface_eval.memo_u.bounds;
    bounds[1] = psurface_eval.memo_v.bounds;
    uc = uc_;
    vc = vc_;
    ucode = ucode_;
    vcode = vcode_;
    std::copy(box_, box_ + 4, box);
    std::copy(ebox_, ebox_ + 4, ebox);
  }
};
thread_local kept_setup setup;
}  // namespace

psurface_setup_scope::psurface_setup_scope() {
  if (setup.depth++ == 0) ++setup.generation;
}

unsigned long long psurface_setup_generation() { return setup.depth > 0 ? setup.generation : 0; }

psurface_setup_scope::~psurface_setup_scope() {
  if (--setup.depth == 0) setup.s = nullptr;
}

int project_point_psurface(const double point[3], gco::psurface* s, double tol, int start_given,
                           int closure, double result[9], double uv[2]) {
  if (!s || !point || !result || !uv) return -1;
  int uc = 0, vc = 0, ucode = 0, vcode = 0;
  double box[4], ebox[4];
  // The kept set-up gives what the calls below would: the same record fields in, and their
  // writes (closure flags and codes) already made.
  const bool kept = setup.holds(s);
  if (kept) {
    uc = setup.uc;
    vc = setup.vc;
    std::copy(setup.box, setup.box + 4, box);
  } else {
    psurface_closed(s, &uc, &vc, box);
  }
  const int ucl = closure == 1 ? uc : 0, vcl = closure == 1 ? vc : 0;
  if (start_given == 1 && closure == 1) {
    if (uc) {
      if (uv[0] > box[2]) uv[0] -= box[2] - box[0];
      else if (uv[0] < box[0]) uv[0] += box[2] - box[0];
    }
    if (vc) {
      if (uv[1] > box[3]) uv[1] -= box[3] - box[1];
      else if (uv[1] < box[1]) uv[1] += box[3] - box[1];
    }
  }
  if (kept) {
    ucode = setup.ucode;
    vcode = setup.vcode;
    std::copy(setup.ebox, setup.ebox + 4, ebox);
  } else {
    psurface_degenerate_ends(s, &ucode, &vcode, ebox);
  }
  if (projection_memo_find(point, s, tol, start_given, closure, result, uv) == 0) return 0;
  const double given[2] = {uv[0], uv[1]};
  const int rc = [&]() {
    psurface_eval_scope scope(s, kept ? setup.bounds : nullptr);
    if (!scope.ok()) return -1;
    if (!kept && setup.depth > 0) {
      setup.keep(s, uc, vc, ucode, vcode, box, ebox);
      psurface_corner_facts(s, box, &setup.corners);
      setup.patch_epoch = psurface_eval.patch_epoch;
    } else if (kept) {
      // The same net and knots as at the keep: the span patches made since serve again.
      psurface_eval.patch_epoch = setup.patch_epoch;
    }
    // Most points lie far from every corner: that is known from the kept facts without
    // the search's call.
    corner_facts* facts = setup.depth > 0 ? &setup.corners : nullptr;
    double corner_d2[4];
    bool known = false;
    if ((!facts || corner_search_may_find(point, tol, ucode, vcode, *facts, corner_d2, &known)) &&
        psurface_corner_search(point, s, tol, ucode, vcode, uc, vc, start_given, box, result,
                               uv, facts) == 0)
      return 0;
    const int st = start_and_passes(point, s, tol, start_given, ucl, vcl, ucode, vcode, box,
                                    result, uv);
    if (st == 0 && in_box(uv, box)) return 0;
    return bounded_fallback(point, s, tol, ucl, vcl, box, start_given == 1 ? given : nullptr,
                            result, uv);
  }();
  if (rc == 0) projection_memo_keep(point, s, tol, start_given, closure, given, result, uv);
  return rc;
}
