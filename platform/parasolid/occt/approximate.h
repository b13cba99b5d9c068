#pragma once
// Approximations of curves and surfaces that have no exact B-spline form (tier 2): Open
// CASCADE fits the stand-in's own evaluation (kernel parameters, metres). Plain types.

#include "gco/records/psurface.h"
#include "platform/parasolid/geom/curve_math.h"

// Curve g over [t0, t1] as a B-curve within tol metres of it, knots spanning [t0, t1].
// 0; 9003 for tol <= 0; 993 when no fit within tol was found.
int psk_occt_approx_curve(const psk_geom& g, double t0, double t1, double tol, psk_bcurve* out);

// Surface g over the kernel box {u0, u1, v0, v1} as a B-spline psurface in metres, on the
// kernel's parameters (u turned to u0 + u1 - u where that puts its Su x Sv along the kernel
// normal, the contract of psk_surface_exact_bspline), within tol metres. [out] *out, freed by the caller. 0, or 993 (also for
// tol <= 0).
int psk_occt_approx_surface(const psk_geom& g, const double box[4], double tol,
                            gco::psurface** out);
