#pragma once
// The parameter-space curve of an edge use as a C1 piecewise cubic: one cubic Bezier
// segment per b sample intervals, built from the end points and end derivatives (Hermite
// form) and checked at the interior samples by the 3D distance that its uv error makes on
// the surface. The caller refines the sampling where segments fail and calls again.
//
// Samples 0 .. N - 1: uv (u, v pairs), duv (du/dt, dv/dt), surf (9 doubles each: surface
// point, Su, Sv at the uv), t (the edge curve's parameter, increasing).

#include "gco/records/pcurve.h"

// The degree-1 pcurve from the first to the last uv point (knots 0 and 1) when n is 2, all
// points coincide within 1e-5 in u and v, or all lie within 1e-5 of the line through the
// first and the last. [out] *out (the caller's). Returns 0; -1 otherwise (*out untouched).
int uv_points_to_line(const double* uv, int n, gco::pcurve** out);

// Segment k covers samples k b .. (k + 1) b; there are (n - 1) / b segments, so n - 1 must
// be a multiple of b (b >= 2). A segment's end derivative that jumps (its first difference
// more than twice the next one) is replaced by the linear extrapolation of the next two,
// and the segment counts as adjusted. An interior sample whose 3D error exceeds tol gets up
// to three parameter corrections; a segment still out, or whose correction is 0.01 or more,
// fails. [out] *out: the cubic ('n', points (u, v, 0, 1), origin 0, knots t0 three times,
// every segment end twice, the last end three times; 2 + 2 (segments) points), or the
// straight line of uv_points_to_line; flags: one per segment, 0 good, -1 failed, written
// for every segment also on -1 (not for a straight list). Returns 0; -1 when a segment
// failed (no curve), at once when a sample that misses has a uv derivative shorter than
// tol or a Bezier evaluation fails (flags of later segments unset), and with nothing
// written for n < 2, b < 2 or n - 1 not a multiple of b.
int fit_uv_cubic_segments(const double* uv, const double* duv, const double* surf,
                          const double* t, int n, int b, double tol, gco::pcurve** out,
                          int* flags);
