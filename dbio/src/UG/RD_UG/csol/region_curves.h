#pragma once
// The profile curves of the one region of a sweep's profile that encloses the user's region
// point: new curves trimmed to the pieces of the loop around the point.

#include <vector>

#include "gco/block.h"

// In the plane of frame (origin, unit u, unit v: nine doubles), a ray from region_point
// along v finds the nearest of the curves ids[0 .. n-1] (conics, strings, pcurves); the walk
// turns left at every meeting until it is back on the first curve (at most 100 steps). At
// each step the nearest meeting beyond the walk's place on the current curve wins, with any
// other curve of the list (the list neighbour at the list step first, on a tie), so loops
// beside the region and curves crossing it need not follow the walk in the list. The
// used pieces are appended to the block as trimmed copies, in list order. 0 and *region
// their ids; non-zero (region untouched) on failure. Either way the input curves end in
// their own place (they are turned into the plane's axes while the walk runs).
int select_region_point_curves(const double frame[9], const double region_point[3], gco_block* block, int n,
                               const int* ids, std::vector<int>* region);
