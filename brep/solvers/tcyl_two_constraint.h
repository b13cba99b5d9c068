#pragma once
// Two-constraint solvers of a tcylinder S (gco id) with a circular arc generator, a cylinder
// filleting two neighbours at once, named by the entries order[0] (A) and order[1] (B) of
// face `face`'s set. Against two planes or planar tcylinders (2xtype6) the direction
// becomes the planes' meeting line and the circle touches both (between parallel planes it
// sits midway, its radius the half distance); against two parallel tcylinders with arc or
// line generators (2xtype4) the centre moves, within heal_tol, to where the circle touches
// both section curves, the radius kept. Every check comes before the surface changes, and
// the surface (direction with generator) is stored whole; then each neighbour's shared
// edges go onto the ruling where the cylinder touches it (tcyl_2x_shift). Edge failures
// make the result -1 and keep the moved surface.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// 0; -1 for a neighbour that is no plane or planar tcylinder, a generator that is no arc, a
// direction or circle normal more than 1e-4 off the planes' line, almost parallel planes
// (1e-7 < 1 - (n1.n2)^2 < 1e-5), distinct parallel planes facing one way (surface untouched
// in all these), or when an edge fails or a neighbour has none.
int tcyl_solver_2xtype6(gco_block* block, int face, constraint_table* table, int S,
                        const int order[2], std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// A direction for a fillet between parallel planes from a third plane face that both
// neighbour faces (face indices) have as a type 13 entry, its normal (signed like v)
// within 1e-6 of v. [in/out] v: that normal. 0 when one was found, or when two such faces
// disagree (v unchanged); -1 when there is none.
int find_2xtype6_direction(gco_block* block, constraint_table* table, const int nb_faces[2],
                           double v[3]);

// 0; -1 when S's generator is no arc, a neighbour no tcylinder with an arc or a line
// generator, the directions or the circle normal disagree by more than 1e-4 (surface
// untouched), or when an edge fails or a neighbour has none. A centre move of heal_tol or
// more is refused ("tcyl %d 2xtype4 centre fix too large") and the edges still put on the
// touch rulings of the kept centre. Neighbours already touched within fix_tol leave the
// surface as it is.
int tcyl_solver_2xtype4(gco_block* block, int face, constraint_table* table, int S,
                        const int order[2], std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                        double fix_tol, double heal_tol);

// Puts edges[E] onto the ruling (P, unit V): a free vertex goes to its foot (marked 1); a
// vertex held by another curve goes to where that curve crosses the ruling, or stays when
// the curve runs along it (marked 3 either way); a fixed vertex (mark 2 or more) stays. Then
// the first two points of a string or every control point of a pcurve onto the line.
// label names the solver in the debug lines ("type6" gives "tcyl 2xtype6 ..."). 0; -1 for
// a missing record or another curve kind (the vertices then already moved).
int tcyl_2x_shift(gco_block* block, int E, const double P[3], const double V[3],
                  std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                  const char* label);
// tcyl_2x_shift with the label "type6".
int tcyl_2xtype6_shift(gco_block* block, int E, const double P[3], const double V[3],
                       std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
