#pragma once
// The sample table of a pcurve (its pcurve_cache): the sample parameters with the points
// and first derivatives there, built for projections, intersections and profile nesting.

#include "gco/records/pcurve.h"

// (Re)builds the curve's cache, dropping an earlier one first; the curve owns the result.
// 0, or -1 when memory or the evaluation fails (the curve then has no cache).
// Not built yet: reports "not available in this build" in the run log and returns -1
// with the curve unchanged.
int build_pcurve_sample_cache(gco::pcurve* pc);
