#pragma once
// Small numeric steps shared by facetting and its neighbours: a curve's crossing with an
// iso-parameter line of a surface, the inside intervals of a facet grid line kept inside
// the grid, facet point counts spread over a curve's spans, and the straightness of a row
// of points against its chord. (The Bezier point and tangent by subdivision,
// eval_bezier_point, lives with the pcurve evaluators in geometry/curves/pcurve_kind_eval.h.)
//
// Boxes are umin, vmin, umax, vmax; points three doubles. Nothing here prints.

#include <vector>

#include "brep/facet/facet_work.h"  // ogl_face_data: the grid of a face
#include "gco/block.h"

// Moves point (near the curve, a conic 2, string 3 or pcurve 6) onto the place where the
// curve crosses the iso line of the surface on which parameter fixed (1 u, 2 v) keeps its
// incoming value: up to five passes of projecting onto the surface (tolerance 0.01 tol,
// from uv), putting the fixed value back, and intersecting the curve with the line through
// the surface point along the free parameter's derivative (tolerance tol); a pass that
// moves the point by less than tol ends it. [in/out] uv, point; [out] *curve_param.
// Returns 0; 1 when five passes did not converge (the outputs hold the last pass); -1 with
// nothing written when a projection, evaluation or intersection fails or an argument is
// unusable.
int refine_point_on_surface(void* curve, int curve_type, gco_block* block, int surface_id,
                            int fixed, double uv[2], double point[3], double tol,
                            double* curve_param);

// Keeps the inside intervals of one grid line within D .. F, the limits a little inside the
// grid's first and last lines of direction (1: u values against the row's u_values (nuvals
// of them) and umin, umax; 2: v values) and inside the box: an interval reaching past a limit is cut at it, one wholly
// outside is pulled just inside the outermost grid line when it reaches past it, else
// removed (later entries move down by two). Intervals are entry pairs whose flags are 1 then
// -1; other pairs are left alone. [in/out] params, flags, *count. Nothing happens for another
// direction or fewer than two grid lines of it.
void clamp_grid_line_intervals(const ogl_face_data& grid, const double box[4], int direction,
                               double* params, int* flags, int* count);

// Rescales the running count table of n spans (4n + 1 values; span i from table[4i] to
// table[4i + 4] with three inner values) so that it ends at target, span by span; a span
// that grows, may be rounded and is not the last has its end rounded up to a whole count.
// Rounding is allowed when mode is 2 and the span's flag (flags[4i + 4]) is 0, or when mode
// is 1 and b is below 2. spare is not read. [in/out] table. Stops at a span whose remaining
// table is empty or whose length is not positive (the rest left as it is).
void distribute_span_points(int n, int target, double* table, const double* spare, int b,
                            const int* flags, int mode);

// Whether the k points (k >= 2) lie on the chord from the first to the last within tol.
// [out] start (the first point), dir (the unit chord), positions (k distances along the
// chord: 0 for the first, the chord length for the last), *far_index (the first inner point
// farthest from the chord; 0 when there is none). Returns 1 when every inner point lies
// within tol, else 0; -1 when the chord is shorter than tol or has no length: start is
// written and dir holds the chord not divided by its length, positions and *far_index are
// untouched. -1 with nothing written for k < 2 or a missing array.
int test_points_on_chord(const double* points, int k, double tol, double* start, double* dir,
                         double* positions, int* far_index);
