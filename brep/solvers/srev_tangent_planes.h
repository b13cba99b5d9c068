#pragma once
// Solvers that make a surface of revolution with a straight generator (a cone or cylinder)
// tangent to one or two planes (or tabulated cylinders whose generator and directrix are
// straight, which are planes), and put the shared edges onto the lines of contact.
//
// The axis moves along the plane normals so that each axis end lies as far from every
// plane as from the generator line; the generator moves with the axis. The new axis and
// generator are made on copies and stored only when every step before the edges
// succeeded, so a refused solve leaves the surface as it was; edges are then done one at a
// time, and those done before a later failure stay.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Face `face` on srevolution S (gco id), entry `item` naming a plane or straight tcylinder.
// A conic generator goes to fix_srev_type5cp. 0; -1 for another neighbour or generator, a
// failed projection or vector (surface untouched), or when an edge fails or none is found.
int srev_solver_type5(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);

// As srev_solver_type5 for two type-5 entries order[0], order[1] at once: two tangent
// planes, or one plane-like neighbour and one circular tcylinder (fix_srev_2xtype5_axis).
// -1 also for parallel planes and for two circular neighbours.
int srev_solver_2xtype5(gco_block* block, int face, constraint_table* table, int S,
                        const int* order, std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
