#pragma once
// The sweep of a tabulated cylinder whose directrix is a straight two-point line.

#include "gco/records/tcylinder.h"

// [out] dir: unit vector from the directrix's first point D0 to its second D1; *start =
// dir . D0, *end = dir . D1. Returns 0; -1 (outputs untouched) when the directrix is not a
// string of one section of two points or |D1 - D0| < 1e-8.
int get_tcyl_axis(const gco::tcylinder* tc, double dir[3], double* start, double* end);
