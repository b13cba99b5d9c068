#pragma once
// A plane face's surface as a NURBS patch for JT: degree 1 x 1, 2 x 2 poles, spanning the
// rectangle of plane parameters that holds the control polygons of the face's edge-use
// pcurves (at least 0.01 each way). Patch parameters (s, t) give the plane point of
// (umin + s, vmin + t): the face's pcurves shift by the rectangle's lower corner.

#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// [out] *out: the new kind 'n' psurface (the caller's, free_psurface): origin the plane
// point at (umin, vmin), poles (0,0,0), C10 - C00, C01 - C00, C11 - C00, weights 1, knots
// {0, umax - umin} and {0, vmax - vmin}, flags 0. Null when the record cannot be made, or
// when the face has no edge-use pcurve to bound it. Returns 0.
int plane_to_psurface(const gco::plane* plane, const gco::face* face, gco::psurface** out);

// The rectangle of plane parameters the patch spans. [out] box: umin, umax, vmin, vmax.
// false when the face has no edge-use pcurve with control points.
bool plane_patch_box(const gco::face* face, double box[4]);
