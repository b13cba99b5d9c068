#pragma once
// After sewing has merged vertices by distance: giving each fan of edges at a vertex (edges
// reached from one another through the faces around the vertex) a vertex of its own, so
// that faces touching at a point only do not share it; and joining the two edges at a
// vertex that only splits one smooth edge in two (same faces, tangents continuing), line
// strings by moving an end point, pcurves by joining the curves.
//
// Face uses: one list over all domains (nedges[d] each), parallel arrays edgeptr,
// direction, edgecurve; a positive direction runs from the edge's vertid[0] to vertid[1]; a
// use with edgeptr 0 has no edge geometry. Trace lines only while sew_solid_debug is set.
// Every id read from a record is checked against the block's count before it is followed.
// New slots come from find_free_slot, which grows the block: slot pointers taken before a
// call may be stale after it.

#include <vector>

#include "gco/block.h"
#include "gco/records/vertex.h"

// Splits each vertex of the list whose edges fall into several fans: every fan but the last
// found gets a new vertex (a copy of the vertex's header, slot id and record, with the fan
// as its edge list), and the fan's edges name it instead. [in/out] *cursor (free-slot
// search start). The list itself is not changed. Returns 0; 1003 when memory runs out or
// the block cannot grow; 1007 when an edge's neighbouring use cannot be found (vertices
// split before stay split).
int disconnect_vertex_fans(gco_block* block, const std::vector<int>& verts, int* cursor);

// The use next to edge edge_id at vertex vertex_id in face face_id: the previous use of the
// domain (cyclic) when the vertex lies at the start of the edge's use, the next one at its
// end; a use without edge geometry is stepped over once. occurrence 1 takes the edge's
// second use in the face (the other side of a seam), 0 its first; pass 1 takes a closed
// edge's vertex as its vertid[1], 0 as its vertid[0]. [out] *out: that use's edgeptr.
// Returns 0; -1 (*out untouched) when the vertex is no end of the edge, the face has no
// domain, a domain has no use, or the face does not use the edge.
int next_edge_at_vertex(gco_block* block, int face_id, int edge_id, int vertex_id,
                        int occurrence, int pass, int* out);

// For each vertex of the list with exactly two edges of the same faces whose tangents away
// from the vertex are opposite within 1 - cos 0.0025 (two faces) or 4e-4 (one face), and
// whose neighbouring uses are edges: pcurves of one degree are joined (join_pcurve_edges),
// two line strings too (join_line_edges); the first edge stays, the second edge, its curve
// and the vertex go. Returns 0 (a refused join leaves both edges as they were).
int join_edges_at_vertices(gco_block* block, const std::vector<int>& verts, double tol);

// Joins the pcurves c0, c1 of the two edges at vertex v (its edgelist entries 0 and 1):
// both cut at v (s0, s1: v's parameters; f0, f1: 1 when v is the edge's vertid[1]), the
// second moved onto the first at v, joined, and put in place of c0's record; the second
// edge collapses into v's far side (merge_edge_vertices) and the slots of it and of v are
// deleted (id -999); the first edge's uv curves are made again. Returns 0, also when the
// join is given up (edges unchanged); -1 when v has not exactly two edges, a curve is not
// a pcurve, or a point cannot be evaluated.
int join_pcurve_edges(gco_block* block, int v, int c0, int c1, int f0, int f1, double s0,
                      double s1, double tol);

// Joins the two-point strings c0, c1 of the two edges at vertex v: the first string's end
// at v moves to the second string's far end; the second edge collapses into its far
// vertex and the slots of it, its string and v are deleted (id -999). Returns 0 when joined
// or when the collapse refuses (nothing changed); -1 when the curves are not two-point
// strings, or v's side of the first lies farther than tol off the line of the far ends.
int join_line_edges(gco_block* block, int v, int c0, int c1, int f0, int f1, double tol);

// dst = src + offset (three doubles; dst may be src).
void vec3_add(const double offset[3], const double src[3], double dst[3]);
