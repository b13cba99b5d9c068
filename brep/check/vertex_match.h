#pragma once
// Vertices of faces read one by one, made shared: finding the vertices of open edges that
// lie within the sewing tolerance of each other, merging each such group into one vertex,
// and splitting an open edge where a vertex of another face lies on it (a T-junction), in
// model space and in the face's parameter space.
//
// Vertex list: distinct vertex gco_ids, the end vertices of the open edges. Open-edge list:
// edge gco_ids (nface 1). Status codes are those of the sewing preparation: 1003 memory,
// 1004 a vertex's edge does not end at it, 1005 a curve range or split failed, 1006 a face
// does not use its edge, 1007 a vertex's uv parameter or a use split failed.
// Trace and error lines are written only while the sewing debug switch is on.
// Every id read from a record is checked against the block's count before it is followed.
// New slots come from find_free_slot, which grows the block: slot pointers taken before a
// call that adds entities may be stale after it.

#include <vector>

#include "gco/block.h"

// The vertex groups of match_vertices, by vertex-list position.
struct vertex_groups {
  std::vector<int> group_first;   // per group: list position of its first vertex
  std::vector<int> vertex_match;  // per position: -1 for a group's first, else that first's position
  std::vector<int> group_count;   // per group: vertices matched to it besides its first
};

// How match_vertices searches for the group a vertex joins.
enum vertex_search_mode {
  VERTEX_SEARCH_AUTO = 0,    // the bucket grid, or the linear search where cells are too small
  VERTEX_SEARCH_LINEAR = 1,  // every group in creation order
};

// Groups the vertices of the list by position: a vertex joins the first group whose first
// vertex lies within tol (box test per axis, then the distance); groups are numbered in the
// order their first vertices occur. With the grid, a vertex is compared with the groups of
// at most eight cells; the grid is used only when every cell is at least 4 tol (and 1e-5)
// wide on every axis, so both searches find every pair within tol. From sew_index_min_count
// vertices on, the linear search tries only the groups whose first vertices share a cell
// of 4 tol with m's box, still in creation order. [out] *groups (resized).
// Returns the number of groups (0 for an empty list); -1 when an id is not a vertex
// (groups then empty).
int match_vertices(gco_block* block, const std::vector<int>& verts, double tol,
                   vertex_groups* groups, vertex_search_mode mode = VERTEX_SEARCH_AUTO);

// Merges each group of more than one vertex into its first vertex: the others' edges are
// relinked to it and appended to its edge list (a closed edge twice), their slots deleted
// (id -999), and the kept vertex's edges refitted to it (refit_vertex_edges at 0.001).
// Afterwards the vertex list keeps, in order, only the vertices whose slots still have a
// header. initial_len: room reserved for a merged edge list. Returns 0; 1003 when memory
// runs out; 1004 when an edge of a merged-away vertex names it at neither end (groups
// merged before stay merged).
int merge_matched_vertices(gco_block* block, std::vector<int>* verts, int initial_len,
                           const vertex_groups& groups);

// The box of a curve entity (conic, string, pcurve), widened into box (min x, y, z, max x,
// y, z); any other type sets the empty box (min 1, max -1).
void extent_curve(const gco_slot* slot, double box[6]);

// Splits the open edges of the list at the vertices of the list that lie on them (within
// tol of the curve, clear of its ends by 1e-5 of its range and by tol from its end
// vertices): the edge keeps the part up to the vertex, a new edge (appended to the list and
// examined in its turn) the part beyond; the face's use is split at the vertex's uv
// parameter (0.5 for a use without uv curve), the curve at its parameter; the vertex lists
// both edges. A split the face rejects (the uv parameter within 1e-5 of an end of the use's
// curve) is not made. From sew_index_min_count vertices on, the vertices inside an edge's
// box are found through cells of their positions and taken in list order.
// [in/out] *open_edges, *cursor (free-slot search start).
// Returns 0, 1003, 1005, 1006 or 1007 (at once; earlier splits stay).
int split_edges_at_vertices(gco_block* block, std::vector<int>* open_edges,
                            const std::vector<int>& verts, int* cursor, double tol);
