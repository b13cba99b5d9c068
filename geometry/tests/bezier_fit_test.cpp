// Bezier segment fitting, deviation and power form.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/curves/bezier_fit.h"

namespace {

// After step i the running value is C(n - k + i, i), a whole number, so each division comes out
// exact: binom(5, 2) goes 1, 4, 10.
double binom(int n, int k) {
  double r = 1;
  for (int i = 1; i <= k; ++i) r = r * (n - k + i) / i;
  return r;
}

// At t = 0 and t = 1 this relies on std::pow(0, 0) being 1, so the end basis functions are exactly
// 1 there.
double bernstein(int n, int k, double t) {
  return binom(n, k) * std::pow(t, k) * std::pow(1 - t, n - k);
}

// Point of the segment by the Bernstein sum.
std::vector<double> bezier_at(const std::vector<double>& B, int dim, double t) {
  // B holds its points one after another, so the degree is the point count less one.
  const int n = (int)B.size() / dim - 1;
  std::vector<double> p(dim, 0.0);
  for (int k = 0; k <= n; ++k)
    for (int c = 0; c < dim; ++c) p[c] += bernstein(n, k, t) * B[k * dim + c];
  return p;
}

TEST(BezierFit, CubicIsTheHermiteSegment) {
  // Inner samples are ignored: the four points come from the ends and tangents alone.
  const double Q[12] = {0, 0, 0, 7, 7, 7, -4, 2, 9, 3, 0, 0};
  const double t[4] = {0, 0.3, 0.6, 1};
  const double T[3] = {3, 0, 0};
  double B[12];
  ASSERT_EQ(fit_bezier_to_points(Q, 4, t, T, T, 3, 4, B), 0);
  // With degree 3 the inner points lie a third of the tangent from the ends: 0 + 3/3 = 1 and 3 -
  // 3/3 = 2, hence x = k. The stray inner samples would show if they had any pull.
  for (int k = 0; k < 4; ++k) {
    EXPECT_DOUBLE_EQ(B[3 * k], k);
    EXPECT_EQ(B[3 * k + 1], 0.0);
    EXPECT_EQ(B[3 * k + 2], 0.0);
  }
}

TEST(BezierFit, Refusals) {
  const double Q[15] = {0};
  const double t[5] = {0, 0.25, 0.5, 0.75, 1};
  const double T[3] = {1, 0, 0};
  // 18 values hold the larger case, order 6 in 3D; 42 marks entries that were never written.
  std::vector<double> B(18, 42.0);
  EXPECT_EQ(fit_bezier_to_points(Q, 5, t, T, T, 3, 3, B.data()), -1);  // order 3
  for (double v : B) EXPECT_EQ(v, 42.0);
  // This refusal comes after the points fixed by ends and tangents are stored, so a return of -1
  // does not mean B is untouched.
  EXPECT_EQ(fit_bezier_to_points(Q, 5, t, T, T, 3, 6, B.data()), -1);  // 5 samples, order 6
  EXPECT_EQ(B[9], 42.0);  // the free points are not written
  EXPECT_NEAR(B[3], 0.2, 1e-15);  // the fixed ones are: B1 = Q0 + T0 / 5
}

// Samples of a segment of the same order with its true end tangents are reproduced.
TEST(BezierFit, ReproducesASegmentOfTheSameOrder) {
  std::mt19937 rng(31);
  std::uniform_real_distribution<double> u(-3, 3), inner(0.02, 0.98);
  for (int m = 4; m <= 9; ++m) {
    const int n = m - 1, dim = 3;
    std::vector<double> B(m * dim);
    for (double& v : B) v = u(rng);
    // That leaves 2m + 1 inner samples for m - 4 free points, for instance 19 for 5 at order 9.
    const int N = 2 * m + 3;
    std::vector<double> t(N), Q(N * dim);
    t[0] = 0;
    t[N - 1] = 1;
    // The inner parameters are not sorted; only the first and last have set places, at 0 and 1.
    for (int l = 1; l < N - 1; ++l) t[l] = inner(rng);
    for (int l = 0; l < N; ++l) {
      std::vector<double> p = bezier_at(B, dim, t[l]);
      for (int c = 0; c < dim; ++c) Q[l * dim + c] = p[c];
    }
    double T0[3], T1[3];
    // End derivatives of a degree n segment are n times the first and last control point
    // differences, so dividing by n gives back the true neighbours of the ends.
    for (int c = 0; c < 3; ++c) {
      T0[c] = n * (B[dim + c] - B[c]);
      T1[c] = n * (B[n * dim + c] - B[(n - 1) * dim + c]);
    }
    std::vector<double> fit(m * dim);
    ASSERT_EQ(fit_bezier_to_points(Q.data(), N, t.data(), T0, T1, dim, m, fit.data()), 0) << m;
    for (int k = 0; k < m * dim; ++k) EXPECT_NEAR(fit[k], B[k], 1e-8) << "order " << m;
    double dev = -1;
    ASSERT_EQ(bezier_max_deviation(Q.data(), N, t.data(), dim, m, fit.data(), &dev), 0);
    EXPECT_LT(dev, 1e-8);
  }
}

// For noisy samples the free points are the least-squares optimum over the inner samples:
// the residual is orthogonal to every free basis function.
TEST(BezierFit, FreePointsAreTheLeastSquaresOptimum) {
  std::mt19937 rng(32);
  std::uniform_real_distribution<double> u(-1, 1);
  // Order 4 has no free points, so the check starts at 5, where point 2 is the only one.
  for (int m = 5; m <= 8; ++m) {
    const int n = m - 1, dim = 2, N = 25;
    std::vector<double> t(N), Q(N * dim);
    for (int l = 0; l < N; ++l) {
      t[l] = double(l) / (N - 1);
      Q[l * dim] = std::sin(3 * t[l]) + 0.05 * u(rng);
      Q[l * dim + 1] = t[l] * t[l] + 0.05 * u(rng);
    }
    // Derivatives of sin(3t) and t * t at both ends, without the noise.
    const double T0[2] = {3, 0}, T1[2] = {3 * std::cos(3.0), 2};
    std::vector<double> B(m * dim);
    ASSERT_EQ(fit_bezier_to_points(Q.data(), N, t.data(), T0, T1, dim, m, B.data()), 0);
    for (int b = 2; b <= n - 2; ++b) {
      for (int c = 0; c < dim; ++c) {
        // g is half the derivative of the squared error by this coordinate of point b. The end
        // samples stay out of the sum because the curve is pinned to them.
        double g = 0;
        for (int l = 1; l <= N - 2; ++l)
          g += bernstein(n, b, t[l]) * (bezier_at(B, dim, t[l])[c] - Q[l * dim + c]);
        EXPECT_NEAR(g, 0.0, 1e-9) << "order " << m << " point " << b;
      }
    }
  }
}

// The normal matrices, once each row's own C(n, b) is put back, are symmetric over the
// free points, and their power tables are the powers.
TEST(BezierFit, NormalMatricesAreSymmetric) {
  const int N = 9;
  std::vector<double> t(N);
  // Uneven spacing keeps the tables of t and 1 - t from being mirror images, so a mix-up of the
  // two shows.
  for (int l = 0; l < N; ++l) t[l] = std::pow(double(l) / (N - 1), 1.3);
  for (int m = 5; m <= 8; ++m) {
    const int n = m - 1;
    for (int ends_only = 0; ends_only <= 1; ++ends_only) {
      // The ends-only variant fixes just the end points, so its free points run from 1 to n - 1
      // instead of 2 to n - 2.
      const int first = ends_only ? 1 : 2, last = ends_only ? n - 1 : n - 2;
      std::vector<double> M((last - first + 1) * m), P(m * N), R(m * N);
      if (ends_only)
        bernstein_power_table_ends(N, t.data(), m, M.data(), P.data(), R.data());
      else
        bernstein_power_table(N, t.data(), m, M.data(), P.data(), R.data());
      // Rows cover the free points only but columns cover all m points, so row b sits at b - first
      // while column k is not shifted.
      for (int b = first; b <= last; ++b)
        for (int k = first; k <= last; ++k)
          EXPECT_NEAR(binom(n, b) * M[(b - first) * m + k], binom(n, k) * M[(k - first) * m + b],
                      1e-12);
      for (int k = 0; k < m; ++k)
        for (int l = 0; l < N; ++l) {
          EXPECT_NEAR(P[k * N + l], std::pow(t[l], k), 1e-15);
          EXPECT_NEAR(R[k * N + l], std::pow(1 - t[l], k), 1e-15);
        }
      // One entry against its defining sum over the inner samples.
      double s = 0;
      // M[1] is row first, column 1. At order 5 with tangents fixed that is 4 times the sum of t^3
      // (1 - t)^5.
      for (int l = 1; l <= N - 2; ++l)
        s += std::pow(t[l], first + 1) * std::pow(1 - t[l], 2 * n - first - 1);
      EXPECT_NEAR(M[1], binom(n, 1) * s, 1e-14);
    }
  }
}

TEST(BezierFit, MaximumDeviation) {
  const std::vector<double> B = {0, 0, 1, 2, 3, 2, 4, 0};  // cubic in 2D
  const int N = 7;
  std::vector<double> t(N), Q(2 * N);
  for (int l = 0; l < N; ++l) {
    t[l] = double(l) / (N - 1);
    std::vector<double> p = bezier_at(B, 2, t[l]);
    Q[2 * l] = p[0];
    Q[2 * l + 1] = p[1];
  }
  double dev = -1;
  ASSERT_EQ(bezier_max_deviation(Q.data(), N, t.data(), 2, 4, B.data(), &dev), 0);
  EXPECT_LT(dev, 1e-14);
  // Only y of sample 4 moves. The deviation is taken at the sample's own parameter, so it is the
  // full 0.5 and not the shorter distance to the nearest curve point.
  Q[2 * 4 + 1] += 0.5;
  ASSERT_EQ(bezier_max_deviation(Q.data(), N, t.data(), 2, 4, B.data(), &dev), 0);
  EXPECT_NEAR(dev, 0.5, 1e-14);
  // An empty list succeeds and overwrites the earlier 0.5 with 0.
  ASSERT_EQ(bezier_max_deviation(Q.data(), 0, t.data(), 2, 4, B.data(), &dev), 0);
  EXPECT_EQ(dev, 0.0);
}

TEST(BezierFit, PowerForm) {
  const double B[4] = {0, 1, 2, 3};
  double a[4];
  bezier_to_power_basis(B, 3, 1, a);
  EXPECT_EQ(a[0], 0.0);
  EXPECT_EQ(a[1], 3.0);
  EXPECT_EQ(a[2], 0.0);
  EXPECT_EQ(a[3], 0.0);
  std::mt19937 rng(33);
  std::uniform_real_distribution<double> u(-2, 2);
  for (int n = 1; n <= 9; ++n) {
    std::vector<double> ctrl(3 * (n + 1)), coef(3 * (n + 1));
    for (double& v : ctrl) v = u(rng);
    bezier_to_power_basis(ctrl.data(), n, 3, coef.data());
    for (double x : {0.0, 0.3, 0.8, 1.0}) {
      std::vector<double> p = bezier_at(ctrl, 3, x);
      for (int c = 0; c < 3; ++c) {
        double s = 0;
        // Horner's scheme from the highest power down; coefficients are stored by rising power,
        // three coordinates each.
        for (int i = n; i >= 0; --i) s = s * x + coef[3 * i + c];
        EXPECT_NEAR(s, p[c], 1e-11) << n;
      }
    }
  }
}

}  // namespace
