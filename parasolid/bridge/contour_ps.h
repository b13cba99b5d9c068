#pragma once
// Planar contours for the kernel's sweeps: curve ends the kernel can take and the planar
// face bodies the contour sweeps start from.

#include "gco/block.h"
#include "gco/records/cont_def.h"

// Pcurves among the count curves (gco ids) whose first or last leg has no length (the two
// end control points within 1e-5 mm in each of x, y, z) get that inner control point moved
// along the curve towards the next one: 100 x that tolerance when the next point is more
// than 1000 x away, else a tenth of the way. Weights stay; other curve types are skipped.
// 0, or -1 at the first curve too short to mend (the curves after it are left alone).
int fix_pcurve_coincident_ends(int count, const int* ids, gco_block* block);
