/*
 * Applies one linear blend per parameter: t = 0.25 between 2 and 6 gives 3.
 */
#include "brep/prep/point_interpolation.h"

void interpolate_points_2d(const double a[2], const double b[2], int n, const double* t,
                           double (*out)[2]) {
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 2; ++k) out[i][k] = a[k] + t[i] * (b[k] - a[k]);
}
