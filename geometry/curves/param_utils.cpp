/*
 * Edits parameter lists and uv polylines in place and frees fitting work arrays. The two unwrap
 * functions differ only in the period and threshold they hand to one shared walk. The release
 * functions all end in the same null-after-delete helpers, so repeating a call is harmless.
 */
#include "geometry/curves/param_utils.h"

#include <cmath>

void clamp_params_to_range(const double range[2], int* n, double* values) {
  if (!range || !n || !values || *n < 2) return;
  const double lo = range[0];
  const double hi = range[1];
  const double d = 1e-7 * (values[*n - 1] - values[0]);
  if (lo < values[0] + d && hi > values[*n - 1] - d) return;
  if (lo > values[0] + d) {
    // With 0, 1, 2, 3 and lo 1.5, i stops at 2 and the list becomes 1.5, 2, 3. When no value lies
    // above lo, nothing changes.
    int i = 1;
    while (i < *n && !(values[i] > lo + d)) ++i;
    if (i < *n) {
      values[0] = lo;
      if (i > 1) {
        for (int j = i; j < *n; ++j) values[j - i + 1] = values[j];
        *n -= i - 1;
      }
    }
  }
  if (values[*n - 1] - d > hi) {
    int i = 1;
    while (i < *n && !(values[i] > hi - d)) ++i;
    if (i < *n) {
      values[i] = hi;
      *n = i + 1;
    }
  }
}

static void unwrap_coordinate(double* uv, int count, int k, double threshold, double period) {
  if (!uv || count < 2 || (k != 1 && k != 2)) return;
  const int c = k - 1;
  for (int i = 1; i < count; ++i) {
    const double prev = uv[2 * (i - 1) + c];
    double& w = uv[2 * i + c];
    // The corrected w is the next point's prev, so a shift carries on: 0.01, 6.27, 6.2 becomes
    // about 0.01, -0.013, -0.083.
    if (w - prev > threshold) {
      w -= period;
    } else if (prev - w > threshold) {
      w += period;
    }
  }
}

void unwrap_uv_by_2pi(double* uv, int count, int k) {
  unwrap_coordinate(uv, count, k, 6.2, 8.0 * std::atan(1.0));
}

void unwrap_uv_by_period(double* uv, int count, int k, const double box[4]) {
  if (!box) return;
  const double period = (k == 1) ? box[2] - box[0] : box[3] - box[1];
  if (!(period > 0.0)) return;
  unwrap_coordinate(uv, count, k, 0.9 * period, period);
}

double param_tolerance_from_deriv(double tol, const double deriv[3], double min_len,
                                  double fallback) {
  const double len = std::sqrt(deriv[0] * deriv[0] + deriv[1] * deriv[1] + deriv[2] * deriv[2]);
  // The second test also sends a zero or NaN length to the fallback when min_len is 0.
  if (min_len > len || !(len > 0.0)) return fallback;
  return tol / len;
}

void free_fit_arrays(fit_work* work) {
  if (!work) return;
  if (work->npoints_a > 1) {
    delete[] work->points_a;
    work->points_a = nullptr;
  }
  if (work->npoints_b > 1) {
    delete[] work->points_b;
    work->points_b = nullptr;
  }
}

static void free_arrays(double** arrays[], int count) {
  if (!arrays) return;
  for (int i = 0; i < count; ++i) {
    // Each entry is the address of a caller's pointer, so the null lands in the caller's own
    // variable.
    if (arrays[i] && *arrays[i]) {
      delete[] *arrays[i];
      *arrays[i] = nullptr;
    }
  }
}

void free_uv_curve_work(double** arrays[16], fit_work* work) {
  free_arrays(arrays, 16);
  free_fit_arrays(work);
}
void free_uv_curve_work_b(double** arrays[16], fit_work* work) { free_uv_curve_work(arrays, work); }
void free_uv_curve_work_c(double** arrays[16], fit_work* work) { free_uv_curve_work(arrays, work); }
void free_uv_fit_work(double** arrays[6]) { free_arrays(arrays, 6); }
