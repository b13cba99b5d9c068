#pragma once
// Least-squares fit of one Bezier segment to samples with its ends held, its largest
// deviation from the samples, and its power (monomial) form. Points are dim doubles each,
// one after another; a segment of order m has m control points (degree m - 1), parameter
// 0..1.

// Fits a segment of order m >= 4 to N samples Q (parameters t, t[0] = 0, t[N-1] = 1):
// B0 = Q0, B1 = Q0 + T0 / n, B(n-1) = Q(N-1) - T1 / n, Bn = Q(N-1) (n = m - 1, tangents
// are d/dt); for m > 4 the inner points minimise the squared distances over the inner
// samples. [out] ctrl: m * dim doubles. Returns 0; -1 untouched when m < 4, N < 1 or
// dim < 1; -1 with only the four fixed points written when m > 4 and N < m, or when the
// normal system is singular for the solver.
int fit_bezier_to_points(const double* samples, int N, const double* t, const double* T0,
                         const double* T1, int dim, int m, double* ctrl);

// Normal matrix of the fit holding B0, B1, B(n-1), Bn: [out] M ((m - 4) x m, rows for the
// free points 2 .. n - 2, each without its own C(n, b)), P[k][l] = t_l^k and
// R[k][l] = (1 - t_l)^k (m x N each). Sums run over the inner samples 1 .. N - 2.
// m < 5 writes only the power tables.
void bernstein_power_table(int N, const double* t, int m, double* M, double* P, double* R);
// As bernstein_power_table for a fit that holds B0 and Bn only: M has m - 2 rows (free
// points 1 .. n - 1). m < 3 writes only the power tables.
void bernstein_power_table_ends(int N, const double* t, int m, double* M, double* P, double* R);

// [out] *deviation: the largest distance between sample l and the segment at t[l]; 0 for
// no samples. Returns 0.
int bezier_max_deviation(const double* samples, int N, const double* t, int dim, int m,
                         const double* ctrl, double* deviation);

// [out] coeffs ((n + 1) * dim): a_i with point(t) = sum a_i t^i for the segment of degree n.
void bezier_to_power_basis(const double* ctrl, int n, int dim, double* coeffs);
