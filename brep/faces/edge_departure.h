#pragma once
// Where two edges of a face that share a vertex part company: the crossing of their end
// tangent lines just beyond the vertex, and how far from the vertex one edge stays within
// the tolerance of the other, as a parameter on each curve. The face check narrows its
// crossing search with these.
//
// Departure codes: 0 nothing found; 1 the curves are farther apart than the tolerance
// already at the shared vertex; 2 departure parameters found; 3 the first curve stays
// within the tolerance of the second along its whole length.
// "end" arguments: above 0 the first curve's start is at the shared vertex, else its end.
// Ranges are (start, end) parameter pairs of curve 2. Projections onto curve 2 use the
// tolerance 1e-5 tol. Nothing here prints.

#include "brep/check/segment_tree.h"

// Crossing of the lines P1 + s D1 and P2 + t D2 ahead of both ends and farther than half
// the tolerance from them, projected onto both curves (tolerance 1e-4). [out] *code 2 with
// *t1, *t2 when both feet lie strictly inside their curves' ranges (first segment's t0 to
// last segment's t1) and within tol, else *code 0. Returns 0; -1 when a projection fails.
int end_tangents_crossing(const double P1[3], const double D1[3], const double P2[3],
                          const double D2[3], double tol, const curve_box_tree* tree1,
                          const curve_box_tree* tree2, double* t1, double* t2, int* code);

// Two strings: the departure along curve 1's segment at the shared vertex, in proportion to
// the distance of its far end from curve 2. [out] *code 2 with *t1, *t2; *code 3 (t1, t2
// untouched) when that far end lies on curve 2. Returns 0; -1 for other curve types, a
// failed projection, or a far end whose foot lies outside range2 widened by 0.1 %.
int string_end_departure(const curve_box_tree* tree1, const curve_box_tree* tree2, int end,
                         double tol, const double range2[2], double* t1, double* t2, int* code);

// Any curves: the near end, the far end, the segment joints (or four inner points of a
// single segment) and five bisection steps. [out] *code 1, 2 or 3 (t1, t2 set for 1 and 2).
// Returns 0; -1 when a needed projection fails or the far end's foot lies outside range2
// widened by 0.1 %.
int curve_end_departure(const curve_box_tree* tree1, const curve_box_tree* tree2, int end,
                        double tol, const double range2[2], double* t1, double* t2, int* code);
