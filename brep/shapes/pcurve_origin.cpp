/*
 * Shifts a pcurve's first control point into its origin, leaving the curve in place.
 */
#include "brep/shapes/pcurve_origin.h"

int pcurve_origin_to_first_point(gco::pcurve* pc) {
  if (!pc || pc->npoints < 1 || !pc->points) return -1;
  // Copied first, since the loop zeroes point 0.
  const double first[3] = {pc->points[0], pc->points[1], pc->points[2]};
  for (int k = 0; k < 3; ++k) pc->origin[k] += first[k];
  for (int i = 0; i < pc->npoints; ++i)
    for (int k = 0; k < 3; ++k) pc->points[4 * i + k] -= first[k];
  if (pc->cache) free_pcurve_data(&pc->cache);
  return 0;
}
