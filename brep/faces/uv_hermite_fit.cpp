/*
 * Fits uv curves to the samples of a curve lying on a surface: constant-parameter lines, or a
 * piecewise cubic built span by span from the samples and their uv derivatives. A failed cubic fit
 * leaves a flag per span; refine_uv_spans reads those flags from a uv_fit_samples record and
 * samples the flagged spans more densely for another fit. It zeroes the derivatives, so they must
 * be computed again between the two steps. The reprojecting fit shares the cubic code but may
 * accept a point by an exact distance, optionally remembered in a reproj_error_memo across calls.
 */
#include "brep/faces/uv_hermite_fit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/surface_dump.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/curve_utils.h"
#include "gco/records/cylinder.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/records/torus.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"

// Takes effect only together with brep_options.make_face_force: when both are 1, hermite_fit
// replaces its tolerance by 100000.
int edge_fit_forcing = 0;
// Any value but 1 makes kept_distance2 measure afresh and leave the memo untouched.
int reproj_error_memo_on = 1;

namespace {

// The exact error measure of the reprojecting fit; null for the plain fit.
struct reproj_context {
  gco_block* block;
  int surface_id;
  int curve_id;
  double tol;  // before forcing
  reproj_error_memo* memo;  // may be null
};

double sq2(const double* a) { return a[0] * a[0] + a[1] * a[1]; }
double dot2(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; }

// e^2 of a uv offset through the partials of sample j.
double linear_error2(const double* delta, const double* surface, int j) {
  // First order estimate: the offset times the partials gives a 3D vector. With delta (0.01, 0)
  // and |dS/du| = 2 the result is 0.02 squared, 0.0004. Callers compare it with a squared
  // tolerance, so no root is taken.
  const double* Su = surface + 9 * (size_t)j + 3;
  const double* Sv = surface + 9 * (size_t)j + 6;
  double e[3];
  for (int k = 0; k < 3; ++k) e[k] = delta[0] * Su[k] + delta[1] * Sv[k];
  return vec_dot(e, e);
}

// Surface at the fitted uv against the surface image of the nearest curve point: 0 with
// the square distance in *d2, -1 when a step fails.
int exact_distance2(const reproj_context& ctx, const double* Buv, double* d2) {
  double X[3];
  if (eval_surface_points(ctx.block, ctx.surface_id, 1, Buv, X) != 0) return -1;
  double Y[3], param = 0.0, dist = 0.0;
  // The projections run at a hundredth of the tolerance so that their own error stays small beside
  // the distance being judged.
  if (project_point_to_curve_tol(ctx.block, ctx.curve_id, X, ctx.tol / 100.0, Y, &param, &dist) < 0)
    return -1;
  // The search on the surface starts from the fitted uv, and a copy is used because the projection
  // writes its result there.
  double res[9], uv[2] = {Buv[0], Buv[1]};
  if (project_point_to_surface(Y, ctx.block, ctx.surface_id, ctx.tol / 100.0, 1, 1, res, uv) < 0)
    return -1;
  // The comparison is with the foot on the surface, not with the curve point Y, so a gap between
  // curve and surface is not charged to the uv fit.
  const double d[3] = {X[0] - res[0], X[1] - res[1], X[2] - res[2]};
  *d2 = vec_dot(d, d);
  return 0;
}

// Keys compare bit patterns rather than values: 0.0 and -0.0 are different keys, and a lookup hits
// only for exactly the same input.
uint64_t bits_of(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

// exact_distance2 through the run's memo. Every printer records its switch in
// last_switch, so a mark left there shows that the measure wrote nothing.
int kept_distance2(const reproj_context& ctx, const double* Buv, double* d2) {
  reproj_error_memo* m = ctx.memo;
  if (!m || reproj_error_memo_on != 1) return exact_distance2(ctx, Buv, d2);
  // The memo serves one surface and curve at a time and is emptied when either changes. Only the
  // block address and the ids are compared, so a memo must not be carried over a change of
  // geometry under the same ids.
  if (m->block != ctx.block || m->surface_id != ctx.surface_id || m->curve_id != ctx.curve_id) {
    m->kept.clear();
    m->block = ctx.block;
    m->surface_id = ctx.surface_id;
    m->curve_id = ctx.curve_id;
  }
  // The tolerance belongs to the key because it sets the accuracy of both projections and so can
  // change the distance.
  const reproj_error_memo::key k{bits_of(Buv[0]), bits_of(Buv[1]), bits_of(ctx.tol)};
  if (const auto it = m->kept.find(k); it != m->kept.end()) {
    *d2 = it->second;
    return 0;
  }
  constexpr int kMark = INT_MIN;
  const int before = progress_log.last_switch;
  progress_log.last_switch = kMark;
  const int rc = exact_distance2(ctx, Buv, d2);
  // A measure that logged something is not kept, since answering it from the memo later would drop
  // those messages. last_switch then stays as the printer left it.
  if (progress_log.last_switch != kMark) return rc;
  progress_log.last_switch = before;
  // Failures are not stored; the same point is measured again next time.
  if (rc == 0) m->kept.emplace(k, *d2);
  return rc;
}

// The exact measure replaces e2 when smaller.
void exact_error2(const reproj_context& ctx, const double* Buv, double* e2) {
  // A failed measure leaves e2 alone, so the linear estimate then decides.
  double d2 = 0.0;
  if (kept_distance2(ctx, Buv, &d2) == 0 && d2 < *e2) *e2 = d2;
}

// Fits one cubic per m sample intervals, matching uv and derivative at the span ends and testing
// the samples between. After a failure it goes on through the remaining spans, so that failed
// shows the caller which ones to refine. Returns 0 with *out set, else -1. failed needs room for
// (N - 1) / m entries.
int hermite_fit(const reproj_context* ctx, const double* uv, const double* derivs,
                const double* surface, const double* curve, const double* params, int N, int m,
                double tol, int relax, int pass, gco::pcurve** out, int* failed) {
  if (!uv || !derivs || !surface || !curve || !params || N < 2 || m < 2) return -1;
  if (brep_options.make_face_force == 1 && edge_fit_forcing == 1) tol = 100000.0;
  {
    // A straight list needs no cubic. This exit comes before failed is cleared, so the flags mean
    // nothing after it.
    gco::pcurve* line = nullptr;
    if (straight_uv_list_line(uv, N, &line) == 0) {
      *out = line;
      return 0;
    }
  }
  // Whole spans only: N = 9 with m = 4 gives spans over samples 0..4 and 4..8. refine_uv_spans
  // keeps N = S m + 1, so no sample is left over.
  const int S = (N - 1) / m;
  if (S < 1) return -1;
  const double ttol = 0.01;
  // The curve so far, in lists kept per thread (the record takes copies); room for every
  // span with a corner: three knots and three points a span at most.
  static thread_local std::vector<double> kept_knots, kept_cps;
  std::vector<double> own_knots, own_cps;
  const bool kept = S <= 1000;  // a longer fit takes lists of its own
  std::vector<double>& knots = kept ? kept_knots : own_knots;
  std::vector<double>& cps = kept ? kept_cps : own_cps;
  knots.reserve(3 * (size_t)S + 4);
  cps.reserve(12 * (size_t)S + 8);
  // assign drops what an earlier call left in the per-thread lists but keeps their memory. The
  // start has three equal knots, not four: the knot list holds two more entries than there are
  // control points.
  knots.assign(3, params[0]);
  cps.assign({uv[0], uv[1], 0.0, 1.0});
  for (int s = 0; s < S; ++s) failed[s] = 0;
  int result = 0;
  int end_corner_carried = 0;
  double prev_T1[2] = {0.0, 0.0}, prev_dt = 0.0;
  // Size of a sample's uv derivative, as the sum of the absolute components.
  auto M = [&](int j) { return std::fabs(derivs[2 * j]) + std::fabs(derivs[2 * j + 1]); };
  for (int s = 0; s < S; ++s) {
    const int a = s * m, b = a + m;
    const double dt = params[b] - params[a];
    if (dt <= 0.0) return -1;
    const double h = dt / 3.0;
    int start_corner = end_corner_carried, end_corner = 0, replaced = 0;
    double T0[2], T1[2];
    for (int c = 0; c < 2; ++c) {
      const double D0 = derivs[2 * a + c], D1 = derivs[2 * (a + 1) + c], D2 = derivs[2 * (a + 2) + c];
      // An end derivative that jumps away from its two inner neighbours is taken as unreliable and
      // replaced by the line through them. With 5, 1, 1.2 the first step is 4 against 0.2, so T0
      // becomes 2 - 1.2 = 0.8. Reading two samples inwards is why m must be at least 2.
      if (std::fabs(D1 - D0) > 2.0 * std::fabs(D2 - D1) && std::fabs(D1 - D0) > 0.1 * std::fabs(D0)) {
        T0[c] = 2.0 * D1 - D2;
        replaced = 1;
        // In the first passes a jump that also changes the derivative's size by more than a factor
        // of two fails the span and its neighbour at that end, so that both get refined instead of
        // being fitted with a guessed derivative.
        if (pass < 2 && (0.5 * M(a + 2) > M(a) || M(a) > 2.0 * M(a + 2))) {
          failed[s] = -1;
          if (s > 0) failed[s - 1] = -1;
        }
      } else {
        T0[c] = D0;
      }
      const double E0 = derivs[2 * b + c], E1 = derivs[2 * (b - 1) + c], E2 = derivs[2 * (b - 2) + c];
      if (std::fabs(E0 - E1) > 2.0 * std::fabs(E1 - E2) && std::fabs(E0 - E1) > 0.1 * std::fabs(E0)) {
        T1[c] = 2.0 * E1 - E2;
        replaced = 1;
        if (pass < 2 && (0.5 * M(b - 2) > M(b) || M(b) > 2.0 * M(b - 2))) {
          failed[s] = -1;
          // This flag is set before the next span is reached; that span then skips its sample
          // test.
          if (s < S - 1) failed[s + 1] = -1;
        }
      } else {
        T1[c] = E0;
      }
    }
    // If the replacement turns the direction by more than about 3 degrees (cosine below 0.9985),
    // the junction becomes a corner. An end corner is carried over as the next span's start
    // corner.
    if (replaced) {
      const double* da = derivs + 2 * a;
      const double* db = derivs + 2 * b;
      const double n0 = std::sqrt(sq2(T0)) * std::sqrt(sq2(da));
      if (n0 > 0.0 && dot2(T0, da) / n0 < 0.9985) start_corner = 1;
      const double n1 = std::sqrt(sq2(T1)) * std::sqrt(sq2(db));
      if (n1 > 0.0 && dot2(T1, db) / n1 < 0.9985) end_corner = 1;
      // tol is the function's own copy and is not reset, so the looser value also holds for the
      // spans after this one.
      if (pass > 5 && tol < 1e-4) tol = 1e-4;
    }
    const double P0[2] = {uv[2 * a], uv[2 * a + 1]};
    const double P3[2] = {uv[2 * b], uv[2 * b + 1]};
    // A cubic Bezier's end derivative is 3 (P1 - P0) / dt, hence the third of the span: dt = 0.6
    // and T0 = (1, 0) put P1 at P0 + (0.2, 0).
    const double P1[2] = {P0[0] + h * T0[0], P0[1] + h * T0[1]};
    const double P2[2] = {P3[0] - h * T1[0], P3[1] - h * T1[1]};
    const double hp[12] = {P0[0], P0[1], 1.0, P1[0], P1[1], 1.0,
                           P2[0], P2[1], 1.0, P3[0], P3[1], 1.0};
    double tau = tol * tol;
    if (relax > 0) {
      // Where the samples themselves lie off the curve, the fit is allowed a tenth of the largest
      // gap in the span: a gap of 0.05 gives tau = 0.01 * 0.0025, a distance of 0.005.
      for (int j = a; j <= b; ++j) {
        const double* Sp = surface + 9 * (size_t)j;
        const double* Cp = curve + 6 * (size_t)j;
        const double d[3] = {Sp[0] - Cp[0], Sp[1] - Cp[1], Sp[2] - Cp[2]};
        const double g = 0.01 * vec_dot(d, d);
        if (g > tau) tau = g;
      }
    }
    for (int j = a + 1; j <= b - 1 && failed[s] == 0; ++j) {
      const double* uj = uv + 2 * j;
      const double* dj = derivs + 2 * j;
      const double sigma = (params[j] - params[a]) / dt;
      double bz[4];
      if (eval_2d_bezier(hp, 3, sigma, bz) != 0) return -1;
      double delta[2] = {bz[0] - uj[0], bz[1] - uj[1]};
      double e2 = linear_error2(delta, surface, j);
      if (e2 <= tau) continue;
      // The costly exact measure is asked only for points the linear estimate rejects, and it can
      // only lower the error.
      if (ctx) {
        exact_error2(*ctx, bz, &e2);
        if (e2 <= tau) continue;
      }
      const double q = sq2(dj);
      // Parameter distance by which the cubic runs ahead of the sample, from the offset along the
      // tangent. The Bezier derivative is per unit of sigma, so dt converts it; the sample
      // derivative is already per unit of the parameter. Without a usable tangent the answer is 2
      // ttol, which the test below rejects.
      auto shift = [&](const double* d, const double* Bd) {
        if (replaced) {
          const double bb = sq2(Bd);
          return bb > 0.0 ? dt * dot2(d, Bd) / bb : 2.0 * ttol;
        }
        return q > 0.0 ? dot2(d, dj) / q : 2.0 * ttol;
      };
      double dshift;
      if (replaced)
        dshift = shift(delta, bz + 2);
      else if (q > 0.0 && (q >= 0.001 * tau || std::fabs(dot2(delta, dj)) < dt * q))
        dshift = dot2(delta, dj) / q;
      else
        dshift = 2.0 * ttol;
      if (std::fabs(dshift) >= ttol) {
        failed[s] = -1;
        break;
      }
      // The sample may lie on the cubic at a slightly different parameter. With dt = 0.5 and a
      // shift of 0.005, sigma moves back by 0.01; two more steps then settle the nearest point
      // before the error is judged again.
      double sp = sigma - dshift / dt;
      for (int it = 0; it < 2; ++it) {
        if (eval_2d_bezier(hp, 3, sp, bz) != 0) return -1;
        delta[0] = bz[0] - uj[0];
        delta[1] = bz[1] - uj[1];
        dshift = shift(delta, bz + 2);
        sp -= dshift / dt;
      }
      e2 = linear_error2(delta, surface, j);
      if (e2 > tau) failed[s] = -1;
    }
    // Junction without a corner: the curve passes through the point dividing P2 of the
    // previous span and P1 of this one; it leaves the junction sample when the two end
    // derivatives differ, so test it there and make a corner when it misses.
    if (failed[s] == 0 && result == 0 && s > 0 && !start_corner &&
        (T0[0] != prev_T1[0] || T0[1] != prev_T1[1])) {
      // Valid because this branch runs only while no span has failed, so the list still ends with
      // the previous span's P2.
      const double* Pp = &cps[cps.size() - 4];  // P2 of the previous span
      const double w = prev_dt + dt;
      // The double knot leaves the junction out of the control points; the spline passes through
      // this weighted mean. With prev_dt = 1 and dt = 3 it is (3 P2 + P1) / 4. Equal end
      // derivatives make it exactly the junction sample, up to rounding.
      const double J[2] = {(dt * Pp[0] + prev_dt * P1[0]) / w, (dt * Pp[1] + prev_dt * P1[1]) / w};
      const double delta[2] = {J[0] - P0[0], J[1] - P0[1]};
      if (linear_error2(delta, surface, a) > tau) start_corner = 1;
    }
    // Once a span has failed nothing more is appended, but the loop still runs to flag later
    // spans.
    if (failed[s] != 0 || result != 0) {
      result = -1;
    } else {
      // A corner stores the junction sample as a control point and raises its knot from double to
      // triple, so the tangent may break there while the curve stays continuous.
      if (s > 0 && start_corner) {
        cps.insert(cps.end(), {P0[0], P0[1], 0.0, 1.0});
        knots.push_back(knots.back());
      }
      cps.insert(cps.end(), {P1[0], P1[1], 0.0, 1.0, P2[0], P2[1], 0.0, 1.0});
      knots.push_back(params[b]);
      knots.push_back(params[b]);
      if (s == S - 1) {
        knots.push_back(params[b]);
        cps.insert(cps.end(), {P3[0], P3[1], 0.0, 1.0});
      }
    }
    end_corner_carried = end_corner;
    prev_T1[0] = T1[0];
    prev_T1[1] = T1[1];
    prev_dt = dt;
  }
  if (result != 0) return -1;
  const int np = (int)cps.size() / 4;
  if (np > 32767) return -1;
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {knots.front(), knots.back()};
  gco::pcurve* pc = create_pcurve(702, 3, np, cps.data(), knots.data(), origin, 0, ext, 0, 0, 0,
                                  0, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

}  // namespace

namespace {

// fit_uv_iso_line, with the bound (may be null) tried first in each iso-line test. points
// may be null with a bound: 1 when the outcome needs them.
int iso_line_fit(gco_block* block, int surface_id, int curve_id, const double* points,
                 const double* uv, int N, double tol, const iso_line_bound* bound,
                 gco::pcurve** out) {
  // Result 0: line found; 1: the bound or the absent points leave it open; -1: no line fits.
  if (N < 2 || !uv || (!points && !bound)) return -1;
  bool undecided = false;
  // c = 1 tries constant v, c = 0 constant u. With a bound, undecided may be set, and it must be
  // checked before a failure is taken as final.
  auto iso = [&](int c) {
    if (!bound) {
      return c == 1 ? iso_v_uv_line(block, surface_id, curve_id, points, uv, N, tol, out)
                    : iso_u_uv_line(block, surface_id, curve_id, points, uv, N, tol, out);
    }
    return iso_uv_line_bounded(block, surface_id, curve_id, points, uv, N, tol, c, bound,
                               &undecided, out);
  };
  const double eps = 1e-5;
  const double u0 = uv[0], v0 = uv[1], u1 = uv[2], v1 = uv[3];
  const double uP = uv[2 * (N - 2)], vP = uv[2 * (N - 2) + 1];
  const double uL = uv[2 * (N - 1)], vL = uv[2 * (N - 1) + 1];
  bool go_to_v = false;
  if (std::fabs(u0 - uL) < eps) {
    bool v_failed = false;
    // Both coordinates may return to their start value; the one whose ends agree better is tried
    // first. If v was tried here and u fails too, there is nothing left to try.
    if (std::fabs(v0 - vL) < std::fabs(u0 - uL)) {
      if (iso(1) == 0) return 0;
      if (undecided) return 1;
      v_failed = true;
    }
    if (iso(0) == 0) return 0;
    if (undecided) return 1;
    if (v_failed) return -1;
    go_to_v = true;
  }
  if (!go_to_v) {
    bool have = true;
    double value = 0.0;
    // The ends differ in u, but two neighbouring samples at one end agree, for instance u = 0, 0,
    // ..., 0.3. That shared value is then tried as the constant.
    if (std::fabs(u0 - u1) < eps)
      value = u1;
    else if (std::fabs(uP - uL) < eps)
      value = uP;
    else
      have = false;
    if (have && !points) return 1;
    gco::pcurve* uline = nullptr;
    double du = 0.0;
    if (have && fixed_param_uv_line(block, surface_id, points, uv, N, 1, value, tol, &uline, &du) == 0) {
      if (std::fabs(v0 - vL) < std::fabs(u0 - uL)) {
        gco::pcurve* vline = nullptr;
        double dv = 0.0;
        if (fixed_param_uv_line(block, surface_id, points, uv, N, 2, v0, tol, &vline, &dv) == 0) {
          // Both lines fit: the one with the smaller deviation ends up in uline and the other is
          // freed.
          if (du > dv) std::swap(uline, vline);
          free_pcurve(&vline);
        }
      }
      *out = uline;
      return 0;
    }
  }
  if (std::fabs(v0 - vL) < eps) {
    if (iso(1) == 0) return 0;
    return undecided ? 1 : -1;
  }
  double value;
  if (std::fabs(v0 - v1) < eps)
    value = v1;
  else if (std::fabs(vP - vL) < eps)
    value = vP;
  else
    return -1;
  if (!points) return 1;
  return fixed_param_uv_line_no_dev(block, surface_id, points, uv, N, 2, value, tol, out) == 0 ? 0 : -1;
}

}  // namespace

int fit_uv_iso_line(gco_block* block, int surface_id, int curve_id, const double* points,
                    const double* uv, int N, double tol, gco::pcurve** out) {
  // With points given and no bound the outcome is never undecided, so 0 and -1 are the only
  // results.
  if (N < 2 || !uv || !points) return -1;
  return iso_line_fit(block, surface_id, curve_id, points, uv, N, tol, nullptr, out) == 0 ? 0 : -1;
}

int fit_uv_iso_line_bounded(gco_block* block, int surface_id, int curve_id, const double* points,
                            const double* uv, int N, double tol, const iso_line_bound* bound,
                            gco::pcurve** out) {
  // On 1 the caller has to supply the points and ask again.
  return iso_line_fit(block, surface_id, curve_id, points, uv, N, tol, bound, out);
}

int fit_uv_hermite_segments(const double* uv, const double* derivs, const double* surface,
                            const double* curve, const double* params, int N, int m, double tol,
                            int relax, int pass, gco::pcurve** out, int* failed) {
  return hermite_fit(nullptr, uv, derivs, surface, curve, params, N, m, tol, relax, pass, out,
                     failed);
}

int fit_uv_hermite_segments_reproj(gco_block* block, int surface_id, int curve_id,
                                   const double* uv, const double* derivs,
                                   const double* surface, const double* curve,
                                   const double* params, int N, int m, double tol, int relax,
                                   int pass, gco::pcurve** out, int* failed,
                                   reproj_error_memo* memo) {
  const reproj_context ctx{block, surface_id, curve_id, tol, memo};
  return hermite_fit(&ctx, uv, derivs, surface, curve, params, N, m, tol, relax, pass, out,
                     failed);
}

// Tells whether the failures can be put down to collapsed sides of the box: 0 when the pole hits
// counted at the two end samples reach nfailed, else -1. B is the number of breaks, so the last
// span is failed[B - 2]. More than two failures cannot all be end spans.
int spans_failed_at_poles(const double* uv, int N, int nfailed, const int* failed, int B,
                          double dist, int ucode, int vcode, const double* box) {
  if (nfailed > 2) return -1;
  if (N < 1 || B < 2) return nfailed <= 0 ? 0 : -1;
  int count = 0;
  for (int end = 0; end < 2; ++end) {
    const double* p = end == 0 ? uv : uv + 2 * (size_t)(N - 1);
    const int flag = end == 0 ? failed[0] : failed[B - 2];
    if (flag == 0) continue;
    if ((ucode & 1) && std::fabs(p[0] - box[0]) < dist) ++count;
    if ((ucode & 2) && std::fabs(p[0] - box[2]) < dist) ++count;
    if ((vcode & 1) && std::fabs(p[1] - box[1]) < dist) ++count;
    if ((vcode & 2) && std::fabs(p[1] - box[3]) < dist) ++count;
  }
  return count >= nfailed ? 0 : -1;
}

// Splits the flagged spans and copies the others. Results are built in new arrays and swapped in
// at the end, so a return of -1 leaves smp as it was.
int refine_uv_spans(gco_block* block, int surface_id, int curve_id, int pass, int factor,
                    uv_fit_samples* smp, int m, const surface_knot_lines* lines) {
  if (!smp || m < 2) return -1;
  const int B = (int)smp->breaks.size();
  const int S = B - 1;
  const int N = (int)smp->params.size();
  if (S < 1 || N != S * m + 1 || (int)smp->failed.size() < S || smp->uv.size() < 2 * (size_t)N ||
      smp->curve.size() < 6 * (size_t)N || smp->surface.size() < 9 * (size_t)N)
    return -1;
  const bool quarter = pass < 3 && factor == 4;
  if (!quarter && m % 2 != 0) return -1;  // halving needs a sample at each span's middle
  int new_spans = 0;
  // With m = 4, quartering turns each of the four intervals of a failed span into a span of its
  // own (16 intervals), while halving makes two spans (8 intervals).
  for (int l = 0; l < S; ++l) new_spans += smp->failed[l] != 0 ? (quarter ? m : 2) : 1;
  if (smp->max_spans > 0 && new_spans > smp->max_spans) return -1;
  double ptol = 5e-6;
  if (run_options.units_factor > 0.0) ptol /= run_options.units_factor;

  // Every span of the result has m intervals, so the sample arrays are sized once.
  const size_t newN = (size_t)new_spans * m + 1;
  std::vector<double> nb, np(newN), nc(6 * newN), ns(9 * newN), nu(2 * newN);
  nb.reserve((size_t)new_spans + 1);
  // put_sample does not check its place; the loops below must write exactly newN samples. One
  // failed span of three, halved with m = 4, gives 4 spans and 17 samples.
  size_t w = 0;  // samples written
  auto put_sample = [&](double t, const double* c6, const double* s9, const double* uv) {
    np[w] = t;
    std::copy_n(c6, 6, &nc[6 * w]);
    std::copy_n(s9, 9, &ns[9 * w]);
    std::copy_n(uv, 2, &nu[2 * w]);
    ++w;
  };
  auto copy_sample = [&](int v) {
    put_sample(smp->params[v], &smp->curve[6 * (size_t)v], &smp->surface[9 * (size_t)v],
               &smp->uv[2 * (size_t)v]);
  };
  // A foot that lies well off its curve point while the sample written before it lies on its
  // own was caught by another part of the surface (the next turn of a helical face): it is
  // projected again from that sample's uv and the nearer foot kept, so that a refinement
  // does not carry a wrong sample, or start its new ones towards it, pass after pass.
  const double off = 100.0 * ptol;
  auto gap = [](const double* c6, const double* s9) {
    return std::sqrt((c6[0] - s9[0]) * (c6[0] - s9[0]) + (c6[1] - s9[1]) * (c6[1] - s9[1]) +
                     (c6[2] - s9[2]) * (c6[2] - s9[2]));
  };
  auto retry_from_last = [&](const double* c6, double* s9, double* uv) {
    // Nothing to do for the first sample, for a foot close enough, or when the preceding sample is
    // itself off and so no sound start.
    if (w == 0 || !(gap(c6, s9) > off) || gap(&nc[6 * (w - 1)], &ns[9 * (w - 1)]) > off) return;
    double s2[9], uv2[2] = {nu[2 * (w - 1)], nu[2 * (w - 1) + 1]};
    if (project_point_to_surface(c6, block, surface_id, ptol, 1, 1, s2, uv2) < 0) return;
    // The new foot must at least halve the gap; a small gain does not justify jumping to another
    // part of the surface.
    if (!(gap(c6, s2) < 0.5 * gap(c6, s9))) return;
    std::copy_n(s2, 9, s9);
    std::copy_n(uv2, 2, uv);
  };
  auto new_sample = [&](double t, const double* start) {
    double c6[6], s9[9], uv[2] = {start[0], start[1]};
    if (eval_gco_curve_tangents(block, curve_id, 1, &t, 0, c6) < 0) return -1;
    if (project_point_to_surface(c6, block, surface_id, ptol, 1, 1, s9, uv) < 0) return -1;
    retry_from_last(c6, s9, uv);
    put_sample(t, c6, s9, uv);
    return 0;
  };
  // Old samples of a failed span are checked again too. Point, partials and uv are replaced
  // together so that they keep describing the same foot.
  auto copy_failed_span_sample = [&](int v) {
    double s9[9], uv[2] = {smp->uv[2 * (size_t)v], smp->uv[2 * (size_t)v + 1]};
    std::copy_n(&smp->surface[9 * (size_t)v], 9, s9);
    retry_from_last(&smp->curve[6 * (size_t)v], s9, uv);
    put_sample(smp->params[v], &smp->curve[6 * (size_t)v], s9, uv);
  };
  nb.push_back(smp->breaks[0]);
  copy_sample(0);
  for (int l = 0; l < S; ++l) {
    const double b0 = smp->breaks[l], b1 = smp->breaks[l + 1];
    // The span's first sample was already written as the end of the span before it, hence j from
    // 1.
    if (smp->failed[l] == 0) {
      nb.push_back(b1);
      for (int j = 1; j <= m; ++j) copy_sample(l * m + j);
      continue;
    }
    for (int j = 1; j <= m; ++j) {
      const int v = l * m + j;
      const double ta = smp->params[v - 1], tb = smp->params[v];
      const double* ua = &smp->uv[2 * (size_t)(v - 1)];
      const double* ub = &smp->uv[2 * (size_t)v];
      if (quarter) {
        for (int i = 1; i < m; ++i) {
          const double f = (double)i / m;
          const double start[2] = {ua[0] + f * (ub[0] - ua[0]), ua[1] + f * (ub[1] - ua[1])};
          if (new_sample(ta + f * (tb - ta), start) < 0) return -1;
        }
        nb.push_back(b0 + ((double)j / m) * (b1 - b0));
      } else {
        double t = 0.5 * (ta + tb), start[2] = {0.5 * (ua[0] + ub[0]), 0.5 * (ua[1] + ub[1])};
        double tk = 0.0, uvk[2];
        if (lines) {
          // The new sample goes to the crossing the search reports instead of the middle, unless
          // it lies within 1% of either end: between 0 and 1, tk = 0.005 is refused, which avoids
          // a tiny interval.
          const int rc = find_knot_line_crossing(block, surface_id, curve_id, ua[0], ua[1], ub[0],
                                                 ub[1], ta, tb, lines, &tk, uvk);
          const double margin = 0.01 * std::fabs(tb - ta);
          if (rc == 1 && tk > std::fmin(ta, tb) + margin && tk < std::fmax(ta, tb) - margin) {
            t = tk;
            start[0] = uvk[0];
            start[1] = uvk[1];
          }
        }
        if (new_sample(t, start) < 0) return -1;
        if (2 * j == m) nb.push_back(0.5 * (b0 + b1));
        if (j == m) nb.push_back(b1);
      }
      // Written after the new samples of its interval, which keeps the parameters in order and
      // gives retry_from_last the nearest neighbour to start from.
      copy_failed_span_sample(v);
    }
  }
  smp->breaks.swap(nb);
  smp->params.swap(np);
  smp->curve.swap(nc);
  smp->surface.swap(ns);
  smp->uv.swap(nu);
  // The old derivatives no longer match the samples; they have to be filled in before hermite_fit
  // reads them.
  smp->derivs.assign(2 * newN, 0.0);
  smp->failed.assign(smp->breaks.size() - 1, 0);
  return 0;
}

void dump_uv_fit_failure(gco_block* block, int surface_id, int curve_id, const double* curve_pts,
                         const double* surface_pts, const double* uv, int count) {
  const char* env = std::getenv("DEBUG_FIX_SOLID");
  // Prints only when the variable is set to something other than exactly OFF.
  if (!env || std::strcmp(env, "OFF") == 0) return;
  double o[3] = {0.0, 0.0, 0.0};
  gco_slot* slot = gco_slot_at(block, surface_id);
  // Only a psurface supplies an origin; for other types the points are printed unshifted. Both
  // point arrays hold 3 doubles per entry here, not the 6 and 9 of the fit samples.
  if (slot && slot->header && slot->record && slot->header->type == GCO_PSURFACE) {
    const auto* s = static_cast<const gco::psurface*>(slot->record);
    for (int k = 0; k < 3; ++k) o[k] = s->origin[k];
  }
  progress_info("UV");
  for (int i = 0; i < count; ++i) progress_info("X %f Y %f,", uv[2 * i], uv[2 * i + 1]);
  progress_info("Curve and surface normal points relative to surface origin");
  for (int i = 0; i < count; ++i) {
    const double* c = curve_pts + 3 * (size_t)i;
    const double* s = surface_pts + 3 * (size_t)i;
    progress_info("X %f Y %f Z %f,   X %f Y %f Z %f,", c[0] - o[0], c[1] - o[1], c[2] - o[2],
                  s[0] - o[0], s[1] - o[1], s[2] - o[2]);
  }
  progress_info("Surface %d", surface_id);
  dump_surface_entity(block, surface_id);
  progress_info("Curve %d", curve_id);
  if (block && gco_slot_at(block, curve_id)) dump_curve_entity(block->slots, curve_id);
}
