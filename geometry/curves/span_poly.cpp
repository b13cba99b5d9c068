#include "geometry/curves/span_poly.h"

int span_poly_build(int p, int dim, double lo, double hi, const double* basis,
                    const double* points, span_poly* sp) {
  if (p < 0 || p > kSpanPolyMaxDegree || dim < 1 || dim > 4 || !(hi > lo)) return -1;
  const double half = 0.5 * (hi - lo);
  sp->p = p;
  sp->dim = dim;
  sp->lo = lo;
  sp->hi = hi;
  sp->mid = lo + half;
  sp->inv_half = 1.0 / half;
  // Taylor coefficients at the middle, in x: D^k(mid) half^k / k!.
  double scale = 1.0;
  for (int k = 0; k <= p; ++k) {
    if (k > 0) scale *= half / k;
    const double* N = basis + k * (p + 1);
    for (int c = 0; c < 4; ++c) {
      double sum = 0.0;
      if (c < dim)
        for (int j = 0; j <= p; ++j) sum += N[j] * points[j * dim + c];
      sp->a[k][c] = sum * scale;
    }
  }
  return 0;
}
