#pragma once
// Projection of a point onto a psurface (type 7): the parameters of the nearest surface
// point with that point and its first derivatives. Corner search first, then a start value
// (iso-curves or control net) and up to two damped Newton passes that watch knot
// crossings, with a knot snap, an iso-curve restart and a collapsed-side try as recoveries.
// When they fail, or end on the surface's extension outside the parameter box, a bounded
// descent (nurbs_bounded_search.h) from their last iterate and from the nearest iso-curve
// sample gives the foot.
// Non-reentrant: it holds the process-wide state of nurbs_eval_state.h for the call, and a
// projection started inside another fails with a message.
//
// Result: nine doubles, the surface point (origin included), dS/du, dS/dv.

#include "gco/records/psurface.h"

// [in] point, tol (model units), start_given (1: uv holds the start), closure (1: wrap
// across the seams of closed directions). [out] result; [in/out] uv. Returns 0 when found
// (uv in the parameter box, but for the corner search's hair beyond an open side); -1 when
// not found (uv the last iterate, result the last evaluation written) or with
// "  Unsupported surface" for a kind other than 'n', 's', 'z'.
int project_point_psurface(const double point[3], gco::psurface* s, double tol, int start_given,
                           int closure, double result[9], double uv[2]);

// While one is open (they nest), project_point_psurface keeps the set-up of the last record
// it met (parameter box, closure flags, degenerate-end codes, knot span bounds, the corner
// search's facts) and takes it again for the same record whose fields read by the set-up
// are as it left them. For a run
// of projections onto records nothing else changes meanwhile (a list of points); the kept
// set-up is dropped when the outermost scope ends.
struct psurface_setup_scope {
  psurface_setup_scope();
  ~psurface_setup_scope();
  psurface_setup_scope(const psurface_setup_scope&) = delete;
  psurface_setup_scope& operator=(const psurface_setup_scope&) = delete;
};

// 0 when no psurface_setup_scope is open, else a number of the outermost open scope that no
// other scope on this thread has had.
unsigned long long psurface_setup_generation();

// Newton step towards point from the surface point and derivatives sd (nine doubles).
// [out] *du, *dv, *step (length of the step on the surface), *near_parallel (1 when the
// derivatives are skewed and nearly parallel). Returns 0, or -1 when both derivatives are
// shorter than 1e-7 (outputs untouched).
int newton_step_point_surface(const double point[3], const double sd[9], double* du, double* dv,
                              double* step, int* near_parallel);

// Applies a Newton step to uv: reversal damping, step and span limits, knot-range hold in
// iterations 0 and 1, wrap in closed directions. Needs the working state. [out] crossing
// flags (1 when the undamped step would leave the span, or a seam was crossed). Returns 0.
int apply_psurface_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                        int uclosed, int vclosed, int uhint, int vhint, const gco::psurface* s,
                        int iteration, int* ucross, int* vcross);

// After a pass that oscillated across a knot: places the parameter on the knot crossed.
// [in/out] uv, hints; [out] result. Returns the evaluation status when a parameter moved,
// else -1 (uv untouched).
int psurface_knot_snap(double uv[2], double saved_u, double saved_v, int* uhint, int* vhint,
                       const gco::psurface* s, double result[9], int ucount, int vcount,
                       int uclosed, int vclosed);

// Restart from iso-curves at 1 % (0 without a pole), 50 % and 99 % of each range.
// [out] *u, *v. Returns 0, or -1 when no iso-curve gave a foot point inside the box.
int psurface_iso_restart(const double point[3], gco::psurface* s, double* u, double* v);

// Last try: uv within 0.001 of a collapsed side is put on it (the other parameter clamped
// into the box) and evaluated. Needs the working state. Returns the evaluation status, or
// -1 when uv lies near no collapsed side (uv and result untouched).
int psurface_degenerate_side_point(const double point[3], const gco::psurface* s, double tol,
                                   int ucode, int vcode, const double box[4], double result[9],
                                   double uv[2]);
