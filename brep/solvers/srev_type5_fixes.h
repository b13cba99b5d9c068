#pragma once
// Fixes of a surface of revolution held by type-5 neighbours: a plane touched by a circular
// generator (contact circle), edges put onto a straight contact line, and the rolling
// surface between a plane-like neighbour and a circular tabulated cylinder.
//
// Arguments as the solvers pass them: face index, the constraint table, S the gco id of the
// face's srevolution, the chosen entry (or the two entries of a list), and the work tables.
// A surface is changed as one record: its new axis and generator are made on copies and
// stored only when every step before the edges succeeded; a failure before that leaves it
// as it was. Edges are then done one at a time; those done before a later failure stay.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// The srevolution's axis is turned about its start along the normal of the plane (or of a
// straight tcylinder, taken as its plane) and its circular generator moved, in a frame that
// holds the new axis, to touch the plane; the edges to the neighbour become the contact
// circle. 0; -1 when the neighbour is no plane, the generator no conic, a vector or the
// contact angle fails (surface untouched), or an edge fails or none is found.
int fix_srev_type5cp(gco_block* block, int face, constraint_table* table, int S, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices);

// The contact circle of a further plane neighbour, the srevolution left as it is. 0 or -1
// as fix_srev_type5cp (the neighbour must be a plane).
int fix_srev_echo_type5cp(gco_block* block, int face, constraint_table* table, int S, int item,
                          std::vector<face_data>* faces, std::vector<edge_data>* edges,
                          std::vector<vertex_data>* vertices);

// Puts edges[E] and its two vertices onto the line (O, unit D): each vertex moves to its
// foot and is marked 1 on the edge's curve; a string edge takes the two vertices as its
// first two points, a pcurve edge has every control point moved to its foot. 0; -1 (nothing
// moved) for another curve kind or a missing record.
int shift_srev_type5_vertices(gco_block* block, int E, const double O[3], const double D[3],
                              std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// As shift_srev_type5_vertices, except that a string edge has every point of its first
// section moved to its foot on the line. S is the srevolution (for the caller's records).
int shift_srev_2xtype5_vertices(gco_block* block, int S, int E, const double O[3],
                                const double D[3], std::vector<edge_data>* edges,
                                std::vector<vertex_data>* vertices);

// Srevolution S with a straight generator (a two-point pcurve is taken as its line) and two
// type-5 entries items[0], items[1]: one to a plane or straight tcylinder, one to a
// tcylinder with an arc generator (either order). The axis is put where it lies as far from
// the plane as from the cylinder along the cylinder's radius at the entry's angle, the
// generator at that distance from the new axis; the edges to both neighbours go onto the two
// contact lines. 0; -1 for another pair or generator, or a failed vector (surface
// untouched), or when an edge fails or a neighbour has none.
int fix_srev_2xtype5_axis(gco_block* block, int face, constraint_table* table, int S,
                          const int items[2], std::vector<face_data>* faces,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);
