#pragma once
// Face loops that touch at a vertex, which the kernel rejects: two edge uses of one face
// whose ends meet at (nearly) one point. Two loops touching become one loop; an outer loop
// pinched into two regions becomes two faces; an inner loop pinched into a hole and an
// island gives the island a face of its own. And the test that tells a doubled edge from a
// touch: whether an edge runs along the next edge of its loop.
//
// Face uses: one list over all loops (the first loop is the outer one), parallel arrays
// edgeptr, direction, edgecurve; the end vertex of a use is its edge's vertid[1] for a
// forward use, vertid[0] for a reversed one. Loop measure S of a run of uses: the sum of
// the uses' uv curve measures (pcurve_uv_area) and of (ub - ua)(va + vb) for each step from
// one curve's end to the next curve's start; counter-clockwise runs have S < 0.
// New faces take two slots at the block's count (a copy of the surface, then the face);
// slot pointers taken before a call may be stale after it. Every id read from a record is
// checked against the block's count before it is followed.

#include "gco/block.h"

// Whether the edge of the use at list position `use` runs along the next edge of its loop
// (at the use's end vertex): more than half of its samples project onto the next edge's
// range, all of those within tol, the largest below tol. 1 yes; 0 no (also for a negative
// position, a next edge that cannot be found or is the same edge, or whose range cannot be
// had); -1 for a bad face, use or edge, or when the edge's own range cannot be had.
int edge_runs_along_next(gco_block* block, int face_id, int use, double tol);

// Loops a and b of the face (a < b) touch where the use at position x_pos of loop a (list
// position x_list) and the use at y_pos of loop b (list position y_list) end. Loop a
// becomes: its uses to x_pos, loop b's after y_pos, loop b's to y_pos, its own after x_pos;
// loop b goes. The two end vertices are then joined (merge_vertices at tol) when they
// differ. Returns 0; -1 with nothing changed for a bad entry or when memory runs out; -1
// with the loops joined when the vertices cannot be joined.
int join_face_loops_at_touch(gco_block* block, int face_id, int loop_a, int loop_b, int x_edge,
                             int x_pos, int x_list, int y_edge, int y_pos, int y_list,
                             double tol);

// The ends of outer-loop uses i1 < i2 (edges edge1, edge2) touch. Part 1 is the uses 0..i1
// and i2 + 1..end, part 2 the uses i1 + 1..i2. Both clockwise: -1. Otherwise the end
// vertices are joined; when one part is a lobe inside the other (measures of opposite
// signs) that is all; else part 1 with the inner loops inside it becomes a new face on a
// copy of the surface (after this face in its solid's list), part 2 and the other inner
// loops stay. An inner loop that no test point places goes with part 1. Returns 0; -1
// with nothing changed for a bad entry, a curve that cannot be measured or when memory or
// slots cannot be had, and -1 when the vertices cannot be joined.
int split_face_at_outer_touch(gco_block* block, int solid_id, int face_id, int edge1, int edge2,
                              int i1, int i2, double tol);

// The ends of uses i1 < i2 (positions in inner loop k; edges edge1, edge2) touch. Part A
// is the uses 0..i1 and i2 + 1..end, part B the uses i1 + 1..i2, measured by their curves
// alone. Both positive: a part B of two uses has its end vertices joined (that result),
// else -1; both negative: -1. Otherwise the end vertices are joined and the part with the
// negative measure (an island) becomes the one loop of a new face on a copy of the
// surface; the other part stays as loop k. Returns 0; -1 with nothing changed for a bad
// entry, a curve that cannot be measured or when memory or slots cannot be had, and -1
// when the vertices cannot be joined.
int split_face_at_inner_touch(gco_block* block, int solid_id, int face_id, int loop_k, int edge1,
                              int edge2, int i1, int i2, double tol);
