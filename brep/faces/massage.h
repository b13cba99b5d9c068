#pragma once
// Massaging a B-spline curve onto a surface, or onto the intersection line of two
// surfaces: the control points move until the curve passes within a tolerance of the
// target at each control point's peak parameter and halfway between, and spans that still
// stray get knots and are massaged again, recursively (at most to level 10; beyond level 5
// only while few knots are added).
//
// Curve arrays as the caller holds them: n control points of 3 doubles (absolute), n
// weights (read only when rational is 1), and n + p - 1 knots for degree p (each end value
// p times). The caller's arrays are never changed: every level works on its own copies.

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Massages the curve onto surface s1 (s2 < 0) or onto the intersection of s1 and s2, with
// tolerance tol (projections at 0.01 tol). On success the curve is written into pc: its
// points (minus its origin) in place when pc holds n points, else new arrays of points and
// knots (kind 'n', degree p); its sample cache is dropped. [in] depth: 0 from outside.
// Returns 0 when every test point of the final curve lies within tol; -1, with pc left
// exactly as it was, when a projection or the two-surface move fails, a test point stays
// farther than tol, the depth limit is reached, or the arguments are unusable.
int massage_curve_to_surface(gco_block* block, int s1, int s2, gco::pcurve* pc, double tol,
                             int n, int p, const double* knots, const double* points,
                             const double* weights, int rational, int depth);

// Whether a massage at `level` (depth + 1) that wants `new_knots` knots on a curve of
// `distinct_knots` distinct knot values refines and goes one level deeper: below level 6,
// or below level 10 while new_knots is below the whole-number half of distinct_knots.
bool massage_may_refine(int level, int new_knots, int distinct_knots);
