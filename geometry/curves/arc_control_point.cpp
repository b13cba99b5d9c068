// Middle control point of a rational quadratic arc.

#include "geometry/curves/arc_control_point.h"

#include <cmath>

#include "gco/vector_algebra.h"

int arc_middle_control_point(const double c[3], const double p1[3], const double p2[3],
                             double q[4], double tol, int* flag) {
  *flag = 0;
  double m[3], chord = 0.0;
  for (int i = 0; i < 3; ++i) {
    m[i] = 0.5 * (p1[i] + p2[i]);
    chord += (p1[i] - p2[i]) * (p1[i] - p2[i]);
  }
  chord = std::sqrt(chord);
  if (chord < tol) {
    *flag = 1;
    for (int i = 0; i < 3; ++i) q[i] = m[i];
    q[3] = 1.0;
    return 0;
  }
  double u1[3], u[3];
  for (int i = 0; i < 3; ++i) {
    u1[i] = p1[i] - c[i];
    u[i] = m[i] - c[i];
  }
  unitise_vector(u1);
  unitise_vector(u);
  const double w = u1[0] * u[0] + u1[1] * u[1] + u1[2] * u[2];
  // From half a turn on the end tangents no longer meet on the arc's side.
  if (!(w > 0.0)) return -1;
  // With c = |M - P1|, d = c / w and h = sqrt(d^2 - c^2), h·w = c·sqrt(1 - w^2): the same
  // point without dividing by a w near 0.
  const double half = 0.5 * chord;
  const double hw = half * std::sqrt(std::fmax(1.0 - w * w, 0.0));
  for (int i = 0; i < 3; ++i) q[i] = m[i] * w + hw * u[i];
  q[3] = w;
  return 0;
}
