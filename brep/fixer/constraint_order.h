#pragma once
// Ordering of one face group for solving: the group's face constraints become before/after
// relations by fixed rules applied in repeated passes, faces that stay unordered lose
// their open face constraints, the vertex constraints are resolved once every face is
// ordered, and the solution order lists each face after everything in its before_list,
// psurface faces last.
//
// Rule messages ("constraint <label> - %d is after %d" and the like) go through
// progress_info, those of the psurface rule through progress_debug, all only while
// fix_debug is on; the rules work the same with the switch off.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Orders the group (count faces of face_group) and fills order (room for count). Returns
// 0 when every face was placed, -1 otherwise.
int order_group_constraints(gco_block* block, std::vector<face_data>* faces,
                            std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                            constraint_table* table, const int* face_group, int count,
                            double heal_tol, int* order);

// The psurface rule for psurface face `face`: each neighbour off a psurface comes before
// it; between two psurfaces the one on which the edge is a boundary line goes after the
// one on which it is an inner line.
int order_psurface_neighbours(gco_block* block, constraint_table* table, int face);

// One ordering step for face R on a surface of entity type surf_type. Returns 0.
int order_face_constraints(gco_block* block, constraint_table* table, int face, int surf_type,
                           double heal_tol);

// Pair rules of two candidate entries c1, c2 of the face. [out] *result 0, 1 or 2. 0.
int tcyl_pair_rule(gco_block* block, const constraint_table& table, int face, int c1, int c2,
                   int* result);
int srev_pair_rule(gco_block* block, const constraint_table& table, int face, int c1, int c2,
                   int* result);
// [out] *result 1 when the neighbours of the two entries lie on matching surfaces of one
// type (tcylinders related, srevolutions identical or coaxial, planes coinciding), else 0.
int neighbour_surfaces_match(gco_block* block, const constraint_table& table, int face, int c1,
                             int c2, double heal_tol, int* result);

// Deletes the face constraints of the group's faces whose neighbour is in neither list
// (kind 9 entries stay); following entries move down.
void delete_unordered_constraints(constraint_table* table, const int* face_group, int count);

// 0 when every face of face's before_list is among the first `placed` entries of order,
// else -1.
int all_before_placed(const constraint_table& table, int face, const int* order, int placed);

// After placing face R: each kind 1-3 neighbour of R (R on a tcylinder, srevolution or
// plane) whose before_list is all placed follows at once. [in/out] done (per group
// position), *placed.
void place_strong_followers(gco_block* block, const constraint_table& table, int face,
                            const int* face_group, int* done, int count, int* order, int* placed);

// Listing of the group's constraint sets through progress_info.
void dump_constraint_table(const constraint_table& table, const int* face_group, int count);
