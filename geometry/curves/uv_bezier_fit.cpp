/*
 * Carries a run of samples from parameters to a fitted B-spline, each function's output being
 * input for a later one, with no state kept between calls. Chord-height parameters come first and
 * have to be scaled to 0..1 before the Bezier fit. That fit and the parameter correction can
 * alternate, since each takes what the other produces. The Bezier is then cut where its terms
 * above the cubic grow too large, the cuts are adjusted to the samples, and they are expanded into
 * knots for the final least-squares solve. Fixed three-element buffers limit most steps to dim 3.
 */
#include "geometry/curves/uv_bezier_fit.h"

#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/bezier_fit.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dist_between(const double* a, const double* b, int dim) {
  double s = 0.0;
  for (int c = 0; c < dim; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
  return std::sqrt(s);
}

// Point and first derivative of a Bezier of m points at t (de Casteljau).
void bezier_point_deriv(const double* ctrl, int m, int dim, double t, double* pt, double* d) {
  // The copy is blended in place. Going up in i is required, because point i + 1 must still hold
  // its value from the level before.
  std::vector<double> w(ctrl, ctrl + (size_t)m * dim);
  const int p = m - 1;
  for (int c = 0; c < dim; ++c) d[c] = 0.0;
  for (int level = p; level >= 1; --level) {
    // With two points left, their difference times the degree is the derivative, so it must be
    // taken before the last blend overwrites w[0]. A single point (p = 0) never enters the loop
    // and keeps the zero derivative.
    if (level == 1)
      for (int c = 0; c < dim; ++c) d[c] = p * (w[dim + c] - w[c]);
    for (int i = 0; i < level; ++i)
      for (int c = 0; c < dim; ++c)
        w[(size_t)i * dim + c] = (1.0 - t) * w[(size_t)i * dim + c] + t * w[(size_t)(i + 1) * dim + c];
  }
  for (int c = 0; c < dim; ++c) pt[c] = w[c];
}

// Euclidean length of the terms of degree 4 and above at offset s.
double above_cubic(const double* coef, int p, int dim, double s) {
  double e[3] = {0.0, 0.0, 0.0};
  // Starts at s^3 because the loop multiplies before use, so q = 4 sees s^4. For p below 4 the
  // result is 0.
  double sq = s * s * s;
  for (int q = 4; q <= p; ++q) {
    sq *= s;
    for (int c = 0; c < dim; ++c) e[c] += coef[(size_t)q * dim + c] * sq;
  }
  return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
}

// Re-expands power coefficients about the offset s (Taylor shift), in place; work holds
// (p + 1) dim doubles.
void taylor_shift(double* coef, double* work, int p, int dim, double s) {
  for (int i = 0; i < (p + 1) * dim; ++i) work[i] = 0.0;
  for (int q = 0; q <= p; ++q) {
    double binom = 1.0;  // C(r, q), r from q up
    double sp = 1.0;     // s^(r - q)
    for (int r = q; r <= p; ++r) {
      for (int c = 0; c < dim; ++c) work[(size_t)q * dim + c] += binom * coef[(size_t)r * dim + c] * sp;
      // Steps C(r, q) to C(r + 1, q) without factorials: for q = 1 it runs 1, 1 * 2 / 1 = 2, 2 * 3
      // / 2 = 3.
      binom = binom * (r + 1) / (r + 1 - q);
      sp *= s;
    }
  }
  for (int i = 0; i < (p + 1) * dim; ++i) coef[i] = work[i];
}

// Closes the gap at i and lowers the caller's count, so a loop that removes must test index i
// again before moving on.
void remove_at(int* count, double* v, int i) {
  for (int k = i; k + 1 < *count; ++k) v[k] = v[k + 1];
  --*count;
}

}  // namespace

// Each step adds the chord length and the heights at both of its ends. For (0,0), (1,1), (2,0) the
// middle height is 1, giving 0, 1.414 + 2 = 3.414 and 6.828.
void chord_height_params(int n, const double* points, int dim, double* t) {
  if (n < 1) return;
  t[0] = 0.0;
  if (n == 1) return;
  double h_prev = 0.0;
  for (int i = 1; i <= n - 2; ++i) {
    const double* a = points + (size_t)(i - 1) * dim;
    const double* b = points + (size_t)i * dim;
    const double* c = points + (size_t)(i + 1) * dim;
    double d1[3] = {0, 0, 0}, d2[3] = {0, 0, 0};
    double d12 = 0.0, d22 = 0.0, d11 = 0.0;
    for (int k = 0; k < dim; ++k) {
      d1[k] = b[k] - a[k];
      d2[k] = c[k] - a[k];
      d12 += d1[k] * d2[k];
      d22 += d2[k] * d2[k];
      d11 += d1[k] * d1[k];
    }
    // Projects b onto the chord a to c. When a and c nearly coincide the division is avoided, and
    // with lambda 1 the height becomes the distance from b to c.
    const double lambda = d22 > 1e-11 ? d12 / d22 : 1.0;
    double h2 = 0.0;
    for (int k = 0; k < dim; ++k) h2 += (d1[k] - lambda * d2[k]) * (d1[k] - lambda * d2[k]);
    const double h = std::sqrt(h2);
    // An end sample has no height of its own, so the first step counts its neighbour's height
    // twice; the last step does the same with 2 * h_prev.
    const double w = i == 1 ? 2.0 : 1.0;
    t[i] = t[i - 1] + std::sqrt(d11) + w * h + h_prev;
    h_prev = h;
  }
  t[n - 1] = t[n - 2] +
             dist_between(points + (size_t)(n - 1) * dim, points + (size_t)(n - 2) * dim, dim) +
             2.0 * h_prev;
}

// Only the F inner control points are unknown. The normal equations use the interior samples
// alone, since the curve meets the two end samples exactly.
int fit_bezier_fixed_ends(const double* points, int n, const double* t, int dim, int m,
                          double* ctrl) {
  if (m <= 1 || n < 1 || dim < 1 || dim > 3) return -1;
  for (int c = 0; c < dim; ++c) {
    ctrl[c] = points[c];
    ctrl[(size_t)(m - 1) * dim + c] = points[(size_t)(n - 1) * dim + c];
  }
  if (m == 2) return 0;
  if (n < m) return -1;
  const int p = m - 1;
  const int F = m - 2;  // free points 1 .. m - 2
  std::vector<double> M((size_t)F * m), P((size_t)m * n), R((size_t)m * n);
  bernstein_power_table_ends(n, t, m, M.data(), P.data(), R.data());
  std::vector<double> A((size_t)F * (F + 1)), x((size_t)F), solved((size_t)F * dim);
  for (int c = 0; c < dim; ++c) {
    for (int r = 0; r < F; ++r) {
      const int j = r + 1;
      double rhs = 0.0;
      for (int l = 1; l <= n - 2; ++l)
        rhs += P[(size_t)j * n + l] * R[(size_t)(p - j) * n + l] * points[(size_t)l * dim + c];
      // The end control points are known, so their columns 0 and p move to the right side. For m =
      // 4, columns 1 and 2 stay in A and columns 0 and 3 go into rhs.
      rhs -= M[(size_t)r * m] * ctrl[c] + M[(size_t)r * m + p] * ctrl[(size_t)p * dim + c];
      for (int k = 0; k < F; ++k) A[(size_t)r * (F + 1) + k] = M[(size_t)r * m + k + 1];
      A[(size_t)r * (F + 1) + F] = rhs;
    }
    if (util_gauss_solve(A.data(), F, x.data()) < 0) return -1;
    for (int k = 0; k < F; ++k) solved[(size_t)k * dim + c] = x[k];
  }
  // Inner points are written only after every coordinate has been solved, so a failed solve leaves
  // them as they were.
  for (int k = 0; k < F; ++k)
    for (int c = 0; c < dim; ++c) ctrl[(size_t)(k + 1) * dim + c] = solved[(size_t)k * dim + c];
  return 0;
}

void correct_bezier_params(const double* ctrl, int m, int n, const double* points, int dim,
                           double* t, double* max_step, double* max_dist2) {
  *max_step = 0.0;
  *max_dist2 = 0.0;
  if (m < 2) return;
  for (int i = 0; i < n; ++i) {
    double pt[3], d[3];
    bezier_point_deriv(ctrl, m, dim, t[i], pt, d);
    double ed = 0.0, dd = 0.0, ee = 0.0;
    for (int c = 0; c < dim; ++c) {
      const double e = points[(size_t)i * dim + c] - pt[c];
      ed += e * d[c];
      dd += d[c] * d[c];
      ee += e * e;
    }
    if (ee > *max_dist2) *max_dist2 = ee;
    if (dd <= 0.0) continue;
    // First-order step: the error projected on the tangent, divided by the squared speed. The
    // curve's second derivative is left out.
    const double delta = ed / dd;
    const double tn = t[i] + delta;
    // A move that would reach or pass a neighbour is dropped whole, not shortened. The left
    // neighbour has already been updated in this pass and the right one has not, so strictly
    // increasing parameters stay so.
    if ((delta > 0.0 && i < n - 1 && tn < t[i + 1]) || (delta < 0.0 && i > 0 && tn > t[i - 1]))
      t[i] = tn;
    // Counts the wanted step even when the order test above refused it.
    if (delta > *max_step) *max_step = delta;
  }
}

// Positions are kept as whole hundredths in grid, so comparisons between splits are exact; they
// become fractions only at the end.
int split_power_segments_by_tolerance(const double* coeffs, int K, int e, double tol, int* count,
                                      double* fractions) {
  if (!coeffs || !count || !fractions || K < 1 || e < 0) return -1;
  const size_t stride = (size_t)(e + 1) * 3;
  std::vector<double> coef, kept, work;
  try {
    coef.assign(coeffs, coeffs + stride * K);
    kept.assign((size_t)K, 0.0);
    work.resize(stride);
  } catch (const std::bad_alloc&) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  // Largest truncation error over the curves at offset s; with `add`, each curve's error
  // kept from the last step is added first.
  auto worst_above = [&](double s, bool add, bool keep) {
    bool over = false;
    for (int j = 0; j < K; ++j) {
      // The loop does not stop at the first curve over tol, because kept needs a value for every
      // curve.
      const double E = e > 3 ? above_cubic(&coef[stride * j], e, 3, s) : 0.0;
      if (keep) kept[j] = E;
      if ((add ? kept[j] + E : E) > tol) over = true;
    }
    return over;
  };
  int grid[101];
  int nb = 1;
  grid[0] = 0;
  int L = 0;
  for (int k = 1; k <= 100; ++k) {
    double s = 0.01 * (k - L);
    if (worst_above(s, false, true)) {
      // If the limit is first passed at 37 after a split at 0, the split goes to 36 and the loop
      // tests 37 again from there. Passing it on the very first step splits at that step, so the
      // walk always advances.
      if (L + 1 < k) {
        --k;
        s -= 0.01;
      }
      grid[nb++] = k;
      L = k;
      for (int j = 0; j < K; ++j) taylor_shift(&coef[stride * j], work.data(), e, 3, s);
    }
  }
  // Moves a split at 99 onto the end instead of leaving a last piece of one hundredth.
  if (L >= 99) {
    grid[nb - 1] = 100;
  } else if (nb == 1) {
    grid[nb++] = 100;
  } else {
    const int A = grid[nb - 1];  // last split
    const int B = grid[nb - 2];  // the one before
    // In whole hundredths this means 100 - A >= A - B, so a last piece as long as the one before
    // is kept too: B = 40, A = 70 stays.
    if (101 - A > A - B) {
      grid[nb++] = 100;
    } else {
      // With B = 30 and A = 80 the split may go back as far as 65. If the summed error first
      // exceeds tol at 72, it lands on 73.
      int lowest = (int)std::floor(0.5 * (100 + B));
      if (lowest > A - 1) lowest = A - 1;
      int moved = lowest;
      double s = 0.0;
      for (int q = L - 1; q >= lowest; --q) {
        s += 0.01;
        if (worst_above(s, true, false)) {
          moved = q + 1;
          break;
        }
      }
      grid[nb - 1] = moved;
      grid[nb++] = 100;
    }
  }
  for (int i = 0; i < nb; ++i) fractions[i] = 0.01 * grid[i];
  *count = nb;
  return 0;
}

void split_bezier_by_tolerance(const double* ctrl, int m, double tol, int dim, int* count,
                               double* breaks) {
  const int p = m - 1;
  // The splitter expects three coordinates; the unused ones stay zero and add nothing to the error
  // length.
  std::vector<double> coef((size_t)(p + 1) * dim), c3((size_t)(p + 1) * 3, 0.0);
  bezier_to_power_basis(ctrl, p, dim, coef.data());
  for (int q = 0; q <= p; ++q)
    for (int c = 0; c < dim; ++c) c3[(size_t)q * 3 + c] = coef[(size_t)q * dim + c];
  if (split_power_segments_by_tolerance(c3.data(), 1, p, 2.0 * tol, count, breaks) != 0) {
    breaks[0] = 0.0;
    breaks[1] = 1.0;
    *count = 2;
  }
}

// Breaks must be ascending with the end values first and last. Since the parameters ascend as
// well, j only moves forward within each pass.
void fit_breaks_to_params(int* count, double* b, int n, const double* t) {
  const int last_in = n - 2;  // interior parameters 1 .. n - 2
  // 1. Remove breaks with no parameter on either side of them.
  int j = 1;
  for (int i = 1; i < *count - 1;) {
    while (j <= last_in && t[j] <= b[i - 1]) ++j;
    // Asks for a parameter strictly between the two neighbours. After a removal i stays put, so
    // the value that slid into its place is tested against the same left neighbour.
    if (j <= last_in && t[j] < b[i + 1]) {
      ++i;
    } else {
      remove_at(count, b, i);
    }
  }
  // 2. Give every span a parameter.
  j = 1;
  for (int i = 1; i < *count - 1; ++i) {
    while (j <= last_in && t[j] <= b[i - 1]) ++j;
    if (j <= last_in && t[j] < b[i]) continue;
    const double tg = j <= last_in ? t[j] : (last_in >= 1 ? t[last_in] : 1.0);
    // The next hundredth strictly above the parameter: 0.437 gives floor(44.7) = 44, so the break
    // moves to 0.44 and the parameter falls inside the span. A result above 100 makes this break
    // the end value and drops the rest.
    const double c = std::floor(100.0 * tg + 1.0);
    if (c > 100.0) {
      b[i] = 1.0;
      *count = i + 1;
      break;
    }
    const double delta = c / 100.0 - b[i];
    b[i] = c / 100.0;
    // The previous break follows by half the move, which spreads the change over both spans: 0.40
    // to 0.44 shifts it by 0.02.
    if (i > 1) b[i - 1] += 0.5 * delta;
    // Later values not above the moved one would leave an empty span (or a second 1).
    while (i + 1 < *count && b[i + 1] <= b[i]) {
      if (i + 1 == *count - 1) {  // the end value itself: the moved break takes its place
        b[i] = b[i + 1];
        remove_at(count, b, i + 1);
        break;
      }
      remove_at(count, b, i + 1);
    }
  }
  // 3. Trim breaks beyond the last interior parameter.
  if (last_in >= 0) {
    int removed = 0;
    // removed grows while the count shrinks, so the bound meets in the middle: of four interior
    // breaks at most two are trimmed here.
    while (*count > 2 && removed < *count - 2 && b[*count - 2] > t[last_in]) {
      remove_at(count, b, *count - 2);
      ++removed;
    }
  }
  // 4. No more values than n - 2: drop the breaks whose neighbours lie closest together.
  while (*count > 2 && *count > n - 2) {
    int best = 1;
    // Removing a break merges its two spans, so the narrowest merged span is chosen, the first one
    // on a tie. For 0, 0.2, 0.3, 0.9, 1 the widths are 0.3, 0.7, 0.7 and 0.2 goes.
    for (int i = 2; i < *count - 1; ++i)
      if (b[i + 1] - b[i - 1] < b[best + 1] - b[best - 1]) best = i;
    remove_at(count, b, best);
  }
}

void breaks_to_knots(int count, const double* breaks, int end_mult, int interior_mult,
                     int* knot_count, double** knots) {
  const int inner = count > 2 ? count - 2 : 0;
  const int k = interior_mult * inner + 2 * end_mult;
  // Four breaks with multiplicities 3 and 1 give 2 + 6 = 8 knots, which for degree 3 means 8 - 3 +
  // 1 = 6 control points.
  double* out = new double[(size_t)(k > 0 ? k : 1)];
  int w = 0;
  for (int r = 0; r < end_mult; ++r) out[w++] = breaks[0];
  for (int i = 1; i <= inner; ++i)
    for (int r = 0; r < interior_mult; ++r) out[w++] = breaks[i];
  for (int r = 0; r < end_mult; ++r) out[w++] = breaks[count - 1];
  *knot_count = w;
  *knots = out;
}

// Unlike the Bezier fit, the end control points stay among the unknowns here, and A is c rows of c
// + 1 values with the right side in the last column.
int fit_bspline_fixed_ends(int n, const double* points, const double* t, int degree, int dim,
                           int knot_count, const double* knots, int ncp, double* ctrl) {
  const int c = knot_count - degree + 1;
  if (degree < 1 || c < 2 || ncp != c || n < 2 || dim < 1 || dim > 3) return -1;
  std::vector<double> N((size_t)n * c, 0.0);
  std::vector<double> basis((size_t)degree + 1);
  const double lo = knots[0], hi = knots[knot_count - 1];
  // Lets a parameter miss the range by rounding only; a range of zero length uses 1 as its scale.
  const double slack = 1e-10 * (hi - lo > 0.0 ? hi - lo : 1.0);
  for (int l = 0; l < n; ++l) {
    if (t[l] < lo - slack || t[l] > hi + slack) return -1;
    int first = 0;
    if (eval_bspline_basis(knot_count, degree, knots, t[l], 0, basis.data(), &first) < 0)
      return -1;
    for (int k = 0; k <= degree; ++k) {
      const int col = first + k;
      if (col < 0 || col >= c) return -1;
      N[(size_t)l * c + col] = basis[k];
    }
  }
  std::vector<double> A((size_t)c * (c + 1)), x((size_t)c), solved((size_t)c * dim);
  for (int d = 0; d < dim; ++d) {
    std::fill(A.begin(), A.end(), 0.0);
    // The first and last rows are identity rows that pin the end control points to the end
    // samples.
    A[0] = 1.0;
    A[c] = points[d];
    A[(size_t)(c - 1) * (c + 1) + (c - 1)] = 1.0;
    A[(size_t)(c - 1) * (c + 1) + c] = points[(size_t)(n - 1) * dim + d];
    for (int j = 1; j <= c - 2; ++j) {
      double* row = A.data() + (size_t)j * (c + 1);
      for (int l = 1; l <= n - 2; ++l) {
        const double nj = N[(size_t)l * c + j];
        if (nj == 0.0) continue;
        // Adds this sample's share to the normal equations, end columns included, so the pinned
        // points still act on the inner ones. A basis function that is zero at every interior
        // sample leaves a zero row and the system singular.
        for (int k = 0; k < c; ++k) row[k] += nj * N[(size_t)l * c + k];
        row[c] += nj * points[(size_t)l * dim + d];
      }
    }
    if (util_gauss_solve(A.data(), c, x.data()) < 0) return -1;
    for (int k = 0; k < c; ++k) solved[(size_t)k * dim + d] = x[k];
  }
  // Copied only once all coordinates are solved, so ctrl is untouched on every failure.
  for (size_t k = 0; k < solved.size(); ++k) ctrl[k] = solved[k];
  return 0;
}
