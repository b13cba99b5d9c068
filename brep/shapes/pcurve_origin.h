#pragma once
// Re-basing a pcurve on its first control point, for edge curves copied out of profiles
// and centre lines.

#include "gco/records/pcurve.h"

// [in/out] pc: the origin becomes origin + first control point and every control point's
// x, y, z loses the old first control point (weights kept), so the first control point is
// (0, 0, 0) and the curve does not move; the sample cache is dropped. Returns 0; -1 for a
// null curve or one without control points (unchanged).
int pcurve_origin_to_first_point(gco::pcurve* pc);
