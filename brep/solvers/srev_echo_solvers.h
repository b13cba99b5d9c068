#pragma once
// Echo solvers of a surface of revolution: once the face's surface has been moved for its
// front relation, each further relation only refixes the face's edges shared with that
// neighbour (its constraint edges) so that they lie on the surface as it now is and on the
// neighbour. None of them moves the surface; the fillet echo replaces edge curves.
//
// Arguments as the srev dispatcher passes them: face index, the constraint table, S the gco
// id of the face's srevolution, the entry of the further relation, and the work tables.
// Every constraint edge is refixed; a failed one is reported (as each solver's comment
// says) and the others are still done. Each returns 0; -1 when the neighbour is of another
// kind, no constraint edge was found or an edge failed.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Coaxial srevolution neighbour: fix_srev_type12_curve with fix_tol. Lines while debugging.
int srev_echo_type3(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices, double fix_tol);

// Srevolution neighbour: an entry of iso_type 1 refits each edge as the circle at this
// surface's iso value (fix_srev_type4_curve), iso_type 2 as the generator turned there
// (fix_srev_type4v_curve); any other iso_type leaves the edges as they are and only counts
// them. A failed edge is reported while debugging; the no-edge line always goes to the
// debug stream.
int srev_echo_type4(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// Plane neighbour: a conic generator gives the contact circle (fix_srev_echo_type5cp); a
// string generator puts each edge on the axis projected onto the plane
// (shift_srev_type5_vertices). Failure lines through progress_info.
int srev_echo_type5(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// Tcylinder neighbour swept from a conic: each edge becomes the circle at the entry's value1
// (fix_srev_type6_curve). Error lines.
int srev_echo_type6(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// Tcylinder neighbour: fix_srev_type7_curve; srevolution neighbour:
// fix_srev_echo_type7s_edge. Error lines.
int srev_echo_type7(gco_block* block, int face, constraint_table* table, int S, int item,
                    std::vector<face_data>* faces, std::vector<edge_data>* edges,
                    std::vector<vertex_data>* vertices);

// A fillet (the one of S and the neighbour that is an srevolution with a conic generator)
// against a tube (an srevolution with a straight generator, iso direction 1, or a tcylinder
// swept from a conic, iso direction 2): the fillet's arc centre, turned about the fillet's
// axis into the meridian half-plane of the first edge's start vertex (unless that vertex
// lies within 1e-4 of the axis), is projected onto the tube; each edge's curve becomes the
// tube's iso curve there, turned like the old curve, and its vertices follow that iso line
// (shift_edge_vertices_iso). Lines while debugging.
int srev_echo_type10(gco_block* block, int face, constraint_table* table, int S, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices);
