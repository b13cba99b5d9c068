#pragma once
// Repair of NURBS geometry that is only C1 smooth or less before JT output. A break is an
// interior distinct knot (merged at 1e-8 of the range) whose multiplicity is at least the
// degree - 1. Knots are removed where the geometry allows; pcurves and psurfaces are then
// split at the breaks left, B-rep edges at the breaks of their curves, every face's psurface
// trimmed to the knot spans its faces use, and the faces of solids that still span a break
// cut along it. A single Bezier piece is never reduced, split or trimmed.
//
// New entities are appended at the block's count (the block grows; slot pointers taken
// before a call may be stale after it). Every failure of one entity goes to the run log
// (progress_error) and the pass goes on.

#include "gco/block.h"
#include "gco/records/psurface.h"

// The knot-removal tolerance of the export's C1 pass, for its test and its repair.
constexpr double kC1KnotTolerance = 0.001;

// Whether the psurface at surface_id is C1 smooth as the repair sees it: a copy has its knots
// removed within kC1KnotTolerance, and a break left in either direction fails it (a single
// Bezier piece has none). 0 smooth, 1 not, -1 when the slot holds no psurface or memory runs
// out; the block is not changed.
int test_psurface_c1(gco_block* block, int surface_id);

// The whole repair, knot-removal tolerance knot_tol, uv curve tolerance edge_tol. Each
// stage visits the slots that were there when it started. Returns 0; -1 when memory for
// its own lists runs out.
int repair_c1_continuity(gco_block* block, double knot_tol, double edge_tol);

// Removes the knots of the psurface that can go within tol (for a rational surface tol
// w_min / (1 + P_max)); the record is replaced only when something was removed. gco_id
// names the surface in "Error: failed check_psurface_continuity_max %d\n". Returns 0, also
// after that reported failure (surface unchanged); -1 when memory runs out.
int remove_psurface_knots(gco::psurface* s, double tol, int gco_id);

// The pcurve at gco_id cut at its breaks: it keeps the first piece, the others are
// appended in order. [in/out] *splits: one more per cut. Returns 0; -1 on failure (the
// cuts made stay).
int split_pcurve_at_c2_breaks(gco_block* block, int gco_id, int* splits);

// The psurface at gco_id cut at its u breaks, each piece at its v breaks; the surface keeps
// the first piece, each cut appends a copy. [in/out] *u_splits, *v_splits. Returns 0; -1 on
// failure.
int split_psurface_at_c2_breaks(gco_block* block, int gco_id, int* u_splits, int* v_splits);

// The edge at gco_id cut at each break of its pcurve: per cut a new edge, a new vertex at
// the break and the curve's second part (in that slot order); each face using the edge
// gets the new edge's use beside the old one in loop order, and both uses lose their uv
// curve (the caller rebuilds them). [in/out] *splits. Returns 0; -1 on failure.
int split_edge_at_c2_breaks(gco_block* block, int gco_id, int* splits);
