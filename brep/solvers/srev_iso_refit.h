#pragma once
// Edge curves of a changed surface of revolution replaced by its exact iso curves, with the
// edge's vertices moved onto them and their fix marks recorded.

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
