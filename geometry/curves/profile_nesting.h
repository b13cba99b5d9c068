#pragma once
// Which loop of a planar profile lies inside which, by a winding-angle sum in the
// profile plane. Used by the readers that turn a sketch's loops into a contour definition.

#include "gco/block.h"

// [in] nloops loops, loop i of loop_counts[i] curves taken in turn from curve_ids (conics,
// strings or pcurves of the block); frame: nine doubles, origin, x axis, y axis.
// [out] containing_loop[i]: the number of a loop that encloses loop i (the last one found),
// or -1. With trace above 0 every winding step is printed to the run log.
// Returns 0; -1 with a run-log error (containing_loop untouched) for missing arrays, a
// negative count, a curve id outside the block, an arc or ellipse with a non-positive
// radius or a run unit factor that is not positive, or a pcurve whose sample table cannot
// be built.
int nest_profile_loops(int nloops, int* containing_loop, const int* loop_counts,
                       const int* curve_ids, const double* frame, gco_block* block, int trace);
