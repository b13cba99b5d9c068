#pragma once
// Straight parameter-space lines as pcurves, and the length estimate of a pcurve.
// (Moving a pcurve's end control point, set_pcurve_end_control_point, is the curve
// library's: geometry/curve_range.h.)

#include "gco/records/pcurve.h"

// A degree-1 NURBS pcurve from (su, sv) to (eu, ev): control points (u, v, 0, 1), knots 0
// and 1, origin 0, untrimmed, IGES type 1. [out] *line: the new curve (the caller frees it
// with free_pcurve), or null when the curve could not be made.
void create_uv_line(double su, double sv, double eu, double ev, gco::pcurve** line);

// Length of a pcurve: every knot span cut into degree + 1 equal steps, each step's length
// estimated from its end points and tangents (arc_length_estimate). [out] *length.
// Returns 0, or -1 when the curve cannot be evaluated (*length then not to be used).
int pcurve_length(gco::pcurve* pc, double* length);
