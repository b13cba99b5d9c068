#pragma once
// The solid fixer's surface solvers, one dispatcher per surface type of a face in a group's
// solution order: each picks the face's front constraint, runs the solver that moves the
// face's surface onto that neighbour, then the echo solvers that refix the edges shared with
// its further neighbours. Point constraints on the face's vertices are met first.
//
// A face with nothing before it needs nothing (0, silently). The result is that of the last
// solver called, or -1 for a case no solver meets. Debug lines only while fix_debug is on.
// psurf_edge_fixer runs for every psurface face.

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
// Debug and test aid: when set, told the name of every solver, fix and report that the
// dispatchers run, in the order they run.
extern void (*surface_solver_trace)(const char* solver);

// A point constraint entry (a copy): its vertex (vertices[face_id]) moved onto the crossing
// of the curve (gco id value1) and the surface (gco id value2), marked 2 with fix_id1 the
// curve and fix_id2 the surface. 0; -1 (nothing changed) when that fails.
int point_constraint_type1(gco_block* block, constraint_entry item,
                           std::vector<vertex_data>* vertices);

// Debug aid: lists through progress_info every edge of the face towards the entry's surface
// ("Missing contraint for surfaces ..."). Returns 0.
int report_missing_constraint(gco_block* block, int face, constraint_table* table, int S,
                              int item, std::vector<face_data>* faces,
                              std::vector<edge_data>* edges);

// Psurface face: fits its edges to its neighbouring faces. 0 on success.
int psurf_edge_fixer(gco_block* block, int face, constraint_table* table,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices, double fix_tol);
