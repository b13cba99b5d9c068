#pragma once
// Edge curves of a changed surface of revolution replaced by its exact iso curves, with the
// edge's vertices moved onto them and their fix marks recorded. A new conic runs from its
// start vertex to its end vertex; on a closed edge (one vertex) it makes a full turn from
// that vertex.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"

// Replaces the conic of edges[E] by the circle of srevolution S (gco id) at generator
// parameter x, settled from vertices that are held (a vertex held across the edge or fixed
// gives its own u). A pcurve edge that is an arc within 0.001 becomes that conic first.
// Free vertices move onto the circle (mark 1); a vertex held by one curve goes to that
// curve's crossing with the circle (mark 3); fixed ones stay. 0; -1 (curve untouched) when
// the edge is not a conic, S is not an srevolution or the circle cannot be made; -1 on a
// failed projection or refinement (vertices treated before it stay moved).
int fix_srev_type4_curve(gco_block* block, int S, int E, double x, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices);

// Replaces the conic of edges[E] by the circle of srevolution S at generator parameter x
// (exact-arc pcurves taken as conics first); both vertices move onto it and are marked 1
// whatever held them. A closed edge (one vertex) becomes a full turn from that vertex, at
// angle 0 exactly when it lies within 1e-4 of it. 0; -1 as fix_srev_type4_curve.
int fix_srev_type5cp_curve(gco_block* block, int S, int E, double x,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// Replaces the curve of edges[E] (conic, string or pcurve) by the generator of srevolution S
// turned to angle x, oriented like the old curve. Free vertices move onto it (mark 1); a
// vertex held by one curve that crosses it steeply goes to where their tangent lines meet,
// one held by a curve at a shallow angle (1 - |cos| at most 0.05) stays; both become mark 3.
// Fixed vertices stay. 0; -1 when S is not an srevolution, the new curve cannot be made or
// a projection or tangent fails (vertices treated before it stay moved).
int fix_srev_type4v_curve(gco_block* block, int S, int E, double x,
                          std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// Replaces the curve of edges[E] by the circle of srevolution S at generator parameter x;
// both vertices move onto it and are marked 1 whatever held them. The circle turns like the
// old curve (conic normals, else the tangents at the start vertex). 0; -1 (curve untouched)
// when S is not an srevolution, the circle cannot be made, or a projection or tangent fails
// ("Error - srev type6 curve %d comparison \n", "srev type6 vertex shift Error\n"; vertices
// treated before it stay moved).
int fix_srev_type6_curve(gco_block* block, int S, int E, double x, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices);

// Replaces the conic of edges[E] by the circle of srevolution S at generator parameter x,
// turned like the old conic. A vertex held by one curve goes to that curve's crossing with
// the circle (mark 3); a free one moves onto it (mark 1); others stay. Its lines go through
// progress_info while debugging. 0; -1 (curve untouched) for another edge curve, no circle,
// or a failed projection or crossing (vertices treated before it stay moved).
int fix_srev_type7cs_curve(gco_block* block, int S, int E, double x,
                           std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// Moves both vertices of edges[E] onto srevolution S (onto one iso line when the edge is a
// string along a string generator or a circle square to the axis) and marks them 1 on the
// edge's curve; then a string edge takes the two positions as its ends and a circle edge
// becomes the surface's circle through the start vertex. 0; -1 when a vertex could not be
// placed (the other is still treated), for a pcurve edge, a conic that is no such circle or
// another curve kind (the curve then unchanged, the vertices moved).
int fix_srev_type7_curve(gco_block* block, int S, int E, std::vector<edge_data>* edges,
                         std::vector<vertex_data>* vertices);

// Replaces the curve of edges[E] by the circle of S at the axis station of point P: S an
// srevolution with a straight generator (u from P's foot between the generator ends' feet on
// the axis) or a tcylinder with a conic generator (the generator at P's station along the
// directrix). Vertices below mark 2 move onto the circle (0 becomes 1, 1 becomes 3); others
// stay. 0; -1 (curve untouched) for another surface or generator, no circle, or a failed
// projection or tangent (vertices treated before it stay moved).
int fix_srev_type10_11_curve(gco_block* block, int S, int E, const double P[3],
                             std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// Edge edges[E] between an srevolution with a conic generator and a plane: its curve becomes
// the srevolution's circle at the u of its vertices already held (mark 2 or 3; their mean
// when they differ by at most 0.1, else the first's). Free vertices move onto it (mark 1),
// held ones stay (1 becomes 3). Any other edge: nothing done, 0. -1 (curve untouched) when
// no vertex is held, no circle can be made or a projection fails ("Error - srev type11v6
// curve %d vertex calcs\n").
int fix_srev_type11v6_curve(gco_block* block, int E, std::vector<edge_data>* edges,
                            std::vector<vertex_data>* vertices, double tol);
