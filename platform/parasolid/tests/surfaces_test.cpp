// Surfaces: read-out of the definitions, evaluation and normals against closed forms and
// geometry/'s evaluators, projection, boxes, refusals, and the exact B-surface forms.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gco/block.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/psurface.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/ps_fixtures.h"

namespace {

constexpr double kPi = 3.141592653589793;

struct surfaces : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

using vec3 = std::array<double, 3>;

vec3 add(vec3 a, vec3 b) { return {a[0] + b[0], a[1] + b[1], a[2] + b[2]}; }
vec3 sub(vec3 a, vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
vec3 mul(double s, vec3 a) { return {s * a[0], s * a[1], s * a[2]}; }
double dot(vec3 a, vec3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(vec3 a) { return std::sqrt(dot(a, a)); }
vec3 unit(vec3 a) { return mul(1.0 / norm(a), a); }
vec3 cross(vec3 a, vec3 b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
vec3 v3(const double* p) { return {p[0], p[1], p[2]}; }

// The documented reference direction: the world axis least aligned with n, made
// perpendicular to it.
vec3 reference(vec3 n) {
  int k = 0;
  for (int i = 1; i < 3; ++i)
    if (std::fabs(n[i]) < std::fabs(n[k])) k = i;
  vec3 e = {0, 0, 0};
  e[k] = 1.0;
  return unit(sub(e, mul(dot(e, n), n)));
}

// One surface of each kind: the creation call and the closed form of point and normal in
// the documented uv.
struct kind_case {
  const char* name;
  int type;
  std::function<int()> make;                                    // the tag, 0 on failure
  std::function<void(double, double, vec3*, vec3*)> closed;     // point, unit normal
  std::vector<double> expect_point, expect_dir, expect_values;  // OUTSUR, bit for bit
};

struct bsurface_def {
  int dim = 4, uorder = 4, vorder = 3, ncols = 5, nrows = 4;
  std::vector<double> points, uknots, vknots;
};

// A rational bicubic-by-quadratic net with an interior knot in each direction.
bsurface_def test_bsurface(double s) {
  bsurface_def b;
  for (int j = 0; j < b.nrows; ++j)
    for (int i = 0; i < b.ncols; ++i) {
      b.points.push_back(s * (i + 0.1 * j));
      b.points.push_back(s * (j + 0.05 * i * i));
      b.points.push_back(s * (0.3 * std::sin(i + 2.0 * j)));
      b.points.push_back(0.75 + 0.1 * ((i + j) % 3));
    }
  b.uknots = {0, 0, 0, 0, 0.4, 1, 1, 1, 1};
  b.vknots = {-1, -1, -1, 0.5, 2, 2, 2};
  return b;
}

int make_bsurface(const bsurface_def& b, int* err_out = nullptr) {
  int zero = 0, result = 7, tag = 0, err = 0;
  CRBSPS(&b.dim, &b.uorder, &b.vorder, &b.ncols, &b.nrows, b.points.data(), b.uknots.data(),
         b.vknots.data(), &zero, &result, &tag, &err);
  if (err_out) *err_out = err;
  return err ? 0 : tag;
}

// The B-surface as a GCO psurface in metres, for geometry/'s evaluator.
gco::psurface* bsurface_record(const bsurface_def& b) {
  std::vector<double> net;
  for (size_t i = 0; i < b.points.size() / b.dim; ++i) {
    for (int k = 0; k < 3; ++k) net.push_back(b.points[b.dim * i + k]);
    net.push_back(b.dim == 4 ? b.points[b.dim * i + 3] : 1.0);
  }
  const double zero[3] = {0, 0, 0};
  return create_psurface(802, b.uorder - 1, b.vorder - 1, b.ncols, b.nrows, net.data(), 0.0,
                         b.uknots.data() + 1, b.vknots.data() + 1, zero, 0, 0, b.dim == 4, 0, 0, 0,
                         0);
}

std::vector<kind_case> kind_cases(double s) {
  std::vector<kind_case> cases;
  {
    const vec3 P = {0.3 * s, -0.2 * s, 0.1 * s}, N = {1.0, -2.0, 2.0};
    const vec3 n = unit(N), X = reference(n), Y = cross(n, X);
    cases.push_back({"plane",
                     PSK_SURF_PLANE,
                     [=] {
                       int t = 0, e = 0;
                       CRPLSU(P.data(), N.data(), &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       *p = add(P, add(mul(u, X), mul(v, Y)));
                       *nn = n;
                     },
                     {P[0], P[1], P[2]},
                     {N[0], N[1], N[2]},
                     {0, 0}});
  }
  {
    const vec3 C = {s, 2 * s, -s}, A = {1.0, 2.0, 2.0};
    const double r = 0.7 * s;
    const vec3 a = unit(A), X = reference(a), Y = cross(a, X);
    cases.push_back({"cylinder",
                     PSK_SURF_CYLINDER,
                     [=] {
                       int t = 0, e = 0;
                       CRCYSU(C.data(), A.data(), &r, &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       const vec3 E = add(mul(std::cos(v), X), mul(std::sin(v), Y));
                       *p = add(C, add(mul(r, E), mul(u, a)));
                       *nn = E;
                     },
                     {C[0], C[1], C[2]},
                     {A[0], A[1], A[2]},
                     {r, 0}});
  }
  {
    const vec3 C = {-s, 0.5 * s, 0.25 * s}, A = {0.0, 0.0, -3.0};
    const double r = 0.4 * s, th = 0.3;
    const vec3 a = unit(A), X = reference(a), Y = cross(a, X);
    cases.push_back({"cone",
                     PSK_SURF_CONE,
                     [=] {
                       int t = 0, e = 0;
                       CRCOSU(C.data(), A.data(), &r, &th, &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       // The radius shrinks along the axis for a positive angle.
                       const vec3 E = add(mul(std::cos(v), X), mul(std::sin(v), Y));
                       *p = add(C, add(mul(r - u * std::sin(th), E), mul(u * std::cos(th), a)));
                       *nn = unit(add(mul(std::cos(th), E), mul(std::sin(th), a)));
                     },
                     {C[0], C[1], C[2]},
                     {A[0], A[1], A[2]},
                     {r, th}});
  }
  {
    const vec3 C = {0.1 * s, 0.2 * s, 0.3 * s};
    const double r = 1.3 * s;
    cases.push_back({"sphere",
                     PSK_SURF_SPHERE,
                     [=] {
                       int t = 0, e = 0;
                       CRSPSU(C.data(), &r, &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       *nn = {std::cos(u) * std::cos(v), std::cos(u) * std::sin(v), std::sin(u)};
                       *p = add(C, mul(r, *nn));
                     },
                     {C[0], C[1], C[2]},
                     {0, 0, 0},
                     {r, 0}});
  }
  // A torus about axis A through C; a negative major radius is the inner part of a
  // self-crossing torus.
  auto torus = [&](const char* name, vec3 C, vec3 A, double R, double r) {
    const vec3 a = unit(A), X = reference(a), Y = cross(a, X);
    cases.push_back({name,
                     PSK_SURF_TORUS,
                     [=] {
                       int t = 0, e = 0;
                       CRTOSU(C.data(), A.data(), &R, &r, &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       const vec3 E = add(mul(std::cos(v), X), mul(std::sin(v), Y));
                       *nn = add(mul(std::cos(u), E), mul(std::sin(u), a));
                       *p = add(C, add(mul(R, E), mul(r, *nn)));
                     },
                     {C[0], C[1], C[2]},
                     {A[0], A[1], A[2]},
                     {R, r}});
  };
  torus("torus", {2 * s, -s, 0.5 * s}, {0.0, 3.0, 4.0}, 1.5 * s, 0.4 * s);
  torus("lemon torus", {-s, 0.5 * s, s}, {1.0, 0.0, 1.0}, -0.3 * s, 0.5 * s);
  {
    // A circle moved along a slanted vector.
    const vec3 c = {0.2 * s, 0.1 * s, -0.3 * s}, n = {0.0, 0.0, 1.0}, V = {0.5 * s, 0.0, 2.0 * s};
    const double r = 0.6 * s;
    const vec3 X = reference(n), Y = cross(n, X), d = unit(V);
    cases.push_back({"swept",
                     PSK_SURF_SWEPT,
                     [=] {
                       int curve = 0, t = 0, e = 0;
                       CRCICU(c.data(), n.data(), &r, &curve, &e);
                       if (e) return 0;
                       CRSEPS(&curve, V.data(), &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       const vec3 E = add(mul(std::cos(u), X), mul(std::sin(u), Y));
                       const vec3 Eu = add(mul(-std::sin(u), X), mul(std::cos(u), Y));
                       *p = add(c, add(mul(r, E), mul(v, d)));
                       *nn = unit(cross(mul(r, Eu), d));
                     },
                     {0, 0, 0},
                     {V[0], V[1], V[2]},
                     {0, 0}});
  }
  {
    // A line skew to the axis, turned by 2.5 radians: part of a hyperboloid.
    const vec3 Q = {s, 0.5 * s, 0.0}, w = {0.0, 0.6, 0.8}, P0 = {0.1 * s, 0.2 * s, 0.0},
               D = {0.0, 0.0, 2.0};
    const double a = 2.5;
    const vec3 dz = unit(D);
    auto rot = [=](vec3 x, double t) {
      return add(add(mul(std::cos(t), x), mul(std::sin(t), cross(dz, x))),
                 mul(dot(dz, x) * (1 - std::cos(t)), dz));
    };
    cases.push_back({"spun",
                     PSK_SURF_SPUN,
                     [=] {
                       int curve = 0, t = 0, e = 0;
                       CRLICU(Q.data(), w.data(), &curve, &e);
                       if (e) return 0;
                       CRSIPS(&curve, P0.data(), D.data(), &a, &t, &e);
                       return e ? 0 : t;
                     },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       const vec3 x = sub(add(Q, mul(u, unit(w))), P0);
                       *p = add(P0, rot(x, v));
                       *nn = unit(cross(rot(unit(w), v), cross(dz, rot(x, v))));
                     },
                     {P0[0], P0[1], P0[2]},
                     {D[0], D[1], D[2]},
                     {a, 0}});
  }
  {
    const bsurface_def b = test_bsurface(s);
    cases.push_back({"bsurface",
                     PSK_SURF_BSPLINE,
                     [=] { return make_bsurface(b); },
                     [=](double u, double v, vec3* p, vec3* nn) {
                       gco::psurface* ps = bsurface_record(b);
                       double uv[2] = {u, v}, o[9];
                       ASSERT_EQ(eval_psurface_points_derivs(ps, 1, uv, o), 0);
                       free_psurface(&ps);
                       *p = v3(o);
                       *nn = unit(cross(v3(o + 3), v3(o + 6)));
                     },
                     {0, 0, 0},
                     {0, 0, 0},
                     {0, 0}});
  }
  return cases;
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Interior samples of a box, unbounded sides cut to a few model sizes.
std::vector<std::array<double, 2>> samples(const double range[4], double s) {
  std::vector<std::array<double, 2>> out;
  double b[4];
  for (int i = 0; i < 4; ++i)
    b[i] = std::fabs(range[i]) >= 1000.0 ? (range[i] > 0 ? 2 * s : -2 * s) : range[i];
  for (int i = 0; i <= 6; ++i)
    for (int j = 0; j <= 6; ++j)
      out.push_back({b[0] + (b[1] - b[0]) * (0.02 + 0.96 * i / 6.0),
                     b[2] + (b[3] - b[2]) * (0.02 + 0.96 * j / 6.0)});
  return out;
}

void check_kinds(double s, std::vector<double>* out) {
  for (const kind_case& k : kind_cases(s)) {
    SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(s));
    const int tag = k.make();
    ASSERT_NE(tag, 0);
    int type = 0, sense = -1, err = 0;
    double p[3], d[3], v1 = 0, v2 = 0;
    OUTSUR(&tag, &type, p, d, &v1, &v2, &sense, &err);
    ASSERT_EQ(err, 0);
    EXPECT_EQ(type, k.type);
    EXPECT_EQ(sense, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(same_bits(p[i], k.expect_point[i]));
      EXPECT_TRUE(same_bits(d[i], k.expect_dir[i]));
    }
    EXPECT_TRUE(same_bits(v1, k.expect_values[0]));
    EXPECT_TRUE(same_bits(v2, k.expect_values[1]));
    double range[4];
    ENSUPA(&tag, range, &err);
    ASSERT_EQ(err, 0);
    for (const auto& uv : samples(range, s)) {
      double q[3], n[3];
      ENPOPS(&tag, uv.data(), q, n, &err);
      ASSERT_EQ(err, 0);
      out->insert(out->end(), {q[0], q[1], q[2], n[0], n[1], n[2]});
      vec3 cp, cn;
      k.closed(uv[0], uv[1], &cp, &cn);
      EXPECT_LT(norm(sub(v3(q), cp)), 1e-13 * std::max(1.0, s) * 10) << uv[0] << " " << uv[1];
      EXPECT_LT(norm(sub(v3(n), cn)), 1e-12) << uv[0] << " " << uv[1];
      // Back to the parameters and the same point.
      double back[2], q2[3], n2[3];
      ENPAPS(&tag, q, back, &err);
      ASSERT_EQ(err, 0);
      ENPOPS(&tag, back, q2, n2, &err);
      EXPECT_LT(norm(sub(v3(q2), v3(q))), 1e-9 * s);
      EXPECT_GE(back[0], range[0]);
      EXPECT_LE(back[0], range[1]);
      EXPECT_GE(back[1], range[2]);
      EXPECT_LE(back[1], range[3]);
    }
  }
}

TEST_F(surfaces, read_out_is_the_definition_and_points_and_normals_the_closed_forms) {
  std::vector<double> first, second;
  check_kinds(1e-3, &first);
  check_kinds(10.0, &first);
  // A second session repeats every answer bit for bit.
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  check_kinds(1e-3, &second);
  check_kinds(10.0, &second);
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(std::memcmp(first.data(), second.data(), 8 * first.size()), 0);
}

TEST_F(surfaces, boxes_per_kind) {
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, r = 0.5, th = 0.25, R = 2.0;
  struct row {
    std::function<int()> make;
    double box[4];
  } rows[] = {
      {[&] {
         int t = 0, e = 0;
         CRPLSU(P, Z, &t, &e);
         return t;
       },
       {-1000, 1000, -1000, 1000}},
      {[&] {
         int t = 0, e = 0;
         CRCYSU(P, Z, &r, &t, &e);
         return t;
       },
       {-1000, 1000, 0, 2 * kPi}},
      // The apex lies at slant r / sin(angle) along the axis.
      {[&] {
         int t = 0, e = 0;
         CRCOSU(P, Z, &r, &th, &t, &e);
         return t;
       },
       {-1000, r / std::sin(th), 0, 2 * kPi}},
      {[&] {
         int t = 0, e = 0;
         double m = -th;
         CRCOSU(P, Z, &r, &m, &t, &e);
         return t;
       },
       {-r / std::sin(th), 1000, 0, 2 * kPi}},
      {[&] {
         int t = 0, e = 0;
         CRSPSU(P, &r, &t, &e);
         return t;
       },
       {-kPi / 2, kPi / 2, 0, 2 * kPi}},
      {[&] {
         int t = 0, e = 0;
         CRTOSU(P, Z, &R, &r, &t, &e);
         return t;
       },
       {0, 2 * kPi, 0, 2 * kPi}},
      {[&] { return make_bsurface(test_bsurface(1.0)); }, {0, 1, -1, 2}},
  };
  for (auto& row : rows) {
    int tag = row.make(), err = 0;
    ASSERT_NE(tag, 0);
    double range[4];
    ENSUPA(&tag, range, &err);
    ASSERT_EQ(err, 0);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(range[i], row.box[i], 1e-15 * std::fabs(row.box[i]));
    PK_UVBOX_t box;
    ASSERT_EQ(PK_SURF_ask_uvbox(tag, &box), 0);
    EXPECT_EQ(box.param[0], range[0]);
    EXPECT_EQ(box.param[1], range[2]);
    EXPECT_EQ(box.param[2], range[1]);
    EXPECT_EQ(box.param[3], range[3]);
  }
}

// The bridge passes a GCO cone's angle with its sign changed: the kernel cone is the GCO
// cone, point for point.
TEST_F(surfaces, cone_from_a_negated_gco_angle_lies_on_the_gco_cone) {
  const double C[3] = {0.2, -0.1, 0.4}, A[3] = {0.0, 0.6, 0.8}, X[3] = {1, 0, 0};
  for (double angle : {0.4, -0.4}) {
    gco::cone* gc = create_cone(3100, 0.3, angle, C, X, A);
    ASSERT_NE(gc, nullptr);
    const double kernel_angle = -angle, r = 0.3;
    int tag = 0, err = 0;
    CRCOSU(C, A, &r, &kernel_angle, &tag, &err);
    ASSERT_EQ(err, 0);
    double range[4];
    ENSUPA(&tag, range, &err);
    for (const auto& uv : samples(range, 1.0)) {
      double q[3], n[3], res[9], guv[2];
      ENPOPS(&tag, uv.data(), q, n, &err);
      ASSERT_EQ(project_point_cone(q, gc, res, guv), 0);
      EXPECT_LT(norm(sub(v3(q), v3(res))), 1e-14);
      // The kernel normal points away from the axis.
      const vec3 foot = add(v3(C), mul(dot(sub(v3(q), v3(C)), v3(A)), v3(A)));
      EXPECT_GT(dot(v3(n), sub(v3(q), foot)), 0.0);
    }
    free_cone(&gc);
  }
}

TEST_F(surfaces, refusals_change_nothing) {
  const std::string before = psk_dump();
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, O[3] = {0, 0, 0};
  struct row {
    const char* what;
    std::function<int()> call;  // the error word
    int expect;
  };
  auto bs = [](std::function<void(bsurface_def&)> edit) {
    return [edit] {
      bsurface_def b = test_bsurface(1.0);
      b.dim = 3;
      std::vector<double> p3;
      for (size_t i = 0; i < b.points.size(); i += 4)
        p3.insert(p3.end(), {b.points[i], b.points[i + 1], b.points[i + 2]});
      b.points = p3;
      edit(b);
      int err = 0;
      make_bsurface(b, &err);
      return err;
    };
  };
  // A cubic-in-u net with a triple interior knot: bent there unless the three points
  // through it line up in every row.
  auto triple_knot = [](bool straight) {
    return [straight] {
      bsurface_def b;
      b.dim = 3, b.uorder = 4, b.vorder = 2, b.ncols = 7, b.nrows = 2;
      b.uknots = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
      b.vknots = {0, 0, 1, 1};
      const double y[7] = {0, 0.3, straight ? 0.0 : 0.2, 0, 0, 0.4, 0.1};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 7; ++i) b.points.insert(b.points.end(), {double(i), y[i], double(j)});
      int err = 0;
      make_bsurface(b, &err);
      return err;
    };
  };
  // The same cubic net, `size` metres a leg, bent at its triple knot by `bend` radians.
  auto bent = [](double size, double bend) {
    return [size, bend] {
      bsurface_def b;
      b.dim = 3, b.uorder = 4, b.vorder = 2, b.ncols = 7, b.nrows = 2;
      b.uknots = {0, 0, 0, 0, 0.5, 0.5, 0.5, 1, 1, 1, 1};
      b.vknots = {0, 0, 1, 1};
      const double y[7] = {0, 0.3, std::tan(bend), 0, 0, 0.4, 0.1};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 7; ++i) b.points.insert(b.points.end(), {size * i, size * y[i], size * j});
      int err = 0;
      make_bsurface(b, &err);
      return err;
    };
  };
  // A bilinear net with a knot of multiplicity 2 inside: a crease, unless the two points
  // there coincide and the legs either side go on straight.
  auto crease = [](bool joined) {
    return [joined] {
      bsurface_def b;
      b.dim = 3, b.uorder = 2, b.vorder = 2, b.ncols = 4, b.nrows = 2;
      b.uknots = {0, 0, 0.5, 0.5, 1, 1};
      b.vknots = {0, 0, 1, 1};
      const double x[4] = {0, 1, joined ? 1.0 : 2.0, 3};
      for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 4; ++i) b.points.insert(b.points.end(), {x[i], 0.0, double(j)});
      int err = 0;
      make_bsurface(b, &err);
      return err;
    };
  };
  row rows[] = {
      {"zero normal",
       [&] {
         int t, e;
         CRPLSU(P, O, &t, &e);
         return e;
       },
       PSK_ERR_BAD_TOKEN},
      {"zero radius",
       [&] {
         int t, e;
         double r = 0;
         CRCYSU(P, Z, &r, &t, &e);
         return e;
       },
       PSK_ERR_SURF_RADIUS},
      {"flat cone",
       [&] {
         int t, e;
         double r = 1, a = 0;
         CRCOSU(P, Z, &r, &a, &t, &e);
         return e;
       },
       PSK_ERR_SURF_ANGLE},
      {"right-angle cone",
       [&] {
         int t, e;
         double r = 1, a = kPi / 2;
         CRCOSU(P, Z, &r, &a, &t, &e);
         return e;
       },
       PSK_ERR_SURF_ANGLE},
      {"negative sphere",
       [&] {
         int t, e;
         double r = -1;
         CRSPSU(P, &r, &t, &e);
         return e;
       },
       PSK_ERR_SURF_RADIUS},
      {"torus radii 0",
       [&] {
         int t, e;
         double a = 0, b = 0;
         CRTOSU(P, Z, &a, &b, &t, &e);
         return e;
       },
       PSK_ERR_SURF_RADII_BOTH_0},
      {"torus minor 0",
       [&] {
         int t, e;
         double a = 1, b = 0;
         CRTOSU(P, Z, &a, &b, &t, &e);
         return e;
       },
       PSK_ERR_SURF_RADIUS},
      {"lemon torus reaching its axis",
       [&] {
         int t, e;
         double a = -1, b = 1;
         CRTOSU(P, Z, &a, &b, &t, &e);
         return e;
       },
       PSK_ERR_SURF_RADIUS},
      {"tangent break", triple_knot(false), PSK_ERR_DISCONTINUOUS_SURFACE},
      // A bend the kernel resolves: a milliradian over a millimetre leg.
      {"milliradian bend", bent(1e-3, 1e-3), PSK_ERR_DISCONTINUOUS_SURFACE},
      {"order 1", bs([](bsurface_def& b) {
         b.uorder = 1;
         b.uknots.pop_back();
         b.uknots.pop_back();
         b.uknots.pop_back();
       }),
       PSK_ERR_SURF_ORDER},
      {"decreasing knots", bs([](bsurface_def& b) { b.uknots[4] = -0.5; }), PSK_ERR_SURF_KNOTS},
      {"position break", crease(false), PSK_ERR_DISCONTINUOUS_SURFACE},
      {"too few points", bs([](bsurface_def& b) {
         b.ncols = 3;
         b.nrows = 4;
         b.points.resize(3 * 12);
         b.uknots = {0, 0, 0, 0, 1, 1, 1};
       }),
       PSK_ERR_SURF_POINTS},
      {"dimension 5", bs([](bsurface_def& b) { b.dim = 5; }), PSK_ERR_BAD_TOKEN},
      {"flag not 0",
       [] {
         bsurface_def b = test_bsurface(1.0);
         int one = 1, res = 0, t = 0, e = 0;
         CRBSPS(&b.dim, &b.uorder, &b.vorder, &b.ncols, &b.nrows, b.points.data(), b.uknots.data(),
                b.vknots.data(), &one, &res, &t, &e);
         return e;
       },
       PSK_ERR_BAD_TOKEN},
  };
  for (auto& r : rows) EXPECT_EQ(r.call(), r.expect) << r.what;
  EXPECT_EQ(psk_dump(), before);
  // The same nets, lined up through their multiple knots, are made.
  EXPECT_EQ(triple_knot(true)(), 0);
  EXPECT_EQ(crease(true)(), 0);
  // A bend that turns a millimetre leg by less than the session precision is no break.
  EXPECT_EQ(bent(1e-3, 6e-7)(), 0);
}

namespace {

// A quadratic-by-quadratic net of two pieces joined at u = 1 (a double knot), each piece the
// Bezier patch of f over u in [0, 1] and [1, 2], v in [0, 1], from its values at the
// halves (Bernstein interpolation at 0, 1/2 and 1 in each direction).
template <typename F>
int two_piece_bsurface(F f) {
  bsurface_def b;
  b.dim = 3, b.uorder = 3, b.vorder = 3, b.ncols = 5, b.nrows = 3;
  b.uknots = {0, 0, 0, 1, 1, 2, 2, 2};
  b.vknots = {0, 0, 0, 1, 1, 1};
  std::vector<std::array<double, 3>> net(15);
  for (int piece = 0; piece < 2; ++piece) {
    std::array<double, 3> val[3][3], row[3][3];
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) val[a][c] = f(piece + 0.5 * a, 0.5 * c);
    // Bernstein control values from the values at 0, 1/2, 1: B1 = (4 f(1/2) - f(0) - f(1)) / 2.
    auto poles = [](const std::array<double, 3>* q, std::array<double, 3>* out, int stride) {
      for (int i = 0; i < 3; ++i) {
        out[0][i] = q[0][i];
        out[2 * stride][i] = q[2 * stride][i];
        out[stride][i] = (4 * q[stride][i] - q[0][i] - q[2 * stride][i]) / 2;
      }
    };
    for (int a = 0; a < 3; ++a) poles(val[a], row[a], 1);
    std::array<double, 3> col[3][3];
    for (int c = 0; c < 3; ++c) {
      std::array<double, 3> in[3] = {row[0][c], row[1][c], row[2][c]}, out[3];
      poles(in, out, 1);
      for (int a = 0; a < 3; ++a) col[a][c] = out[a];
    }
    for (int a = 0; a < 3; ++a)
      for (int c = 0; c < 3; ++c) net[(size_t)(c * 5 + 2 * piece + a)] = col[a][c];
  }
  for (const auto& p : net) b.points.insert(b.points.end(), {p[0], p[1], p[2]});
  int err = 0;
  make_bsurface(b, &err);
  return err;
}

}  // namespace

// The surface's own normals decide a join: rows that bend within the surface's tangent
// plane (the second piece sheared along the join) leave a smooth surface, which is made
// however far they bend; a surface that turns at its join by more than the kernel resolves
// is refused as discontinuous.
TEST_F(surfaces, a_join_is_judged_by_the_surface_normals_not_the_net_rows) {
  const double shear = 0.05;
  // u along x; the second piece's v lines run on at a slant.
  auto slant = [&](double u, double v) { return v + (u > 1 ? shear * (u - 1) : 0.0); };
  auto paraboloid = [&](double u, double v) {
    const double x = u, y = slant(u, v);
    return std::array<double, 3>{x, y, 0.5 * (x * x + y * y)};
  };
  // A plane folded about the join line by `angle`.
  auto folded = [&](double angle) {
    return [&, angle](double u, double v) {
      const double d = u > 1 ? u - 1 : 0.0, x = u > 1 ? 1 + d * std::cos(angle) : u;
      return std::array<double, 3>{x, slant(u, v), d * std::sin(angle)};
    };
  };
  const struct {
    const char* what;
    std::function<int()> make;
    int expect;
  } rows[] = {
      {"paraboloid, rows bent 0.05 rad", [&] { return two_piece_bsurface(paraboloid); }, 0},
      {"plane, rows bent 0.05 rad", [&] { return two_piece_bsurface(folded(0.0)); }, 0},
      {"fold of 5e-8 rad", [&] { return two_piece_bsurface(folded(5e-8)); }, 0},
      {"fold of 1e-5 rad", [&] { return two_piece_bsurface(folded(1e-5)); }, PSK_ERR_DISCONTINUOUS_SURFACE},
      {"fold of 1e-3 rad", [&] { return two_piece_bsurface(folded(1e-3)); }, PSK_ERR_DISCONTINUOUS_SURFACE},
  };
  for (const auto& r : rows) EXPECT_EQ(r.make(), r.expect) << r.what;
}

TEST_F(surfaces, injected_fault_makes_nothing_and_is_logged) {
  ASSERT_EQ(psk_fault("CRCYSU", 1, 901, 0, 0), 0);
  const std::string before = psk_dump();
  const double P[3] = {0, 0, 0}, Z[3] = {0, 0, 1}, r = 1.0;
  int tag = 5, err = 0;
  CRCYSU(P, Z, &r, &tag, &err);
  EXPECT_EQ(err, 901);
  EXPECT_EQ(tag, 0);
  EXPECT_EQ(psk_dump(), before);
  ASSERT_FALSE(psk_calls().empty());
  EXPECT_EQ(psk_calls().back().routine, "CRCYSU");
  EXPECT_EQ(psk_calls().back().injected, 1);
  CRCYSU(P, Z, &r, &tag, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NE(tag, 0);
}

// ---- exact B-surfaces ----

std::vector<double> real_items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<double> v(static_cast<size_t>(n));
  if (n) GTRLLI(&list, &first, &n, v.data(), &err);
  return err ? std::vector<double>{} : v;
}

std::vector<int> int_items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<int> v(static_cast<size_t>(n));
  if (n) GTINLI(&list, &first, &n, v.data(), &err);
  return err ? std::vector<int>{} : v;
}

// The read-out lists as a GCO psurface scaled by `scale` (millimetres for geometry/'s
// projection tolerances).
struct read_bsurface {
  int dim = 0, ncols = 0, nrows = 0, uorder = 0, vorder = 0;
  std::vector<double> points, uknots, vknots;
  std::vector<int> props;
  gco::psurface* record(double scale) const {
    std::vector<double> net;
    for (int i = 0; i < ncols * nrows; ++i) {
      for (int k = 0; k < 3; ++k) net.push_back(scale * points[(size_t)dim * i + k]);
      net.push_back(dim == 4 ? points[(size_t)dim * i + 3] : 1.0);
    }
    const double zero[3] = {0, 0, 0};
    return create_psurface(802, uorder - 1, vorder - 1, ncols, nrows, net.data(), 0.0,
                           uknots.data() + 1, vknots.data() + 1, zero, 0, 0, dim == 4, 0, 0, 0, 0);
  }
};

read_bsurface take_lists(int dim, int nc, int nr, int ou, int ov, int pts, int uk, int vk,
                         int props) {
  read_bsurface r;
  r.dim = dim, r.ncols = nc, r.nrows = nr, r.uorder = ou, r.vorder = ov;
  r.points = real_items(pts);
  r.uknots = real_items(uk);
  r.vknots = real_items(vk);
  r.props = int_items(props);
  return r;
}

// Distance both ways between the kernel surface over `box` and the read B-spline, densely
// sampled; and the mean sign of (Su x Sv) . kernel normal.
void compare_exact(int tag, const double box[4], const read_bsurface& b, double s, double* worst,
                   double* orientation) {
  *worst = 0.0;
  *orientation = 0.0;
  gco::psurface* ps = b.record(1000.0);
  ASSERT_NE(ps, nullptr);
  gco_block block{};
  ASSERT_EQ(grow_gco_block(&block, 1), 0);
  block.slots[0].id = 1;
  block.slots[0].header = create_entity_header(600, GCO_PSURFACE, 1, 'm', 'y', 'y', 'n');
  block.slots[0].record = ps;
  block.count = 1;
  const int mu = b.ncols + b.uorder - 1, mv = b.nrows + b.vorder - 1;
  const double U0 = b.uknots[b.uorder - 1], U1 = b.uknots[mu - b.uorder + 1];
  const double V0 = b.vknots[b.vorder - 1], V1 = b.vknots[mv - b.vorder + 1];
  constexpr int n = 24;
  for (int i = 0; i <= n; ++i)
    for (int j = 0; j <= n; ++j) {
      // B-spline sample onto the kernel surface.
      double uv[2] = {U0 + (U1 - U0) * i / n, V0 + (V1 - V0) * j / n}, o[9];
      ASSERT_EQ(eval_psurface_points_derivs(ps, 1, uv, o), 0);
      double q[3] = {o[0] / 1000, o[1] / 1000, o[2] / 1000}, k[2], f[3], nn[3];
      int err = 0;
      ENPAPS(&tag, q, k, &err);
      ASSERT_EQ(err, 0) << "B-spline point off the surface";
      ENPOPS(&tag, k, f, nn, &err);
      *worst = std::max(*worst, norm(sub(v3(q), v3(f))));
      const vec3 x = cross(v3(o + 3), v3(o + 6));
      if (norm(x) > 1e-9 * s * s * 1e6) *orientation += dot(unit(x), v3(nn)) > 0 ? 1 : -1;
      // Kernel sample onto the B-spline.
      double kuv[2] = {box[0] + (box[1] - box[0]) * i / n, box[2] + (box[3] - box[2]) * j / n};
      double p[3], pn[3];
      ENPOPS(&tag, kuv, p, pn, &err);
      double pm[3] = {p[0] * 1000, p[1] * 1000, p[2] * 1000}, res[9], buv[2] = {0, 0};
      ASSERT_EQ(project_point_to_surface(pm, &block, 0, 1e-9, 0, 0, res, buv), 0);
      *worst = std::max(*worst, norm(sub(v3(pm), v3(res))) / 1000);
    }
  free_gco_block(&block);
}

TEST_F(surfaces, oubssu_is_exact_and_against_the_surface_normal) {
  for (double s : {1e-3, 10.0}) {
    std::vector<kind_case> cases = kind_cases(s);
    for (const kind_case& k : cases) {
      SCOPED_TRACE(std::string(k.name) + " at scale " + std::to_string(s));
      const int tag = k.make();
      double range[4];
      int err = 0;
      ENSUPA(&tag, range, &err);
      double box[4];
      for (int i = 0; i < 4; ++i)
        box[i] = std::fabs(range[i]) >= 1000.0 ? (range[i] > 0 ? 1.5 * s : -0.5 * s) : range[i];
      if (k.type == PSK_SURF_CYLINDER || k.type == PSK_SURF_TORUS) box[2] = -1.0, box[3] = 4.0;
      const double ur[2] = {box[0], box[1]}, vr[2] = {box[2], box[3]}, tol = 1e-6;
      int zero = 0, dim, nc, nr, ou, ov, pts, uk, vk, props;
      OUBSSU(&tag, ur, vr, &tol, &zero, &dim, &nc, &nr, &ou, &ov, &pts, &uk, &vk, &props, &err);
      ASSERT_EQ(err, 0);
      const read_bsurface b = take_lists(dim, nc, nr, ou, ov, pts, uk, vk, props);
      EXPECT_TRUE(b.props.empty());
      double worst = 0, orient = 0;
      compare_exact(tag, box, b, s, &worst, &orient);
      EXPECT_LT(worst, 1e-10);
      EXPECT_LT(orient, 0.0);
    }
  }
}

TEST_F(surfaces, forced_types_reach_the_readers_branches) {
  const int tag = make_bsurface(test_bsurface(1.0));
  ASSERT_EQ(psk_force_type(tag, PSK_SURF_BLEND), 0);
  int type = 0, sense = 0, err = 0, zero = 0;
  double p[3], d[3], v1, v2, tol = 1e-6;
  OUTSUR(&tag, &type, p, d, &v1, &v2, &sense, &err);
  EXPECT_EQ(type, PSK_SURF_BLEND);
  const double ur[2] = {0, 1}, vr[2] = {-1, 2};
  int dim, nc, nr, ou, ov, pts, uk, vk, props;
  OUBSSU(&tag, ur, vr, &tol, &zero, &dim, &nc, &nr, &ou, &ov, &pts, &uk, &vk, &props, &err);
  EXPECT_EQ(err, PSK_ERR_SURF_NO_BSPLINE);
  // Periodic in u: the kernel's wrapped form, degree fewer columns and the domain knots.
  ASSERT_EQ(psk_force_type(tag, PSK_BSURF_PERIODIC_U), 0);
  OUTSUR(&tag, &type, p, d, &v1, &v2, &sense, &err);
  EXPECT_EQ(type, PSK_SURF_BSPLINE);
  OUBSPS(&tag, &dim, &nc, &nr, &ou, &ov, &pts, &uk, &vk, &props, &err);
  ASSERT_EQ(err, 0);
  const read_bsurface b = take_lists(dim, nc, nr, ou, ov, pts, uk, vk, props);
  EXPECT_EQ(b.props, (std::vector<int>{PSK_BSURF_PERIODIC, PSK_BSURF_PERIODIC_U}));
  EXPECT_EQ(nc, 5 - 3);
  EXPECT_EQ(b.uknots.size(), size_t(ou + nc - (ou - 1)));
  EXPECT_EQ(b.vknots.size(), size_t(nr + ov));
}

TEST_F(surfaces, oubsps_reads_back_the_definition_bit_for_bit) {
  for (double s : {1e-3, 10.0}) {
    const bsurface_def def = test_bsurface(s);
    const int tag = make_bsurface(def);
    int dim, nc, nr, ou, ov, pts, uk, vk, props, err = 0;
    OUBSPS(&tag, &dim, &nc, &nr, &ou, &ov, &pts, &uk, &vk, &props, &err);
    ASSERT_EQ(err, 0);
    const read_bsurface b = take_lists(dim, nc, nr, ou, ov, pts, uk, vk, props);
    EXPECT_EQ(dim, def.dim);
    EXPECT_EQ(nc, def.ncols);
    EXPECT_EQ(nr, def.nrows);
    EXPECT_EQ(ou, def.uorder);
    EXPECT_EQ(ov, def.vorder);
    ASSERT_EQ(b.points.size(), def.points.size());
    EXPECT_EQ(std::memcmp(b.points.data(), def.points.data(), 8 * def.points.size()), 0);
    EXPECT_EQ(b.uknots, def.uknots);
    EXPECT_EQ(b.vknots, def.vknots);
    EXPECT_TRUE(b.props.empty());
  }
}

}  // namespace

namespace {

int quadratic_curve(const std::array<vec3, 3>& pts) {
  int dim = 3, order = 3, n = 3, zero = 0, result = 0, curve = 0, err = 0;
  std::vector<double> p;
  for (const vec3& q : pts) p.insert(p.end(), q.begin(), q.end());
  const double knots[6] = {0, 0, 0, 1, 1, 1};
  CRBSPC(&dim, &order, &n, p.data(), knots, &zero, &result, &curve, &err);
  return err ? 0 : curve;
}

vec3 bezier(const std::array<vec3, 3>& p, double u) {
  return add(add(mul((1 - u) * (1 - u), p[0]), mul(2 * u * (1 - u), p[1])), mul(u * u, p[2]));
}

TEST_F(surfaces, loft_is_the_ruled_b_surface_between_its_curves) {
  for (double s : {1e-3, 10.0}) {
    const std::array<vec3, 3> a = {vec3{0, 0, 0}, vec3{s, 0.5 * s, 0}, vec3{2 * s, 0, 0.2 * s}};
    const std::array<vec3, 3> b = {vec3{0, s, s}, vec3{s, 1.2 * s, 1.5 * s}, vec3{2 * s, s, s}};
    int curves[2] = {quadratic_curve(a), quadratic_curve(b)};
    ASSERT_NE(curves[0], 0);
    ASSERT_NE(curves[1], 0);
    int count = 2, one = 1, token = PSK_LOFT_RULED, zero = 0, tag = 0, err = 0;
    CRLFPS(&count, curves, &one, &token, &zero, &tag, &err);
    ASSERT_EQ(err, 0);
    int type = 0, sense = 1;
    double p[3], d[3], v1, v2;
    OUTSUR(&tag, &type, p, d, &v1, &v2, &sense, &err);
    EXPECT_EQ(type, PSK_SURF_BSPLINE);
    EXPECT_EQ(sense, 0);
    double range[4];
    ENSUPA(&tag, range, &err);
    EXPECT_EQ(range[0], 0.0);
    EXPECT_EQ(range[1], 1.0);
    EXPECT_EQ(range[2], 0.0);
    EXPECT_EQ(range[3], 1.0);
    for (double u : {0.0, 0.25, 0.6, 1.0})
      for (double v : {0.0, 0.3, 1.0}) {
        const double uv[2] = {u, v};
        double q[3], n[3];
        ENPOPS(&tag, uv, q, n, &err);
        ASSERT_EQ(err, 0);
        const vec3 expect = add(mul(1 - v, bezier(a, u)), mul(v, bezier(b, u)));
        EXPECT_LT(norm(sub(v3(q), expect)), 1e-14 * s * 10);
        const double h = 1e-6;
        const vec3 du = sub(add(mul(1 - v, bezier(a, u + h)), mul(v, bezier(b, u + h))),
                            add(mul(1 - v, bezier(a, u - h)), mul(v, bezier(b, u - h))));
        const vec3 dv = sub(bezier(b, u), bezier(a, u));
        EXPECT_GT(dot(v3(n), unit(cross(du, dv))), 1 - 1e-8);
      }
    // Only the loft's own option values are taken.
    int bad_token = 13712;
    CRLFPS(&count, curves, &one, &bad_token, &zero, &tag, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
    EXPECT_EQ(tag, 0);
  }
}

}  // namespace

namespace {

struct face_bspline {
  read_bsurface b;
  int err = -1;
};

face_bspline oubsfa(int face) {
  face_bspline f;
  const double tol = 1e-6;
  int zero = 0, dim, nc, nr, ou, ov, pts, uk, vk, props;
  OUBSFA(&face, &tol, &zero, &dim, &nc, &nr, &ou, &ov, &pts, &uk, &vk, &props, &f.err);
  if (!f.err) f.b = take_lists(dim, nc, nr, ou, ov, pts, uk, vk, props);
  return f;
}

TEST_F(surfaces, face_uv_boxes_come_from_the_edges) {
  // Cube faces: unit boxes whose corners are the face's vertices.
  fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  for (int face : cube.faces) {
    PK_UVBOX_t box;
    ASSERT_EQ(PK_FACE_find_uvbox(face, &box), 0);
    EXPECT_NEAR(box.param[2] - box.param[0], 1.0, 1e-12);
    EXPECT_NEAR(box.param[3] - box.param[1], 1.0, 1e-12);
    int surf = 0, sense = 0, err = 0;
    IDSOFF(&face, &surf, &sense, &err);
    for (int c = 0; c < 4; ++c) {
      const double uv[2] = {box.param[c & 1 ? 2 : 0], box.param[c & 2 ? 3 : 1]};
      double p[3], n[3];
      ENPOPS(&surf, uv, p, n, &err);
      for (double x : p) EXPECT_NEAR(std::fabs(x - 0.5), 0.5, 1e-12);
    }
  }
  // The cylinder's side: a whole turn across the seam, heights 0 .. h.
  const double r = 0.25, h = 0.75;
  fx_body cyl = fx_cylinder(r, h);
  ASSERT_EQ(cyl.ifail, 0);
  int side = 0;
  for (int face : cyl.faces) {
    int surf = 0, sense = 0, err = 0, type = 0, sn = 0;
    double p[3], d[3], v1, v2;
    IDSOFF(&face, &surf, &sense, &err);
    OUTSUR(&surf, &type, p, d, &v1, &v2, &sn, &err);
    if (type == PSK_SURF_CYLINDER) side = face;
  }
  ASSERT_NE(side, 0);
  PK_UVBOX_t box;
  ASSERT_EQ(PK_FACE_find_uvbox(side, &box), 0);
  EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-12);
  int surf = 0, sense = 0, err = 0;
  IDSOFF(&side, &surf, &sense, &err);
  double p0[3], p1[3], n[3];
  const double low[2] = {box.param[0], 1.0}, high[2] = {box.param[2], 1.0};
  ENPOPS(&surf, low, p0, n, &err);
  ENPOPS(&surf, high, p1, n, &err);
  EXPECT_NEAR(std::min(p0[2], p1[2]), 0.0, 1e-12);
  EXPECT_NEAR(std::max(p0[2], p1[2]), h, 1e-12);
  // The cone's side has one loop, its base circle: the box reaches from it to the apex.
  const double cr = 0.3, ch = 0.4;
  fx_body cone = fx_cone(cr, ch);
  ASSERT_EQ(cone.ifail, 0);
  bool seen = false;
  for (int face : cone.faces) {
    int cs = 0, csense = 0, t = 0, sn = 0;
    double p[3], d[3], v1, v2;
    IDSOFF(&face, &cs, &csense, &err);
    OUTSUR(&cs, &t, p, d, &v1, &v2, &sn, &err);
    if (t != PSK_SURF_CONE) continue;
    seen = true;
    ASSERT_EQ(PK_FACE_find_uvbox(face, &box), 0);
    EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-12);
    double a[3], b[3];
    const double ends[2][2] = {{box.param[0], 0.5}, {box.param[2], 0.5}};
    ENPOPS(&cs, ends[0], a, n, &err);
    ENPOPS(&cs, ends[1], b, n, &err);
    const double* base = a[2] < b[2] ? a : b;
    const double* apex = a[2] < b[2] ? b : a;
    EXPECT_NEAR(base[2], 0.0, 1e-12);
    EXPECT_NEAR(std::hypot(base[0], base[1]), cr, 1e-12);
    EXPECT_NEAR(apex[2], ch, 1e-12);
    EXPECT_NEAR(std::hypot(apex[0], apex[1]), 0.0, 1e-12);
  }
  EXPECT_TRUE(seen);
  // Loopless faces take the surface's box.
  fx_body sph = fx_sphere(0.5);
  ASSERT_EQ(sph.ifail, 0);
  ASSERT_EQ(PK_FACE_find_uvbox(sph.faces[0], &box), 0);
  EXPECT_EQ(box.param[0], -kPi / 2);
  EXPECT_EQ(box.param[2], kPi / 2);
}

// A sphere face bounded by one meridian from pole to pole, used both ways: the face goes
// all the way round in longitude, and OUBSFA gives the whole sphere along the face.
TEST_F(surfaces, a_seam_loop_spans_the_whole_turn) {
  // The meridian through +x (where the poles project) and through -x.
  for (double side : {-1.0, 1.0}) {
  SCOPED_TRACE(side);
  const double r = 0.5;
  const fx_topology t = fx_seam_loop_topology();
  const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
  ASSERT_EQ(res.ifail, 0);
  ASSERT_EQ(res.state, PSK_CRTOBY_OK);
  const int face = res.tags[static_cast<size_t>(t.at(3))];
  const int edge = res.tags[static_cast<size_t>(t.at(5))];
  int err = 0, sph = 0, meridian = 0, south = 0, north = 0;
  const double origin[3] = {0, 0, 0}, y[3] = {0, side, 0}, zs = -r, zn = r, zero = 0;
  CRSPSU(origin, &r, &sph, &err);
  ASSERT_EQ(err, 0);
  CRCICU(origin, y, &r, &meridian, &err);
  ASSERT_EQ(err, 0);
  CRCAPO(&zero, &zero, &zs, &south, &err);
  CRCAPO(&zero, &zero, &zn, &north, &err);
  const int one = 1;
  ATTGEO(&face, &sph, &one, &err);
  ASSERT_EQ(err, 0);
  ATTGEO(&edge, &meridian, &one, &err);
  ASSERT_EQ(err, 0);
  const int v0 = res.tags[static_cast<size_t>(t.at(6))], v1 = res.tags[static_cast<size_t>(t.at(7))];
  ATTGEO(&v0, &south, &one, &err);
  ATTGEO(&v1, &north, &one, &err);
  ASSERT_EQ(err, 0);
  PK_UVBOX_t box;
  ASSERT_EQ(PK_FACE_find_uvbox(face, &box), 0);
  EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-9);
  EXPECT_NEAR(box.param[0], -kPi / 2, 1e-9);
  EXPECT_NEAR(box.param[2], kPi / 2, 1e-9);
  const face_bspline f = oubsfa(face);
  ASSERT_EQ(f.err, 0);
  const double range[4] = {box.param[0], box.param[2], box.param[1], box.param[3]};
  double worst = 0, orient = 0;
  compare_exact(sph, range, f.b, 1.0, &worst, &orient);
  EXPECT_LT(worst, 1e-10);
  EXPECT_GT(orient, 0.0);
  }
}

// Sphere faces (radius 0.5 about the origin) of the shapes whose boxes are easy to get
// wrong: a cap round a pole bounded by a ring and a slit, lunes of half a turn from pole to
// pole, a small cap passing a few degrees from a pole, and a slit off every seam.
struct sphere_face_fixture {
  double r = 0.5;
  int sphere = 0;
  int point(vec3 p) {
    int t = 0, err = 0;
    CRCAPO(&p[0], &p[1], &p[2], &t, &err);
    EXPECT_EQ(err, 0);
    return t;
  }
  int circle(vec3 centre, vec3 normal, double radius) {
    int t = 0, err = 0;
    CRCICU(centre.data(), normal.data(), &radius, &t, &err);
    EXPECT_EQ(err, 0);
    return t;
  }
  void attach(int entity, int geometry) {
    int err = 0;
    const int one = 1;
    ATTGEO(&entity, &geometry, &one, &err);
    EXPECT_EQ(err, 0);
  }
  sphere_face_fixture() {
    int err = 0;
    const double origin[3] = {0, 0, 0};
    CRSPSU(origin, &r, &sphere, &err);
    EXPECT_EQ(err, 0);
  }
};

PK_UVBOX_t face_box(int face) {
  PK_UVBOX_t box{};
  EXPECT_EQ(PK_FACE_find_uvbox(face, &box), 0);
  return box;
}

double latitude(vec3 p) { return std::asin(p[2] / norm(p)); }

// A cap bounded by a circle round the north pole, its loop the circle (a ring at vertex V)
// and a slit from V up to the cap's centre and back (the seam of a sphere on the cap's
// axis): the box runs from the circle's lowest point to the pole, all the way round. The
// ring's vertex is put off the circle's start, where the loop's samples once broke.
TEST_F(surfaces, a_cap_round_a_pole_bounded_by_a_ring_and_a_slit_reaches_the_pole) {
  for (double turn : {0.0, 2.1, 4.0}) {
    SCOPED_TRACE(turn);
    fx_topology t;
    t.add(PSK_CLASS_BODY, 1, {2});
    t.add(PSK_CLASS_SHELL, 2, {3, 4});
    t.add(PSK_CLASS_FACE, 3, {5});  // the cap
    t.add(PSK_CLASS_FACE, 4, {6});  // the disc closing it
    t.add(PSK_CLASS_LOOP, 5, {11, 12, -12});
    t.add(PSK_CLASS_LOOP, 6, {-11});
    t.add(PSK_CLASS_EDGE, 11, {21});  // the ring
    t.add(PSK_CLASS_EDGE, 12, {21, 22});  // the slit, V to the cap's centre
    t.add(PSK_CLASS_VERTEX, 21);
    t.add(PSK_CLASS_VERTEX, 22);
    const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
    ASSERT_EQ(res.ifail, 0);
    ASSERT_EQ(res.state, PSK_CRTOBY_OK);
    auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
    sphere_face_fixture s;
    const vec3 n = unit({0, 0.6, 0.8});
    const double alpha = 1.0;  // past the pole, 0.64 from the axis
    // The circle's lowest point, then turned about the axis to V.
    const vec3 down = unit(sub({0, 0, -1}, mul(-n[2], n))), side = cross(n, down);
    const vec3 e = add(mul(std::cos(turn), down), mul(std::sin(turn), side));
    const vec3 V = add(mul(s.r * std::cos(alpha), n), mul(s.r * std::sin(alpha), e));
    s.attach(tag(3), s.sphere);
    s.attach(tag(11), s.circle(mul(s.r * std::cos(alpha), n), n, s.r * std::sin(alpha)));
    s.attach(tag(12), s.circle({0, 0, 0}, cross(e, n), s.r));
    s.attach(tag(21), s.point(V));
    s.attach(tag(22), s.point(mul(s.r, n)));
    const PK_UVBOX_t box = face_box(tag(3));
    EXPECT_NEAR(box.param[0], latitude(n) - alpha, 1e-9);
    EXPECT_NEAR(box.param[2], kPi / 2, 1e-12);
    EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-12);
  }
}

// A ball's one face bounded only by a vertex loop at each end of its axis: the loops bound
// no area, so the box is the whole sphere's and OUBSFA gives the whole sphere, whether the
// ball's axis is the surface's own (the points at its poles) or tilted (ordinary points).
TEST_F(surfaces, a_face_of_two_vertex_loops_is_the_whole_sphere) {
  for (const vec3 axis : {vec3{0, 0, 1}, unit({0.3, -0.5, 0.8}), vec3{1, 0, 0}}) {
    SCOPED_TRACE(testing::Message() << axis[0] << " " << axis[1] << " " << axis[2]);
    fx_topology t;
    t.add(PSK_CLASS_BODY, 7, {9});
    t.add(PSK_CLASS_SHELL, 9, {13});
    t.add(PSK_CLASS_FACE, 13, {15, 17});
    t.add(PSK_CLASS_LOOP, 15, {21});
    t.add(PSK_CLASS_LOOP, 17, {23});
    t.add(PSK_CLASS_VERTEX, 21);
    t.add(PSK_CLASS_VERTEX, 23);
    const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
    ASSERT_EQ(res.ifail, 0);
    ASSERT_EQ(res.state, PSK_CRTOBY_OK);
    auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
    sphere_face_fixture s;
    s.attach(tag(13), s.sphere);
    s.attach(tag(21), s.point(mul(-s.r, axis)));
    s.attach(tag(23), s.point(mul(s.r, axis)));
    const PK_UVBOX_t box = face_box(tag(13));
    EXPECT_NEAR(box.param[0], -kPi / 2, 1e-12);
    EXPECT_NEAR(box.param[2], kPi / 2, 1e-12);
    EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-12);
    const face_bspline f = oubsfa(tag(13));
    ASSERT_EQ(f.err, 0);
    const double range[4] = {box.param[0], box.param[2], box.param[1], box.param[3]};
    double worst = 0, orient = 0;
    compare_exact(s.sphere, range, f.b, 1.0, &worst, &orient);
    EXPECT_LT(worst, 1e-10);
    EXPECT_GT(orient, 0.0);
  }
}

// Two lunes of half a turn each, from pole to pole between the meridians at 2 and 2 + pi:
// each box is the whole of latitude and the half turn of its own lune (unwrapped from the
// sample before a pole, the longitude there is any), and the two are the two halves.
TEST_F(surfaces, lunes_of_half_a_turn_reach_both_poles_on_their_own_side) {
  const double theta = 2.0;
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});
  t.add(PSK_CLASS_FACE, 4, {6});
  t.add(PSK_CLASS_LOOP, 5, {11, 12});
  t.add(PSK_CLASS_LOOP, 6, {-12, -11});
  t.add(PSK_CLASS_EDGE, 11, {21, 22});  // south to north at theta
  t.add(PSK_CLASS_EDGE, 12, {22, 21});  // north to south at theta + pi
  t.add(PSK_CLASS_VERTEX, 21);
  t.add(PSK_CLASS_VERTEX, 22);
  const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
  ASSERT_EQ(res.ifail, 0);
  auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
  sphere_face_fixture s;
  const vec3 d = {std::cos(theta), std::sin(theta), 0};
  const int meridians = s.circle({0, 0, 0}, cross(d, {0, 0, 1}), s.r);
  s.attach(tag(3), s.sphere);
  s.attach(tag(4), s.sphere);
  s.attach(tag(11), meridians);
  s.attach(tag(12), meridians);
  s.attach(tag(21), s.point({0, 0, -s.r}));
  s.attach(tag(22), s.point({0, 0, s.r}));
  std::vector<double> starts;
  for (int f : {3, 4}) {
    const PK_UVBOX_t box = face_box(tag(f));
    EXPECT_NEAR(box.param[0], -kPi / 2, 1e-12) << f;
    EXPECT_NEAR(box.param[2], kPi / 2, 1e-12) << f;
    EXPECT_NEAR(box.param[3] - box.param[1], kPi, 1e-9) << f;
    starts.push_back(std::remainder(box.param[1] - theta, 2 * kPi));
  }
  std::sort(starts.begin(), starts.end());
  ASSERT_EQ(starts.size(), 2u);
  EXPECT_NEAR(starts[0], 0.0, 1e-9);
  EXPECT_NEAR(std::fabs(starts[1]), kPi, 1e-9);
}

// Small caps of angular radius 0.2 whose circles pass 3, 5 and 8 degrees from the north
// pole: the box reaches the circle's highest latitude and its widest longitudes, which
// lie between the edge's samples.
TEST_F(surfaces, a_cap_passing_a_few_degrees_from_a_pole_has_its_extremes) {
  const double alpha = 0.2, phi0 = 0.7;
  for (double degrees : {3.0, 5.0, 8.0}) {
    SCOPED_TRACE(degrees);
    const double phi = kPi / 2 - alpha - degrees * kPi / 180;
    fx_topology t;
    t.add(PSK_CLASS_BODY, 1, {2});
    t.add(PSK_CLASS_SHELL, 2, {3, 4});
    t.add(PSK_CLASS_FACE, 3, {5});
    t.add(PSK_CLASS_FACE, 4, {6});
    t.add(PSK_CLASS_LOOP, 5, {11});
    t.add(PSK_CLASS_LOOP, 6, {-11});
    t.add(PSK_CLASS_EDGE, 11, {21});
    t.add(PSK_CLASS_VERTEX, 21);
    const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
    ASSERT_EQ(res.ifail, 0);
    auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
    sphere_face_fixture s;
    const vec3 n = {std::cos(phi) * std::cos(phi0), std::cos(phi) * std::sin(phi0), std::sin(phi)};
    s.attach(tag(3), s.sphere);
    s.attach(tag(4), s.sphere);
    s.attach(tag(11), s.circle(mul(s.r * std::cos(alpha), n), n, s.r * std::sin(alpha)));
    // The vertex at the circle's lowest point.
    const vec3 down = unit(sub({0, 0, -1}, mul(-n[2], n)));
    s.attach(tag(21), s.point(add(mul(s.r * std::cos(alpha), n), mul(s.r * std::sin(alpha), down))));
    for (int f : {3, 4}) {
      const PK_UVBOX_t box = face_box(tag(f));
      if (f == 4) {
        // The rest of the sphere: round the cap, so all of it.
        EXPECT_NEAR(box.param[0], -kPi / 2, 1e-12);
        EXPECT_NEAR(box.param[2], kPi / 2, 1e-12);
        EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-12);
        continue;
      }
      EXPECT_NEAR(box.param[0], phi - alpha, 1e-9);
      EXPECT_NEAR(box.param[2], phi + alpha, 1e-9);
      const double half = std::asin(std::sin(alpha) / std::cos(phi));
      EXPECT_NEAR(std::remainder(box.param[1] - (phi0 - half), 2 * kPi), 0.0, 1e-9);
      EXPECT_NEAR(box.param[3] - box.param[1], 2 * half, 1e-9);
    }
  }
}

// A sphere bounded by an arc of its equator used both ways (a slit off every seam and
// meridian) is the whole sphere but for the slit: its box is the sphere's.
TEST_F(surfaces, a_slit_off_the_seam_leaves_the_whole_sphere) {
  const fx_topology t = fx_seam_loop_topology();
  const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
  ASSERT_EQ(res.ifail, 0);
  auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
  sphere_face_fixture s;
  s.attach(tag(3), s.sphere);
  s.attach(tag(5), s.circle({0, 0, 0}, {0, 0, 1}, s.r));
  s.attach(tag(6), s.point({s.r * std::cos(1.0), s.r * std::sin(1.0), 0}));
  s.attach(tag(7), s.point({s.r * std::cos(2.5), s.r * std::sin(2.5), 0}));
  const PK_UVBOX_t box = face_box(tag(3));
  EXPECT_NEAR(box.param[0], -kPi / 2, 1e-12);
  EXPECT_NEAR(box.param[2], kPi / 2, 1e-12);
  EXPECT_NEAR(box.param[1], 0.0, 1e-12);
  EXPECT_NEAR(box.param[3], 2 * kPi, 1e-12);
}

TEST_F(surfaces, oubsfa_is_exact_over_the_face_and_along_its_normal) {
  for (double s : {1e-3, 1.0, 10.0}) {
    std::vector<fx_body> bodies = {fx_box({0, 0, 0}, {s, 2 * s, 0.5 * s}),
                                   fx_cylinder(0.25 * s, 0.75 * s), fx_cone(0.3 * s, 0.4 * s),
                                   fx_sphere(0.5 * s), fx_torus(1.0 * s, 0.25 * s)};
    for (const fx_body& body : bodies) {
      ASSERT_EQ(body.ifail, 0);
      for (int face : body.faces) {
        SCOPED_TRACE("face " + std::to_string(face));
        const face_bspline f = oubsfa(face);
        ASSERT_EQ(f.err, 0);
        int surf = 0, sense = 0, err = 0;
        IDSOFF(&face, &surf, &sense, &err);
        double range[4];
        PK_UVBOX_t box;
        ASSERT_EQ(PK_FACE_find_uvbox(face, &box), 0);
        range[0] = box.param[0], range[1] = box.param[2], range[2] = box.param[1],
        range[3] = box.param[3];
        double worst = 0, orient = 0;
        compare_exact(surf, range, f.b, s, &worst, &orient);
        EXPECT_LT(worst, 1e-10);
        // Along the surface normal for sense 1, against it for sense 0: along the face's.
        EXPECT_GT(sense ? orient : -orient, 0.0)
            << range[0] << " " << range[1] << " " << range[2] << " " << range[3] << " dims "
            << f.b.ncols << "x" << f.b.nrows;
      }
    }
  }
  // Outward faces read outward: the B-spline's normal at its middle leaves the solid.
  fx_body cyl = fx_cylinder(0.25, 0.75);
  for (int face : cyl.faces) {
    const face_bspline f = oubsfa(face);
    gco::psurface* ps = f.b.record(1.0);
    const int mu = f.b.ncols + f.b.uorder - 1, mv = f.b.nrows + f.b.vorder - 1;
    double uv[2] = {0.5 * (f.b.uknots[1] + f.b.uknots[mu]), 0.5 * (f.b.vknots[1] + f.b.vknots[mv])},
           o[9];
    ASSERT_EQ(eval_psurface_points_derivs(ps, 1, uv, o), 0);
    free_psurface(&ps);
    const vec3 centre = {0, 0, 0.375};
    EXPECT_GT(dot(cross(v3(o + 3), v3(o + 6)), sub(v3(o), centre)), 0.0);
  }
}

TEST_F(surfaces, faces_without_surfaces) {
  const fx_numbered nb = fx_number_brep(fx_unit_cube_brep());
  const fx_crtoby_result t = fx_crtoby(nb.topo, PSK_CRTOBY_SOLID);
  ASSERT_EQ(t.ifail, 0);
  const int face = t.tags[static_cast<size_t>(1 + nb.shells)];
  EXPECT_EQ(oubsfa(face).err, PSK_ERR_SURF_OWN_FORM);
  PK_UVBOX_t box;
  EXPECT_EQ(PK_FACE_find_uvbox(face, &box), PSK_ERR_NO_CURVE);
  // Not a face at all.
  EXPECT_EQ(PK_FACE_find_uvbox(t.tags[0], &box), PSK_ERR_WRONG_CLASS);
}

}  // namespace

namespace {

// Every kind moved by a rotation, a uniform scale and a translation: the moved points of
// the surface lie on the moved surface, and its normals are the rotated ones.
TEST_F(surfaces, moved_surfaces_carry_points_and_normals) {
  const double c = std::cos(0.7), sn = std::sin(0.7), k = 2.0;
  // Rotation about (1, 1, 1)/sqrt(3) by 0.7, times 2, then +(0.3, -0.2, 0.5).
  const vec3 a = unit({1, 1, 1});
  double R[9];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      const double eps[3][3] = {{0, -a[2], a[1]}, {a[2], 0, -a[0]}, {-a[1], a[0], 0}};
      R[3 * i + j] = c * (i == j) + sn * eps[i][j] + (1 - c) * a[i] * a[j];
    }
  const double t[3] = {0.3, -0.2, 0.5};
  double m[16] = {0};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) m[4 * i + j] = k * R[3 * i + j];
    m[4 * i + 3] = t[i];
  }
  m[15] = 1.0;
  int xf = 0, err = 0;
  CRETFM(m, &xf, &err);
  ASSERT_EQ(err, 0);
  auto move = [&](const double* p) {
    vec3 o;
    for (int i = 0; i < 3; ++i)
      o[i] = k * (R[3 * i] * p[0] + R[3 * i + 1] * p[1] + R[3 * i + 2] * p[2]) + t[i];
    return o;
  };
  auto turn = [&](const double* d) {
    vec3 o;
    for (int i = 0; i < 3; ++i) o[i] = R[3 * i] * d[0] + R[3 * i + 1] * d[1] + R[3 * i + 2] * d[2];
    return o;
  };
  for (const kind_case& kc : kind_cases(1.0)) {
    SCOPED_TRACE(kc.name);
    const int tag = kc.make();
    ASSERT_NE(tag, 0);
    double range[4];
    ENSUPA(&tag, range, &err);
    std::vector<std::array<double, 6>> before;
    for (const auto& uv : samples(range, 1.0)) {
      double q[3], n[3];
      ENPOPS(&tag, uv.data(), q, n, &err);
      before.push_back({q[0], q[1], q[2], n[0], n[1], n[2]});
    }
    APPTRA(&tag, &xf, &err);
    ASSERT_EQ(err, 0);
    int type = 0, sense = 1;
    double p[3], d[3], v1, v2;
    OUTSUR(&tag, &type, p, d, &v1, &v2, &sense, &err);
    EXPECT_EQ(type, kc.type);
    for (const auto& b : before) {
      const vec3 q = move(b.data()), n = turn(b.data() + 3);
      double uv[2], f[3], fn[3];
      ENPAPS(&tag, q.data(), uv, &err);
      ASSERT_EQ(err, 0);
      ENPOPS(&tag, uv, f, fn, &err);
      EXPECT_LT(norm(sub(v3(f), q)), 1e-12);
      EXPECT_LT(norm(sub(v3(fn), n)), 1e-9);
    }
  }
}

}  // namespace

namespace {

// The solids of the fixtures face outwards: at the middle of every face's uv box, the face
// normal (surface normal, turned for sense 0) leaves the solid.
TEST_F(surfaces, solids_face_outwards) {
  struct solid {
    fx_body body;
    std::function<vec3(vec3)> inside;  // a point inside the solid next to a surface point
  };
  const double R = 1.0, r = 0.25;
  std::vector<solid> solids = {
      {fx_unit_cube(),
       [](vec3) {
         return vec3{0.5, 0.5, 0.5};
       }},
      {fx_cylinder(0.25, 0.75),
       [](vec3) {
         return vec3{0, 0, 0.375};
       }},
      {fx_cone(0.3, 0.4),
       [](vec3) {
         return vec3{0, 0, 0.1};
       }},
      {fx_sphere(0.5),
       [](vec3) {
         return vec3{0, 0, 0};
       }},
      // The nearest point of the torus's centre circle.
      {fx_torus(R, r),
       [=](vec3 p) {
         return mul(R / std::hypot(p[0], p[1]), vec3{p[0], p[1], 0});
       }},
  };
  for (const solid& so : solids) {
    ASSERT_EQ(so.body.ifail, 0);
    for (int face : so.body.faces) {
      int surf = 0, sense = 0, err = 0;
      IDSOFF(&face, &surf, &sense, &err);
      PK_UVBOX_t box;
      ASSERT_EQ(PK_FACE_find_uvbox(face, &box), 0);
      const double uv[2] = {0.5 * (box.param[0] + box.param[2]),
                            0.5 * (box.param[1] + box.param[3])};
      double p[3], n[3];
      ENPOPS(&surf, uv, p, n, &err);
      const vec3 nf = sense ? v3(n) : mul(-1.0, v3(n));
      EXPECT_GT(dot(nf, sub(v3(p), so.inside(v3(p)))), 0.0) << "face " << face;
    }
  }
}

}  // namespace

namespace {

// A B-surface closed in u (its last two columns repeat the first two, uniform knots) marked
// periodic: its whole B-spline comes in the kernel's wrapped form, which unwraps to the
// plain one.
TEST_F(surfaces, forced_periodic_b_surface_reads_wrapped_and_unwraps) {
  bsurface_def b;
  b.dim = 3, b.uorder = 3, b.vorder = 2, b.ncols = 6, b.nrows = 2;
  for (int i = 0; i < 9; ++i) b.uknots.push_back(i);
  b.vknots = {0, 0, 1, 1};
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 6; ++i) {
      const double a = 2 * kPi * (i % 4) / 4.0;
      b.points.insert(b.points.end(), {std::cos(a), std::sin(a), double(j)});
    }
  const int tag = make_bsurface(b);
  ASSERT_NE(tag, 0);
  auto whole = [&] {
    double range[4];
    int err = 0;
    ENSUPA(&tag, range, &err);
    const double ur[2] = {range[0], range[1]}, vr[2] = {range[2], range[3]}, tol = 1e-6;
    int zero = 0, dim, nc, nr, ou, ov, pts, uk, vk, props;
    OUBSSU(&tag, ur, vr, &tol, &zero, &dim, &nc, &nr, &ou, &ov, &pts, &uk, &vk, &props, &err);
    EXPECT_EQ(err, 0);
    return take_lists(dim, nc, nr, ou, ov, pts, uk, vk, props);
  };
  // At the domain's first knot a uniform quadratic stands at the middle of its first leg.
  const double start[2] = {2.0, 0.0};
  double q[3], n[3];
  int err = 0;
  ENPOPS(&tag, start, q, n, &err);
  EXPECT_LT(norm(sub(v3(q), {0.5, 0.5, 0.0})), 1e-15);
  const read_bsurface plain = whole();
  ASSERT_EQ(psk_force_type(tag, PSK_BSURF_PERIODIC_U), 0);
  const read_bsurface wrapped = whole();
  EXPECT_TRUE(plain.props.empty());
  EXPECT_EQ(wrapped.props, (std::vector<int>{PSK_BSURF_PERIODIC, PSK_BSURF_PERIODIC_U}));
  const int p = wrapped.uorder - 1, m = wrapped.ncols;
  ASSERT_EQ(m, plain.ncols - p);
  ASSERT_EQ(wrapped.uknots.size(), size_t(m + 1));
  // Unwrap as the reader does: the first p columns again at the end of every row, the knots
  // continued by their period at both ends.
  std::vector<double> net;
  for (int j = 0; j < wrapped.nrows; ++j)
    for (int i = 0; i < m + p; ++i)
      for (int k = 0; k < 3; ++k) net.push_back(wrapped.points[3 * (j * m + i % m) + k]);
  const double T = wrapped.uknots[m] - wrapped.uknots[0];
  std::vector<double> knots;
  for (int i = p; i >= 1; --i) knots.push_back(wrapped.uknots[m - i] - T);
  knots.insert(knots.end(), wrapped.uknots.begin(), wrapped.uknots.end());
  for (int i = 1; i <= p; ++i) knots.push_back(wrapped.uknots[i] + T);
  ASSERT_EQ(net.size(), plain.points.size());
  for (size_t i = 0; i < net.size(); ++i) EXPECT_NEAR(net[i], plain.points[i], 1e-15);
  ASSERT_EQ(knots.size(), plain.uknots.size());
  // The outermost knots do not shape the surface (the read-out repeats its end knots).
  for (size_t i = 1; i + 1 < knots.size(); ++i) EXPECT_NEAR(knots[i], plain.uknots[i], 1e-15);
}

}  // namespace

namespace {

// Points either side of the seam of a full-turn spun surface and of a surface swept from a
// circle are found on the surface (the angles wrap into the box).
TEST_F(surfaces, seams_of_spun_and_swept_surfaces) {
  const double Q[3] = {0.5, 0.0, 0.0}, up[3] = {0.0, 0.0, 1.0}, O[3] = {0, 0, 0};
  const double turn = 2 * kPi, r = 0.5, V[3] = {0.0, 0.0, 1.0};
  int line = 0, circle = 0, spun = 0, swept = 0, err = 0;
  CRLICU(Q, up, &line, &err);
  CRSIPS(&line, O, up, &turn, &spun, &err);
  ASSERT_EQ(err, 0);
  CRCICU(O, up, &r, &circle, &err);
  CRSEPS(&circle, V, &swept, &err);
  ASSERT_EQ(err, 0);
  for (int tag : {spun, swept}) {
    for (double a : {-0.05, 0.0, 0.05}) {
      const double p[3] = {0.5 * std::cos(a), 0.5 * std::sin(a), 0.3}, *P = p;
      double uv[2], f[3], n[3];
      ENPAPS(&tag, P, uv, &err);
      ASSERT_EQ(err, 0) << tag << " " << a;
      ENPOPS(&tag, uv, f, n, &err);
      EXPECT_LT(norm(sub(v3(f), v3(p))), 1e-12);
      // Normals away from the axis on both.
      EXPECT_NEAR(dot(v3(n), {std::cos(a), std::sin(a), 0}), tag == spun ? -1.0 : 1.0, 1e-12);
    }
  }
}

}  // namespace

namespace {

// A half circle turned by a little more than a half turn (a sphere's half as NX is given
// it): its points on the last meridian are also points of the circle's other half at angle
// 0, which the surface does not hold. Each point of the surface is found at its own
// parameters, inside the trimmed curve's interval.
TEST_F(surfaces, points_of_a_spun_trimmed_circle_are_found_on_its_own_half) {
  const double O[3] = {0, 0, 0}, normal[3] = {0.0, -1.0, 0.0}, up[3] = {0.0, 0.0, 1.0}, r = 0.003;
  const double t0 = kPi / 2, t1 = 3 * kPi / 2, turn = kPi + 0.0063;
  int circle = 0, half = 0, spun = 0, err = 0;
  CRCICU(O, normal, &r, &circle, &err);
  CRTRCU(&circle, &t0, &t1, &half, &err);
  CRSIPS(&half, O, up, &turn, &spun, &err);
  ASSERT_EQ(err, 0);
  double box[4];
  ENSUPA(&spun, box, &err);
  ASSERT_EQ(err, 0);
  for (double v : {0.0, 0.003, kPi / 2, kPi, turn})
    for (int i = 0; i <= 8; ++i) {
      const double at[2] = {box[0] + (box[1] - box[0]) * i / 8, v};
      double p[3], n[3], uv[2], q[3];
      ENPOPS(&spun, at, p, n, &err);
      ASSERT_EQ(err, 0);
      ENPAPS(&spun, p, uv, &err);
      ASSERT_EQ(err, 0) << v << " " << i;
      EXPECT_GE(uv[0], box[0] - 1e-12);
      EXPECT_LE(uv[0], box[1] + 1e-12);
      ENPOPS(&spun, uv, q, n, &err);
      EXPECT_LT(norm(sub(v3(q), v3(p))), 1e-10) << v << " " << i;
    }
}

}  // namespace
