/*
 * Reduces a two-point directrix to a unit direction and its ends' signed distances from the origin
 * along it, so end minus start is the line's length.
 */
#include "brep/prep/tcyl_axis.h"

#include <cmath>

#include "gco/records/generator.h"
#include "gco/records/string.h"

int get_tcyl_axis(const gco::tcylinder* tc, double dir[3], double* start, double* end) {
  if (!tc || !tc->directrix || tc->directrix->curve_type != GCO_STRING) return -1;
  const gco::string* s = static_cast<const gco::string*>(tc->directrix->curve);
  if (!s || s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 ||
      !s->sections[0].points)
    return -1;
  const double* p = s->sections[0].points;
  double d[3] = {p[3] - p[0], p[4] - p[1], p[5] - p[2]};
  const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Negated so that a NaN length is refused too, before anything is divided by it or written out.
  if (!(len >= 1e-8)) return -1;
  // Points (1,0,2) and (1,0,5) give dir (0,0,1), start 2, end 5.
  for (int i = 0; i < 3; ++i) dir[i] = d[i] / len;
  *start = dir[0] * p[0] + dir[1] * p[1] + dir[2] * p[2];
  *end = dir[0] * p[3] + dir[1] * p[4] + dir[2] * p[5];
  return 0;
}
