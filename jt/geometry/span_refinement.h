#pragma once
// Parameter refinement for cubic approximation: the rows (or columns) of a control net, each
// a B-spline curve of one direction, as polynomial segments in power form, and the
// parameter list on which cubic pieces follow every one of them within a tolerance.
//
// A segment in power form is e + 1 coefficient vectors (3 doubles each, coefficient 0 first)
// of the polynomial on the segment's local parameter s in 0..1; a curve's segments lie one
// after the other. Split fractions are multiples of 0.01, at most 100 pieces a segment
// (split_power_segments_by_tolerance, geometry/curves/uv_bezier_fit.h).

#include <vector>

// Segments of one curve: poles (3 doubles each, as the caller gives them), npoles, degree p,
// stored knots (npoles + p - 1), weights (rational only). Segment degree e: p, or for a
// rational curve 11 when p > 2, else 9 (a polynomial of that degree through the rational
// segment's end points and end derivatives, fitted to 15 samples). Knots within 1e-7 of
// the knot range of a group's value join it unless it already has p members; every group
// is a breakpoint. [out] *segments (S (e + 1) 3 doubles), *breakpoints (S + 1 values), *nseg
// (S), *seg_degree (e). Returns 0; -1 (outputs untouched) for bad arguments, a knot vector
// that does not cut into Bezier segments or a failed fit; -1 after "Memory allocation
// error\n" when memory runs out.
int row_curve_power_segments(const double* poles, int npoles, int degree, const double* knots,
                             int rational, const double* weights, std::vector<double>* segments,
                             std::vector<double>* breakpoints, int* nseg, int* seg_degree);

// Refined list of K curves sharing nseg segments of degree e (curves[j]: curve j's segments
// as row_curve_power_segments gives them) between breakpoints bp[0..nseg]: bp[0], then for
// each segment bp[i] + s (bp[i+1] - bp[i]) for its split fractions s after 0 (the splits of
// all K curves together at tol). [out] *t (n values, from bp[0] to bp[nseg]) and *positions
// (the nseg - 1 indices of bp[1..nseg-1] in t). Returns 0; -1 (outputs untouched) for bad
// arguments; -1 after "Memory allocation error\n" when memory runs out.
int refine_span_params(const double* const* curves, int K, int nseg, int e, const double* bp,
                       double tol, std::vector<double>* t, std::vector<int>* positions);
