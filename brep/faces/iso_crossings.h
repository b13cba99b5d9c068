#pragma once
// Finding where a uv curve crosses a line of constant u or v: control points snapped onto
// the line, whether the control polygon reaches it, the curve as Bezier spans, the
// crossings inside one span, and the filtering of split parameters at the curve's ends.
//
// A uv curve is a pcurve whose control point x is u and y is v, relative to its origin.
// Direction d: 1 the line is u = value, 2 v = value; "coordinate" is u or v accordingly.
// Bezier spans: (degree + 1) points of 3 doubles (u, v, z) per span, origin added, one
// span after the other, with span count + 1 breakpoints (curve parameters).

#include <vector>

#include "gco/records/pcurve.h"

// Moves onto value (absolute) the control points whose coordinate lies within tol of it,
// unless a neighbour lies nearer and the step to it is larger in d than across; with such
// a point the following points on its side and nearer, or within tol with their successor
// nearer still, move too. Drops the curve's sample cache when a point moved.
void snap_pcurve_points_to_seam(gco::pcurve* pc, double value, double tol, int d);

// [out] *flag: 1 when, after the first control point farther than 1e-9 from value, some
// later control point lies on it or beyond, else 0. Returns 0; -1 (flag 0) for a curve
// without points.
int pcurve_reaches_value(const gco::pcurve* pc, double value, int d, int* flag);

// The curve as Bezier spans (tolerance 1e-5 for a rational curve, whose spans are fitted as
// polynomial spans of degree up to 9; every span weight is then 1). [out] points,
// breakpoints, *count, *degree. Returns 0; -1 (outputs cleared) for a curve without
// usable points or knots, or when a knot insertion fails.
int pcurve_to_bezier_spans(const gco::pcurve* pc, std::vector<double>* points,
                           std::vector<double>* breakpoints, int* count, int* degree);

// Crossings of one Bezier span (p + 1 points of 3 doubles; weights p + 1 values, read when
// rational is 1) with the line at value R, tolerance e, as span parameters 0..1, in
// ascending order; a stretch where the span runs along the line gives no crossing, and
// finds between which the span never passes R by more than e count as one touch. The
// list grows as needed.
// [out] crossings (cleared first).
void find_bezier_crossings(const double* points, const double* weights, int p, int rational,
                           double R, double e, int d, std::vector<double>* crossings);

// De Casteljau subdivision at t of a span of p + 1 points of 3 doubles (homogeneous when
// rational is 1, divided back by the new weights). [out] left and right points, their
// weights (all 1 for a polynomial span). Returns 0; -1 for a missing span.
int subdivide_bezier_span(const double* points, const double* weights, int p, int rational,
                          double t, std::vector<double>* left, std::vector<double>* right,
                          std::vector<double>* left_w, std::vector<double>* right_w);

// Sorts params and removes those within 5e-6 (t1 - t0) of the curve range [t0, t1] or of
// the parameter before. A parameter at an end trims *pc there (when it is more than 1e-6
// of the range from it) and moves the end onto the line (coordinate R, z 0), together with
// the matching end of the previous (start) or next (end) curve when given. Returns the
// number of parameters left.
int filter_split_params(std::vector<double>* params, double t0, double t1, int d, double R,
                        gco::pcurve** pc, gco::pcurve* prev, gco::pcurve* next);

// [out] box: umin, vmin, umax, vmax of the control points with the origin added (zeros for
// a curve without points).
void pcurve_uv_box(const gco::pcurve* pc, double box[4]);

// Moves the curve by whole periods P = hi - lo in d when its control points lie outside
// [lo, hi] (by more than tol, or within tol of one end with their middle beyond it): a
// curve beyond tol by as many periods as bring its middle into [lo, hi), one within tol by
// one. Drops the sample cache when it moved. Nothing for a curve without points or a bad
// direction.
void shift_pcurve_into_period(gco::pcurve* pc, double lo, double hi, double tol, int d);

// De Casteljau point and first derivative at t of a polynomial span of degree p (p + 1
// points of 3 doubles). [out] out: point (3), derivative (3).
void eval_bezier_span_point(const double* points, int p, double t, double out[6]);

// For a span whose two ends lie on one side of R and whose one crossing estimate is
// (*crossings)[0]: finds the extremum of the coordinate near it; when the span passes R
// there by more than e it gives the two crossings on either side of the extremum (each
// bracketed, where the coordinate equals R within e, strictly inside 0..1). [in/out]
// crossings: one estimate in; one or two crossings out (the estimate kept, moved to the
// extremum, when no second crossing is found).
void find_bezier_double_crossing(const double* points, int p, double R, double e, int d,
                                 std::vector<double>* crossings);
