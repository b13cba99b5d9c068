// Parameter-list clamping, seam unwrapping and the parameter tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/curves/curve_length.h"
#include "geometry/curves/param_utils.h"

namespace {

// Each test runs small hand-worked inputs through one helper and compares the results with
// closed-form values. The clamping and unwrapping helpers rewrite the caller's array in place, so
// every row builds fresh input.
constexpr double kTwoPi = 6.283185307179586;

TEST(ParamUtils, ClampParamsToRange) {
  struct row {
    double lo, hi;
    // Cut ends are replaced by the range limits: 0.5 to 2.5 turns 0, 1, 2, 3 into 0.5, 1, 2, 2.5.
    // A limit equal to an entry is not doubled, and a wider range adds nothing.
    std::vector<double> want;
  } rows[] = {{0.5, 2.5, {0.5, 1, 2, 2.5}},
              {1.0, 2.0, {1, 2}},
              {-1.0, 4.0, {0, 1, 2, 3}},
              {1.0000000001, 3.0, {1.0000000001, 2, 3}}};
  for (const row& r : rows) {
    std::vector<double> v = {0, 1, 2, 3};
    int n = 4;
    const double range[2] = {r.lo, r.hi};
    clamp_params_to_range(range, &n, v.data());
    // The call updates n, so entries past the new count must go before comparing.
    v.resize(n);
    EXPECT_EQ(v, r.want) << r.lo << " " << r.hi;
  }
}

TEST(ParamUtils, UnwrapAcrossSeams) {
  struct row {
    // Only a jump close to a full turn counts as a seam: 6.25 to 0.01 is shifted, while 0.2 after
    // 6.3, about 6.1 lower, stays.
    std::vector<double> v, want;
  } by_2pi[] = {{{6.25, 0.01, 0.04}, {6.25, 0.01 + kTwoPi, 0.04 + kTwoPi}},
                {{6.3, 0.05, 0.2}, {6.3, 0.05 + kTwoPi, 0.2}},
                {{3.0, 9.0}, {3.0, 9.0}}};
  for (const row& r : by_2pi) {
    std::vector<double> uv;
    for (double x : r.v) uv.insert(uv.end(), {0.5, x});
    unwrap_uv_by_2pi(uv.data(), (int)r.v.size(), 2);
    for (size_t i = 0; i < r.v.size(); ++i) {
      // Doubles near 6.3 are about 9e-16 apart, so this allows one rounding step at most.
      EXPECT_NEAR(uv[2 * i + 1], r.want[i], 1e-15);
      EXPECT_EQ(uv[2 * i], 0.5);
    }
  }
  const double box[4] = {0.0, 0.0, 10.0, 1.0};
  struct prow {
    // With u spanning 10, a drop of 9.5 is shifted to 10.3, but one of 9.0 is left alone.
    double u0, u1, want1;
  } by_period[] = {{9.8, 0.3, 10.3}, {9.5, 0.5, 0.5}, {5.0, 13.0, 13.0}};
  for (const prow& r : by_period) {
    double uv[4] = {r.u0, 0.0, r.u1, 0.0};
    unwrap_uv_by_period(uv, 2, 1, box);
    EXPECT_NEAR(uv[2], r.want1, 1e-15) << r.u0 << " " << r.u1;
  }
}

TEST(ParamUtils, ToleranceFromDerivative) {
  const double d[3] = {0.0, 60.0, 80.0}, zero[3] = {0, 0, 0};
  // The derivative has length 100, so 0.01 / 100 = 1e-4.
  EXPECT_DOUBLE_EQ(param_tolerance_from_deriv(0.01, d, 1e-3, 5.0), 1e-4);
  EXPECT_EQ(param_tolerance_from_deriv(0.01, zero, 1e-3, 5.0), 5.0);
  EXPECT_EQ(param_tolerance_from_deriv(0.01, zero, 0.0, 5.0), 5.0);  // never tol / 0
}

TEST(ParamUtils, ArcLengthEstimate) {
  // Quarter circle of radius 2 from its two end samples: exact.
  const double a[6] = {2, 0, 0, 0, 2, 0}, b[6] = {0, 2, 0, -2, 0, 0};
  double len;
  arc_length_estimate(a, b, &len);
  EXPECT_NEAR(len, kTwoPi / 2, 1e-12);
  // Ends 5e-7 apart must give exactly zero, not the tiny chord.
  const double c[6] = {0, 0, 0, 1, 0, 0}, d[6] = {5e-7, 0, 0, 1, 0, 0};
  arc_length_estimate(c, d, &len);
  EXPECT_EQ(len, 0.0);
  // One unusable tangent: the other end's correction alone.
  const double e[6] = {2, 0, 0, 0, 0, 0};
  arc_length_estimate(e, b, &len);
  EXPECT_NEAR(len, kTwoPi / 2, 1e-12);
}

}  // namespace
