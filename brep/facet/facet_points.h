#pragma once
// Facetting services that face boundary generation needs before the rest of facetting is
// built: halving a closed edge curve, and splitting every loop of a face that consists of
// one closed edge into two edges.
//
// New entities of one split take three slots from the caller's top: T (second half of the
// curve), T + 1 (new edge), T + 2 (new vertex). The slot array grows as needed and the
// block's count covers every slot written; slot pointers taken before a call may be stale
// after it (records stay where they are).

#include "gco/block.h"

// The parameter at which split_closed_curve halves curve curve_id: the mean of the angles
// of a conic, 0.5 of a two-point string, for a NURBS pcurve the mean of the first two
// distinct knots of its range (fewer than 3) or the interior distinct knot with the
// largest (k - first)(last - k). [out] *t (absolute). Returns 0; -1 for another curve (a
// string of more than two points, a pcurve of another kind), *t untouched.
int closed_curve_split_param(gco_block* block, int curve_id, double* t);

// Halves curve curve_id at closed_curve_split_param: it keeps the first half, the empty
// slot new_id (a copy of its header, relations and attributes) gets the second. Returns 0;
// -1 with the block as it was for another curve type or a bad slot.
int split_closed_curve(gco_block* block, int curve_id, int new_id);

// Empties the three slots from first on (record, header, attributes, relations) and sets
// their ids to -1. Nothing for slots outside the block.
void clear_split_slots(gco_block* block, int first);

// For every domain of face face_id with exactly one use whose edgeptr is an edge: the
// split point P (the curve at its split parameter), the uv parameter of P on the use's
// curve (eval_face_edge_points, else 0.5 when the uv curve's point there lies within 1e-5
// of P; 0.5 without a uv curve) and on the other face's use of the edge (shifted by one
// knot range into the curve's range; 0 without a uv curve) are settled and the uv splits
// checked before anything is cut; then the curve is halved, both uses split, and the new
// edge and vertex made (create_split_edge); *top grows by 3. [in/out] *top. Returns 0; -1
// after "Error in curve division for single edge domain", "Error in evaluation of single
// edge curve ", "Error in evaluation of single edge split point", "Failure in splitting of
// face single edge" or "Failure in splitting of single edge face" (progress_error, each with
// a line feed): the domain that failed is as it was and its slots empty, earlier splits
// stay and *top covers them.
int split_single_edge_domain(gco_block* block, int face_id, int* top);
