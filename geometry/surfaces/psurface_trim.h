#pragma once
// Trimming a psurface to a smaller parameter range in one direction, and knot insertion
// into a control net along one direction. Unlike the surface library's own trim, the range
// is not limited at collapsed sides.

#include "gco/records/psurface.h"

// Trims u (v) to a..b in place. The trimmed direction's knots start at 0 (range 0..b - a),
// its closed flag and the cached closure code are cleared and the iso cache dropped. A
// Bspline or Bezier record whose trimmed knots are no longer its implicit uniform ones
// becomes kind 'n' with explicit knots, so it keeps its shape. Returns 0 (nothing changed
// when a..b is the knot range within a tenth of 1e-7 of it); -1 silently when b is below
// a + 1e-4 of the range; -1 with "Error in parametric trimming of surface" when a cut
// fails. On -1 the record is unchanged.
int trim_psurface_u(gco::psurface* s, double a, double b);
int trim_psurface_v(gco::psurface* s, double a, double b);

// Boehm insertion of u, `times` times, into every row (dir1: along the row, ncols grows)
// or every column (dir2: whole rows inserted, nrows grows) of a working net of points of
// three doubles, row after row, with one weight per point (rational only). knots: stored
// convention of that direction. The caller provides room for the grown net, knots and
// weights. Returns 0 (the net describes the same surface); -1 with nothing changed for
// bad arguments.
int net_insert_knot_dir1(double* net, int* ncols, int nrows, int degree, double* knots,
                         int rational, double* weights, double u, int times);
int net_insert_knot_dir2(double* net, int ncols, int* nrows, int degree, double* knots,
                         int rational, double* weights, double u, int times);
