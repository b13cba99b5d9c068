#pragma once
// The 3D curves that parameter-space (uv) curves of B-rep faces trace on their surfaces:
// exact where the surface is a plane or the uv curve runs along an iso-parameter line,
// otherwise by the sampled fit. A uv curve is a pcurve whose x is u and y is v (origin
// added). Results are new records the caller frees; inputs are not changed.

#include "gco/block.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"

// By the slot's surface type: plane exactly, psurface and other surfaces along iso lines,
// else (or on a collapsed boundary) the sampled fit at tol. [out] *out. Returns 0, or the
// fit's failure code (-1 when even the exact plane mapping could not be made).
int uv_curve_to_3d_pcurve(gco::pcurve* uv, gco_slot* surface, double tol, gco::pcurve** out);

// The uv curve mapped onto the plane point by point (org + u uvec + v vvec): same degree,
// knots, weights, trim and extents; origin at the first point. [out] *out, null only when
// the copy could not be made.
void plane_pcurve_to_3d(gco::pcurve* uv, const gco::plane* p, gco::pcurve** out);

// Iso-line uv curve on a psurface: the iso pcurve of a copy trimmed to the running span,
// reversed when the uv curve runs backwards. [out] *out. 0; 1 when the line lies on a
// collapsed boundary (nothing made); -1 when it is no iso line or a step fails.
int psurface_iso_uv_curve_to_3d(gco::pcurve* uv, const gco::psurface* s, gco::pcurve** out);

// Iso-line uv curve on another surface of the block. [out] *curve a new conic, string or
// pcurve and *type (2, 3, 6). 0; 1 on a collapsed boundary; -1 otherwise (nothing made).
int iso_uv_curve_to_3d(gco_block* block, int gco_id, gco::pcurve* uv, void** curve, int* type);

// [out] *cls: 1 u constant (runs along v), 2 v constant, 0 neither; *value the constant,
// *start and *end the running parameter at the first and last control point.
void uv_pcurve_iso_line(const gco::pcurve* uv, int* cls, double* value, double* start,
                        double* end);
