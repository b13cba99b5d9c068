#pragma once
// Edges of a plane face put back where the face meets its neighbour after the plane has
// moved: onto the plane itself, onto a straight contact line or ruling, or onto the circle
// in which the plane cuts a surface of revolution; the echo fixes of further neighbours and
// the three-surface fix of a point-constraint vertex.
//
// Edges and vertices are the work tables' entries (edges[E], vertices[i]); surfaces and
// curves are gco ids. Vertex marks written: ctype 1 on the edge's curve (fix_id1, fix_end1
// 0 for the edge's start, 1 for its end), 3 where a second curve meets the first (fix_id2,
// fix_end2), 4 solved on three surfaces. The edge curve's kind is checked before any vertex
// moves, so a curve these fixes cannot carry leaves the edge as it was; a curve record is
// changed whole or not at all.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// The edge onto plane P (gco id): its vertices to their feet (marked 1, moved whatever
// their mark), a string's first two points to the new vertices, a pcurve's control points
// onto the plane (weights kept), a conic turned into the plane with its angles from the new
// vertices (once round from the one vertex of a closed edge). 0; -1 for another curve kind
// or a missing record (nothing moved), or a conic that cannot be turned (vertices moved,
// conic kept).
int plane_type1_shift(gco_block* block, int P, int E, std::vector<edge_data>* edges,
                      std::vector<vertex_data>* vertices);

// The edge onto the contact line (P, unit L): vertices to their feet (marked 1, moved
// whatever their mark); a string's first two points and a pcurve's control points to their
// feet (weights kept). 0; -1 for any other curve kind (a conic included) or a missing
// record, nothing moved.
int plane_type5_shift(gco_block* block, int E, const double P[3], const double L[3],
                      std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// The edge onto the ruling (P, unit L). A free vertex goes to its foot (marked 1); a vertex
// held by another curve goes along that curve to where it crosses the ruling (marked 3),
// and stays when the curve runs along the ruling (fails unless it lies within 1e-8 of it);
// a fixed vertex (mark 2 or more) stays. A string's first two points and a pcurve's control
// points go to their feet, the pcurve made non-rational with unit weights. 0; -1 for
// another curve kind or a missing record (nothing moved), or when a held vertex could not
// reach the ruling (the rest still done).
int plane_type6_shift(gco_block* block, int E, const double P[3], const double L[3],
                      std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// The edge becomes the circle that the generator point at parameter u of srevolution S
// sweeps (a pcurve edge that is an arc within 0.001 counts as that arc), oriented and
// framed like the old conic; the vertices go to their feet on it (marked 1) and give its
// angles (a closed edge: one vertex, a full turn, an angle within 1e-4 of 0 made 0). 0; -1
// when the curve is no conic ("Error - curve %d is not conic"), the circle cannot be made
// or a vertex cannot be inverted (the curve kept; a vertex moved before stays moved).
int plane_type6s_fix(gco_block* block, int S, int E, double u, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices);

// Echo of a type 1 or 2 entry `item` of face's set: every edge of the face towards the
// entry's plane goes onto plane P (this face's) by plane_type1_shift. The sum of their
// results; -1 when the entry is missing or its surface is no plane.
int plane_echo_type1(gco_block* block, int face, constraint_table* table, int P, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices);

// Echo of a type 6 entry: plane P stays; the edges towards a tcylinder go onto its ruling
// in P (plane_type6_shift), those towards an srevolution onto its circle through the foot
// of the entry's org (plane_type6s_fix). 0 when at least one edge matched (failed edges
// are reported); -1 for another neighbour, a failed line or circle, or no matching edge.
int plane_echo_type6(gco_block* block, int face, constraint_table* table, int P, int item,
                     std::vector<face_data>* faces, std::vector<edge_data>* edges,
                     std::vector<vertex_data>* vertices);

// Vertex vertices[vi] moved onto the surfaces of the three faces named by its fix_id1..3
// (face indices of the table), marked 4. 0; -1 (vertex untouched) when a face index is out
// of range or the three surfaces have no common point near it.
int plane_vertex_type4(gco_block* block, constraint_table* table,
                       std::vector<vertex_data>* vertices, int vi);

// Puts an edge curve (slot of type 3 string or 6 pcurve) onto the line (P, unit L): a
// string's first two points, or every control point of a pcurve (then, with unit_weights,
// weights 1 and not rational). 0; -1 for another kind or an empty record (untouched).
int curve_onto_line(gco_slot* curve_slot, const double P[3], const double L[3],
                    int unit_weights);
// 1 when curve_onto_line can carry the slot's curve, else 0.
int curve_fits_line(const gco_slot* curve_slot);
