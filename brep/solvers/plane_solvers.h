#pragma once
// Solvers that move the plane P (gco id) of face `face` onto what its settled neighbours or
// its constrained vertices require, then put the shared edges back (plane_edge_fixes.h).
//
// Each works on a copy of the plane and stores it whole only when every surface step
// succeeded, always as a right-handed orthonormal frame uvec, vvec, n with (a, b, c) = n =
// unit(uvec x vvec) and d = -(n . org); a refused solver leaves the plane as it was. The new
// uvec stays as close to the old one as the new normal allows. Entries are indices into the
// face's constraint set; `order` lists several, the chosen one first. Start and end frames
// are logged through progress_debug while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Type 1: the plane becomes the neighbour plane; its edges towards it go onto it. The sum
// of the edge fixes; -1 when the neighbour is no plane.
int plane_solver_type1(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices);
// Type 2: into the neighbour plane, keeping this plane's side; edges as type 1.
int plane_solver_type2(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices);
// Type 5: tangent to the neighbour srevolution along a ruling of it (the generator point
// nearest the axis start turned to face the plane; a start on the generator, as a cone's
// apex, is first moved one unit along the axis); shared edges onto that line. 0; -1 when the
// surface could not be had (plane untouched) or no edge is shared.
int plane_solver_type5(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices);
// Type 6: through the ruling of a tcylinder at the entry's value2 (containing its sweep
// direction), or square to an srevolution's axis through the foot of the entry's org;
// shared edges onto that ruling or circle (a failed edge is reported and passed over). 0;
// -1 for another neighbour, a failed step (plane untouched) or no shared edge.
int plane_solver_type6(gco_block* block, int face, constraint_table* table, int P, int item,
                       std::vector<face_data>* faces, std::vector<edge_data>* edges,
                       std::vector<vertex_data>* vertices);
// Type 12: parallel to the neighbour plane (this side kept) through the mean of the ends of
// the face's edges of positive id (a vertex counts once per edge). 0; -1 when the neighbour
// is no plane or no such edge exists.
int plane_solver_type12(gco_block* block, int face, constraint_table* table, int P, int item,
                        std::vector<face_data>* faces, std::vector<edge_data>* edges);
// Type 13: square to the neighbour plane, keeping as much of the normal as that allows,
// through the same mean. Results as type 12.
int plane_solver_type13(gco_block* block, int face, constraint_table* table, int P, int item,
                        std::vector<face_data>* faces, std::vector<edge_data>* edges);
// Two type 13 entries: square to both planes (parallel planes: as type 13 on the first).
int plane_solver_2xtype13(gco_block* block, int face, constraint_table* table, int P,
                          const std::vector<int>& order, std::vector<face_data>* faces,
                          std::vector<edge_data>* edges);
// One point constraint: translated through the vertex. 0; -1 when P is no plane or the entry
// names no vertex.
int plane_solver_1point(gco_block* block, int face, constraint_table* table, int P, int item);
// Two point constraints: translated when both vertices are equally far (1e-10), else tilted
// about their line through them. Results as 1point.
int plane_solver_2points(gco_block* block, int face, constraint_table* table, int P,
                         const std::vector<int>& order);
// Three point constraints: translated when all are equally far, else left (0); -1 when an
// entry names no vertex or the second or third vertex is on the first.
int plane_solver_ptype3(gco_block* block, int face, constraint_table* table, int P,
                        const std::vector<int>& order);
// A type 3 entry (order[0]) and up to five point constraints after it (count entries in
// all): through the shared edge's ends (one mid-point when closer than 0.1 mm), the origin
// or the listed vertices, as many as define the plane. 0; -1 for wrong entries, no shared
// edge or a failed step (plane untouched).
int plane_solver_type3(gco_block* block, int face, constraint_table* table, int P,
                       const std::vector<int>& order, int count, std::vector<face_data>* faces,
                       std::vector<edge_data>* edges);
// A point-constraint vertex where the plane nearly touches one of the two other surfaces
// (normals within 0.1): the vertex is solved on the three surfaces with the plane stood in
// for by a plane across the touching line, then the plane is translated through it (ctype
// 4). 0 (also when the vertex could not be solved: nothing changed); -1 for wrong entries,
// a failed projection, or no surface near parallel.
int plane_solver_v5(gco_block* block, int face, constraint_table* table, int P, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);
