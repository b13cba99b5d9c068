// The arc tangent's shortcuts and its run memo give std::atan2's result bit for bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/curves/arc_tangent.h"

namespace {

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// The library's value, never folded at compile time.
double plain(double y, double x) {
  volatile double vy = y, vx = x;
  return std::atan2(vy, vx);
}

void expect_same(double got, double y, double x) {
  const double want = plain(y, x);
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << y << " " << x;
  } else {
    EXPECT_EQ(bits(got), bits(want)) << std::hexfloat << y << " " << x;
  }
}

TEST(ArcTangent, ShortcutsAndRunsGiveTheLibrarysBits) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const double big = std::numeric_limits<double>::max();
  const std::vector<double> values = {0.0, -0.0, tiny, -tiny, 1e-300, -1e-300, 0.7, -0.7, 1.0,
                                      -1.0, 3.2, -3.2, 1e300, -1e300, big, -big, inf, -inf,
                                      nan, 0x1.8p-52, -0x1.4p-51};
  // Every pair once, then the run over the same pairs with each repeated (memo hits), and
  // with the signs of zeros alternating (no hit may cross a sign).
  arc_tangent_run run;
  for (double y : values)
    for (double x : values) {
      expect_same(arc_tangent(y, x), y, x);
      expect_same(run(y, x), y, x);
      expect_same(run(y, x), y, x);
      expect_same(run(-y, x), -y, x);
      expect_same(run(y, -x), y, -x);
    }
  // A fresh run starts at the pair (+0, +0) and at (-0, +0), (+0, -0) next to it.
  arc_tangent_run fresh;
  expect_same(fresh(0.0, 0.0), 0.0, 0.0);
  expect_same(fresh(-0.0, 0.0), -0.0, 0.0);
  arc_tangent_run fresh2;
  expect_same(fresh2(0.0, -0.0), 0.0, -0.0);
  // Points around circles, each pair given twice as an iso line's samples repeat them.
  std::mt19937_64 gen(57);
  std::uniform_real_distribution<double> angle(-4.0, 4.0), scale(-20.0, 20.0);
  arc_tangent_run along;
  for (int i = 0; i < 2000; ++i) {
    const double t = angle(gen), s = std::exp(scale(gen));
    const double y = s * std::sin(t), x = s * std::cos(t);
    expect_same(along(y, x), y, x);
    expect_same(along(y, x), y, x);
    expect_same(arc_tangent(y, 0.0), y, 0.0);
    expect_same(arc_tangent(0.0, x), 0.0, x);
    expect_same(arc_tangent(-0.0, x), -0.0, x);
  }
}

}  // namespace
