#pragma once
// Two psurface cases outside the corner fix: a closed psurface shared by two faces, split
// along its seam and an interior iso line (each face's copy cut to its own open half, the
// seam and split edges put on the iso lines), and the iso curve of a neighbouring psurface
// that a side follows along an iso edge.
//
// Iso direction 1: u constant (the curve runs in v); 2: v constant. Edge forms 1 u min,
// 2 u max, 3 v min, 4 v max, 5 interior u line, 6 interior v line. Debug lines go through
// progress_debug while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// The face's type-10 pairing with its one dependency. 0 (also when the forms or closure do
// not make a split, nothing changed); -1 when the pattern of dependencies and items does
// not hold or a face's parameter data cannot be made.
int psurf_solver_type10(gco_block* block, int face, constraint_table* table,
                        std::vector<face_data>* faces, std::vector<edge_data>* edges,
                        std::vector<vertex_data>* vertices, double fix_tol);

// Puts edges[E] on the iso line (direction, value) of psurface surf: free vertices onto the
// line, vertices held by a crossing curve to the crossing, fixed ones kept; the edge's curve
// becomes the iso curve. 0; -1 (the first vertex may have moved, the curve unchanged).
int psurf_type10_edge_fix(gco_block* block, int surf, int E, int direction, double value,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// [out] *type, *curve (the caller's): surf's iso curve in direction through both vertices
// (v0, v1 indices into vertices), trimmed between them. 0; -1 when a vertex cannot be
// projected, their iso values differ by more than 0.01, or the curve cannot be made.
int psurf_side_iso_curve(gco_block* block, int surf, int direction, int v0, int v1,
                         const std::vector<vertex_data>* vertices, int* type, void** curve);
