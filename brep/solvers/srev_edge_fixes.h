#pragma once
// Edge fixes of a surface of revolution after a coaxial change (the edge curve rebuilt on the
// changed surface), the axis fix of an edge along the generator of a neighbouring surface of
// revolution, and the conversion of two mutual fillet-block constraints into type 4.
//
// A fix that changes the surface works on copies of the axis and the generator and stores
// them together only when every surface step succeeded, so a refused fix leaves the surface
// as it was; edges and vertices are then changed one record at a time, and those done before
// a later failure stay done.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/fixer/constraint_model.h"
#include "gco/block.h"

// Brings edges[E] back onto the changed srevolution S (gco id): its vertices follow the
// edge's iso line (shift_edge_vertices_iso, prefix "srev type1/2"), then the curve becomes
// S's iso curve through them (a circle about the axis or the generator turned to an angle),
// the curve mapped through S's parameter space (a pcurve along no iso line), the exact plane
// section (a non-iso arc or ellipse on a cone or cylinder), or, for a string, the two new
// vertex positions as its ends. tol is the fixer's fix_tol. 0; -1 when a step fails (the
// curve then unchanged; moved vertices stay).
int fix_srev_type12_curve(gco_block* block, int S, int E, std::vector<edge_data>* edges,
                          std::vector<vertex_data>* vertices, double tol);

// For constraint `item` of face `face` (iso_type 2, the neighbour an srevolution): turns the
// axis of srevolution S parallel to the neighbour's about its midpoint and moves a straight
// generator radially to the neighbour's radii, then re-fits the one edge shared with the
// neighbour (fix_srev_type4v_curve). 0; -1 when the item, the axes, the shared edge, the
// configuration or the generators do not allow it (surface untouched), or when the edge
// re-fit fails (surface changed).
int fix_srev_type4v_axis(gco_block* block, int face, constraint_table* table, int S, int item,
                         std::vector<face_data>* faces, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices);

// One type-10 item (items[0], count 1) of a face on a straight-generator srevolution S whose
// neighbour is an srevolution with a conic generator carrying a type-10 item back to this
// face: both items become type 4 and the type-4 solver runs on this face and item. Its
// result; -1 (nothing changed) when the case does not apply.
int convert_srev_type10_to_type4(gco_block* block, int face, constraint_table* table, int S,
                                 int count, const int* items, std::vector<face_data>* faces,
                                 std::vector<edge_data>* edges,
                                 std::vector<vertex_data>* vertices);
