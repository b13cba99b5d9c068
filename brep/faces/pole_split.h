#pragma once
// Steps of splitting face edges where their curves pass through a surface pole: whether a
// split at a curve parameter is acceptable for the face's surface, where the same edge is
// used again, and adding the use of the split-off edge to a face loop. A use is addressed
// by its position in the face's per-use arrays, counted over all loops in order. Nothing
// here prints.

#include "gco/block.h"
#include "gco/records/face.h"

// Projects the curve points a tenth of the range (t0, t1) either side of x (halfway to the
// end when x lies within a fifth of the range of it) onto the face's surface (tolerance
// 1e-4 mm, closure on) and accepts the split when both uv points lie in box widened by
// 1e-6 of its size and keep that distance from every collapsed side (ucode, vcode:
// degenerate-end codes; box: umin, vmin, umax, vmax). Returns 0 when acceptable; -1
// otherwise, also for a bad face, use position, edge or curve, or a failed evaluation or
// projection.
int check_pole_split_point(gco_block* block, int face_id, int k, double x, double t0,
                           double t1, int ucode, int vcode, const double box[4]);

// [out] *other_face: the edge's other face (this face for an edge it bounds twice, a
// seam); *position and *domain: the first use of the edge there (use k skipped within the
// same face), *position -1 when there is none. Returns 0; -1 (outputs untouched) when use
// k is out of range, its edge id is not positive or not an edge of the block, or the edge
// does not have two faces.
int find_other_edge_use(gco_block* block, int face_id, int k, int* other_face, int* position,
                        int* domain);

// Adds one use after use i in loop `domain`: the new use takes use i's direction and no uv
// curve; the new edge follows the old one, or comes first when use i is reversed (its
// direction below 1). The later uses move up. Returns 0; -1 (face unchanged) when the
// domain or position is out of range, the counts are broken or memory runs out.
int insert_edge_use(gco::face* f, int domain, int i, int new_edge);
