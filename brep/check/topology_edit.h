#pragma once
// In-place edits of the topology of a B-rep solid in a GCO block: finding an edge's use in
// a face, handing out reusable slots, merging two vertices, collapsing an edge into one of
// its vertices, taking a domain out of a face, deleting a face from its solid, taking an
// edge out of a vertex's list, and the parameter range an edge covers on its curve.
//
// Face uses: one list over all domains, domain after domain (nedges[d] uses each), in the
// parallel arrays edgeptr, direction, edgecurve. edgeptr > 0 an edge, < 0 minus a lone
// vertex, 0 a use without edge geometry (a pole use). A positive direction runs from the
// edge's vertid[0] to its vertid[1].
// Nothing here compacts or renumbers the slot array: entities that go leave an emptied slot
// (clear_gco_entity keeps the header with type 0, id -1; a deleted slot has id -999).
// Every id read from a record is checked against the block's count before it is followed;
// an id outside the block counts as "not that entity".

#include "gco/block.h"
#include "gco/records/face.h"
#include "gco/records/vertex.h"

// Looks for the first use whose edgeptr equals value (exact, signed). [out] *domain, *pos
// (within the domain), *list_pos (in the whole use list). 0 when found; -1 when not, with
// *domain -1 (the other outputs untouched). An empty face gives -1.
int find_face_edge(const gco::face* f, int value, int* domain, int* pos, int* list_pos);

// [in/out] *start: where the search begins; afterwards the chosen slot plus one.
// [out] *slot: the first slot in [start, count) with id -999 or never used (no header, no
// record), else the slot at count, which then joins the block (count grows by one; the slot
// array grows through grow_gco_block when full). 0; -1 when the array cannot grow (block,
// *start and *slot untouched). Slot pointers taken before the call may be stale after it.
int find_free_slot(gco_block* block, int* start, int* slot);

// Vertex keep absorbs vertex drop: drop's edges are relinked to keep and appended to keep's
// edge list (repeats kept), drop's slot emptied (record freed, id -1, header type 0, its
// attributes and relations freed). keep's position is not changed. 0 when merged or when the
// ids are equal (nothing changed); -1, nothing changed, when either is not a vertex, their
// solids differ, they lie farther apart than tol (equal merges), or an edge of drop's list
// is not an edge of the block or does not end at drop.
int merge_vertices(gco_block* block, int keep, int drop, double tol);

// Collapses edge edge_id by merging its end vertex v_id into its other end W (a closed
// edge: W = v_id). Faces bounded by the edge alone are deleted (delete_face_from_solid; a
// solid left with one shell of no faces is emptied); in the other faces the edge's use is
// removed, or becomes a pole use (edgeptr 0, straight uv line between its neighbours) when W
// lies within 0.001 of a pole corner of the face's surface, or the lone-vertex use of W when
// alone in its domain. v_id's edges move to W; v_id, the edge and its curve are emptied.
// 0 done; -1 refused. Every refusal (more than two faces, the edge missing from a face, a
// non-seam use alone in a face's first domain, a seam use in a first domain of two uses,
// v_id not an end, broken vertex lists, bad ids) is found before anything is changed.
int merge_edge_vertices(gco_block* block, int edge_id, int v_id);

// Takes domain `domain` out of the face: its uv curves freed, later uses and counts moved
// forward (arrays not reallocated), ndom one less. Edges, vertices and curves the domain
// named are left alone. 0; -3 when the domain does not exist (negative or not below ndom),
// after writing "Error - face domain removal is required for a non" and "existing face
// domain\n" through progress_error (face unchanged).
int remove_face_domain(int domain, gco::face* f);

// Deletes face face_id from its solid: edges shared with another face lose this one, its
// one-face edges go (with their curves and any vertex left without edges), lone vertices
// of its vertex loops go, it leaves its solid's face list (the shell's count drops; the
// solid becomes an open solid, type 27, complet 1), and its surface and itself are emptied.
// 0; -1 when face_id is not a face; -2 when its solid is not a B-rep/open solid or does not
// list it. Nothing is changed on a refusal.
int delete_face_from_solid(gco_block* block, int face_id);

// Removes every occurrence of edge_id from the vertex's edge list (order kept, ncurves
// updated, array not reallocated). 0 always (nothing for a null vertex).
int remove_vertex_edge(gco::vertex* v, int edge_id);

// The parameters of the edge's start and end vertex on its curve, start below end; open
// arcs and closed curves across their seam are unwrapped. A closed edge covers its
// curve's whole range (a pcurve's trim as set, a string's segments); a full arc or ellipse
// runs from its vertex's angle round one turn. For open edges a pcurve's trim flag and
// extents are cleared for the work and put back on every path.
// [out] range: start, end (partly written on failure). 0; -1 when edge_id is not an edge
// or its curve's extents cannot be had.
int get_edge_param_range(gco_block* block, int edge_id, double range[2]);

// Copies three doubles.
void copy_vec3(const double src[3], double dst[3]);
