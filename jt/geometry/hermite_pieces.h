#pragma once
// Cubic Hermite pieces of a B-spline curve between given parameter values (each piece has
// the curve's point and first derivative at both its ends), and the reduction of a pcurve
// of high degree to a non-rational cubic on refined parameters.
//
// A parameter list t[0..n-1] holds the curve's breakpoints bp[0..S] (S spans) plus split
// values; positions[0..S-2] are the indices of bp[1..S-1] in t, and mults[0..S] the
// multiplicities of the breakpoints in the stored knots (merge_close_knots).

#include "gco/records/pcurve.h"

// Point, first and second derivative at one parameter.
constexpr int HERMITE_ENTRY_DOUBLES = 9;

// Derivative entries along t, one per parameter, two at each interior breakpoint (the limit
// from the left span first, then from the right one): n + S - 1 entries. pc gives degree,
// point count, knots (kind 'n') and rational flag; poles (3 doubles each) and weights are
// the curve's, absolute (pole + origin) with add_origin 1 and relative to the origin with
// add_origin 0. [out] entries: (n + S - 1) HERMITE_ENTRY_DOUBLES doubles. Returns 0; -1 after
// "Error obtaining derivative data\n" when a parameter cannot be evaluated.
int pcurve_hermite_data(gco::pcurve* pc, const double* poles, const double* weights,
                        const double* t, int n, const int* positions, int S, const int* mults,
                        int add_origin, double* entries);

// The 3 (n - 1) + 1 poles (3 doubles each) of the n - 1 cubic Bezier pieces from the entries
// of pcurve_hermite_data: Q[3k] the point at t[k], Q[3j + 1] = Q[3j] + h D0 / 3 and
// Q[3j + 2] = Q[3j + 3] - h D1 / 3 for h = t[j + 1] - t[j], D0 taken on the right of t[j]
// and D1 on the left of t[j + 1].
void hermite_cubic_poles(const double* entries, const double* t, int n, const int* positions, int S,
                         double* Q);

// Replaces, in place, a kind 'n' pcurve of degree above 3 by a non-rational cubic that
// follows it within about tol on the same parameter range: each knot span cut where a cubic
// can follow it (split_bezier_by_tolerance; rational spans through degree-7 stand-ins), cubic
// Hermite pieces from the curve's own points and derivatives (each side's at a breakpoint),
// then the knots that can go within tol removed. The origin, kind, trim and flags stay;
// rational becomes 0. Returns 0 (also for degree 3 or lower, unchanged); -1 with the record
// unchanged after "Error: Number of Bezier segments does not agree with pcurve knot
// vector\n", "Error obtaining derivative data\n", "Error: reduced pcurve needs more than
// 32767 poles\n" or "Memory allocation error\n", or for a record without points or knots;
// -1 after "Error whilst removing multiple knots\n" with the curve already cubic.
int reduce_pcurve_degree(gco::pcurve* pc, double tol);

// reduce_pcurve_degree without its knot removal: the piecewise cubic Bezier form, 3 (n - 1)
// + 1 poles and every refined value three times in the knots. Results as above.
int pcurve_to_hermite_cubic(gco::pcurve* pc, double tol);
