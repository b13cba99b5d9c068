#pragma once
// Straight parameter-space lines as pcurves. The length of a pcurve (pcurve_length) and
// moving its end control point (set_pcurve_end_control_point) are the curve library's:
// geometry/curves/curve_length.h and geometry/curves/curve_range.h.

#include "gco/records/pcurve.h"

// A degree-1 NURBS pcurve from (su, sv) to (eu, ev): control points (u, v, 0, 1), knots 0
// and 1, origin 0, untrimmed, IGES type 1. [out] *line: the new curve (the caller frees it
// with free_pcurve), or null when the curve could not be made.
void create_uv_line(double su, double sv, double eu, double ev, gco::pcurve** line);

// Reverses a line made by create_uv_line: its two control points swap. Its knots and extents
// (0 and 1) mirror about 1 onto themselves, so the record is the one reverse_pcurve_with_cache
// leaves, at a few moves' cost.
void reverse_uv_line(gco::pcurve* line);
