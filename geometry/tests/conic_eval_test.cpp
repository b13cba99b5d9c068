// Conics and strings against their closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "geometry/curves/conic_eval.h"
#include "testsupport/param_names.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Builds the conic by value, so no free_conic call goes with it. orient_rows is row-major and the
// local axes are the columns of orient. The size fields depend on the kind: an arc takes its
// radius from hmajor, and a parabola takes from it the a of x = y^2 / a, so callers pass 0 for
// hminor in both.
gco::conic make_conic(char kind, const double* vertex, double theta, double hmajor,
                      double hminor, double start, double end, const double* orient_rows) {
  gco::conic c;
  c.type = kind;
  for (int k = 0; k < 3; ++k) c.vertex[k] = vertex[k];
  c.theta = theta;
  c.hmajor = hmajor;
  c.hminor = hminor;
  c.start_angle = start;
  c.end_angle = end;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c.orient[i][j] = orient_rows[3 * i + j];
  return c;
}

// A random rotation by its rows (columns are the local axes).
void random_frame(std::mt19937& rng, double* m) {
  // The product Rz Ry Rx of three rotations is orthonormal up to rounding. to_conic_local relies
  // on that when it uses the transpose as the inverse.
  std::uniform_real_distribution<double> u(-kPi, kPi);
  const double a = u(rng), b = u(rng) / 2, c = u(rng);
  const double Rz[9] = {std::cos(a), -std::sin(a), 0, std::sin(a), std::cos(a), 0, 0, 0, 1};
  const double Ry[9] = {std::cos(b), 0, std::sin(b), 0, 1, 0, -std::sin(b), 0, std::cos(b)};
  const double Rx[9] = {1, 0, 0, 0, std::cos(c), -std::sin(c), 0, std::sin(c), std::cos(c)};
  double t[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      // Rz Ry goes into t and the next loop multiplies that by Rx into m, so no entry is
      // overwritten while it is still needed as input.
      t[3 * i + j] = 0;
      for (int k = 0; k < 3; ++k) t[3 * i + j] += Rz[3 * i + k] * Ry[3 * k + j];
    }
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      m[3 * i + j] = 0;
      for (int k = 0; k < 3; ++k) m[3 * i + j] += t[3 * i + k] * Rx[3 * k + j];
    }
}

// The local coordinates (about the centre, before the turn by theta) of a model point.
void to_conic_local(const gco::conic& c, const double* p, double* xy) {
  // Inverts the placement in reverse order: the frame first, then the centre, then the turn. The
  // vertex is subtracted after the frame is undone because it is held in local coordinates, not
  // model ones.
  double q[3];
  for (int j = 0; j < 3; ++j) {
    q[j] = 0;
    for (int i = 0; i < 3; ++i) q[j] += c.orient[i][j] * p[i];  // orient^T p
  }
  const double dx = q[0] - c.vertex[0], dy = q[1] - c.vertex[1];
  xy[0] = std::cos(c.theta) * dx + std::sin(c.theta) * dy;
  xy[1] = -std::sin(c.theta) * dx + std::cos(c.theta) * dy;
  xy[2] = q[2] - c.vertex[2];
}

// Every point of every kind lies on its conic (implicit equation in the local frame); the
// derivative agrees with a central difference of the points.
TEST(Conics, PointsOnTheCurveAndDerivativesByDifference) {
  std::mt19937 rng(17);
  // Sizes start at 0.5, which keeps the divisions by a and b in the residuals well conditioned and
  // never hands the parabola a zero size.
  std::uniform_real_distribution<double> u(-3, 3), size(0.5, 4);
  for (char kind : {'a', 'e', 'h', 'p'}) {
    for (int rep = 0; rep < 20; ++rep) {
      double frame[9];
      random_frame(rng, frame);
      const double vertex[3] = {u(rng), u(rng), u(rng)};
      const double a = size(rng), b = size(rng);
      // The hyperbola's x is a / cos t, so its range stays inside the asymptotes at pi / 2; at 1.2
      // the factor is about 2.76. The other kinds stop at 3.0, just short of pi, so an arc's angle
      // can be compared with atan2 without a wrap.
      const double lo = kind == 'h' ? -1.2 : -3.0, hi = kind == 'h' ? 1.2 : 3.0;
      gco::conic c = make_conic(kind, vertex, u(rng), a, b, lo, hi, frame);
      std::vector<double> t;
      for (int k = 0; k <= 10; ++k) t.push_back(lo + (hi - lo) * k / 10.0);
      const int n = (int)t.size();
      // A point takes three doubles. A tangent entry takes six, the point followed by the
      // derivative.
      std::vector<double> pts(3 * n), tan(6 * n);
      ASSERT_EQ(eval_conic_points(&c, n, t.data(), 0, pts.data()), 0);
      ASSERT_EQ(eval_conic_tangents(&c, n, t.data(), 0, tan.data()), 0);
      for (int k = 0; k < n; ++k) {
        double xy[3];
        to_conic_local(c, &pts[3 * k], xy);
        const double X = xy[0], Y = xy[1];
        // Residual of the implicit equation, zero on the curve. The arc's is a distance from the
        // centre, which the turn by theta cannot change, so c's random theta does no harm here.
        const double r = kind == 'a' ? std::hypot(xy[0], xy[1]) - a
                       : kind == 'e' ? X * X / (a * a) + Y * Y / (b * b) - 1
                       : kind == 'h' ? X * X / (a * a) - Y * Y / (b * b) - 1
                                     : X - Y * Y / a;
        EXPECT_NEAR(r, 0.0, 1e-11) << kind;
        EXPECT_NEAR(xy[2], 0.0, 1e-12);
        if (kind == 'a') {
          // Absolute angle from the local x axis, theta ignored.
          const gco::conic plain = make_conic('a', vertex, 0.0, a, 0, lo, hi, frame);
          double lxy[3];
          to_conic_local(plain, &pts[3 * k], lxy);
          EXPECT_NEAR(std::atan2(lxy[1], lxy[0]), std::remainder(t[k], 2 * kPi), 1e-12);
        }
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(tan[6 * k + j], pts[3 * k + j], 1e-13);
        // With this step both the truncation error and the rounding error of the central
        // difference stay well under the 1e-6 tolerance. At the first and last parameter the step
        // reaches just outside lo .. hi, so the evaluator must not clamp to the conic's range.
        const double h = 1e-6;
        double tt[2] = {t[k] - h, t[k] + h}, pp[6];
        ASSERT_EQ(eval_conic_points(&c, 2, tt, 0, pp), 0);
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(tan[6 * k + 3 + j], (pp[3 + j] - pp[j]) / (2 * h),
                      1e-6 * std::max(1.0, std::fabs(tan[6 * k + 3 + j])))
              << kind;
      }
    }
  }
}

TEST(Conics, ArcFramesAndNormalisedParameters) {
  const double vertex[3] = {1, 0, 0};
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const double quarter[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // columns (0,1,0), (-1,0,0), z
  gco::conic c = make_conic('a', vertex, 0.7, 2, 0, 0, kPi, ident);
  const double zero = 0;
  double out[6];
  ASSERT_EQ(eval_conic_tangents(&c, 1, &zero, 0, out), 0);
  // Centre 1 plus radius 2 gives x = 3. The theta of 0.7 leaves no trace, as an arc ignores it.
  const double e1[6] = {3, 0, 0, 0, 2, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[k], e1[k], 1e-15);
  c = make_conic('a', vertex, 0, 2, 0, 0, kPi, quarter);
  ASSERT_EQ(eval_conic_tangents(&c, 1, &zero, 0, out), 0);
  // The local point (3, 0, 0) runs along the first column and lands on (0, 3, 0). The centre is
  // carried by the frame too; a vertex in model space would give (1, 2, 0) instead.
  const double e2[6] = {0, 3, 0, -2, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[k], e2[k], 1e-15);
  // Normalised 0.5 over 0 .. pi is pi / 2; the derivative is not scaled by the sweep.
  c = make_conic('a', vertex, 0, 2, 0, 0, kPi, ident);
  const double half = 0.5;
  ASSERT_EQ(eval_conic_tangents(&c, 1, &half, 7, out), 0);  // any non-zero flag
  // A derivative scaled by the sweep would have -2 pi in place of -2.
  const double e3[6] = {1, 2, 0, -2, 0, 0};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(out[k], e3[k], 1e-15);
}

// Arcs at the quarter turns (as a whole turn from 0 and a half turn about 0 sample them,
// plain and normalised), at their neighbouring doubles, at -0 and elsewhere: points and
// tangents bit for bit the same with the quarter-turn table on and off.
TEST(Conics, QuarterTurnTableGivesTheSameValues) {
  std::mt19937 rng(11);
  double frame[9];
  random_frame(rng, frame);
  const double vertex[3] = {0.3, -1.2, 2.0}, tp = 6.283185307179586;
  std::vector<double> params;
  for (int j = 0; j <= 4; ++j) {
    const double a = 0.0 + (tp - 0.0) * j / 4;
    // The neighbouring doubles catch a table that matches angles loosely. For j = 0 they are the
    // smallest subnormals of either sign, and -a is negative zero.
    params.insert(params.end(), {a, std::nextafter(a, 10.0), std::nextafter(a, -10.0), -a});
  }
  params.insert(params.end(), {-0.0, 0.5, 1.0, 2.0, -tp / 4, -tp / 2});
  // Normalised 0.5 falls on pi in the first span and on 0 in the second, so quarter turns are also
  // reached through the parameter mapping.
  const double spans[2][2] = {{0.0, tp}, {-tp / 4, tp / 4}};
  for (const auto& sp : spans)
    for (int normalised : {0, 1}) {
      gco::conic c = make_conic('a', vertex, 0.4, 1.7, 0, sp[0], sp[1], frame);
      const int n = (int)params.size();
      // Indexed by table setting, then 0 for points and 1 for tangents.
      std::vector<double> got[2][2];
      for (int table : {0, 1}) {
        const int saved = conic_quarter_table;
        conic_quarter_table = table;
        got[table][0].resize(3 * n);
        got[table][1].resize(6 * n);
        ASSERT_EQ(eval_conic_points(&c, n, params.data(), normalised, got[table][0].data()), 0);
        ASSERT_EQ(eval_conic_tangents(&c, n, params.data(), normalised, got[table][1].data()),
                  0);
        // The switch is a global that the evaluators share, so the value found is put back once
        // both calls have succeeded.
        conic_quarter_table = saved;
      }
      // Vector equality treats 0.0 and -0.0 as equal, so the signs are compared separately.
      for (int w = 0; w < 2; ++w)
        for (size_t k = 0; k < got[0][w].size(); ++k)
          EXPECT_EQ(std::signbit(got[0][w][k]), std::signbit(got[1][w][k])) << k;
      EXPECT_EQ(got[0][0], got[1][0]) << sp[0] << " " << normalised;
      EXPECT_EQ(got[0][1], got[1][1]) << sp[0] << " " << normalised;
    }
}

TEST(Conics, EllipseTurnAndParabolaPoint) {
  const double origin[3] = {0, 0, 0};
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  gco::conic e = make_conic('e', origin, kPi / 2, 3, 1, 0, 2 * kPi, ident);
  const double zero = 0;
  double out[3];
  ASSERT_EQ(eval_conic_points(&e, 1, &zero, 0, out), 0);
  EXPECT_NEAR(out[0], 0, 1e-15);
  EXPECT_NEAR(out[1], 3, 1e-15);  // the major axis along local y
  gco::conic p = make_conic('p', origin, 0, 4, 0, -2, 2, ident);
  const double two = 2;
  ASSERT_EQ(eval_conic_points(&p, 1, &two, 0, out), 0);
  // The parameter is y itself: y = 2 with size 4 gives x = 4 / 4 = 1.
  EXPECT_NEAR(out[0], 1, 1e-15);
  EXPECT_NEAR(out[1], 2, 1e-15);
}

// An unknown kind, the hyperbola's asymptote direction and a parabola without a size fail
// with -1, never NaN; lists keep what was written before the failing parameter.
TEST(Conics, UndefinedCasesFail) {
  const double origin[3] = {0, 0, 0};
  const double ident[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (char kind : {'x', '\0'}) {
    gco::conic c = make_conic(kind, origin, 0, 1, 1, 0, 1, ident);
    double out[6] = {5, 5, 5, 5, 5, 5};
    const double t = 0.5;
    EXPECT_EQ(eval_conic_points(&c, 1, &t, 0, out), -1);
    EXPECT_EQ(eval_conic_tangents(&c, 1, &t, 0, out), -1);
    for (double v : out) EXPECT_EQ(v, 5.0);
  }
  gco::conic h = make_conic('h', origin, 0, 1, 1, -1, 1, ident);
  // The cosine of this double is tiny but not zero, so a division would give a huge finite number;
  // a check for an exact zero would not catch it.
  const double t[3] = {0.0, 0.5, kPi / 2};
  std::vector<double> out(18, 5.0);
  EXPECT_EQ(eval_conic_tangents(&h, 3, t, 0, out.data()), -1);
  EXPECT_NEAR(out[0], 1.0, 1e-15);  // a = 0: the vertex (1, 0)
  EXPECT_NEAR(out[6], 1.0 / std::cos(0.5), 1e-15);
  for (int k = 12; k < 18; ++k) EXPECT_EQ(out[k], 5.0);
  EXPECT_EQ(eval_conic_points(&h, 3, t, 0, out.data()), -1);
  for (double v : out) EXPECT_TRUE(std::isfinite(v));
  // With size 0 the first parameter, 0, would lead to 0 / 0.
  gco::conic p = make_conic('p', origin, 0, 0.0, 0, -1, 1, ident);
  std::vector<double> pp(6, 5.0);
  EXPECT_EQ(eval_conic_points(&p, 2, t, 0, pp.data()), -1);
  EXPECT_EQ(eval_conic_tangents(&p, 1, t, 0, pp.data()), -1);
  for (double v : pp) EXPECT_EQ(v, 5.0);
}

TEST(Conics, LocalToModelIsTheRowVectorProduct) {
  // For the first point, x = 3 * 3 = 9, y = 1 * 1 = 1 and z = 2 * 2 = 4. The result replaces the
  // input, so all three coordinates must be read before one is written. The rows of M are the
  // images of the local axes, the transpose of how orient holds them.
  double pts[6] = {1, 2, 3, -1, 0, 4};
  const double M[9] = {0, 1, 0, 0, 0, 2, 3, 0, 0};
  ASSERT_EQ(conic_local_to_model(pts, 2, M), 0);
  const double e[6] = {9, 1, 4, 12, -1, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(pts[k], e[k]);
}

struct StringCase {
  double u;
  int normalised;
  double point[3];
  double deriv[3];
};
class Strings : public ::testing::TestWithParam<StringCase> {};
TEST_P(Strings, ParameterRule) {
  const StringCase& c = GetParam();
  const double first[9] = {0, 0, 0, 1, 0, 0, 1, 3, 0};
  // Placed far from the first section, so a parameter that strayed into this one would show at
  // once.
  const double second[6] = {50, 50, 50, 60, 60, 60};
  gco::string* s = create_string({gco::string_item{300, 3, first}, gco::string_item{303, 2, second}});
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nsections, 2);
  double p[3], t[6];
  ASSERT_EQ(eval_string_params(s, 1, &c.u, c.normalised, p), 0);
  ASSERT_EQ(eval_string_tangents(s, 1, &c.u, c.normalised, t), 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_NEAR(p[k], c.point[k], 1e-15);
    EXPECT_NEAR(t[k], c.point[k], 1e-15);
    // Compared exactly: the derivative is the difference of the segment's end points, small whole
    // numbers here. It is not scaled for normalised parameters.
    EXPECT_EQ(t[3 + k], c.deriv[k]);
  }
  free_string(&s);
}
// The whole part of u picks the segment and the rest runs along it. Normalised 0.5 over two
// segments becomes 1.0, the shared corner, which belongs to the segment starting there. Outside
// the range the end segments are extended: 2.5 lies 1.5 along the last one, at y = 4.5.
INSTANTIATE_TEST_SUITE_P(
    Conics, Strings,
    ::testing::Values(StringCase{1.5, 0, {1, 1.5, 0}, {0, 3, 0}},
                      // Normalised: each segment an equal share, whatever its length.
                      StringCase{0.5, 1, {1, 0, 0}, {0, 3, 0}},
                      StringCase{0.25, 1, {0.5, 0, 0}, {1, 0, 0}},
                      // Only a flag of exactly 1 normalises.
                      StringCase{0.5, 2, {0.5, 0, 0}, {1, 0, 0}},
                      StringCase{2.5, 0, {1, 4.5, 0}, {0, 3, 0}},
                      StringCase{-0.5, 0, {-0.5, 0, 0}, {1, 0, 0}},
                      StringCase{2.0, 0, {1, 3, 0}, {0, 3, 0}}),
    [](const ::testing::TestParamInfo<StringCase>& info) {
      // The flag is part of the name because 0.5 occurs with flags 1 and 2, and test names must be
      // unique.
      const int flag = info.param.normalised;
      return "u" + testsupport::number_name(info.param.u) +
             (flag == 1 ? "_normalised" : flag != 0 ? "_flag" + testsupport::integer_name(flag) : "");
    });

TEST(Conics, ShortStringsFail) {
  // A single point makes no segment, so there is no direction to follow. create_string accepts it
  // and the evaluators refuse it, leaving the output untouched.
  const double one[3] = {1, 2, 3};
  gco::string* s = create_string({gco::string_item{300, 1, one}});
  ASSERT_NE(s, nullptr);
  const double u = 0.5;
  double out[6] = {7, 7, 7, 7, 7, 7};
  EXPECT_EQ(eval_string_params(s, 1, &u, 0, out), -1);
  EXPECT_EQ(eval_string_tangents(s, 1, &u, 0, out), -1);
  for (double v : out) EXPECT_EQ(v, 7.0);
  free_string(&s);
  gco::string empty;
  EXPECT_EQ(eval_string_params(&empty, 1, &u, 0, out), -1);
}

}  // namespace
