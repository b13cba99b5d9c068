// Vector and matrix algebra: the tolerance edges, degenerate cases and conventions,
// checked against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "support/record_test_log.h"
#include "testsupport/param_names.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

void expect_vec(const double* v, double x, double y, double z, double tol = 1e-15) {
  EXPECT_NEAR(v[0], x, tol);
  EXPECT_NEAR(v[1], y, tol);
  EXPECT_NEAR(v[2], z, tol);
}

struct NormCase {
  double in[3];
  int normalize_result;
  double normalized[3];  // vec_normalize's output (the input when it fails)
  double unitised[3];
};

class Normalisation : public ::testing::TestWithParam<NormCase> {};

TEST_P(Normalisation, ThresholdsOfBothRoutines) {
  const NormCase& c = GetParam();
  double v[3] = {c.in[0], c.in[1], c.in[2]};
  EXPECT_EQ(vec_normalize(v), c.normalize_result);
  expect_vec(v, c.normalized[0], c.normalized[1], c.normalized[2]);
  double u[3] = {c.in[0], c.in[1], c.in[2]};
  unitise_vector(u);
  expect_vec(u, c.unitised[0], c.unitised[1], c.unitised[2]);
}

// vec_normalize fails below a squared length of 1e-10 (length 1e-5); unitise_vector zeroes
// anything shorter than 1e-5.
INSTANTIATE_TEST_SUITE_P(
    Vector, Normalisation,
    ::testing::Values(NormCase{{1e-6, 0, 0}, -1, {1e-6, 0, 0}, {0, 0, 0}},
                      NormCase{{2e-5, 0, 0}, 0, {1, 0, 0}, {1, 0, 0}},
                      NormCase{{0, 0, 0}, -1, {0, 0, 0}, {0, 0, 0}},
                      NormCase{{3, 0, 4}, 0, {0.6, 0, 0.8}, {0.6, 0, 0.8}},
                      NormCase{{0, 9.9e-6, 0}, -1, {0, 9.9e-6, 0}, {0, 0, 0}}),
    // The input's non-zero coordinates: x1em6, x3_z4, ...; zero for none.
    [](const ::testing::TestParamInfo<NormCase>& info) {
      std::string name;
      for (int k = 0; k < 3; ++k) {
        if (info.param.in[k] == 0.0) continue;
        if (!name.empty()) name += '_';
        name += "xyz"[k] + testsupport::number_name(info.param.in[k]);
      }
      return name.empty() ? std::string("zero") : name;
    });

struct CrossCase {
  const char* name;
  double a[3], b[3], tol;
  int result;
  double out[3];
};

class UnitCross : public ::testing::TestWithParam<CrossCase> {};

TEST_P(UnitCross, ToleranceBoundsLengthsAndSine) {
  const CrossCase& c = GetParam();
  double out[3] = {7, 7, 7};
  EXPECT_EQ(vec_unit_cross(c.a, c.b, out, c.tol), c.result);
  expect_vec(out, c.out[0], c.out[1], c.out[2]);
}

INSTANTIATE_TEST_SUITE_P(
    Vector, UnitCross,
    ::testing::Values(
        // Nearly parallel: the sine 1e-9 is below 1e-8, so out keeps the raw product.
        CrossCase{"nearly_parallel", {1, 0, 0}, {1, 1e-9, 0}, 1e-8, -1, {0, 0, 1e-9}},
        CrossCase{"nearly_parallel_tol_1em10", {1, 0, 0}, {1, 1e-9, 0}, 1e-10, 0, {0, 0, 1}},
        // An input shorter than the tolerance leaves out untouched.
        CrossCase{"zero_input", {0, 0, 0}, {0, 1, 0}, 1e-9, -1, {7, 7, 7}},
        CrossCase{"input_below_tol", {1e-5, 0, 0}, {0, 1, 0}, 1e-4, -1, {7, 7, 7}},
        // The sine is relative: short but perpendicular inputs pass.
        CrossCase{"short_perpendicular", {1e-3, 0, 0}, {0, 2e-3, 0}, 1e-4, 0, {0, 0, 1}},
        CrossCase{"y_cross_x", {0, 2, 0}, {3, 0, 0}, 1e-9, 0, {0, 0, -1}}),
    [](const ::testing::TestParamInfo<CrossCase>& info) { return std::string(info.param.name); });

struct AngleCase {
  const char* name;
  double a[3], b[3], angle;
};

class Angle : public ::testing::TestWithParam<AngleCase> {};

TEST_P(Angle, ClosedForms) {
  const AngleCase& c = GetParam();
  EXPECT_EQ(vec_angle(c.a, c.b), c.angle);
}

INSTANTIATE_TEST_SUITE_P(
    Vector, Angle,
    ::testing::Values(AngleCase{"opposite", {1, 0, 0}, {-1, 0, 0}, 4 * std::atan(1.0)},
                      AngleCase{"perpendicular", {1, 0, 0}, {0, 1, 0}, 2 * std::atan(1.0)},
                      AngleCase{"parallel", {1, 0, 0}, {2, 0, 0}, 0.0},
                      AngleCase{"zero_vector", {0, 0, 0}, {1, 2, 3}, 0.0},
                      AngleCase{"short_product", {1e-4, 0, 0}, {0, 1e-3, 0}, 0.0},  // |a||b| below 1e-6
                      AngleCase{"diagonal", {1, 0, 0}, {1, 1, 0}, std::acos(1 / std::sqrt(2.0))}),
    [](const ::testing::TestParamInfo<AngleCase>& info) { return std::string(info.param.name); });

TEST(Vector, AliasesAndBasicOperations) {
  double a[3] = {1, 2, 3}, b[3] = {4, -5, 6}, out[3], d;
  vec_add_b(a, b, out);
  expect_vec(out, 5, -3, 9);
  vec_add_pt(a, b, out);
  expect_vec(out, 5, -3, 9);
  vec_sub(a, b, a);  // out may be an input
  expect_vec(a, -3, 7, -3);
  a[0] = 1, a[1] = 2, a[2] = 3;
  vec_cross_fwd(a, b, out);
  expect_vec(out, 27, 6, -13);
  vec_cross_b(a, b, out);
  expect_vec(out, 27, 6, -13);
  vec_dot_out(a, b, &d);
  EXPECT_EQ(d, 12);
  vec_length(b, &d);
  EXPECT_EQ(d, std::sqrt(77.0));
  void (*distances[])(const double*, const double*, double*) = {
      vec_distance, vec_distance_pt, vec_distance_pt2, vec_distance_pt3, vec_distance_pt4};
  for (auto f : distances) {
    f(a, b, &d);
    EXPECT_EQ(d, std::sqrt(9.0 + 49 + 9));
  }
}

TEST(Vector, ProjectionOntoALine) {
  const double a[3] = {1, 1, 1};
  double foot[3], t, dist;
  // A segment shorter than about 3.2e-7 counts as a point: the nearer end wins.
  double b[3] = {1 + 1e-7, 1, 1};
  double p[3] = {0, 1, 1};
  vec_project_point_to_line(a, b, p, 3, foot, &t, &dist);
  expect_vec(foot, 1, 1, 1);
  EXPECT_EQ(t, 0.0);
  EXPECT_DOUBLE_EQ(dist, 1.0);
  // Equidistant from both ends of a zero segment: the second end, t = 1.
  double q[3] = {1, 3, 1};
  vec_project_point_to_line(a, a, q, 3, foot, &t, &dist);
  EXPECT_EQ(t, 1.0);
  EXPECT_DOUBLE_EQ(dist, 2.0);
  // Beyond b: t is not clamped.
  double far_b[3] = {3, 1, 1}, beyond[3] = {7, 4, 1};
  vec_project_point_to_line(a, far_b, beyond, 3, foot, &t, &dist);
  EXPECT_DOUBLE_EQ(t, 3.0);
  expect_vec(foot, 7, 1, 1);
  EXPECT_DOUBLE_EQ(dist, 3.0);
  // Two coordinates only: z is ignored.
  double p2[3] = {2, 5, 100};
  const double dir[3] = {0, 2, 0};
  project_point_on_line_vec(a, dir, p2, 2, foot, &t, &dist);
  EXPECT_DOUBLE_EQ(t, 2.0);
  EXPECT_DOUBLE_EQ(foot[1], 5.0);
  EXPECT_DOUBLE_EQ(dist, 1.0);
}

TEST(Matrix, ProductsDeterminantAndConventions) {
  double a[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  double b[9] = {0, 1, 0, -1, 0, 0, 0, 0, 2};
  double c[9];
  mat3_multiply(a, b, c);
  const double want[9] = {-2, 1, 6, -5, 4, 12, -8, 7, 20};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(c[i], want[i]);
  mat3_multiply(a, b, a);  // into the first input
  for (int i = 0; i < 9; ++i) EXPECT_EQ(a[i], want[i]);
  double det;
  const double m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 10};
  matrix_determinant3(m, &det);
  EXPECT_DOUBLE_EQ(det, -3.0);

  double v[3] = {1, 0, 0}, out[3];
  mat3_mult_vec(m, v, out);  // column convention: the first column
  expect_vec(out, 1, 4, 7);
  vec_mult_mat3(v, m);  // row convention: the first row
  expect_vec(v, 1, 2, 3);
  EXPECT_EQ(rotate_vector(m, nullptr), -1);
  double col0[3], col1[3], col2[3];
  double w[3] = {0, 1, 1};
  mat3_mult_vec_axes(w, m, out, col0, col1, col2);
  expect_vec(out, 5, 11, 18);
  expect_vec(col2, 3, 6, 10);

  double id[9], near[9];
  mat3_identity(id);
  mat3_identity(near);
  near[4] += 5e-7;
  EXPECT_EQ(mat3_equal(id, near), 1);
  near[4] += 1.5e-6;
  EXPECT_EQ(mat3_equal(id, near), 0);
  // The tolerance is the caller's; the far element is the last one, and NaN never equals.
  mat3_identity(near);
  near[8] += 1e-9;
  EXPECT_EQ(mat3_equal_within(id, near, 1e-10), 0);
  EXPECT_EQ(mat3_equal_within(id, near, 2e-9), 1);
  near[8] = std::nan("");
  EXPECT_EQ(mat3_equal_within(id, near, 1.0), 0);
}

TEST(Matrix, EulerAnglesRotateRightHanded) {
  const double angles[3] = {0, 0, kPi / 2};
  double m[9];
  euler_angles_to_matrix(angles, m);
  const double want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(m[i], want[i], 1e-15);
  // Composite: about x by 90 degrees, then y by 90 degrees maps y onto x.
  const double xy[3] = {kPi / 2, kPi / 2, 0};
  euler_angles_to_matrix(xy, m);
  double p[3] = {0, 1, 0};
  vec_mult_mat3(p, m);
  expect_vec(p, 1, 0, 0, 1e-15);
}

TEST(Matrix, AxisSystemAndOrthonormalisation) {
  double x[3] = {2, 0, 0}, y[3] = {1, 1, 0}, local[3], m[9];
  const double p[3] = {1, 2, 3};
  ASSERT_EQ(build_axis_system(p, x, y, local, m), 0);
  expect_vec(x, 1, 0, 0);
  expect_vec(y, 0, 1, 0);
  expect_vec(local, 1, 2, 3);
  EXPECT_EQ(m[2 * 3 + 2], 1.0);
  double par[3] = {4, 0, 0};
  double x2[3] = {2, 0, 0};
  EXPECT_EQ(build_axis_system(p, x2, par, local, m), -1);

  // x along (1,1,0), z tilted towards x: z keeps its direction, x becomes the part of
  // (1,1,0) perpendicular to z, and the result is a rotation.
  double f[9] = {1, 0, 0.3, 1, 0, 0, 0, 0, 1};
  ASSERT_EQ(orthonormalise_matrix3(f), 0);
  double det;
  matrix_determinant3(f, &det);
  EXPECT_NEAR(det, 1.0, 1e-15);
  const double zl = std::sqrt(1.09);
  EXPECT_NEAR(f[2], 0.3 / zl, 1e-15);
  EXPECT_NEAR(f[8], 1.0 / zl, 1e-15);
  // x - (x.z) z with x = (1,1,0), z = (0.3,0,1)/zl, then made unit.
  double px[3] = {1 - 0.3 * 0.3 / 1.09, 1, -0.3 / 1.09};
  double pl = std::sqrt(px[0] * px[0] + px[1] * px[1] + px[2] * px[2]);
  EXPECT_NEAR(f[0], px[0] / pl, 1e-15);
  EXPECT_NEAR(f[3], px[1] / pl, 1e-15);
  EXPECT_NEAR(f[6], px[2] / pl, 1e-15);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double dot = f[i] * f[j] + f[3 + i] * f[3 + j] + f[6 + i] * f[6 + j];
      EXPECT_NEAR(dot, i == j ? 1.0 : 0.0, 1e-15);
    }
  double parallel[9] = {1, 0, 2, 0, 0, 0, 0, 0, 0};
  double keep[9];
  for (int i = 0; i < 9; ++i) keep[i] = parallel[i];
  EXPECT_EQ(orthonormalise_matrix3(parallel), -1);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(parallel[i], keep[i]);
}

TEST(Utilities, SortSearchBitsAndFiles) {
  double v[4] = {3, 1, 2, 1};
  util_sort_doubles(v, 4);
  EXPECT_EQ(v[0], 1);
  EXPECT_EQ(v[1], 1);
  EXPECT_EQ(v[3], 3);
  util_sort_doubles(v, 0);

  const int arr[4] = {1, 3, 5, 7};
  const struct {
    int value, result, index;
  } cases[] = {{5, 0, 2}, {4, -1, -9}, {7, 0, 3}, {1, 0, 0}, {0, -1, -9}, {8, -1, -9}, {3, 0, 1}};
  for (const auto& c : cases) {
    int index = -9;
    EXPECT_EQ(util_bsearch_int(c.value, arr, 4, &index), c.result) << c.value;
    EXPECT_EQ(index, c.index) << c.value;
  }
  int index = -9;
  EXPECT_EQ(util_bsearch_int(5, arr, 0, &index), -1);
  EXPECT_EQ(util_bsearch_int(5, nullptr, 4, &index), -1);

  EXPECT_EQ(util_get_bits(0xABCD, 15, 8), 0xAB);
  EXPECT_EQ(util_get_bits(0xABCD, 7, 8), 0xCD);
  EXPECT_EQ(util_get_bits(0xABCD, 0, 1), 1);
  EXPECT_EQ(util_get_bits(0xABCD, 11, 4), 0xB);

  EXPECT_EQ(util_file_missing(CAD_SOURCE_DIR "/gco/vector_algebra.h"), 0);
  EXPECT_EQ(util_file_missing(CAD_SOURCE_DIR "/gco/no such file"), 1);
}

TEST(Utilities, UniformKnots) {
  const struct {
    int p, m;
    std::vector<double> knots;
  } cases[] = {{1, 2, {0, 1}},
               {3, 6, {0, 0, 0, 1, 1, 1}},
               {3, 7, {0, 0, 0, 1, 2, 2, 2}},
               {2, 5, {0, 0, 1, 2, 2}},
               {1, 4, {0, 1, 2, 3}}};
  for (const auto& c : cases) {
    std::vector<double> k(c.m, -1);
    util_uniform_knots(c.p, c.m, k.data());
    EXPECT_EQ(k, c.knots) << c.p << " " << c.m;
  }
}

}  // namespace
