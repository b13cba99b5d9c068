// Seam unwrapping and pole correction of uv point lists.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/surfaces/uv_unwrap.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;

struct unwrap_case {
  std::string name;
  std::vector<double> u_in, u_out;
};

// u lists on a box 0..2 pi in u (v closed too, but constant): the tables of the rules.
TEST(UvUnwrap, SeamCrossingsBothWays) {
  const double box[4] = {0, 0, kTwoPi, 1};
  const double P = kTwoPi;
  const std::vector<unwrap_case> cases = {
      {"upward run stays", {5.9, 6.1, 0.1, 0.3}, {5.9, 6.1, 0.1 + P, 0.3 + P}},
      {"re-centred by the mean", {6.1, 0.1, 0.3, 0.5}, {6.1 - P, 0.1, 0.3, 0.5}},
      {"across and back", {6.0, 0.2, 0.3, 6.1}, {6.0 - P, 0.2, 0.3, 6.1 - P}},
      {"downward crossing", {0.3, 0.1, 6.2, 6.0}, {0.3, 0.1, 6.2 - P, 6.0 - P}},
      {"no jump", {1.0, 2.0, 3.0, 3.0 + 0.5 * P}, {1.0, 2.0, 3.0, 3.0 + 0.5 * P}},
      {"2.6 periods shift by 3, then re-centred", {1.0, 1.0 + 2.6 * P}, {1.0 + P, 1.0 + 0.6 * P}},
      {"2.4 periods shift by 2", {1.0, 1.0 + 2.4 * P}, {1.0, 1.0 + 0.4 * P}},
      {"one point", {7.0}, {7.0}},
  };
  for (const unwrap_case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> uv;
    for (double u : c.u_in) uv.insert(uv.end(), {u, 0.5});
    ASSERT_EQ(unwrap_uv_points(uv.data(), (int)c.u_in.size(), 1, 1, box), 0);
    for (size_t i = 0; i < c.u_in.size(); ++i) {
      EXPECT_NEAR(uv[2 * i], c.u_out[i], 1e-12) << i;
      EXPECT_EQ(uv[2 * i + 1], 0.5);
    }
  }
}

// Each direction on its own coordinate, and only with a flag of exactly 1.
TEST(UvUnwrap, DirectionsAndFlags) {
  const double box[4] = {0, -1, kTwoPi, 1};
  std::vector<double> uv = {6.1, 0.9, 0.1, -0.9, 0.3, -0.8};
  std::vector<double> keep = uv;
  unwrap_uv_points(uv.data(), 3, 2, 0, box);
  EXPECT_EQ(uv, keep);
  // v period 2: 0.9 to -0.9 is a jump; the run moves up to 1.1, 1.2, and the mean (above
  // 1) brings the whole list down one period.
  unwrap_uv_points(uv.data(), 3, 0, 1, box);
  EXPECT_NEAR(uv[1], -1.1, 1e-12);
  EXPECT_NEAR(uv[3], -0.9, 1e-12);
  EXPECT_NEAR(uv[5], -0.8, 1e-12);
  EXPECT_EQ(uv[0], 6.1);
  EXPECT_EQ(uv[2], 0.1);
}

// Poles: a sphere-like box with u poles at both ends (u code 3).
TEST(UvUnwrap, PoleEnds) {
  const double box[4] = {-1.5707963267948966, 0, 1.5707963267948966, kTwoPi};
  const double du = 0.001 * (box[2] - box[0]);  // below 0.01
  {
    SCOPED_TRACE("end on the pole takes the neighbour's v");
    std::vector<double> uv = {box[0] + du / 2, 5.0, box[0] + 0.2, 1.0, box[0] + 0.4, 1.1};
    fix_uv_ends_at_poles(uv.data(), 3, 0.0, 1, 0, box);
    EXPECT_EQ(uv[1], 1.0);
    EXPECT_EQ(uv[0], box[0] + du / 2);
  }
  {
    SCOPED_TRACE("a segment along the pole line stays");
    std::vector<double> uv = {box[0], 5.0, box[0], 1.0, box[0] + 0.4, 1.1};
    fix_uv_ends_at_poles(uv.data(), 3, 0.0, 1, 0, box);
    EXPECT_EQ(uv[1], 5.0);
  }
  {
    SCOPED_TRACE("near-pole end far in v is moved onto the pole");
    std::vector<double> uv = {box[0] + 5 * du, 5.5, box[0] + 0.3, 1.0, box[0] + 0.6, 1.0};
    fix_uv_ends_at_poles(uv.data(), 3, 0.0, 3, 0, box);
    EXPECT_EQ(uv[0], box[0]);
    EXPECT_EQ(uv[1], 1.0);
  }
  {
    SCOPED_TRACE("the last point at the high pole");
    std::vector<double> uv = {0.0, 1.0, 1.0, 2.0, box[2] - du / 3, 4.0};
    fix_uv_ends_at_poles(uv.data(), 3, 0.0, 2, 0, box);
    EXPECT_EQ(uv[5], 2.0);
    EXPECT_EQ(uv[1], 1.0);  // the first point is not at a pole
  }
  {
    SCOPED_TRACE("no pole code, nothing moves");
    std::vector<double> uv = {box[0], 5.0, box[0] + 0.2, 1.0};
    fix_uv_ends_at_poles(uv.data(), 2, 0.0, 0, 0, box);
    EXPECT_EQ(uv[1], 5.0);
  }
}

// A meridian through a sphere's pole (u latitude with poles at both ends, v longitude
// closed): the pole point's longitude is arbitrary. Unwrapping runs the list across the
// seam; the pole rule changes only an end that lies on the pole.
TEST(UvUnwrap, PoleInTheMiddleOfAList) {
  const double h = 1.5707963267948966;
  const double box[4] = {-h, 0, h, kTwoPi};
  std::vector<double> mid = {1.2, 6.0, h, 0.3, 1.2, 6.0 - 3.14159};
  unwrap_uv_points(mid.data(), 3, 0, 1, box);
  fix_uv_ends_at_poles(mid.data(), 3, 0.0, 3, 0, box);
  const std::vector<double> want_mid = {1.2, 6.0 - kTwoPi, h, 0.3, 1.2, 6.0 - 3.14159};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(mid[i], want_mid[i], 1e-12) << i;

  std::vector<double> start = {h, 0.3, 1.2, 6.0, 1.0, 6.0};
  unwrap_uv_points(start.data(), 3, 0, 1, box);
  fix_uv_ends_at_poles(start.data(), 3, 0.0, 3, 0, box);
  const std::vector<double> want_start = {h, 6.0, 1.2, 6.0, 1.0, 6.0};
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(start[i], want_start[i], 1e-12) << i;
}

}  // namespace
