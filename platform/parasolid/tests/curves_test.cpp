// Points and curves: creation, refusals, evaluation and projection against closed forms,
// read-out of the definitions, and the exact B-curve forms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.141592653589793;

// SetUp's ASSERT ends a test before its body if the session does not start. Each test has its own
// session, so a tag made in one test means nothing in another.
struct curves : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

using vec3 = std::array<double, 3>;

// Expects a vector of non-zero length; a zero vector would divide 0 by 0 and give NaN.
vec3 unit(vec3 v) {
  const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  return {v[0] / l, v[1] / l, v[2] / l};
}
vec3 cross(vec3 a, vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist(vec3 a, vec3 b) {
  const vec3 d = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(dot(d, d));
}
// The reference direction rule: the world axis least aligned with n, orthogonalised.
vec3 reference(vec3 n) {
  n = unit(n);
  // The strict < below keeps the first axis on a tie: for n = (0, 0, 1) x and y both score 0 and x
  // stays. For (0.3, -0.2, 0.9) the y axis wins with 0.2.
  int a = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(n[k]) < std::fabs(n[a])) a = k;
  vec3 e = {0, 0, 0};
  e[a] = 1;
  // c is the part of the axis along n. The smallest component of a unit vector is at most
  // 1/sqrt(3), so what is left after removing it has length at least sqrt(2/3) and unit() never
  // divides by a value near zero.
  const double c = dot(e, n);
  return unit({e[0] - c * n[0], e[1] - c * n[1], e[2] - c * n[2]});
}

// Cox-de Boor evaluation of a B-curve (dim 3, or 4 = Euclidean point then weight).
vec3 de_boor(int dim, int order, const std::vector<double>& P, const std::vector<double>& U,
             double t) {
  // The number of control points comes from the size of P, so U must hold n + order knots for the
  // recursion to stay inside it.
  const int n = static_cast<int>(P.size()) / dim, p = order - 1;
  // N(i, k) is the basis function of degree k that starts at knot i. It is held in a std::function
  // because the lambda has to call itself by name.
  std::function<double(int, int)> N = [&](int i, int k) -> double {
    if (k == 0) {
      // Spans are half open, so a parameter that falls on an interior knot belongs to the span on
      // its right only and is not counted twice.
      if (t >= U[i] && t < U[i + 1]) return 1.0;
      // The last span is closed at the range end.
      if (t == U[n] && U[i] < U[i + 1] && U[i + 1] == U[n]) return 1.0;
      return 0.0;
    }
    double v = 0.0;
    // A repeated knot makes the denominator zero; such a term counts as 0 by convention, so it is
    // skipped instead of giving NaN. The test below does the same for the right-hand term.
    if (U[i + k] > U[i]) v += (t - U[i]) / (U[i + k] - U[i]) * N(i, k - 1);
    if (U[i + k + 1] > U[i + 1])
      v += (U[i + k + 1] - t) / (U[i + k + 1] - U[i + 1]) * N(i + 1, k - 1);
    return v;
  };
  double x[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double b = N(i, p);
    // In dim 4 the stored point is Euclidean, so the weight is multiplied in here and the sum of b
    // * w is divided out at the end. In dim 3 the weights are 1 and that sum is 1 up to rounding
    // within the curve's range.
    const double w = dim == 4 ? P[dim * i + 3] : 1.0;
    for (int k = 0; k < 3; ++k) x[k] += b * w * P[dim * i + k];
    x[3] += b * w;
  }
  return {x[0] / x[3], x[1] / x[3], x[2] / x[3]};
}

// One curve of the table: how to make it at scale s, and its closed form.
struct curve_case {
  std::string name;
  // The PSK_CURVE_ type of the case. The tests use it to scale the parameters of lines and to fold
  // whole turns of circles and ellipses.
  int type;
  std::function<int(double s)> make;  // tag, 0 on failure
  std::function<vec3(double s, double t)> closed;
  // For a line the range is multiplied by the scale before use; for the other types it is taken as
  // it stands.
  double t0, t1;  // parameters to sample (in the curve's own units)
};

// Like the makers below, folds any error into tag 0, so a caller can check one value. The
// arguments go by address because the interface takes pointers throughout.
int line(vec3 p, vec3 d) {
  int tag = 0, err = 0;
  CRLICU(p.data(), d.data(), &tag, &err);
  return err ? 0 : tag;
}
int circle(vec3 c, vec3 n, double r) {
  int tag = 0, err = 0;
  CRCICU(c.data(), n.data(), &r, &tag, &err);
  return err ? 0 : tag;
}
// a is the radius along m, and b the radius along the cross product of n and m, as the closed form
// in table() has it.
int ellipse(vec3 c, vec3 n, double a, vec3 m, double b) {
  int tag = 0, err = 0;
  CRELCU(c.data(), n.data(), &a, m.data(), &b, &tag, &err);
  return err ? 0 : tag;
}
// The point count is derived from P, so a wrong count can't be passed by accident. A caller that
// needs the error code itself passes err_out; the return value tells only success from failure.
int bcurve(int dim, int order, const std::vector<double>& P, const std::vector<double>& U,
           int* err_out = nullptr) {
  int tag = 0, err = 0, zero = 0, result = -1;
  int n = static_cast<int>(P.size()) / dim;
  CRBSPC(&dim, &order, &n, P.data(), U.data(), &zero, &result, &tag, &err);
  if (err_out) *err_out = err;
  return err ? 0 : tag;
}
int trimmed(int basis, double t0, double t1) {
  int tag = 0, err = 0;
  CRTRCU(&basis, &t0, &t1, &tag, &err);
  return err ? 0 : tag;
}

// In dim 4 each fourth value is a weight and keeps its value: scaling it too would cancel out in
// the division and leave the weights no longer matching the original curve. At s = 10 the point
// (1, 1, 0, kW) becomes (10, 10, 0, kW). Knots are not scaled, so parameters mean the same at both
// scales.
std::vector<double> scaled(std::vector<double> v, int dim, double s) {
  for (size_t i = 0; i < v.size(); ++i)
    if (dim != 4 || i % 4 != 3) v[i] *= s;
  return v;
}

// A cubic with an interior double knot, and a rational quadratic quarter circle.
const std::vector<double> kCubicP = {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1, 4, 1, 0, 5, 3, 2};
// Six points and order 4 need ten knots. The double knot at 0.4 leaves a cubic with a continuous
// first derivative there, but not a continuous second one.
const std::vector<double> kCubicU = {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1};
// The middle weight cos(45 degrees) is what makes the quadratic with corner point (1, 1, 0) an
// exact circular arc and not just a parabola near it.
const double kW = std::sqrt(0.5);
const std::vector<double> kQuarterP = {1, 0, 0, 1, 1, 1, 0, kW, 0, 1, 0, 1};
const std::vector<double> kQuarterU = {0, 0, 0, 1, 1, 1};

// The lambdas capture n by value because the returned functions outlive this call; a reference to
// the local would dangle.
std::vector<curve_case> table() {
  // Deliberately not of unit length, so the closed forms have to normalise it before they build
  // their axes.
  const vec3 n = {0.3, -0.2, 0.9};
  return {
      {"line", PSK_CURVE_LINE,
       [](double s) {
         // The direction has length 5s while the closed form steps along the unit direction, so
         // the two agree only if the length given here has no effect on the parameter.
         return line({1 * s, 2 * s, -1 * s}, {3 * s, 0, 4 * s});
       },
       [](double s, double t) {
         const vec3 d = unit({3, 0, 4});
         return vec3{s + t * d[0], 2 * s + t * d[1], -s + t * d[2]};
       },
       -2, 2},
      {"circle", PSK_CURVE_CIRCLE,
       [n](double s) {
         return circle({s, -s, 2 * s}, n, 0.75 * s);
       },
       [n](double s, double t) {
         const vec3 x = reference(n), y = cross(unit(n), x);
         vec3 p;
         for (int k = 0; k < 3; ++k)
           p[k] = vec3{s, -s, 2 * s}[k] + 0.75 * s * (std::cos(t) * x[k] + std::sin(t) * y[k]);
         return p;
       },
       0, 2 * kPi},
      {"ellipse", PSK_CURVE_ELLIPSE,
       [](double s) {
         // The normal has length 2 and the major direction length sqrt(2); the closed form uses
         // unit vectors for both, so neither length may leak into the radii.
         return ellipse({0, s, 0}, {0, 0, 2}, 2 * s, {1, 1, 0}, 0.5 * s);
       },
       [](double s, double t) {
         const vec3 x = unit({1, 1, 0}), y = cross({0, 0, 1}, x);
         vec3 p;
         for (int k = 0; k < 3; ++k)
           p[k] = vec3{0, s, 0}[k] + 2 * s * std::cos(t) * x[k] + 0.5 * s * std::sin(t) * y[k];
         return p;
       },
       0, 2 * kPi},
      {"cubic", PSK_CURVE_BSPLINE,
       [](double s) { return bcurve(3, 4, scaled(kCubicP, 3, s), kCubicU); },
       [](double s, double t) { return de_boor(3, 4, scaled(kCubicP, 3, s), kCubicU, t); }, 0, 1},
      {"rational", PSK_CURVE_BSPLINE,
       [](double s) { return bcurve(4, 3, scaled(kQuarterP, 4, s), kQuarterU); },
       [](double s, double t) { return de_boor(4, 3, scaled(kQuarterP, 4, s), kQuarterU, t); }, 0,
       1},
      {"trimmed circle", PSK_CURVE_TRIMMED,
       [n](double s) {
         // The interval runs from 5.0 to 7.5 and so passes the circle's seam at 2 pi, about 6.283.
         // Samples beyond the seam keep their larger parameter.
         return trimmed(circle({s, -s, 2 * s}, n, 0.75 * s), 5.0, 5.0 + 2.5);
       },
       [n](double s, double t) {
         const vec3 x = reference(n), y = cross(unit(n), x);
         vec3 p;
         for (int k = 0; k < 3; ++k)
           p[k] = vec3{s, -s, 2 * s}[k] + 0.75 * s * (std::cos(t) * x[k] + std::sin(t) * y[k]);
         return p;
       },
       5.0, 7.5},
      {"trimmed cubic", PSK_CURVE_TRIMMED,
       [](double s) { return trimmed(bcurve(3, 4, scaled(kCubicP, 3, s), kCubicU), 0.25, 0.7); },
       [](double s, double t) { return de_boor(3, 4, scaled(kCubicP, 3, s), kCubicU, t); }, 0.25,
       0.7},
  };
}

// One scale well below 1 and one above it, so that an absolute tolerance used where a relative one
// is needed shows up at one of them.
const double kScales[] = {1e-3, 10.0};

TEST_F(curves, evaluation_equals_the_closed_form_at_both_scales) {
  for (const curve_case& cc : table())
    for (double s : kScales) {
      SCOPED_TRACE(cc.name + " at " + std::to_string(s));
      int tag = cc.make(s);
      ASSERT_NE(tag, 0);
      const double ts = cc.type == PSK_CURVE_LINE ? s : 1.0;  // line parameters are lengths
      for (int i = 0; i <= 20; ++i) {
        // For a line at s = 10 this samples -20 to 20, at s = 1e-3 only -0.002 to 0.002, so the
        // sampled piece grows with the coordinates.
        const double t = (cc.t0 + (cc.t1 - cc.t0) * i / 20.0) * ts;
        double p[3];
        int err = 0;
        ENPOPC(&tag, &t, p, &err);
        ASSERT_EQ(err, 0);
        const vec3 want = cc.closed(s, t);
        // The bound has an absolute and a relative part: about 1e-13 at the small scale and
        // 1.1e-12 at s = 10, where rounding of the larger coordinates grows too.
        EXPECT_LT(dist({p[0], p[1], p[2]}, want), 1e-13 + 1e-13 * s) << "t " << t;
      }
    }
}

TEST_F(curves, intervals_follow_the_conventions) {
  struct {
    int tag;
    double t0, t1;
  } rows[] = {
      {line({0, 0, 0}, {0, 0, 5}), -PSK_UNBOUNDED_LENGTH, PSK_UNBOUNDED_LENGTH},
      {circle({0, 0, 0}, {0, 0, 1}, 1), 0, 2 * kPi},
      {bcurve(3, 4, kCubicP, {-1, -1, -1, -1, 0.5, 0.5, 3, 3, 3, 3}), -1, 3},
      {trimmed(circle({0, 0, 0}, {0, 0, 1}, 1), 5, 7), 5, 7},
  };
  // A B-curve's interval runs from knot order - 1 to knot n, here from U[3] = -1 to U[6] = 3. The
  // arc keeps 5 to 7 as given, although 7 is more than one turn.
  for (auto& r : rows) {
    ASSERT_NE(r.tag, 0);
    double t0 = 0, t1 = 0;
    int err = 0;
    ENCUPA(&r.tag, &t0, &t1, &err);
    EXPECT_EQ(err, 0);
    EXPECT_DOUBLE_EQ(t0, r.t0);
    EXPECT_DOUBLE_EQ(t1, r.t1);
  }
  // A line's parameter is the distance along its unit direction; a circle's starts at the
  // reference direction.
  int l = line({1, 1, 1}, {0, 0, 5}), c = circle({0, 0, 0}, {0, 0, 1}, 2), err = 0;
  double t = 3, p[3];
  ENPOPC(&l, &t, p, &err);
  // Start z = 1 plus 3 along the unit direction gives 4; a parameter in multiples of the given
  // direction would give 16.
  EXPECT_DOUBLE_EQ(p[2], 4.0);
  t = 0;
  ENPOPC(&c, &t, p, &err);
  EXPECT_DOUBLE_EQ(p[0], 2.0);  // normal along z: the least aligned axis is x
  EXPECT_DOUBLE_EQ(p[1], 0.0);
}

TEST_F(curves, projection_finds_the_parameter_of_points_on_and_off_the_curve) {
  for (const curve_case& cc : table())
    for (double s : kScales) {
      SCOPED_TRACE(cc.name + " at " + std::to_string(s));
      int tag = cc.make(s);
      ASSERT_NE(tag, 0);
      const double ts = cc.type == PSK_CURVE_LINE ? s : 1.0;
      // Samples only inside the range. At the seam of a closed curve both 0 and 2 pi name the same
      // point, so the parameter there would not be unique.
      for (int i = 1; i < 8; ++i) {
        const double t = (cc.t0 + (cc.t1 - cc.t0) * i / 8.0) * ts;
        const vec3 on = cc.closed(s, t);
        double tp = 0, err_t = 0;
        int err = 0;
        ENPAPC(&tag, on.data(), &tp, &err);
        ASSERT_EQ(err, 0);
        err_t = std::fabs(tp - t);
        // std::remainder brings the difference into -pi to pi, so an answer one whole turn away
        // also passes. A trimmed circle is not folded: its parameter has to come back within its
        // own interval, even past 2 pi.
        if (cc.type == PSK_CURVE_CIRCLE || cc.type == PSK_CURVE_ELLIPSE)
          err_t = std::fabs(std::remainder(tp - t, 2 * kPi));
        EXPECT_LT(err_t, 1e-9 * ts) << "t " << t;
        // A point off the curve is refused by ENPAPC; CLPTEN gives its foot and distance.
        const vec3 off = {on[0], on[1], on[2] + 0.01 * s};
        ENPAPC(&tag, off.data(), &tp, &err);
        EXPECT_EQ(err, PSK_ERR_NOT_ON_CURVE);
        double d = 0, foot[3], params[2];
        int nearest = 0, option = 0;
        CLPTEN(off.data(), &tag, &option, &d, foot, params, &nearest, &err);
        ASSERT_EQ(err, 0);
        // The unshifted point is on the curve, so the nearest distance can't exceed the shift; the
        // small factor allows for rounding.
        EXPECT_LE(d, 0.01 * s * (1 + 1e-12));
        EXPECT_EQ(nearest, 1);
        // The three outputs have to agree with each other: evaluating at the returned parameter
        // gives the foot, and the foot lies at the returned distance.
        double q[3];
        ENPOPC(&tag, &params[0], q, &err);
        EXPECT_LT(dist({q[0], q[1], q[2]}, {foot[0], foot[1], foot[2]}), 1e-12 * (1 + s));
        EXPECT_NEAR(dist(off, {foot[0], foot[1], foot[2]}), d, 1e-12 * (1 + s));
      }
    }
}

TEST_F(curves, closest_point_over_a_list_names_the_nearest_item) {
  int c = circle({0, 0, 0}, {0, 0, 1}, 1), p = 0, err = 0;
  double x = 5, y = 0, z = 0;
  CRCAPO(&x, &y, &z, &p, &err);
  ASSERT_EQ(err, 0);
  // Items are addressed from 1, so first = 1 fills the list from its start, with the circle as
  // item 1 and the point as item 2.
  int type = PSK_LIST_TAG, list = 0, first = 1, n = 2, items[2] = {c, p};
  CRLIST(&type, &list, &err);
  PTTGLI(&list, &first, &n, items, &err);
  // The point (5, 0, 0) is sqrt(1 + 0.25), about 1.118, away; the circle is sqrt(16.25) - 1, about
  // 3.03, away. Item 2 is therefore the nearest.
  const double q[3] = {4, 0.5, 0};
  double d = 0, foot[3], params[2];
  int nearest = 0, option = 0;
  CLPTEN(q, &list, &option, &d, foot, params, &nearest, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(nearest, 2);
  EXPECT_DOUBLE_EQ(foot[0], 5.0);
  EXPECT_NEAR(d, std::sqrt(1.25), 1e-15);
  // The same call with another option is refused, so the result above depends on option 0.
  option = 1;
  CLPTEN(q, &list, &option, &d, foot, params, &nearest, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  // Beyond the ends of an arc (across its seam) the nearer end is the nearest point.
  option = 0;
  const int arc = trimmed(circle({0, 0, 0}, {0, 0, 1}, 1), 5.5, 5.5 + kPi / 2);
  // The arc runs from 5.5 to about 7.07. The angle 7.37 lies 0.3 past its end and 5.4 lies 0.1
  // before its start, so each snaps to that end. 6.5 is inside and has to come back as 6.5, not as
  // 6.5 - 2 pi.
  struct {
    double angle, want;
  } rows[] = {{5.5 + kPi / 2 + 0.3, 5.5 + kPi / 2}, {5.4, 5.5}, {5.5 + 1.0, 5.5 + 1.0}};
  for (auto r : rows) {
    // Radius 2 and height 0.5 put the point off the circle without changing the angle at which the
    // circle is nearest.
    const double pt[3] = {2 * std::cos(r.angle), 2 * std::sin(r.angle), 0.5};
    CLPTEN(pt, &arc, &option, &d, foot, params, &nearest, &err);
    ASSERT_EQ(err, 0);
    EXPECT_NEAR(params[0], r.want, 1e-14) << r.angle;
  }
}

TEST_F(curves, bcurve_definitions_are_checked) {
  // A cubic with a knot of multiplicity 3 (= degree) at 0.5: the curve passes through P3.
  auto knotted = [](vec3 p4) {
    std::vector<double> P = {0, 0,     0,     1,     0, 0, 2, 0, 0, 3, 0,
                             0, p4[0], p4[1], p4[2], 5, 1, 0, 6, 1, 0};
    return P;
  };
  const std::vector<double> U3 = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
  // A row with want = 0 must be accepted. The straight polyline has segments of length 1 and 2
  // over equal knot spans: its speed jumps but its direction does not, which is enough to pass.
  struct {
    const char* what;
    int dim, order;
    std::vector<double> P, U;
    int want;
  } rows[] = {
      {"straight knot of multiplicity degree", 3, 4, knotted({4, 0, 0}), U3, 0},
      {"bend at it", 3, 4, knotted({4, 0.1, 0}), U3, PSK_ERR_DISCONTINUOUS_CURVE},
      {"cusp at it", 3, 4, knotted({2.5, 0, 0}), U3, PSK_ERR_DISCONTINUOUS_CURVE},
      {"polyline bend",
       3,
       2,
       {0, 0, 0, 1, 0, 0, 1, 1, 0},
       {0, 0, 1, 2, 2},
       PSK_ERR_DISCONTINUOUS_CURVE},
      {"straight polyline", 3, 2, {0, 0, 0, 1, 0, 0, 3, 0, 0}, {0, 0, 1, 2, 2}, 0},
      {"dimension 2", 2, 2, {0, 0, 1, 0}, {0, 0, 1, 1}, PSK_ERR_BAD_TOKEN},
      {"order 1", 3, 1, {0, 0, 0, 1, 0, 0}, {0, 1, 2}, PSK_ERR_ORDER_LT_2},
      {"fewer points than order",
       3,
       3,
       {0, 0, 0, 1, 0, 0},
       {0, 0, 0, 1, 1},
       PSK_ERR_INSUFFICIENT_POINTS},
      {"decreasing knots", 3, 2, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 1, 0.5, 2}, PSK_ERR_BAD_KNOTS},
      {"empty range", 3, 2, {0, 0, 0, 1, 0, 0}, {1, 1, 1, 1}, PSK_ERR_BAD_KNOTS},
      {"knot above order",
       3,
       2,
       {0, 0, 0, 1, 0, 0, 2, 0, 0},
       {0, 0, 0, 2, 2},
       PSK_ERR_REPEATED_KNOTS},
      {"zero weight", 4, 2, {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 1, 1}, PSK_ERR_BAD_VALUE},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    int err = -1;
    int tag = bcurve(r.dim, r.order, r.P, r.U, &err);
    EXPECT_EQ(err, r.want);
    // bcurve() already returns 0 on an error, so what this adds is that an accepted curve has a
    // non-zero tag.
    EXPECT_EQ(tag != 0, r.want == 0);
  }
  // Nothing is made by a refused call.
  const std::string dump = psk_dump();
  int err = 0;
  bcurve(3, 4, knotted({4, 0.1, 0}), U3, &err);
  EXPECT_EQ(psk_dump(), dump);
}

TEST_F(curves, other_definitions_are_checked) {
  int tag = 0, err = 0;
  const double zero3[3] = {0, 0, 0}, z[3] = {0, 0, 1};
  CRLICU(zero3, zero3, &tag, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  double r = 0;
  CRCICU(zero3, z, &r, &tag, &err);
  EXPECT_EQ(err, PSK_ERR_RADIUS_ZERO);
  // The radius is made valid again so that the zero normal is the only thing wrong in the next
  // call.
  r = 1;
  CRCICU(zero3, zero3, &r, &tag, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  double a = 2, b = 1;
  CRELCU(zero3, z, &a, z, &b, &tag, &err);  // major direction along the normal
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  // tag started at 0 and went through four refused calls, so this also shows that none of them
  // wrote a tag.
  EXPECT_EQ(tag, 0);
  // Trimming: empty, beyond a bounded curve, more than a turn, a trimmed curve beyond its
  // interval; a trimmed curve inside it is trimmed again on its basis.
  int c = circle({0, 0, 0}, {0, 0, 1}, 1);
  int cubic = bcurve(3, 4, kCubicP, kCubicU);
  // The turn limit is 2 pi, so 0 to 7 is too long, while -1 to 1 is fine on a circle although it
  // starts below 0. On the cubic, -0.5 lies outside its interval 0 to 1, and 1.5 lies outside the
  // trimmed curve although the circle goes on.
  struct {
    int basis;
    double t0, t1;
    int want;
  } rows[] = {{c, 1, 1, PSK_ERR_FAILED_TO_TRIM},
              {cubic, -0.5, 0.5, PSK_ERR_FAILED_TO_TRIM},
              {c, 0, 7, PSK_ERR_FAILED_TO_TRIM},
              {trimmed(c, 0, 1), 0.5, 1.5, PSK_ERR_FAILED_TO_TRIM},
              {trimmed(c, 0, 1), 0.2, 0.5, 0},
              {c, -1, 1, 0}};
  for (auto& row : rows) {
    CRTRCU(&row.basis, &row.t0, &row.t1, &tag, &err);
    EXPECT_EQ(err, row.want) << row.t0 << " " << row.t1;
    // A refused row has made no curve, so there is nothing to read back.
    if (err != 0) continue;
    int basis = 0;
    double ends[6], params[2];
    OUTRCU(&tag, &basis, ends, params, &err);
    // This holds for the row trimmed from a trimmed curve too: the basis is the circle itself, so
    // trims do not nest.
    EXPECT_EQ(basis, c);
    // Exact equality: the start -1 comes back as -1 and is not moved by a turn to 2 pi - 1.
    EXPECT_EQ(params[0], row.t0);
    EXPECT_EQ(params[1], row.t1);
  }
  // A point is not a curve.
  double x = 0;
  int p = 0;
  CRCAPO(&x, &x, &x, &p, &err);
  double t0 = 0, t1 = 1;
  CRTRCU(&p, &t0, &t1, &tag, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  ENCUPA(&p, &t0, &t1, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
}

TEST_F(curves, curve_between_points_runs_along_the_curve) {
  // An arc across the circle's seam: from the point at 300 degrees round to 60 degrees.
  const double r = 2;
  int c = circle({1, 1, 1}, {0, 0, 1}, r);
  // 300 degrees is about 5.236 and 60 degrees about 1.047. For the arc to run forward its end
  // parameter has to be 1.047 + 2 pi, about 7.330.
  const double a0 = 300 * kPi / 180, a1 = 60 * kPi / 180;
  double pts[6] = {1 + r * std::cos(a0), 1 + r * std::sin(a0), 1,
                   1 + r * std::cos(a1), 1 + r * std::sin(a1), 1};
  int count = 2, arc = 0, err = 0;
  CRCUPC(&c, pts, &count, &arc, &err);
  ASSERT_EQ(err, 0);
  double t0 = 0, t1 = 0;
  ENCUPA(&arc, &t0, &t1, &err);
  EXPECT_NEAR(t0, a0, 1e-14);
  EXPECT_NEAR(t1, a1 + 2 * kPi, 1e-14);
  // On a line the points must run along it; off the curve is refused.
  int l = line({0, 0, 0}, {1, 0, 0});
  // The points have parameters 2 and 1, so going from first to second would run against the line.
  double back[6] = {2, 0, 0, 1, 0, 0};
  CRCUPC(&l, back, &count, &arc, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_END_POINTS);
  // The first point is 1e-6 away from the line; the second is on it.
  double off[6] = {0, 1e-6, 0, 1, 0, 0};
  CRCUPC(&l, off, &count, &arc, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_END_POINTS);
  // The end points are still bad, yet the expected error is the one for the count, so the count is
  // checked before the points.
  count = 3;
  CRCUPC(&l, off, &count, &arc, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(curves, points_read_back_bit_for_bit) {
  for (double s : kScales) {
    // None of these values has a finite binary expansion, so a detour through text or another unit
    // would be likely to change the last bits.
    const double x = 0.1 * s, y = -1.0 / 3.0 * s, z = std::sqrt(2.0) * s;
    int p = 0, q = 0, err = 0;
    CRCAPO(&x, &y, &z, &p, &err);
    ASSERT_EQ(err, 0);
    PK_POINT_sf sf;
    // The coordinates are permuted, so the two points differ and a mix-up of order or of the two
    // creation routes can't pass unseen.
    sf.position[0] = z;
    sf.position[1] = x;
    sf.position[2] = y;
    ASSERT_EQ(PK_POINT_create(&sf, &q), 0);
    double c[3];
    OUTPOI(&p, c, &err);
    const double want[3] = {x, y, z};
    EXPECT_EQ(std::memcmp(c, want, sizeof c), 0);
    OUTPOI(&q, c, &err);
    EXPECT_EQ(std::memcmp(c, sf.position, sizeof c), 0);
  }
}

// Asks for the length first, then copies from item 1. An empty list returns an empty vector
// without asking for zero items.
std::vector<double> reals_of(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<double> v(static_cast<size_t>(n));
  if (n) GTRLLI(&list, &first, &n, v.data(), &err);
  return v;
}
std::vector<int> ints_of(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<int> v(static_cast<size_t>(n));
  if (n) GTINLI(&list, &first, &n, v.data(), &err);
  return v;
}
// Compares bytes, so unlike == it tells 0.0 from -0.0. n counts doubles, and both arrays must hold
// at least that many.
bool same_bits(const double* a, const double* b, size_t n) {
  return std::memcmp(a, b, n * sizeof(double)) == 0;
}

// The meaning of the fields depends on the type. For a circle a is the normal, b the reference
// direction and v1 the radius; for an ellipse a and b are the major and minor directions and v1,
// v2 the radii; for a trimmed curve a is the end point and v1, v2 the interval.
struct outcur {
  int type = 0;
  double p[3], a[3], b[3], v1 = 0, v2 = 0;
};
// Uses EXPECT and not ASSERT because a fatal gtest assertion needs a function that returns void.
outcur read_curve(int tag) {
  outcur o;
  int err = 0;
  OUTCUR(&tag, &o.type, o.p, o.a, o.b, &o.v1, &o.v2, &err);
  EXPECT_EQ(err, 0);
  return o;
}

TEST_F(curves, read_out_equals_the_definition_bit_for_bit) {
  for (double s : kScales) {
    SCOPED_TRACE(s);
    const vec3 P = {0.1 * s, -s / 3, std::sqrt(2.0) * s};
    // A direction that is unit only to rounding must come back with its exact bits; dividing by
    // its length again could alter the last one.
    const vec3 d = unit({1, 2, -2});  // unit to rounding
    const vec3 n = unit({0.3, -0.2, 0.9});
    outcur o = read_curve(line(P, d));
    EXPECT_EQ(o.type, PSK_CURVE_LINE);
    EXPECT_TRUE(same_bits(o.p, P.data(), 3));
    EXPECT_TRUE(same_bits(o.a, d.data(), 3));
    const double r = 0.7 * s;
    o = read_curve(circle(P, n, r));
    EXPECT_EQ(o.type, PSK_CURVE_CIRCLE);
    EXPECT_TRUE(same_bits(o.p, P.data(), 3));
    EXPECT_TRUE(same_bits(o.a, n.data(), 3));
    EXPECT_TRUE(same_bits(&o.v1, &r, 1));
    const vec3 x = reference(n);
    EXPECT_LT(dist({o.b[0], o.b[1], o.b[2]}, x), 1e-15);  // the reference direction
    const double a = 1.25 * s, b = 0.5 * s;
    // The cross product with n makes m perpendicular to the normal, as the major direction has to
    // be.
    const vec3 m = unit(cross(n, {1, 0, 0}));
    o = read_curve(ellipse(P, n, a, m, b));
    EXPECT_EQ(o.type, PSK_CURVE_ELLIPSE);
    EXPECT_TRUE(same_bits(o.p, P.data(), 3));
    EXPECT_TRUE(same_bits(&o.v1, &a, 1));
    EXPECT_TRUE(same_bits(&o.v2, &b, 1));
    EXPECT_LT(dist({o.a[0], o.a[1], o.a[2]}, m), 1e-15);
    EXPECT_LT(dist({o.b[0], o.b[1], o.b[2]}, cross(n, m)), 1e-15);
    // B-curves: the lists hold what was given.
    for (auto [dim, order, Pc, U] : {std::tuple{3, 4, scaled(kCubicP, 3, s), kCubicU},
                                     std::tuple{4, 3, scaled(kQuarterP, 4, s), kQuarterU}}) {
      const int bc = bcurve(dim, order, Pc, U);
      int odim = 0, oorder = 0, on = 0, pts = 0, kn = 0, props = 0, err = 0;
      OUBSPC(&bc, &odim, &oorder, &on, &pts, &kn, &props, &err);
      ASSERT_EQ(err, 0);
      EXPECT_EQ(odim, dim);
      EXPECT_EQ(oorder, order);
      EXPECT_EQ(on, static_cast<int>(Pc.size()) / dim);
      const std::vector<double> rp = reals_of(pts), rk = reals_of(kn);
      // The sizes are asserted first, since the byte comparison below would otherwise read past
      // the shorter vector.
      ASSERT_EQ(rp.size(), Pc.size());
      ASSERT_EQ(rk.size(), U.size());
      EXPECT_TRUE(same_bits(rp.data(), Pc.data(), Pc.size()));
      EXPECT_TRUE(same_bits(rk.data(), U.data(), U.size()));
      EXPECT_TRUE(ints_of(props).empty());
      EXPECT_EQ(read_curve(bc).type, PSK_CURVE_BSPLINE);
    }
    // A trimmed curve: its basis and interval; OUTCUR gives its ends and interval.
    const int c = circle(P, n, r);
    const double t0 = 0.1 / 3, t1 = 2.0 / 3;
    const int tc = trimmed(c, t0, t1);
    int basis = 0, err = 0;
    double ends[6], params[2];
    OUTRCU(&tc, &basis, ends, params, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(basis, c);
    EXPECT_TRUE(same_bits(&params[0], &t0, 1));
    EXPECT_TRUE(same_bits(&params[1], &t1, 1));
    o = read_curve(tc);
    EXPECT_EQ(o.type, PSK_CURVE_TRIMMED);
    EXPECT_TRUE(same_bits(&o.v1, &t0, 1));
    EXPECT_TRUE(same_bits(&o.v2, &t1, 1));
    // The trimmed curve's end has to equal the basis evaluated at t1 to the last bit, so read-out
    // and evaluation must give identical results.
    double q[3];
    ENPOPC(&c, &t1, q, &err);
    EXPECT_TRUE(same_bits(o.a, q, 3));
  }
  // Directions not of unit length come back unit.
  outcur o = read_curve(line({0, 0, 0}, {0, 0, 5}));
  EXPECT_EQ(o.a[2], 1.0);
  o = read_curve(circle({0, 0, 0}, {0, 3, 0}, 1));
  EXPECT_EQ(o.a[1], 1.0);
}

TEST_F(curves, sp_curves_read_back_and_lie_on_their_surface) {
  int plane = 0, err = 0;
  const double o[3] = {1, 2, 3}, nz[3] = {0.2, 0.1, 1};
  CRPLSU(o, nz, &plane, &err);
  ASSERT_EQ(err, 0);
  // In dimension 2 the control points are (u, v); in dimension 3 they are (u, v, weight). Both
  // cases have four points.
  for (auto [dim, P] :
       {std::pair{2, std::vector<double>{0, 0, 0.5, 1, 1, 0.5, 2, 2}},
        std::pair{3, std::vector<double>{0, 0, 1, 0.5, 1, 2, 1, 0.5, 1, 2, 2, 1}}}) {
    const std::vector<double> U = {0, 0, 0, 0.5, 1, 1, 1};
    int order = 3, n = 4, zero = 0, one = 1, sp = 0;
    CRSPCU(&plane, &dim, &order, &n, P.data(), U.data(), &zero, &one, &sp, &err);
    ASSERT_EQ(err, 0);
    int surf = 0, odim = 0, oorder = 0, on = 0, pts = 0, kn = 0;
    OUSPCU(&sp, &surf, &odim, &oorder, &on, &pts, &kn, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(surf, plane);
    EXPECT_EQ(odim, dim);
    EXPECT_EQ(on, 4);
    const std::vector<double> rp = reals_of(pts), rk = reals_of(kn);
    // The size test comes first, so && keeps the byte comparison from running on vectors of
    // different length.
    EXPECT_TRUE(rp.size() == P.size() && same_bits(rp.data(), P.data(), P.size()));
    EXPECT_TRUE(rk.size() == U.size() && same_bits(rk.data(), U.data(), U.size()));
    EXPECT_EQ(read_curve(sp).type, PSK_CURVE_SP);
    // Points: the surface at the uv curve's point (Euclidean uv of the rational form).
    std::vector<double> P3;
    // Repacks the points into the layout de_boor() expects, with z = 0 in between: (0.5, 1) with
    // weight 2 becomes (0.5, 1, 0, 2).
    for (int i = 0; i < 4; ++i) {
      P3.push_back(P[static_cast<size_t>(dim * i)]);
      P3.push_back(P[static_cast<size_t>(dim * i + 1)]);
      P3.push_back(0);
      if (dim == 3) P3.push_back(P[static_cast<size_t>(dim * i + 2)]);
    }
    for (int i = 0; i <= 10; ++i) {
      const double t = i / 10.0;
      const vec3 uv = de_boor(dim == 3 ? 4 : 3, order, P3, U, t);
      double q[3], s[3], nrm[3];
      ENPOPC(&sp, &t, q, &err);
      ASSERT_EQ(err, 0);
      const double uv2[2] = {uv[0], uv[1]};
      // The plane evaluated at the uv point gives the expected position, so the test does not
      // depend on how the plane chooses its axes.
      ENPOPS(&plane, uv2, s, nrm, &err);
      EXPECT_LT(dist({q[0], q[1], q[2]}, {s[0], s[1], s[2]}), 1e-14);
    }
  }
  // Despite its name, one starts at 0 here; the other arguments are valid, so that value alone
  // causes the refusal.
  int sp = 0, dim = 2, order = 2, n = 2, zero = 0, one = 0;
  const double P[4] = {0, 0, 1, 1}, U[4] = {0, 0, 1, 1};
  CRSPCU(&plane, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
  // Made valid again, so that the next call fails only because a circle is passed as the surface.
  one = 1;
  int c = circle({0, 0, 0}, {0, 0, 1}, 1);
  CRSPCU(&c, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
}

TEST_F(curves, a_periodic_bcurve_reads_back_in_the_wrapped_form) {
  // A uniform periodic cubic: its last three points repeat its first three.
  std::vector<double> P = {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, -1, 0, 1, 0, 0, 0, 1, 0, -1, 0, 0};
  std::vector<double> U;
  // Seven points and order 4 need eleven knots: -3, -2, and so on up to 7, giving the interval 0
  // to 4.
  for (int i = 0; i < 11; ++i) U.push_back(i - 3.0);
  const int bc = bcurve(3, 4, P, U);
  ASSERT_NE(bc, 0);
  // The curve is made as a plain B-curve; this call marks it as periodic, which changes how OUBSPC
  // reports it.
  ASSERT_EQ(psk_force_type(bc, PSK_BCURVE_PERIODIC), 0);
  int dim = 0, order = 0, n = 0, pts = 0, kn = 0, props = 0, err = 0;
  OUBSPC(&bc, &dim, &order, &n, &pts, &kn, &props, &err);
  ASSERT_EQ(err, 0);
  // The three repeated points are dropped, which leaves 7 - 3 = 4.
  EXPECT_EQ(n, 4);
  EXPECT_EQ(ints_of(props), std::vector<int>{PSK_BCURVE_PERIODIC});
  // Unwrapping as a reader does gives the curve back.
  std::vector<double> rp = reals_of(pts), rk = reals_of(kn);
  ASSERT_EQ(rk.size(), 5u);
  // Nine reals are the first three points, put back at the end.
  for (int i = 0; i < 9; ++i) rp.push_back(rp[static_cast<size_t>(i)]);
  const double per = rk.back() - rk.front();
  std::vector<double> full;
  // The wrapped knots are 0 to 4 with period 4. Knots 1, 2, 3 less the period give -3, -2, -1 in
  // front; plus the period they give 5, 6, 7 behind. Small integers are exact in doubles, so the
  // comparison below can be exact.
  for (int i = 0; i < 3; ++i) full.push_back(rk[static_cast<size_t>(1 + i)] - per);
  full.insert(full.end(), rk.begin(), rk.end());
  for (int i = 0; i < 3; ++i) full.push_back(rk[static_cast<size_t>(1 + i)] + per);
  EXPECT_EQ(rp, P);
  EXPECT_EQ(full, U);
  EXPECT_EQ(read_curve(bc).type, PSK_CURVE_BSPLINE);
}

// Distance from the B-curve of OUBSCU/OUBSED to the curve, at dense samples; its ends.
void expect_exact_bcurve(int dim, int order, const std::vector<double>& Pc,
                         const std::vector<double>& U, int curve, vec3 start, vec3 end, double s) {
  int n = static_cast<int>(Pc.size()) / dim;
  // A failed ASSERT leaves only this helper; the calling test goes on to its next case.
  ASSERT_GE(n, order);
  ASSERT_EQ(U.size(), static_cast<size_t>(n + order));
  // The curve is defined from knot order - 1 to knot n; outside this range the basis functions no
  // longer sum to 1.
  const double a = U[static_cast<size_t>(order - 1)], b = U[static_cast<size_t>(n)];
  EXPECT_LT(dist(de_boor(dim, order, Pc, U, a), start), 1e-12 * (1 + s));
  EXPECT_LT(dist(de_boor(dim, order, Pc, U, b), end), 1e-12 * (1 + s));
  // The samples show that the B-curve stays on the curve, and the end checks above that it starts
  // and stops at the right places; neither alone would be enough.
  double worst = 0;
  for (int i = 0; i <= 400; ++i) {
    const vec3 q = de_boor(dim, order, Pc, U, a + (b - a) * i / 400);
    double d = 0, foot[3], params[2];
    int nearest = 0, option = 0, err = 0;
    CLPTEN(q.data(), &curve, &option, &d, foot, params, &nearest, &err);
    EXPECT_EQ(err, 0);
    worst = std::max(worst, d);
  }
  // Far tighter than the 1e-4 and 1e-6 tolerances the callers request, so a form that is merely
  // fitted to those would fail here.
  EXPECT_LT(worst, 1e-10);
}

TEST_F(curves, exact_bcurve_forms_lie_on_the_curve) {
  for (const curve_case& cc : table())
    for (double s : kScales) {
      SCOPED_TRACE(cc.name + " at " + std::to_string(s));
      const int tag = cc.make(s);
      double tol = 1e-4;
      int zero = 0, dim = 0, order = 0, n = 0, pts = 0, kn = 0, props = 0, err = 0;
      OUBSCU(&tag, &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
      ASSERT_EQ(err, 0);
      const std::vector<double> U = reals_of(kn);
      double t0 = 0, t1 = 0;
      ENCUPA(&tag, &t0, &t1, &err);
      // Compared exactly: the form keeps the curve's own parameter range and is not moved to 0 to
      // 1.
      EXPECT_EQ(U.front(), t0);  // the knots span the curve's interval
      EXPECT_EQ(U.back(), t1);
      vec3 p0, p1;
      ENPOPC(&tag, &t0, p0.data(), &err);
      ENPOPC(&tag, &t1, p1.data(), &err);
      expect_exact_bcurve(dim, order, reals_of(pts), U, tag, p0, p1, s);
    }
}

// An edge by hand between two vertices at the curve's points t0 and t1.
int edge_on(int curve, double t0, double t1, int* v0 = nullptr) {
  int err = 0;
  int verts[2];
  // A vertex's geom is a point, so each end gets a point evaluated on the curve first and a vertex
  // that refers to it.
  for (int k = 0; k < 2; ++k) {
    double q[3];
    const double t = k ? t1 : t0;
    ENPOPC(&curve, &t, q, &err);
    int p = 0;
    CRCAPO(&q[0], &q[1], &q[2], &p, &err);
    verts[k] = psk_new(PSK_CLASS_VERTEX);
    psk_modify(verts[k])->geom = p;
  }
  // The order of the two links gives the edge its direction. With t0 greater than t1 the edge runs
  // against its curve.
  const int e = psk_new(PSK_CLASS_EDGE);
  psk_entity* x = psk_modify(e);
  x->geom = curve;
  x->link[0] = verts[0];
  x->link[1] = verts[1];
  if (v0) *v0 = verts[0];
  return e;
}

TEST_F(curves, edges_read_out_between_their_vertices) {
  struct {
    const char* what;
    std::function<int(double)> curve;
    double t0, t1;  // vertex parameters, in the edge's direction (lines: times the scale)
    // Expected sense: 1 where the edge runs along increasing parameter, 0 where it runs against
    // it.
    int sense;
    bool length_param;
  } rows[] = {
      {"line along",
       [](double s) {
         return line({0, 0, 0}, {s, s, 0});
       },
       -0.5, 2.0, 1, true},
      {"line against",
       [](double s) {
         return line({0, s, 0}, {1, 1, 0});
       },
       2.0, -0.5, 0, true},
      {"arc across the seam",
       [](double s) {
         return circle({s, 0, 0}, {0, 0, 1}, 2 * s);
       },
       5.5, 1.0 + 2 * kPi, 1, false},
      {"cubic against", [](double s) { return bcurve(3, 4, scaled(kCubicP, 3, s), kCubicU); }, 0.8,
       0.3, 0, false},
      {"ellipse",
       [](double s) {
         return ellipse({0, 0, s}, {0, 1, 0}, 3 * s, {1, 0, 0}, s);
       },
       1.0, 4.0, 1, false},
  };
  for (auto& r : rows)
    for (double s : kScales) {
      SCOPED_TRACE(std::string(r.what) + " at " + std::to_string(s));
      const int curve = r.curve(s);
      // At s = 10 the row "line against" goes from 20 to -5; an arc's angles are the same at both
      // scales.
      const double t0 = r.length_param ? r.t0 * s : r.t0, t1 = r.length_param ? r.t1 * s : r.t1;
      const int e = edge_on(curve, t0, t1);
      vec3 a, b;
      int err = 0;
      ENPOPC(&curve, &t0, a.data(), &err);
      ENPOPC(&curve, &t1, b.data(), &err);
      double tol = 1e-6;
      int zero = 0, dim = 0, order = 0, n = 0, pts = 0, kn = 0, props = 0;
      OUBSED(&e, &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
      ASSERT_EQ(err, 0);
      // a and b are in the edge's order, so for an edge against its curve the B-curve has to come
      // back reversed.
      expect_exact_bcurve(dim, order, reals_of(pts), reals_of(kn), curve, a, b, s);
      int which = 1, cv = 0, type = 0, sense = -1;
      double ps[3], pe[3], ts = 0, te = 0;
      OUGEEF(&e, &which, &cv, &type, ps, &ts, pe, &te, &sense, &err);
      ASSERT_EQ(err, 0);
      EXPECT_EQ(cv, curve);
      EXPECT_EQ(sense, r.sense);
      // The parameters follow the edge as well, so ts is greater than te where the sense is 0.
      EXPECT_NEAR(ts, t0, 1e-9 * (1 + s));
      EXPECT_NEAR(te, t1, 1e-9 * (1 + s));
      EXPECT_LT(dist({ps[0], ps[1], ps[2]}, a), 1e-12 * (1 + s));
      EXPECT_LT(dist({pe[0], pe[1], pe[2]}, b), 1e-12 * (1 + s));
      // A fin against the edge runs from its end to its start.
      const int fin = psk_new(PSK_CLASS_FIN);
      // The fin refers to its edge through link[0] and has no curve of its own here, so the edge's
      // curve is the one reported.
      psk_modify(fin)->link[0] = e;
      psk_modify(fin)->sense = 0;
      OUGEEF(&fin, &which, &cv, &type, ps, &ts, pe, &te, &sense, &err);
      ASSERT_EQ(err, 0);
      // Two reversals cancel: a fin against an edge that itself runs against its curve follows the
      // curve, so an expected edge sense of 0 becomes 1.
      EXPECT_EQ(sense, 1 - r.sense);
      EXPECT_LT(dist({ps[0], ps[1], ps[2]}, b), 1e-12 * (1 + s));
      EXPECT_LT(dist({pe[0], pe[1], pe[2]}, a), 1e-12 * (1 + s));
    }
  // A fin with an SP-curve gives that curve, between the edge's vertices.
  {
    int plane = 0, err = 0;
    const double o[3] = {0, 0, 0}, nz[3] = {0, 0, 1};
    CRPLSU(o, nz, &plane, &err);
    const double P[4] = {0.25, 0.5, 2, 1.5}, U[4] = {0, 0, 1, 1};
    int sp = 0, dim = 2, order = 2, n = 2, zero = 0, one = 1;
    CRSPCU(&plane, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
    ASSERT_EQ(err, 0);
    const double t0 = 0, t1 = 1;
    // The SP-curve serves as the edge's curve only to place the vertices at its two ends.
    const int e = edge_on(sp, t0, t1);
    psk_modify(e)->geom = line({0, 0, 0}, {1, 0, 0});  // the edge's own curve is another
    const int fin = psk_new(PSK_CLASS_FIN);
    psk_modify(fin)->link[0] = e;
    psk_modify(fin)->geom = sp;
    int which = 1, cv = 0, type = 0, sense = -1;
    double ps[3], pe[3], ts = -1, te = -1;
    OUGEEF(&fin, &which, &cv, &type, ps, &ts, pe, &te, &sense, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(cv, sp);
    EXPECT_EQ(type, PSK_CURVE_SP);
    EXPECT_EQ(sense, 1);
    // The vertices lie at the ends of the SP-curve, so its full range 0 to 1 is expected; the
    // starting values of -1 can't pass by chance.
    EXPECT_NEAR(ts, 0.0, 1e-12);
    EXPECT_NEAR(te, 1.0, 1e-12);
  }
  // No curve: OUBSED 914 (the reader goes to the fins), OUGEEF 96.
  const int bare = psk_new(PSK_CLASS_EDGE);
  double tol = 1e-6, ps[3], pe[3], ts, te;
  int zero = 0, dim, order, n, pts, kn, props, err = 0, which = 1, cv, type, sense;
  OUBSED(&bare, &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
  EXPECT_EQ(err, PSK_ERR_OUBSED_NO_CURVE);
  OUGEEF(&bare, &which, &cv, &type, ps, &ts, pe, &te, &sense, &err);
  EXPECT_EQ(err, PSK_ERR_NO_CURVE);
  // The edge still has no curve, yet the error is now the one for the token, so which is checked
  // before the curve is looked up.
  which = 2;
  OUGEEF(&bare, &which, &cv, &type, ps, &ts, pe, &te, &sense, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(curves, forced_types_are_reported_and_sp_curves_are_approximated) {
  const int bc = bcurve(3, 4, kCubicP, kCubicU);
  // Only the reported type changes: the read-out below still takes its ends from the cubic's first
  // and last control points, (0, 0, 0) and (5, 3, 2).
  ASSERT_EQ(psk_force_type(bc, PSK_CURVE_INTERSECTION), 0);
  outcur o = read_curve(bc);
  EXPECT_EQ(o.type, PSK_CURVE_INTERSECTION);
  // Its definition points: the ends, which readers use for intersection curves.
  EXPECT_LT(dist({o.p[0], o.p[1], o.p[2]}, {0, 0, 0}), 1e-15);
  EXPECT_LT(dist({o.a[0], o.a[1], o.a[2]}, {5, 3, 2}), 1e-15);
  int plane = 0, err = 0;
  const double org[3] = {0, 0, 0}, nz[3] = {0, 0, 1};
  CRPLSU(org, nz, &plane, &err);
  const double P[4] = {0, 0, 1, 1}, U[4] = {0, 0, 1, 1};
  int sp = 0, dim = 2, order = 2, n = 2, zero = 0, one = 1;
  CRSPCU(&plane, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
  double tol = 1e-4;
  int pts, kn, props;
  OUBSCU(&sp, &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
  EXPECT_EQ(err, 0);  // fitted (the shapes tests sample it); no tolerance, no fit
  // The same call as above with a zero tolerance, so the refusal comes from the tolerance alone.
  tol = 0.0;
  OUBSCU(&sp, &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
  EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);
}

}  // namespace
