#pragma once
// Small operations on the parameter-space side of faces that the domain and iso-split
// routines share: the midpoint of two surfaces where they meet, and pole uses (uses
// without an edge, carrying a straight uv line along a collapsed side) put into a face's
// use list. A use is addressed by its position in the face's per-use arrays, counted over
// all loops in order.

#include "gco/block.h"
#include "gco/records/face.h"

// Evaluates surface s1 at uv1 and s2 at uv2. [out] point: their midpoint. Returns 0; -1
// (point untouched) when either evaluation fails or the two points lie farther than tol
// apart.
int surface_pair_midpoint(gco_block* block, int s1, int s2, const double uv1[2],
                          const double uv2[2], double tol, double point[3]);

// Puts one pole use (a = 1) at position p and one (b = 1) at position q; each has edgeptr 0,
// direction 1 and a straight uv line from (seg[0], seg[1]) to (seg[2], seg[3]). The first
// insertion moves the later uses up, and q with them when it lies after p (q == p puts the
// second use at p, before the first). Each use is counted in the first loop whose range
// reaches beyond its position; a position equal to the number of uses appends to the last
// loop. Returns 0 (also for a = b = 0); -1 with the face unchanged when a position lies
// outside 0 .. uses, the face has no loop, its counts are broken, or memory runs out.
int insert_pole_uses(gco::face* f, int a, int b, int p, int q, const double seg1[4],
                     const double seg2[4]);

// Twice the signed area between the uv curve and the u axis, the sum over its samples of
// (ub - ua)(va + vb) (pcurve_uv_area), or between it and the v axis, the sum of
// (vb - va)(ua + ub) (pcurve_uv_area_v); samples as pcurve_area_integral takes them.
// [out] area. Returns 0; -1 (area untouched) when the curve cannot be evaluated.
int pcurve_uv_area(gco::pcurve* pc, double* area);
int pcurve_uv_area_v(gco::pcurve* pc, double* area);
