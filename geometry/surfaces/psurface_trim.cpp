/*
 * Cuts a control net to part of its range by working on copies and changing the record only after
 * the cuts have succeeded. trim_dir copies knots, points and weights, splits at a and then at b,
 * moves the knots to start at 0 and lays the rows out again in the record's own storage. The two
 * net_insert_knot functions are thin entries to net_insert, which copies the lines of either
 * direction into separate arrays so that one insertion loop serves both.
 */
#include "geometry/surfaces/psurface_trim.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_trim.h"

namespace {

// Boehm insertion on `nlines` lines of n points each; point k of line l lies at
// net[3 * (l * lstride + k * pstride)] (weights likewise without the factor 3). The result
// is written back with n + times points per line in the same layout of the grown net.
int net_insert(double* net, int n, int nlines, int dir, int degree, double* knots, int rational,
               double* weights, double u, int times) {
  const int p = degree;
  // Every test comes before the first write, which is what leaves the caller's arrays unchanged on
  // -1.
  if (!net || !knots || (rational && !weights) || p < 1 || n < p + 1 || nlines < 1 || times < 1)
    return -1;
  const int m = n + p - 1;
  const double range = knots[m - 1] - knots[0];
  const double tol = 1e-7 * range;
  // Lines as separate homogeneous arrays of 4 doubles per point.
  const int ncols = dir == 1 ? n : nlines;
  std::vector<std::vector<double>> L(nlines);
  for (int l = 0; l < nlines; ++l) {
    L[l].resize(4 * (n + times));
    for (int k = 0; k < n; ++k) {
      // For dir 1 a line is a row and its points are neighbours; for dir 2 it is a column and its
      // points lie a row length apart.
      const int idx = dir == 1 ? l * ncols + k : k * ncols + l;
      // Blending is linear only in homogeneous coordinates, so rational points are multiplied by
      // their weight first: x = 2 with weight 0.5 is held as 1 and 0.5.
      const double w = rational ? weights[idx] : 1.0;
      for (int c = 0; c < 3; ++c) L[l][4 * k + c] = net[3 * idx + c] * (rational ? w : 1.0);
      L[l][4 * k + 3] = w;
    }
  }
  // Span by bisection over stored indices p - 1 .. n - 1: s[k - 1] < u <= s[k].
  int lo = p - 1, hi = n - 1;
  // A u equal to an existing knot goes in front of its copies. With degree 2, 4 points and knots 0
  // 0 1 2 2, both u = 0.5 and u = 1 give index 2, while u = 1.5 gives index 3.
  if (u <= knots[lo]) {
    hi = lo;
  } else if (u > knots[hi]) {
    lo = hi;
  } else {
    while (hi - lo > 1) {
      const int mid = (lo + hi) / 2;
      if (knots[mid] < u) lo = mid; else hi = mid;
    }
  }
  const int ks = hi;  // stored index the new knot takes
  std::vector<double> K(knots, knots + m);
  int cur = n;
  for (int j = 0; j < times; ++j) {
    // Full-vector view: U[i] = K[i - 1] clamped at both ends.
    auto U = [&](int i) {
      // The insertion formula counts one more knot at each end than is stored; repeating the end
      // values supplies them, so 0 0 1 2 2 reads as 0 0 0 1 2 2 2.
      const int sz = static_cast<int>(K.size());
      if (i <= 0) return K[0];
      if (i > sz) return K[sz - 1];
      return K[i - 1];
    };
    // The span index holds for every repeat, because each new copy of u goes in at ks and the knot
    // before it stays below u.
    const int kf = ks;  // full-vector span: U[kf] < u <= U[kf + 1]
    for (int l = 0; l < nlines; ++l) {
      std::vector<double>& P = L[l];
      // Shift the points after the span up by one.
      for (int i = cur; i > kf; --i)
        for (int c = 0; c < 4; ++c) P[4 * i + c] = P[4 * (i - 1) + c];
      // Running downward keeps point i - 1 at its old value until point i has used it. For u = 0.5
      // in the knots 0 0 1 2 2, i = 2 gets alpha 0.25 and i = 1 gets 0.5. Each repeat starts one
      // index higher, since alpha at the skipped index would be 1.
      for (int i = kf; i >= kf - p + 1 + j && i >= 1; --i) {
        const double ui = U(i), uip = U(i + p);
        double alpha = 1.0;
        // A knot gap under the tolerance keeps alpha at 1, which leaves the point as it is and
        // avoids dividing by almost nothing.
        if (uip - ui >= tol && uip - ui > 0.0) alpha = (u - ui) / (uip - ui);  // else kept
        for (int c = 0; c < 4; ++c)
          P[4 * i + c] = alpha * P[4 * i + c] + (1.0 - alpha) * P[4 * (i - 1) + c];
      }
    }
    // The knot goes in only after all lines are done, because U reads K while they are blended.
    K.insert(K.begin() + ks, u);
    ++cur;
  }
  // Write back in the grown layout.
  const int nn = n + times;
  // In dir 1 the rows get longer and nearly every point changes place; writing from the copies in
  // L means no point is overwritten before it is read.
  const int ncols_new = dir == 1 ? nn : nlines;
  for (int l = 0; l < nlines; ++l)
    for (int k = 0; k < nn; ++k) {
      const int idx = dir == 1 ? l * ncols_new + k : k * ncols_new + l;
      const double w = L[l][4 * k + 3];
      for (int c = 0; c < 3; ++c) net[3 * idx + c] = rational ? L[l][4 * k + c] / w : L[l][4 * k + c];
      if (rational) weights[idx] = w;
    }
  for (int i = 0; i < static_cast<int>(K.size()); ++i) knots[i] = K[i];
  return 0;
}

int trim_dir(gco::psurface* s, int dir, double a, double b) {
  if (!s || !s->rows || (s->kind != 'n' && s->kind != 's' && s->kind != 'z')) return -1;
  const int pu = s->degree_u, pv = s->degree_v, nc = s->ncols, nr = s->nrows;
  if (pu < 1 || pv < 1 || nc < pu + 1 || nr < pv + 1) return -1;
  if (s->kind == 'n' && (!s->uknots || !s->vknots)) return -1;
  const int p = dir == 1 ? pu : pv, n = dir == 1 ? nc : nr, m = n + p - 1;
  std::vector<double> K(m);
  if (s->kind == 'n')
    for (int i = 0; i < m; ++i) K[i] = (dir == 1 ? s->uknots : s->vknots)[i];
  else
    util_uniform_knots(p, m, K.data());
  const double first = K[0], last = K[m - 1], tol = 1e-7 * (last - first);
  // For a range of 4, tol is 4e-7 and the narrowest accepted trim is 4e-4. The negated test also
  // refuses NaN limits.
  if (!(b >= a + 1000.0 * tol)) return -1;
  if (std::fabs(a - first) < 0.1 * tol && std::fabs(b - last) < 0.1 * tol) return 0;
  const int rational = s->rational > 0 ? 1 : 0;
  std::vector<double> net(3 * nc * nr), w(nc * nr);
  for (int r = 0; r < nr; ++r)
    for (int c = 0; c < nc; ++c) {
      const double* P = s->rows[r] + 4 * c;
      for (int k = 0; k < 3; ++k) net[3 * (r * nc + c) + k] = P[k];
      w[r * nc + c] = P[3];
    }
  int n1 = nc, n2 = nr;
  auto split = [&](double x, int side) {
    return dir == 1 ? net_split_dir1(net.data(), &n1, n2, p, K.data(), rational, w.data(), x, side)
                    : net_split_dir2(net.data(), n1, &n2, p, K.data(), rational, w.data(), x, side);
  };
  // A limit within tol of its end needs no cut. The cut at b works on the net, size and knots that
  // the cut at a left behind.
  if ((std::fabs(a - first) > tol && split(a, 2) != 0) ||
      (std::fabs(b - last) > tol && split(b, 1) != 0)) {
    progress_error("Error in parametric trimming of surface\n");
    return -1;
  }
  const int nn = dir == 1 ? n1 : n2, mm = nn + p - 1;
  const double k0 = K[0];
  for (int i = 0; i < mm; ++i) K[i] -= k0;
  // A Bspline or Bezier keeps its kind only when the cut knots are its uniform ones.
  bool to_nurbs = false;
  // The uniform knots 0 to 4 cut to 0.5..3.5 start 0, 0.5, 1.5, which the uniform rule cannot
  // give, so such a record needs explicit knots.
  if (s->kind != 'n') {
    std::vector<double> uni(mm);
    util_uniform_knots(p, mm, uni.data());
    for (int i = 0; i < mm; ++i)
      if (std::fabs(uni[i] - K[i]) > tol) to_nurbs = true;
  }
  double* newk = new double[mm];
  for (int i = 0; i < mm; ++i) newk[i] = K[i];
  double* otherk = nullptr;
  // Kind 'n' reads stored knots in both directions, so the direction that was not cut gets its
  // uniform knots written out too.
  if (to_nurbs) {
    const int po = dir == 1 ? pv : pu, no = dir == 1 ? nr : nc, mo = no + po - 1;
    otherk = new double[mo];
    util_uniform_knots(po, mo, otherk);
  }
  // Commit: rows keep their storage, re-laid at the new row length.
  if (s->cache) free_psurface_iso_cache(&s->cache);
  // Rows are laid one after another from rows[0], so the record's rows must share a single block.
  double* block = s->rows[0];
  for (int r = 0; r < n2; ++r) {
    s->rows[r] = block + 4 * n1 * r;
    for (int c = 0; c < n1; ++c) {
      double* P = s->rows[r] + 4 * c;
      for (int k = 0; k < 3; ++k) P[k] = net[3 * (r * n1 + c) + k];
      P[3] = rational ? w[r * n1 + c] : 1.0;
    }
  }
  // The pointers left over would still point into the block at the old row places, so they are
  // cleared.
  for (int r = n2; r < nr; ++r) s->rows[r] = nullptr;
  s->ncols = static_cast<int16_t>(n1);
  s->nrows = static_cast<int16_t>(n2);
  double*& mine = dir == 1 ? s->uknots : s->vknots;
  if (s->kind == 'n' || to_nurbs) {
    delete[] mine;
    mine = newk;
  } else {
    delete[] newk;
  }
  if (to_nurbs) {
    double*& other = dir == 1 ? s->vknots : s->uknots;
    delete[] other;
    other = otherk;
    s->kind = 'n';
    s->uniform_u = s->uniform_v = 0;
  }
  if (dir == 1) s->uclosed = 0; else s->vclosed = 0;
  s->closure_cache = 0;
  return 0;
}

}  // namespace

int trim_psurface_u(gco::psurface* s, double a, double b) { return trim_dir(s, 1, a, b); }
int trim_psurface_v(gco::psurface* s, double a, double b) { return trim_dir(s, 2, a, b); }

int net_insert_knot_dir1(double* net, int* ncols, int nrows, int degree, double* knots,
                         int rational, double* weights, double u, int times) {
  // The count grows only after a successful insertion, so on failure it still agrees with the net.
  if (!ncols) return -1;
  if (net_insert(net, *ncols, nrows, 1, degree, knots, rational, weights, u, times) != 0) return -1;
  *ncols += times;
  return 0;
}

int net_insert_knot_dir2(double* net, int ncols, int* nrows, int degree, double* knots,
                         int rational, double* weights, double u, int times) {
  if (!nrows) return -1;
  if (net_insert(net, *nrows, ncols, 2, degree, knots, rational, weights, u, times) != 0) return -1;
  *nrows += times;
  return 0;
}
