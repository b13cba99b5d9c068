#pragma once
// Refitting an edge's curve as a B-spline pcurve that follows the old curve and lies on the
// edge's surfaces: the old curve is sampled, knots go where its tangent has turned by the
// angle step or its sense of turning flips, the first control points are taken from the
// old curve and moved towards the surfaces' intersection, and the massage (point_massage.h)
// fits the new curve to the old one and then to the surfaces.
//
// Parameters of the old curve are absolute (conic angle, pcurve knot value). The helpers
// below are the steps of massage_edge_curve, declared for its tests.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

// Refits curve curve_id (conic 2, string 3 or pcurve 6) at degree a >= 1 with selector b
// (only b < a matters) onto surface s1 (s2 < 0) or the intersection of s1 and s2, within
// tol. [out] *out: the new kind 'n' pcurve whenever it was made, whatever the result; the
// caller owns it. A string is converted to a degree-1 pcurve without a massage: its record
// is freed and the slot's record pointer cleared (the caller puts a curve there), result 0.
// Returns 0 when the massage succeeded (or for a string); -1 for another type, a curve
// that cannot be sampled or evaluated (nothing made, *out untouched), or a failed massage
// (*out holds the record as created or as the massage left it). The old curve is not
// changed except for the string case.
int massage_edge_curve(gco_block* block, int curve_id, int a, int b, int s1, int s2, double tol,
                       gco::pcurve** out);

// The tangent turning (radians) allowed between two knots for degree a and selector b.
double refit_angle_step(int a, int b);

// Sample parameters of a conic or pcurve record for degree a (conics by sweep and kind,
// pcurves: each distinct-knot span in degree equal parts). [out] *params (increasing).
// 0; -1 for another type, a pcurve without knots, or a sweep that gives no sample.
int refit_sample_params(gco_block* block, int curve_id, int a, std::vector<double>* params);

// The knot walk over samples params (N >= 2) with first derivatives derivs (3 doubles per
// sample) and angle step e. [out] *knots: the distinct knots, increasing, the first and
// last sample included (at least 2).
void refit_knot_walk(const std::vector<double>& params, const double* derivs, double e,
                     std::vector<double>* knots);

// The control parameters of degree a >= 1 over the distinct knots. [in/out] *knots (an
// even degree with 3 or fewer knots keeps only the first and last); [out] *cparams:
// knots->size() + a - 1 values. 0; -1 when fewer than 2 knots are given.
int refit_control_params(int a, std::vector<double>* knots, std::vector<double>* cparams);
