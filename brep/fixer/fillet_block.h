#pragma once
// Ordering rules for blends, run before the ordering passes of a group: around an
// srevolution face with an arc generator the run of blend-related faces (the fillet block)
// is collected, the block's blend radii are set to the start face's radius c, and
// before/after relations are added (rules 10a-10p); flat faces touched by the block are
// paired (parallel pairs get kind-12 face constraints, perpendicular pairs kind 13); where
// the block has no blend neighbour, the ring of faces around the start face (the annulus)
// is ordered instead (rules 20a-20e, 21a, 21b).
//
// Radii within 1 % of c (strictly) join the block; a radius set to c is reported ("Fillet
// corner srev radius %.9f to %.9f", "Fillet blend tcyl radius %.9f to %.9f", progress_debug
// while fix_debug is on) when it differed by more than 1e-5 c. Every relation goes through
// add_after; its message is written only when it was recorded.

#include <vector>

#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Runs process_fillet_block from each srevolution face of the group with nothing before it,
// once per kind-10 or kind-11 entry. Returns 0.
int check_fillet_blocks(gco_block* block, constraint_table* table, const int* face_group,
                        int count, double heal_tol);
// The fillet block from start face `start`. Returns 0.
int process_fillet_block(gco_block* block, constraint_table* table, int start, int count,
                         double heal_tol);
// Rule 10m over the flat faces (planes and string-generator tcylinders) and the combined
// block list; then order_perpendicular_flats. Returns its result, 0 with nothing to do, -1
// when a flat face has no normal.
int order_flat_pairs(gco_block* block, constraint_table* table, const int* flats, int nflats,
                     const int* combined, int ncombined);
// Rule 10y for the perpendicular pairs (two entries a pair). Returns 0.
int order_perpendicular_flats(gco_block* block, constraint_table* table, const int* combined,
                              int ncombined, const int* pairs, int npairs);
// The annulus rules from start face `start` (an srevolution). Returns 0, -1 when the start
// face is not on an srevolution.
int order_annulus(gco_block* block, constraint_table* table, int start, int count);
