#pragma once
// Edge curves rebuilt from the uv curves of a face on its surface, so that every edge's 3D
// curve lies on the face it bounds: the plane image of the uv curve on a plane, the exact iso
// curve along an iso line, else a cubic fitted through surface points and tangents sampled
// along the uv curve.
//
// A uv curve is a pcurve whose x is u and y is v (origin added).

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// Rebuilds every edge curve of the face from its uv curves (made first with
// generate_face_edge_data at tol, loop joints closed, the surface trimmed to the face box), a
// use running against its edge reversing the new curve; then re-fits the start vertex of each
// use to its edges at tol. A curve that cannot be made keeps the old one ("Error in creation
// of curve on surface\n" straight into the run log); a failed vertex re-fit writes "Error in
// refix of vertex point\n" the same way. Returns 0; -1 when the face's edge data cannot be
// built.
int make_edge_curves_on_surface(gco_block* block, int face_id, double tol);

// A NURBS psurface only: drops the second (second-to-last) control row whose points all lie
// within tol of the first (last) row, with one V knot, while more than degree v + 1 rows are
// left (degree v 2 or more); then the same for columns with the U knots.
void remove_coincident_end_rows(gco::psurface* s, double tol);

// [out] *out: a new 3D pcurve of the uv curve on surface surface_id within tol. Returns 0; 1
// when every sample lies within tol of the first (nothing made); -1 after "Error in
// calculation of edge curve u,v data\n" or "Error in calculation of edge curve point data\n"
// when an evaluation fails, or when the curve cannot be made.
int make_curve_on_surface(gco::pcurve* uv, gco_block* block, int surface_id, double tol,
                          gco::pcurve** out);

// [out] *out: the cubic (kind 'n') through count points (3 doubles each) with the tangents at
// the parameters (increasing): origin at the first point, count + 2 control points of weight
// 1, knots shifted to start at 0. Returns 0; -1 for fewer than two points or when memory runs
// out (*out untouched).
int fit_cubic_through_points(const double* points, const double* tangents, const double* params,
                             int count, gco::pcurve** out);
