#pragma once
// Test oracle for curve queries: Open CASCADE's nearest point and length of a pcurve, and a
// brute-force nearest point (dense sampling, then golden section) that needs no library.

#include <Geom_Curve.hxx>

#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "platform/parasolid/occt/records.h"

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

// The conversion of records to Open CASCADE lives with the kernel stand-in
// (platform/parasolid/occt/records.h, the one conversion); these names forward to it.
// A conic as an Open CASCADE curve: circle, ellipse, hyperbola (its parameter u relates to
// ours by u = asinh(tan t)) or parabola (focal length hmajor / 4, same parameter).
inline Handle(Geom_Curve) to_occt_conic(const gco::conic& c) { return psk_occt_conic(c); }
// The conic's parameter range in Open CASCADE's parameter.
inline void occt_conic_range(const gco::conic& c, double* u0, double* u1) {
  psk_occt_conic_range(c, u0, u1);
}
// Nearest distance from P to the curve over [u0, u1]; false when none is found.
bool occt_nearest_on(const Handle(Geom_Curve)& c, const double P[3], double u0, double u1,
                     double* dist);

}  // namespace oracle
