#pragma once
// The solid fixer's surface solvers, one per surface type of a face in a group's solution
// order: each changes the face's surface (and its edge curves) so that it meets the faces
// of its before_list as their constraints require, after those faces have been solved.
//
// This build does not have them yet. A solver whose face has nothing before it needs
// nothing and returns 0 silently; otherwise it writes "<name> not available in this
// build" through progress_error and returns -1 without touching the block or the tables.
// psurf_edge_fixer always has work (it runs for every psurface face) and so always fails.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Srevolution face `face` (face index). 0 when nothing was needed or the change succeeded;
// -1 when the constraints need a case it cannot solve.
int srev_solver(gco_block* block, int face, constraint_table* table,
                std::vector<face_data>* faces, std::vector<edge_data>* edges,
                std::vector<vertex_data>* vertices, double fix_tol, double heal_tol);
// Tcylinder face; results as srev_solver.
int tcyl_solver(gco_block* block, int face, constraint_table* table,
                std::vector<face_data>* faces, std::vector<edge_data>* edges,
                std::vector<vertex_data>* vertices, double fix_tol, double heal_tol);
// Plane face; results as srev_solver.
int plane_solver(gco_block* block, int face, constraint_table* table,
                 std::vector<face_data>* faces, std::vector<edge_data>* edges,
                 std::vector<vertex_data>* vertices);
// Psurface face: fits its edges to its neighbouring faces. 0 on success.
int psurf_edge_fixer(gco_block* block, int face, constraint_table* table,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices, double fix_tol);
