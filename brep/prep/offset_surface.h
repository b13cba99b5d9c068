#pragma once
// The two surfaces that bound an offset primitive: a psurface moved along its unit normal by
// two distances. Not exact: the base is taken span by span as Bezier patches, each patch is
// sampled on (p + 1) x (q + 1) parameters, the samples move along the normal (samples where
// patches meet get one common position), and a patch of the same degrees is interpolated
// through them. Results keep the base's degrees, counts and knot vectors, so their spans
// match the base's one to one.
//
// Piecewise Bezier form: kind 'n', ncols = nu p + 1, nrows = nv q + 1, and every group of
// p stored u knots (q v knots) U[g p] .. U[g p + p - 1] one value; span i runs from U[i p] to
// U[i p + p]. Sample grid: NU = nu (p + 1) u parameters by NV = nv (q + 1) v parameters,
// sample (row r, column c) at index r NU + c. A sample record is 12 doubles: point, dP/du,
// dP/dv, unit normal. Collocation inverses: one (d + 1) x (d + 1) matrix by rows per span.

#include "gco/records/psurface.h"

// [out] *nu, *nv: the Bezier span counts. Returns 0 when s is in piecewise Bezier form
// (degrees at least 1), else -1 (outputs untouched).
int psurface_bezier_spans(const gco::psurface* s, int* nu, int* nv);
// [out] *out: a new kind 'n' copy of base in piecewise Bezier form, the same surface (kinds
// 's' and 'z' get their knots, interior knots below the degree are inserted up to it).
// Returns 0; -1 with an error line when the copy cannot be made or is still not in that form
// (a knot above the degree, unclamped ends); nothing is handed back then.
int psurface_to_bezier_form(gco::psurface* base, gco::psurface** out);

// S1 at offset1 and S2 at offset2, new records the caller owns. A distance below 0.001
// (absolute) gives an exact copy of the base for that side, taken before the base's
// collapsed sides are opened. The work runs on a piecewise Bezier copy of the base; only on
// success does the base itself get its collapsed sides opened (open_degenerate_sides), so a
// failure leaves it as it came. Returns 0; -1 (with the error lines of the step that failed,
// nothing handed back) for a null or empty base or a failing step.
int make_offset_surface_pair(gco::psurface* base, double offset1, double offset2,
                             gco::psurface** s1, gco::psurface** s2);
// One offset surface of a base in piecewise Bezier form; base gets its collapsed sides
// opened. [out] *out. Returns 0; -1 as the sampling, the normals or the collocation fail.
int offset_psurface(gco::psurface* base, double distance, gco::psurface** out);
// Two offset surfaces from one sampling. [out] *out1, *out2 (both or neither).
int offset_psurface_two(gco::psurface* base, double distance1, double distance2,
                        gco::psurface** out1, gco::psurface** out2);
// [out] uparams (NU), vparams (NV), samples (12 NU NV). Opens base's collapsed sides first.
// Returns 0; -1 with "Error - failure to evaluate surface for offset" when a row cannot be
// evaluated, or the two lines of a degenerate normal (tolerance 1e-9).
int sample_psurface_for_offset(gco::psurface* base, int NU, int NV, double* uparams,
                               double* vparams, double* samples);
// Sides whose consecutive control points lie within 0.0025 / units_factor in x, y and z
// (v-min, v-max, u-min, u-max in that order): each of their points farther than that from
// its neighbour in the next row (column) inwards moves 10 times that length towards it,
// weights kept. In place; the closure code and iso cache are dropped when a point moved.
// Returns 0.
int open_degenerate_sides(gco::psurface* base);
// [out] points (3 NU NV): every sample P + d n, joint samples given one common position
// (u joints, v joints, then the corners where both meet). Returns 0; -1 when the normals
// across a joint are perpendicular (points then not to be used).
int offset_sample_points(const double* samples, int nu, int nv, int p, int q, double distance,
                         double* points);
int offset_sample_points_two(const double* samples, int nu, int nv, int p, int q,
                             double distance1, double distance2, double* points1,
                             double* points2);
// Collocation inverses of nspans spans of degree d, params (d + 1) per span: rows 0 and d
// pick the end samples, row j the Bernstein values at j / d (B-spline basis over d zeros and
// d copies of the span's sample length). [out] inverses ((d + 1)^2 per span). Returns 0; -1
// with "Offset surface primitive matrix inversion failed" and both matrices in the run log.
int bezier_collocation_inverse(int nspans, int degree, const double* params, double* inverses);
// The offset psurface through points (3 NU NV, rebased in place on the first point, which
// becomes the origin): base's degrees, sizes, knots and flags, weights 1. [out] *out.
// Returns 0; -1 when the record cannot be made.
int fit_offset_psurface(const gco::psurface* base, double* points, int nu, int nv, int p, int q,
                        const double* uinverses, const double* vinverses, gco::psurface** out);
// [out] net (ncols x nrows x 4, row after row): every patch's control points from its
// samples, u inverse along sample rows then v inverse down the results; shared boundary
// points are written by both neighbours, the later patch last.
void solve_patch_control_points(const double* points, int nu, int nv, int p, int q,
                                const double* uinverses, const double* vinverses, double* net);
