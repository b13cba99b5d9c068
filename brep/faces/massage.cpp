// Curve massaging onto a surface or the intersection of two surfaces.

#include "brep/faces/massage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <vector>

#include "brep/check/surface_normal.h"
#include "brep/faces/face_uv_ops.h"
#include "framework/run_log.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_unwrap.h"

namespace {

// Running out of passes is not an error in itself: the loop simply ends, and the check halfway
// between control points decides whether the curve is good enough.
constexpr int kMaxPasses = 100;
constexpr int kMaxLevel = 10;

// The solid fixer's debug switch, read where it is needed.
bool fix_solid_debug() {
  return std::getenv("DEBUG_FIX_SOLID") != nullptr || std::getenv("QV_DEBUG_FIX_SOLID") != nullptr;
}

struct target {
  gco_block* block;
  int s1, s2;
  double tol;
};

// Moves c onto the target. [out] s; [in/out] uv1 (and uv2 for two surfaces). 0 or -1.
int onto_target(const target& tg, const double c[3], double s[3], double uv1[2], double uv2[2],
                int start) {
  // Projections run a hundred times finer than the accepted deviation, so their own error hardly
  // counts when the distance is compared with tol.
  const double ptol = 0.01 * tg.tol;
  if (tg.s2 < 0) {
    double res[9];
    if (project_point_to_surface(c, tg.block, tg.s1, ptol, start, 1, res, uv1) != 0) {
      if (fix_solid_debug()) progress_debug("Massage point pt to surf Error\n");
      return -1;
    }
    for (int i = 0; i < 3; ++i) s[i] = res[i];
    return 0;
  }
  double pt[3] = {c[0], c[1], c[2]}, n1[3], n2[3];
  // The midpoint routine is a fallback, called only when the first one reports failure; the point
  // counts as lost only when both fail.
  if (point_on_two_surfaces(tg.block, tg.s1, tg.s2, ptol, pt, n1, n2, uv1, uv2, start) != 0 &&
      surface_pair_midpoint(tg.block, tg.s1, tg.s2, uv1, uv2, tg.tol, pt) != 0) {
    if (fix_solid_debug()) progress_debug("Massage point pt to intersection Error\n");
    return -1;
  }
  for (int i = 0; i < 3; ++i) s[i] = pt[i];
  return 0;
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Writes the final curve into the record; -1 (record unchanged) when it cannot.
int commit_curve(gco::pcurve* pc, int n, int p, const std::vector<double>& P,
                 const double* weights, const std::vector<double>& U) {
  // With an equal point count only the three coordinates of each point are rewritten; the fourth
  // value of each, the knots and the degree stay as the record has them.
  if (pc->npoints == n && pc->points != nullptr) {
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < 3; ++c) pc->points[4 * j + c] = P[3 * j + c] - pc->origin[c];
  } else {
    // npoints is stored as a 16-bit integer, so a larger count could not be held.
    if (n > 32767) return -1;
    const int m = n + p - 1;
    auto* pts = new (std::nothrow) double[4 * n];
    auto* kn = new (std::nothrow) double[m];
    // Both arrays must exist before the old ones are deleted; that order is what leaves the record
    // unchanged when memory runs out.
    if (!pts || !kn) {
      delete[] pts;
      delete[] kn;
      return -1;
    }
    for (int j = 0; j < n; ++j) {
      for (int c = 0; c < 3; ++c) pts[4 * j + c] = P[3 * j + c] - pc->origin[c];
      pts[4 * j + 3] = weights ? weights[j] : 1.0;
    }
    for (int i = 0; i < m; ++i) kn[i] = U[i];
    delete[] pc->points;
    delete[] pc->knots;
    pc->points = pts;
    pc->knots = kn;
    pc->npoints = (int16_t)n;
    pc->degree = (int16_t)p;
    pc->kind = 'n';
  }
  // The cached samples belong to the old points and would no longer match the curve.
  free_pcurve_data(&pc->cache);
  return 0;
}

}  // namespace

bool massage_may_refine(int level, int new_knots, int distinct_knots) {
  // Integer division sets the limit: with 9 distinct knots the half is 4, so from level 6 on 3 new
  // knots are still accepted and 4 are not. At level 10 the answer is false whatever the counts.
  if (level < 6) return true;
  return level < kMaxLevel && new_knots < distinct_knots / 2;
}

int massage_curve_to_surface(gco_block* block, int s1, int s2, gco::pcurve* pc, double tol,
                             int n, int p, const double* knots, const double* points,
                             const double* weights, int rational, int depth) {
  if (block == nullptr || pc == nullptr || knots == nullptr || points == nullptr) return -1;
  if (p < 1 || n < p + 1 || !(tol > 0.0) || depth < 0 || depth >= kMaxLevel) return -1;
  if (rational == 1 && weights == nullptr) return -1;
  const int level = depth + 1;
  // A cubic with 4 points has 6 knots, 0 0 0 1 1 1: each end value appears p times, not p + 1.
  const int nk = n + p - 1;
  const double* W = rational == 1 ? weights : nullptr;
  const int rat = rational == 1 ? 1 : 0;
  const target tg{block, s1, s2, tol};

  // Working copies: nothing of the caller's moves.
  std::vector<double> P(points, points + 3 * n);
  std::vector<double> U(knots, knots + nk);

  int m = 0;
  double* kv = nullptr;
  int* km = nullptr;
  unique_knots(U.data(), nk, &m, &kv, &km);
  std::vector<double> K(kv, kv + m);
  std::vector<int> mult(km, km + m);
  delete[] kv;
  delete[] km;
  // Fewer than two distinct knots leave no span to work on, and the later divisions by span length
  // rely on a positive range.
  if (m < 2 || !(K[m - 1] > K[0])) return -1;
  const double ktol = 1e-7 * (K[m - 1] - K[0]);

  // Peak parameter and basis value of every control point.
  std::vector<double> tpk(n, K[0]), beta(n, 0.0), basis(p + 1);
  // Samples each span at its nine inner tenths and keeps, per control point, the parameter where
  // its basis value was largest. The strict comparison keeps the earlier parameter on a tie.
  for (int L = 1; L < m; ++L) {
    for (int s = 1; s <= 9; ++s) {
      const double t = K[L - 1] + s * (K[L] - K[L - 1]) / 10.0;
      int first = 0;
      if (eval_bspline_basis(nk, p, U.data(), t, 0, basis.data(), &first) != 0) return -1;
      for (int k = 0; k <= p; ++k) {
        const int j = first + k;
        if (j >= 0 && j < n && basis[k] > beta[j]) {
          beta[j] = basis[k];
          tpk[j] = t;
        }
      }
    }
  }

  std::vector<double> uv1(2 * n, 0.0), uv2(2 * n, 0.0);
  // Control points the curve passes through: on the target outright.
  for (int i = 0, N = 0; i < m; N += mult[i], ++i) {
    if (mult[i] != p || N >= n) continue;
    // A value of 1 also keeps this peak out of the correction loop, which skips beta of 0.9999 and
    // above.
    beta[N] = 1.0;
    tpk[N] = K[i];
    double s[3];
    if (onto_target(tg, &P[3 * N], s, &uv1[2 * N], &uv2[2 * N], 0) != 0) return -1;
    for (int c = 0; c < 3; ++c) P[3 * N + c] = s[c];
  }

  int uc1 = 0, vc1 = 0, uc2 = 0, vc2 = 0;
  double box1[4] = {0, 0, 1, 1}, box2[4] = {0, 0, 1, 1};
  if (check_surface_closed(block, s1, &uc1, &vc1, box1) != 0) return -1;
  if (s2 >= 0 && check_surface_closed(block, s2, &uc2, &vc2, box2) != 0) return -1;

  std::vector<double> B(static_cast<size_t>(n) * (p + 1));
  std::vector<int> firsts(n);
  // The peaks and knots stay fixed during the passes, so the basis values are computed once here
  // and reused; only the control points change.
  for (int j = 0; j < n; ++j)
    if (eval_bspline_basis(nk, p, U.data(), tpk[j], 0, &B[static_cast<size_t>(j) * (p + 1)],
                           &firsts[j]) != 0)
      return -1;

  std::vector<double> e(n), d(3 * n);
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    for (int j = 0; j < n; ++j) {
      double C[3], S[3];
      if (rational_curve_derivs(P.data(), W, p, rat, 3, 0, &B[static_cast<size_t>(j) * (p + 1)],
                                firsts[j], nullptr, C) != 0)
        return -1;
      int start = pass > 0 ? 1 : 0;
      // On longer curves the first pass starts each projection from the uv just found for the
      // previous control point. Later passes start from the point's own uv of the pass before.
      if (pass == 0 && n > 20 && j > 0) {
        uv1[2 * j] = uv1[2 * j - 2];
        uv1[2 * j + 1] = uv1[2 * j - 1];
        uv2[2 * j] = uv2[2 * j - 2];
        uv2[2 * j + 1] = uv2[2 * j - 1];
        start = 1;
      }
      if (onto_target(tg, C, S, &uv1[2 * j], &uv2[2 * j], start) != 0) return -1;
      e[j] = dist3(C, S);
      for (int c = 0; c < 3; ++c) d[3 * j + c] = C[c] - S[c];
      // Turns the deviation into a unit direction; tiny deviations stay undivided, which avoids
      // dividing by nearly zero.
      if (e[j] > 0.001 * tol)
        for (int c = 0; c < 3; ++c) d[3 * j + c] /= e[j];
    }
    double biggest = 0.0;
    for (int j = 0; j < n; ++j) {
      if (!(beta[j] > 1e-4 && beta[j] < 0.9999 && e[j] > 1e-4 * tol)) continue;
      const double* Nj = &B[static_cast<size_t>(j) * (p + 1)];
      int k = -1;
      double J = 0.0;
      // Picks the control point with the most influence at this peak, leaving out the first and
      // last so that the curve's ends stay where they were put.
      for (int q = 0; q <= p; ++q) {
        const int cp = firsts[j] + q;
        if (cp == 0 || cp == n - 1) continue;
        if (k < 0 || Nj[q] > J) {
          k = q;
          J = Nj[q];
        }
      }
      if (k < 0) continue;
      const int cm = firsts[j] + k;
      const double* dj = &d[3 * j];
      // Neighbouring peaks that stray the same way will push their own control points too, and
      // their share is added to J so that the joint move does not overshoot. With basis values
      // 0.2, 0.6, 0.2 and equal deviations J becomes 1, and the step is e rather than 1.67 e.
      if (k > 0 && j > 0) {
        const double* dp = &d[3 * (j - 1)];
        if (dp[0] * dj[0] + dp[1] * dj[1] + dp[2] * dj[2] > 0.1) J += e[j - 1] / e[j] * Nj[k - 1];
      }
      if (k < p && j + 1 < n) {
        const double* dn = &d[3 * (j + 1)];
        if (dj[0] * dn[0] + dj[1] * dn[1] + dj[2] * dn[2] > 0.1) J += e[j + 1] / e[j] * Nj[k + 1];
      }
      if (!(J > 0.0)) continue;
      const double step = e[j] / J;
      // All deviations were measured before the first move of the pass, so the order in which the
      // peaks are handled does not change the steps.
      for (int c = 0; c < 3; ++c) P[3 * cm + c] -= step * dj[c];
      biggest = std::max(biggest, step);
    }
    if (!(biggest > 0.1 * tol)) break;
  }

  // Start guesses between control points must not jump a seam.
  if (uc1 == 1 || vc1 == 1) unwrap_uv_points(uv1.data(), n, uc1, vc1, box1);
  if (s2 >= 0 && (uc2 == 1 || vc2 == 1)) unwrap_uv_points(uv2.data(), n, uc2, vc2, box2);

  int result = 0;
  std::vector<int> count(m, 0);  // knots wanted per span 1 .. m - 1
  for (int j = 1; j < n; ++j) {
    const double t = 0.5 * (tpk[j - 1] + tpk[j]);
    double C[3], S[3];
    if (eval_bspline_curve_derivs(P.data(), n, p, U.data(), rat, W, 3, 0, t, C) != 0) return -1;
    // Averaging needs continuous uv values: on a closed range of 0 to 1, 0.98 and 0.02 would
    // average to 0.5, on the far side, while 0.98 and 1.02 give 1.0.
    double a1[2] = {0.5 * (uv1[2 * j - 2] + uv1[2 * j]), 0.5 * (uv1[2 * j - 1] + uv1[2 * j + 1])};
    double a2[2] = {0.5 * (uv2[2 * j - 2] + uv2[2 * j]), 0.5 * (uv2[2 * j - 1] + uv2[2 * j + 1])};
    if (onto_target(tg, C, S, a1, a2, 1) != 0) return -1;
    const double err = dist3(C, S);
    if (!(err > tol)) continue;
    result = -1;
    // The knot count grows with the deviation: 5 tol asks for 2 knots, 50 tol for 3, 500 tol for
    // 5.
    const int want = err > 1000 * tol ? 10 : err > 100 * tol ? 5 : err > 10 * tol ? 3
                     : err > 4 * tol  ? 2
                                      : 1;
    int L = 1;
    while (L < m - 1 && !(K[L] > t)) ++L;
    // A span keeps its largest request. Its neighbours get one knot if they have none yet, except
    // the first and last spans, which get knots only for their own deviation.
    if (want > count[L]) {
      count[L] = want;
      if (L - 1 > 1 && count[L - 1] == 0) count[L - 1] = 1;
      if (L + 1 < m - 1 && count[L + 1] == 0) count[L + 1] = 1;
    }
  }

  std::vector<double> fresh;
  for (int L = 1; L < m; ++L) {
    int c = count[L];
    if (c <= 0) continue;
    const double len = K[L] - K[L - 1];
    double h = len / (c + 1);
    // Knots must not crowd together. Over a range of 1 the least spacing aimed at is 1e-6, so a
    // span 3.5e-6 long that asks for 5 knots gets 3, and one no longer than 1e-6 gets none.
    if (h < 10.0 * ktol) {
      if (len > 10.0 * ktol) {
        c = (int)std::floor(len / (10.0 * ktol));
        h = len / (c + 1);
      } else {
        c = 0;
      }
    }
    for (int q = 1; q <= c; ++q) fresh.push_back(K[L - 1] + q * h);
  }

  if (fresh.empty()) {
    // A curve that still strays is not written: the record keeps what the caller had.
    if (result != 0) return -1;
    return commit_curve(pc, n, p, P, W, U);
  }
  const int add = (int)fresh.size();
  if (!massage_may_refine(level, add, m)) return -1;

  const int nn = n + add;
  // The arrays are sized for all new knots at once because the insertions below work in place,
  // with np counting the points used so far.
  std::vector<double> P2(3 * static_cast<size_t>(nn), 0.0), U2(static_cast<size_t>(nk + add), 0.0),
      W2(static_cast<size_t>(nn), 1.0);
  std::copy(P.begin(), P.end(), P2.begin());
  std::copy(U.begin(), U.end(), U2.begin());
  if (rat) std::copy(W, W + n, W2.begin());
  int np = n;
  for (double u : fresh)
    if (insert_knot(P2.data(), &np, p, U2.data(), rat, W2.data(), 3, u, 1) != 0) return -1;
  if (np != nn) return -1;
  // The next level starts from the points already moved here. Only the level that needs no more
  // knots writes to pc, so a failure further down leaves the record alone.
  return massage_curve_to_surface(block, s1, s2, pc, tol, np, p, U2.data(), P2.data(), W2.data(),
                                  rat, level);
}
