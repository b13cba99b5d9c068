#pragma once
// CSG primitive direction tidy-up (keyword csgfix): the plane normals, axis directions and
// edge vectors of a history's operands, parallel or square only up to rounding, are made
// exactly parallel (near-axis ones exactly axial) and exactly square, then written back.
// The per-operand gather and apply are those of csg_prep.h; the snap step,
// align_primitive_directions (declared there), is built here:
//
// 1. The directions of all sets in set order (within a set: plane normals, axis
//    directions, vectors) are clustered in order: each unassigned one leads a cluster
//    direction r, made exactly axial when two of its components are below 1e-10 (one such
//    component is zeroed and r renormalised); two passes over every later direction take in
//    those with |r . d -+ 1| < 1e-7 (sign +-1): an exact axis direction among them becomes
//    r (with that sign) unless r is one already, otherwise r becomes the running mean
//    (count r + sign d) / (count + 1), renormalised. A direction met in both passes counts
//    twice. Components below 1e-10 of the final r are zeroed, r renormalised.
// 2. Leaders whose directions have |cos| < 1e-4 are squared pairwise in order: the later
//    one turns about the earlier one onto exactly 90 degrees, unless it is an exact axis
//    direction, in which case the earlier one turns (two axis directions stay).
// 3. Every leader gets its cluster direction, every member its sign times its leader's.

#include "gco/block.h"

// The history of the CSG solid `csol_id`: every operand above 0 of every operation, operand
// 1 then operand 2, gets a set of its own (one per appearance; results of operations and
// absent operands none), gathered, snapped (after the three INFO lines
// "**********************************************************\n", "Second print\n",
// "**********************************************************\n") and applied back in
// the same order. flag is not used. Returns the status of the last apply (0 when none);
// -1 for an id that names no CSG solid (nothing done).
int tidy_csg_primitive_directions(int csol_id, gco_block* block, int flag);
