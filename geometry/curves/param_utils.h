#pragma once
// Small routines on lists of curve and surface parameter values: clamping a sorted list to
// an interval, making a uv coordinate continuous across a seam, turning a model tolerance
// into a parameter tolerance, and releasing the work arrays of the uv curve builders.

#include "gco/records/pcurve.h"

// Clamps an ascending list to range (lo, hi) within 1e-7 of the list's own span. The list
// is only ever shortened: values at or before lo become lo, values after hi are dropped and
// the first value at or beyond hi becomes hi. [in/out] *n, values. n < 2 leaves it alone.
void clamp_params_to_range(const double range[2], int* n, double* values);

// Walks `count` uv pairs and adds or removes one 2 pi where coordinate k (1 u, 2 v) jumps
// by more than 6.2 from the (already corrected) previous point. [in/out] uv.
void unwrap_uv_by_2pi(double* uv, int count, int k);

// The same with the period P of the box in coordinate k (umax - umin or vmax - vmin) and
// the threshold 0.9 P. box: umin, vmin, umax, vmax. A period that is not positive leaves
// the points alone.
void unwrap_uv_by_period(double* uv, int count, int k, const double box[4]);

// tol / |deriv|, or fallback when |deriv| < min_len.
double param_tolerance_from_deriv(double tol, const double deriv[3], double min_len,
                                  double fallback);

// Fitting work record of the uv curve builders: two point arrays with their counts.
struct fit_work {
  int npoints_a = 0;
  double* points_a = nullptr;
  int npoints_b = 0;
  double* points_b = nullptr;
};

// Releases each array only when its count is above 1 (a count of 1 marks a borrowed one)
// and nulls it; the record itself is the caller's.
void free_fit_arrays(fit_work* work);

// Releases (delete[]) each of the sixteen arrays that is set and nulls it, then the fitting
// record's arrays through free_fit_arrays when the record is given. Null entries are fine.
void free_uv_curve_work(double** arrays[16], fit_work* work);
void free_uv_curve_work_b(double** arrays[16], fit_work* work);
void free_uv_curve_work_c(double** arrays[16], fit_work* work);
// The same for the six arrays of the uv fit.
void free_uv_fit_work(double** arrays[6]);
