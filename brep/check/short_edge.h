#pragma once
// Removing edges far shorter than the modelling tolerance: an edge collapses into one
// vertex, leaves the loops of its faces (a use at a surface pole becomes a pole use), a
// face whose boundary has collapsed goes, a two-edge face whose edges lie on top of each
// other goes, and the surviving vertex is refitted to its remaining edges. Tolerances are
// model-unit distances as the caller passes them. merge_edge_vertices, the collapse of one
// edge, is in brep/check/topology_edit.h.

#include "gco/block.h"

// 1 when the edge's vertices lie closer than tol and the polyline vertex, curve at 0.25,
// 0.5, 0.75 of its trimmed range, vertex is shorter than tol; 0 when not; -1 when the
// edge, its vertices or its curve's evaluation fail.
int is_short_edge(gco_block* block, int edge_id, double tol);

// Trims the edge's curve to run from its start vertex to its end vertex (projections;
// across the seam of a closed curve the range is unwrapped, a closed pcurve is restarted at
// the start vertex when the range leaves its period). Returns set_curve_trim's result;
// 0 when a closed edge already starts at the seam (nothing changed); -1 when a vertex does
// not project or the restart fails (curve unchanged).
int retrim_edge_curve(gco_block* block, int edge_id);

// Deletes the edge when it is short at 2 tol (after a re-trim of its curve, or by its
// parameter range when the re-trim fails): a one-domain face of the edge that collapses
// with it goes (remove_collapsed_face), else the edge's start vertex merges into its end
// vertex W (merge_edge_vertices, poles of its faces' surfaces made exact first) and W is
// refitted to its edges at 0.1 tol, or put at the midpoint of the old edge's ends when
// that fails. 0 deleted; -1 not short or failed ("Error in deletion of short edge %d\n"
// when the merge refuses); -2 a two-use face's other edge is short at tol and this one is
// not; else remove_collapsed_face's result.
int delete_short_edge(gco_block* block, int edge_id, double tol);

// Deletes a face of at most one domain of at most two uses, each a pole use or an edge
// short at tol: the first edge's end vertex merges into its start D, each edge leaves the
// face's neighbour (or becomes a pole use there when D lies within 10 tol of a pole
// corner, D moving onto it) and goes with its curve; the face leaves its solid's list, its
// surface and itself are emptied, and a solid left with one empty shell is emptied too.
// A face without a domain goes after "Error : face %d has no domain - removing\n".
// 0 removed; -1 refused (nothing changed) or failed.
int remove_collapsed_face(gco_block* block, int face_id, double tol);

// Deletes every short edge of the solid (vertices closer than tol, curve staying within
// tol of its start), then removes the thin two-edge faces this leaves. Refusals are
// reported ("Error in deletion of short edge %d\n") and the scan goes on. 0 always.
int delete_short_edges(gco_block* block, int solid_id, double tol);

// Removes face face_id of solid solid_id when its one domain holds exactly two edges that
// lie within 1.01 tol of each other (sampled both ways): the second edge takes the first
// edge's place in the first edge's other face, or loses the face when there is none.
// 0 always (the face removed or left as it was).
int remove_thin_two_edge_face(gco_block* block, int solid_id, int face_id, double tol);
