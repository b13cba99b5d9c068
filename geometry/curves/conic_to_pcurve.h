#pragma once
// Conics as B-spline curves: the exact rational quadratic form, and polynomial
// approximations built from Bezier fits with fixed end points and end tangents.

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"

// The conic exactly as a rational quadratic kind 'n' pcurve (1..6 spans for arcs and
// ellipses, one span for hyperbolas and parabolas), the curve eval_conic_points gives (an
// arc ignores theta). [out] *out: new pcurve (caller frees).
// Returns 0; -1 with *out untouched for a sweep above a full turn, a hyperbola range that
// leaves one branch, a parabola whose end tangents do not meet, or another kind; -1 with
// *out null when the record cannot be made. The conic is not changed.
int conic_to_nurbs_pcurve(const gco::conic* c, gco::pcurve** out);
// 1 (default): a whole turn from 0 takes its span angles' cosines and sines from a table
// made once; 0: computed on every call (the same values).
extern int conic_whole_turn_table;

// Non-rational C1 approximation of the conic at `degree` (3..19), one Bezier fit per span.
// [out] *out: new pcurve. Returns 0; -1 with *out untouched for another kind, a degree
// outside 3..19 or a range that cannot be sampled; -1 with *out null when the record
// cannot be made.
int conic_to_pcurve(const gco::conic* c, int degree, gco::pcurve** out);

// Joins n Bezier segments of degree d (ctrl: n * (d + 1) points of three doubles, model
// space) into one C1 kind 'n' pcurve: the shared join points are dropped, origin = the
// first control point, knots u[0] once, u[0..n-1] d - 1 times each, u[n] d times.
// [in] bounds: n + 1 ascending span boundaries. Returns the new pcurve, or null (the GCO
// error reported by the record constructor).
gco::pcurve* pcurve_from_bezier_spans(int n, int d, const double* ctrl, const double* bounds);
