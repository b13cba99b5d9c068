#pragma once
// Solvers that move the tcylinder S (gco id) of face `face` onto a settled neighbour that is
// the same surface (constraint item `item`, its surf_gco_id the neighbour): type 1 and type
// 2 copy the neighbour's direction and generator, type 3 takes its direction (signed like
// this one) and lays the generator onto the neighbour's generator. The surface change is
// made on a copy and stored only when the generator step succeeded (a refused solver leaves
// the surface as it was); the shared edges are then refixed one at a time with
// tcyl_type1_2_curve_fix, a failed edge reported and passed over. Each returns 0; -1 when
// the neighbour is no tcylinder, the generators cannot be matched (kinds or counts) or no
// shared edge was found (the surface then already changed).

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

int tcyl_solver_type1(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol);
// As type 1; its two error lines go through progress_debug.
int tcyl_solver_type2(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol);
int tcyl_solver_type3(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol);

// Brings edges[E] back onto the changed tcylinder S: its vertices follow the edge's iso line
// (shift_edge_vertices_iso, prefix "tcyl type1/2"; a ruling for a string edge on a curved
// tcylinder, a generator copy for a conic edge that matches the generator, a pcurve by its
// form), then the curve is remade: a string takes the vertex positions, a pcurve along an
// iso line becomes S's iso curve between the vertices, a pcurve along none is mapped
// through S's parameter space at 0.1 and 0.25 fix_tol (its old curve kept when that fails),
// a conic becomes the generator copy through the vertices. 0; -1 when the vertices cannot
// be moved or a string, conic or iso pcurve cannot be remade (the curve then unchanged).
int tcyl_type1_2_curve_fix(gco_block* block, int S, int E, std::vector<edge_data>* edges,
                           std::vector<vertex_data>* vertices, double fix_tol);
