#pragma once
// Profile services of the CSG primitive preparation: the centre and size of a primitive's
// profile (to re-centre its plane origin), the projection of profile curves onto a rebuilt
// profile plane, the side of a parameter box a uv curve runs along, and the snapping of a
// NURBS control net whose coordinates agree within a tolerance.
//
// A profile plane is a frame of nine doubles (origin, x axis, y axis) as the contour
// definition and the pyramid record hold it; its normal is unit(x axis x y axis), the axes
// need not be unit or square. Profile curves are conics, strings and pcurves named by
// gco_id; every id is checked against the block before it is used.

#include <cstdint>

#include "gco/block.h"
#include "gco/records/cont_def.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"

// Centre and size of a flat profile: the mean of the curves' start points (a conic at
// normalised parameter 0, a string's first point, a pcurve's first control point plus its
// origin), moved along the normal onto the plane of frame; the size is the largest distance
// from it to a start point (0, and the plane origin as centre, without start points).
// A curve whose start point cannot be had writes "Error in curve point calc for type %d\n"
// and is left out (result -1, the others still count). [out] centre, *size. Returns 0;
// -1 as said; -1 at once when the frame's axes give no normal (1e-5): centre the
// unprojected mean, *size untouched.
int pyramid_contour_centre(gco_block* block, int count, const int32_t* curve_ids,
                           const double frame[9], double centre[3], double* size);
// The same rule over every curve of every domain of every contour solid of def.
int contour_def_centre(gco_block* block, const gco::cont_def* def, const double frame[9],
                       double centre[3], double* size);
// contour_def_centre on the Prism's profile and its own frame. -1 (outputs untouched) when
// the id names no Prism primitive with a profile.
int prism_contour_centre(gco_block* block, int prism_id, double centre[3], double* size);

// Projects every profile curve in place onto the plane (origin, x axis, y axis): strings
// and pcurves along the normal; a conic writes "Error in projection of conic\n", any other
// type "Error in projection of curce type %d\n". The remaining curves are still projected
// (those projected stay so). Returns 0 when every curve was projected, negative otherwise;
// -1 at once (nothing changed) when the axes give no normal (1e-5).
int project_contour_to_plane(gco_block* block, const gco::cont_def* def, const double origin[3],
                             const double x_axis[3], const double y_axis[3]);
// project_contour_to_plane on the Prism's profile and its own frame (-1 for no Prism).
int project_prism_contour_to_plane(gco_block* block, int prism_id);
// As project_contour_to_plane over a flat list of curves and a frame.
int project_pyramid_contour_to_plane(gco_block* block, int count, const int32_t* curve_ids,
                                     const double frame[9]);

// Which side of the box (umin, vmin, umax, vmax) every control point of the uv curve lies
// on within tol (origin added; a difference equal to tol counts): 1 v = vmin, else 2
// v = vmax, else 3 u = umin, else 4 u = umax, else 0. A curve without control points
// answers 1; a null curve 0.
int uv_curve_box_side(const gco::pcurve* pc, double umin, double vmin, double umax, double vmax,
                      double tol);

// Makes coordinates of the control net that agree within tol equal, and those within tol
// of zero zero, corners first, then the first row and column, then along every row and
// every column; x, y and z each on their own, weights untouched. The stored coordinates
// (relative to the origin) are compared. The surface's caches are dropped when a value
// moved. Nothing for a null or empty net.
void snap_psurface_control_net(gco::psurface* s, double tol);
