// Shapes made by the kernel: primitives, scribing, booleans, sweeps, offsets, distances and
// the read-out approximations, checked on closed forms and by sampling.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/standin.h"
#include "platform/parasolid/tests/support/ps_fixtures.h"
#include "platform/parasolid/tokens.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct shapes : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

std::vector<int> of_class(int entity, int cls) {
  int list = 0, count = 0, err = 0;
  IDCOEN(&entity, &cls, &list, &count, &err);
  EXPECT_EQ(err, 0);
  std::vector<int> v = fx_list_items(list);
  DELENT(&list, &err);
  return v;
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

[[maybe_unused]] double volume_of(int body) {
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

}  // namespace
