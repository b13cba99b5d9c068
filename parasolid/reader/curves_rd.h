#pragma once
// Kernel curves into GCO curve entities.
//
// Each reader puts one curve into slot *top of the caller's slot array (see reader_slots.h):
// header mode 600 (its type, 1, 'm', 'y', 'y', last flag 'n'; readers of edges set 'g'), the
// curve's kernel identifier (OUIDEN) as slot id, a trace line (log_ps_entity) with its kind
// word, and *top advanced by one. Lengths (points, radii, control points of model-space
// curves, line parameters) are multiplied by ps_length_scale; angles, directions and the
// parameters of circles, ellipses and B-curves pass as the kernel gives them.
//
//   kernel type        GCO entity                                  kind word
//   3001 line          string of one two-point segment             "line"
//   3002 circle        conic 'a'                                   "circle"
//   3003 ellipse       conic 'e'                                   "ellipse"
//   3005 B-curve       pcurve 'n'                                  "bspline"
//   3006 SP-curve      pcurve 'n' in the basis surface's (u, v)    "spcurve"
//   3009 trimmed       pcurve 'n', its B-curve form                "trcurve"
//   any other type (3004 intersection, 3007, 3008): refused
//
// A conic's frame u, v, n goes into `orient` as its columns, its centre C (scaled) into
// `vertex` as (C.u, C.v, C.n). A pcurve holds its control points relative to its first
// (scaled) point, the knots without the outermost of each end, trim flag 1 with the kernel's
// parameter range as extents, uniform 0, closed 0, type 0, planar 0; an SP-curve's pcurve
// keeps its basis surface's tag in `basis_surface`.
//
// Every failure is reported in the run log and returns -1 with *top unchanged; a reader that
// fails after making its record frees it again, so slot *top is left empty.

#include "gco/block.h"

// OUIDEN, OUTCUR, then the reader of the curve's type. 0 when the curve is in slot *top - 1.
int rd_curve(int curve, gco_slot* slots, int* top);

// Line through point (kernel units) along the unit direction: the string from the point at
// the start of ENCUPA's range to the point at its end, both parameters scaled as lengths.
int rd_line_ps(int curve, const double point[3], const double direction[3], gco_slot* slots,
               int* top);
// Circle of centre, axis and radius (kernel units); u towards the circle's point at
// parameter 0 (ENPOPC), v = axis x u, n = u x v; start and end angle = ENCUPA's range.
int rd_circle_ps(int curve, const double centre[3], const double axis[3], double radius,
                 gco_slot* slots, int* top);
// Ellipse of centre, major and minor direction and radii (kernel units); theta 0.
int rd_ellipse_ps(int curve, const double centre[3], const double major_direction[3],
                  const double minor_direction[3], double major_radius, double minor_radius,
                  gco_slot* slots, int* top);
// B-curve through OUBSPC (a periodic one unwrapped), SP-curve through OUSPCU (uv not scaled,
// z 0), trimmed curve through its B-curve form (OUBSCU at 1e-4).
int rd_bcurve_ps(int curve, gco_slot* slots, int* top);
int rd_spcurve(int curve, gco_slot* slots, int* top);
int rd_trcurve(int curve, gco_slot* slots, int* top);
