/*
 * Fills knots in three runs whose bounds also stop at m, so short arrays fit.
 */
#include "gco/uniform_knots.h"

void util_uniform_knots(int p, int m, double* knots) {
  if (!knots || m <= 0) return;
  if (p < 0) p = 0;
  int i = 0;
  for (; i < p && i < m; ++i) knots[i] = 0.0;
  double v = 0.0;
  for (; i <= m - p && i < m; ++i) knots[i] = (v += 1.0);
  for (; i < m; ++i) knots[i] = v;
}
