#pragma once
// Restricting a surface to a smaller parameter range in u or in v, in place. A trim that
// fails leaves the record exactly as it was.

#include "gco/block.h"
#include "gco/records/generator.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// Dispatchers by the slot's type. Planes and analytic surfaces: 0, unchanged. Another
// type, an rsurface in v, or an id outside the block: -1 without a message.
int trim_surface_u(gco_block* block, int gco_id, double start, double end);
int trim_surface_v(gco_block* block, int gco_id, double start, double end);

// NURBS surfaces by knot insertion. The range is first clamped at a collapsed side (never
// cut beyond a pole). Returns 0 (unchanged, caches kept, when the range is the knot range
// within 1e-8 of it); -1 silently for a reversed range or one narrower than 1e-4 of the
// knot range; -1 with "Error in parametric trimming of surface" when a cut fails (an end
// outside the knot range included). On success the iso cache is dropped, the trimmed
// direction's closed flag and closure_cache cleared, and a Bspline or Bezier record
// becomes kind 'n' with the cut knots, so that it keeps its shape and its parameters.
int psurface_trim_u(gco::psurface* s, double start, double end);
int psurface_trim_v(gco::psurface* s, double start, double end);

// Control-net split at x along the in-row index (dir1: rows keep their length n1, which
// changes) or along the rows (dir2: whole rows kept, n2 changes). net: n2 rows of n1
// points (x, y, z); weights: one per point (rational only); knots: stored convention of
// the split direction. side 1 keeps the part below x, 2 the part above. A knot within
// 1e-7 of the knot range of x is split at and the kept end corrected to first order.
// [in/out] net, counts, knots, weights (the kept part, at the front). Returns 0; -1 with
// the arrays unchanged when x is not inside the knot range or an insertion fails.
int net_split_dir1(double* net, int* n1, int n2, int degree, double* knots, int rational,
                   double* weights, double x, int side);
int net_split_dir2(double* net, int n1, int* n2, int degree, double* knots, int rational,
                   double* weights, double x, int side);

// Generator-curve surfaces: set_curve_extents on the generator (the curve's own
// parameters), cache dropped on success. Returns that routine's result.
int tcyl_trim_u(gco::tcylinder* t, double start, double end);
int srev_trim_u(gco::srevolution* s, double start, double end);
// New angle range; cache dropped. Returns 0.
int srev_trim_v(gco::srevolution* s, double start, double end);
// Both generator curves get the same relative range start..end of their own extents.
// Returns 0, -1 when an extent cannot be had, or the sum of the two trims' codes; the
// curves change only when both trims succeed.
int rsurface_trim_u(gco::rsurface* r, double start, double end);

// [out] range of a generator curve: conic angles, string 0 and 1, pcurve its extents when
// trimmed, else its knot range. 0; -1 with "Error in definition of generator extents" and
// "- unsupported generator curve type %d" for another type (outputs untouched).
int get_generator_extents(const gco::generator* g, double* start, double* end);
