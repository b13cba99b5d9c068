#pragma once
// Solvers of a surface of revolution against a circular cylinder on its axis (type 6) and
// against a neighbour met along a circle where one generator is straight and the other
// circular (type 7).
//
// Arguments as the srev dispatcher passes them: face index, the constraint table, S the gco
// id of the face's srevolution, the chosen entry, and the work tables. Each returns 0 or -1.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// The neighbour must be a tcylinder swept from a conic: S's axis goes onto the cylinder's
// axis and its generator moves radially so that the circle at the entry's value1 has the
// cylinder's radius (only when it is more than 1e-9 off). Axis and generator are changed on
// copies and stored together when both could be made, so a refused solve leaves S as it
// was; then every edge to the neighbour is refixed with fix_srev_type6_curve at value1, a
// failed one reported and the others still done. -1 for another neighbour or generator, a
// failed projection, a failed edge or no edge.
int srev_solver_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);

// By the neighbour: a tcylinder goes to fix_srev_type7t; an srevolution to fix_srev_type7c
// when S's generator is a conic and the neighbour's a string, to fix_srev_type7s when S's is
// a string and the neighbour's a conic. Their result; -1 with "Error in srev type7 surfaces
// or generator curves" for anything else.
int srev_solver_type7(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);
