#pragma once
// Cubic B-spline fitting of an ordered run of sample points: chord-height parameters, a
// fixed-end least-squares Bezier with parameter correction, cutting that Bezier into spans
// on which a cubic is close enough, break repair against the samples, and a fixed-end
// least-squares B-spline on the resulting knots. Points are dim (<= 3) doubles each, one
// after another. Knot vectors are in the system's clamped form (each end value stored as
// often as the degree). Nothing here prints.

// [out] t: n parameters, t[0] = 0, growing by chord length plus the heights of the
// interior points above the chord of their neighbours (not normalised).
void chord_height_params(int n, const double* points, int dim, double* t);

// Least-squares Bezier of m control points (degree m - 1) through the end points, over
// parameters t in [0, 1]. [out] ctrl: m * dim doubles. Returns 0; -1 when m <= 1 (nothing
// written), when n < m, or when the normal system cannot be solved (ends written).
int fit_bezier_fixed_ends(const double* points, int n, const double* t, int dim, int m,
                          double* ctrl);

// One order-preserving Newton step of every parameter towards its point's foot on the
// Bezier. [in/out] t. [out] *max_step: largest positive step (0 when none); *max_dist2:
// largest square distance measured before the step.
void correct_bezier_params(const double* ctrl, int m, int n, const double* points, int dim,
                           double* t, double* max_step, double* max_dist2);

// Split fractions of one segment shared by K curves in power form (coeffs: K curves of
// e + 1 coefficient vectors of 3 doubles, coefficient 0 first, on s in 0..1): walking in
// steps of 0.01, a split goes one step back from where the terms of degree 4 and above of
// some curve, measured from the last split, first exceed tol (at the step itself when that
// is the step after the split), and every series is re-expanded about it. The list is then
// closed at 1: a split at 0.99 or 1 becomes 1; a last piece longer than the one before is
// kept; else the last split is pulled back towards the middle of the two last pieces while
// the error kept from the last step plus the error of the pulled stretch stays within tol.
// [out] *count (at most 101) and fractions (room for 101), 0 first and 1 last. Returns 0;
// -1 after "Memory allocation error\n" in the run log (outputs untouched), or for bad
// arguments.
int split_power_segments_by_tolerance(const double* coeffs, int K, int e, double tol, int* count,
                                      double* fractions);

// The one-curve call of split_power_segments_by_tolerance at 2 tol, on the Bezier's power
// form: break values (0 .. 1 on a grid of 0.01, at most 101) where the Bezier stops being
// within 2 tol of a cubic. [out] *count, breaks (room for 101 values); 0 and 1 only after
// a memory failure.
void split_bezier_by_tolerance(const double* ctrl, int m, double tol, int dim, int* count,
                               double* breaks);

// Moves and removes break values until every span holds sample parameters and there are
// no more values than n - 2. [in/out] *count, breaks. t: the n normalised parameters.
void fit_breaks_to_params(int* count, double* breaks, int n, const double* t);

// [out] *knot_count and *knots (new[]; the caller frees it with delete[]): the first
// break end_mult times, each interior break interior_mult times, the last end_mult times.
void breaks_to_knots(int count, const double* breaks, int end_mult, int interior_mult,
                     int* knot_count, double** knots);

// Least-squares B-spline of the degree on the knots (ncp = knot_count - degree + 1
// control points) through the end points. [out] ctrl: ncp * dim doubles. Returns 0; -1
// when a parameter lies outside the knot range or the system cannot be solved.
int fit_bspline_fixed_ends(int n, const double* points, const double* t, int degree, int dim,
                           int knot_count, const double* knots, int ncp, double* ctrl);
