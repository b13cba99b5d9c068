#pragma once
// B-spline basis functions, curve points and derivatives, de Casteljau, and the pcurve
// evaluators by curve kind. Knots are in the system's convention (m = n + p - 1 values,
// outermost left out); span s carries control points first .. first + p, first = s - p + 1.
// Knot tolerance: 1e-7 of the knot range. Outputs: dim doubles per derivative order,
// the point first; the pcurve evaluators write 3 (point) or 6 (point, derivative) doubles
// per parameter (curve_eval.h). Nothing here allocates what it hands back.

#include "gco/records/pcurve.h"

struct span_knots;

// Span of t. [in/out] *first: the previous call's value, kept when t still lies in that
// span; else the span found as eval_bspline_basis finds it. Returns 0; -1 (first
// untouched) when the knots hold no usable span (degenerate or corrupt vector).
int find_knot_span(int m, int p, const double* U, double t, int* first);

// Basis functions of degree p at t and their derivatives up to nderiv. [out] basis:
// (nderiv + 1) rows of p + 1 (row d, slot j: d-th derivative of the function of point
// first + j; rows above p are 0); *first. A t within 1e-10 of the range of an end knot is
// taken as that knot. Returns 0; -1 (nothing written) unless
// U[0] - 2R < t < U[m-1] + 2R (R the knot range), or when no usable span exists.
int eval_bspline_basis(int m, int p, const double* U, double t, int nderiv, double* basis,
                       int* first);

// The same for a span the caller knows ([in] first, 0 .. n - p - 1). Returns 0.
int bspline_basis_derivs(int p, const double* U, double t, int nderiv, int first, double* basis);

// eval_bspline_basis over many parameters of one knot vector (held, not copied): the knot
// range and the first and last spans found once, and the span of the previous parameter
// tried before the search. eval gives eval_bspline_basis's basis, *first and result.
class bspline_basis_walker {
 public:
  bspline_basis_walker(int m, int p, const double* U);
  int eval(double t, int nderiv, double* basis, int* first);

 private:
  int m_, p_;
  const double* U_;
  bool usable_;
  double R_ = 0.0, tol_ = 0.0;
  int lo_ = 0, hi_ = 0;
  int last_ = -1;
};

// Whether the processor has 256-bit vectors (AVX2): found at start-up (false until then).
extern const bool cpu_has_avx2;

// 1 (default): where the processor has 256-bit vectors, the record curves' point and first
// derivative sums (the Nurbs kind's lone parameters and parameter lists with known spans)
// run four lanes wide (the same products and sums, so the same bits); 0: never.
extern int curve_wide_sums;

// Curve point and derivatives from a basis table: points dim doubles each (not weighted),
// weights n doubles (rational only). Rational curves: at most 2 derivatives (higher rows
// set to 0 after a screen warning) and dim <= 3. origin (dim doubles, may be null) is added
// to the point only. [out] out: (nderiv + 1) * dim. Returns 0; -1 (nothing written) for a
// rational dim above 3 or a zero weight sum.
int rational_curve_derivs(const double* points, const double* weights, int p, int rational,
                          int dim, int nderiv, const double* basis, int first,
                          const double* origin, double* out);
// The same with every loop bound taken at run time; rational_curve_derivs takes a form with
// the degree fixed for dim 3, degrees 1 to 12 and up to 2 derivatives, which gives the same
// bits.
int rational_curve_derivs_general(const double* points, const double* weights, int p,
                                  int rational, int dim, int nderiv, const double* basis,
                                  int first, const double* origin, double* out);
// Basis at t (eval_bspline_basis) and rational_curve_derivs without an origin.
// Returns 0, or -1 from either.
int eval_bspline_curve_derivs(const double* points, int n, int p, const double* U, int rational,
                              const double* weights, int dim, int nderiv, double t, double* out);

// Points (nderiv 0), or points and first derivatives (nderiv 1), of a B-spline curve at a
// list of parameters, each mapped to start + u (end - start) when normalised is exactly 1.
// [in] points: n x, y, z triples; weights: n values (rational only); origin: 3 doubles added
// to the points, or null. Consecutive parameters inside one span share that span's
// polynomial form (degree 8 at most, knots never decreasing); every other
// parameter is evaluated as eval_bspline_basis and rational_curve_derivs evaluate it, and
// both agree to rounding. [out] out: 3 (nderiv + 1) doubles per parameter. Returns 0; -1
// for missing arrays or unusable knots (nothing written), or at the first parameter the
// basis rejects or whose weights sum to 0 (earlier results written).
int eval_bspline_curve_list(const double* points, const double* weights, int n, int p,
                            const double* U, int rational, int nderiv, const double* origin,
                            int count, const double* params, int normalised, double start,
                            double end, double* out);

// de Casteljau on p + 1 homogeneous points of dim + 1 doubles (weighted coordinates, then
// the weight). [out] out: dim doubles, divided by the weight when |w| > 1e-4. Any t.
// Returns 0.
int eval_bezier_decasteljau(const double* hpoints, int dim, int p, double t, double* out);
// 2D rational Bezier (points x w, y w, w) of degree p <= 20. [out] out: x, y, dx, dy
// (eval_2d_bezier) or x, y (eval_2d_bezier_point). 0; 1 with a screen message and nothing
// written when p > 20.
int eval_2d_bezier(const double* hpoints, int p, double t, double* out);
int eval_2d_bezier_point(const double* hpoints, int p, double t, double* out);

// pcurve evaluators. With the normalised flag exactly 1, u maps to start + u (end - start):
// the extents when the trim flag is 1, else the knot range (Bezier kind: 0 .. 1). They stop
// at the first parameter that fails (earlier results stay written) and return -1; -1 with
// nothing written for a record that cannot be evaluated (unknown kind, missing arrays,
// too few points for its degree).
// Points, by kind: 'n' stored knots and origin; 's' and 'z' per their own evaluators.
int eval_pcurve_points(gco::pcurve* pc, int count, const double* params, int normalised,
                       double* out);
// Points and first derivatives by kind; the 'z' kind gives the derivative divided by the
// degree (eval_bezier_point).
int eval_pcurve_tangents(gco::pcurve* pc, int count, const double* params, int normalised,
                         double* out);
int eval_nurbs_pcurve_points(gco::pcurve* pc, int count, const double* params, int normalised,
                             double* out);
// Weight check: a record with rational exactly 1 whose weights all lie within 1e-8 of the
// first gets rational 0, and stays so. Origin added to the points only.
int eval_nurbs_pcurve_tangents(gco::pcurve* pc, int count, const double* params,
                               int normalised, double* out);
// 's' kind: uniform knots generated from degree and npoints, weights 1, no origin.
int eval_bspline_pcurve_tangents(gco::pcurve* pc, int count, const double* params,
                                 int normalised, double* out);
// 'z' kind through eval_bezier_point: derivative / degree, no origin. Returns 0.
int eval_bezier_pcurve_tangents(gco::pcurve* pc, int count, const double* params,
                                int normalised, double* out);
// Span polynomial slots on a curve's sample cache (empty, filled on use by
// eval_nurbs_pcurve_tangent_cached), for curves kept and evaluated at many lone parameters.
// 0; -1 without a sample cache, for a degree above 8 or when memory fails (no slots).
int prepare_pcurve_span_slots(gco::pcurve* pc);
// One absolute parameter as eval_nurbs_pcurve_tangents gives it (same span, weight check
// and end snap), from the curve's span slots when it has them; equal to the basis route
// within rounding. Without slots, or where a span has no polynomial form, the basis route.
int eval_nurbs_pcurve_tangent_cached(gco::pcurve* pc, double t, double out[6]);
// As eval_pcurve_params with absolute parameters and derivatives (stride 6); a run of
// parameters with the same first control point is evaluated from that span's polynomial,
// equal within rounding. Lone parameters and degrees above 5 take the basis route.
// [in/out] kept: nullptr, or the knot parts of the spans by first control point (n - p of
// them, built where p is still -1) for a caller that evaluates many curves on these knots;
// the same bits either way.
int eval_pcurve_params_runs(gco::pcurve* pc, int count, const double* params,
                            const int* firsts, double* out, span_knots* kept = nullptr);
// eval_pcurve_params_runs where no parameter shares its span with the next two (each then
// takes the basis route), from the bases bspline_basis_derivs gave for them with one
// derivative: [in] bases, 2 (p + 1) doubles per parameter. -1 above degree 5.
int eval_pcurve_params_from_bases(gco::pcurve* pc, int count, const int* firsts,
                                  const double* bases, double* out);
// As eval_nurbs_pcurve_tangents without the origin (the curve's own coordinates).
int eval_pcurve_point_derivs(gco::pcurve* pc, int count, const double* params, int normalised,
                             double* out);
// For callers that know each parameter's span: [in] firsts (count values, 0 .. n - p - 1).
// Derivative flag > 0 writes the derivative as well; stride 6 either way. -1 at a first
// out of range.
int eval_pcurve_params(gco::pcurve* pc, int count, const double* params, int normalised,
                       const int* firsts, int deriv_flag, double* out);
