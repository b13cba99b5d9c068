#pragma once
// Small operations on psurfaces that the edge fixes use when a side of a surface becomes
// an edge's support: a linear direction raised (a psurface made from a tcylinder), a trim
// that does not leave a sliver of a knot span, and two psurfaces made to share one side.
//
// Sides by boundary form: 1 u = umin (column 0), 2 u = umax (last column), 3 v = vmin
// (row 0), 4 v = vmax (last row). Corners 0 (umin, vmin), 1 (umax, vmin), 2 (umin, vmax),
// 3 (umax, vmax); a side runs from corner 0/1/0/2 to corner 2/3/1/3 by form.

#include "gco/block.h"
#include "gco/records/psurface.h"

// Every linear direction (degree 1) of ps raised to degree n (n >= 1): n (m - 1) + 1
// points, every old knot n-fold, the new points spaced evenly on the old segments (x, y,
// z and weight each). [out] *out: a new kind 'n' record (iges_type 0, raised directions
// not uniform); ps is not changed. Returns 0; -1 (nothing made) when no direction is
// linear, for an empty or non-NURBS record, or when memory runs out.
int raise_linear_psurf_degree(const gco::psurface* ps, int n, gco::psurface** out);

// Trims surface `surf` (gco id) to [low, high] in direction dir (1 u, 2 v). For a psurface
// the moving bound (1 low, 2 high) is first snapped to a nearby distinct knot (fraction
// 0.001 of the span) and used when that moves it inward. Returns the trim's status; 0 for
// any other direction.
int trim_surface_at_knot(gco_block* block, int surf, int dir, int bound, double low,
                         double high);

// [in/out] *value snapped to a distinct knot of ps in direction dir (1 u, 2 v) lying
// within f of its neighbouring span. Returns 1 when it was replaced, else 0.
int snap_to_distinct_knot(const gco::psurface* ps, double* value, int dir, double f);

// Side fb of psurface b (gco id) made equal to side fa of psurface a: b's side knots
// rescaled onto a's spacing (b's end knots kept) and its interior control points copied
// from a (mirrored when the corners match the other way round); weights and end points
// stay. Returns 0; -1 with nothing changed when the corners match in neither direction
// (0.01), the sides differ in point count or degree, or an id is not a NURBS psurface.
int copy_psurf_boundary(gco_block* block, int a, int fa, int b, int fb);
