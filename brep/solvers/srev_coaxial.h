#pragma once
// Solvers that move the surface of revolution of one face onto a settled coaxial neighbour
// (constraint item `item` of face `face`, its surf_gco_id the neighbour): type 1 the same
// surface, type 2 the same axis and generator over an adjacent angular range, type 3 the
// generator on the neighbour's generator curve, type 14 another generator on the same axis.
//
// Each computes the new axis, angles and generator on copies and stores them together only
// when all could be made, so a refused solve leaves the surface as it was. The edges shared
// with the neighbour are then refixed one at a time (fix_srev_type12_curve with fix_tol); a
// failed edge is reported and the loop goes on, and edges done before it stay done.
// S is the gco id of this face's srevolution. Each returns 0, or -1 when the neighbour is no
// srevolution, a shape cannot be matched, no shared edge was found or an edge failed.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Axis, angular range and generator copied from the neighbour.
int srev_solver_type1(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol);
// Axis and generator copied; the angular range moved to adjoin the neighbour's (the two
// making a full turn, or this range ending where the other starts or starting where it ends,
// within 1e-4); otherwise the angles stay.
int srev_solver_type2(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol);
// Axis ends projected onto the neighbour's axis; a conic generator takes the neighbour's
// centre and half-axes, a line generator's ends are projected onto the neighbour's
// generator. Other generators are refused.
int srev_solver_type3(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices, double fix_tol);
// Axis ends projected onto the neighbour's axis; the generator matched to the neighbour's: a
// conic centre moved to the other's axial station and distance, a line's ends moved radially
// onto the other line's radii, a pcurve turned about the axis into this generator's meridian
// plane. Other generators are refused.
int srev_solver_type14(gco_block* block, int face, constraint_table* table, int S, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices, double fix_tol);
