#pragma once
// Test oracle for point projection: Open CASCADE's point-on-surface projection, and
// well-behaved NURBS fixtures (height fields over a grid) whose nearest points are unique
// near the surface. Test targets only.

#include <Geom_Surface.hxx>

#include <random>

#include "gco/records/psurface.h"

namespace oracle {
// Nearest point of the surface (all extrema, the lowest kept). [out] *dist, *u, *v in
// Open CASCADE's parameters. false when the projection found nothing.
bool occt_nearest(const Handle(Geom_Surface)& s, const double P[3], double* dist, double* u,
                  double* v);
// The same within the parameter box [u0, u1] x [v0, v1] (Open CASCADE's parameters).
bool occt_nearest_in(const Handle(Geom_Surface)& s, const double P[3], double u0, double u1,
                     double v0, double v1, double* dist, double* u, double* v);
// Kind 'n' psurface over the grid x = column, y = row with z = amp * random in [-1, 1],
// knots on [0, 1] x [0, 2] (interior knots repeated up to the degree when `repeats`),
// weights in [0.5, 2] when rational. Free with free_test_psurface.
gco::psurface* height_field_psurface(std::mt19937& rng, int pu, int pv, int ncols, int nrows,
                                     double amp, bool rational, bool repeats);
}  // namespace oracle
