#pragma once
// Clean-up of REZUR geometry after the part is read and before its B-rep solids are built:
// end spans of rational surfaces and curves that have shrunk to nothing, knots repeated more
// often than the degree allows, and face loops that flag a degenerate edge use on a surface
// with no collapsed side.
//
// Knots as the records store them: n + p - 1 values for n control points of degree p (the
// outermost value of the clamped vector left out at each end). Only NURBS records (kind
// 'n') are touched; other kinds, and records whose arrays or counts are missing or broken,
// are left alone. Tolerances are lengths in model units, compared on x, y, z (never the
// weight).

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// Drops an end span of the surface whose points lie within x of each other, once at each
// end of v and then of u, for a surface of 3 columns or 3 rows only. A direction of degree
// 1 is left alone. A span is degenerate when, with r its share of the first two spans,
// |(P2 - P1) r| <= x (P1 the row or column next to the end, P2 the one after) for every
// point across; then P1 and the knot at the span's inner end go. [in/out] s: rows, knots and
// counts replaced (new arrays), the iso cache and the cached degeneracy code dropped when
// something went; nothing changed otherwise.
void trim_degenerate_psurface_ends(gco::psurface* s, double x);

// Returns -1 when a U knot occurs more often than the u degree or a V knot more often than
// the v degree (distinct values grouped with unique_knots), else 0 (also for another kind
// or a record without its knots). Nothing changed.
int check_psurface_knot_multiplicity(const gco::psurface* s);

// Drops end spans of the curve that have shrunk to within x: up to `degree` rounds, each
// testing the start and then the end once while the curve has more than degree + 1 points;
// a round runs only after one that removed a point. Degree 1: |P1 - P0| < x; degree p >= 2,
// t the first span's share of the first two: |(1 - t)^2 (P1 - P0) + (p - 1) t (P2 - P0)| < x
// (mirrored at the end). P1 (or P(n-2)) and the knot K[p] (or K[f - p], f the last index)
// go. [in/out] c: points and knots replaced (new arrays) and its cache dropped when
// something went; nothing changed otherwise.
void trim_degenerate_pcurve_ends(gco::pcurve* c, double x);

// The first edge use of the face whose edge id is 0 or less (a flagged degenerate use):
// - on a psurface: its degenerate sides (get_surface_range_tol at 1e-4, the cached code
//   cleared) are collapsed; without any, the run log's progress file gets "Error in face
//   id %d miptr %d definition" and the reset lines, the test is repeated at 1e-3, 1e-2 and
//   1e-1 (first success collapsed, "surface reset successfully to tolerance %f"), and when
//   none finds a side ("Error: Unable to reset surface gco id %d") the flagged use is
//   removed from its loop (its uv curve freed) when its neighbour's edge and the edge
//   find_adjacent_loop_edge gives across it meet at their shared vertex (" - degenerate
//   edge flag removed");
// - on a surface of revolution: get_srev_range_tol at 1e-4 (it may move generator ends onto
//   the axis), nothing else;
// - other surfaces, or no flagged use: nothing.
// block, face: the face's slot. The lines go straight to the progress file, whatever the
// class switches say. Nothing is changed when the face or its surface cannot be had.
void check_face_degenerate_edges(gco_block* block, int face);
