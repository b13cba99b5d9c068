/*
 * Degree-raises both parabola halves into one cubic row of seven poles, then repeats it 0.1 higher
 * at y = 1.
 */
#include "support/occt_oracle_uvfit.h"

#include <vector>

#include "support/occt_oracle.h"

namespace oracle {

gco::psurface* c0_line_patch() {
  std::vector<double> z;
  for (int seg = 0; seg < 2; ++seg) {
    const double a = 0.5 * seg, b = a + 0.5;
    const double q0 = 0.3 * a * a, q1 = 0.3 * a * b, q2 = 0.3 * b * b;
    const double cz[4] = {q0, (q0 + 2 * q1) / 3, (2 * q1 + q2) / 3, q2};
    // The second half skips its first pole, 0.075, already stored as the first half's last: 4 + 3
    // = 7.
    for (int k = seg == 0 ? 0 : 1; k < 4; ++k) z.push_back(cz[k]);
  }
  std::vector<double> xyzw;
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 7; ++c) xyzw.insert(xyzw.end(), {c / 6.0, (double)r, z[c] + 0.1 * r, 1.0});
  return make_psurface('n', 3, 1, 7, 2, xyzw, {0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1}, {0, 1}, nullptr, 0);
}

}  // namespace oracle
