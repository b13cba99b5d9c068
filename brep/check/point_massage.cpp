// Point massaging of a B-spline curve onto a reference curve, a surface or the intersection
// of two surfaces.

#include "brep/check/point_massage.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/check/surface_normal.h"
#include "brep/check/topo_records.h"
#include "framework/run_log.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

// Upper bound on the sweeps in run_level. Reaching it is no failure in itself: the midpoint test
// that follows decides whether the curve is close enough.
constexpr int kMaxPasses = 100;

// entry and curve both aim at the reference curve. They part when no knot is wanted: entry goes on
// to the surfaces, curve writes the record. Once knots are wanted, entry carries on as curve.
enum class level_kind { entry, curve, surface };

// What the chain works on: the targets and the working copy of the record.
struct chain {
  gco_block* block;
  int ref_curve;
  int s1, s2;
  // Read just when s2 is 0 or more: 1 tries point_on_two_surfaces before the mean, another value
  // takes the mean at once.
  int mode;
  double tol;
  gco::pcurve* rec;  // working copy, committed by the public entry on success
};

// Which column of the target table a target is taken for.
enum class column { pinned, iteration };

void debug_line(const char* text) {
  if (fix_debug != 0) progress_debug("%s", text);
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The target of point c for a level. [out] t. 0, or -1 after the level's debug line.
int level_target(const chain& ch, level_kind kind, column col, const double c[3], double t[3]) {
  // Projections run at a hundredth of the fit tolerance, so that their own error stays small
  // beside the distances compared with tol: 1e-4 for a tol of 0.01.
  const double ptol = 0.01 * ch.tol;
  if (kind != level_kind::surface) {
    double param = 0.0, d = 0.0;
    if (project_point_to_curve_tol(ch.block, ch.ref_curve, c, ptol, t, &param, &d) != 0) {
      debug_line("Massage point pt to curve Error\n");
      return -1;
    }
    return 0;
  }
  if (ch.s2 < 0) {
    double res[9], uv[2] = {0.0, 0.0};
    if (project_point_to_surface(c, ch.block, ch.s1, ptol, 0, 1, res, uv) != 0) {
      debug_line("Massage point pt to surf Error\n");
      return -1;
    }
    t[0] = res[0], t[1] = res[1], t[2] = res[2];
    return 0;
  }
  // The calls below give their result by moving pt, hence the copy of c.
  // mean_point_on_two_surfaces takes ptol as its x and projects at a hundredth of that again: with
  // tol 0.01, ptol is 1e-4 and those projections run at 1e-6.
  double pt[3] = {c[0], c[1], c[2]}, n1[3], n2[3], uv1[2] = {0, 0}, uv2[2] = {0, 0};
  if (ch.mode == 1) {
    if (point_on_two_surfaces(ch.block, ch.s1, ch.s2, ptol, pt, n1, n2, uv1, uv2, 0) != 0 &&
        mean_point_on_two_surfaces(ch.block, ch.s1, ch.s2, ptol, pt, n1, n2, uv1, uv2, 0) != 0) {
      // The column has no part in finding the target; it just picks the wording of this line.
      debug_line(col == column::pinned ? "Massage point pt to intersection Error\n"
                                       : "Massage point pt intersection Error\n");
      return -1;
    }
  } else if (mean_point_on_two_surfaces(ch.block, ch.s1, ch.s2, ptol, pt, n1, n2, uv1, uv2, 0) !=
             0) {
    debug_line("Massage point pt mean Error\n");
    return -1;
  }
  t[0] = pt[0], t[1] = pt[1], t[2] = pt[2];
  return 0;
}

// Curve point from a basis row (rational: weighted).
int row_point(const std::vector<double>& P, const std::vector<double>& W, int rational, int p,
              const double* basis, int first, double out[3]) {
  return rational_curve_derivs(P.data(), rational ? W.data() : nullptr, p, rational, 3, 0, basis,
                               first, nullptr, out);
}

// Writes the working curve into the working record. 0; -1 when it cannot (record intact).
int write_back(chain& ch, level_kind kind, int n, int p, const std::vector<double>& U,
               const std::vector<double>& P, const std::vector<double>& W) {
  gco::pcurve* pc = ch.rec;
  if (pc->npoints == n && pc->points != nullptr) {
    // With the count unchanged the three coordinates are rewritten, while the weight slot, the
    // knots and the origin stay as the record has them.
    for (int j = 0; j < n; ++j)
      for (int c = 0; c < 3; ++c) pc->points[4 * j + c] = P[3 * j + c] - pc->origin[c];
  } else {
    // A record holding another count gets new rows and knots: rows in place would not match.
    if (n > 32767) return -1;
    const int m = n + p - 1;
    // Both arrays are obtained before the old ones are deleted, so running out of memory leaves
    // the record as it was.
    auto* pts = new (std::nothrow) double[4 * static_cast<size_t>(n)];
    auto* kn = new (std::nothrow) double[m];
    if (!pts || !kn) {
      delete[] pts;
      delete[] kn;
      return -1;
    }
    // The origin has to move before the rows are built, since they are taken relative to it. With
    // first points (5,0,0) and (7,1,0) the rows become (0,0,0) and (2,1,0).
    if (kind == level_kind::curve)
      for (int c = 0; c < 3; ++c) pc->origin[c] = P[c];
    for (int j = 0; j < n; ++j) {
      for (int c = 0; c < 3; ++c) pts[4 * j + c] = P[3 * j + c] - pc->origin[c];
      pts[4 * j + 3] = W[j];
    }
    std::copy(U.begin(), U.begin() + m, kn);
    delete[] pc->points;
    delete[] pc->knots;
    pc->points = pts;
    pc->knots = kn;
    pc->npoints = static_cast<int16_t>(n);
    pc->degree = static_cast<int16_t>(p);
    pc->kind = 'n';
  }
  free_pcurve_data(&pc->cache);
  return 0;
}

// Declared ahead because refine and run_level call each other. The vectors come by value, so a
// level owns the arrays it changes.
int run_level(chain& ch, level_kind kind, int n, int p, std::vector<double> U,
              std::vector<double> P, std::vector<double> W, int rational, int level);

// Grows the curve by the new knots and runs the next level on it.
int refine(chain& ch, level_kind next, int n, int p, const std::vector<double>& U,
           const std::vector<double>& P, const std::vector<double>& W, int rational, int level,
           const std::vector<double>& fresh) {
  // insert_knot works in place, so the arrays get their final size first. For n = 4, p = 3 and two
  // new knots, P grows from 12 to 18 doubles, U from 6 to 8, W from 4 to 6, and np has to end at
  // 6.
  const size_t add = fresh.size();
  std::vector<double> P2(P), U2(U), W2(W);
  P2.resize(P.size() + 3 * add, 0.0);
  U2.resize(U.size() + add, 0.0);
  W2.resize(W.size() + add, 1.0);
  int np = n;
  for (double u : fresh)
    if (insert_knot(P2.data(), &np, p, U2.data(), rational, W2.data(), 3, u, 1) != 0) return -1;
  // The next level derives its knot count from np as np + p - 1, which matches U2 just when every
  // insertion added one control point.
  if (np != n + static_cast<int>(add)) return -1;
  return run_level(ch, next, np, p, std::move(U2), std::move(P2), std::move(W2), rational, level);
}

// One level of the fit: find where each control point has most influence, pin the interpolated
// points, sweep the others towards their targets, then test halfway between the peaks. What the
// test finds decides between a refined level, the surface level and writing the record.
int run_level(chain& ch, level_kind kind, int n, int p, std::vector<double> U,
              std::vector<double> P, std::vector<double> W, int rational, int level) {
  const double tol = ch.tol;
  const int nk = n + p - 1;
  // The address of ch.rec is passed, so trimming can put another record in its place; start_chain
  // releases whatever is there at the end.
  if (kind != level_kind::surface && ch.rec->trim_flag == 1 &&
      trim_pcurve_to_extents(&ch.rec) != 0)
    return -1;

  // Distinct knots and their multiplicities.
  int m = 0;
  double* kv = nullptr;
  int* km = nullptr;
  unique_knots(U.data(), nk, &m, &kv, &km);
  if (m < 2 || kv == nullptr || km == nullptr) {
    delete[] kv;
    delete[] km;
    return -1;
  }
  // Copied into vectors so that the returns further down need no clean-up of kv and km.
  const std::vector<double> u(kv, kv + m);
  const std::vector<int> mult(km, km + m);
  delete[] kv;
  delete[] km;
  if (!(u[m - 1] > u[0])) return -1;

  // Peak value and parameter of every basis function; ties keep the smaller parameter.
  std::vector<double> f(n, 0.0), t(n, u[0]), basis(p + 1);
  for (int j = 1; j < m; ++j) {
    for (int k = 1; k <= 9; ++k) {
      // Nine samples at the tenths of the span; the knots themselves are left out. A span from 0
      // to 1 is sampled at 0.1 to 0.9, so a peak is known to a tenth of its span.
      const double s = u[j - 1] + k * (u[j] - u[j - 1]) / 10.0;
      int first = 0;
      if (eval_bspline_basis(nk, p, U.data(), s, 0, basis.data(), &first) != 0) return -1;
      for (int q = 0; q <= p; ++q) {
        const int c = first + q;
        if (c >= 0 && c < n && basis[q] > f[c]) {
          f[c] = basis[q];
          t[c] = s;
        }
      }
    }
  }

  // Control points the curve passes through go onto the target outright.
  for (int j = 0, c = 0; j < m; c += mult[j], ++j) {
    // Under the n + p - 1 knot convention a knot repeated p times makes the curve pass through a
    // control point, whose index is the sum of the multiplicities before it. For p = 3 and knots
    // 0,0,0,0.5,1,1,1, c runs 0, 3, 4: points 0 and 4 are pinned. Setting f to 1 keeps them from
    // starting a move in the sweeps.
    if (mult[j] != p || c >= n) continue;
    f[c] = 1.0;
    t[c] = u[j];
    double tg[3];
    if (level_target(ch, kind, column::pinned, &P[3 * c], tg) != 0) return -1;
    for (int k = 0; k < 3; ++k) P[3 * c + k] = tg[k];
  }

  // Basis rows at the peak parameters, reused by every pass.
  std::vector<double> rows(static_cast<size_t>(n) * (p + 1));
  std::vector<int> firsts(n);
  // Knots and peak parameters stay fixed within a level and just P moves, so one evaluation per
  // row is enough.
  for (int i = 0; i < n; ++i)
    if (eval_bspline_basis(nk, p, U.data(), t[i], 0, &rows[static_cast<size_t>(i) * (p + 1)],
                           &firsts[i]) != 0)
      return -1;

  std::vector<double> Wd(n), e(3 * static_cast<size_t>(n));
  bool again = true;
  for (int pass = 0; pass < kMaxPasses && again; ++pass) {
    again = false;
    // All deviations are measured before a point moves, so the comparison of neighbours below
    // rests on one state of the curve.
    for (int i = 0; i < n; ++i) {
      double C[3], T[3];
      if (row_point(P, W, rational, p, &rows[static_cast<size_t>(i) * (p + 1)], firsts[i], C) != 0)
        return -1;
      if (level_target(ch, kind, column::iteration, C, T) != 0) return -1;
      Wd[i] = dist(C, T);
      for (int k = 0; k < 3; ++k) e[3 * i + k] = C[k] - T[k];
      // The direction is made unit length; a tiny deviation stays as it is, which avoids dividing
      // by a length near zero.
      if (Wd[i] > 0.001 * tol)
        for (int k = 0; k < 3; ++k) e[3 * i + k] /= Wd[i];
    }
    for (int i = 0; i < n; ++i) {
      // Skips points with hardly any influence, pinned points and points already on target. The
      // last condition also keeps Wd[i] away from zero in the divisions below.
      if (!(f[i] > 1e-4 && f[i] < 0.9999 && Wd[i] > 1e-4 * tol)) continue;
      const double* row = &rows[static_cast<size_t>(i) * (p + 1)];
      int r = 0;
      for (int q = 1; q <= p; ++q)
        if (row[q] > row[r]) r = q;
      // A is the share of the needed shift that a unit move delivers. A neighbour straying the
      // same way will move too, so its part is counted to avoid overshooting. With row values 0.6
      // and 0.2 and deviations 0.01 here and 0.02 at the neighbour, A = 0.6 + 2 * 0.2 = 1 and the
      // step is 0.01 instead of 0.0167.
      double A = row[r];
      const double* ei = &e[3 * i];
      if (r > 0 && i > 0) {
        const double* ep = &e[3 * (i - 1)];
        if (ep[0] * ei[0] + ep[1] * ei[1] + ep[2] * ei[2] > 0.1) A += Wd[i - 1] / Wd[i] * row[r - 1];
      }
      if (r < p && i + 1 < n) {
        const double* en = &e[3 * (i + 1)];
        if (en[0] * ei[0] + en[1] * ei[1] + en[2] * ei[2] > 0.1) A += Wd[i + 1] / Wd[i] * row[r + 1];
      }
      if (!(A > 0.0)) continue;
      const double d = Wd[i] / A;
      const int cp = firsts[i] + r;
      if (cp < 0 || cp >= n) continue;
      for (int k = 0; k < 3; ++k) P[3 * cp + k] -= d * ei[k];
      // Another sweep is made as long as some control point still moves by more than a tenth of
      // tol.
      if (d > 0.1 * tol) again = true;
    }
  }

  // Midpoints between peaks: spans that still stray ask for knots.
  const double K1 = kind == level_kind::surface ? 1000 : 5000;
  const double K2 = kind == level_kind::surface ? 100 : 500;
  const double K3 = kind == level_kind::surface ? 10 : 25;
  const double K4 = kind == level_kind::surface ? 4 : 5;
  int result = 0;
  std::vector<int> count(m, 0);
  for (int i = 1; i < n; ++i) {
    const double s = 0.5 * (t[i - 1] + t[i]);
    int first = 0;
    if (eval_bspline_basis(nk, p, U.data(), s, 0, basis.data(), &first) != 0) return -1;
    double C[3], T[3];
    if (row_point(P, W, rational, p, basis.data(), first, C) != 0) return -1;
    if (level_target(ch, kind, column::iteration, C, T) != 0) return -1;
    const double d = dist(C, T);
    if (!(d > tol)) continue;
    result = -1;
    const int want = d > K1 * tol ? 10 : d > K2 * tol ? 5 : d > K3 * tol ? 3 : d > K4 * tol ? 2 : 1;
    // Span j runs from u[j-1] to u[j], so count[0] stays unused.
    int j = 1;
    while (j < m - 1 && !(u[j] > s)) ++j;
    if (count[j] < want) {
      count[j] = want;
      // Neighbouring spans get one knot as well, except the first and the last span, which are
      // refined just for a midpoint of their own.
      if (j > 2 && count[j - 1] == 0) count[j - 1] = 1;
      if (j < m - 2 && count[j + 1] == 0) count[j + 1] = 1;
    }
  }

  // New knots, evenly in each span; the surface level keeps them 1e-6 of the range apart.
  const double g = 1e-6 * (u[m - 1] - u[0]);
  std::vector<double> fresh;
  for (int j = 1; j < m; ++j) {
    int k = count[j];
    if (k <= 0) continue;
    const double len = u[j] - u[j - 1];
    // A span no longer than g gets no knot at the surface level.
    if (kind == level_kind::surface && len / (k + 1) < g) k = len > g ? (int)std::floor(len / g) : 0;
    // Three knots in a span from 0 to 1 land at 0.25, 0.5 and 0.75.
    for (int q = 1; q <= k; ++q) fresh.push_back(u[j - 1] + q * len / (k + 1));
  }

  const int N = static_cast<int>(fresh.size());
  if (N > 0) {
    const int L = level + 1;
    // From level 6 on the growth has to slow down: with 10 distinct knots, 4 new ones are accepted
    // and 5 are refused.
    if (!(L < 6 || (N < m / 2 && L < 10))) return -1;
    const level_kind next = kind == level_kind::surface ? level_kind::surface : level_kind::curve;
    return refine(ch, next, n, p, U, P, W, rational, L, fresh);
  }
  if (kind == level_kind::entry)
    return run_level(ch, level_kind::surface, n, p, std::move(U), std::move(P), std::move(W),
                     rational, level + 1);
  // At this point result can be -1 just on the surface level, where short spans may have refused
  // their knots. The copy is then written but start_chain drops it.
  if (write_back(ch, kind, n, p, U, P, W) != 0) return -1;
  return result;
}

// Common entry of the three massages: checks, copies, runs the chain on a copy of the
// record and commits it on success.
int start_chain(gco_block* block, level_kind kind, int ref_curve, int s1, int s2, gco::pcurve* pc,
                double tol, int n, int p, const double* knots, const double* points,
                const double* weights, int rational, int level, int mode) {
  if (block == nullptr || pc == nullptr || knots == nullptr || points == nullptr) return -1;
  // The negated comparison also refuses a NaN tolerance; the knot check below does the same for
  // NaN knots.
  if (p < 1 || n < p + 1 || !(tol > 0.0) || level < 0 || level >= 10) return -1;
  const int rat = rational == 1 ? 1 : 0;
  if (rat && weights == nullptr) return -1;
  const int nk = n + p - 1;
  for (int i = 1; i < nk; ++i)
    if (!(knots[i] >= knots[i - 1])) return -1;
  std::vector<double> U(knots, knots + nk), P(points, points + 3 * static_cast<size_t>(n));
  std::vector<double> W(n, 1.0);
  if (rat) std::copy(weights, weights + n, W.begin());

  chain ch{block, ref_curve, s1, s2, mode, tol, topo::copy_curve_pcurve(pc)};
  if (ch.rec == nullptr) return -1;
  const int rc = run_level(ch, kind, n, p, std::move(U), std::move(P), std::move(W), rat, level);
  // After the swap ch.rec holds the caller's old contents, after a failure the abandoned copy, so
  // one release serves both cases.
  if (rc == 0) std::swap(*pc, *ch.rec);
  free_pcurve(&ch.rec);
  return rc == 0 ? 0 : -1;
}

}  // namespace

int massage_pcurve(gco_block* block, int ref_curve, int s1, int s2, gco::pcurve* pc, double tol,
                   int n, int p, const double* knots, const double* points,
                   const double* weights, int rational, int level, int mode) {
  return start_chain(block, level_kind::entry, ref_curve, s1, s2, pc, tol, n, p, knots, points,
                     weights, rational, level, mode);
}

int massage_pcurve_to_curve(gco_block* block, int ref_curve, gco::pcurve* pc, double tol, int n,
                            int p, const double* knots, const double* points,
                            const double* weights, int rational, int level) {
  // A curve level never turns to the surfaces, so the surface ids and the mode passed here are not
  // read.
  return start_chain(block, level_kind::curve, ref_curve, -1, -1, pc, tol, n, p, knots, points,
                     weights, rational, level, 1);
}

int massage_pcurve_to_surfaces(gco_block* block, int s1, int s2, gco::pcurve* pc, double tol,
                               int n, int p, const double* knots, const double* points,
                               const double* weights, int rational, int level, int mode) {
  return start_chain(block, level_kind::surface, -1, s1, s2, pc, tol, n, p, knots, points,
                     weights, rational, level, mode);
}

int mean_point_on_two_surfaces(gco_block* block, int sa, int sb, double x, double point[3],
                               double na[3], double nb[3], double uva[2], double uvb[2],
                               int start) {
  double ra[9], rb[9];
  if (project_point_to_surface(point, block, sa, 0.01 * x, start, 1, ra, uva) != 0) return -1;
  if (project_point_to_surface(point, block, sb, 0.01 * x, start, 1, rb, uvb) != 0) return -1;
  // The cross product has no direction where the two derivatives are parallel or vanish, as at a
  // pole; the normal is then evaluated from uv.
  if (vec_unit_cross(&ra[3], &ra[6], na, x) != 0 && eval_surface_normal(block, sa, uva, na) != 0)
    return -1;
  if (vec_unit_cross(&rb[3], &rb[6], nb, x) != 0 && eval_surface_normal(block, sb, uvb, nb) != 0)
    return -1;
  // Written last, so both projections start from the same point. Feet at (0,0,1) and (0,0,3) give
  // (0,0,2), which in general lies on neither surface.
  for (int k = 0; k < 3; ++k) point[k] = 0.5 * (ra[k] + rb[k]);
  return 0;
}
