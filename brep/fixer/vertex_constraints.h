#pragma once
// Vertex constraints of an ordered face group. At a vertex where more than three surfaces
// meet, three faces are chosen to define the point, every other face of the vertex is
// ordered after them, and its kind-9 point constraint for the vertex becomes kind 8 (the
// surface must pass through the point). How the three are chosen depends on the vertex's
// edges: one smooth (tangent) edge, several smooth and some crossing edges, or only
// crossing edges (the multi-point case, whose choice is kept in the vertex's marks:
// ctype -4 or -5, fix_id1-3 the defining faces).
//
// A point constraint is resolved when its iso_type is 1 (one of the faces at an edge
// point) or 3 (three-point rule); a vertex left unresolved keeps kind 9 and iso_type 0.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Resolves every unresolved kind-9 entry of the group's faces. Returns 0, or -1 when some
// vertex stays unresolved (each reported through progress_info while fix_debug is on).
int order_vertex_constraints(gco_block* block, std::vector<face_data>* faces,
                             std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                             constraint_table* table, const int* face_group, int count);

// A vertex (index into vertex_data) with exactly one smooth edge: the two faces of that
// edge and the face whose surface crosses the edge's direction most steeply (d above 0.05)
// define it. 0, or -1 (unresolved).
int order_level1_vertex(gco_block* block, std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                        int vertex, constraint_table* table, const int* face_group, int count);
// Several smooth edges and some crossing ones: each smooth edge in turn, d above 0.1.
// ncross is not used. 0, or -1 when no smooth edge resolved the vertex.
int order_levelm_vertex(gco_block* block, std::vector<face_data>* faces,
                        std::vector<edge_data>* edges, std::vector<vertex_data>* vertices,
                        int vertex, constraint_table* table, const int* face_group, int count,
                        int ncross);
// Only crossing edges: the three-point rule. 0, or -1 (unresolved).
int order_multi_point_vertex(gco_block* block, std::vector<face_data>* faces,
                             std::vector<vertex_data>* vertices, int vertex,
                             constraint_table* table, const int* face_group, int count);
