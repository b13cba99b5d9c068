#pragma once
// Edge curves (pcurves) made ready for the Parasolid writers: short end spans cut off, the
// curve trimmed to its vertices, spans of almost zero length between C0 knots removed, C0
// knots lowered where the curve is smooth anyway, and the edge divided at every C0 knot left
// (a distinct interior knot of multiplicity equal to the degree) and, when closed, once more
// in two.
//
// Each division appends three slots at the block's count: the new curve, then the new vertex,
// then the new edge (the block grows as needed; slot pointers taken before may be stale).
// [in/out] changed: set to 1 by every change.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Trims the curve to its extents, then cuts off a first (last) span whose middle and end
// point both lie closer than length to the curve's start (end); a cut that fails is undone.
// A curve of one span is only trimmed. Returns 0; -1 when the curve cannot be trimmed or
// evaluated.
int trim_short_end_spans(gco::pcurve* pc, double length);

// The whole division of edge edge_id (its curve must be a pcurve). An interior tiny span
// between two C0 knots becomes one knot of multiplicity p at the pair's mean, the curve
// outside the span unchanged. Returns 0; -1 when a trim, projection, evaluation or division
// fails (divisions made before it stay).
int divide_edge_curve_at_c0(gco_block* block, int edge_id, int* changed);

// Splits edge edge_id at curve parameter s: the edge keeps the part before s, a new edge (a
// copy of its header, relations, attributes and slot id) the part after, with a new vertex
// at the split point; the uv curves of both faces' uses are split there too. Returns 0; -1
// when the curve cannot be cut, a face's use or its uv parameter cannot be had, or the uv
// split fails.
int split_edge_at_param(gco_block* block, int edge_id, double s);

// Lowers each interior knot of multiplicity p (p >= 2) by one where its control point lies
// within tol of the point dividing the chord of its neighbours in the ratio of its legs (for
// a rational curve the weights must follow within 1e-8), rescaling the knots after it so the
// legs' parameter lengths keep their ratio. In place; the curve's cache is dropped.
void remove_smooth_c0_knots(gco::pcurve* pc, double tol);
