#pragma once
// Point evaluators of the Bspline ('s') and Bezier ('z') pcurve kinds, and the Bezier point
// and tangent by subdivision behind the Bezier kind's tangents. Neither kind adds the
// record's origin (their records are made with a zero origin).

#include <vector>

#include "gco/records/pcurve.h"

// 'z' kind: homogeneous points (w x, w y, w z, w) when rational, else (x, y, z, 1), of the
// first degree + 1 control points, through eval_bezier_decasteljau. Normalised flag 1 maps
// u onto the extents when trimmed, else 0 .. 1. [out] out: 3 doubles per parameter.
// Returns 0; -1 (nothing written) when the record has fewer than degree + 1 points.
int eval_bezier_pcurve_points(const gco::pcurve* pc, int count, const double* params,
                              int normalised, double* out);

// 's' kind: x, y, z with weights 1 on the uniform knots made from degree and npoints (the
// stored knots are not used). Normalised flag 1 maps u onto the extents when trimmed, else
// 0 .. npoints - degree. [out] out: 3 doubles per parameter. Returns 0; -1 at the first
// parameter the basis rejects (earlier points written), or for an unusable record.
int eval_bspline_pcurve_points(const gco::pcurve* pc, int count, const double* params,
                               int normalised, double* out);

// Bezier points (nderiv 0: 3 doubles per parameter, as eval_bezier_decasteljau) or points
// and derivative / degree (nderiv 1: 6 doubles, as eval_bezier_point) of degree + 1
// homogeneous points (4 doubles each) at a list of parameters, each mapped to
// start + u (end - start) when normalised is exactly 1. Lists of parameters in 0 .. 1 share
// one polynomial form of the curve (degree 1 .. 8), which agrees with the single-parameter
// routines to rounding. Returns 0.
int eval_bezier_curve_list(const double* hpoints, int degree, int nderiv, int count,
                           const double* params, int normalised, double start, double end,
                           double* out);

// The first degree + 1 control points of a Bezier-kind pcurve as homogeneous points
// (w x, w y, w z, w), with w = 1 when the curve is not rational.
std::vector<double> bezier_homogeneous_points(const gco::pcurve* pc);
// The parameter range of a Bezier-kind pcurve: its extents when trimmed, else 0 .. 1.
void bezier_param_range(const gco::pcurve* pc, double* start, double* end);

// Point and derivative / degree of a homogeneous Bezier segment (degree + 1 points of
// dim + 1 doubles) at t, by de Casteljau from the start for t < 0.95, else from the end
// side. [out] out: 2 dim doubles. Degree < 1 gives the first point and a zero second
// block. Returns 0.
int eval_bezier_point(const double* hpoints, int dim, int degree, double t, double* out);
