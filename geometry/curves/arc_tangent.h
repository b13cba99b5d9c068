#pragma once
// std::atan2 with the same result bit for bit and fewer library calls: the arguments whose
// value IEEE 754 (C Annex F) fixes exactly are answered at once, (+-0, x > 0) by +-0 and
// (y != 0, +0) by +-pi/2 whatever |y| (that constant taken from the library itself); a list
// of points along an iso line often repeats its arguments bit for bit, and arc_tangent_run
// keeps the last pair and its result.

#include <cmath>
#include <cstdint>
#include <cstring>

namespace arc_tangent_detail {
inline double library(double y, double x) {
  volatile double vy = y;  // no folding: the constant is the library's
  return std::atan2(vy, x);
}
// Taken on first use, so no order of static initialisation matters.
inline double quarter(bool up) {
  static const double v[2] = {library(-1.0, 0.0), library(1.0, 0.0)};
  return v[up ? 1 : 0];
}
inline uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace arc_tangent_detail

inline double arc_tangent(double y, double x) {
  if (y == 0.0 && x > 0.0) return y;  // keeps y's sign
  if (arc_tangent_detail::bits(x) == 0) {
    if (y > 0.0) return arc_tangent_detail::quarter(true);
    if (y < 0.0) return arc_tangent_detail::quarter(false);
  }
  return std::atan2(y, x);
}

// One stream of arc tangents (one coordinate along a point list). It starts as the pair
// (+0, +0), whose arc tangent is +0.
struct arc_tangent_run {
  uint64_t yb = 0, xb = 0;
  double value = 0.0;
  double operator()(double y, double x) {
    const uint64_t a = arc_tangent_detail::bits(y), b = arc_tangent_detail::bits(x);
    if (a == yb && b == xb) return value;
    yb = a;
    xb = b;
    value = arc_tangent(y, x);
    return value;
  }
};
