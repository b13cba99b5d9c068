#pragma once
// Where two curves meet, and refinement of a point to the meeting point of a curve with a
// second curve or with a line. Curves come as record and GCO type code (2 conic, 3 string,
// 6 pcurve); any other code gives -1. Parameters are absolute (conic angle, pcurve knot
// parameter); a string's is that of string_point_inversion, and a hit on a string counts
// only inside 0..1. Hit arrays are new[] arrays owned by the caller (delete[]); both are
// null when the count is 0. Nothing here writes to the run log.

#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"

// All meeting points of curve 1 and curve 2 within tol, inside both curves' ranges.
// [out] *count, *params1, *params2 (same order). 0; -1 on failure or an unsupported type.
int intersect_curves(void* curve1, int type1, void* curve2, int type2, double tol, int* count,
                     double** params1, double** params2);
// The pairs whose second curve is a string (conic, pcurve or string first).
int intersect_curve_with_string(void* curve1, int type1, gco::string* s, double tol, int* count,
                                double** params1, double** params_s);
// Sampled curve A (2 or 6) against curve B (2 or 6) at A's n sample parameters.
// [out] as intersect_curves, A's parameters first. 0 or -1.
int intersect_curve_samples(void* a, int type_a, void* b, int type_b, double tol, int n,
                            const double* samples, int* count, double** params_a,
                            double** params_b);
// The same with a string as the other curve (a failed projection onto it is -1).
int intersect_curve_string_samples(void* a, int type_a, gco::string* s, double tol, int n,
                                   const double* samples, int* count, double** params_a,
                                   double** params_s);
// Meeting point of the lines of two single two-point strings. [out] *u1, *u2: fractions
// along each segment; point: the meeting (closest) point on the first line. 0; -1 when a
// line cannot be formed or the lines are parallel.
int intersect_string_lines(const gco::string* s1, const gco::string* s2, double* u1, double* u2,
                           double point[3]);

// Refines point to where curve 1 meets curve 2 (by curve 2's type). [in/out] point;
// [out] *param on curve 1. 0; -1 when a step fails or the refinement does not converge.
int closest_point_curve_curve(void* curve1, int type1, void* curve2, int type2, double point[3],
                              double tol, double* param);
int refine_intersection_conic(void* curve1, int type1, const gco::conic* c, double point[3],
                              double tol, double* param);
int refine_intersection_pcurve(void* curve1, int type1, gco::pcurve* pc, double point[3],
                               double tol, double* param);
// Where the curve meets the line (point, direction), starting from point: alternate
// projection onto the curve and intersection of its tangent with the line, at most 10
// passes. [in/out] point; [out] *param. 0; -1 on failure, a tangent along the line, or
// no convergence.
int intersect_curve_line(void* curve, int type, const double line_point[3],
                         const double line_dir[3], double point[3], double tol, double* param);
// intersect_curve_line with the line of a single two-point string; -1 for other strings.
int closest_point_string_curve(void* curve, int type, const gco::string* s, double point[3],
                               double tol, double* param);
