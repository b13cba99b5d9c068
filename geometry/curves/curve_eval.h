#pragma once
// Curve evaluation by GCO id.
//
// curve_eval_points, the layout of every curve evaluation result: for N parameters,
// N x 3 doubles (x, y, z of each point, in parameter order), or N x 6 (the point, then the
// first derivative). The caller allocates it. Parameters are absolute curve parameters or,
// with the normalised flag 1, values in 0..1 over the curve's whole range:
//   conic     angle (parabola: distance along the vertex tangent); start to end angle
//   string    segment index + fraction; each segment an equal share
//   pcurve    knot parameter; the extents when trimmed, else the knot range (Bezier 0..1)
//   comp_crv  member index + fraction of the member's normalised range; members equal
//             shares; the derivative is the member's own, in the member's own direction
// A list stops at the first parameter that fails; earlier results stay written.

#include "gco/block.h"
#include "gco/records/generator.h"

// By the entity's type: 2 conic, 3 string, 6 pcurve (points by curve kind), 44 comp_crv.
// Returns 0; -1 with nothing written for an id outside the block, an empty slot, another
// type, or a conic of unknown kind; -1 from the curve's evaluator.
int eval_gco_curve(gco_block* block, int gco_id, int count, const double* params,
                   int normalised, double* out);
// As eval_gco_curve with first derivatives; every pcurve kind goes through the stored-knot
// evaluator (true derivatives; may clear a rational flag whose weights are all equal).
int eval_gco_curve_tangents(gco_block* block, int gco_id, int count, const double* params,
                            int normalised, double* out);

// Composite curves member by member. Returns 0; -1 without members, for a member that fails
// or is not a curve of the block, or for members nested deeper than 64 levels (a cycle).
int eval_comp_crv_points(gco_block* block, int gco_id, int count, const double* params,
                         int normalised, double* out);
int eval_comp_crv_tangents(gco_block* block, int gco_id, int count, const double* params,
                           int normalised, double* out);

// The curve held by a generator (2 conic, 3 string, 6 pcurve), as eval_gco_curve. Returns
// 0; -1 with nothing written for another curve type, a missing curve or a conic of unknown
// kind; -1 from the pcurve evaluator.
int eval_generator_curve(gco::generator* gen, int count, const double* params, int normalised,
                         double* out);
