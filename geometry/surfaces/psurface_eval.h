#pragma once
// Point evaluation of psurfaces (Bezier, Bspline and NURBS tensor-product surfaces).

#include "gco/records/psurface.h"

// Points at N (u, v) pairs ([in] uv: 2N doubles; [out] out: 3N doubles, origin added).
// Kind 'n' uses the stored knots; 's' and 'z' uniform knots made from the degrees and
// sizes (ranges 0 .. ncols - degree u and 0 .. nrows - degree v). A direction closed
// exactly 1 wraps its parameter into its range. Each direction's basis is kept while its
// parameter moves by no more than 1e-9 of the range. Returns 0; -1 with run-log errors and
// nothing written for an unsupported kind or an unusable net (degree above 49 included);
// -1 with run-log errors at the first pair the basis rejects or whose weights sum to 0
// (earlier points written).
int eval_psurface_points(const gco::psurface* surf, int count, const double* uv, double* out);

// [out] *result: t moved into lo .. hi by whole ranges (at most 100000 steps), unchanged
// inside (ends included); the middle of the range when the range is below 1e-4.
void wrap_periodic_param(double t, double lo, double hi, double* result);
