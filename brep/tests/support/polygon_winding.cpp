/*
 * Sums the signed crossings of the loops' sides with the ray from q towards +u, upward ones as +1.
 */
#include "support/polygon_winding.h"

#include <cstddef>

namespace polyfix {

int winding_number(const boundary_polygon& p, const double* q) {
  int w = 0, first = 0;
  for (int i = 0; i < p.npoints; ++i) {
    // A negative flag on the next point starts a new loop, so this side closes the current one.
    const bool last = i + 1 == p.npoints || p.flags[(std::size_t)(i + 1)] < 0;
    const double* a = &p.points[(std::size_t)(2 * i)];
    const double* b = &p.points[(std::size_t)(2 * (last ? first : i + 1))];
    const double c = (b[0] - a[0]) * (q[1] - a[1]) - (q[0] - a[0]) * (b[1] - a[1]);
    // Half-open in v, so a loop passing through a corner level with q counts once there.
    if (a[1] <= q[1] && b[1] > q[1] && c > 0) ++w;
    if (a[1] > q[1] && b[1] <= q[1] && c < 0) --w;
    if (last) first = i + 1;
  }
  return w;
}

}  // namespace polyfix
