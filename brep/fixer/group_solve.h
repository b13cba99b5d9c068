#pragma once
// The solid fixer's constraint stage: the faces of the solid are split into connected
// groups of tangent faces (the pair matcher grows each group as it records the face's
// constraints), groups whose gaps are all within fix_tol are left alone, and every other
// group is ordered and then solved face by face by the surface solvers.
//
// Trace lines (progress_debug, only while fix_debug is on): per group of two or more
// faces "Automatic Yippee - no fix needed", "Rats" (ordering failed), "Yippee" (every
// solver succeeded) or "Whoops" (some solver failed); "Constrain surface %d" per solved
// face. Gaps are read through read_work_gap: one too large to fix counts as 0.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// The group walk over all nfaces faces of face_data. solid is not used. Returns 0 whatever
// happened to the groups.
int solve_face_groups(gco_block* block, int solid, double heal_tol, double fix_tol,
                      std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                      std::vector<face_data>* faces, int nfaces);

// 1 when some gap of the group (count faces of face_group) is above fix_tol, else 0: for a
// point constraint any surface gap of its vertex; for a face constraint the three gaps of
// the first edge of the face that borders the neighbour's surface, and the gaps of that
// edge's end vertices to the face's and the neighbour's surfaces.
int group_needs_fix(const constraint_table& table, const std::vector<face_data>& faces,
                    const std::vector<edge_data>& edges, const std::vector<vertex_data>& vertices,
                    int count, const int* face_group, double fix_tol);

// Calls the solver of every face of the order (count faces) that has something before it
// or lies on a psurface, by its surface type. Returns the sum of the solvers' results.
int solve_group_in_order(gco_block* block, constraint_table* table, std::vector<face_data>* faces,
                         std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                         int count, const int* order, double fix_tol, double heal_tol);
