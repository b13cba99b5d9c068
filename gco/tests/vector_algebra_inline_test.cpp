// The inline vector forms give the bits of their out-of-line namesakes, on every branch:
// callers swap one for the other and rely on unchanged results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"

namespace {

bool same_bits(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * n) == 0;
}

// Random triples of mixed magnitude, and pairs placed on the tolerance edges: zero and
// short vectors, parallel and nearly parallel ones, coincident and nearly coincident ends.
std::vector<std::vector<double>> sample_triples() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-1.0, 1.0), e(-12.0, 4.0);
  std::vector<std::vector<double>> out;
  for (int k = 0; k < 300; ++k) {
    const double s = std::pow(10.0, e(rng));
    out.push_back({s * u(rng), s * u(rng), s * u(rng)});
  }
  const double tiny = 1e-7;
  out.push_back({0, 0, 0});
  out.push_back({1, 2, 3});
  out.push_back({2, 4, 6});                 // parallel to the one before
  out.push_back({1 + tiny, 2, 3});          // nearly the same as {1, 2, 3}
  out.push_back({1, 2, 3 + 3e-7});          // near the short-segment bound from {1, 2, 3}
  out.push_back({tiny, 0, 0});
  out.push_back({0, 1e-6, 0});
  return out;
}

}  // namespace

TEST(VectorInline, SubDotAndUnitCrossGiveTheOutOfLineBits) {
  const auto v = sample_triples();
  for (double tol : {1e-9, 1e-7, 1e-6, 1e-5})
    for (size_t i = 0; i < v.size(); ++i)
      for (size_t j = 0; j < v.size(); j += 7) {
        const double* a = v[i].data();
        const double* b = v[(i + j) % v.size()].data();
        double s1[3], s2[3];
        vec_sub(a, b, s1);
        vec_sub_inline(a, b, s2);
        ASSERT_TRUE(same_bits(s1, s2, 3)) << i << " " << j;
        const double d1 = vec_dot(a, b), d2 = vec_dot_inline(a, b);
        ASSERT_TRUE(same_bits(&d1, &d2, 1)) << i << " " << j;
        double c1[3] = {-5, -5, -5}, c2[3] = {-5, -5, -5};
        const int r1 = vec_unit_cross(a, b, c1, tol), r2 = vec_unit_cross_inline(a, b, c2, tol);
        ASSERT_EQ(r1, r2) << i << " " << j << " " << tol;
        ASSERT_TRUE(same_bits(c1, c2, 3)) << i << " " << j << " " << tol;
      }
}

TEST(VectorInline, ProjectionOntoALineGivesTheOutOfLineBits) {
  const auto v = sample_triples();
  const size_t m = v.size();
  for (int n : {0, 1, 2, 3, 4})
    for (size_t i = 0; i < m; ++i)
      for (size_t j = 1; j < m; j += 11) {
        const double* a = v[i].data();
        const double* b = v[(i + j) % m].data();
        const double* p = v[(i + 3 * j) % m].data();
        for (const double* bb : {b, a}) {  // also a zero segment
          double f1[3] = {9, 9, 9}, f2[3] = {9, 9, 9}, t1 = 9, t2 = 9, d1 = 9, d2 = 9;
          vec_project_point_to_line(a, bb, p, n, f1, &t1, &d1);
          vec_project_point_to_line_inline(a, bb, p, n, f2, &t2, &d2);
          ASSERT_TRUE(same_bits(f1, f2, 3)) << n << " " << i << " " << j;
          ASSERT_TRUE(same_bits(&t1, &t2, 1) && same_bits(&d1, &d2, 1)) << n << " " << i;
          const double t3 = vec_line_param_inline(a, bb, p, n);
          ASSERT_TRUE(same_bits(&t1, &t3, 1)) << n << " " << i << " " << j;
        }
      }
}
