#pragma once
// Solvers that move the tcylinder S (gco id) of face `face` onto a settled neighbouring
// tcylinder that is another surface (constraint item `item`): type 4, the two directions
// parallel and the shared edges along them (with the case of two shared boundary rulings,
// type 4b), and type 12, one of the two tcylinders planar (a straight generator).
//
// Each builds the new direction and generator on a copy and stores them together only when
// every surface step succeeded (a refused solver leaves the surface as it was); then every
// shared edge is put on the line or ruling where the surfaces meet, a failed edge reported
// and passed over. A face without a shared edge fails after the surface has changed.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Type 4: direction aligned to the neighbour's; the meeting point searched from the item's
// org by alternate projections (at most 5 passes, stopping early at a step below 1e-10 or
// above 0.01); the generator (conic or pcurve) moved by the last gap; shared edges onto the
// line through the meeting point along the direction. Two shared boundary rulings of both
// surfaces go to type 4b. 0; -1 when the neighbour is no tcylinder, a projection fails, the
// generator is a string or no shared edge was found.
int tcyl_solver_type4(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);
// Type 4b: the generator's ends moved onto the neighbour's two boundary rulings (pairs[0..1]
// the two edges, forms[0..1] their forms on S, oforms[0..1] on the neighbour): a pcurve's
// control points by the end shifts blended linearly along the net, a conic replaced by the
// arc through the moved ends and its middle moved by the mean shift (kept when that arc
// cannot be made). The two edges go onto the rulings through the moved ends. 0 once the
// edges are reached; -1 when the neighbour, an evaluation or the generator kind fails.
int tcyl_solver_type4b(gco_block* block, int face, constraint_table* table, int S, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices, const int pairs[2],
                       const int forms[2], const int oforms[2]);
// Type 12: a straight generator of S turned so that S's plane holds the neighbour's
// direction (or, with iso_type 1, the direction copied) and moved onto the neighbour's
// ruling at value2; a curved generator of S with a planar neighbour: the direction turned
// into the neighbour's plane and the generator point at value1 moved onto it. The shared
// edges go onto that ruling (tcyl_type12_curve_fix). 0; -1 when either surface is no
// tcylinder, neither is planar, a line, cross product, evaluation or projection fails, or no
// shared edge was found.
int tcyl_solver_type12(gco_block* block, int face, constraint_table* table, int S, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices);

// Puts edges[E] on the ruling of tcylinder iso (gco id) at generator parameter w: vertices by
// shift_edge_vertices_iso_fixed (direction 1, prefix "tcyl type12"), the curve becoming the
// straight string between them (a conic or pcurve replaced by the ruling). 0; -1 when the
// vertices cannot be placed, the ruling cannot be had or the string has no two-point first
// section (the curve then unchanged).
int tcyl_type12_curve_fix(gco_block* block, int iso, double w, int E,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
