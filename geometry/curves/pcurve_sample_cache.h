#pragma once
// The sample table of a pcurve (its pcurve_cache): the sample parameters with the points
// and first derivatives there, built for projections, intersections and profile nesting.
// One sample per distinct knot (two, just either side, at a knot of full multiplicity,
// where the tangent may break), over the whole knot range whatever the trim; tables of at
// most 500 samples are refined where an interval turns or advances badly.

#include "gco/records/pcurve.h"

// (Re)builds the curve's cache, dropping an earlier one first (its arrays, or those of the
// thread's parked cache, are written again where long enough); the curve owns the result.
// 0, or -1 when memory or the evaluation fails or the record cannot be evaluated (the
// curve then has no cache). May clear `rational` when all weights agree (evaluation).
int build_pcurve_sample_cache(gco::pcurve* pc);
