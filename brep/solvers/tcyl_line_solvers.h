#pragma once
// Tcylinder solvers for straight shared edges and point constraints. A type 6 neighbour
// shares a straight line with the tcylinder S (gco id) of face `face`: a ruling lying in a
// plane or on another tcylinder, or against a surface of revolution the copy of a planar
// tcylinder's straight generator brought onto the line of the axis seen in its plane. The
// solver moves S so that the line lies on the neighbour and puts the shared edges on it
// (tcyl_type6_shift); the echo refixes further plane neighbours' edges; the type 8 solver
// translates S through a vertex. Conventions as tcyl_conventions.h: a surface change is
// made on a copy and stored whole (direction with generator) only when every surface step
// succeeded, so a refused solver leaves S exactly as it was.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"
#include "gco/records/generator.h"
#include "gco/records/tcylinder.h"

// Entry `item` of face's set against a plane, an srevolution or a tcylinder: the variant
// below by the neighbour's type, then every edge of the face towards it onto the variant's
// line ("Error in refix of tcyl type6 edge %d" for one that fails). 0; -1 for another
// neighbour or a refused variant (nothing changed), or when no edge leads to the neighbour
// ("Error in location of tcyl type6 constraint edge"; S already moved).
int tcyl_solver_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                      std::vector<face_data>* faces, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);

// The variants; each changes S on success only. [out] P, V: the line (point, unit
// direction) that the shared edges go on. 0 or -1.
// Plane: the direction turned into the plane, the generator moved so that its point at the
// entry's value1 lies in it (a string generator is refused).
int tcyl_type6_plane(gco_block* block, int face, constraint_table* table, int S, int item,
                     double P[3], double V[3]);
// Srevolution with a straight generator, entry iso_type 2, S planar with a line generator:
// the generator's copy at v = value1 laid onto the axis line projected into S's plane.
int tcyl_type6_srev(gco_block* block, int face, constraint_table* table, int S, int item,
                    double P[3], double V[3]);
// Tcylinder: a planar one (string generator) takes S's direction into its plane and S's
// generator point at value1 into the plane; a circular one (conic generator, its normal
// along S's direction within 1e-8) gives its direction, signed like S's, and the foot of
// that point on it. Any other neighbour generator gives no line: -1, S untouched.
int tcyl_type6_tcyl(gco_block* block, int face, constraint_table* table, int S, int item,
                    double P[3], double V[3]);

// A further type 6 entry against a plane: S stays; the face's edges towards the plane go
// onto the line through the plane foot of S's generator point (a conic's centre, a string's
// first point, a pcurve's point at value2) along S's direction. 0 also when the neighbour
// is no plane (skipped); -1 for a broken S or plane, a generator point that cannot be had,
// or no edge to the plane ("Error in location of tcyl echo type6 constraint edge").
int tcyl_solver_echo_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                           std::vector<face_data>* faces, std::vector<edge_data>* edges,
                           std::vector<vertex_data>* vertices);

// One point constraint: entry `item`'s surf_gco_id is a vertex; S is translated by the
// vertex minus its foot on S. 0; -1 (S untouched) when S is no tcylinder, the entry names no
// vertex, the projection fails or the offset exceeds 0.01.
int tcyl_solver_type8(gco_block* block, int face, constraint_table* table, int S, int item);

// Moves tcylinder t by offset: its generator curve is translated (the directrix stays) and
// its cached samples dropped. 0; -1 (t untouched) without a tcylinder or for a generator
// that is no conic, string or pcurve.
int translate_tcyl(const double offset[3], gco::tcylinder* t);

// The point of a tcylinder's generator that a ruling in a plane is taken through: a conic's
// world centre, a string's first point, a pcurve's point at parameter u (not normalised).
// 0; -1 for another kind or a failed evaluation.
int tcyl_generator_point(gco::generator* g, double u, double Q[3]);
