#pragma once
// Collapsed end spans of explicit-knot pcurves.

#include "gco/records/pcurve.h"

// Drops control points (with their weights) and knots of end spans of an explicit-knot ('n')
// pcurve whose span chord measure lies below tol, start then far end, pass after pass while
// a pass removed something (at most degree passes), keeping degree + 1 points at least.
// The arrays keep their allocation; npoints drops; the cache is dropped. Returns -1 for a
// null record or one that is not a pcurve (type 6); 0 when its kind is not 'n' or nothing
// was removed (record untouched); 1 when at least one point was removed.
int fix_degen_pcurve(gco::pcurve* pc, double tol);
