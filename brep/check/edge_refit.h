#pragma once
// Edge tolerance improvement: edges whose curves lie too far from the two surfaces they
// join are made to lie on both. An edge between a plane and a circular cylinder or cone
// (a surface of revolution of a straight generator, or a tabulated cylinder of a circle)
// gets the exact plane section, an ellipse or a circle; any other edge gets its curve
// re-fitted onto the intersection of the two surfaces. The end vertices are then moved
// onto both surfaces.
//
// tol is the caller's threshold in model units. Nothing here writes to the run log.
// A routine that fails leaves the edge's curve as it was (the new curve is built on a copy
// and put in the slot only on success).

#include "gco/block.h"

// For every edge of solid (each once, from its first face) whose EDGE_TOL exceeds tol and
// whose EDGE_TYPE_AND_FORM is 1 (crossing surfaces): improve_edge_tolerance. Returns 0;
// -1 when solid is not a B-rep or open solid (type 26 or 27).
int improve_edge_tolerances(gco_block* block, int solid, double tol);

// Plane section (plane and surface of revolution, or plane and tabulated cylinder), else,
// or when that does not apply, refit_edge_to_surfaces; then each end vertex of two edges
// moved onto both surfaces (other end vertices, and those that will not move, get their
// edges' curves re-trimmed to them: refit_vertex_edges). Returns 0; -1 when the edge has
// not exactly two faces; the refit's failure code.
int improve_edge_tolerance(gco_block* block, int edge, double tol);

// The edge's conic becomes the section of the plane with the cylinder or cone recognised
// in the surface of revolution (5e-5); s_a and s_b are the two surfaces in either order.
// Angles: a full turn round the old range, or the end vertices' angles on the new conic.
// Returns 0 when done, or when the section is a parabola (nothing changed); -1, nothing
// changed, when it does not apply (not a plane and such a surface, the edge curve not a
// conic, a hyperbola, a degenerate frame).
int fit_plane_cone_edge(gco_block* block, int edge, int s_a, int s_b, double tol);

// The same for a tabulated cylinder whose swept curve is a circular arc and whose
// directrix is a straight line along the arc's normal (within tol); the edge curve may be a
// pcurve that is a circular arc (0.01), which a conic then replaces. Returns 0 done, or
// nothing changed for a plane parallel to the axis; -1, nothing changed, otherwise.
int fit_plane_tcyl_edge(gco_block* block, int edge, int s_a, int s_b, double tol);

// The edge's curve as a pcurve (a conic exactly, a string as a cubic), trimmed to the
// edge, its end poles on both surfaces at the vertices, massaged onto the intersection of
// s1 and s2 within tol. On success the slot holds the new pcurve (type 6) and the old curve
// is freed. Returns 0; -1 with the edge's curve untouched on any failure. The vertices are
// not moved.
int refit_edge_to_surfaces(gco_block* block, int edge, int s1, int s2, double tol);

// Moves the vertex onto s1 and s2 (point_on_two_surfaces at 0.01 tol). Returns 0; -1 with
// the vertex unchanged.
int move_vertex_to_surfaces(gco_block* block, int vertex, int s1, int s2, double tol);
