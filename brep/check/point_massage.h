#pragma once
// Massaging a B-spline curve until it follows a reference curve entity, one surface, or the
// intersection line of two surfaces within a tolerance. Control points move towards their
// targets at the peak parameters of their basis functions; where the curve still strays
// halfway between two peaks, knots go into that span and the grown curve is massaged one
// level deeper (levels 1-5 whenever knots are wanted, 6-9 only while fewer than half the
// distinct knots are added). The entry level fits the reference curve; when that needs no
// new knot it goes on to the surfaces, otherwise it stays on the reference curve.
//
// The working curve, beside the record: n control points (3 doubles each, absolute), n
// weights (used when rational is 1), n + p - 1 knots for degree p (the system's knot
// convention). The caller's arrays are never changed; every level works on copies.
// The record is changed only on success (0): its control rows (point minus origin, then the
// weight) are rewritten in place when it already holds n points, else replaced together
// with the knots (a curve level then moves the origin to the first control point, the
// surface level keeps it); its sample cache is dropped. A record whose trim flag is 1 is
// first trimmed to its extents (curve levels). On -1 the record is exactly as it was.
//
// Intersection modes: 1 moves a point onto both surfaces (point_on_two_surfaces) and falls
// back to the mean of its two projections; 2 takes the mean only. A second surface id below
// 0 means one surface. Debug lines go through progress_debug while fix_debug is set.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Entry level: fits the curve to the reference curve (projections at 0.01 tol), then, when
// no knot is wanted, to the surfaces (massage_pcurve_to_surfaces at level + 1).
// Returns 0 when the final curve lies within tol at every test point and was written into
// pc; -1 on a failed target, a bad argument, the depth limit, or a fit left outside tol.
int massage_pcurve(gco_block* block, int ref_curve, int s1, int s2, gco::pcurve* pc, double tol,
                   int n, int p, const double* knots, const double* points,
                   const double* weights, int rational, int level, int mode);

// Curve level: fits the curve to the reference curve only, refining on itself. Results as
// massage_pcurve.
int massage_pcurve_to_curve(gco_block* block, int ref_curve, gco::pcurve* pc, double tol, int n,
                            int p, const double* knots, const double* points,
                            const double* weights, int rational, int level);

// Surface level: fits the curve to surface s1 (s2 < 0) or to the intersection of s1 and s2
// (mode 1 or 2), refining on itself; new knots closer than 1e-6 of the knot range are not
// made. Results as massage_pcurve; -1 as well when the curve still strays but no knot could
// be added.
int massage_pcurve_to_surfaces(gco_block* block, int s1, int s2, gco::pcurve* pc, double tol,
                               int n, int p, const double* knots, const double* points,
                               const double* weights, int rational, int level, int mode);

// Moves point to the mean of its projections onto surfaces a and b (tolerance 0.01 x;
// [in] start 1: uva, uvb hold first guesses). [out] na, nb: unit normals there (cross
// product of the derivatives at x, else eval_surface_normal). [in/out] uva, uvb.
// Returns 0; -1 when a projection or a normal fails (point untouched; uva, uvb, na, nb may
// be written).
int mean_point_on_two_surfaces(gco_block* block, int sa, int sb, double x, double point[3],
                               double na[3], double nb[3], double uva[2], double uvb[2],
                               int start);
