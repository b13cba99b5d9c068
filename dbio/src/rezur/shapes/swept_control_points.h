#pragma once
// Control nets of swept circular surfaces S(θ, v) = P(v) + cos θ R(v) + sin θ (T(v) x R(v)):
// rational quadratic (exact circles) in θ, cubic Hermite in v, assembled patch by patch
// from corner derivatives; and the break angles of a spiral centreline.
//
// Patch record (72 doubles), patch k = j·m + i (v span j, θ span i): corners (v0,θ0),
// (v0,θ1), (v1,θ0), (v1,θ1), each six vectors S, Sθ, Sθθ, Sv, Svv, Sθv.
// Control net: rows of points (x·w, y·w, z·w, w); quadratic θ: 3n + 1 rows of 2m + 1
// points, bicubic: 3n + 1 rows of 3m + 1 points.

#include <functional>
#include <vector>

#include "gco/records/pcurve.h"

constexpr int kSweptPatchDoubles = 72;

// Corner derivatives of every patch. [in] defining curve (its distinct knots, merged at
// 1e-8 of the range, are the v breakpoints), p_curve, t_curve, r_curve: pcurves of kind
// 'n', 's' or 'z' taken absolute (points plus origin) on one parameter; angle_range: start,
// end. [out] *theta_spans m (no span above a right angle), *v_spans n, *theta_knots
// (0,0,h,h,...,mh,mh: 2m + 2), *v_knots (each breakpoint repeated degree-of-defining-curve
// times), *patches (72 m n), *centres (P at the n + 1 breakpoints): new[] arrays owned by
// the caller. Returns 0; -1 (outputs untouched, nothing reported) for an angle range of 0
// or less, a curve that cannot be evaluated, fewer than two breakpoints, or no memory.
int eval_swept_circle_corners(const gco::pcurve* defining, const gco::pcurve* p_curve,
                              const gco::pcurve* t_curve, const gco::pcurve* r_curve,
                              const double angle_range[2], int* theta_spans, int* v_spans,
                              double** theta_knots, double** knots_v, double** patches,
                              double** centres);

// Bezier inner points along patch edges from the edge tangents, b1 = b0 + D0 L/3 and
// b2 = b3 - D3 L/3 (weights 1). [in/out] net. direction 1: v (rows 3j + 1, 3j + 2 of every
// breakpoint column, column step points_per_span, from Sv; knots the v knots); 0: θ of a
// cubic θ layout (columns 3i + 1, 3i + 2 of rows 0 and 3(j + 1), from Sθ; knots the θ
// knots, multiplicity 3). Returns 0.
int bezier_edge_points_from_tangents(double** net, int theta_spans, int v_spans, int direction,
                                     const double* knots, int points_per_span,
                                     const double* patches);

// Middle points of the circular arcs on breakpoint rows step·j (j = 0..n) between columns
// 2i and 2i + 2, about centres[j] (arc_middle_control_point). A degenerate arc (chord
// below tol) gets the chord midpoint with weight 1; on the first (last) breakpoint row such
// points then take the weights of the next (previous) breakpoint row's middle points,
// staying at the midpoint. [in/out] net. Returns 0; -1 when an arc has no middle point (half
// a turn or more, or its start on the centre with a chord of tol or more); the other middle
// points are still written.
int arc_middle_points_for_rows(double** net, int theta_spans, int v_spans, int step,
                               const double* centres, double tol);

// Inner points of every patch from its corner derivatives. [in/out] net; theta_degree 2
// (middle column points of rows 3j + 1 and 3j + 2 with the weights of their breakpoint
// row's middle point, placed so that the v derivative at the span's middle angle is that
// of S, as at its ends: exact for surfaces of circles such as cones) or 3 (four inner
// points from the corner twists, weights 1).
// Returns 0; -1 (net untouched) for another degree.
int bezier_inner_points_from_twists(double** net, int theta_degree, int theta_spans,
                                    int v_spans, const double* theta_knots, const double* knots_v,
                                    const double* patches);

// Break angles of C(θ) = (ρ cos θ, ρ sin θ, z(θ)), 0 <= θ <= total, the pitch growing
// linearly from c to d, ρ from a to b (by angle for a flat spiral, else by height), so that
// each cubic Hermite piece between breaks stays within tol at 1/4, 1/2 and 3/4 of it.
// [out] *angles: 0, the breaks, total. Returns 0; -1 (angles cleared) when one sampling
// step already misses tol, or for total <= 0 or tol <= 0; -2 on no memory.
int spiral_knot_angles(double a, double b, double c, double d, double total, double tol,
                       std::vector<double>* angles);

// A curve given by its point and derivative at a parameter (the angle of a sweep), as cubic
// Hermite pieces between the ascending values t (each a knot three times), so the curve's
// parameter is that angle and every curve made on the same t shares one knot vector. A new
// kind 'n' pcurve (non-rational, origin 0, extents t.front() .. t.back()), or null for fewer
// than two values or no memory.
using swept_curve_fn = std::function<void(double t, double point[3], double deriv[3])>;
gco::pcurve* hermite_pcurve_on_angles(const swept_curve_fn& f, const std::vector<double>& t);
