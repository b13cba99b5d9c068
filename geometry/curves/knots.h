#pragma once
// Knot vectors in the system's convention: a B-spline of degree p with n control points
// stores n + p - 1 knots, the clamped vector without its outermost value at each end.
// Two knots are one value when they differ by at most 1e-7 of the knot range.
//
// Arrays handed back by these routines are allocated with new[] (like the records'
// arrays, so they can be hung on a record or its cache) and released with delete[].

#include "gco/records/psurface.h"
#include "gco/uniform_knots.h"  // util_uniform_knots

// Distinct values of the uniform vector of degree p and n points: 0, 1, ..., n - p with
// multiplicity p at both ends and 1 inside. [out] *count, *values, *mults (new arrays).
// n <= p gives the single value 0 (multiplicity p).
void util_uniform_knot_mults(int p, int n, int* count, double** values, int** mults);

// Groups sorted knots: a knot more than 1e-7 of the range above the value that opened the
// current group opens a new one. [out] *out_count groups, *values (their opening values)
// and *mults (new arrays). On no memory: "Error in memory allocation" in the run log,
// *out_count 0 and both arrays null. count <= 0 gives 0 and null arrays.
void unique_knots(const double* knots, int count, int* out_count, double** values, int** mults);
// unique_knots with the tolerance `fraction` of the knot range.
void merge_close_knots(const double* knots, int count, double fraction, int* out_count,
                       double** values, int** mults);

// Break points of a knot vector of m knots and degree p: the first knot, then each knot of
// index p .. m - p more than 1e-7 of the range above the last one taken. [out] *out_count,
// *values (new array). m <= 0 gives 0 and null.
void get_distinct_knots(const double* knots, int m, int p, int* out_count, double** values);

// Boehm insertion of u, r times, in place. [in/out] points (n * dim), *npoints (n, grows
// by r), knots (n + p - 1, grow by r), weights (n, rational only; may be null otherwise).
// The caller provides room for r more points, weights and knots. The span is found once:
// a value within 1e-7 of the range above a knot goes in front of that knot. A value
// outside the knot range extends the end piece. Returns 0; -1 (nothing changed) when
// p < 1, n < p + 1, dim < 1 or an array is missing.
int insert_knot(double* points, int* npoints, int degree, double* knots, int rational,
                double* weights, int dim, double u, int r);

// Cuts a B-spline at u, in place; side 1 keeps start..u, side 2 keeps u..end. A knot within
// 1e-7 of the range (10 times that on the kept side's inner end) is cut at, and the piece
// then extended to the requested u. The arrays never grow. [in/out] as insert_knot.
// Returns 0, or -1 (arrays unchanged) for bad arguments or a failed insertion.
int cut_bspline_at_param(double* points, int* npoints, int degree, double* knots, int rational,
                         double* weights, int dim, double u, int side);

// Gives a Bspline ('s') or Bezier ('z') psurface its uniform knots explicitly: kind 'n',
// uniform_u, uniform_v and rational 0. Other kinds: 0, unchanged. Returns 0, or -1 when an
// array cannot be allocated or the sizes are not positive (surface unchanged).
int psurface_set_uniform_knots(gco::psurface* surf);

// Lowers knot multiplicities above the degree of a NURBS psurface (U, then V), dropping
// the control columns (rows) that such a knot duplicates. Other kinds: 0, unchanged.
// Returns 0, or -1 when a dropped point lies farther than tol from the point it merges
// with; the reductions made before that knot stay, each leaving a consistent surface.
int psurface_reduce_knots(gco::psurface* surf, double tol);

// Point and first derivative (d/dx) of the Bezier segment of degree n >= 1 with control
// points ctrl ((n + 1) * d doubles) at x, by de Casteljau from the start (x < 0.5) or
// from the end. [out] out: 2 * d doubles, the point then the derivative. n < 1 gives
// ctrl[0] and a zero derivative.
void bezier_point_derivative(const double* ctrl, int n, int d, double x, double* out);
