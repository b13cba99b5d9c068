// Transforms: making them, refusals, and moved geometry sampled against the moved closed form.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tokens.h"
#include "support/ps_fixtures.h"

namespace {

constexpr double kPi = 3.141592653589793;
using vec3 = std::array<double, 3>;

struct transforms : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

double dist(vec3 a, vec3 b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// The closed form of each transform the test makes, applied to a point.
struct motion {
  std::string name;
  std::function<int()> make;  // transform tag
  std::function<vec3(vec3)> apply;
  double scale;
};

vec3 rotate_about(vec3 p, vec3 c, vec3 u, double a) {
  const double l = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
  for (double& x : u) x /= l;
  const vec3 r = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
  const double d = u[0] * r[0] + u[1] * r[1] + u[2] * r[2];
  const vec3 x = {u[1] * r[2] - u[2] * r[1], u[2] * r[0] - u[0] * r[2], u[0] * r[1] - u[1] * r[0]};
  vec3 out;
  for (int k = 0; k < 3; ++k)
    out[k] = c[k] + r[k] * std::cos(a) + x[k] * std::sin(a) + u[k] * d * (1 - std::cos(a));
  return out;
}

std::vector<motion> motions() {
  return {
      {"translation",
       [] {
         const double d[3] = {0, 3, 4}, len = 2.5;
         int t = 0, err = 0;
         CRETRA(d, &len, &t, &err);
         return err ? 0 : t;
       },
       [](vec3 p) {
         return vec3{p[0], p[1] + 1.5, p[2] + 2.0};
       },
       1.0},
      {"rotation",
       [] {
         const double c[3] = {1, 2, 3}, u[3] = {1, 1, 0}, a = 0.7;
         int t = 0, err = 0;
         CREROT(c, u, &a, &t, &err);
         return err ? 0 : t;
       },
       [](vec3 p) {
         return rotate_about(p, {1, 2, 3}, {1, 1, 0}, 0.7);
       },
       1.0},
      {"mirror",
       [] {
         const double m[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
         int t = 0, err = 0;
         CRETFM(m, &t, &err);
         return err ? 0 : t;
       },
       [](vec3 p) {
         return vec3{-p[0], -p[1], -p[2]};
       },
       1.0},
      {"scale",
       [] {
         const double c[3] = {1, -1, 0.5}, s = 2.5;
         int t = 0, err = 0;
         CREQSC(c, &s, &t, &err);
         return err ? 0 : t;
       },
       [](vec3 p) {
         return vec3{1 + 2.5 * (p[0] - 1), -1 + 2.5 * (p[1] + 1), 0.5 + 2.5 * (p[2] - 0.5)};
       },
       2.5},
      {"matrix",
       [] {
         // A rotation about z by 90 degrees times 3, with a translation.
         const double m[16] = {0, -3, 0, 1, 3, 0, 0, 2, 0, 0, 3, 3, 0, 0, 0, 1};
         int t = 0, err = 0;
         CRETFM(m, &t, &err);
         return err ? 0 : t;
       },
       [](vec3 p) {
         return vec3{-3 * p[1] + 1, 3 * p[0] + 2, 3 * p[2] + 3};
       },
       3.0},
  };
}

// Curves of every kind at scale s, sampled at parameters t0..t1 (line: lengths x s).
struct curve_kind {
  std::string name;
  std::function<int(double)> make;
  double t0, t1;
  bool length_param;
};

int line(double s) {
  const double p[3] = {s, 2 * s, -s}, d[3] = {3, 0, 4};
  int t = 0, err = 0;
  CRLICU(p, d, &t, &err);
  return t;
}
int circle(double s) {
  const double c[3] = {s, -s, 2 * s}, n[3] = {0.3, -0.2, 0.9}, r = 0.75 * s;
  int t = 0, err = 0;
  CRCICU(c, n, &r, &t, &err);
  return t;
}
int ellipse(double s) {
  const double c[3] = {0, s, 0}, n[3] = {0, 0, 2}, a = 2 * s, m[3] = {1, 1, 0}, b = 0.5 * s;
  int t = 0, err = 0;
  CRELCU(c, n, &a, m, &b, &t, &err);
  return t;
}
int cubic(double s) {
  std::vector<double> P = {0, 0, 0, 1, 2, 0, 2, 2, 1, 3, 0, 1, 4, 1, 0, 5, 3, 2};
  for (double& x : P) x *= s;
  const std::vector<double> U = {0, 0, 0, 0, 0.4, 0.4, 1, 1, 1, 1};
  int dim = 3, order = 4, n = 6, zero = 0, result = 0, t = 0, err = 0;
  CRBSPC(&dim, &order, &n, P.data(), U.data(), &zero, &result, &t, &err);
  return t;
}
int trim(int basis, double t0, double t1) {
  int t = 0, err = 0;
  CRTRCU(&basis, &t0, &t1, &t, &err);
  return t;
}

std::vector<curve_kind> kinds() {
  return {
      {"line", line, -2, 2, true},
      {"circle", circle, 0, 2 * kPi, false},
      {"ellipse", ellipse, 0, 2 * kPi, false},
      {"cubic", cubic, 0, 1, false},
      {"trimmed circle", [](double s) { return trim(circle(s), 5, 7.5); }, 5, 7.5, false},
      {"trimmed line", [](double s) { return trim(line(s), -s, 3 * s); }, -1, 3, true},
  };
}

vec3 at(int curve, double t) {
  double p[3] = {0, 0, 0};
  int err = 0;
  ENPOPC(&curve, &t, p, &err);
  EXPECT_EQ(err, 0);
  return {p[0], p[1], p[2]};
}

TEST_F(transforms, moved_curves_run_through_the_moved_points) {
  for (const motion& mo : motions())
    for (const curve_kind& k : kinds())
      for (double s : {1e-3, 10.0}) {
        SCOPED_TRACE(mo.name + " " + k.name + " at " + std::to_string(s));
        const int curve = k.make(s);
        ASSERT_NE(curve, 0);
        std::vector<vec3> before;
        const double ts = k.length_param ? s : 1.0;
        for (int i = 0; i <= 16; ++i)
          before.push_back(at(curve, (k.t0 + (k.t1 - k.t0) * i / 16) * ts));
        int tr = mo.make(), err = 0;
        ASSERT_NE(tr, 0);
        APPTRA(&curve, &tr, &err);
        ASSERT_EQ(err, 0);
        // Same parameters, moved points (a line's parameter, a length, scales).
        double t0 = 0, t1 = 0;
        ENCUPA(&curve, &t0, &t1, &err);
        for (int i = 0; i <= 16; ++i) {
          const double t = (k.t0 + (k.t1 - k.t0) * i / 16) * ts * (k.length_param ? mo.scale : 1.0);
          EXPECT_LT(dist(at(curve, t), mo.apply(before[static_cast<size_t>(i)])),
                    1e-12 * (1 + s * mo.scale))
              << "t " << t;
        }
      }
}

TEST_F(transforms, points_lists_and_refusals) {
  double x = 1, y = 2, z = 3;
  int p = 0, q = 0, err = 0;
  CRCAPO(&x, &y, &z, &p, &err);
  CRCAPO(&z, &y, &x, &q, &err);
  int type = PSK_LIST_TAG, list = 0, first = 1, n = 2, items[2] = {p, q};
  CRLIST(&type, &list, &err);
  PTTGLI(&list, &first, &n, items, &err);
  const motion mo = motions()[1];
  int tr = mo.make();
  APPTRA(&list, &tr, &err);
  ASSERT_EQ(err, 0);
  double c[3];
  OUTPOI(&p, c, &err);
  EXPECT_LT(dist({c[0], c[1], c[2]}, mo.apply({1, 2, 3})), 1e-14);
  OUTPOI(&q, c, &err);
  EXPECT_LT(dist({c[0], c[1], c[2]}, mo.apply({3, 2, 1})), 1e-14);

  // A whole number of turns makes no transform (error 32); a zero axis is refused.
  const double o[3] = {0, 0, 0}, zdir[3] = {0, 0, 1};
  for (double a : {0.0, 2 * kPi, -4 * kPi}) {
    int t = -1;
    CREROT(o, zdir, &a, &t, &err);
    EXPECT_EQ(err, PSK_ERR_NULL_ROTATION);
    EXPECT_EQ(t, 0);
  }
  double a = 1;
  int t = 0;
  CREROT(o, o, &a, &t, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  double inf = HUGE_VAL;
  CREROT(o, zdir, &inf, &t, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_ANGLE);
  CRETRA(o, &a, &t, &err);
  EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  for (double s : {0.0, -2.0}) {
    CREQSC(o, &s, &t, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_VALUE);
  }
  const double shear[16] = {1, 0.1, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const double perspective[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0.5, 1};
  const double squash[16] = {1, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const double* m : {shear, perspective, squash}) {
    CRETFM(m, &t, &err);
    EXPECT_EQ(err, PSK_ERR_NON_ORTHOGONAL);
    EXPECT_EQ(t, 0);
  }
  // Not a transform, and a list holding something that cannot be moved: nothing changes.
  APPTRA(&p, &p, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
  int bad = 0, items2[2] = {q, tr};
  CRLIST(&type, &bad, &err);
  PTTGLI(&bad, &first, &n, items2, &err);
  const std::string dump = psk_dump();
  APPTRA(&bad, &tr, &err);
  EXPECT_EQ(err, PSK_ERR_UNSUPPORTED);
  EXPECT_EQ(psk_dump(), dump);
  // An injected fault changes nothing either.
  psk_fault("APPTRA", 1, 901, 0, 0);
  APPTRA(&q, &tr, &err);
  EXPECT_EQ(err, 901);
  EXPECT_EQ(psk_dump(), dump);
}

TEST_F(transforms, a_trimmed_curve_moves_with_a_copy_of_its_basis) {
  const int c = circle(1.0);
  const int tc = trim(c, 1, 2);
  const vec3 basis_before = at(c, 1.5);
  const motion mo = motions()[3];
  int tr = mo.make(), err = 0;
  APPTRA(&tc, &tr, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(dist(at(c, 1.5), basis_before), 0.0);  // the basis itself stays
  EXPECT_LT(dist(at(tc, 1.5), mo.apply(basis_before)), 1e-13);
  int basis = 0;
  double ends[6], params[2];
  OUTRCU(&tc, &basis, ends, params, &err);
  EXPECT_NE(basis, c);
  // Moving a basis in place moves the trimmed curves built on it.
  const int tc2 = trim(c, 1, 2);
  APPTRA(&c, &tr, &err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(dist(at(tc2, 1.5), mo.apply(basis_before)), 1e-13);
}

// A wire body by hand: one edge on a line between two vertices.
struct wire {
  int body, edge, v0, v1, curve, p0, p1;
};
wire make_wire() {
  wire w{};
  double a = 0, b = 1, z = 0;
  int err = 0;
  CRCAPO(&a, &z, &z, &w.p0, &err);
  CRCAPO(&b, &z, &z, &w.p1, &err);
  const double o[3] = {0, 0, 0}, d[3] = {2, 0, 0};
  CRLICU(o, d, &w.curve, &err);
  w.body = psk_new(PSK_CLASS_BODY);
  psk_modify(w.body)->type = PSK_BODY_WIRE;
  w.v0 = psk_new(PSK_CLASS_VERTEX);
  w.v1 = psk_new(PSK_CLASS_VERTEX);
  w.edge = psk_new(PSK_CLASS_EDGE);
  for (auto [t, g] : {std::pair{w.v0, w.p0}, {w.v1, w.p1}, {w.edge, w.curve}}) {
    psk_entity* e = psk_modify(t);
    e->body = w.body;
    e->geom = g;
  }
  psk_entity* e = psk_modify(w.edge);
  e->link[0] = w.v0;
  e->link[1] = w.v1;
  e->tolerance = 1e-5;
  return w;
}

TEST_F(transforms, a_body_gets_moved_copies_of_its_geometry) {
  const wire w = make_wire();
  const motion mo = motions()[3];  // scale 2.5
  int tr = mo.make(), err = 0;
  APPTRA(&w.body, &tr, &err);
  ASSERT_EQ(err, 0);
  const psk_entity* v0 = psk_get(w.v0);
  const psk_entity* e = psk_get(w.edge);
  EXPECT_NE(v0->geom, w.p0);
  EXPECT_NE(e->geom, w.curve);
  double c[3];
  OUTPOI(&v0->geom, c, &err);
  EXPECT_LT(dist({c[0], c[1], c[2]}, mo.apply({0, 0, 0})), 1e-14);
  OUTPOI(&w.p0, c, &err);  // the original geometry stays where it was
  EXPECT_EQ(c[0], 0.0);
  EXPECT_LT(dist(at(e->geom, 0.5 * 2.5), mo.apply({0.5, 0, 0})), 1e-14);
  EXPECT_DOUBLE_EQ(psk_get(w.edge)->tolerance, 2.5e-5);  // tolerances are lengths too
}

TEST_F(transforms, rolling_back_undoes_a_move) {
  const wire w = make_wire();
  const int c = circle(1.0);
  int err = 0;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  const std::string at_mark = psk_dump();
  int tr = motions()[3].make();
  APPTRA(&w.body, &tr, &err);
  APPTRA(&c, &tr, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NE(psk_dump(), at_mark);
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_mark);
}

TEST_F(transforms, a_face_surface_shared_by_two_faces_is_moved_once) {
  const wire w = make_wire();
  int plane = 0, err = 0;
  const double o[3] = {0, 0, 0}, nz[3] = {0, 0, 1};
  CRPLSU(o, nz, &plane, &err);
  ASSERT_EQ(err, 0);
  int faces[2];
  for (int& f : faces) {
    f = psk_new(PSK_CLASS_FACE);
    psk_modify(f)->body = w.body;
    psk_modify(f)->geom = plane;
  }
  const motion mo = motions()[1];  // rotation
  int tr = mo.make();
  APPTRA(&w.body, &tr, &err);
  ASSERT_EQ(err, 0);
  const int moved = psk_get(faces[0])->geom;
  EXPECT_NE(moved, plane);
  EXPECT_EQ(psk_get(faces[1])->geom, moved);
  // The moved plane holds the moved points of the plane.
  for (vec3 p : {vec3{0, 0, 0}, vec3{3, -2, 0}, vec3{-1, 5, 0}}) {
    const vec3 q = mo.apply(p);
    double d = 0, foot[3], params[2];
    int nearest = 0, option = 0;
    CLPTEN(q.data(), &moved, &option, &d, foot, params, &nearest, &err);
    ASSERT_EQ(err, 0);
    EXPECT_LT(d, 1e-12);
  }
}

TEST_F(transforms, sp_curves_follow_their_moved_surface) {
  for (const motion& mo : motions())
    for (int kind = 0; kind < 2; ++kind) {
      SCOPED_TRACE(mo.name + (kind ? " cylinder" : " plane"));
      int surf = 0, err = 0;
      const double o[3] = {0.5, -1, 2}, ax[3] = {0.2, 0.1, 1}, r = 0.8;
      if (kind) {
        CRCYSU(o, ax, &r, &surf, &err);
      } else {
        CRPLSU(o, ax, &surf, &err);
      }
      ASSERT_EQ(err, 0);
      const double P[9] = {0.1, 0.2, 1, 1.0, 0.5, 0.5, 2.0, 0.9, 1};
      const double U[6] = {0, 0, 0, 1, 1, 1};
      int dim = 3, order = 3, n = 3, zero = 0, one = 1, sp = 0;
      CRSPCU(&surf, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
      ASSERT_EQ(err, 0);
      std::vector<vec3> before;
      for (int i = 0; i <= 10; ++i) before.push_back(at(sp, i / 10.0));
      int tr = mo.make();
      APPTRA(&sp, &tr, &err);
      ASSERT_EQ(err, 0);
      for (int i = 0; i <= 10; ++i)
        EXPECT_LT(dist(at(sp, i / 10.0), mo.apply(before[static_cast<size_t>(i)])), 1e-12) << i;
      int basis = 0, odim, oorder, on, pts, kn;
      OUSPCU(&sp, &basis, &odim, &oorder, &on, &pts, &kn, &err);
      EXPECT_NE(basis, surf);  // a moved copy; the surface itself stays
    }
}

vec3 point_of_vertex(int v) {
  double c[3] = {0, 0, 0};
  int point = psk_get(v)->geom, err = 0;
  OUTPOI(&point, c, &err);
  EXPECT_EQ(err, 0);
  return {c[0], c[1], c[2]};
}

// Moves look a body's entities up in an index kept beside the session; a body deleted,
// looked up, and brought back by roll back must move whole.
TEST_F(transforms, a_body_brought_back_by_roll_back_moves_whole) {
  const fx_body cube = fx_unit_cube();
  ASSERT_EQ(cube.ifail, 0);
  const std::vector<int> members = psk_body_members(cube.body);
  std::vector<std::pair<int, vec3>> corners;  // vertex, its point
  for (int t : members)
    if (psk_get(t)->cls == PSK_CLASS_VERTEX) corners.push_back({t, point_of_vertex(t)});
  ASSERT_EQ(corners.size(), 8u);
  int err = 0;
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  DELENT(&cube.body, &err);
  ASSERT_EQ(err, 0);
  EXPECT_TRUE(psk_body_members(cube.body).empty());
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_body_members(cube.body), members);
  const motion mo = motions()[0];  // translation
  int tr = mo.make();
  APPTRA(&cube.body, &tr, &err);
  ASSERT_EQ(err, 0);
  for (const auto& [v, p] : corners)
    EXPECT_LT(dist(point_of_vertex(v), mo.apply(p)), 1e-14) << v;
}

// A face's outward normal (surface normal times sense) at the middle of its vertices, and
// the turn of its first loop about it (the sign of the loop polygon's area).
struct face_look {
  vec3 centre, normal;
  double turn;
};
face_look look(int face) {
  face_look f{};
  const psk_entity* fe = psk_get(face);
  const psk_entity* loop = psk_get(fe->kids.at(0));
  std::vector<vec3> pts;
  for (int fin : loop->kids) {
    const psk_entity* fi = psk_get(fin);
    const psk_entity* edge = psk_get(fi->link[0]);
    pts.push_back(point_of_vertex(fi->sense ? edge->link[0] : edge->link[1]));
  }
  for (const vec3& p : pts)
    for (int k = 0; k < 3; ++k) f.centre[k] += p[k] / static_cast<double>(pts.size());
  int surface = 0, sense = 0, err = 0;
  IDSOFF(&face, &surface, &sense, &err);
  double uv[2], at[3], n[3];
  ENPAPS(&surface, f.centre.data(), uv, &err);
  ENPOPS(&surface, uv, at, n, &err);
  EXPECT_EQ(err, 0);
  for (int k = 0; k < 3; ++k) f.normal[k] = sense ? n[k] : -n[k];
  for (size_t i = 0; i < pts.size(); ++i) {
    const vec3& a = pts[i];
    const vec3& b = pts[(i + 1) % pts.size()];
    const vec3 c = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2],
                    a[0] * b[1] - a[1] * b[0]};
    f.turn += c[0] * f.normal[0] + c[1] * f.normal[1] + c[2] * f.normal[2];
  }
  return f;
}

TEST_F(transforms, a_mirrored_solid_faces_outwards_with_its_loops_turned_the_same_way) {
  const double through_origin[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};
  const double in_a_plane[16] = {-1, 0, 0, 2, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const double* m : {through_origin, in_a_plane}) {
    fx_body b = fx_unit_cube();
    ASSERT_EQ(b.ifail, 0);
    std::vector<double> turns;
    for (int f : b.faces) turns.push_back(look(f).turn);
    int tr = 0, err = 0;
    CRETFM(m, &tr, &err);
    APPTRA(&b.body, &tr, &err);
    ASSERT_EQ(err, 0);
    vec3 centre;
    for (int i = 0; i < 3; ++i)
      centre[i] = 0.5 * (m[4 * i] + m[4 * i + 1] + m[4 * i + 2]) + m[4 * i + 3];
    for (size_t i = 0; i < b.faces.size(); ++i) {
      const face_look f = look(b.faces[i]);
      const vec3 out = {f.centre[0] - centre[0], f.centre[1] - centre[1], f.centre[2] - centre[2]};
      EXPECT_GT(out[0] * f.normal[0] + out[1] * f.normal[1] + out[2] * f.normal[2], 0.4) << i;
      EXPECT_GT(f.turn * turns[i], 0.0) << i;
    }
    int nopts = 0, count = -1, states = 0, ents = 0, positions = 0;
    CHCKEN(&b.body, &nopts, nullptr, &count, &states, &ents, &positions, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(transforms, a_mirrored_face_on_a_bsurface_keeps_facing_the_same_way) {
  // The unit square sheet, its plane replaced by the same plane as a bilinear B-surface
  // whose Su x Sv points along -z (so the face takes sense 0 to face +z).
  fx_body b = fx_square_sheet(1.0);
  ASSERT_EQ(b.ifail, 0);
  const double P[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0};  // u along y, v along x
  const double K[4] = {0, 0, 1, 1};
  int dim = 3, order = 2, cols = 2, rows = 2, zero = 0, result = 0, bs = 0, err = 0;
  CRBSPS(&dim, &order, &order, &cols, &rows, P, K, K, &zero, &result, &bs, &err);
  ASSERT_EQ(err, 0);
  const int face = b.faces.at(0);
  psk_modify(face)->geom = bs;
  psk_modify(face)->sense = 0;
  const vec3 before = look(face).normal;
  ASSERT_NEAR(before[2], 1.0, 1e-12);
  const double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1};  // z -> -z
  int tr = 0;
  CRETFM(m, &tr, &err);
  APPTRA(&b.body, &tr, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(look(face).normal[2], -1.0, 1e-12);  // the mirrored normal
  EXPECT_EQ(psk_get(face)->sense, 1);
}

}  // namespace

namespace {

// What is built on `tag`, by a pass over the session (the index's oracle).
std::vector<int> dependants_by_scan(int tag) {
  std::vector<int> out;
  for (int t : psk_live_tags()) {
    const psk_entity* e = psk_get(t);
    if (e->g && std::find(e->g->refs.begin(), e->g->refs.end(), tag) != e->g->refs.end())
      out.push_back(t);
  }
  return out;
}

// The index answers as the scan does for every live tag.
void expect_index_in_step(const char* step) {
  for (int t : psk_live_tags())
    EXPECT_EQ(psk_geom_dependants(t), dependants_by_scan(t)) << step << ", tag " << t;
}

}  // namespace

// A basis moved in place moves exactly the geometry built on it at that moment: the index
// of dependants follows creation, deletion, copies, moved copies and both kinds of roll back.
TEST_F(transforms, a_moved_basis_moves_what_is_built_on_it_now) {
  const int c = circle(1.0);
  const vec3 p = at(c, 1.5);
  const motion mo = motions()[3];
  const int tr = mo.make();
  int err = 0;
  const int gone = trim(c, 1, 2), kept = trim(c, 1, 2);
  EXPECT_EQ(psk_geom_dependants(c), (std::vector<int>{gone, kept}));
  DELENT(&gone, &err);
  ASSERT_EQ(err, 0);
  // A copy of a trimmed curve is built on a copy of its basis, not on the basis.
  int copy = 0;
  COPYEN(&kept, &copy, &err);
  ASSERT_EQ(err, 0);
  int copy_basis = 0;
  double ends[6], params[2];
  OUTRCU(&copy, &copy_basis, ends, params, &err);
  ASSERT_NE(copy_basis, c);
  EXPECT_EQ(psk_geom_dependants(c), std::vector<int>{kept});
  EXPECT_EQ(psk_geom_dependants(copy_basis), std::vector<int>{copy});
  expect_index_in_step("after delete and copy");

  // Made and deleted after an interface mark, then rolled back: the deleted one is back.
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  const int later = trim(c, 0.5, 1);
  DELENT(&kept, &err);
  EXPECT_EQ(psk_geom_dependants(c), std::vector<int>{later});
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_geom_dependants(c), std::vector<int>{kept});
  expect_index_in_step("after ROLBLM");
  // The same through a PK mark, with a move of a trimmed curve (its basis copied) between.
  int mark = 0;
  ASSERT_EQ(PK_MARK_create(&mark), 0);
  APPTRA(&kept, &tr, &err);
  ASSERT_EQ(err, 0);
  EXPECT_TRUE(psk_geom_dependants(c).empty());
  ASSERT_EQ(PK_MARK_goto(mark), 0);
  EXPECT_EQ(psk_geom_dependants(c), std::vector<int>{kept});
  expect_index_in_step("after PK_MARK_goto");

  // Moving the basis moves the trimmed curve built on it, and nothing else.
  const vec3 copy_before = at(copy, 1.5);
  APPTRA(&c, &tr, &err);
  ASSERT_EQ(err, 0);
  EXPECT_LT(dist(at(c, 1.5), mo.apply(p)), 1e-13);
  EXPECT_LT(dist(at(kept, 1.5), mo.apply(p)), 1e-13);
  EXPECT_EQ(dist(at(copy, 1.5), copy_before), 0.0);
  expect_index_in_step("after the move");
}

// Geometry built on geometry built on the moved one follows too: a surface swept along a
// trimmed curve of the moved circle.
TEST_F(transforms, a_moved_basis_moves_the_chain_built_on_it) {
  int err = 0;
  const int c = circle(1.0);
  const int tc = trim(c, 1, 2);
  const double dir[3] = {0, 0, 1};
  int sweep = 0;
  CRSEPS(&tc, dir, &sweep, &err);
  ASSERT_EQ(err, 0) << "CRSEPS";
  EXPECT_EQ(psk_geom_dependants(tc), std::vector<int>{sweep});
  const motion mo = motions()[0];
  const int tr = mo.make();
  double box[4];
  ASSERT_EQ(psk_surface_box(sweep, box), 0);
  const double u = 0.5 * (box[0] + box[1]), v = 0.5 * (box[2] + box[3]);
  double before[3], after[3];
  ASSERT_EQ(psk_surface_eval(sweep, u, v, before, nullptr, nullptr, nullptr), 0);
  APPTRA(&c, &tr, &err);
  ASSERT_EQ(err, 0);
  ASSERT_EQ(psk_surface_eval(sweep, u, v, after, nullptr, nullptr, nullptr), 0);
  EXPECT_LT(dist({after[0], after[1], after[2]}, mo.apply({before[0], before[1], before[2]})),
            1e-12);
  expect_index_in_step("after the chained move");
}
