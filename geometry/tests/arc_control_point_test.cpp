// Middle control point of a rational quadratic arc: the quarter circle's closed form, and
// arcs of other spans sampled as rational Beziers against their circle.
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/curves/arc_control_point.h"

namespace {

TEST(ArcMiddleControlPoint, QuarterCircle) {
  const double c[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
  double q[4];
  int flag = -1;
  ASSERT_EQ(arc_middle_control_point(c, p1, p2, q, 1e-6, &flag), 0);
  EXPECT_EQ(flag, 0);
  const double w = std::sqrt(0.5);
  EXPECT_NEAR(q[0], w, 1e-15);
  EXPECT_NEAR(q[1], w, 1e-15);
  EXPECT_NEAR(q[2], 0.0, 1e-15);
  EXPECT_NEAR(q[3], w, 1e-15);
}

// Spans from a sliver to just short of half a turn, on a tilted circle off the origin:
// every point of the rational Bezier (p1, q, p2) lies on the circle and its middle is the
// arc's middle.
TEST(ArcMiddleControlPoint, RationalArcLiesOnItsCircle) {
  const double c[3] = {1.0, -2.0, 0.5}, r = 3.0;
  const double x[3] = {0.6, 0.8, 0.0}, y[3] = {0.0, 0.0, 1.0};
  for (double span : {1e-3, 0.3, 1.5707963267948966, 2.5, 3.1}) {
    SCOPED_TRACE(span);
    const double a0 = 0.2, a1 = a0 + span, am = a0 + 0.5 * span;
    double p1[3], p2[3], mid[3];
    for (int i = 0; i < 3; ++i) {
      p1[i] = c[i] + r * (std::cos(a0) * x[i] + std::sin(a0) * y[i]);
      p2[i] = c[i] + r * (std::cos(a1) * x[i] + std::sin(a1) * y[i]);
      mid[i] = c[i] + r * (std::cos(am) * x[i] + std::sin(am) * y[i]);
    }
    double q[4];
    int flag = -1;
    ASSERT_EQ(arc_middle_control_point(c, p1, p2, q, 1e-9, &flag), 0);
    EXPECT_EQ(flag, 0);
    EXPECT_NEAR(q[3], std::cos(0.5 * span), 1e-12);
    for (int k = 0; k <= 16; ++k) {
      const double t = k / 16.0, b0 = (1 - t) * (1 - t), b1 = 2 * t * (1 - t), b2 = t * t;
      const double den = b0 + b1 * q[3] + b2;
      double p[3], d2 = 0.0;
      for (int i = 0; i < 3; ++i) {
        p[i] = (b0 * p1[i] + b1 * q[i] + b2 * p2[i]) / den;
        d2 += (p[i] - c[i]) * (p[i] - c[i]);
      }
      EXPECT_NEAR(std::sqrt(d2), r, 1e-12) << "t " << t;
      if (k == 8) {
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p[i], mid[i], 1e-12);
      }
    }
  }
}

TEST(ArcMiddleControlPoint, ShortChordAndHalfTurns) {
  const double c[3] = {0, 0, 0};
  double q[4] = {7, 7, 7, 7};
  int flag = -1;
  const double a[3] = {1, 0, 0}, b[3] = {1, 1e-7, 0};
  ASSERT_EQ(arc_middle_control_point(c, a, b, q, 1e-6, &flag), 0);
  EXPECT_EQ(flag, 1);
  EXPECT_DOUBLE_EQ(q[0], 1.0);
  EXPECT_DOUBLE_EQ(q[1], 0.5e-7);
  EXPECT_EQ(q[3], 1.0);

  // Half a turn (the chord's middle at the centre, or within 1e-5 of it), and a second
  // point so far off the circle that the middle falls behind the centre (w < 0): the
  // tangents meet at no finite point.
  const double opposite[3] = {-1, 0, 0}, nearly[3] = {-1, 1e-6, 0}, behind[3] = {-3, 0.1, 0};
  for (const double* p2 : {opposite, nearly, behind}) {
    double r[4] = {7, 7, 7, 7};
    flag = -1;
    EXPECT_EQ(arc_middle_control_point(c, a, p2, r, 1e-6, &flag), -1);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(r[0], 7.0);
    EXPECT_EQ(r[3], 7.0);
  }
}

}  // namespace
