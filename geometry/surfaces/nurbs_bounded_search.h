#pragma once
// Bounded search for the nearest point of a psurface: the sound fallback of the point
// projection when its Newton passes fail or end on the surface's extension. Newton on the
// square distance with the curvature term (shifted where the distance is not convex), the
// step projected onto the parameter box and halved until the distance falls. All routines
// need the working state of nurbs_eval_state.h set up for the surface.
// box: umin, vmin, umax, vmax. Closed flags: 1 wraps the parameter by one period instead of
// stopping at the side.

#include "gco/records/psurface.h"

// Point and derivatives up to the second at uv. [out] e: 18 doubles: the point (origin
// added), dS/du, dS/dv, d2S/du2, d2S/dudv, d2S/dv2. [in/out] span hints as for
// psurface_point_derivs. Returns 0; -1 when a knot vector has no usable span or the weight
// sum is zero (e untouched).
int psurface_point_second_derivs(const double uv[2], const gco::psurface* s, double e[18],
                                 int* uhint, int* vhint);

// Starts from the record's iso-curve cache: the nearest sample of each cached iso-curve,
// the `count` (at most 8) nearest of these in order of distance, their uv kept in the box.
// [out] uv: 2 count doubles. Returns the number written (0 without a cache).
int psurface_nearest_cached_samples(const double point[3], const gco::psurface* s,
                                    const double box[4], int count, double* uv);

// 1 (default): the descent's result at its end point is taken from its own evaluation there
// where the first-derivative evaluation would take the same spans and parameters; 0:
// evaluated again (the same values).
extern int bounded_descent_reuse;

// Descent from uv (brought into the box first) to a foot of point: the residual normal to
// the surface, or, on a side of the box, pointing out of it. Converged when a step moves the
// surface point by less than tol or the residual's tangential part is below 0.01 tol.
// [in/out] uv; [out] result (nine doubles at uv, as psurface_point_derivs writes them).
// Returns 0 when converged within 100 iterations; -1 otherwise or when an evaluation fails
// (uv and result then hold the best point reached, result only if it was evaluated).
int psurface_bounded_descent(const double point[3], const gco::psurface* s, double tol,
                             const double box[4], int uclosed, int vclosed, double uv[2],
                             double result[9]);
