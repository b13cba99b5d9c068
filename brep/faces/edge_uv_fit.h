#pragma once
// The 3D curve of an edge made from its uv curve: the uv curve is sampled span by span,
// the samples are mapped onto the surface, and a cubic NURBS pcurve is fitted through the
// 3D points within a tolerance (a fixed-end Bezier per span with a search over its size,
// cut where a cubic suffices, refitted as a B-spline, and the spans joined with matched
// parameter speed).

#include "gco/block.h"
#include "gco/records/pcurve.h"

// [in] uv: a kind 'n' pcurve whose first two coordinates are (u, v); surface: the slot of
// any surface entity that eval_surface_points handles (used as a block of one); tol:
// distance in model units. [out] *out: a new cubic kind 'n' pcurve (origin the first
// surface point, first knot 0, weights 1, IGES type 1), owned by the caller.
// Returns 0; 1 when every sample lies within tol of the first, coordinate by coordinate
// (a point image: nothing made); -1 when a step fails, with a run-log error except when
// the final B-spline fit of a span fails. *out is untouched unless 0 is returned.
int fit_edge_curve_from_uv(gco::pcurve* uv, gco_slot* surface, double tol, gco::pcurve** out);

