// A cone's half-angle sine and cosine kept within a run are the library's values for the
// angle asked, whichever angles come in turn, and nothing is kept past the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/surfaces/cone_angle.h"

namespace {

uint64_t bits(double v) {
  uint64_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

double plain_sin(double a) {
  volatile double v = a;
  return std::sin(v);
}

double plain_cos(double a) {
  volatile double v = a;
  return std::cos(v);
}

TEST(ConeAngle, KeptValuesAreTheLibrarysForEveryAngleInTurn) {
  // Repeats, a change back and forth, signed zeros, and angles one unit in the last place
  // apart (a key that compared values loosely would mix them up).
  const double a = 0.4, next = std::nextafter(0.4, 1.0);
  const std::vector<double> angles = {a, a, 0.3, a, next, a, 0.0, -0.0, -0.4, 1e-300, 3.0, a};
  {
    const cone_angle_scope outer;
    for (double x : angles) {
      EXPECT_EQ(bits(cone_angle_sin(x)), bits(plain_sin(x))) << x;
      EXPECT_EQ(bits(cone_angle_cos(x)), bits(plain_cos(x))) << x;
      {
        const cone_angle_scope inner;  // nested runs share the kept values
        EXPECT_EQ(bits(cone_angle_sin(x)), bits(plain_sin(x))) << x;
      }
      EXPECT_EQ(bits(cone_angle_cos(x)), bits(plain_cos(x))) << x;
    }
    EXPECT_EQ(cone_angle_kept.depth, 1);
  }
  EXPECT_EQ(cone_angle_kept.depth, 0);
  EXPECT_FALSE(cone_angle_kept.have_sin);
  EXPECT_FALSE(cone_angle_kept.have_cos);
  // Outside a run every call is fresh.
  EXPECT_EQ(bits(cone_angle_sin(next)), bits(plain_sin(next)));
  EXPECT_FALSE(cone_angle_kept.have_sin);
}

}  // namespace
