// Shapes made by the kernel: primitives, scribing, booleans, sweeps, offsets, distances and
// the read-out approximations, checked on closed forms and by sampling.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "geometry/surfaces/surface_eval.h"
#include "gco/records/psurface.h"
#include "platform/parasolid/core/abort.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/geom/surface_internal.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/approximate.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct shapes : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override {
    psk_set_checkpoint_hook(nullptr);
    psk_clear_faults();
    psk_stop_session();
  }
};

std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
}

std::vector<double> real_items(int list) {
  int n = 0, err = 0, first = 1;
  COLIST(&list, &n, &err);
  std::vector<double> v(static_cast<size_t>(std::max(n, 0)));
  if (!err && n > 0) GTRLLI(&list, &first, &n, v.data(), &err);
  EXPECT_EQ(err, 0);
  return v;
}

// 1 while the tag names a live entity.
bool alive(int tag) {
  int types[20], n = 0, err = 0, max = 20;
  ENENTY(&tag, &max, types, &n, &err);
  return err == 0;
}

int body_type(int body) {
  int t = 0, err = 0;
  ENBYTY(&body, &t, &err);
  EXPECT_EQ(err, 0);
  return t;
}

int check_count(int body) {
  int n = -1, states = 0, ents = 0, pos = 0, err = 0, zero = 0;
  CHCKEN(&body, &zero, nullptr, &n, &states, &ents, &pos, &err);
  EXPECT_EQ(err, 0);
  return n;
}

double volume_of(int body) {
  psk_occt_report r;
  EXPECT_EQ(psk_occt_convert_report(body, &r), 0);
  return r.volume;
}

int line(const std::array<double, 3>& p, const std::array<double, 3>& q) {
  double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
  int c = 0, err = 0;
  CRLICU(p.data(), d, &c, &err);
  EXPECT_EQ(err, 0);
  return c;
}

int circle(const std::array<double, 3>& centre, const std::array<double, 3>& normal, double r) {
  int c = 0, err = 0;
  CRCICU(centre.data(), normal.data(), &r, &c, &err);
  EXPECT_EQ(err, 0);
  return c;
}

int minimum_body() {
  int p = 0, err = 0;
  CRMINO(&p, &err);
  EXPECT_EQ(err, 0);
  return p;
}

int scribe(int body, int curve, const std::array<double, 3>& s, const std::array<double, 3>& t) {
  int err = 0;
  SCRIBE(&body, &curve, s.data(), t.data(), &err);
  return err;
}

// A polygon scribed edge by edge onto a minimum body; the first failing error word.
int scribe_polygon(int body, const std::vector<std::array<double, 3>>& pts) {
  for (size_t i = 0; i + 1 < pts.size(); ++i)
    if (int err = scribe(body, line(pts[i], pts[i + 1]), pts[i], pts[i + 1])) return err;
  return 0;
}

int plane(const std::array<double, 3>& p, const std::array<double, 3>& n) {
  int s = 0, err = 0;
  CRPLSU(p.data(), n.data(), &s, &err);
  EXPECT_EQ(err, 0);
  return s;
}

// ---- CRCYSO ----

TEST_F(shapes, crcyso_cylinder_solid_kernel_layout) {
  const double base[3] = {0.1, -0.2, 0.3}, axis[3] = {0, 0.6, 0.8}, r = 0.25, h = 1.5;
  int body = 0, err = 0;
  CRCYSO(base, axis, &r, &h, &body, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
  EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 3u);
  EXPECT_EQ(of_class(body, PSK_CLASS_EDGE).size(), 2u);
  EXPECT_EQ(of_class(body, PSK_CLASS_VERTEX).size(), 2u);
  EXPECT_EQ(check_count(body), 0);
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(body, &rep), 0);
  EXPECT_NEAR(rep.volume, kPi * r * r * h, 1e-9);
  EXPECT_NEAR(rep.area, 2 * kPi * r * h + 2 * kPi * r * r, 1e-9);
  // Vertices on the end circles, h apart along the axis.
  std::vector<int> vs = of_class(body, PSK_CLASS_VERTEX);
  double p[2][3];
  for (int i = 0; i < 2; ++i) {
    int pt = 0;
    IDPOFV(&vs[i], &pt, &err);
    OUTPOI(&pt, p[i], &err);
    const double d[3] = {p[i][0] - base[0], p[i][1] - base[1], p[i][2] - base[2]};
    const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    const double radial = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - along * along);
    EXPECT_NEAR(radial, r, 1e-12);
    EXPECT_NEAR(along, i == 0 ? 0.0 : h, 1e-12);
  }
}

TEST_F(shapes, crcyso_refuses_bad_values) {
  const double base[3] = {0, 0, 0}, axis[3] = {0, 0, 1}, zero[3] = {0, 0, 0};
  struct {
    const double* axis;
    double r, h;
    int want;
  } cases[] = {{axis, 0.0, 1.0, PSK_ERR_RADIUS_ZERO},
               {axis, 1.0, 0.0, PSK_ERR_BAD_VALUE},
               {zero, 1.0, 1.0, PSK_ERR_BAD_VALUE},
               {axis, -1.0, 1.0, PSK_ERR_RADIUS_ZERO}};
  const std::string before = psk_dump();
  for (const auto& k : cases) {
    int body = 0, err = 0;
    CRCYSO(base, k.axis, &k.r, &k.h, &body, &err);
    EXPECT_EQ(err, k.want);
    EXPECT_EQ(body, -1);
  }
  EXPECT_EQ(psk_dump(), before);
}

// Deleting a body whose faces carry attributes (as the boolean does with its target).
TEST_F(shapes, delent_of_a_body_with_face_attributes) {
  fx_body cb = fx_unit_cube();
  const char* name = "SDL/ZUDO_COLOUR";
  int len = 15, def = 0, err = 0, none = 0, three = 3;
  ENDFNM(name, &len, &def, &err);
  const double rgb[3] = {0.1, 0.2, 0.3};
  for (int f : cb.faces) CREATT(&f, &def, &none, nullptr, &three, rgb, &none, nullptr, nullptr, &err);
  ASSERT_EQ(err, 0);
  DELENT(&cb.body, &err);
  EXPECT_EQ(err, 0);
  EXPECT_FALSE(alive(cb.body));
  for (int f : cb.faces) EXPECT_FALSE(alive(f));
}

// ---- SCRIBE ----

TEST_F(shapes, scribe_polygon_becomes_two_face_sheet) {
  const int body = minimum_body();
  ASSERT_EQ(scribe_polygon(body, {{0, 0, 0}, {1, 0, 0}}), 0);
  EXPECT_EQ(body_type(body), PSK_BODY_WIRE);
  EXPECT_EQ(of_class(body, PSK_CLASS_VERTEX).size(), 2u);  // the acorn at the origin reused
  ASSERT_EQ(scribe_polygon(body, {{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), 0);
  EXPECT_EQ(body_type(body), PSK_BODY_WIRE);
  ASSERT_EQ(scribe_polygon(body, {{0, 1, 0}, {0, 0, 0}}), 0);
  EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
  std::vector<int> shells = of_class(body, PSK_CLASS_SHELL);
  ASSERT_EQ(shells.size(), 1u);
  std::vector<int> faces = of_class(shells[0], PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(of_class(body, PSK_CLASS_EDGE).size(), 4u);
  // The plane along the first face's loop (counter-clockwise about +z): no fault.
  int err = 0, one = 1;
  const int pl = plane({0, 0, 0}, {0, 0, 1});
  ATTGEO(&faces[0], &pl, &one, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(check_count(body), 0);
  psk_occt_report rep;
  ASSERT_EQ(psk_occt_convert_report(body, &rep), 0);
  EXPECT_NEAR(rep.area, 1.0, 1e-12);
}

TEST_F(shapes, scribe_closed_circle_is_one_ring_edge) {
  const int body = minimum_body();
  const int c = circle({0, 0, 2}, {0, 1, 0}, 0.5);
  ASSERT_EQ(scribe(body, c, {0.5, 0, 2}, {0.5, 0, 2}), 0);
  EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
  EXPECT_EQ(of_class(body, PSK_CLASS_EDGE).size(), 1u);
  EXPECT_EQ(of_class(body, PSK_CLASS_VERTEX).size(), 1u);  // the acorn elsewhere is gone
  EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 2u);
}

TEST_F(shapes, scribe_crossings_and_bad_ends) {
  const int body = minimum_body();
  ASSERT_EQ(scribe_polygon(body, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}), 0);
  const std::string before = psk_dump();
  struct {
    std::array<double, 3> s, t;
    int want;
  } cases[] = {
      {{1, 1, 0}, {0.5, -1, 0}, PSK_ERR_CROSSING_EDGE},   // across the first edge
      {{1, 1, 0}, {0.5, 0, 0}, PSK_ERR_CROSSING_EDGE},    // ending inside an edge
      {{0, 2, 0}, {2, -2, 0}, PSK_ERR_CROSSING_VERTEX},   // through the vertex (1, 0)
  };
  for (const auto& k : cases) EXPECT_EQ(scribe(body, line(k.s, k.t), k.s, k.t), k.want);
  // Ends off the curve; nothing between the ends of a curve that does not close.
  const int l = line({0, 5, 0}, {1, 5, 0});
  EXPECT_EQ(scribe(body, l, {0, 0, 0}, {1, 5, 0}), PSK_ERR_BAD_END_POINTS);
  EXPECT_EQ(scribe(body, l, {1, 5, 0}, {1, 5, 0}), PSK_ERR_BAD_END_POINTS);
  EXPECT_EQ(psk_dump().size() > before.size(), true);  // only new curves were made
  // Only the new lines remain: the body is as it was.
  EXPECT_EQ(of_class(body, PSK_CLASS_EDGE).size(), 2u);
  // A sheet takes no further edges.
  const int sheet = fx_square_sheet(1.0).body;
  EXPECT_EQ(scribe(sheet, l, {0, 5, 0}, {1, 5, 0}), PSK_ERR_WRONG_CLASS);
}

TEST_F(shapes, scribe_nonplanar_loop_stays_a_wire) {
  const int body = minimum_body();
  ASSERT_EQ(scribe_polygon(body, {{0, 0, 0}, {1, 0, 0}, {1, 1, 1}, {0, 1, 0}, {0, 0, 0}}), 0);
  EXPECT_EQ(body_type(body), PSK_BODY_WIRE);
  EXPECT_TRUE(of_class(body, PSK_CLASS_FACE).empty());
}

// ---- runs twice ----

// Calls of the run without their tags: routine, error, state per line.
std::string call_outcomes() {
  std::string out;
  for (const psk_call_record& r : psk_calls())
    out += r.routine + " " + std::to_string(r.error) + " " + std::to_string(r.state) + "\n";
  return out;
}

std::string body_text(const std::vector<int>& bodies) {
  std::string text;
  EXPECT_EQ(psk_write_bodies(bodies.data(), static_cast<int>(bodies.size()), &text), 0);
  return text;
}

// Runs a case in this session and again in a fresh one: the call outcomes and the body
// texts must agree.
template <class F>
void twice(F run) {
  psk_clear_calls();
  const std::string first = run() + call_outcomes();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  EXPECT_EQ(run() + call_outcomes(), first);
}

int sign_of(int shell) {
  int sign = 0;
  EXPECT_EQ(PK_SHELL_find_sign(shell, &sign), 0);
  return sign;
}

// ---- SUBBYS ----

struct subbys_result {
  int err = -1, count = 0;
  std::vector<int> bodies;
};
subbys_result subtract(int target, const std::vector<int>& tools) {
  subbys_result r;
  const int list = fx_tag_list(tools);
  int out = 0;
  SUBBYS(&target, &list, &out, &r.count, &r.err);
  if (!r.err) r.bodies = fx_list_items(out);
  int e = 0;
  DELENT(&list, &e);
  if (out) DELENT(&out, &e);
  return r;
}

TEST_F(shapes, subbys_inner_cube_leaves_a_void_shell) {
  twice([]() -> std::string {
    const double a = 0.5;
    const int cube = fx_unit_cube().body;
    const int inner = fx_box({0.25, 0.25, 0.25}, {0.25 + a, 0.25 + a, 0.25 + a}).body;
    subbys_result r = subtract(cube, {inner});
    EXPECT_EQ(r.err, 0);
    if (r.bodies.size() != 1) {
      ADD_FAILURE() << "bodies " << r.bodies.size();
      return std::string();
    }
    EXPECT_EQ(r.count, 1);
    const int body = r.bodies[0];
    EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
    std::vector<int> shells = of_class(body, PSK_CLASS_SHELL);
    EXPECT_EQ(shells.size(), 2u);
    if (shells.size() == 2) {
      EXPECT_EQ(sign_of(shells[0]), PSK_SHELL_OUTER);
      EXPECT_EQ(sign_of(shells[1]), PSK_SHELL_VOID);
    }
    EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 12u);
    EXPECT_NEAR(volume_of(body), 1.0 - a * a * a, 1e-9);
    EXPECT_EQ(check_count(body), 0);
    // The target and the tool are used up.
    EXPECT_FALSE(alive(cube));
    EXPECT_FALSE(alive(inner));
    return body_text({body});
  });
}

TEST_F(shapes, subbys_void_volume_by_masspr) {
  const double a = 0.5;
  const int cube = fx_unit_cube().body;
  const int inner = fx_box({0.25, 0.25, 0.25}, {0.25 + a, 0.25 + a, 0.25 + a}).body;
  subbys_result r = subtract(cube, {inner});
  ASSERT_EQ(r.count, 1);
  int n = 1, sel = 14002, area = 0, vol = 0, mass = 0, cog = 0, inertia = 0, err = 0;
  double acc = 0.95;
  MASSPR(&n, &r.bodies[0], &sel, &acc, &area, &vol, &mass, &cog, &inertia, &err);
  ASSERT_EQ(err, 0);
  EXPECT_NEAR(real_items(vol)[0], 1.0 - a * a * a, 1e-7);
  EXPECT_NEAR(real_items(area)[0], 6.0 + 6 * a * a, 1e-7);
}

TEST_F(shapes, subbys_through_cut_split_by_a_sheet_and_non_manifold) {
  twice([]() -> std::string {
    std::string text;
    // A bar through the cube: volume closed form.
    {
      fx_body cb = fx_unit_cube();
      const int cube = cb.body;
      // A colour on the top face follows it through the cut.
      const char* name = "SDL/ZUDO_COLOUR";
      int len = 15, def = 0, err = 0, none = 0, three = 3;
      ENDFNM(name, &len, &def, &err);
      const double rgb[3] = {0.1, 0.2, 0.3};
      CREATT(&cb.faces[1], &def, &none, nullptr, &three, rgb, &none, nullptr, nullptr, &err);
      EXPECT_EQ(err, 0);
      const int bar = fx_box({0.25, 0.25, -1}, {0.75, 0.75, 2}).body;
      subbys_result r = subtract(cube, {bar});
      EXPECT_EQ(r.err, 0);
      EXPECT_EQ(r.count, 1);
      if (r.count == 1) {
        EXPECT_NEAR(volume_of(r.bodies[0]), 1.0 - 0.25, 1e-9);
        EXPECT_EQ(of_class(r.bodies[0], PSK_CLASS_SHELL).size(), 1u);
        EXPECT_EQ(of_class(r.bodies[0], PSK_CLASS_FACE).size(), 10u);
        int coloured = 0;
        for (int f : of_class(r.bodies[0], PSK_CLASS_FACE)) {
          int at = 0;
          IDATEN(&f, &def, &at, &err);
          if (!at) continue;
          ++coloured;
          int s2 = 0, sense = 0;
          IDSOFF(&f, &s2, &sense, &err);
          double uv[2] = {0, 0}, p[3], n[3];
          ENPOPS(&s2, uv, p, n, &err);
          EXPECT_NEAR(p[2], 1.0, 1e-12);  // the top plane
        }
        EXPECT_EQ(coloured, 1);
        text += body_text(r.bodies);
      }
    }
    // A sheet through the middle splits it in two halves.
    {
      const int cube = fx_unit_cube().body;
      const int sheet = fx_square_sheet(2.0).body;
      int tr = 0, err = 0;
      const double dir[3] = {-0.5, -0.5, 0.3}, dist = std::sqrt(0.25 + 0.25 + 0.09);
      CRETRA(dir, &dist, &tr, &err);
      APPTRA(&sheet, &tr, &err);
      EXPECT_EQ(err, 0);
      subbys_result r = subtract(cube, {sheet});
      EXPECT_EQ(r.err, 0);
      EXPECT_EQ(r.count, 2);
      double total = 0;
      for (int b : r.bodies) {
        EXPECT_EQ(body_type(b), PSK_BODY_SOLID);
        total += volume_of(b);
      }
      EXPECT_NEAR(total, 1.0, 1e-9);
      if (r.count == 2) {
        const double v0 = volume_of(r.bodies[0]), v1 = volume_of(r.bodies[1]);
        EXPECT_NEAR(std::min(v0, v1), 0.3, 1e-9);
        text += body_text(r.bodies);
      }
    }
    // Two quarters taken away leave two blocks on one edge: not a manifold body.
    {
      const int slab = fx_box({0, 0, 0}, {2, 2, 1}).body;
      const int q1 = fx_box({1, 0, -1}, {3, 1, 2}).body;
      const int q2 = fx_box({-1, 1, -1}, {1, 3, 2}).body;
      const std::string before = psk_dump();
      subbys_result r = subtract(slab, {q1, q2});
      EXPECT_EQ(r.err, PSK_ERR_NON_MANIFOLD);
      EXPECT_EQ(body_type(slab), PSK_BODY_SOLID);  // nothing changed
    }
    return text;
  });
}

TEST_F(shapes, subbys_refuses_bad_arguments) {
  const int cube = fx_unit_cube().body;
  const int wire = fx_line_wire({0, 0, 0}, {1, 1, 1}).body;
  const int sheet = fx_square_sheet(1.0).body;
  EXPECT_EQ(subtract(cube, {wire}).err, PSK_ERR_WRONG_CLASS);
  EXPECT_EQ(subtract(cube, {cube}).err, PSK_ERR_BAD_VALUE);
  EXPECT_EQ(subtract(sheet, {cube}).err, PSK_ERR_WRONG_CLASS);
  EXPECT_EQ(subtract(cube, {}).err, PSK_ERR_BAD_LIST_INDEX);
  EXPECT_EQ(body_type(cube), PSK_BODY_SOLID);
}

// ---- SWIENT, SWEENT, CRSOFA ----

// A disc of radius r centred at (R, 0, 0) in the plane y = 0, made as the pipe route makes
// it: a circle scribed on a minimum body, the plane on the first face.
int disc(double R, double r) {
  const int body = minimum_body();
  const int c = circle({R, 0, 0}, {0, 1, 0}, r);
  EXPECT_EQ(scribe(body, c, {R + r, 0, 0}, {R + r, 0, 0}), 0);
  std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
  EXPECT_EQ(faces.size(), 2u);
  const int pl = plane({R, 0, 0}, {0, 1, 0});
  int one = 1, err = 0;
  if (!faces.empty()) ATTGEO(&faces[0], &pl, &one, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(check_count(body), 0);
  return body;
}

TEST_F(shapes, swient_disc_by_a_turn_has_the_pappus_volume) {
  twice([]() -> std::string {
    const double R = 0.6, r = 0.15;
    struct {
      double angle;
      double part;
    } cases[] = {{2 * kPi, 1.0}, {kPi / 2, 0.25}, {-kPi / 3, 1.0 / 6}};
    std::string text;
    for (const auto& k : cases) {
      const int body = disc(R, r);
      const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1};
      int lateral = 0, err = 0;
      SWIENT(&body, origin, z, &k.angle, &lateral, &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(body_type(body), PSK_BODY_SOLID);  // in place: the same tag
      EXPECT_NEAR(volume_of(body), k.part * 2 * kPi * R * kPi * r * r, 1e-9);
      EXPECT_EQ(check_count(body), 0);
      // The lateral faces are the body's toroidal faces.
      std::vector<int> side = fx_list_items(lateral);
      EXPECT_FALSE(side.empty());
      for (int f : side) {
        int s = 0, sense = 0, type = 0, e = 0, senseo = 0;
        double p[3], d[3], v1, v2;
        IDSOFF(&f, &s, &sense, &e);
        OUTSUR(&s, &type, p, d, &v1, &v2, &senseo, &e);
        EXPECT_NE(type, PSK_SURF_PLANE);
      }
      text += body_text({body});
    }
    return text;
  });
}

TEST_F(shapes, sweent_square_and_crsofa_of_a_spun_profile) {
  twice([]() -> std::string {
    std::string text;
    // A unit square swept by (0, 0, 2): a box of volume 2, four lateral faces.
    {
      const int body = fx_square_sheet(1.0).body;
      const double v[3] = {0, 0, -2};
      int lateral = 0, err = 0;
      SWEENT(&body, v, &lateral, &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
      EXPECT_NEAR(volume_of(body), 2.0, 1e-9);
      EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 6u);
      EXPECT_EQ(fx_list_items(lateral).size(), 4u);
      EXPECT_EQ(check_count(body), 0);
      text += body_text({body});
      // Its four sides alone do not close: a sheet, state 13402; the box stays.
      int option = PSK_CRSOFA_OPTION, bodies = 0, count = 0, states = 0;
      CRSOFA(&lateral, &option, &bodies, &count, &states, &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(count, 1);
      EXPECT_EQ(fx_list_items(states), std::vector<int>{PSK_CRSOFA_OPEN});
      std::vector<int> tube = fx_list_items(bodies);
      if (tube.size() == 1) {
        EXPECT_EQ(body_type(tube[0]), PSK_BODY_SHEET);
        EXPECT_EQ(of_class(tube[0], PSK_CLASS_FACE).size(), 4u);
      }
      EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 6u);
    }
    // A minimum body swept: a wire of one edge, the lateral list that edge.
    {
      const int body = fx_minimum({1, 2, 3}).body;
      const double v[3] = {0.5, 0, 0};
      int lateral = 0, err = 0;
      SWEENT(&body, v, &lateral, &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(body_type(body), PSK_BODY_WIRE);
      std::vector<int> es = of_class(body, PSK_CLASS_EDGE);
      EXPECT_EQ(es.size(), 1u);
      EXPECT_EQ(fx_list_items(lateral), es);
      text += body_text({body});
    }
    // An open profile from the axis and back, spun a whole turn: a sheet whose faces close.
    {
      const double h = 1.0, w = 0.4;
      const int body = minimum_body();
      EXPECT_EQ(scribe_polygon(body, {{0, 0, 0}, {w, 0, 0}, {w, 0, h}, {0, 0, h}}), 0);
      const double origin[3] = {0, 0, 0}, z[3] = {0, 0, 1}, turn = 2 * kPi;
      int lateral = 0, err = 0;
      SWIENT(&body, origin, z, &turn, &lateral, &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(body_type(body), PSK_BODY_SHEET);
      EXPECT_EQ(fx_list_items(lateral).size(), 3u);
      EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 3u);
      int option = PSK_CRSOFA_OPTION, bodies = 0, count = 0, states = 0;
      CRSOFA(&lateral, &option, &bodies, &count, &states, &err);
      EXPECT_EQ(err, 0);
      EXPECT_EQ(count, 1);
      std::vector<int> made = fx_list_items(bodies);
      std::vector<int> st = fx_list_items(states);
      if (count == 1) {
        EXPECT_EQ(st[0], PSK_CRSOFA_SOLID);
        EXPECT_EQ(body_type(made[0]), PSK_BODY_SOLID);
        EXPECT_NEAR(volume_of(made[0]), kPi * w * w * h, 1e-9);
        text += body_text(made);
      }
      option = 13302;
      CRSOFA(&lateral, &option, &bodies, &count, &states, &err);
      EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
    }
    return text;
  });
}

TEST_F(shapes, scribed_contour_swept_and_changes_rolled_back) {
  // The contour route: a square scribed on a minimum body, the plane on its first face, swept.
  const int body = minimum_body();
  ASSERT_EQ(scribe_polygon(body, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}), 0);
  std::vector<int> faces = of_class(body, PSK_CLASS_FACE);
  ASSERT_EQ(faces.size(), 2u);
  const int pl = plane({0, 0, 0}, {0, 0, 1});
  int one = 1, err = 0;
  ATTGEO(&faces[0], &pl, &one, &err);
  ASSERT_EQ(err, 0);
  ROLSMK(&err);
  ASSERT_EQ(err, 0);
  const std::string at_mark = psk_dump();
  const double v[3] = {0, 0, 0.5};
  int lateral = 0;
  SWEENT(&body, v, &lateral, &err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(body_type(body), PSK_BODY_SOLID);
  EXPECT_NEAR(volume_of(body), 0.5, 1e-9);
  EXPECT_EQ(of_class(body, PSK_CLASS_FACE).size(), 6u);
  EXPECT_EQ(check_count(body), 0);
  // Back at the mark: the sheet as it was, and a cut of the box undone the same way.
  ROLBLM(&err);
  ASSERT_EQ(err, 0);
  EXPECT_EQ(psk_dump(), at_mark);
  const int cube = fx_unit_cube().body;
  const int tool = fx_box({0.5, 0.5, 0.5}, {2, 2, 2}).body;
  ROLSMK(&err);
  const std::string before_cut = psk_dump();
  EXPECT_EQ(subtract(cube, {tool}).err, 0);
  ROLBLM(&err);
  EXPECT_EQ(psk_dump(), before_cut);
  // An armed fault answers at once and changes nothing.
  ASSERT_EQ(psk_fault("SUBBYS", 1, PSK_ERR_NON_MANIFOLD, 0, 0), 0);
  const std::string before_fault = psk_dump();
  subbys_result r = subtract(cube, {tool});
  EXPECT_EQ(r.err, PSK_ERR_NON_MANIFOLD);
  EXPECT_EQ(psk_dump(), before_fault);
  int injected = 0;
  for (const psk_call_record& rec : psk_calls())
    if (rec.routine == "SUBBYS") injected = rec.injected;
  EXPECT_EQ(injected, 1);
}

void abort_now(const char*, int) {
  int input = PSK_KABORT_INPUT, err = 0;
  KABORT(&input, &err);
}

TEST_F(shapes, kabort_ends_a_boolean_and_a_spin_changing_nothing) {
  const int cube = fx_unit_cube().body;
  const int tool = fx_box({0.5, 0.5, 0.5}, {2, 2, 2}).body;
  const int body = disc(0.6, 0.1);
  const std::string before = psk_dump();
  psk_set_checkpoint_hook(abort_now);
  EXPECT_EQ(subtract(cube, {tool}).err, PSK_ERR_ABORTED);
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, angle = kPi;
  int lateral = 0, err = 0;
  SWIENT(&body, o, z, &angle, &lateral, &err);
  EXPECT_EQ(err, PSK_ERR_ABORTED);
  psk_set_checkpoint_hook(nullptr);
  EXPECT_EQ(psk_dump(), before);
  // The session goes on.
  SWIENT(&body, o, z, &angle, &lateral, &err);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(subtract(cube, {tool}).err, 0);
}

// ---- OFFABY ----

TEST_F(shapes, offaby_grows_a_box_in_place) {
  twice([]() -> std::string {
    const int body = fx_box({0, 0, 0}, {1, 2, 3}).body;
    const double d = 0.1, tol = 1e-5;
    int one = 1, zero = 0, max = 20, state = -1, err = 0;
    OFFABY(&body, &d, &one, &zero, &zero, &zero, &tol, &max, &state, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(state, PSK_OFFSET_DONE);
    // The box grown by d with rounded edges and corners (Steiner's formula).
    const double a = 1, b = 2, c = 3;
    const double v = a * b * c + 2 * (a * b + b * c + c * a) * d + kPi * (a + b + c) * d * d +
                     4.0 / 3 * kPi * d * d * d;
    EXPECT_NEAR(volume_of(body), v, 1e-6);
    OFFABY(&body, &d, &zero, &zero, &zero, &zero, &tol, &max, &state, &err);
    EXPECT_EQ(err, PSK_ERR_BAD_TOKEN);
    return body_text({body});
  });
}

// ---- CLPTEN on topology, PK_TOPOL_range ----

TEST_F(shapes, nearest_points_on_faces_edges_and_bodies) {
  const int cube = fx_unit_cube().body;
  std::vector<int> faces = of_class(cube, PSK_CLASS_FACE);
  std::vector<int> edges = of_class(cube, PSK_CLASS_EDGE);
  const double p[3] = {0.3, 0.4, 2.5};  // above the top face
  double d = 0, q[3], params[2];
  int nearest = 0, err = 0, zero = 0;
  CLPTEN(p, &cube, &zero, &d, q, params, &nearest, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(d, 1.5, 1e-9);
  EXPECT_NEAR(q[2], 1.0, 1e-9);
  // A list of all faces: the top one is nearest, with its plane's parameters.
  const int list = fx_tag_list(faces);
  CLPTEN(p, &list, &zero, &d, q, params, &nearest, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(d, 1.5, 1e-9);
  EXPECT_GE(nearest, 1);
  const int top = faces[static_cast<size_t>(nearest - 1)];
  int s = 0, sense = 0;
  IDSOFF(&top, &s, &sense, &err);
  double at[3], n[3];
  ENPOPS(&s, params, at, n, &err);
  EXPECT_NEAR(at[0], 0.3, 1e-9);
  EXPECT_NEAR(at[1], 0.4, 1e-9);
  EXPECT_NEAR(at[2], 1.0, 1e-9);
  // Beyond a corner of a face: the nearest point is on its edge; on an edge, t on its curve.
  const double far[3] = {2, 2, 2};
  CLPTEN(far, &top, &zero, &d, q, params, &nearest, &err);
  EXPECT_NEAR(d, std::sqrt(3.0), 1e-9);
  const int e0 = edges[0];
  CLPTEN(far, &e0, &zero, &d, q, params, &nearest, &err);
  EXPECT_EQ(err, 0);
  int curve = 0;
  IDCOFE(&e0, &curve, &err);
  double on[3];
  ENPOPC(&curve, &params[0], on, &err);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(on[k], q[k], 1e-9);
  // PK_TOPOL_range from a point body: the end on the face.
  PK_POINT_sf sf;
  sf.position[0] = 0.3, sf.position[1] = 0.4, sf.position[2] = 2.5;
  int pt = 0, probe = 0;
  EXPECT_EQ(PK_POINT_create(&sf, &pt), 0);
  EXPECT_EQ(PK_POINT_make_minimum_body(pt, &probe), 0);
  PK_TOPOL_range_results r;
  EXPECT_EQ(PK_TOPOL_range(probe, top, nullptr, &r), 0);
  EXPECT_NEAR(r.distance, 1.5, 1e-9);
  EXPECT_EQ(r.ends[1].entity, top);
  EXPECT_NEAR(r.ends[1].position[2], 1.0, 1e-9);
  EXPECT_NEAR(r.ends[0].position[2], 2.5, 1e-9);
  // A cylinder's lateral face: the distance is the radial gap.
  const int cyl = fx_cylinder(0.3, 1.0).body;
  const double side[3] = {1.0, 0.0, 0.5};
  CLPTEN(side, &cyl, &zero, &d, q, params, &nearest, &err);
  EXPECT_EQ(err, 0);
  EXPECT_NEAR(d, 0.7, 1e-9);
}

// ---- approximations ----

// Largest distance of a B-curve read-out (dim 3 or 4) from a kernel curve over its range.
double bcurve_gap(int curve, int dim, int order, int n, int pts, int kn, double t0, double t1) {
  std::vector<double> P = real_items(pts), K = real_items(kn);
  EXPECT_EQ(P.size(), static_cast<size_t>(dim * n));
  EXPECT_EQ(K.size(), static_cast<size_t>(n + order));
  EXPECT_NEAR(K.front(), t0, 1e-12);
  EXPECT_NEAR(K.back(), t1, 1e-12);
  int bc = 0, zero = 0, result = 0, err = 0;
  CRBSPC(&dim, &order, &n, P.data(), K.data(), &zero, &result, &bc, &err);
  EXPECT_EQ(err, 0);
  double worst = 0;
  for (int i = 0; i <= 400; ++i) {
    const double t = t0 + (t1 - t0) * i / 400;
    double a[3], b[3];
    ENPOPC(&curve, &t, a, &err);
    ENPOPC(&bc, &t, b, &err);
    worst = std::max(worst, std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                      (a[2] - b[2]) * (a[2] - b[2])));
  }
  return worst;
}

// An SP-curve on a cylinder of radius 0.2: a helix-like diagonal of its (height, angle) box.
int sp_on_cylinder(int* surface) {
  int cyl = 0, err = 0;
  const double o[3] = {0, 0, 0}, z[3] = {0, 0, 1}, r = 0.2;
  CRCYSU(o, z, &r, &cyl, &err);
  const double P[6] = {0.0, 0.0, 0.5, 2.0, 1.0, 4.0}, U[6] = {0, 0, 0, 1, 1, 1};
  int sp = 0, dim = 2, order = 3, n = 3, zero = 0, one = 1;
  CRSPCU(&cyl, &dim, &order, &n, P, U, &zero, &one, &sp, &err);
  EXPECT_EQ(err, 0);
  *surface = cyl;
  return sp;
}

TEST_F(shapes, approximations_lie_within_their_tolerance) {
  twice([]() -> std::string {
    std::string text;
    int cyl = 0;
    const int sp = sp_on_cylinder(&cyl);
    for (double tol : {1e-4, 1e-6}) {
      int zero = 0, dim, order, n, pts, kn, props, err = 0;
      OUBSCU(&sp, &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
      EXPECT_EQ(err, 0);
      EXPECT_LE(bcurve_gap(sp, dim, order, n, pts, kn, 0.0, 1.0), tol);
      text += std::to_string(n) + " ";
    }
    // An edge on the SP-curve, between vertices inside it: OUBSED runs between them.
    {
      const double range[2] = {0.25, 0.75};
      int lst = fx_real_list({range[0], range[1]}), opt = PSK_CRBYGE_RANGE, nopt = 1, wire = 0,
          err = 0;
      CRBYGE(&sp, &nopt, &opt, &lst, &wire, &err);
      EXPECT_EQ(err, 0);
      std::vector<int> es = of_class(wire, PSK_CLASS_EDGE);
      EXPECT_EQ(es.size(), 1u);
      double tol = 1e-6;
      int zero = 0, dim, order, n, pts, kn, props;
      OUBSED(&es[0], &tol, &zero, &dim, &order, &n, &pts, &kn, &props, &err);
      EXPECT_EQ(err, 0);
      EXPECT_LE(bcurve_gap(sp, dim, order, n, pts, kn, 0.25, 0.75), tol);
    }
    // Surfaces: every kernel surface made here has an exact form, so the fit that OUBSSU
    // and OUBSFA fall back on is run directly, on a torus box.
    {
      int tor = 0, err = 0;
      const double c[3] = {0.1, 0.2, 0.3}, ax[3] = {0, 0.6, 0.8}, R = 0.5, r = 0.2;
      CRTOSU(c, ax, &R, &r, &tor, &err);
      EXPECT_EQ(err, 0);
      const psk_geom* g = psk_geom_of(tor, &err);
      const double box[4] = {0.3, 2.5, -1.0, 1.5};
      const double tol = 1e-5;
      gco::psurface* ps = nullptr;
      EXPECT_EQ(psk_occt_approx_surface(*g, box, tol, &ps), 0);
      if (!ps) return std::string();
      // Dense samples within tol, Su x Sv along the kernel normal; the fit runs on the
      // kernel's parameters, its u mirrored when it was turned round.
      double worst = 0, turn = 0;
      for (int i = 0; i <= 24; ++i)
        for (int j = 0; j <= 24; ++j) {
          const double u = box[0] + (box[1] - box[0]) * i / 24, v = box[2] + (box[3] - box[2]) * j / 24;
          double p[3], n[3];
          psk_surface_eval_of(*g, u, v, p, nullptr, nullptr, n);
          double best = HUGE_VAL, side = 0;
          for (double uu : {u, box[0] + box[1] - u}) {
            const double uv[2] = {uu, v};
            double out[9];
            EXPECT_EQ(eval_psurface_points_derivs(ps, 1, uv, out), 0);
            const double d = std::hypot(out[0] - p[0], out[1] - p[1], out[2] - p[2]);
            if (d < best) {
              best = d;
              const double x[3] = {out[4] * out[8] - out[5] * out[7], out[5] * out[6] - out[3] * out[8],
                                   out[3] * out[7] - out[4] * out[6]};
              side = x[0] * n[0] + x[1] * n[1] + x[2] * n[2];
            }
          }
          worst = std::max(worst, best);
          turn += side;
        }
      EXPECT_LE(worst, tol);
      EXPECT_GT(turn, 0.0);
      text += std::to_string(ps->ncols) + "x" + std::to_string(ps->nrows);
      free_psurface(&ps);
      // No tolerance: no fit.
      EXPECT_EQ(psk_occt_approx_surface(*g, box, 0.0, &ps), PSK_ERR_SURF_NO_BSPLINE);
    }
    return text;
  });
}

TEST_F(shapes, oucocu_points_follow_the_curve) {
  twice([]() -> std::string {
    std::string text;
    const int c = circle({0, 0, 0}, {0, 0, 1}, 1.0);
    const double s[3] = {1, 0, 0}, e[3] = {0, 1, 0}, tol = 1e-4, angle = 0.05, step = 0.01;
    int pts = 0, count = 0, err = 0;
    OUCOCU(&c, s, e, &tol, &angle, &step, &pts, &count, &err);
    EXPECT_EQ(err, 0);
    std::vector<double> xyz = real_items(pts);
    EXPECT_EQ(xyz.size(), static_cast<size_t>(count));
    EXPECT_GE(count, 6);
    EXPECT_NEAR(xyz[0], 1.0, 1e-12);
    EXPECT_NEAR(xyz[static_cast<size_t>(count) - 2], 1.0, 1e-12);
    for (int i = 0; i + 5 < count; i += 3) {
      const double* a = &xyz[static_cast<size_t>(i)];
      const double* b = a + 3;
      EXPECT_NEAR(std::hypot(a[0], a[1], a[2]), 1.0, 1e-12);
      const double chord = std::hypot(b[0] - a[0], b[1] - a[1], b[2] - a[2]);
      EXPECT_LE(chord, step + 1e-12);
      EXPECT_LE(1.0 - std::sqrt(1.0 - chord * chord / 4), tol);  // sag
      EXPECT_GE(std::atan2(b[1], b[0]), std::atan2(a[1], a[0]));  // in order
    }
    text += std::to_string(count);
    // A line run backwards: 961; too fine: 1064; an end off the curve: 1013.
    const int l = line({0, 0, 0}, {1, 0, 0});
    const double a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, off[3] = {0.5, 0.1, 0}, tiny = 1e-5;
    OUCOCU(&l, a1, a0, &tol, &angle, &step, &pts, &count, &err);
    EXPECT_EQ(err, PSK_ERR_ENDS_REVERSED);
    OUCOCU(&l, a0, a1, &tol, &angle, &tiny, &pts, &count, &err);
    EXPECT_EQ(err, PSK_ERR_TOLERANCES_TOO_TIGHT);
    OUCOCU(&l, a0, off, &tol, &angle, &step, &pts, &count, &err);
    EXPECT_EQ(err, PSK_ERR_NOT_ON_CURVE);
    OUCOCU(&l, a0, a1, &tol, &angle, &step, &pts, &count, &err);
    EXPECT_EQ(err, 0);
    EXPECT_EQ(count, 3 * 101);
    return text;
  });
}

}  // namespace
