#pragma once
// Records the surface solvers reach by gco id, checked for their kind before use, the
// constraint edges of a face towards one neighbour, and the whole-record commit of a
// changed surface of revolution.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/generator.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/records/tcylinder.h"
#include "gco/records/vertex.h"

// Entity type of the slot at gco id, -1 when there is none.
int solver_entity_type(gco_block* block, int id);
// The record at gco id when it is of that kind (an srevolution also needs its axis and
// generator with a curve, a tcylinder both generators), else null.
gco::srevolution* solver_srev(gco_block* block, int id);
gco::plane* solver_plane(gco_block* block, int id);
gco::tcylinder* solver_tcyl(gco_block* block, int id);

// Entry `item` of face's constraint set when both are in range (item below nconstraint),
// else null.
constraint_entry* solver_entry(constraint_table* table, int face, int item);

// Gives conic c the world centre Z and the frame of the directions x, y (build_axis_system;
// vertex and orient rewritten). 0; -1 (c untouched) when x is too short or parallel to y.
int set_conic_frame(gco::conic* c, const double Z[3], const double x[3], const double y[3]);

// The other surface of the edge seen from surface S: surf2 when surf1 is S, else surf1.
int edge_other_surface(const edge_data& e, int S);
// This surface's iso value of the edge: iso1 when surf1 is S, else iso2.
double edge_iso_value(const edge_data& e, int S);

// The end angle of a conic trimmed from angle t0 to t1: a full turn on from t0 for a closed
// edge (its one vertex gives t1 equal to t0, and an arc from there to there would be a
// point), else t1 with a full turn added when it is below t0.
double trim_end_angle(double t0, double t1, bool closed);

// [out] found: indices in edge_data of the face's edges (its first nreal list slots, in list
// order) whose other surface seen from S is the neighbour. Entries out of range are passed
// over. Returns the count.
int constraint_edges(const std::vector<face_data>* faces, int face,
                     const std::vector<edge_data>* edges, int S, int neighbour,
                     std::vector<int>* found);

// The records behind edges[E]: its curve's gco id, slot and type, and the vertex records
// of its start and end entries (ends[] their vertex_data indices). 0; -1 when the entry,
// the edge, the curve slot or a vertex is missing or not of its kind (r then partly set).
struct solver_edge_records {
  int curve = -1;
  gco_slot* curve_slot = nullptr;
  int curve_type = -1;
  int ends[2] = {-1, -1};
  gco::vertex* v[2] = {nullptr, nullptr};
};
int solver_edge_of(gco_block* block, int E, const std::vector<edge_data>* edges,
                   const std::vector<vertex_data>* vertices, solver_edge_records* r);

// The two points of a line string (one section of two points), or -1.
int line_string_points(const gco::string* s, double P[3], double Q[3]);

// Replaces the axis and the generator of s by the given new records (either may be null:
// that one stays) and drops the circle cache, so the surface changes as one record.
void commit_srev_shape(gco::srevolution* s, gco::string* axis, gco::generator* curve);

// The shift line of the fixes: "<head with the vertex id> %-.8f %-.8f %-.8f \n" with new
// minus old, through progress_debug while fix_debug is on.
void log_vertex_shift(const char* head_fmt, int vertex, const double from[3], const double to[3]);
