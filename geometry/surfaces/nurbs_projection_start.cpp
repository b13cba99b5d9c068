/*
 * Finds a (u, v) near a point's foot on a surface, for a projection to start from. One route
 * measures the point against iso-curves cached on the surface record: a pass per direction feeds a
 * shared pair of candidates, and the winner is refined on curves of alternating direction. The
 * other sorts the point against the edges of the control net and keeps the nearest of the net
 * points this yields. The cache stays on the record between calls, while the working buffers are
 * per thread. The net route reads its knots from psurface_eval, which must already describe the
 * same surface.
 */
#include "geometry/surfaces/nurbs_projection_start.h"

#include <cmath>
#include <vector>

#include "framework/options.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/projection_start_memo.h"
#include "geometry/surfaces/surface_range.h"

namespace {
double dist3(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return std::sqrt(x * x + y * y + z * z);
}

// Iso parameters from distinct knots: ends moved 0.1 % inwards, midpoints when densified.
std::vector<double> iso_params(const double* k, int n, bool densify) {
  std::vector<double> x(k, k + n);
  if (n >= 2) {
    // Both ends are computed from k, not from x, so moving one does not affect the other. Knots 0
    // and 10 give 0.01 and 9.99, and densifying puts 5 between them.
    x[0] = 0.999 * k[0] + 0.001 * k[1];
    x[n - 1] = 0.999 * k[n - 1] + 0.001 * k[n - 2];
  }
  if (!densify || n < 2) return x;
  std::vector<double> d;
  for (int i = 0; i < n; ++i) {
    if (i > 0) d.push_back(0.5 * (x[i - 1] + x[i]));
    d.push_back(x[i]);
  }
  return d;
}

// Step between the extracted iso-curves for n distinct knots. With 12 knots the step is 3, so
// slots 0, 3, 6 and 9 are filled and the caller adds the last, 11. A densified direction has few
// knots and takes every curve.
int stride(int n, bool densified) {
  if (n < 5 || densified) return 1;
  if (n <= 9) return 2;
  if (n < 20) return 3;
  return 4;
}

// Extracts the iso-curve of one slot with its sample table. A strongly bent curve (its
// table refined beyond one sample per control-polygon leg) asks for every iso-curve of the
// other direction. Returns 0 or -1 (slot left empty).
int fill_slot(const gco::psurface* s, int direction, double param, gco::pcurve** slot,
              int* other_stride) {
  // The curve belongs to this function until it is stored in the slot, so a failed sample table
  // has to free it here.
  gco::pcurve* pc = nullptr;
  if (psurface_iso_pcurve_by_kind(s, direction, param, 0, &pc) != 0 || !pc) return -1;
  if (build_pcurve_sample_cache(pc) != 0) {
    free_pcurve(&pc);
    return -1;
  }
  // The other stride is only ever lowered to 1, never raised again. A curve of 5 control points
  // leaves it alone with 4 samples and lowers it with 5.
  if (pc->cache->sample_count > pc->npoints - 1) *other_stride = 1;
  // Kept for every later projection onto the surface: worth span polynomials.
  prepare_pcurve_span_slots(pc);
  *slot = pc;
  return 0;
}

// The initial d stands for "nothing found", and dir stays 0 until a foot is stored; the search
// tests both.
struct candidate {
  double u = 0, v = 0, d = 100000.0;
  int dir = 0;
};

// Scratch of the net start (edge classes and fractions), kept between projections so that
// a call allocates nothing once the buffers have grown.
struct net_scratch {
  std::vector<int> ucls, vcls;
  std::vector<double> ufr, vfr;
};
// Per thread, so concurrent projections do not overwrite each other's edge classes. Each net start
// resizes and resets the contents, and nothing carries over but the capacity.
thread_local net_scratch net_work;

// The start search's iso-curve records, one per direction (the passes alternate directions,
// and a surface's two directions seldom share a degree and point count), refilled search
// after search instead of made and freed.
thread_local iso_pcurve_scratch start_curves[2];
iso_pcurve_scratch* start_curve(int dir) { return &start_curves[dir == 1 ? 0 : 1]; }
}  // namespace

int build_psurface_iso_cache(gco::psurface* s) {
  // An old cache goes first and the new one is attached only when complete, so a failure midway
  // never leaves a half-filled cache on the record.
  if (s->cache) free_psurface_iso_cache(&s->cache);
  auto* c = new gco::psurface_iso_cache();
  int nu = 0, nv = 0;
  double *ku = nullptr, *kv = nullptr;
  int *mu = nullptr, *mv = nullptr;
  // Kind 'n' carries its own knots, ncols + degree - 1 of them in u; for other kinds a uniform
  // knot sequence is derived from degree and point count.
  if (s->kind == 'n') {
    unique_knots(s->uknots, s->ncols + s->degree_u - 1, &nu, &ku, &mu);
    unique_knots(s->vknots, s->nrows + s->degree_v - 1, &nv, &kv, &mv);
  } else {
    util_uniform_knot_mults(s->degree_u, s->ncols, &nu, &ku, &mu);
    util_uniform_knot_mults(s->degree_v, s->nrows, &nv, &kv, &mv);
  }
  c->nu = nu;
  c->u_knots = ku;
  c->u_mults = mu;
  c->nv = nv;
  c->v_knots = kv;
  c->v_mults = mv;
  // Fewer than two distinct knots span no parameter range. The arrays were handed to c above, so
  // this exit has only c to release.
  if (nu < 2 || nv < 2) {
    free_psurface_iso_cache(&c);
    return -1;
  }
  bool du = false, dv = false;
  // Either direction can switch densifying on for both, but each takes it only with fewer than 5
  // distinct knots. With degree 5 in u, nu = 2 and nv = 7, u gets 3 parameters while v keeps its 7
  // and a stride of 2.
  if (s->rational == 1 || (nu == 2 && s->degree_u > 3) || (nv == 2 && s->degree_v > 3)) {
    du = nu < 5;
    dv = nv < 5;
  }
  const std::vector<double> pu = iso_params(ku, nu, du), pv = iso_params(kv, nv, dv);
  c->nu_iso = (int)pu.size();
  c->nv_iso = (int)pv.size();
  c->u_iso_params = new double[pu.size()];
  c->v_iso_params = new double[pv.size()];
  std::copy(pu.begin(), pu.end(), c->u_iso_params);
  std::copy(pv.begin(), pv.end(), c->v_iso_params);
  // The trailing () zeroes the pointers. A null slot means "not extracted", which the refill below
  // and iso_pass both rely on.
  c->u_iso = new gco::pcurve*[pu.size()]();
  c->v_iso = new gco::pcurve*[pv.size()]();
  int su = stride(nu, du), sv = stride(nv, dv);
  const int lu = c->nu_iso - 1, lv = c->nv_iso - 1;
  // The last curve is extracted separately because the stride can step over it: 6 knots with
  // stride 2 visit 0, 2 and 4, then 5 is added. Any failure here abandons the whole cache.
  for (int i = 0; i < lu; i += su)
    if (fill_slot(s, 1, pu[i], &c->u_iso[i], &sv) != 0) { free_psurface_iso_cache(&c); return -1; }
  if (fill_slot(s, 1, pu[lu], &c->u_iso[lu], &sv) != 0) { free_psurface_iso_cache(&c); return -1; }
  // This loop must follow the u loop, since a bent u curve may just have lowered sv to 1.
  for (int i = 0; i < lv; i += sv)
    if (fill_slot(s, 2, pv[i], &c->v_iso[i], &su) != 0) { free_psurface_iso_cache(&c); return -1; }
  if (fill_slot(s, 2, pv[lv], &c->v_iso[lv], &su) != 0) { free_psurface_iso_cache(&c); return -1; }
  // An empty slot 1 shows that u was sampled with a wider stride before a v curve lowered su, so
  // the gaps are filled now. A failure here is tolerated: the slot stays null and is skipped
  // later.
  if (lu > 1 && !c->u_iso[1] && su == 1)
    for (int i = 1; i < lu; ++i)
      if (!c->u_iso[i]) fill_slot(s, 1, pu[i], &c->u_iso[i], &sv);
  // Same for v, after the u refill because that can still lower sv.
  if (lv > 1 && !c->v_iso[1] && sv == 1)
    for (int i = 1; i < lv; ++i)
      if (!c->v_iso[i]) fill_slot(s, 2, pv[i], &c->v_iso[i], &su);
  s->cache = c;
  return 0;
}

namespace {
// One pass over the iso-curves of a direction (1: u fixed, the foot parameter is v).
void iso_pass(const double* P, gco::psurface* s, int dir, const double* lo, const double* hi,
              int other_closed, const double* box, iso_pcurve_scratch* scratch, candidate* in,
              candidate* out) {
  gco::psurface_iso_cache* c = s->cache;
  const int n = dir == 1 ? c->nu_iso : c->nv_iso;
  const double* params = dir == 1 ? c->u_iso_params : c->v_iso_params;
  gco::pcurve** curves = dir == 1 ? c->u_iso : c->v_iso;
  const int f = dir == 1 ? 1 : 0;  // index of the foot parameter in (u, v)
  const double flo = lo[f], fhi = hi[f];
  // Half the range of the foot parameter; a larger jump between neighbouring feet on a closed
  // surface is taken as a seam crossing.
  const double half = 0.5 * (dir == 1 ? box[3] - box[1] : box[2] - box[0]);
  bool have_prev = false;
  double F1[3] = {0, 0, 0}, iso1 = 0, t1 = 0;
  for (int i = 0; i < n; ++i) {
    // Slots left out by the stride do not break the chain: the next chord joins the nearest filled
    // neighbours. A failed inversion does break it, so no chord spans a curve without a foot.
    if (!curves[i]) continue;
    double F2[3], t2, d;
    int bracket = -1;
    if (pcurve_point_inversion_core(curves[i], P, 1e-4, F2, &t2, &d, &bracket) != 0 ||
        bracket == -1) {
      have_prev = false;
      continue;
    }
    const double iso2 = params[i];
    auto set = [&](candidate* b, double iso, double foot, double dd) {
      b->u = dir == 1 ? iso : foot;
      b->v = dir == 1 ? foot : iso;
      b->d = dd;
      b->dir = dir;
    };
    // Feet inside the widened range compete for in. Whatever does not win there may still go to
    // out, which the search uses only when in found nothing usable.
    if (t2 >= flo && t2 <= fhi && d < in->d)
      set(in, iso2, t2, d);
    else if (d < out->d)
      set(out, iso2, t2, d);
    if (have_prev) {
      double e[3], w[3];
      for (int k = 0; k < 3; ++k) {
        e[k] = F2[k] - F1[k];
        w[k] = P[k] - F1[k];
      }
      const double we = vec_dot(w, e), ee = vec_dot(e, e);
      // Only a foot strictly between the ends counts, as the ends are the curve feet already
      // tried. This also rejects a chord of zero length before the division by its length.
      if (we > 0 && we < ee) {
        double foot[3], t, dl;
        vec_project_point_to_line(F1, F2, P, 3, foot, &t, &dl);
        // The distance to the chord is a cheap filter; a candidate is stored only after its
        // distance to the surface itself has been measured.
        if (t > 0 && t < 1 && dl < in->d) {
          const double iso = iso1 + t * (iso2 - iso1), fp = t1 + t * (t2 - t1);
          // With v running from 0 to 10, feet at 9.5 and 0.5 differ by 9, more than half the
          // range. Interpolating halfway would give 5, the far side of the surface, so the point
          // is inverted on a real iso-curve instead.
          if (other_closed && std::fabs(t2 - t1) > half) {
            // The chord crosses the seam: the interpolated foot parameter means nothing.
            if (gco::pcurve* pc = scratch->take(s, dir, iso)) {
              double g[3], tg, dg;
              if (pcurve_point_inversion_once(pc, P, 1e-4, g, &tg, &dg) == 0 && tg >= flo &&
                  tg <= fhi && dg < in->d)
                set(in, iso, tg, dg);
            }
          } else {
            const double q[2] = {dir == 1 ? iso : fp, dir == 1 ? fp : iso};
            double S[3];
            if (eval_psurface_points(s, 1, q, S) == 0) {
              const double dd = dist3(S, P);
              if (dd < in->d) set(in, iso, fp, dd);
            }
          }
        }
      }
    }
    have_prev = true;
    std::copy(F2, F2 + 3, F1);
    iso1 = iso2;
    t1 = t2;
  }
}
}  // namespace

// The answers kept in a projection_start_memo_scope come from here (projection_start_memo.cpp).
int psurface_projection_start_search(const double point[3], gco::psurface* s, double* u,
                                     double* v, double* dist) {
  const double f = run_options.units_factor;
  // The distance at which refinement stops, scaled by the units: a factor of 10 gives 0.005. Tiny,
  // zero or negative factors fall back to 0.05, which also avoids dividing by zero.
  const double threshold = f > 0.001 ? 0.05 / f : 0.05;
  if (!s->cache && build_psurface_iso_cache(s) != 0) return -1;
  int uc = 0, vc = 0, ucode = 0, vcode = 0;
  double box[4];
  psurface_closed(s, &uc, &vc, box);
  psurface_degenerate_ends(s, &ucode, &vcode, box);
  const gco::psurface_iso_cache* c = s->cache;
  const double ru = c->u_knots[c->nu - 1] - c->u_knots[0];
  const double rv = c->v_knots[c->nv - 1] - c->v_knots[0];
  // Feet may overshoot the knot range by 1 % at each end: a range of 0 to 10 accepts -0.1 to 10.1.
  const double lo[2] = {c->u_knots[0] - 0.01 * ru, c->v_knots[0] - 0.01 * rv};
  const double hi[2] = {c->u_knots[c->nu - 1] + 0.01 * ru, c->v_knots[c->nv - 1] + 0.01 * rv};
  candidate in, out;
  iso_pass(point, s, 1, lo, hi, vc, box, start_curve(1), &in, &out);
  iso_pass(point, s, 2, lo, hi, uc, box, start_curve(2), &in, &out);
  candidate best = in;
  if (in.d > 90000 && out.d < 90000) best = out;
  const double* pu = c->u_iso_params;
  const double* pv = c->v_iso_params;
  // Codes 1 and 2 mark the low and high end as degenerate, 3 both. There the start is held at the
  // outermost iso-curve, which lies slightly inside the end.
  if ((ucode == 1 || ucode == 3) && best.u < pu[0]) best.u = pu[0];
  else if ((ucode == 2 || ucode == 3) && best.u > pu[c->nu_iso - 1]) best.u = pu[c->nu_iso - 1];
  if ((vcode == 1 || vcode == 3) && best.v < pv[0]) best.v = pv[0];
  else if ((vcode == 2 || vcode == 3) && best.v > pv[c->nv_iso - 1]) best.v = pv[c->nv_iso - 1];
  if (best.dir == 0) return -1;

  // Each pass must strictly reduce the distance or the loop ends, so the result is never worse
  // than the candidate it started from.
  for (int pass = 0; pass < 3; ++pass) {
    // Project onto the iso-curve across the best one's direction.
    const int dir = best.dir == 1 ? 2 : 1;
    const int f = dir == 2 ? 0 : 1;  // the parameter this curve runs along
    const double fixed = dir == 2 ? best.v : best.u;
    gco::pcurve* pc = start_curve(dir)->take(s, dir, fixed);
    if (!pc) break;
    double g[3], t, d;
    if (pcurve_point_inversion_once(pc, point, 1e-4, g, &t, &d) != 0) break;
    bool outside = false;
    // A nearer foot outside the widened range is pulled back to its limit and measured again
    // there. If it still improves, it is accepted as the final step.
    if (d < best.d && (t < lo[f] || t > hi[f])) {
      outside = true;
      t = t < lo[f] ? lo[f] : hi[f];
      double S[3];
      if (eval_pcurve_points(pc, 1, &t, 0, S) == 0) d = dist3(S, point);
    }
    if (d >= best.d) break;
    if (dir == 2) best.u = t; else best.v = t;
    best.d = d;
    best.dir = dir;
    if (outside || d < threshold) break;
    if ((dir == 2 && uc) || (dir == 1 && vc)) {
      // Closed direction: the foot may have jumped the seam; check along the other way.
      const int odir = 3 - dir;
      // The parameter just found is now held fixed and the other one is searched again; the result
      // replaces it only if in range and nearer.
      const double ofixed = odir == 1 ? best.u : best.v;
      const int of = odir == 1 ? 1 : 0;
      if ((pc = start_curve(odir)->take(s, odir, ofixed)) != nullptr) {
        double h[3], to, dd;
        if (pcurve_point_inversion_once(pc, point, 1e-4, h, &to, &dd) == 0 && to >= lo[of] &&
            to <= hi[of] && dd < best.d) {
          if (of == 1) best.v = to; else best.u = to;
          best.d = dd;
        }
      }
    }
  }
  *u = best.u;
  *v = best.v;
  *dist = best.d;
  return 0;
}

int psurface_net_start(const double point[3], gco::psurface* s, double* u, double* v) {
  const int p = s->degree_u, q = s->degree_v, nc = s->ncols, nr = s->nrows;
  // Cubic in both directions, for example, needs at least 9 by 9 control points; a denser net lies
  // closer to its surface.
  const bool net = s->rational != 1 &&
                   ((p <= 1 && q <= 1) || (nc >= 3 * p && nr >= 3 * q));
  if (!net) {
    double d;
    return psurface_projection_start(point, s, u, v, &d);
  }
  const double* U = psurface_eval.U;
  const double* V = psurface_eval.V;
  // The control points are compared with the point relative to the surface's origin, so it is
  // shifted once here.
  const double P[3] = {point[0] - s->origin[0], point[1] - s->origin[1], point[2] - s->origin[2]};
  auto C = [s](int r, int c) { return s->rows[r] + 4 * c; };
  // Edge classes: 0 before the edge, 1 along it, 2 beyond it; with the fraction along it.
  std::vector<int>& ucls = net_work.ucls;
  std::vector<int>& vcls = net_work.vcls;
  std::vector<double>& ufr = net_work.ufr;
  std::vector<double>& vfr = net_work.vfr;
  // Edges along u number nc - 1 per row, edges along v nc per row; the two index formulas below
  // differ accordingly.
  ucls.assign((size_t)nr * (nc - 1), 0);
  vcls.assign((size_t)(nr - 1) * nc, 0);
  ufr.assign(ucls.size(), 0.0);
  vfr.assign(vcls.size(), 0.0);
  auto edge_t = [&P](const double* a, const double* b) {
    double e[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double ee = vec_dot(e, e);
    // An edge of almost no length has no usable direction; -1 puts the point before it, class 0.
    if (ee <= 1e-9) return -1.0;
    const double w[3] = {P[0] - a[0], P[1] - a[1], P[2] - a[2]};
    return vec_dot(w, e) / ee;
  };
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc - 1; ++c) {
      const double t = edge_t(C(r, c), C(r, c + 1));
      const size_t i = (size_t)r * (nc - 1) + c;
      if (t < 0) { ucls[i] = 0; ufr[i] = 0; }
      else if (t > 1) { ucls[i] = 2; ufr[i] = 1; }
      else { ucls[i] = 1; ufr[i] = t; }
    }
  for (int r = 0; r < nr - 1; ++r)
    for (int c = 0; c < nc; ++c) {
      // Edges along v get a slack of 0.001 at both ends, and the fraction is clamped: t = 1.0005
      // counts as along the edge with fraction 1.
      const double t = edge_t(C(r, c), C(r + 1, c));
      const size_t i = (size_t)r * nc + c;
      if (t < -0.001) { vcls[i] = 0; vfr[i] = 0; }
      else if (t > 1.001) { vcls[i] = 2; vfr[i] = 1; }
      else { vcls[i] = 1; vfr[i] = std::fmin(1.0, std::fmax(0.0, t)); }
    }
  auto uc = [&](int r, int c) { return ucls[(size_t)r * (nc - 1) + c]; };
  auto uf = [&](int r, int c) { return ufr[(size_t)r * (nc - 1) + c]; };
  auto vc = [&](int r, int c) { return vcls[(size_t)r * nc + c]; };
  auto vf = [&](int r, int c) { return vfr[(size_t)r * nc + c]; };
  // Distances here are squared, so the 1e6 tested at the end means 1000 units.
  double best = 1e7;
  auto try_point = [&](const double* X, double cu, double cv) {
    const double dx = X[0] - P[0], dy = X[1] - P[1], dz = X[2] - P[2];
    const double d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < best) {
      best = d2;
      *u = cu;
      *v = cv;
    }
  };
  auto on_edge = [](const double* a, const double* b, double t, double* X) {
    for (int k = 0; k < 3; ++k) X[k] = a[k] + t * (b[k] - a[k]);
  };
  double X[3];
  // Cells.
  for (int r = 0; r < nr - 1; ++r)
    for (int c = 0; c < nc - 1; ++c) {
      const bool ua = uc(r, c) == 1, ub = uc(r + 1, c) == 1;
      const bool va = vc(r, c) == 1, vb = vc(r, c + 1) == 1;
      // A cell is tried when the point projects inside at least one of its two u edges and one of
      // its two v edges.
      if (!(ua || ub) || !(va || vb)) continue;
      const double a0 = uf(r, c), a1 = uf(r + 1, c), b0 = vf(r, c), b1 = vf(r, c + 1);
      // Opposite edges may have different fractions, so the weights need not add up to 1. With a0
      // = 0.2, a1 = 0.4, b0 = 0.5 and b1 = 0.7 they are 0.4, 0.06, 0.3 and 0.28, sum 1.04, hence
      // the division. All four can vanish, which the next test catches.
      double w[4] = {(1 - a0) * (1 - b0), a0 * (1 - b1), (1 - a1) * b0, a1 * b1};
      const double sum = w[0] + w[1] + w[2] + w[3];
      if (sum <= 0) continue;
      const double* Q[4] = {C(r, c), C(r, c + 1), C(r + 1, c), C(r + 1, c + 1)};
      for (int k = 0; k < 3; ++k)
        X[k] = (w[0] * Q[0][k] + w[1] * Q[1][k] + w[2] * Q[2][k] + w[3] * Q[3][k]) / sum;
      // An edge that the point misses holds only a clamped 0 or 1, so it is left out of the
      // average. The fraction then runs from U[c] to U[c + p].
      const double su = (ua && ub) ? 0.5 * (a0 + a1) : (ua ? a0 : a1);
      const double sv = (va && vb) ? 0.5 * (b0 + b1) : (va ? b0 : b1);
      try_point(X, (1 - su) * U[c] + su * U[c + p], (1 - sv) * V[r] + sv * V[r + q]);
    }
  // Creases across v, then the first and last rows.
  for (int r = 0; r + 2 < nr; ++r)
    for (int c = 0; c < nc - 1; ++c)
      if (vc(r, c) == 2 && vc(r, c + 1) == 2 && vc(r + 1, c) == 0 && vc(r + 1, c + 1) == 0 &&
          uc(r + 1, c) == 1) {
        // The point is past the strip above this row and before the strip below it, so neither
        // claims it; its foot on the shared row edge is used.
        const double a = uf(r + 1, c);
        on_edge(C(r + 1, c), C(r + 1, c + 1), a, X);
        try_point(X, (1 - a) * U[c] + a * U[c + p], 0.5 * (V[r] + V[r + q]));
      }
  // A point before the first row has no cell there, so it is dropped onto that row's edges; the
  // next loop does the same beyond the last row.
  for (int c = 0; c < nc - 1; ++c)
    if ((vc(0, c) == 0 || vc(0, c + 1) == 0) && uc(0, c) == 1) {
      const double a = uf(0, c);
      on_edge(C(0, c), C(0, c + 1), a, X);
      try_point(X, (1 - a) * U[c] + a * U[c + p], V[0]);
    }
  for (int c = 0; c < nc - 1; ++c)
    if ((vc(nr - 2, c) == 2 || vc(nr - 2, c + 1) == 2) && uc(nr - 1, c) == 1) {
      const double a = uf(nr - 1, c);
      on_edge(C(nr - 1, c), C(nr - 1, c + 1), a, X);
      try_point(X, (1 - a) * U[c] + a * U[c + p], V[nr - 1]);
    }
  // Creases across u, then the first and last columns.
  for (int r = 0; r < nr - 1; ++r)
    for (int c = 0; c + 2 < nc; ++c)
      if (uc(r, c) == 2 && uc(r + 1, c) == 2 && uc(r, c + 1) == 0 && uc(r + 1, c + 1) == 0 &&
          vc(r, c + 1) == 1) {
        // The same ridge case with the directions swapped: the shared column edge takes the point.
        const double b = vf(r, c + 1);
        on_edge(C(r, c + 1), C(r + 1, c + 1), b, X);
        try_point(X, 0.5 * (U[c] + U[c + p]), (1 - b) * V[r] + b * V[r + q]);
      }
  for (int r = 0; r < nr - 1; ++r)
    if ((uc(r, 0) == 0 || uc(r + 1, 0) == 0) && vc(r, 0) == 1) {
      const double b = vf(r, 0);
      on_edge(C(r, 0), C(r + 1, 0), b, X);
      try_point(X, U[0], (1 - b) * V[r] + b * V[r + q]);
    }
  for (int r = 0; r < nr - 1; ++r)
    if ((uc(r, nc - 2) == 2 || uc(r + 1, nc - 2) == 2) && vc(r, nc - 1) == 1) {
      const double b = vf(r, nc - 1);
      on_edge(C(r, nc - 1), C(r + 1, nc - 1), b, X);
      try_point(X, U[nc - 1], (1 - b) * V[r] + b * V[r + q]);
    }
  // Interior control points at a convex bump of the net.
  for (int r = 1; r + 1 < nr; ++r)
    for (int c = 1; c + 1 < nc; ++c)
      if (uc(r, c - 1) == 2 && vc(r - 1, c) == 2 && uc(r, c) == 0 && vc(r, c) == 0)
        try_point(C(r, c), 0.5 * (U[c] + U[c + p]), 0.5 * (V[r] + V[r + q]));
  // Nothing so far lies within 1000 units, so each control point is tried as a last resort.
  if (best > 1e6) {
    for (int r = 0; r < nr; ++r)
      for (int c = 0; c < nc; ++c) {
        // The knot array has nc + p - 1 entries, so c + p would run past its end for the last
        // column; that column uses c + p - 1, the last entry.
        const double cu = c < nc - 1 ? 0.5 * (U[c] + U[c + p]) : 0.5 * (U[c] + U[c + p - 1]);
        const double cv = r < nr - 1 ? 0.5 * (V[r] + V[r + q]) : 0.5 * (V[r] + V[r + q - 1]);
        try_point(C(r, c), cu, cv);
      }
  }
  return best < 1e6 ? 0 : -1;
}
