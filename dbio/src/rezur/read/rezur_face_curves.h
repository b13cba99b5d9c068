#pragma once
// Parameter-space curves of REZUR faces brought into the parameterisation of the GCO
// surface records, after the faces are read: angles of surfaces of revolution and of arc
// generators (which REZUR measures along rational quadratic spans) become true angles, and
// plane faces follow the lengths of their plane's vectors.
//
// The parameter of a uv control point is its coordinate plus the curve's origin; a
// converted parameter is stored back as the new value minus the origin. Routines take the
// block, the face's slot and its surface's slot, and check both before use.

#include "gco/block.h"
#include "gco/records/psurface.h"

// Rational quadratic spans of the arc from a0 to a1 of radius r: n spans by the sweep
// (1 below 1.0563343654358, 2 below 2.1035319321, 3 up to 3.150729498, 4 up to
// 4.197927065436, 5 up to 5.245124465145, 6 up to 6.2831854), span angle h = sweep / n.
// [out] points: 2n + 1 homogeneous points (w x, w y, w), angles from 0: on-curve
// r (cos kh, sin kh) with weight 1, between them r (cos(kh + h/2), sin(kh + h/2)) with
// weight cos(h/2); spans, angle (h), degree (2). 0, or -1 for a sweep that is not positive
// or above 6.2831854, or r not positive (outputs untouched).
int arc_to_rational_spans(double a0, double a1, double r, double* points, int* spans, double* angle, int* degree);

// A parameter measured along the spans (start + k h + t h in span k) as the true angle:
// span k evaluated at t, theta = atan2(y, x) + start, then theta or theta + 2 pi,
// whichever lies nearer the given value (theta + 2 pi on a tie). [out] *out. 0 or -1.
int rational_span_angle(const double* points, int spans, double angle, double start, double value, double* out);

// Face on a surface of revolution: the rotation limited to 2 pi (past it by more than
// pi x 1e-6: "Error in definition of srev - rotation angle (%f)> 2 pi" and "Warning only -
// REZUR read continuing with limited angle"), every v converted (a control point more than
// 0.01 h outside the rotation: "Warning - edge curve outside revolution surface" and "Face
// id %d miptr %d edge error on srev miptr %d"); with an arc generator every u converted
// over the arc's angles. Refused spans: "Error in conversion of arc edge to rational
// nspline" with the face line, and -1. 0 otherwise.
int adjust_srev_face_curves(gco_block* block, int face_id, int surface_id);
// Face on a tabulated cylinder with an arc as its swept curve (the end set to start + 2 pi
// when it passes it by less than 1e-7): every u converted over the arc's angles. Refused
// spans: the conversion error with "Face id %d miptr %d error on tcyl miptr %d", and -1.
int adjust_tcyl_face_curves(gco_block* block, int face_id, int surface_id);
// Face on a plane of vectors A and B (a = |A|^2, b = |B|^2): nothing when both lie within
// 1e-5 of 1; both below 1e-4: "Error - face defined on invalid plane definition", "Plane
// had degenerate vector definition", "      face miptr %d on plane miptr %d", the face and
// the plane removed (id -1) and -1; else every uv curve's u (and origin u) scaled by
// sqrt(a) and v by sqrt(b).
int adjust_plane_face_curves(gco_block* block, int face_id, int surface_id);

// ---- plane corrections ---------------------------------------------------------------

// A live plane in slot plane_id (nothing for any other slot): both vectors with length
// squares below 1e-4: "Error - invalid plane vectors - miptr %d" and "Plane had degenerate
// vector definition", the slot removed (id -1) and the read error flag set; otherwise a
// vector whose length square differs from 1 by more than 1e-5 is made unit (both are,
// then; a zero one is left as it is).
void check_plane_vectors(gco_block* block, int plane_id);

// ---- edge curve check (QVC_C4X_EDGES) ----------------------------------------------------

// Every edge use of the face with an edge (id above 0) whose curve is a pcurve or a conic,
// on a psurface, surface of revolution or tabulated cylinder (as a psurface; other
// surfaces are not checked): check_edge_use_gap. Returns the number of uses found apart.
int check_face_edge_curves(gco_block* block, int face_id);
// Use k of the face on `surface` (a psurface): its uv curve (at 1 - t for a reversed use)
// mapped through the surface against the edge curve at t, at 41 fixed samples of [0, 1]
// (0.005, 0.025 k, 0.995) or, for a curve of d > 3 distinct knots, ten per knot span
// ((d - 1) x 10 + 1). When the largest distance passes 0.0025 / f (f the unit factor of
// the design record in slot 0, else 25.4): "Error in validity check curve %d edge %d surf
// %d", "param %f dist %.10f" with both points, and "curve to surface gap %f" when the
// surface point lies that far from the whole edge curve; the read error flag is set.
// Nothing is changed. Returns 1 when found apart, 0 within the tolerance, -1 when the use
// cannot be checked.
int check_edge_use_gap(gco_block* block, int face_id, int use, const gco::psurface* surface);
