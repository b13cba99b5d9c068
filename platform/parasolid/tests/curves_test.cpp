// Points and curves: creation, refusals, evaluation and projection against closed forms,
// read-out of the definitions, and the exact B-curve forms.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct curves : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

using vec3 = std::array<double, 3>;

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
  int a = 0;
  for (int k = 1; k < 3; ++k)
    if (std::fabs(n[k]) < std::fabs(n[a])) a = k;
  vec3 e = {0, 0, 0};
  e[a] = 1;
  const double c = dot(e, n);
  return unit({e[0] - c * n[0], e[1] - c * n[1], e[2] - c * n[2]});
}

// Cox-de Boor evaluation of a B-curve (dim 3, or 4 = Euclidean point then weight).
vec3 de_boor(int dim, int order, const std::vector<double>& P, const std::vector<double>& U,
             double t) {
  const int n = static_cast<int>(P.size()) / dim, p = order - 1;
  std::function<double(int, int)> N = [&](int i, int k) -> double {
    if (k == 0) {
      if (t >= U[i] && t < U[i + 1]) return 1.0;
      // The last span is closed at the range end.
      if (t == U[n] && U[i] < U[i + 1] && U[i + 1] == U[n]) return 1.0;
      return 0.0;
    }
    double v = 0.0;
    if (U[i + k] > U[i]) v += (t - U[i]) / (U[i + k] - U[i]) * N(i, k - 1);
    if (U[i + k + 1] > U[i + 1]) v += (U[i + k + 1] - t) / (U[i + k + 1] - U[i + 1]) * N(i + 1, k - 1);
    return v;
  };
  double x[4] = {0, 0, 0, 0};
  for (int i = 0; i < n; ++i) {
    const double b = N(i, p);
    const double w = dim == 4 ? P[dim * i + 3] : 1.0;
    for (int k = 0; k < 3; ++k) x[k] += b * w * P[dim * i + k];
    x[3] += b * w;
  }
  return {x[0] / x[3], x[1] / x[3], x[2] / x[3]};
}

// One curve of the table: how to make it at scale s, and its closed form.
struct curve_case {
  std::string name;
  int type;
  std::function<int(double s)> make;  // tag, 0 on failure
  std::function<vec3(double s, double t)> closed;
  double t0, t1;                      // parameters to sample (in the curve's own units)
};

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
int ellipse(vec3 c, vec3 n, double a, vec3 m, double b) {
  int tag = 0, err = 0;
  CRELCU(c.data(), n.data(), &a, m.data(), &b, &tag, &err);
  return err ? 0 : tag;
}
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

std::vector<double> scaled(std::vector<double> v, int dim, double s) {
  for (size_t i = 0; i < v.size(); ++i)
    if (dim != 4 || i % 4 != 3) v[i] *= s;
  return v;
}

// A cubic with an interior double knot, and a rational quadratic quarter circle.
const std::vector<double> kCubicP = {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1, 4, 1, 0, 5, 3, 2};
const std::vector<double> kCubicU = {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1};
const double kW = std::sqrt(0.5);
const std::vector<double> kQuarterP = {1, 0, 0, 1, 1, 1, 0, kW, 0, 1, 0, 1};
const std::vector<double> kQuarterU = {0, 0, 0, 1, 1, 1};

std::vector<curve_case> table() {
  const vec3 n = {0.3, -0.2, 0.9};
  return {
      {"line", PSK_CURVE_LINE,
       [](double s) { return line({1 * s, 2 * s, -1 * s}, {3 * s, 0, 4 * s}); },
       [](double s, double t) {
         const vec3 d = unit({3, 0, 4});
         return vec3{s + t * d[0], 2 * s + t * d[1], -s + t * d[2]};
       },
       -2, 2},
      {"circle", PSK_CURVE_CIRCLE, [n](double s) { return circle({s, -s, 2 * s}, n, 0.75 * s); },
       [n](double s, double t) {
         const vec3 x = reference(n), y = cross(unit(n), x);
         vec3 p;
         for (int k = 0; k < 3; ++k)
           p[k] = vec3{s, -s, 2 * s}[k] + 0.75 * s * (std::cos(t) * x[k] + std::sin(t) * y[k]);
         return p;
       },
       0, 2 * kPi},
      {"ellipse", PSK_CURVE_ELLIPSE,
       [](double s) { return ellipse({0, s, 0}, {0, 0, 2}, 2 * s, {1, 1, 0}, 0.5 * s); },
       [](double s, double t) {
         const vec3 x = unit({1, 1, 0}), y = cross({0, 0, 1}, x);
         vec3 p;
         for (int k = 0; k < 3; ++k)
           p[k] = vec3{0, s, 0}[k] + 2 * s * std::cos(t) * x[k] + 0.5 * s * std::sin(t) * y[k];
         return p;
       },
       0, 2 * kPi},
      {"cubic", PSK_CURVE_BSPLINE, [](double s) { return bcurve(3, 4, scaled(kCubicP, 3, s), kCubicU); },
       [](double s, double t) { return de_boor(3, 4, scaled(kCubicP, 3, s), kCubicU, t); }, 0, 1},
      {"rational", PSK_CURVE_BSPLINE,
       [](double s) { return bcurve(4, 3, scaled(kQuarterP, 4, s), kQuarterU); },
       [](double s, double t) { return de_boor(4, 3, scaled(kQuarterP, 4, s), kQuarterU, t); }, 0, 1},
      {"trimmed circle", PSK_CURVE_TRIMMED,
       [n](double s) { return trimmed(circle({s, -s, 2 * s}, n, 0.75 * s), 5.0, 5.0 + 2.5); },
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
       [](double s, double t) { return de_boor(3, 4, scaled(kCubicP, 3, s), kCubicU, t); }, 0.25, 0.7},
  };
}

const double kScales[] = {1e-3, 10.0};

TEST_F(curves, evaluation_equals_the_closed_form_at_both_scales) {
  for (const curve_case& cc : table())
    for (double s : kScales) {
      SCOPED_TRACE(cc.name + " at " + std::to_string(s));
      int tag = cc.make(s);
      ASSERT_NE(tag, 0);
      const double ts = cc.type == PSK_CURVE_LINE ? s : 1.0;  // line parameters are lengths
      for (int i = 0; i <= 20; ++i) {
        const double t = (cc.t0 + (cc.t1 - cc.t0) * i / 20.0) * ts;
        double p[3];
        int err = 0;
        ENPOPC(&tag, &t, p, &err);
        ASSERT_EQ(err, 0);
        const vec3 want = cc.closed(s, t);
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
      for (int i = 1; i < 8; ++i) {
        const double t = (cc.t0 + (cc.t1 - cc.t0) * i / 8.0) * ts;
        const vec3 on = cc.closed(s, t);
        double tp = 0, err_t = 0;
        int err = 0;
        ENPAPC(&tag, on.data(), &tp, &err);
        ASSERT_EQ(err, 0);
        err_t = std::fabs(tp - t);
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
        EXPECT_LE(d, 0.01 * s * (1 + 1e-12));
        EXPECT_EQ(nearest, 1);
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
  int type = PSK_LIST_TAG, list = 0, first = 1, n = 2, items[2] = {c, p};
  CRLIST(&type, &list, &err);
  PTTGLI(&list, &first, &n, items, &err);
  const double q[3] = {4, 0.5, 0};
  double d = 0, foot[3], params[2];
  int nearest = 0, option = 0;
  CLPTEN(q, &list, &option, &d, foot, params, &nearest, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(nearest, 2);
  EXPECT_DOUBLE_EQ(foot[0], 5.0);
  EXPECT_NEAR(d, std::sqrt(1.25), 1e-15);
  option = 1;
  CLPTEN(q, &list, &option, &d, foot, params, &nearest, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(curves, bcurve_definitions_are_checked) {
  // A cubic with a knot of multiplicity 3 (= degree) at 0.5: the curve passes through P3.
  auto knotted = [](vec3 p4) {
    std::vector<double> P = {0, 0, 0, 1, 0, 0, 2, 0, 0, 3, 0, 0, p4[0], p4[1], p4[2], 5, 1, 0, 6, 1, 0};
    return P;
  };
  const std::vector<double> U3 = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
  struct {
    const char* what;
    int dim, order;
    std::vector<double> P, U;
    int want;
  } rows[] = {
      {"straight knot of multiplicity degree", 3, 4, knotted({4, 0, 0}), U3, 0},
      {"bend at it", 3, 4, knotted({4, 0.1, 0}), U3, PSK_ERR_DISCONTINUOUS_CURVE},
      {"cusp at it", 3, 4, knotted({2.5, 0, 0}), U3, PSK_ERR_DISCONTINUOUS_CURVE},
      {"polyline bend", 3, 2, {0, 0, 0, 1, 0, 0, 1, 1, 0}, {0, 0, 1, 2, 2}, PSK_ERR_DISCONTINUOUS_CURVE},
      {"straight polyline", 3, 2, {0, 0, 0, 1, 0, 0, 3, 0, 0}, {0, 0, 1, 2, 2}, 0},
      {"dimension 2", 2, 2, {0, 0, 1, 0}, {0, 0, 1, 1}, PSK_ERR_BAD_TOKEN},
      {"order 1", 3, 1, {0, 0, 0, 1, 0, 0}, {0, 1, 2}, PSK_ERR_ORDER_LT_2},
      {"fewer points than order", 3, 3, {0, 0, 0, 1, 0, 0}, {0, 0, 0, 1, 1}, PSK_ERR_INSUFFICIENT_POINTS},
      {"decreasing knots", 3, 2, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 1, 0.5, 2}, PSK_ERR_BAD_KNOTS},
      {"empty range", 3, 2, {0, 0, 0, 1, 0, 0}, {1, 1, 1, 1}, PSK_ERR_BAD_KNOTS},
      {"knot above order", 3, 2, {0, 0, 0, 1, 0, 0, 2, 0, 0}, {0, 0, 0, 2, 2}, PSK_ERR_REPEATED_KNOTS},
      {"zero weight", 4, 2, {0, 0, 0, 1, 1, 0, 0, 0}, {0, 0, 1, 1}, PSK_ERR_BAD_VALUE},
  };
  for (auto& r : rows) {
    SCOPED_TRACE(r.what);
    int err = -1;
    int tag = bcurve(r.dim, r.order, r.P, r.U, &err);
    EXPECT_EQ(err, r.want);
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
  r = 1;
  CRCICU(zero3, zero3, &r, &tag, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  double a = 2, b = 1;
  CRELCU(zero3, z, &a, z, &b, &tag, &err);  // major direction along the normal
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  EXPECT_EQ(tag, 0);
  // Trimming: empty, beyond a bounded curve, more than a turn, a trimmed curve again.
  int c = circle({0, 0, 0}, {0, 0, 1}, 1);
  int cubic = bcurve(3, 4, kCubicP, kCubicU);
  struct {
    int basis;
    double t0, t1;
    int want;
  } rows[] = {{c, 1, 1, PSK_ERR_FAILED_TO_TRIM},
              {cubic, -0.5, 0.5, PSK_ERR_FAILED_TO_TRIM},
              {c, 0, 7, PSK_ERR_FAILED_TO_TRIM},
              {trimmed(c, 0, 1), 0.2, 0.5, PSK_ERR_ALREADY_TRIMMED},
              {c, -1, 1, 0}};
  for (auto& row : rows) {
    CRTRCU(&row.basis, &row.t0, &row.t1, &tag, &err);
    EXPECT_EQ(err, row.want) << row.t0 << " " << row.t1;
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
  double back[6] = {2, 0, 0, 1, 0, 0};
  CRCUPC(&l, back, &count, &arc, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_END_POINTS);
  double off[6] = {0, 1e-6, 0, 1, 0, 0};
  CRCUPC(&l, off, &count, &arc, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_END_POINTS);
  count = 3;
  CRCUPC(&l, off, &count, &arc, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
}

TEST_F(curves, points_read_back_bit_for_bit) {
  for (double s : kScales) {
    const double x = 0.1 * s, y = -1.0 / 3.0 * s, z = std::sqrt(2.0) * s;
    int p = 0, q = 0, err = 0;
    CRCAPO(&x, &y, &z, &p, &err);
    ASSERT_EQ(err, 0);
    PK_POINT_sf sf;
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

}  // namespace
