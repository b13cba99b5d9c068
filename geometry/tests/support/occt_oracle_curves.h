#pragma once
// Test oracle for curve queries: Open CASCADE's nearest point and length of a pcurve, and a
// brute-force nearest point (dense sampling, then golden section) that needs no library.

#include "gco/records/pcurve.h"

namespace oracle {

// Nearest point of the curve over its knot range (Open CASCADE clamps to the range).
// [out] *t, *dist, foot (may be null). false when the library finds nothing.
bool occt_nearest(const gco::pcurve& pc, const double P[3], double* t, double* dist,
                  double* foot);

// Nearest point over [a, b] by `samples` samples of our own point evaluator refined by
// golden section inside the best neighbourhood. [out] *t, *dist.
void brute_nearest(gco::pcurve* pc, const double P[3], double a, double b, int samples,
                   double* t, double* dist);

// Arc length over [a, b] by Open CASCADE's adaptive integration.
double occt_length(const gco::pcurve& pc, double a, double b);

}  // namespace oracle
