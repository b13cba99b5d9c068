#pragma once
// Solvers that make the tcylinder S (gco id) of face `face`, whose generator is a circle,
// coaxial with a settled neighbouring surface of revolution (constraint item `item`): its
// direction along the srevolution's axis (signed like its own), its generator square to the
// axis and centred on it, its radius the srevolution's. Type 5 shares a circle about the
// axis (the item's value2 is the srevolution's generator parameter of that circle); type 7
// has a cylinder-like srevolution (a straight generator parallel to the axis).
//
// The new direction and generator are built on a copy and stored together only when every
// surface step succeeded, so a refused solver leaves the surface as it was. Where the
// generator was a circle (an arc, or an ellipse with equal half-axes) both half-axes take the
// new radius, so that it stays a circle.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Type 5. Messages go through progress_info, only while fix_debug is on. The radius is the
// srevolution's circle at value2 (kept, with a message, when that circle cannot be had).
// Shared edges then become that circle (tcyl_type5_curve_fix), a failed edge reported and
// passed over. 0; -1 when the neighbour is no srevolution, the generator no conic, the axis
// no line or a cross product fails (surface untouched), or no shared edge was found.
int tcyl_solver_type5(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);
// Edge edges[E] becomes the circle of srevolution srev (gco id) at generator parameter t,
// oriented like the old curve, running from its start vertex to its end vertex (once round
// from the one vertex of a ring edge), both moved onto the circle and held by it (mark 1).
// 0; -1 when the circle cannot be had, the orientation cannot be compared or a vertex
// cannot be inverted (the curve then unchanged; a vertex moved before stays moved).
int tcyl_type5_curve_fix(gco_block* block, int srev, double t, int E,
                         std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// Type 7: the radius is the distance of the srevolution's generator start from its axis.
// Shared edges are put on the srevolution (tcyl_type7_shift). 0; -1 when the neighbour is
// no srevolution, the generators are not a straight line and a conic, a line or cross
// product fails (surface untouched), no shared edge was found or an edge failed (the
// surface then changed).
int tcyl_solver_type7(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);
// Edge edges[E] onto srevolution srev: both vertices projected onto it and kept on one iso
// curve (a circle about the axis for a conic edge square to the axis, a generator line for a
// string edge); a string takes the two vertex positions, a conic becomes the srevolution's
// circle through them. 0; -1 when a vertex cannot be placed, or the curve is a pcurve, a
// conic not square to the axis or of another kind (vertices moved before stay moved).
int tcyl_type7_shift(gco_block* block, int srev, int E, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices);
