#pragma once
// Small operations on the parameter-space side of faces that the domain and iso-split
// routines share: where a run of uv points lies in a surface's parameter box (a box side,
// or a line of constant u or v) and the 3D checks of such a finding; the midpoint of two
// surfaces where they meet; pole uses (uses without an edge, carrying a straight uv line
// along a collapsed side) put into a face's use list; the doubled areas under a uv curve.
//
// uv points are pairs (u, v), 3D points triples; the box is umin, vmin, umax, vmax. Form
// codes: 1 u = umin, 2 u = umax, 3 v = vmin, 4 v = vmax, 5 constant u, 6 constant v. A use
// is addressed by its position in the face's per-use arrays, counted over all loops in
// order.

#include "gco/block.h"
#include "gco/records/face.h"

// Where n uv points lie: [out] flags (six ints: at umin, at umax, at vmin, at vmax, constant
// u, constant v) and *value. A side holds when every point lies within tu (u sides) or tv
// (v sides) of it; then value is the sum of the flagged sides' values and the constant
// flags are 0. Otherwise constant u holds when every u lies within 2 tu of the first point's,
// with value their mean (the first point's u when a point lies farther than tu from the
// mean); constant v likewise, its value written only when constant u does not hold. With no
// flag set *value is untouched. Returns 0; -1 (nothing written) for n < 1 or a missing array.
int classify_uv_points_form(const double* uv, int n, const double box[4], double tu, double tv,
                            int flags[6], double* value);

// A constant-u (5) or constant-v (6) finding *form, *value becomes the nearer box side in
// that parameter (a tie takes the high side) when the surface along that side lies within
// tol of every 3D point; other forms are left alone. Returns 0 (form and value changed or
// not); -1 (both untouched) when the surface cannot be evaluated, n < 1 or an array is
// missing.
int snap_iso_form_to_boundary(gco_block* block, int surface_id, const double* points,
                              const double* uv, int n, double tol, const double box[4],
                              int* form, double* value);

// The surface along the finding's line (u = value for forms 1, 2, 5; v = value for 3, 4, 6)
// at each point's other parameter lies within tol of every 3D point. Returns 0 when it does;
// -1 when a point does not, the surface cannot be evaluated, the form is not 1 to 6, n < 1
// or an array is missing.
int verify_uv_form(gco_block* block, int surface_id, const double* points, const double* uv,
                   int n, double tol, int form, double value);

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
