/*
 * Fits one Bezier curve to sample points at given parameters by least squares, measures how far a
 * curve strays from its samples, and turns control points into polynomial coefficients. The fit
 * sets two control points at each end from the end samples and derivatives, then solves for the
 * inner ones one coordinate at a time. The tables of powers must be filled before the matrix and
 * the right-hand sides, which both read them. Points are packed with dim doubles each, and m
 * control points mean degree m - 1.
 */
#include "geometry/curves/bezier_fit.h"

#include <cmath>
#include <vector>

#include "geometry/curves/knots.h"
#include "geometry/curves/planes_lines.h"

namespace {

// C(n, k) for k = 0..n, built from both ends towards the middle.
std::vector<double> binomials(int n) {
  std::vector<double> c((size_t)n + 1, 1.0);
  for (int k = 1; k <= n / 2; ++k) {
    // Multiplying before dividing keeps each step a whole number: for n = 4, 1*4/1 = 4, then 4*3/2
    // = 6, and the mirror fills in 1 4 6 4 1.
    c[k] = c[k - 1] * (n - k + 1) / k;
    c[n - k] = c[k];
  }
  return c;
}

// Row k holds t^k in P and (1 - t)^k in R, one column per sample. Both need room for m * N
// doubles.
void power_tables(int N, const double* t, int m, double* P, double* R) {
  for (int l = 0; l < N; ++l) {
    P[l] = 1.0;
    R[l] = 1.0;
  }
  for (int k = 1; k < m; ++k) {
    for (int l = 0; l < N; ++l) {
      P[k * N + l] = P[(k - 1) * N + l] * t[l];
      R[k * N + l] = R[(k - 1) * N + l] * (1.0 - t[l]);
    }
  }
}

// Rows for the free points first_free .. last_free.
void normal_matrix(int N, int m, int first_free, int last_free, const double* P, const double* R,
                   double* M) {
  const int n = m - 1;
  const std::vector<double> C = binomials(n);
  for (int b = first_free; b <= last_free; ++b) {
    double* row = M + (size_t)(b - first_free) * m;
    for (int k = 0; k <= n; ++k) {
      double sum = 0.0;
      // The end samples are left out because they fix the curve's ends directly. The factor C(n,
      // b) is common to the whole row and is omitted here and in the right-hand side alike, so it
      // cancels.
      for (int l = 1; l <= N - 2; ++l)
        sum += P[b * N + l] * R[(n - b) * N + l] * P[k * N + l] * R[(n - k) * N + l];
      row[k] = C[k] * sum;
    }
  }
}

}  // namespace

void bernstein_power_table(int N, const double* t, int m, double* M, double* P, double* R) {
  power_tables(N, t, m, P, R);
  // Below five control points no point is free and M is not written; otherwise it needs (m - 4) *
  // m doubles.
  if (m >= 5) normal_matrix(N, m, 2, m - 3, P, R, M);
}

void bernstein_power_table_ends(int N, const double* t, int m, double* M, double* P, double* R) {
  power_tables(N, t, m, P, R);
  // Only the first and last control points count as fixed here, so M needs (m - 2) * m doubles.
  if (m >= 3) normal_matrix(N, m, 1, m - 2, P, R, M);
}

int fit_bezier_to_points(const double* samples, int N, const double* t, const double* T0,
                         const double* T1, int dim, int m, double* ctrl) {
  if (m < 4 || N < 1 || dim < 1) return -1;
  const int n = m - 1;
  const double* Q0 = samples;
  const double* QN = samples + (size_t)(N - 1) * dim;
  for (int c = 0; c < dim; ++c) {
    ctrl[c] = Q0[c];
    // A Bezier curve starts with derivative n(B1 - B0), hence the division: for a cubic, Q0 = 1
    // and T0 = 3 give B1 = 2.
    ctrl[dim + c] = Q0[c] + T0[c] / n;
    ctrl[(n - 1) * dim + c] = QN[c] - T1[c] / n;
    ctrl[n * dim + c] = QN[c];
  }
  // With four control points the ends settle everything and the inner samples have no influence.
  if (m == 4) return 0;
  if (N < m) return -1;

  const int F = m - 4;  // free points B2 .. B(n-2)
  std::vector<double> M((size_t)F * m), P((size_t)m * N), R((size_t)m * N);
  bernstein_power_table(N, t, m, M.data(), P.data(), R.data());
  std::vector<double> A((size_t)F * (F + 1)), x((size_t)F);
  std::vector<double> solved((size_t)F * dim);
  const int fixed[4] = {0, 1, n - 1, n};
  for (int c = 0; c < dim; ++c) {
    for (int r = 0; r < F; ++r) {
      const int b = r + 2;
      double rhs = 0.0;
      for (int l = 1; l <= N - 2; ++l)
        rhs += P[(size_t)b * N + l] * R[(size_t)(n - b) * N + l] * samples[(size_t)l * dim + c];
      // The four fixed points are already known, so their share moves to the right-hand side.
      for (int k : fixed) rhs -= M[(size_t)r * m + k] * ctrl[k * dim + c];
      for (int j = 0; j < F; ++j) A[(size_t)r * (F + 1) + j] = M[(size_t)r * m + j + 2];
      A[(size_t)r * (F + 1) + F] = rhs;
    }
    if (util_gauss_solve(A.data(), F, x.data()) < 0) return -1;
    for (int j = 0; j < F; ++j) solved[(size_t)j * dim + c] = x[j];
  }
  // Written only once every coordinate solved, so a failure leaves the fixed points alone.
  for (int j = 0; j < F; ++j)
    for (int c = 0; c < dim; ++c) ctrl[(j + 2) * dim + c] = solved[(size_t)j * dim + c];
  return 0;
}

// Compares curve and sample at the same parameter, so the result can exceed the true distance to
// the curve but never understate it at a sample.
int bezier_max_deviation(const double* samples, int N, const double* t, int dim, int m,
                         const double* ctrl, double* deviation) {
  double worst = 0.0;
  std::vector<double> pd((size_t)2 * (dim > 0 ? dim : 1));
  for (int l = 0; l < N && dim > 0; ++l) {
    bezier_point_derivative(ctrl, m - 1, dim, t[l], pd.data());
    double d2 = 0.0;
    for (int c = 0; c < dim; ++c) {
      const double d = pd[c] - samples[(size_t)l * dim + c];
      d2 += d * d;
    }
    const double d = std::sqrt(d2);
    if (d > worst) worst = d;
  }
  *deviation = worst;
  return 0;
}

// Coefficient i is C(n, i) times the i-th forward difference of the control points: 0, 1, 0 gives
// 0, 2, -2, that is 2t - 2t^2. The arrays must not overlap, since each step reads control points
// from the first on.
void bezier_to_power_basis(const double* ctrl, int n, int dim, double* coeffs) {
  if (n < 0) return;
  const std::vector<double> Cn = binomials(n);
  for (int c = 0; c < dim; ++c) coeffs[c] = ctrl[c];
  for (int i = 1; i <= n; ++i) {
    const std::vector<double> Ci = binomials(i);
    for (int c = 0; c < dim; ++c) {
      double sum = 0.0;
      for (int j = 0; j <= i; ++j) {
        const double sign = ((i - j) % 2 == 0) ? 1.0 : -1.0;
        sum += sign * Ci[j] * ctrl[j * dim + c];
      }
      coeffs[i * dim + c] = Cn[i] * sum;
    }
  }
}
