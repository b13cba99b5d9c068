// The fixed-degree basis (also its copies for values alone and for two derivatives) against
// the general one, bit for bit, and the general one against the closed form of the uniform
// cubic.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/curves/bspline_basis_fixed.h"
#include "geometry/curves/bspline_eval.h"

namespace {

// Knots of a curve of n points and degree p in the system's convention (n + p - 1 values):
// clamped ends, random interior knots, some repeated up to multiplicity p.
std::vector<double> random_knots(std::mt19937& rng, int p, int n, bool repeats,
                                 double min_gap = 0.05) {
  std::uniform_real_distribution<double> gap(min_gap, 2.0);
  std::uniform_int_distribution<int> mult(1, p);
  const int m = n + p - 1;
  std::vector<double> U;
  double x = -1.5;
  for (int i = 0; i < p; ++i) U.push_back(x);
  while ((int)U.size() < m - p) {
    x += gap(rng);
    const int k = repeats ? mult(rng) : 1;
    for (int i = 0; i < k && (int)U.size() < m - p; ++i) U.push_back(x);
  }
  x += gap(rng);
  while ((int)U.size() < m) U.push_back(x);
  return U;
}

bool same_bits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Every degree the fixed form takes, on many knot vectors with and without repeated interior
// knots, some with spans far shorter than their neighbours: parameters inside each span, on
// its ends and a little beyond them (extrapolation), and every derivative order up to two
// above the degree give the general form's bits.
TEST(FixedDegreeBasis, SameBitsAsTheGeneralForm) {
  std::mt19937 rng(4901);
  int compared = 0;
  for (int p = 1; p <= kFixedBasisMaxDegree; ++p) {
    for (int trial = 0; trial < 24; ++trial) {
      const bool repeats = trial % 2 == 1;
      const int n = p + 2 + trial % 7;
      const std::vector<double> U = random_knots(rng, p, n, repeats, trial % 3 == 2 ? 1e-7 : 0.05);
      for (int first = 0; first <= n - p - 1; ++first) {
        const int s = first + p - 1;
        const double a = U[s], b = U[s + 1];
        if (!(b > a)) continue;
        std::uniform_real_distribution<double> in(a, b);
        const double ts[] = {a, b, in(rng), in(rng), in(rng), in(rng), a - 0.1 * (b - a),
                             b + 0.1 * (b - a), std::nextafter(b, a), std::nextafter(a, b)};
        for (double t : ts)
          for (int nderiv = 0; nderiv <= p + 2; ++nderiv) {
            const size_t size = (size_t)(nderiv + 1) * (p + 1);
            const double nan = std::numeric_limits<double>::quiet_NaN();
            std::vector<double> g(size, nan), f(size, nan), any(size, nan);
            ASSERT_EQ(bspline_basis_derivs_general(p, U.data(), t, nderiv, first, g.data()), 0);
            ASSERT_EQ(bspline_basis_derivs_fixed_any(p, U.data(), t, nderiv, first, f.data()),
                      0);
            ASSERT_EQ(bspline_basis_derivs(p, U.data(), t, nderiv, first, any.data()), 0);
            EXPECT_TRUE(same_bits(g, f)) << "p " << p << " first " << first << " t " << t
                                         << " nderiv " << nderiv;
            EXPECT_TRUE(same_bits(g, any)) << "p " << p << " first " << first << " t " << t;
            if (nderiv == 0 || nderiv == 2) {
              std::vector<double> o(size, nan);
              ASSERT_EQ(nderiv == 0 ? bspline_basis_values(p, U.data(), t, first, o.data())
                                    : bspline_basis_second_derivs(p, U.data(), t, first, o.data()),
                        0);
              EXPECT_TRUE(same_bits(g, o)) << "p " << p << " first " << first << " t " << t;
            }
            for (size_t i = (size_t)(p + 1) * (p + 1); i < size; ++i) EXPECT_EQ(f[i], 0.0);
            ++compared;
          }
      }
    }
  }
  EXPECT_GT(compared, 1000);
}

// Parameters and knots that are not numbers, or that make the knot differences infinite or
// not numbers, give the general form's bits too, NaN signs included (a NaN keeps its sign
// through a division, so -1.0 / x is not the negated 1.0 / x there).
TEST(FixedDegreeBasis, NotNumbersAndInfinitiesKeepTheGeneralBits) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::mt19937 rng(77);
  for (int p = 1; p <= kFixedBasisMaxDegree; ++p) {
    const std::vector<double> base = random_knots(rng, p, p + 3, true);
    const int first = 1, s = first + p - 1;
    struct variant {
      double t;
      int knot;      // index of a knot replaced, or -1
      double value;  // its value
    };
    const double mid = 0.5 * (base[s] + base[s + 1]);
    const variant cases[] = {{nan, -1, 0.0},         {-nan, -1, 0.0},
                             {inf, -1, 0.0},         {-inf, -1, 0.0},
                             {mid, s - p + 1, -nan}, {mid, s + p, nan},
                             {mid, s - p + 1, -inf}, {mid, s + p, inf},
                             {1e308, s + p, -1e308}};
    for (const variant& c : cases) {
      std::vector<double> U = base;
      if (c.knot >= 0 && c.knot != s && c.knot != s + 1) U[(size_t)c.knot] = c.value;
      for (int nderiv = 0; nderiv <= 3; ++nderiv) {
        const size_t size = (size_t)(nderiv + 1) * (p + 1);
        std::vector<double> g(size, 7.0), f(size, 7.0);
        const int rg = bspline_basis_derivs_general(p, U.data(), c.t, nderiv, first, g.data());
        const int rf = bspline_basis_derivs_fixed_any(p, U.data(), c.t, nderiv, first, f.data());
        EXPECT_EQ(rg, rf);
        EXPECT_TRUE(same_bits(g, f)) << "p " << p << " t " << c.t << " knot " << c.knot
                                     << " nderiv " << nderiv;
        if (nderiv == 0 || nderiv == 2) {
          std::vector<double> o(size, 7.0);
          EXPECT_EQ(nderiv == 0 ? bspline_basis_values(p, U.data(), c.t, first, o.data())
                                : bspline_basis_second_derivs(p, U.data(), c.t, first, o.data()),
                    rg);
          EXPECT_TRUE(same_bits(g, o)) << "p " << p << " t " << c.t << " knot " << c.knot;
        }
      }
    }
  }
}

// A span of zero length has no basis: both forms refuse it and zero every row asked for.
TEST(FixedDegreeBasis, ZeroLengthSpanIsRefusedWithRowsZeroed) {
  const double U[] = {0, 0, 0, 1, 1, 2, 3, 3, 3};  // cubic; span 3 (first 1) is 1 .. 1
  const int first = 1;
  for (int nderiv = 0; nderiv <= 4; ++nderiv) {
    std::vector<double> g(4 * (nderiv + 1), 7.0), f(4 * (nderiv + 1), 7.0);
    EXPECT_EQ(bspline_basis_derivs_general(3, U, 1.0, nderiv, first, g.data()), -1);
    EXPECT_EQ(bspline_basis_derivs_fixed<3>(U, 1.0, nderiv, first, f.data()), -1);
    for (size_t i = 0; i < g.size(); ++i) {
      EXPECT_EQ(g[i], 0.0);
      EXPECT_EQ(f[i], 0.0);
    }
  }
}

// The uniform cubic in the middle of a span: values 1/48 (1, 23, 23, 1), derivatives
// (-1, -5, 5, 1) / 8, (1, -1, -1, 1) / 2 and (-1, 3, -3, 1); the fourth row is zero.
TEST(FixedDegreeBasis, UniformCubicMidSpanClosedForm) {
  const double U[] = {0, 1, 2, 3, 4, 5};
  const double want[5][4] = {{1.0 / 48, 23.0 / 48, 23.0 / 48, 1.0 / 48},
                             {-1.0 / 8, -5.0 / 8, 5.0 / 8, 1.0 / 8},
                             {0.5, -0.5, -0.5, 0.5},
                             {-1, 3, -3, 1},
                             {0, 0, 0, 0}};
  double g[20], f[20];
  ASSERT_EQ(bspline_basis_derivs_general(3, U, 2.5, 4, 0, g), 0);
  ASSERT_EQ(bspline_basis_derivs_fixed<3>(U, 2.5, 4, 0, f), 0);
  for (int d = 0; d < 5; ++d)
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(g[4 * d + j], want[d][j], 1e-14) << "row " << d << " slot " << j;
      EXPECT_NEAR(f[4 * d + j], want[d][j], 1e-14) << "row " << d << " slot " << j;
    }
}

}  // namespace
