#pragma once
// Curve numerics of the sweep builders (pipe, linear sweep, revolved profiles): circular
// arcs as rational quadratic pcurves, a rational Bezier segment as a polynomial one, chord
// sampling along a centre line, small matrix inversion, and a profile pcurve in the uv
// coordinates of a limit plane.
//
// Rational arcs: an arc from angle a to b (either sign of b - a) has h equal spans of
// s = (b - a) / h, h = 1 + whole part of (|b - a| - 0.1) / (pi / 3), at least 1; 2h + 1
// control points at the angles a + k s / 2, at the radius for even k and radius / cos(s/2)
// for odd k (the plain coordinates of the control points), weights 1 and cos(s/2) alike;
// degree 2, kind 'n', knots 0, 0, |s|, |s|, ..., h|s|, h|s| (the turned angle as parameter),
// extents 0 to h|s|, rational, iges type 2, not trimmed, uniform or closed.

#include <vector>

#include "gco/records/pcurve.h"

// The arc about centre in the plane of the unit axes X and Y: control points r cos X + r sin Y
// (divided by their weights) relative to the centre, which is the pcurve's origin; planar flag
// 0. [out] *out: new pcurve (caller frees). Returns 0; -1 (*out untouched) for a zero,
// infinite or NaN sweep, a sweep needing more than 16,383 spans, a missing argument or no
// memory.
int arc_to_rational_pcurve(double a, double b, double r, const double centre[3],
                           const double X[3], const double Y[3], gco::pcurve** out);

// The same arc in a plane's (u, v) coordinates about (0, 0): origin 0, planar flag 1 (the
// half circles and sector arcs of planar faces). Returns 0; -1 as above.
int uv_arc_pcurve(double a, double b, double r, gco::pcurve** out);

// Inverse of the n x n matrix m (by rows) by Gauss-Jordan elimination without row
// exchanges; every row below a pivot is reduced. [out] inverse (n * n, may not alias m).
// Returns 0; -1 (inverse untouched) when a pivot is below 1e-7 in size or n < 1.
int invert_matrix(const double* m, int n, double* inverse);

// A polynomial Bezier of degree c standing in for the rational Bezier of degree a:
// least-squares fit to 15 points at t = i / 14 with the end points and end derivatives of
// the rational segment (end factor a w1 / w0, or a when w0 <= 0.001; the same at the end).
// [in] points (a + 1) * b plain coordinates, weights a + 1. [out] out: (c + 1) * b values.
// Returns 0; -1 (out untouched) for a < 1, b < 1, c outside 3..14 or a failed fit.
int rational_bezier_to_polynomial(const double* points, const double* weights, int a, int b,
                                  int c, double* out);

// Chord subdivision table of a pcurve for chord height tol: one entry at the range start
// (count 0, flag 0), then four per knot span in range, each with its end parameter, the
// cumulative number of chords needed so far (trapezoidal sum of quarter lengths over the
// local step sqrt(8 tol / l), l the normal part of C'', or the range length when that is
// smaller) and flag 1. A run of spans ends at a multiple knot, at the end of the range or
// after every span of a degree-1 curve; its counts are rescaled to end on a whole number
// and its last entry gets flag 0. Kind 's' and 'z' curves take the uniform knots and no
// weights. [out] counts, params, flags (resized), *last = index of the last entry.
// Returns 0; -1 (outputs untouched) where |C'|^2 falls below min(1e-5 K tol, 1e-6), K the
// knot range, and for a curve that cannot be evaluated, an empty range or tol <= 0.
// The options' defaults give the sweep builders' table; chord_options_writer() gives the
// REZUR string approximation's (see the record).
struct chord_subdivision_options {
  double knot_tolerance = 1e-5;  // of the knot range: closer knots are one
  // 1: on a curve of degree 2 or more, neither a multiple knot nor the range end ends a run.
  int force_continuity = 0;
  // Spans that count: false, those reaching past both range ends by the knot tolerance;
  // true, every span [C, k] with f <= k and C <= g.
  bool touching_spans = false;
  // true: where |C'|^2 < 1e-8 the normal part of C'' is C'' itself, and no failure.
  bool slow_speed_ok = false;
};
chord_subdivision_options chord_options_writer(int force_continuity);
int pcurve_chord_subdivision(const gco::pcurve* pc, double tol, std::vector<double>* counts,
                             std::vector<double>* params, std::vector<int>* flags, int* last,
                             const chord_subdivision_options& options = {});

// Parameters of m equal counts along a subdivision table (entries 0..last): out[0] the
// first parameter, out[m] the last, out[i] interpolated linearly where the counts pass i.
// [out] out: m + 1 values. Returns 0; -1 (nothing written) for m < 1, last < 0 or a
// missing array.
int counts_to_parameters(int last, const double* counts, const double* params, int m,
                         double* out);

// Moves count points (three doubles each) along sweep onto the plane through O with normal
// unit(X x Y). Returns 0; -1 (points untouched) with "Error in linear sweep - plane is not
// defined\n" when X x Y gives no normal (tolerance 0.001), or "Error in linear sweep -
// sweep vector is parallel to plane\n" when |normal . sweep| < 0.001.
int project_points_to_plane(double* points, int count, const double sweep[3], const double O[3],
                            const double X[3], const double Y[3]);

// The pcurve's control points (origin added) moved along sweep onto the limit plane (O, X,
// Y), as ((P - O) . X, (P - O) . Y, 0) with their weights: a kind 'n' curve with the
// source's degree, stored knots, trim, extents and flags, origin 0. [out] *out: new pcurve. Returns 0; -1 (*out untouched)
// when the projection fails (its message), the curve has no points or no memory.
int pcurve_to_limit_plane_uv_pcurve(const gco::pcurve* pc, const double sweep[3],
                                    const double O[3], const double X[3], const double Y[3],
                                    gco::pcurve** out);
