#pragma once
// The solid fixer's surface-pair matcher: fills one face's constraint_set with one face
// constraint per neighbouring surface met across a tangent ("parallel") edge, with the kind
// code the surface-pair classifiers give, and point constraints at the face's vertices
// where more than three ordinary surfaces meet; every face it meets joins the current
// face group. Geometry is never changed. The entry match_face_neighbours is declared in
// constraint_model.h.
//
// Per edge of the face (its face_data list, in order): the other surface is the other
// entry of the edge's surface pair, this form / other form and this / other parameter the
// edge's iso form and iso value on this face's surface and on that one. The iso direction
// on this surface is 1 for forms 1, 2, 5 (a constant-u line), 2 for 3, 4, 6, else 0.
// Entries are zeroed before they are filled; a neighbour surface that no face of the
// table lies on gets face_id -1. The set's arrays grow when the room the matcher sizes
// (2 x edge uses + busy vertex uses) runs out.
// Trace lines go through progress_debug while fix_debug is on; the plane matcher's error
// lines are written always.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Per surface type of the face; arguments as match_face_neighbours with the raised
// tolerance. Each returns 0.
int match_srev_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                    std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                    std::vector<face_data>* faces, int nfaces, const face_data& face,
                    int* face_group, int* group_count);
int match_tcyl_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                    std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                    std::vector<face_data>* faces, int nfaces, const face_data& face,
                    int* face_group, int* group_count);
int match_plane_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                     std::vector<face_data>* faces, int nfaces, const face_data& face,
                     int* face_group, int* group_count);
int match_psurf_face(gco_block* block, int face_gco_id, double tol, constraint_set* set,
                     std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                     std::vector<face_data>* faces, int nfaces, const face_data& face,
                     int* face_group, int* group_count);

// The matching tolerance after its floor: max(tol, 0.0001 / units_factor), or max(tol,
// 0.0001) when the unit factor is not positive.
double match_tolerance(double tol);

// [out] *count: edge uses of the face (all loops, positive edge ids) whose start vertex
// (vertid[0] for a positive direction, else vertid[1]) has more than three edges; *sum: the
// sum of (edges - 2) over them. Returns 0; -1 (both 0) when the face is missing.
int count_busy_vertex_uses(gco_block* block, int face_gco_id, int* count, int* sum);

// The k-th edge use of the face that names an edge (positive id, loop after loop).
// [out] *neighbour: the edge's other face (gco id); *position: the index of the
// neighbour's first use of that edge in its flat use list. Returns 0; -1 when there is no
// such use, the edge has not two faces, or the neighbour has no use of it (*position -1).
int find_shared_edge_use(gco_block* block, int face_gco_id, int k, int* neighbour,
                         int* position);

// Point constraints (kind 9) for the face's vertices where more than three surfaces other
// than psurfaces meet, one per vertex, adding their faces to the group. [in/out]
// *entry_count: the set's entry count (nconstraint) as it grows. Returns 0.
int add_vertex_constraints(gco_block* block, constraint_set* set,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                           std::vector<face_data>* faces, int nfaces, const face_data& face,
                           int* face_group, int* group_count, int* entry_count);
