/*
 * Thins B-spline knot vectors while holding the control points within a tolerance. One in-place
 * kernel takes a single knot value off a single curve; the counting, fixed-count and exact-value
 * routines wrap it, locating the knot and passing on the shrinking point count. For a net, the
 * rows are measured first, the smallest count per knot is then removed from all of them, and the
 * result is transposed so that the columns go through the same steps. The curve routines give the
 * kernel scratch copies and write the caller's points and knots only after the work has succeeded.
 */
#include "geometry/curves/knot_removal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <vector>

#include "framework/run_log.h"

namespace {

// Knots closer than this share of the range are one value.
constexpr double kKnotFraction = 1e-7;

double hdist(const double* a, const double* b, int rational) {
  double s = 0.0;
  for (int i = 0; i < (rational ? 4 : 3); ++i) s += (a[i] - b[i]) * (a[i] - b[i]);
  return std::sqrt(s);
}

// Last index and multiplicity of knot value u in U (m values); -1 when absent.
int knot_last_index(const double* U, int m, double u, double eps, int* mult) {
  // The knots must be sorted: the matches then form one run ending at last, and the removal kernel
  // derives its index range from that end and the multiplicity.
  int last = -1, s = 0;
  for (int k = 0; k < m; ++k)
    if (std::fabs(U[k] - u) <= eps) {
      last = k;
      ++s;
    }
  *mult = s;
  return last;
}

// Removes knot U[r] (multiplicity s) up to num times (Tiller, The NURBS Book A5.8), in
// place on P (n points of 4) and U (n + p + 1 values); tol < 0 skips the test. Returns
// the number removed; n drops by it.
int remove_curve_knot(double* P, int* n_points, int p, double* U, int r, int s, int num,
                      double tol, int rational, std::vector<double>& temp) {
  const int n = *n_points - 1;
  const int m = n + p + 1;
  const int ord = p + 1;
  // Middle of the affected points, where the gap is closed at the end. With p = 3, r = 4, s = 1
  // the affected points are 1 to 3 and fout is 2.
  const int fout = (2 * r - s - p) / 2;
  int last = r - s;
  int first = r - p;
  const double u = U[r];
  // Each round widens the window by one point on both sides, so scratch for 2p + 3 points covers a
  // multiplicity up to p + 1.
  temp.assign(4 * (2 * p + 1 + 2), 0.0);
  auto T = [&](int k) { return &temp[4 * k]; };
  auto Q = [&](int k) { return &P[4 * k]; };
  int t = 0;
  for (t = 0; t < num; ++t) {
    const int off = first - 1;
    for (int c = 0; c < 4; ++c) {
      // The points just outside the window do not change; they seed the two recurrences that solve
      // inwards from the left and the right.
      T(0)[c] = Q(off)[c];
      T(last + 1 - off)[c] = Q(last + 1)[c];
    }
    int i = first, j = last, ii = 1, jj = last - off;
    bool ok = true;
    // The stop depends on t because earlier rounds have already made t points in the middle
    // superfluous.
    while (j - i > t) {
      const double di = U[i + ord + t] - U[i];
      const double dj = U[j + ord] - U[j - t];
      const double alfi = (u - U[i]) / di;
      const double alfj = (u - U[j - t]) / dj;
      // Tested before the divisions below: a zero span, alfi = 0 or alfj = 1 would divide by zero,
      // so the knot counts as not removable.
      if (di == 0.0 || dj == 0.0 || alfi == 0.0 || alfj == 1.0) {
        ok = false;
        break;
      }
      for (int c = 0; c < 4; ++c) {
        T(ii)[c] = (Q(i)[c] - (1.0 - alfi) * T(ii - 1)[c]) / alfi;
        T(jj)[c] = (Q(j)[c] - alfj * T(jj + 1)[c]) / (1.0 - alfj);
      }
      ++i, ++ii, --j, --jj;
    }
    if (ok && tol >= 0.0) {
      // The two sides have crossed and both computed the same point, so the removal is valid if
      // the two results agree within tol.
      if (j - i < t) {
        ok = hdist(T(ii - 1), T(jj + 1), rational) <= tol;
      } else {
        // One old point is left between the sides. It must lie within tol of the blend of its new
        // neighbours; in the p = 3, r = 4, s = 1 case that is point 2 against points 1 and 3.
        const double di = U[i + ord + t] - U[i];
        const double alfi = di != 0.0 ? (u - U[i]) / di : 0.0;
        double blend[4];
        for (int c = 0; c < 4; ++c) blend[c] = alfi * T(ii + t + 1)[c] + (1.0 - alfi) * T(ii - 1)[c];
        ok = di != 0.0 && hdist(Q(i), blend, rational) <= tol;
      }
    }
    // Nothing of this round has reached P yet, so P still holds the result of the t rounds that
    // passed.
    if (!ok) break;
    i = first;
    j = last;
    while (j - i > t) {
      for (int c = 0; c < 4; ++c) {
        Q(i)[c] = T(i - off)[c];
        Q(j)[c] = T(j - off)[c];
      }
      ++i, --j;
    }
    // Removing one occurrence lowers the multiplicity, so the next one influences one more point
    // at each end.
    --first;
    ++last;
  }
  if (t == 0) return 0;
  // Closes the knot gap over the last t copies of u. The points are handled separately below,
  // because the rounds above only overwrote them and dropped none.
  for (int k = r + 1; k <= m; ++k) U[k - t] = U[k];
  // Widens the dropped range around fout, right and left in turn, until it holds t points: t = 3
  // drops fout - 1 to fout + 1. The points after i then slide down to j.
  int j = fout, i = fout;
  for (int k = 1; k < t; ++k) {
    if (k % 2 == 1)
      ++i;
    else
      --j;
  }
  for (int k = i + 1; k <= n; ++k, ++j)
    for (int c = 0; c < 4; ++c) Q(j)[c] = Q(k)[c];
  *n_points -= t;
  return t;
}

// The tolerance scales with the range: knots from 0 to 10 give 1e-6.
double knot_eps(const double* U, int m) { return kKnotFraction * std::fabs(U[m - 1] - U[0]); }

// Distinct values of a full knot vector (groups within eps of their first value).
std::vector<double> distinct_of(const double* U, int m, double eps) {
  std::vector<double> d;
  for (int k = 0; k < m; ++k)
    if (d.empty() || U[k] - d.back() > eps) d.push_back(U[k]);
  return d;
}

int alloc_error() {
  progress_error("Memory allocation error\n");
  return -1;
}

}  // namespace

int count_removable_knots(const double* points, int npoints, int degree, int rational,
                          int ndistinct, const double* knots, int nknots, double tol,
                          int* counts) {
  // Cleared before the checks, so that rejected input still leaves defined counts.
  for (int j = 0; j < ndistinct; ++j) counts[j] = 0;
  if (degree < 1 || npoints < degree + 1 || nknots != npoints + degree + 1 ||
      nknots < 2 * degree + 3)
    return 0;
  try {
    std::vector<double> P(points, points + 4 * npoints);
    std::vector<double> U(knots, knots + nknots);
    std::vector<double> temp;
    const double eps = knot_eps(knots, nknots);
    const std::vector<double> values = distinct_of(knots, nknots, eps);
    const int nd = std::min<int>(ndistinct, (int)values.size());
    int n = npoints, total = 0;
    for (int j = 1; j + 1 < nd; ++j) {
      int s = 0;
      // The search covers only n + degree + 1 values, because earlier removals shortened U and
      // left stale entries behind that length.
      const int r = knot_last_index(U.data(), n + degree + 1, values[j], eps, &s);
      if (r < 0) continue;
      // Each knot is judged on the curve already thinned at the knots before it, so a count
      // depends on the removals to its left.
      counts[j] = remove_curve_knot(P.data(), &n, degree, U.data(), r, s, std::min(s, degree),
                                    tol, rational, temp);
      total += counts[j];
    }
    return total;
  } catch (const std::bad_alloc&) {
    return alloc_error();
  }
}

int remove_knots_by_count(double* points, int* npoints, int degree, const int* mults,
                          const double* distinct, int ndistinct, const double* knots,
                          int nknots, const int* counts, int* out_mults, double* out_knots,
                          int* out_nknots) {
  // Rejects impossible counts before any work. The end knots are left out, as no loop here removes
  // them.
  for (int j = 1; j + 1 < ndistinct; ++j)
    if (counts[j] < 0 || counts[j] > mults[j] || counts[j] > degree) return -1;
  try {
    std::vector<double> temp;
    std::vector<double> P(points, points + 4 * *npoints);
    std::vector<double> U(knots, knots + nknots);
    const double eps = knot_eps(knots, nknots);
    int n = *npoints;
    std::vector<int> mu(mults, mults + ndistinct);
    for (int j = 1; j + 1 < ndistinct; ++j) {
      if (counts[j] == 0) continue;
      int s = 0;
      // The multiplicity is measured again in the current vector, since mults comes from the
      // caller and may not match it.
      const int r = knot_last_index(U.data(), n + degree + 1, distinct[j], eps, &s);
      if (r < 0 || s < counts[j]) return -1;
      // A negative tol turns the distance test off, but the kernel can still stop early on a zero
      // span; a partial removal is then reported as a failure.
      const int done = remove_curve_knot(P.data(), &n, degree, U.data(), r, s, counts[j], -1.0,
                                         0, temp);
      if (done != counts[j]) return -1;
      mu[j] -= done;
    }
    for (int k = 0; k < 4 * n; ++k) points[k] = P[k];
    *npoints = n;
    for (int j = 0; j < ndistinct; ++j) out_mults[j] = mu[j];
    for (int k = 0; k < n + degree + 1; ++k) out_knots[k] = U[k];
    *out_nknots = n + degree + 1;
    return 0;
  } catch (const std::bad_alloc&) {
    return alloc_error();
  }
}

int remove_curve_knots(double* points, int* npoints, int degree, int rational, double* knots,
                       int* nknots, double tol) {
  if (!points || !npoints || !knots || !nknots) return 0;
  const int p = degree;
  // Written as !(tol >= 0.0) so that a NaN tolerance is refused as well as a negative one.
  if (p < 1 || !(tol >= 0.0) || *npoints < p + 1 || *nknots != *npoints + p + 1) return 0;
  // The full vector has p + 1 knots at each end, so fewer than p + 2 points leave no interior
  // knot.
  if (*nknots - p - 2 < p + 1) return 0;
  try {
    std::vector<double> P(points, points + 4 * *npoints);
    std::vector<double> U(knots, knots + *nknots);
    std::vector<double> temp;
    int n = *npoints, total = 0;
    int k = p + 1;
    while (k <= n - 1) {  // n + p + 1 knots: the interior ones end at index n - 1
      const double u = U[k];
      int r = k;
      while (r + 1 <= n - 1 && U[r + 1] == u) ++r;
      // Runs are formed by exact equality, unlike the eps grouping used for counting: two nearly
      // equal knots are treated as separate values.
      const int s = r - k + 1;
      // A run that reaches an end knot's value belongs to the clamped end.
      if (u == U[p] || u == U[n]) {
        k = r + 1;
        continue;
      }
      const int t = remove_curve_knot(P.data(), &n, p, U.data(), r, s, std::min(s, p + 1), tol,
                                      rational, temp);
      total += t;
      // The t removed knots pulled the rest down, so the next run starts t places earlier. A run
      // at 4 and 5 that loses one knot continues at 5, not 6.
      k = r + 1 - t;
    }
    if (total > 0) {
      std::copy(P.begin(), P.begin() + 4 * n, points);
      std::copy(U.begin(), U.begin() + n + p + 1, knots);
      *npoints = n;
      *nknots = n + p + 1;
    }
    return total;
  } catch (const std::bad_alloc&) {
    return alloc_error();
  }
}

namespace {

// One pass over lines (each npts points of 4, homogeneous): counts, minimum, removal.
// Returns 1 when knots were removed, 0 when not, -1 on no memory.
int thin_lines(std::vector<std::vector<double>>& lines, int* npts, int degree, int rational,
               double* knots, int* nknots, int* mults, const double* distinct, int ndistinct,
               double tol) {
  if (ndistinct < 3 || lines.empty()) return 0;
  // Starts at the largest count allowed and is lowered by each line: rows that could lose 2, 1 and
  // 3 copies of a knot lose 1 each, because they share one knot vector.
  std::vector<int> counts(ndistinct), minimum(ndistinct, degree);
  minimum[0] = minimum[ndistinct - 1] = 0;
  for (auto& line : lines) {
    if (count_removable_knots(line.data(), *npts, degree, rational, ndistinct, knots, *nknots,
                              tol, counts.data()) < 0)
      return -1;
    for (int j = 1; j + 1 < ndistinct; ++j) minimum[j] = std::min(minimum[j], counts[j]);
  }
  bool any = false;
  for (int j = 1; j + 1 < ndistinct; ++j) any = any || minimum[j] > 0;
  if (!any) return 0;
  std::vector<int> new_mults(ndistinct);
  std::vector<double> new_knots(*nknots);
  int new_n = 0, new_m = 0;
  std::vector<std::vector<double>> work = lines;  // committed only when every line is done
  for (auto& line : work) {
    int n = *npts;
    // Every line starts from the same knots, multiplicities and counts, so the new vectors come
    // out alike and those of the last line serve for all.
    if (remove_knots_by_count(line.data(), &n, degree, mults, distinct, ndistinct, knots,
                              *nknots, minimum.data(), new_mults.data(), new_knots.data(),
                              &new_m) != 0)
      return -1;
    new_n = n;
  }
  lines.swap(work);
  *npts = new_n;
  *nknots = new_m;
  for (int k = 0; k < new_m; ++k) knots[k] = new_knots[k];
  for (int j = 0; j < ndistinct; ++j) mults[j] = new_mults[j];
  return 1;
}

void to_line_point(const double* p, int rational, double* h) {
  // For a net that is not rational the stored fourth value is ignored and 1 is used.
  const double w = rational ? p[3] : 1.0;
  h[0] = p[0] * w, h[1] = p[1] * w, h[2] = p[2] * w, h[3] = w;
}

void from_line_point(const double* h, int rational, double* p) {
  const double w = h[3];
  // A zero weight cannot be divided out, so such a point keeps its homogeneous coordinates.
  const double f = (rational && w != 0.0) ? 1.0 / w : 1.0;
  p[0] = h[0] * f, p[1] = h[1] * f, p[2] = h[2] * f, p[3] = w;
}

}  // namespace

int remove_surface_knots(double** rows, int* nrows, int* ncols, int degree_u, int degree_v,
                         int rational, double* uknots, int* nuknots, double* vknots,
                         int* nvknots, int* umults, const double* udistinct, int nudistinct,
                         int* vmults, const double* vdistinct, int nvdistinct, double tol) {
  // Each direction gets half of the tolerance, since the v pass starts from points the u pass may
  // already have moved.
  const double t = tol / 2.0;
  const int nr0 = *nrows, nc0 = *ncols;
  try {
    // Work on homogeneous copies, rows first; the caller's arrays change only at the end.
    std::vector<std::vector<double>> lines(nr0, std::vector<double>(4 * nc0));
    for (int i = 0; i < nr0; ++i)
      for (int j = 0; j < nc0; ++j) to_line_point(&rows[i][4 * j], rational, &lines[i][4 * j]);
    int nc = nc0, nr = nr0;
    const int ru = thin_lines(lines, &nc, degree_u, rational, uknots, nuknots, umults,
                              udistinct, nudistinct, t);
    if (ru < 0) return -1;
    if (ru > 0) *ncols = nc;
    // Transposes the net so that the same line routine can serve v. The new column count nc is
    // used, as the u pass may have shortened the rows.
    std::vector<std::vector<double>> cols(nc, std::vector<double>(4 * nr));
    for (int j = 0; j < nc; ++j)
      for (int i = 0; i < nr; ++i)
        for (int c = 0; c < 4; ++c) cols[j][4 * i + c] = lines[i][4 * j + c];
    const int rv = thin_lines(cols, &nr, degree_v, rational, vknots, nvknots, vmults,
                              vdistinct, nvdistinct, t);
    // The row pointers stay as they are: the reduced net fills the first nc points of the first nr
    // rows.
    if (rv > 0) *nrows = nr;
    // After a failed v pass the u reduction is still written back: sizes and knots say so.
    if (ru > 0 || rv > 0)
      for (int i = 0; i < nr; ++i)
        for (int j = 0; j < nc; ++j) from_line_point(&cols[j][4 * i], rational, &rows[i][4 * j]);
    return rv < 0 ? -1 : 0;
  } catch (const std::bad_alloc&) {
    return alloc_error();
  }
}
