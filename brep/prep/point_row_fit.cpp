/*
 * Classifies a row of 3D points as straight, flat or neither. fit_point_row_line comes first: its
 * origin, direction, parameters and farthest point are the inputs of fit_point_row_plane, which
 * must get the same points.
 */
#include "brep/prep/point_row_fit.h"

#include <cmath>

#include "gco/vector_algebra.h"

int fit_point_row_line(const double* points, int n, double tol, double O[3], double D[3],
                       double* t, int* far_index) {
  if (!points || n < 1) return -1;
  for (int k = 0; k < 3; ++k) O[k] = points[k];
  const double* last = points + 3 * (n - 1);
  double d[3] = {last[0] - O[0], last[1] - O[1], last[2] - O[2]};
  const double len = vec_norm(d);
  // The negated comparison also rejects a NaN length, and the zero test protects the division when
  // tol is 0.
  if (!(len >= tol) || len == 0.0) return -1;
  for (int k = 0; k < 3; ++k) D[k] = d[k] / len;
  t[0] = 0.0;
  int far = 0;
  // Starting below zero lets the first inner point win even at distance 0, and makes a row without
  // inner points count as straight.
  double far_dist = -1.0;
  for (int i = 1; i + 1 < n; ++i) {
    const double* p = points + 3 * i;
    const double q[3] = {p[0] - O[0], p[1] - O[1], p[2] - O[2]};
    t[i] = vec_dot(q, D);
    const double off[3] = {q[0] - t[i] * D[0], q[1] - t[i] * D[1], q[2] - t[i] * D[2]};
    const double dist = vec_norm(off);
    if (dist > far_dist) {
      far_dist = dist;
      far = i;
    }
  }
  if (n > 1) t[n - 1] = len;
  *far_index = far;
  return far_dist <= tol ? 1 : 0;
}

int fit_point_row_plane(const double* points, int n, double tol, const double O[3],
                        const double D[3], const double* t, int far_index, double Y[3],
                        double* s) {
  if (!points || n < 1 || far_index < 0 || far_index >= n) return -1;
  const double* f = points + 3 * far_index;
  double y[3];
  // Removing the part along D leaves the offset square to the line: (1, 2, 0) against the x axis
  // gives (0, 2, 0).
  for (int k = 0; k < 3; ++k) y[k] = f[k] - O[k] - t[far_index] * D[k];
  const double ylen = vec_norm(y);
  if (!(ylen >= tol) || ylen == 0.0) return -1;
  for (double& c : y) c /= ylen;
  double N[3];
  if (vec_unit_cross(D, y, N, tol) != 0) return -1;
  for (int k = 0; k < 3; ++k) Y[k] = y[k];
  double worst = 0.0;
  for (int i = 0; i < n; ++i) {
    const double* p = points + 3 * i;
    const double q[3] = {p[0] - O[0], p[1] - O[1], p[2] - O[2]};
    // The ends lie on the line by construction, so they get an exact 0 without rounding noise.
    s[i] = (i == 0 || i == n - 1) ? 0.0 : vec_dot(q, Y);
    worst = std::fmax(worst, std::fabs(vec_dot(q, N)));
  }
  return worst <= tol ? 1 : 0;
}
