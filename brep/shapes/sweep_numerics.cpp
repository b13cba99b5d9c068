/*
 * Numeric helpers for sweeps that share no state and report by return code. Both public arc
 * functions go through arc_pcurve. pcurve_chord_subdivision asks chord_step how fine the chords
 * must be along each knot span and builds a table of running counts, which counts_to_parameters
 * can turn into evenly counted parameters. pcurve_to_limit_plane_uv_pcurve moves control points
 * with project_points_to_plane before taking their plane coordinates. Outputs are written only
 * once the checks and fallible steps have passed.
 */
#include "brep/shapes/sweep_numerics.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "framework/run_log.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bezier_fit.h"
#include "geometry/curves/bspline_eval.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A pcurve holds at most 32,767 points: 2h + 1 of them.
constexpr int kMaxArcSpans = 16383;

int arc_pcurve(double a, double b, double r, const double centre[3], const double X[3],
               const double Y[3], int planar, gco::pcurve** out) {
  const double sweep = b - a;
  if (!out || !std::isfinite(sweep) || sweep == 0.0 || !std::isfinite(r)) return -1;
  // The floor alone gives no span under 0.1 rad and a negative count for a negative sweep.
  const double spans = 1.0 + std::floor((std::fabs(sweep) - 0.1) / (kPi / 3.0));
  if (spans > kMaxArcSpans) return -1;
  const int h = std::max(1, static_cast<int>(spans));
  const double s = sweep / h;
  const double step = std::fabs(s);
  // A span is at most about 1.15 rad, which keeps this weight well above zero for the divisions
  // below. A full circle gives 1 + floor(6.183 / 1.047) = 6 spans and 13 points.
  const double wmid = std::cos(s / 2.0);
  const int n = 2 * h + 1;
  try {
    std::vector<double> pts(4 * n), knots(2 * h + 2);
    for (int k = 0; k < n; ++k) {
      // s keeps the sign of the sweep while the knots use its size, so a clockwise arc still has
      // rising knots.
      const double ang = a + k * s / 2.0;
      const double w = (k % 2 == 0) ? 1.0 : wmid;
      // Odd points sit where the tangents at the span ends meet, at r / cos(s / 2): for r = 10 and
      // s = pi / 3 that is 11.547, with weight 0.866.
      const double c = r * std::cos(ang) / w, sn = r * std::sin(ang) / w;
      for (int i = 0; i < 3; ++i) pts[4 * k + i] = c * X[i] + sn * Y[i];
      pts[4 * k + 3] = w;
    }
    for (int j = 0; j <= h; ++j) knots[2 * j] = knots[2 * j + 1] = j * step;
    const double ext[2] = {0.0, h * step};
    gco::pcurve* pc = create_pcurve(702, 2, n, pts.data(), knots.data(), centre, 0, ext, 0, 1, 0,
                                    2, planar);
    if (!pc) return -1;
    *out = pc;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

}  // namespace

int arc_to_rational_pcurve(double a, double b, double r, const double centre[3],
                           const double X[3], const double Y[3], gco::pcurve** out) {
  if (!centre || !X || !Y) return -1;
  return arc_pcurve(a, b, r, centre, X, Y, 0, out);
}

int uv_arc_pcurve(double a, double b, double r, gco::pcurve** out) {
  const double O[3] = {0.0, 0.0, 0.0}, X[3] = {1.0, 0.0, 0.0}, Y[3] = {0.0, 1.0, 0.0};
  return arc_pcurve(a, b, r, O, X, Y, 1, out);
}

// Reduces [m | I] until the left half is the identity; the right half is then the inverse. Without
// row exchanges a zero on the diagonal is fatal: (0 1; 1 0) is refused although it has an inverse.
int invert_matrix(const double* m, int n, double* inverse) {
  if (!m || !inverse || n < 1) return -1;
  constexpr double kMinPivot = 1e-7;
  const int w = 2 * n;
  std::vector<double> A;
  try {
    A.assign(static_cast<size_t>(n) * w, 0.0);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) A[i * w + j] = m[i * n + j];
    A[i * w + n + i] = 1.0;
  }
  for (int k = 0; k < n; ++k) {
    const double piv = A[k * w + k];
    // The limit is absolute, so a matrix of very small entries fails even if it is a scaled
    // identity. The negated test also refuses NaN.
    if (!(std::fabs(piv) >= kMinPivot)) return -1;
    for (int j = 0; j < w; ++j) A[k * w + j] /= piv;
    // Every row below is reduced: a zero entry does not end the column.
    for (int i = k + 1; i < n; ++i) {
      const double f = A[i * w + k];
      if (f == 0.0) continue;
      for (int j = 0; j < w; ++j) A[i * w + j] -= f * A[k * w + j];
    }
  }
  for (int k = n - 1; k > 0; --k)
    for (int i = 0; i < k; ++i) {
      const double f = A[i * w + k];
      if (f == 0.0) continue;
      for (int j = 0; j < w; ++j) A[i * w + j] -= f * A[k * w + j];
    }
  for (int i = 0; i < n; ++i)
    for (int j = 0; j < n; ++j) inverse[i * n + j] = A[i * w + n + j];
  return 0;
}

int rational_bezier_to_polynomial(const double* points, const double* weights, int a, int b,
                                  int c, double* out) {
  constexpr int kSamples = 15;
  // Two end points and two end tangents need at least degree 3, and the fit may not have more
  // control points than samples.
  if (!points || !weights || !out || a < 1 || b < 1 || c < 3 || c + 1 > kSamples) return -1;
  try {
    std::vector<double> H(static_cast<size_t>(a + 1) * (b + 1));
    for (int i = 0; i <= a; ++i) {
      for (int d = 0; d < b; ++d) H[i * (b + 1) + d] = weights[i] * points[i * b + d];
      H[i * (b + 1) + b] = weights[i];
    }
    // A rational Bezier starts with derivative a (w1 / w0) (P1 - P0): a = 2 with weights 1 and
    // 0.866 gives k0 = 1.732. The floor avoids dividing by a vanishing weight.
    const double k0 = weights[0] > 0.001 ? a * weights[1] / weights[0] : a;
    const double k1 = weights[a] > 0.001 ? a * weights[a - 1] / weights[a] : a;
    std::vector<double> T0(b), T1(b), samples(kSamples * b), t(kSamples), ctrl((c + 1) * b);
    for (int d = 0; d < b; ++d) {
      T0[d] = k0 * (points[b + d] - points[d]);
      T1[d] = k1 * (points[a * b + d] - points[(a - 1) * b + d]);
    }
    for (int i = 0; i < kSamples; ++i) {
      t[i] = i / 14.0;
      eval_bezier_decasteljau(H.data(), b, a, t[i], &samples[i * b]);
    }
    if (fit_bezier_to_points(samples.data(), kSamples, t.data(), T0.data(), T1.data(), b, c + 1,
                             ctrl.data()) != 0)
      return -1;
    std::copy(ctrl.begin(), ctrl.end(), out);
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

namespace {

// Local chord step at t: sqrt(8 tol / l), or L when the curve is flat enough for L.
// Returns -1 where the speed falls below the floor.
int chord_step(const std::vector<double>& P, const std::vector<double>& W, int n, int p,
               const std::vector<double>& U, int rational, double t, double tol, double floor2,
               double L, bool slow_speed_ok, double* step) {
  double d[9];
  if (eval_bspline_curve_derivs(P.data(), n, p, U.data(), rational, rational ? W.data() : nullptr,
                                3, 2, t, d) != 0)
    return -1;
  const double* d1 = d + 3;
  const double* d2 = d + 6;
  const double s2 = vec_dot(d1, d1);
  double f = 0.0;
  if (slow_speed_ok) {
    if (!std::isfinite(s2)) return -1;
    if (s2 >= 1e-8) f = vec_dot(d2, d1) / s2;
  } else {
    if (!(s2 >= floor2)) return -1;
    f = vec_dot(d2, d1) / s2;
  }
  double nrm[3];
  for (int i = 0; i < 3; ++i) nrm[i] = d2[i] - f * d1[i];
  // A chord over a parameter step h misses the curve by about l h^2 / 8. With tol 0.01 and l = 8
  // the step is 0.1; a straight stretch has l = 0 and takes L without a division.
  const double ell = vec_norm(nrm);
  *step = (tol < ell * L * L / 8.0) ? std::sqrt(8.0 * tol / ell) : L;
  return 0;
}

}  // namespace

chord_subdivision_options chord_options_writer(int force_continuity) {
  chord_subdivision_options o;
  o.knot_tolerance = 1e-7;
  o.force_continuity = force_continuity;
  o.touching_spans = true;
  o.slow_speed_ok = true;
  return o;
}

int pcurve_chord_subdivision(const gco::pcurve* pc, double tol, std::vector<double>* counts,
                             std::vector<double>* params, std::vector<int>* flags, int* last,
                             const chord_subdivision_options& options) {
  if (!pc || !counts || !params || !flags || !last || !pc->points) return -1;
  if (!(tol > 0.0) || !std::isfinite(tol)) return -1;
  const int n = pc->npoints, p = pc->degree;
  if (p < 1 || n < p + 1) return -1;
  const int m = n + p - 1;
  std::vector<double> U(m);
  double r0 = 0.0, r1 = 0.0;
  int rational = 0;
  if (pc->kind == 'n') {
    if (!pc->knots) return -1;
    std::copy(pc->knots, pc->knots + m, U.begin());
    rational = pc->rational > 0;
    if (pc->trim_flag == 1) {
      r0 = pc->extents[0];
      r1 = pc->extents[1];
    } else {
      r0 = U[0];
      r1 = U[m - 1];
    }
  } else if (pc->kind == 's' || pc->kind == 'z') {
    util_uniform_knots(p, m, U.data());
    r0 = 0.0;
    r1 = n - p;
  } else {
    return -1;
  }
  std::vector<double> P(3 * n), W(n);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) P[3 * i + c] = pc->points[4 * i + c];
    W[i] = pc->points[4 * i + 3];
  }
  const double delta = options.knot_tolerance * (U[m - 1] - U[0]);
  const bool forced = options.force_continuity == 1 && p >= 2;
  const double floor2 = std::min(delta * tol, 1e-6);
  const double L = r1 - r0;
  if (!(L > 0.0) || !(delta > 0.0)) return -1;

  std::vector<double> cnt{0.0}, par{r0};
  std::vector<int> flg{0};
  int run_start = 0;  // entry where the current run began
  // The first span starts at U[0], which equals U[p - 1] on a clamped curve. For degree 3 and
  // knots 0 0 0 1 1 1 2 2 2, i = 3 gives 0 to 1, i = 4 and 5 are empty and i = 6 gives 1 to 2.
  for (int i = p; i <= n - 1; ++i) {
    const int k0 = (i == p) ? 0 : i - 1;
    const double s = U[k0], e = U[i];
    if (!(e - s > delta)) continue;
    // A touching span may meet the range in a single point; it then has h = 0 and adds four
    // entries but no chords.
    if (options.touching_spans ? !(r0 <= e && s <= r1) : !(e > r0 + delta && s + delta < r1))
      continue;
    const double a = std::max(s, r0), b = std::min(e, r1);
    const double h = (b - a) / 4.0;
    double steps[5];
    for (int j = 0; j < 5; ++j)
      if (chord_step(P, W, n, p, U, rational, a + j * h, tol, floor2, L, options.slow_speed_ok,
                     &steps[j]) != 0)
        return -1;
    const int span_start = static_cast<int>(cnt.size()) - 1;
    const double c0 = cnt.back();
    double sum = 0.0;
    for (int j = 1; j <= 4; ++j) {
      // Quarter length over the mean of its two end steps: h = 0.25 with steps 0.1 and 0.15 adds 2
      // chords.
      sum += 2.0 * h / (steps[j - 1] + steps[j]);
      cnt.push_back(c0 + sum);
      par.push_back(j == 4 ? b : a + j * h);
      flg.push_back(1);
    }
    // A run also ends where the range does, so a trimmed curve closes its last run.
    const bool multiple = (i + 1 >= m) || (U[i + 1] - U[i] < delta);
    const bool end_of_range = b >= r1 - delta;
    // A forced curve of degree 2 or more never enters here, so its counts are not rounded to a
    // whole number.
    if (((multiple || end_of_range) && !forced) || p < 2) {
      const int lastk = static_cast<int>(cnt.size()) - 1;
      const double c = cnt[lastk], g = c - cnt[span_start], cb = cnt[run_start];
      // One percent of the span's count is forgiven before rounding up: c = 4.005 with g = 4 gives
      // 4, not 5.
      const double whole = std::ceil(c - 0.01 * g);
      // With cb = 2, c = 4.5 and whole = 5, f is 1.2 and an entry of 3 becomes 3.2. A run without
      // chords is skipped, as it would divide by zero.
      if (c - cb > 0.0) {
        const double f = (whole - cb) / (c - cb);
        for (int k = run_start + 1; k <= lastk; ++k) cnt[k] = cb + (cnt[k] - cb) * f;
      }
      cnt[lastk] = whole;
      flg[lastk] = 0;
      run_start = lastk;
    }
  }
  *counts = std::move(cnt);
  *params = std::move(par);
  *flags = std::move(flg);
  *last = static_cast<int>(counts->size()) - 1;
  return 0;
}

int counts_to_parameters(int last, const double* counts, const double* params, int m,
                         double* out) {
  if (!counts || !params || !out || m < 1 || last < 0) return -1;
  out[0] = params[0];
  out[m] = params[last];
  // The counts must not fall from entry to entry, since pos only moves forward. Counts 0, 1.6, 3.2
  // at parameters 0, 1, 2 give 1 + 0.25 = 1.25 for i = 2.
  int pos = 0;
  for (int i = 1; i < m; ++i) {
    while (pos + 1 <= last && counts[pos + 1] < i) ++pos;
    if (pos + 1 > last) {
      out[i] = params[last];
      continue;
    }
    const double dc = counts[pos + 1] - counts[pos];
    const double f = dc > 0.0 ? (i - counts[pos]) / dc : 0.0;
    out[i] = params[pos] + f * (params[pos + 1] - params[pos]);
  }
  return 0;
}

int project_points_to_plane(double* points, int count, const double sweep[3], const double O[3],
                            const double X[3], const double Y[3]) {
  if (!points || !sweep || !O || !X || !Y || count < 0) return -1;
  double N[3];
  if (vec_unit_cross(X, Y, N, 0.001) != 0) {
    progress_error("Error in linear sweep - plane is not defined\n");
    return -1;
  }
  // The sweep is not normalised, so a very short vector counts as parallel even when it is square
  // to the plane.
  const double nd = vec_dot(N, sweep);
  if (std::fabs(nd) < 0.001) {
    progress_error("Error in linear sweep - sweep vector is parallel to plane\n");
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    double* q = points + 3 * i;
    double rel[3];
    vec_sub(q, O, rel);
    // Solves N . (q + t sweep - O) = 0; a negative t moves the point back along the sweep. A point
    // at height 2, a plane at height 5 and sweep (0, 0, 2) give t = 1.5.
    const double t = -vec_dot(N, rel) / nd;
    for (int c = 0; c < 3; ++c) q[c] += t * sweep[c];
  }
  return 0;
}

int pcurve_to_limit_plane_uv_pcurve(const gco::pcurve* pc, const double sweep[3],
                                    const double O[3], const double X[3], const double Y[3],
                                    gco::pcurve** out) {
  if (!pc || !sweep || !O || !X || !Y || !out || pc->npoints < 1 || !pc->points || !pc->knots)
    return -1;
  const int n = pc->npoints;
  try {
    std::vector<double> xyz(3 * n), pts(4 * n);
    for (int i = 0; i < n; ++i) vec_add(pc->points + 4 * i, pc->origin, &xyz[3 * i]);
    // A parallel projection is affine, so moving the control points and keeping weights and knots
    // moves the whole curve exactly.
    if (project_points_to_plane(xyz.data(), n, sweep, O, X, Y) != 0) return -1;
    for (int i = 0; i < n; ++i) {
      double rel[3];
      vec_sub(&xyz[3 * i], O, rel);
      // X and Y must be unit vectors at right angles for these dot products to be true plane
      // coordinates.
      pts[4 * i] = vec_dot(rel, X);
      pts[4 * i + 1] = vec_dot(rel, Y);
      pts[4 * i + 2] = 0.0;
      pts[4 * i + 3] = pc->points[4 * i + 3];
    }
    const double origin[3] = {0.0, 0.0, 0.0};
    gco::pcurve* uv = create_pcurve(702, pc->degree, n, pts.data(), pc->knots, origin,
                                    pc->trim_flag, pc->extents, pc->uniform, pc->rational,
                                    pc->closed, pc->iges_type, pc->planar);
    if (!uv) return -1;
    *out = uv;
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}
