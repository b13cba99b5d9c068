#pragma once
// Solvers of a fillet block: a surface of revolution whose generator is a circular arc (or,
// for a bend, a circle) against its supports, the tube neighbours of its items (tcylinders
// and srevolutions with a straight generator, no repeats, in the order met).
//
// Arguments as the srev dispatcher passes them: face index, the constraint table, S the gco
// id of the face's srevolution, count and the entry indices of the face's items in order,
// the work tables and the fixer's tolerances. The surface is changed whole: a refused
// solver leaves it as it was and refixes no edge. The shared edges are then refixed one at a
// time, a failed one reported and the others still done.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Type 10: the supports of the type-10 items (none or more than three: the single item's
// conversion to type 4 when count is 1). One support line: the arc's centre goes to the
// support's radius minus or plus the arc radius from its axis (a cone-like support: the
// arc touches its generator line) and this axis onto the support's axis; a fillet whose
// arc radius is the support's radius gets its centre on the support's axis. On a
// three-edged face the apex vertex is placed on its fourth surface first (the two edges at
// it re-fitted afterwards). Several support lines: the centre goes to where the first two
// (or the first and third) axes meet, or, for tubes on one axis, where the arc touches
// both. Then every edge towards a support becomes the support's circle at the station of
// tangency. Lines through progress_info while debugging. 0 or -1.
int srev_solver_type10(gco_block* block, int face, constraint_table* table, int S, int count,
                       const int* order, std::vector<face_data>* faces,
                       std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                       double fix_tol, double solid_tol);

// Type 11: one or two tube supports of the type-5 and type-11 items and at most one
// tcylinder of the type-6 items pick the bend's axis shift (square to one tube, square to
// the plane of two crossing tubes, or onto the tcylinder's axis against one or two tubes);
// the edges towards each support become its circles at the stations the shift returned, and
// every other edge of the face is refixed against its plane (fix_srev_type11v6_curve with
// fix_tol). Errors through progress_error, the edge lines through progress_info. 0 or -1.
int srev_solver_type11a(gco_block* block, int face, constraint_table* table, int S, int count,
                        const int* order, std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                        double fix_tol);
