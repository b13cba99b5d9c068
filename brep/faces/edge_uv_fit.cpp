#include "brep/faces/edge_uv_fit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/psurface.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/uv_bezier_fit.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Span bounds of the uv curve: its distinct knots, each span halved for a high degree with
// few distinct knots (long spans of a curve that bends a lot). Empty when unusable.
std::vector<double> span_bounds(const gco::pcurve* uv) {
  const int nk = pcurve_knot_count(uv->degree, uv->npoints);
  int k = 0;
  double* vals = nullptr;
  int* mults = nullptr;
  unique_knots(uv->knots, nk, &k, &vals, &mults);
  std::vector<double> b;
  if (vals) b.assign(vals, vals + k);
  delete[] vals;
  delete[] mults;
  if (b.size() < 2) return {};
  if (2 * k < nk && uv->degree > 4) {
    std::vector<double> h;
    for (int i = 0; i + 1 < k; ++i) h.insert(h.end(), {b[i], 0.5 * (b[i] + b[i + 1])});
    h.push_back(b.back());
    b.swap(h);
  }
  return b;
}

// Samples per span: more where the surface itself bends in both directions (psurface).
int samples_per_span(const gco::pcurve* uv, const gco_slot* surface) {
  const int d = uv->degree;
  if (!surface->header || surface->header->type != GCO_PSURFACE || !surface->record)
    return 2 * d + 15;
  const auto* s = static_cast<const gco::psurface*>(surface->record);
  int S = 2 * (d + s->degree_u + s->degree_v) + 2;
  if (d == 1 && uv->npoints == 2) {
    const int grid = 2 * (s->ncols > s->nrows ? s->ncols : s->nrows);
    if (grid > S) S = grid;
  }
  return S;
}

struct span_fit {
  double L = 0.0;              // chord-height length of the span's points
  std::vector<double> knots;   // normalised, end multiplicity 3
  std::vector<double> ctrl;    // 3 doubles a point
};

// Fits one span's n = S + 1 points (relative to the curve origin). 0; -1 after a message,
// or -1 without one when the final B-spline fit fails.
int fit_span(const double* pts, int n, int S, double tol, span_fit* out) {
  std::vector<double> t((size_t)n);
  chord_height_params(n, pts, 3, t.data());
  const double L = t[n - 1];
  if (!(L > 0.0)) {
    // A span whose image is one point has no parameter to fit against.
    progress_error("Error in calculation of edge curve base data");
    return -1;
  }
  for (double& x : t) x /= L;
  int M = S >= 12 ? 10 : S - 2;
  if (M < 4) M = 4;
  if (M > n) M = n;
  const double tol2 = tol * tol;
  std::vector<double> bez((size_t)M * 3);
  int last_good = 0, used = 0;
  bool last_failed = false;
  for (int m = 4; m <= M;) {
    double step = 0.0, d2 = 0.0;
    last_failed = false;
    for (int pass = 0; pass < 3 && (pass == 0 || step > 0.02); ++pass) {
      if (fit_bezier_fixed_ends(pts, n, t.data(), 3, m, bez.data()) < 0) {
        last_failed = true;
        d2 = 2.0 * tol2;
        break;
      }
      last_good = m;
      correct_bezier_params(bez.data(), m, n, pts, 3, t.data(), &step, &d2);
    }
    used = m;
    if (d2 < 0.01 * tol2) break;
    m += (d2 > 100.0 * tol2 && m < M - 2) ? 2 : 1;
  }
  if (last_good == 0) {
    progress_error("Error in calculation of edge curve base data");
    return -1;
  }
  if (last_failed) {
    used = last_good;
    if (fit_bezier_fixed_ends(pts, n, t.data(), 3, used, bez.data()) < 0) {
      progress_error("Error in recalculation of edge curve base data");
      return -1;
    }
  }
  std::vector<double> breaks(101);
  int nb = 0;
  split_bezier_by_tolerance(bez.data(), used, tol, 3, &nb, breaks.data());
  fit_breaks_to_params(&nb, breaks.data(), n, t.data());
  int nk = 0;
  double* kn = nullptr;
  breaks_to_knots(nb, breaks.data(), 3, 1, &nk, &kn);
  if (!kn || nk < 6) {
    delete[] kn;
    return -1;
  }
  out->knots.assign(kn, kn + nk);
  delete[] kn;
  const int ncp = nk - 2;
  out->ctrl.assign((size_t)ncp * 3, 0.0);
  if (fit_bspline_fixed_ends(n, pts, t.data(), 3, 3, nk, out->knots.data(), ncp,
                             out->ctrl.data()) < 0)
    return -1;
  out->L = L;
  return 0;
}

}  // namespace

namespace {

// Span parameters: S after a, denser at both ends (where the fitted Bezier is pinned),
// the last exactly b.
void span_params(double a, double b, int S, std::vector<double>* params) {
  const double h = (b - a) / (S - 2);
  double x = a;
  auto add = [&](double step) { x += step; params->push_back(x); };
  add(0.25 * h);
  add(0.75 * h);
  for (int i = 0; i < S - 4; ++i) add(h);
  add(0.75 * h);
  params->push_back(b);
}

struct fit_context {
  gco::pcurve* uv;
  gco_slot* surface;
  double tol;
  int S;
  double origin[3];
  std::vector<double> knots, cps;  // joined curve: stored knots, (x, y, z) points
  double prev_ell = 0.0;           // last span joined: last normalised knot interval times L
};

// Surface points of the uv curve at params. 0; -1 after the message of the failing step.
int map_params(fit_context& c, const std::vector<double>& params, std::vector<double>* pts) {
  const int N = (int)params.size();
  std::vector<double> uv3((size_t)N * 3);
  if (eval_nurbs_pcurve_points(c.uv, N, params.data(), 0, uv3.data()) != 0) {
    progress_error("Error in calculation of edge curve u,v data");
    return -1;
  }
  std::vector<double> uv2((size_t)N * 2);
  for (int i = 0; i < N; ++i) {
    uv2[2 * i] = uv3[3 * i];
    uv2[2 * i + 1] = uv3[3 * i + 1];
  }
  pts->assign((size_t)N * 3, 0.0);
  gco_slot one = *c.surface;
  one.id = 0;
  gco_block b;
  b.slots = &one;
  b.count = b.capacity = 1;
  if (eval_surface_points(&b, 0, N, uv2.data(), pts->data()) != 0) {
    progress_error("Error in calculation of edge curve point data");
    return -1;
  }
  return 0;
}

// Largest distance of the span's points from the fitted cubic, from above: for each point
// the nearest of the curve points around its chord-height parameter.
double span_deviation(const double* pts, int n, const span_fit& f) {
  std::vector<double> t((size_t)n);
  chord_height_params(n, pts, 3, t.data());
  const int nk = (int)f.knots.size(), ncp = nk - 2;
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    double best = 1e300;
    const double ti = t[i] / t[n - 1];
    for (int j = -8; j <= 8; ++j) {
      double x = ti + j * 0.25 / (n - 1);
      if (x < 0.0 || x > 1.0) continue;
      double p[3];
      if (eval_bspline_curve_derivs(f.ctrl.data(), ncp, 3, f.knots.data(), 0, nullptr, 3, 0, x,
                                    p) != 0)
        return 1e300;
      best = std::min(best, dist2(p, pts + 3 * i));
    }
    worst = std::max(worst, best);
  }
  return std::sqrt(worst);
}

void join_span(fit_context& c, const span_fit& f, bool* dropped_fail) {
  const int nk = (int)f.knots.size();
  const int ncp = nk - 2;
  if (c.cps.empty()) {
    for (double x : f.knots) c.knots.push_back(x * f.L);
    c.cps = f.ctrl;
    c.prev_ell = (f.knots[nk - 1] - f.knots[nk - 4]) * f.L;
    return;
  }
  const double* Q0 = f.ctrl.data();
  const double* Q1 = f.ctrl.data() + 3;
  const double* P = &c.cps[c.cps.size() - 6];
  const double* Z = &c.cps[c.cps.size() - 3];
  const double e = std::sqrt(dist2(Q1, Q0));
  const double lam = std::sqrt(dist2(Z, P));
  // The previous span's last knot interval at its own length.
  const double ell = c.prev_ell;
  const double first = f.knots[3] - f.knots[0];
  if (!(e > 0.0) || !(lam > 0.0) || !(ell > 0.0) || !(first > 0.0)) {
    *dropped_fail = true;
    return;
  }
  const double r = lam / (lam + e);
  const double J[3] = {P[0] + r * (Q1[0] - P[0]), P[1] + r * (Q1[1] - P[1]),
                       P[2] + r * (Q1[2] - P[2])};
  if (dist2(Q0, J) < c.tol * c.tol) {
    c.knots.pop_back();
    c.cps.resize(c.cps.size() - 3);
  }
  const double sigma = e * ell / (lam * first);
  const double K = c.knots.back();
  for (int j = 3; j < nk; ++j) c.knots.push_back(K + sigma * f.knots[j]);
  c.cps.insert(c.cps.end(), f.ctrl.begin() + 3, f.ctrl.begin() + 3 * (size_t)ncp);
  c.prev_ell = (f.knots[nk - 1] - f.knots[nk - 4]) * f.L;
}

// Halvings of a span whose fit stays out of tolerance.
constexpr int kMaxSpanSplits = 8;

// Fits the span [a, b] whose S + 1 points (relative to the origin) are given, halving it
// while its fit lies farther than the tolerance from its points, and joins the pieces.
int fit_range(fit_context& c, double a, double b, const double* pts, int depth) {
  span_fit f;
  if (fit_span(pts, c.S + 1, c.S, c.tol, &f) != 0) return -1;
  if (span_deviation(pts, c.S + 1, f) > c.tol) {
    // A Bezier of the largest size may still miss the points; the cubic cut from it would
    // then be out of tolerance, so the span is fitted again in halves.
    if (depth >= kMaxSpanSplits) {
      progress_error("Error in calculation of edge curve base data");
      return -1;
    }
    const double m = 0.5 * (a + b);
    for (int half = 0; half < 2; ++half) {
      const double lo = half ? m : a, hi = half ? b : m;
      std::vector<double> params = {lo};
      span_params(lo, hi, c.S, &params);
      std::vector<double> sub;
      if (map_params(c, params, &sub) != 0) return -1;
      for (int i = 0; i <= c.S; ++i)
        for (int k = 0; k < 3; ++k) sub[3 * i + k] -= c.origin[k];
      if (fit_range(c, lo, hi, sub.data(), depth + 1) != 0) return -1;
    }
    return 0;
  }
  bool fail = false;
  join_span(c, f, &fail);
  if (fail) {
    progress_error("Error in calculation of edge curve base data");
    return -1;
  }
  return 0;
}

}  // namespace

int fit_edge_curve_from_uv(gco::pcurve* uv, gco_slot* surface, double tol, gco::pcurve** out) {
  if (!out || !surface) return -1;
  if (!uv || uv->kind != 'n' || !uv->knots || !uv->points || uv->degree < 1 ||
      uv->npoints < uv->degree + 1) {
    progress_error("Error in calculation of edge curve u,v data");
    return -1;
  }
  const std::vector<double> bounds = span_bounds(uv);
  if (bounds.empty()) {
    progress_error("Error in calculation of edge curve u,v data");
    return -1;
  }
  fit_context c{uv, surface, tol, samples_per_span(uv, surface), {0, 0, 0}, {}, {}, 0.0};
  const int S = c.S;
  const int spans = (int)bounds.size() - 1;
  std::vector<double> params = {bounds[0]};
  for (int s = 0; s < spans; ++s) span_params(bounds[s], bounds[s + 1], S, &params);
  std::vector<double> pts;
  if (map_params(c, params, &pts) != 0) return -1;
  const int N = (int)params.size();

  bool point_image = true;
  for (int i = 1; i < N && point_image; ++i)
    for (int k = 0; k < 3; ++k)
      if (std::fabs(pts[3 * i + k] - pts[k]) > tol) point_image = false;
  if (point_image) return 1;

  for (int k = 0; k < 3; ++k) c.origin[k] = pts[k];
  for (int i = N - 1; i >= 0; --i)
    for (int k = 0; k < 3; ++k) pts[3 * i + k] -= c.origin[k];

  for (int s = 0; s < spans; ++s)
    if (fit_range(c, bounds[s], bounds[s + 1], &pts[3 * (size_t)s * S], 0) != 0) return -1;

  const int np = (int)c.cps.size() / 3;
  if (np > 32767) {
    progress_error("Error in calculation of edge curve base data");
    return -1;
  }
  std::vector<double> xyzw((size_t)np * 4);
  for (int i = 0; i < np; ++i) {
    xyzw[4 * i] = c.cps[3 * i];
    xyzw[4 * i + 1] = c.cps[3 * i + 1];
    xyzw[4 * i + 2] = c.cps[3 * i + 2];
    xyzw[4 * i + 3] = 1.0;
  }
  const double ext[2] = {c.knots.front(), c.knots.back()};
  gco::pcurve* pc = create_pcurve(702, 3, np, xyzw.data(), c.knots.data(), c.origin, 0, ext, 0,
                                  0, 0, 1, 0);
  if (!pc) return -1;
  *out = pc;
  return 0;
}

