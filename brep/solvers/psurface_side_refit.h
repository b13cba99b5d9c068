#pragma once
// Refitting one side of a psurface's control net to the curve of the neighbouring face,
// and giving the side's edge a copy of that curve trimmed between its vertices.
//
// Sides are numbered by the edge forms: 1 u min (column 0), 2 u max (last column), 3 v min
// (row 0), 4 v max (last row). A side's point list is a work copy of its row or column:
// n points of x, y, z (model space, origin added) and w. The side's degree and knots are
// those of its direction (u for sides 3 and 4, v for 1 and 2): n + degree - 1 knots. dir is
// +1 when the side curve runs with the side's parameter, -1 against it. Side curves are
// records of type 2 (conic), 3 (string) or 6 (pcurve); a routine that replaces one frees
// the old record and hands the new one back through the in/out arguments. Debug lines go
// through progress_debug while fix_debug is on.

#include <vector>

#include "brep/check/edge_tolerance.h"
#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"

// Everything the side refits share: the corners the side must reach and its point list.
struct psurf_side_fit {
  int side = 0;
  int dir = 1;
  double fix_tol = 0.0;
  double c1[3] = {0.0, 0.0, 0.0};  // first corner (where the side's parameter starts)
  double c2[3] = {0.0, 0.0, 0.0};  // second corner
  int n = 0;                        // points in the side
  int degree = 0;
  const double* knots = nullptr;    // n + degree - 1 values
  double* points = nullptr;         // n * 4 (x, y, z, w), changed in place
};

// By the curve's type: conic, string or pcurve; -1 for another type. [in/out] *curve,
// *type. The routine's result: 0 when the side was written into ps.
int fix_psurf_edge_curve(gco_block* block, gco::psurface* ps, void** curve, int* type,
                         const psurf_side_fit& fit);
// The side becomes the straight line between its corners; the string's end points move
// onto that line when they are off it by more than fix_tol. 0; -1 (ps unchanged) when a
// corner is off the string's line by more than 0.001 or the corners run against dir.
int fix_psurf_edge_string(gco::psurface* ps, gco::string* s, const psurf_side_fit& fit);
// An arc or ellipse side: the exact rational arc between the corners (degree raised and the
// side's knots inserted for a side above degree 2 with more points); a side that is not of
// degree 2 with 3 points goes through the pcurve form of the conic. -1 for a hyperbola or
// parabola, or a corner off the conic by more than 0.001. [in/out] *curve, *type.
int fix_psurf_edge_conic(gco_block* block, gco::psurface* ps, void** curve, int* type,
                         const psurf_side_fit& fit);
// A pcurve side: copied straight into the side when it has the side's point count, degree
// and knots and ends on the corners; otherwise the side is fitted to the curve
// (massage_psurf_edge_to_surface). A pcurve made from a shared edge (massage tag) is
// replaced by the psurface's own boundary curve of the side afterwards. [in/out] *pc.
int fix_psurf_edge_pcurve(gco_block* block, gco::psurface* ps, gco::pcurve** pc,
                          const psurf_side_fit& fit);

// Gives edges[E]'s edge a copy of the side curve (type 2, 3 or 6), trimmed between the
// edge's vertices and running from its start vertex to its end vertex (sgn -1: the side
// curve runs against the edge). Vertices held by the edge's curve move onto the side curve
// first. 0; -1 when a vertex is farther than 0.01 / unit factor from the side curve (the
// edge's curve unchanged) or a projection, copy or trim fails.
int psurf_edge_curve_fix(gco_block* block, const edge_data& e, std::vector<vertex_data>* vertices,
                         void* curve, int type, int sgn);

// Bezier degree elevation by one in homogeneous form: count points of dim doubles in P,
// count + 1 points out in Q.
void elevate_bezier_degree(const double* P, int count, int dim, double* Q);
