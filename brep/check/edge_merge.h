#pragma once
// Closing up a sliver face like a zip: at its sharpest corner the two edges that meet there
// are merged into one edge, which then borders the faces on either side directly, until
// the face is down to two edges (joined into one) or to short edges (collapsed). And the
// edits this is built from: removing one use of an edge from a face, removing a face
// bounded by two edges, splitting an edge at a point, merging the two edges at a face
// corner, and splitting a loop that uses one seam edge twice.
//
// Face uses: one list over all domains (nedges[d] each), parallel arrays edgeptr,
// direction, edgecurve; a positive direction runs from the edge's vertid[0] to vertid[1].
// Entities that go are emptied in place (clear_gco_entity); nothing is compacted. A
// surface is emptied with its face only when no other face of the solid still uses it.
// Every id read from a record is checked against the block's count before it is followed.
// Tolerances are lengths in model units.

#include "gco/block.h"
#include "gco/records/face.h"

// Removes the first use of edge edge_id from the face: its uv curve freed, later uses moved
// forward, its domain's count one less, and a domain left empty taken out (ndom one less).
// The edge is not touched. Returns 0; -1 when the face does not use the edge.
int remove_face_edge_use(gco::face* f, int edge_id);

// Removes face face_id of solid solid_id when it has at most one domain of exactly two
// edge uses E1, E2: E1's use in its other face H becomes a use of E2 (direction -(d1 d2
// old)) and E2 borders H instead; without H, E2 loses the face (and goes when it is left
// without faces). E1 with its curve and the face with its surface go, the face leaving the
// solid's list. A face that is its solid's first shell's last face goes with both edges.
// Returns 0 always (nothing is done when the face does not qualify or H does not use E1).
int remove_two_edge_face(gco_block* block, int solid_id, int face_id);

// Merges edges x and y that meet at a corner of face face_id (consecutive edge uses in
// either order) and whose far ends lie within tol: one edge takes over the other's face on
// the far side (or both go when neither has one), the far end that stays moves to the
// midpoint of the two far ends and the other far end merges into it, and both uses leave
// the face. Returns 0; -1 (nothing changed) when the uses are not consecutive, the corner
// vertices differ, the far ends lie farther apart than tol or a vertex or face is missing;
// -1 also when a later step fails.
int merge_corner_edges(gco_block* block, int x, int y, int face_id, double tol);

// Splits edge edge_id at the projection Q of point onto its curve: the edge keeps the part
// from its start vertex to Q, a new edge runs from Q to the old end vertex, and each face's
// use is split at Q's uv parameter. Three entities are appended in this order: the curve
// (the part after Q), the edge, the vertex at Q. Returns 0; -1 with nothing changed when
// the projection fails or falls outside the edge's range or within tol of an end vertex, a
// face does not use the edge, Q's uv parameter lies within 1e-6 of its curve's length of
// either end of a use's uv curve or cannot be had, or the block cannot grow.
int split_edge_at_point(gco_block* block, int edge_id, const double point[3], double tol);

// For a seam edge used twice in one domain of its one face: uses next to each other (a
// spike into the face) are removed with the edge, and with each end vertex that has no
// other edge; otherwise the domain is split in two at the two uses (a part of uses without
// edge geometry becomes a loop of the lone vertex where it meets the edge), the edge
// leaving its vertices' lists ("Inconsistency in vertex %d processing for double edge %d\n"
// through progress_warn when a vertex is left without edges that is no lone vertex) and its
// slot emptied, with its 3D curve when no other edge uses that. Returns 0; -1 with nothing
// changed when the edge is not such a seam.
int split_loop_at_double_edge(gco_block* block, int edge_id);

// Closes sliver face face_id of solid solid_id at tolerance 1.01 x tol: repeatedly, at its
// sharpest corner, a short edge is deleted, or an edge is split where the other's far end
// projects onto it ("INFO : dist (%f) > tol (%f) - attempt to split one of the edges (%d
// %d)\n" through progress_debug), and the corner's two edges are merged ("INFO : dist (%f) <
// tol (%f) - attempt to merge the %d edges in face %d\n"), until two edges are left and the
// face is removed (remove_two_edge_face), or short edges are left and it collapses
// (remove_collapsed_face). The topology check runs on the solid before every pass (its
// report goes to the run log). Returns 0 when done (also when the face went during a step);
// -1 when the face has more than one domain or is not in the solid, no corner qualifies, or
// a step fails (earlier passes are not undone).
int merge_face_edges(gco_block* block, int solid_id, int face_id, double tol);
