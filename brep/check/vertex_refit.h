#pragma once
// Making the curves of the edges at a vertex end at it again after the vertex was merged,
// moved or split: each curve end is re-trimmed to the vertex's projection, and when a
// curve passes far from the vertex, the vertex first moves to where the curves meet.
// Curve parameters are absolute (conic angle, string segment parameter, pcurve knot value).

#include "gco/block.h"

// Moves one end of the curve's parameter range to t: side 0 the start, when t lies in the
// lower half of [s, e] and farther than 1e-6 (e - s) from s; side 1 the end, likewise in
// the upper half (set_gco_curve_extents). Returns that setting's result; 0 when nothing
// was done (other sides, t elsewhere, extents not available).
int set_curve_end_param(gco_block* block, int curve_id, double t, int side);

// Lengthens a pcurve that stops short of point along its end (start) tangent, by half a
// knot span per try (three tries, the span growing by 1.5 after each), when the point lies
// no more than three spans beyond. On success the lengthened curve replaces the old record
// in its slot. [out] *param, *dist: the point's projection onto it. 0; -1 (curve unchanged)
// for other curve types, a point not beyond an end, too far beyond, or failed tries.
int extend_pcurve_to_point(gco_block* block, int curve_id, const double point[3], double* param,
                           double* dist);

// Re-trims the curves of the vertex's edges to end at the vertex. When every curve passes
// within 0.9 tol, the vertex stays and each curve's end moves to the vertex's projection;
// otherwise the vertex moves to the best of three estimates of where the curves meet (none
// better than its old place: it stays) before the re-trim, and a VERTEX_TOL attribute below
// the remaining gap is raised to it. A curve that the vertex does not project onto is first
// lengthened (pcurves). Returns 0; -1 for a non-vertex, a bad edge or curve id in its list
// or a curve it cannot be projected onto; otherwise the (negative) sum of failed end
// settings. On any negative result every curve, the vertex and its VERTEX_TOL are exactly
// as they were (the original records back in their slots). On success the curves' slots
// may hold new records: record pointers taken before the call are stale.
int refit_vertex_edges(gco_block* block, int vertex_id, double tol);
