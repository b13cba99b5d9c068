#pragma once
// The contour plane of a sweep's profile curves and the split of the profile into loops.
// A plane frame is nine doubles: origin, unit u axis, unit v axis.

#include <vector>

#include "gco/block.h"

// The plane through points sampled on the curves (each at 0, 0.25, 0.5, 0.75 and 1 of its
// range), from up to three triples of those points. 0 with frame set (origin the triple's
// first point, v towards its third); non-zero, frame untouched, when every triple is
// collinear, a curve cannot be evaluated or the list is empty.
int get_contour_plane(gco_block* block, int n, const int* ids, double frame[9]);

// Splits ids[0 .. n-1] into runs of consecutive curves whose ends meet (each coordinate
// within 0.01). [out] *counts: the curves of each run, in list order. The number of runs
// (at least 1 for a non-empty list; 0 for none). A curve without end points meets nothing.
int curve_domains(gco_block* block, const int* ids, int n, std::vector<int>* counts);

// out: the frame's axes, its origin moved by distance x direction. 0.
int offset_contour_plane(const double frame[9], double distance, const double direction[3], double out[9]);

// The curve's midpoint moved by distance x direction, and the chord from the midpoint to
// its end. 0; -1 (outputs untouched) when the curve cannot be evaluated.
int get_profile_point_at_limit(gco_block* block, int curve, const double direction[3], double distance,
                               double point[3], double chord[3]);
