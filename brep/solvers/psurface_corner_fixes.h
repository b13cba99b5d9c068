#pragma once
// A psurface face's net made to follow its neighbours: the corners moved onto the side
// curves (or where two side surfaces meet), the side edges' vertices put on those curves,
// the whole net bent so its corner control points reach the corners, every constrained
// side refitted to its curve and its edge given that curve; then the corners whose two sides
// are free snapped onto the vertices found there.
//
// Sides 1 u min (column 0), 2 u max, 3 v min (row 0), 4 v max; entry side - 1 of the
// table. Corners 0 (u min, v min), 1 (u max, v min), 2 (u min, v max), 3 (u max, v max),
// model-space points. Side 3 runs from corner 0 to 1, side 2 from 1 to 3, side 4 from 2 to
// 3, side 1 from 0 to 2. Debug lines go through progress_debug while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"
#include "gco/records/psurface.h"

// The psurface edge fixer's side table: per side whether it has a constraint curve, its
// edge (edge_data index, -1 none), the curve (type 2, 3 or 6; owned by the table's user,
// who frees it with free_psurf_side_table), the surface it follows, and the iso direction
// and value it was made at (not read by the corner fix).
struct psurf_side_table {
  int fixed[4] = {0, 0, 0, 0};
  int edge[4] = {-1, -1, -1, -1};
  int curve_type[4] = {0, 0, 0, 0};
  void* curve[4] = {nullptr, nullptr, nullptr, nullptr};
  int surf[4] = {0, 0, 0, 0};
  int iso_dir[4] = {0, 0, 0, 0};
  double iso_value[4] = {0.0, 0.0, 0.0, 0.0};
};
// Frees the side curves by their type and empties the table.
void free_psurf_side_table(psurf_side_table* t);

// The face's psurface net made to follow the fixed sides of t (its curves may be replaced
// in place). 0; -1 when the face's surface is not a psurface, an evaluation of a side's
// direction or a projection onto the psurface fails, or a side edge's curve fix fails (the
// sides handled before stay handled).
int psurf_corner_fix(gco_block* block, int face, constraint_table* table,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices, psurf_side_table* t, double fix_tol);

// Each corner moved onto the curves of its fixed sides: onto both side surfaces from the
// mid-point of its two feet (that mid-point when the surfaces are parallel), onto one foot,
// or left. [in/out] corners (4 x 3). 0; -1 for a side curve of another type.
int psurf_corner_intersect(gco_block* block, const psurf_side_table* t, double corners[4][3],
                           double fix_tol);

// The side edge's two vertices put on the side curve (type 2, 3, 6) or where the curve
// holding a vertex meets the side curve or the side surface S; marks updated. 0 when both
// were handled; else 0 or -1 (-1: the vertex is off S) for the vertex where it stopped.
int psurf_vertex_fix(gco_block* block, const edge_data& e, std::vector<vertex_data>* vertices,
                     void** curve, int* type, int S, double fix_tol);

// Moves every flagged corner control point to its new corner and the rest of the net by
// the bilinear blend of the corner displacements over chord parameters.
void psurf_shift_corners(gco::psurface* ps, const double corners[4][3], const int flags[4]);

// Snaps each corner whose two sides are free onto a vertex of those sides' edges within
// sqrt(6e-4) / unit factor. 0; -1 when surf_id is not a psurface.
int psurf_vertex_corner_fix(gco_block* block, int surf_id, const std::vector<edge_data>* edges,
                            std::vector<vertex_data>* vertices, const psurf_side_table* t);

// The control point (col, row) takes the edge's start or end vertex when its squared
// distance is below limit2. 1 when moved, -1 otherwise.
int snap_corner_to_vertex(const edge_data& e, const std::vector<vertex_data>* vertices,
                          gco_block* block, gco::psurface* ps, int col, int row, double limit2);
