#pragma once
// Solids along routed centrelines: a pipe primitive along any centreline, a rectangular
// duct along one straight segment, and one mitred round solid along a whole run. Each
// builds its B-rep in a scratch block and appends a renumbered copy to the model, every
// appended entity carrying the centreline's MIPTR (its slot id) as slot id. Nothing of a
// failed solid reaches the model.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// [in/out] block: the model; [in] gco_id: a string or conic centreline; drop 1: the
// centreline is a temporary entity in the last counted slot, removed (data freed, count
// lowered) once the B-rep is built, so the solid takes its slot; outer, inner: the radii
// (inner 0 for a rod). [out] *out_id: first appended entity (the B-rep solid), -1 on
// failure. Returns 0; -1 after its message, the model untouched (a dropped centreline is
// removed only on success).
int build_round_pipe_solid(gco_block* block, int gco_id, int drop, double outer, double inner,
                           int* out_id);

// A rectangular duct w x h (part units) with a wall along the first segment of the string
// centreline gco_id; drop and out_id as build_round_pipe_solid. Section frame: u = (0, 1,
// 0) for a vertical axis t, else u = unit(t x Z); v = u x t. A wall of 0 or less, or one
// that leaves no bore, gives a solid duct. Returns 0; -1 after its message.
int build_rect_duct_solid(gco_block* block, int gco_id, int drop, double w, double h,
                          double wall, int* out_id);

// One solid of radius diameter / 2 (no bore: inner is ignored) along the whole string
// centreline gco_id (an NLINE): segments shorter than diameter / 3 merged, collinear
// points dropped; two points left give a straight pipe, more a mitred solid with its
// joint sections on the bisecting planes. The solids get the NLINE's layer and
// attributes; on success property 47106 is deleted from the NLINE. Returns 0; -2 (with
// the too-short warning, model untouched) when fewer than two points remain; -1 after
// its message, model untouched.
int build_single_route_solid(gco_block* block, int gco_id, double diameter, double inner);

// [in/out] scratch: an empty block filled with the segment surfaces and the solid.
// [in] halves: 2n half-circle section curves, halves[2k] the upper and halves[2k + 1] the
// lower half of section k, both running the same way round, all of one degree, count and
// knots; points: the n route points. Surfaces of segment k get the ids 2k and 2k + 1.
// Returns 0; -1 after "Error - Unable to build electrical pipe solid\n" (scratch then
// holds what was made, for the caller to free).
int build_mitred_pipe_solid(gco_block* scratch, const gco::pcurve* const* halves, int n,
                            const double* points);
