#pragma once
// Derivatives of psurfaces and pcurves for the smoothness reports of the B-rep preparation:
// the corner derivatives of every Bezier patch of a psurface, the curvature of a curve from
// its first two derivatives, and a pcurve's point and derivatives at a parameter.
//
// Control points are four doubles (x, y, z, weight) used as the caller gives them: for a
// rational net the caller passes homogeneous points (x w, y w, z w, w). A control net is
// ncols x nrows points row after row (row j runs along u at the j-th v index). Knot vectors
// here are full (count + degree + 1 values, each end value degree + 1 times); a span is
// named by the caller, so a derivative at a knot is the one of that span (one-sided at a C0
// knot). Derivative tables D[k][l] (k u-orders, l v-orders, k + l <= n) are (n + 1)^2
// entries, entry (k, l) at index k (n + 1) + l; entries beyond the degrees are 0.

#include "gco/records/pcurve.h"

// Corner record of a patch: point S, Su, Suu, Sv, Svv, Suv (3 doubles each). Corners 0
// (u start, v start), 1 (u end, v start), 2 (u start, v end), 3 (u end, v end).
constexpr int PATCH_CORNER_DOUBLES = 18;
constexpr int PATCH_DOUBLES = 4 * PATCH_CORNER_DOUBLES;

// Corner derivatives of every patch, v span i outer and u span k inner (patch i nuspans + k
// at out + 72 (i nuspans + k)). umult: multiplicities of the nuspans + 1 distinct u knots of
// the full vector uknots (likewise v); the span between distinct knots k and k + 1 is the
// one ending at full index umult[0] + ... + umult[k] - 1, and both ends of a span are
// evaluated with that span's basis. rational 1: the net's fourth values are the weights of
// homogeneous points. n: highest derivative order (2 fills every field). [out] out: the
// caller's nuspans x nvspans x 72 doubles. Returns 0; -1 (out partly written) for counts
// or multiplicities that do not fit the net, or a zero weight.
int psurf_patch_corner_derivs(const double* net, int ncols, int nrows, int degree_u,
                              int degree_v, const double* uknots, int nuspans, const int* umult,
                              const double* vknots, int nvspans, const int* vmult, int rational,
                              int n, double* out);

// Tensor-product derivatives on one (u span, v span) pair from basis tables. uspan, vspan:
// full-vector span indices (uknots[uspan] <= u < uknots[uspan + 1]); ubasis: n + 1 rows of
// degree_u + 1 values (row d the d-th derivatives of the span's basis functions, as
// bspline_basis_derivs writes them), likewise vbasis. rational 1 turns the homogeneous
// table into Cartesian derivatives (rational_surface_derivs), else x, y, z are taken.
// [out] D: (n + 1)^2 3-vectors. Returns 0; -1 when rational and the weight is 0.
int surface_derivs_at(const double* net, int ncols, int degree_u, const double* uknots,
                      int uspan, const double* ubasis, int degree_v, const double* vknots,
                      int vspan, const double* vbasis, int rational, int n, double* D);

// Cartesian derivatives from homogeneous ones (4 values per entry, the weight last) by the
// rational rule with binomial coefficients. [out] D: (n + 1)^2 3-vectors. Returns 0; -1 (D
// untouched) when the weight A[0][0] is 0.
int rational_surface_derivs(const double* A, int n, double* D);

// |d1 x d2| / |d1|^3, or 0 when |d1 x d2| is 1e-6 or less.
void curve_curvature(const double d1[3], const double d2[3], double* curvature);

// Point and derivatives of the pcurve at parameter t on span `first` (the first control
// point with a non-zero basis function there; the knots of kind 'n' are the record's, kinds
// 's' and 'z' their uniform and Bezier ones). nderiv is clamped to 0..2. A record flagged
// rational whose weights all lie within 1e-8 of the first gets rational 0 (kept). [out]
// out: 3 (nderiv + 1) doubles, the point first, with the origin added when add_origin is
// 1. Returns 0; -1 when the record cannot be evaluated on that span (missing arrays, a
// span outside the curve, a zero weight sum).
int pcurve_derivs_at(gco::pcurve* pc, double t, int first, int nderiv, int add_origin,
                     double* out);
