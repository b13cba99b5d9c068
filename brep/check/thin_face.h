#pragma once
// How thin a face is, and its building blocks: stepping round a loop past pole uses, the
// inside angle at a corner, projection onto a curve that knows an arc's far side, and the
// edge opposite a point. Nothing here changes the model.
//
// Uses: the face's one list over all domains (nedges[d] each, the first domain the outer
// loop). A pole use is a use whose edgeptr is 0 or negative (a use without edge geometry or
// a lone vertex). A loop is addressed by its domain index and the list positions of its
// first (a) and last (e) use. Tolerances are lengths in model units.

#include "gco/block.h"
#include "gco/records/face.h"

// Width of face face_id: walks the outer loop from its sharpest corner (or from use
// `start` of the first domain; -1 chooses) and measures, sample by sample, the distance to
// the edges on the opposite side; a use on the sampled edge's own curve (a seam's other use)
// is no opposite side. [out] *width: the largest distance measured when every
// distance stays within tol (a sliver), else 2 x tol (also when a corner is found wide or
// nothing could be measured); for an outer loop of one edge around a lone vertex, that
// vertex's distance from the edge. Returns 0 with *width set; -1 when the face, its start or
// opposite use cannot be had, a parameter range or a sample evaluation fails, or a lone
// vertex of the second domain is not a vertex (*width then 0 or untouched).
int check_thin_face(gco_block* block, int face_id, int start, double tol, double* width);

// Inside angle of the face's boundary at the corner where use `use` (list position)
// starts: pi where the boundary runs straight on, near 0 at a cusp. With tol > 0 the corner
// is also tested for being wide: two sides 1.5 x tol apart before they are tol apart.
// [out] *angle, *wide (0 or 1). Returns 0; -1 (outputs untouched) when the use is not an
// edge, has no previous edge use, or a projection or tangent fails or is degenerate.
int face_corner_angle(gco_block* block, int face_id, int use, double tol, double* angle,
                      int* wide);

// The edge use before (prev) or after (next) list position `use` within the loop [a, e]
// of domain `dom`, cyclically, stepping over one pole use. [out] *out. 0; -1 when there is
// none (*out untouched), also for a use outside [a, e] or a loop outside the face's uses.
int prev_edge_use(const gco::face* f, int use, int dom, int a, int e, int* out);
int next_edge_use(const gco::face* f, int use, int dom, int a, int e, int* out);

// project_point_to_curve, and for an arc whose projected angle falls outside its range the
// point of the arc opposite (angle -/+ pi) when that one lies on it. [out] foot, *param,
// *dist. The projection's result (0 or -1).
int project_point_to_curve_arc(gco_block* block, int curve_id, const double point[3],
                               double foot[3], double* param, double* dist);

// Searches the loop of domain `dom` backwards from use `current` for an edge nearer to
// `point` than *best: at most as many steps as the loop has uses, stopping at a flagged use
// (flags: one per use of the face, 1 a pole use or short edge) and stepping over uses on the
// sampled use's own curve. An edge counts when the point projects strictly inside its
// parameter range. [in/out] *best; [out] *found. Returns 1 when a nearer edge was found
// (it stops once *best is below tol), else 0.
int find_opposite_edge(gco_block* block, int face_id, int sampled, int dom, int current,
                       const double point[3], const int* flags, double tol, double* best,
                       int* found);
