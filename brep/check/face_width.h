#pragma once
// Per-face checks after the edge and vertex measurements: the width between an edge and
// its neighbouring edge, crossings and near approaches of any two edges of a face, a first
// loop that falls into two parts at a vertex it passes twice, and the clean-up of findings
// that only repeat what a sliver or a short edge explains.
//
// Check-result attributes written here (flag 'u', doubles; brep/check/check_values.h):
// FACE_SELF_INTERSECT (5030): curve A, curve B, crossing x, y, z; one per distinct crossing.
// FACE_MIN_WIDTH (5035): curve A, curve B, distance, point on A, point on B; at most one
// per pair of curves (the smallest). Crossing search: one curve box tree per edge curve
// (brep/check/segment_tree.h), searched within parameter windows between the end vertices,
// narrowed where two edges share a vertex.
// Tolerances are lengths in model units.

#include <vector>

#include "brep/check/segment_tree.h"
#include "gco/block.h"

// Width from edge use l of the face to its neighbouring edges at its two vertices: the
// largest distance of samples of the edge to the neighbour where they all lie within tol
// of it, else 2 tol; the smaller of the two ends. [out] *width. Returns 0 (width 0 for a
// negative l); -1 when the use has no edge, or its range or curve cannot be had.
int edge_edge_width(gco_block* block, int face, int l, double tol, double* width);

// Where two edges of one face meet at vertex ends (+1 start of A, -1 its end; likewise B):
// how far along they stay within tol of each other. [out] *pa, *pb parameters where they
// part, *code (1 apart at the vertex already, 2 parted at pa/pb, 3 together all along, 0
// nothing found). wa, wb: the windows of A and B. Returns 0; -1 when no answer was found.
int check_shared_end(const curve_box_tree* a, const curve_box_tree* b, int end_a, int end_b,
                     double tol, const double wa[2], const double wb[2], double* pa, double* pb,
                     int* code);

// Crossing and near-approach search over every pair of the face's real edge uses (trees:
// one per real use, in loop order over all domains; null entries skip their pairs). Adds
// FACE_SELF_INTERSECT and FACE_MIN_WIDTH to the face. Returns the status of the last
// recording step (0 normally); -1 when the face is missing or the tree count does not match.
int check_face_self_intersect(gco_block* block, int face, const std::vector<curve_box_tree*>& trees,
                              double tol);

// Records the unrecorded hits of tree a against the curve b_curve: hits near a shared end
// (0.02 of a window) are passed over, crossings become FACE_SELF_INTERSECT (once per point
// within tol), near approaches FACE_MIN_WIDTH (the smaller kept). shared: start of A, end
// of A, start of B, end of B. Returns 0, or -1 when an attribute could not be written.
int record_face_hits(curve_box_tree* a, const int shared[4], const double wa[2],
                     const double wb[2], gco_block* block, int face, int a_curve, int b_curve,
                     double tol);

// The face's first loop passing twice through one vertex and falling into two parts there.
// [out] *edge_a the first edge of the second part, *edge_b the first edge of the first part,
// *vertex. Returns 1 when found, 0 when not, -1 when uv curves or the surface's closure
// cannot be had. uv curves made for the question are freed again.
int check_split_domains(gco_block* block, int face, int* edge_a, int* edge_b, int* vertex);

// Removes findings a sliver or a short edge explains (tol: the sliver tolerance). Returns 0.
int clean_face_findings(gco_block* block, int face, double tol);
