#pragma once
// Projection of a point onto surfaces of revolution (type 9), tabulated cylinders (type 8)
// and ruled surfaces (type 10): damped Newton iterations from a start value, with the
// surfaces' own handling of poles, seams and generator knots. Result: nine doubles, the
// surface point, dS/du, dS/dv. Arguments as project_point_psurface (nurbs_projection.h).

#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"

// Returns 0, or -1 when not converged or an evaluation fails.
int project_point_srev(const double point[3], gco::srevolution* s, double tol, int start_given,
                       int closure, double result[9], double uv[2]);
// Start value from the record's circle cache (built on first use). [out] *u, *v. 0 or -1.
int srev_projection_start(const double point[3], gco::srevolution* s, double* u, double* v);

// A string generator of more than one segment is searched in closed form over the strips of
// all its sections (start and closure flags unused); u then counts segments over all
// sections, so only the first section's u evaluates back onto the foot.
int project_point_tcyl(const double point[3], gco::tcylinder* t, double tol, int start_given,
                       int closure, double result[9], double uv[2]);
// Start value from flat strips between the record's cached generator samples. 0 or -1.
int tcyl_projection_start(const double point[3], gco::tcylinder* t, double* u, double* v);

int project_point_rsurface(const double point[3], gco::rsurface* r, double tol, int start_given,
                           int closure, double result[9], double uv[2]);
// Start value from 11 rulings and both curves. [out] *u, *v, *dist. 0, or -1 when a curve
// cannot be evaluated.
int rsurface_projection_start(const double point[3], gco::rsurface* r, double* u, double* v,
                              double* dist);

// Steps of the projections, for callers that run their own iterations. Point and
// derivative outputs: nine doubles. Span index: of a pcurve generator's knots (-1 else).

// Point and derivatives; -1 with "  Srev evaluation - unsupported axis definition" (screen)
// or "  Unsupported Srevolution generator".
int srev_point_and_derivs(const double uv[2], const gco::srevolution* s, double out[9],
                          int* span);
// Newton step with the exact meridian turn in v. [out] du, dv, step length, flag. 0 or -1.
int srev_newton_step(const double point[3], const double sd[9], const double A[3],
                     const double d[3], double* du, double* dv, double* step, int* flag);
// Damping, knot window, seam wraps and reflection through a pole (v turned by pi). 0.
int srev_apply_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                    int uclosed, int vclosed, int code, const double box[4], int span,
                    const gco::srevolution* s);
// u onto the nearer knot of its span when that is nearer than now. 0, or -1 (uv untouched).
int srev_knot_snap(const gco::srevolution* s, double uv[2], const double point[3],
                   double result[9], int span);
// Second iteration with the damped gradient step of srev_alt_step. 0, or -1.
int project_point_srev_alt(const double point[3], gco::srevolution* s, double tol,
                           double result[9], double uv[2]);
int srev_alt_step(const gco::srevolution* s, const double point[3], const double sd[9],
                  double* du, double* dv, double* step);
// Circle cache of the record (rebuilt). 0, or -1 with no cache left.
int build_srev_circle_cache(gco::srevolution* s);
// Start for a straight string generator. 0, or -1 (perpendicular generator, point on axis).
int srev_start_straight_generator(const double point[3], gco::srevolution* s, double* u,
                                  double* v);

// Tabulated cylinder: point and derivatives ("  Tcyl unsupported directrix definition
// nsegs %d nlocs %d", "Error in evaluation of tcyl generator pcurve", "  Unsupported
// Tcylinder generator" on failure), step with knot-crossing flag, knot snap, sample cache.
int tcyl_point_and_derivs(const double uv[2], const gco::tcylinder* t, double out[9], int* span);
int tcyl_apply_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                    int uclosed, int span, const gco::tcylinder* t, int* cross);
int tcyl_knot_snap(double uv[2], double du, double dv, int span, const gco::tcylinder* t,
                   double result[9]);
int build_tcyl_sample_cache(gco::tcylinder* t);

// Ruled surface: point and derivatives (u derivative scaled by the curves' parameter
// lengths, curve 1 negated for jdir 1) and the step with clamps at degenerate sides.
int rsurface_point_and_derivs(const double uv[2], const gco::rsurface* r, double out[9]);
int rsurface_apply_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                        int ucode, int vcode, int uclosed, const double box[4]);
