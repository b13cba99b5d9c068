#pragma once
// Bringing an edge's vertices back onto a surface that a solver has changed, and the small
// geometric helpers that the curve fixes of the solvers share.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/tcylinder.h"

// Moves the two vertices of edges[E] onto surface S (gco id) along the edge's iso line:
// k 0 none, 1 u fixed, 2 v fixed; [in/out] *w the iso value (settled from the vertices for
// k > 0). A vertex held by one curve goes to that curve's crossing with the iso line, or
// stays when the curve runs along it; a fixed vertex (mark 2) stays; a free one follows
// the surface. Marks are updated (1 held by the edge's curve, 3 by two curves). prefix
// begins the debug lines. Returns 0; -1 when a projection, evaluation or refinement failed
// (vertices treated before it stay moved).
int shift_edge_vertices_iso(gco_block* block, int S, int E, int k, double* w, const char* prefix,
                            std::vector<edge_data>* edges, std::vector<vertex_data>* vertices);

// 1 when the two conics agree within t in kind, half-axes, model-space centre, normal,
// frame and angles; else 0.
int conics_equal_tol(const gco::conic* a, const gco::conic* b, double t);

// Feet of the common perpendicular of the lines (P, e) and (Q, f), e and f unit: F2 is P's
// foot on line 2, F1 that foot's foot on line 1.
void line_pair_feet(const double P[3], const double e[3], const double Q[3], const double f[3],
                    double F1[3], double F2[3]);

// Crossing of the 2D lines p1 + t1 d1 and p2 + t2 d2. [out] *t1, *t2, point. 1; 0 when a
// direction is shorter than 1e-6 or the lines are parallel (|sine| below 1e-4).
int intersect_lines_2d(const double p1[2], const double d1[2], const double p2[2],
                       const double d2[2], double* t1, double* t2, double point[2]);

// As shift_edge_vertices_iso with the iso value w given and kept (k 1 or 2 only, else -1):
// no generator-end snapping and no seam step; a held vertex whose iso parameter is more than
// 1e-7 off w is reported through progress_error.
int shift_edge_vertices_iso_fixed(gco_block* block, int S, int E, int k, double w,
                                  const char* prefix, std::vector<edge_data>* edges,
                                  std::vector<vertex_data>* vertices);

// Sets a tcylinder's straight directrix (one string section of two points) to a d and b d
// with d normalised. 0; -1 (record untouched) for another directrix, a null d or |a - b|
// below 1e-5.
int set_tcyl_line_directrix(gco::tcylinder* t, const double d[3], double a, double b);

// 0 when parameter x of the curve record (type 2 conic, 3 string, 6 pcurve) lies near an
// end of its range (a tenth of the range for conics and pcurves, 0.001 for strings); -1
// otherwise and for any other curve type.
int param_near_curve_end(void* record, int type, double x);

// Moves point onto the crossing of curve and surface (gco ids) by Newton steps: the curve's
// tangent line cut with the surface's tangent plane, at most 50 rounds. [in/out] point,
// written only on success. 0 when a step moves less than tol; -1 otherwise.
int intersect_curve_surface_newton(gco_block* block, int curve, int surface, double point[3],
                                   double tol);

// Moves point onto the meeting line of surfaces A and B (gco ids) at tolerance t, from its
// projections onto A and then B. [in/out] point, written only on success. The result of the
// two-surface solve; -1 when a projection or normal fails or the surfaces meet at under
// about 9.8 degrees.
int point_to_surface_pair(gco_block* block, int A, int B, double t, double point[3]);

// Trims a fresh iso curve (type 2 conic, 3 string, 6 pcurve) to run from ends[0..2] to
// ends[3..5], its start tangent the way of tangent (strings take the two points as their
// first two). 0; -1 for another type or a failed projection, the record then unchanged.
int trim_iso_curve_to_points(void* record, int type, const double ends[6],
                             const double tangent[3]);
