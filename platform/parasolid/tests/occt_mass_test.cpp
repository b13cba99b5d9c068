// Tier 2 answers: mass properties, boxes, shell signs and the body check's tier-2 faults,
// against closed forms.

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

struct occt_mass : ::testing::Test {
  void SetUp() override { ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0); }
  void TearDown() override { psk_stop_session(); }
};

std::vector<double> reals(int list, int n) {
  std::vector<double> v((size_t)n, -1.0);
  int one = 1, err = 0;
  GTRLLI(&list, &one, &n, v.data(), &err);
  EXPECT_EQ(err, 0);
  return v;
}

struct masspr_out {
  int ifail = -1;
  double area = 0, volume = 0, mass = 0;
  std::vector<double> cog, inertia;
};

masspr_out masspr(std::vector<int> ents, int selector = PSK_MASS_CENTRE) {
  masspr_out o;
  int n = (int)ents.size(), l[5] = {-1, -1, -1, -1, -1};
  double accuracy = 0.95;
  MASSPR(&n, ents.data(), &selector, &accuracy, &l[0], &l[1], &l[2], &l[3], &l[4], &o.ifail);
  if (o.ifail) {
    for (int k = 0; k < 5; ++k) EXPECT_EQ(l[k], 0);
    return o;
  }
  o.area = reals(l[0], 1)[0];
  o.volume = reals(l[1], 1)[0];
  o.mass = reals(l[2], 1)[0];
  o.cog = reals(l[3], 3);
  o.inertia = reals(l[4], 9);
  int err = 0;
  for (int k = 0; k < 5; ++k) DELENT(&l[k], &err);
  return o;
}

// A solid and the closed forms of its volume, area, centre and inertia about the centre
// (diagonal: about x, y, z).
struct solid_case {
  const char* name;
  std::function<fx_body()> make;
  double volume, area;
  std::array<double, 3> cog, inertia;
};

std::vector<solid_case> solid_cases() {
  const double r = 0.3, h = 0.7, R = 0.5, a = 0.125, s = 0.4;
  const double bx = 2.0, by = 0.75, bz = 0.5, vb = bx * by * bz;
  const double vc = kPi * r * r * h, vs = 4 * kPi * s * s * s / 3, vt = 2 * kPi * kPi * R * a * a;
  return {
      {"box", [] { return fx_box({-1, 0.5, 2}, {1, 1.25, 2.5}); }, vb,
       2 * (bx * by + bx * bz + by * bz), {0, 0.875, 2.25},
       {vb * (by * by + bz * bz) / 12, vb * (bx * bx + bz * bz) / 12, vb * (bx * bx + by * by) / 12}},
      {"cylinder", [=] { return fx_cylinder(r, h); }, vc, 2 * kPi * r * h + 2 * kPi * r * r,
       {0, 0, h / 2},
       {vc * (3 * r * r + h * h) / 12, vc * (3 * r * r + h * h) / 12, vc * r * r / 2}},
      {"sphere", [=] { return fx_sphere(s); }, vs, 4 * kPi * s * s, {0, 0, 0},
       {0.4 * vs * s * s, 0.4 * vs * s * s, 0.4 * vs * s * s}},
      {"torus", [=] { return fx_torus(R, a); }, vt, 4 * kPi * kPi * R * a, {0, 0, 0},
       {vt * (R * R / 2 + 5 * a * a / 8), vt * (R * R / 2 + 5 * a * a / 8), vt * (R * R + 3 * a * a / 4)}},
  };
}

void expect_rel(double got, double want, double scale, const char* what) {
  EXPECT_NEAR(got, want, 1e-7 * scale) << what;
}

TEST_F(occt_mass, masspr_and_eval_mass_props_give_the_closed_forms) {
  for (const solid_case& c : solid_cases()) {
    SCOPED_TRACE(c.name);
    fx_body b = c.make();
    ASSERT_EQ(b.ifail, 0);
    masspr_out m = masspr({b.body});
    ASSERT_EQ(m.ifail, 0);
    expect_rel(m.area, c.area, c.area, "area");
    expect_rel(m.volume, c.volume, c.volume, "volume");
    expect_rel(m.mass, c.volume, c.volume, "mass");
    const double size = std::sqrt(c.area);
    const double imax = std::max({c.inertia[0], c.inertia[1], c.inertia[2]});
    for (int k = 0; k < 3; ++k) {
      expect_rel(m.cog[(size_t)k], c.cog[(size_t)k], size, "centre");
      for (int j = 0; j < 3; ++j)
        expect_rel(m.inertia[(size_t)(3 * k + j)], k == j ? c.inertia[(size_t)k] : 0.0, imax, "inertia");
    }
    // The reader's call on the solid region (options of version 7) and the sewing's call
    // on the body (amount and periphery selectors) answer the same.
    int n = 0, *regions = nullptr, solid_region = 0;
    ASSERT_EQ(PK_BODY_ask_regions(b.body, &n, &regions), 0);
    for (int i = 0; i < n; ++i) {
      int is_solid = 0;
      PK_REGION_is_solid(regions[i], &is_solid);
      if (is_solid) solid_region = regions[i];
    }
    PK_MEMORY_free(regions);
    PK_TOPOL_eval_mass_props_options reader;
    reader.mass = 14003, reader.periphery = 14006, reader.bound = 14007, reader.token4 = 25083;
    reader.token5 = 25083, reader.token6 = 26570, reader.token7 = 27270, reader.token8 = 26960;
    PK_TOPOL_eval_mass_props_options sewing;
    sewing.mass = 14001, sewing.periphery = 14006;
    for (auto [topol, options] : {std::pair{solid_region, &reader}, std::pair{b.body, &sewing}}) {
      double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
      ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &topol, 0.9, options, &amount, &mass, cog, moi, &periphery), 0);
      EXPECT_EQ(amount, m.volume);
      EXPECT_EQ(periphery, m.area);
      EXPECT_EQ(mass, m.volume);
      for (int k = 0; k < 3; ++k) EXPECT_EQ(cog[k], m.cog[(size_t)k]);
      for (int k = 0; k < 9; ++k) EXPECT_EQ(moi[k], m.inertia[(size_t)k]);
    }
  }
}

// A sphere whose one face is bounded by a meridian seam used both ways, on the analytic
// sphere and on the spun half circle: the closed forms on both.
TEST_F(occt_mass, a_sphere_bounded_by_its_seam_has_the_closed_forms) {
  const double r = 0.5;
  for (bool spun : {false, true}) {
    SCOPED_TRACE(spun ? "spun" : "analytic");
    const fx_topology t = fx_seam_loop_topology();
    const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
    ASSERT_EQ(res.ifail, 0);
    auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
    int err = 0, circle = 0, meridian = 0, surf = 0, south = 0, north = 0;
    const double origin[3] = {0, 0, 0}, normal[3] = {0, -1, 0}, z[3] = {0, 0, 1};
    const double zs = -r, zn = r, zero = 0, turn = 2 * kPi;
    CRCICU(origin, normal, &r, &circle, &err);
    const double ends[6] = {0, 0, -r, 0, 0, r};
    const int two = 2;
    CRCUPC(&circle, ends, &two, &meridian, &err);
    ASSERT_EQ(err, 0);
    if (spun)
      CRSIPS(&meridian, origin, z, &turn, &surf, &err);
    else
      CRSPSU(origin, &r, &surf, &err);
    ASSERT_EQ(err, 0);
    CRCAPO(&zero, &zero, &zs, &south, &err);
    CRCAPO(&zero, &zero, &zn, &north, &err);
    // The spun surface's Su x Sv points in: the face takes it against.
    const int one = 1, outward = spun ? 0 : 1, face = tag(3), edge = tag(5), v0 = tag(6),
              v1 = tag(7);
    ATTGEO(&face, &surf, &outward, &err);
    ASSERT_EQ(err, 0);
    ATTGEO(&edge, &meridian, &one, &err);
    ATTGEO(&v0, &south, &one, &err);
    ATTGEO(&v1, &north, &one, &err);
    ASSERT_EQ(err, 0);
    const masspr_out m = masspr({tag(1)});
    ASSERT_EQ(m.ifail, 0);
    EXPECT_NEAR(m.volume, 4.0 / 3.0 * kPi * r * r * r, 1e-9);
    EXPECT_NEAR(m.area, 4 * kPi * r * r, 1e-9);
  }
}

// A whole sphere bounded by a meridian of an axis of its own (as a ball modelled on a
// tilted axis comes to the kernel, whose sphere has a fixed axis), at each axis direction
// and off the origin: the closed forms, the meridian wherever it lies on the kernel's sphere.
TEST_F(occt_mass, a_sphere_bounded_by_a_meridian_of_any_axis_has_the_closed_forms) {
  const double r = 0.002, c[3] = {0.001, -0.002, 0.003};
  std::vector<std::array<double, 3>> axes;
  for (int k = 0; k < 12; ++k) axes.push_back({std::sin(kPi / 6 * k), 0.0, std::cos(kPi / 6 * k)});
  axes.push_back({1 / std::sqrt(3.0), 1 / std::sqrt(3.0), 1 / std::sqrt(3.0)});
  axes.push_back({0.0, std::sqrt(0.5), -std::sqrt(0.5)});
  for (const auto& a : axes) {
    SCOPED_TRACE(testing::Message() << a[0] << " " << a[1] << " " << a[2]);
    const fx_topology t = fx_seam_loop_topology();
    const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
    ASSERT_EQ(res.ifail, 0);
    auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
    // The meridian's plane holds the axis and a direction across it.
    const double across[3] = {a[2], 0.0, -a[0]};
    const double na = std::hypot(across[0], across[2]);
    double normal[3] = {0, 1, 0};
    if (na > 1e-9 || std::fabs(a[1]) > 1e-9) {
      const double w[3] = {std::fabs(a[1]) > 1e-9 ? 1.0 : across[0] / na, 0.0,
                           std::fabs(a[1]) > 1e-9 ? 0.0 : across[2] / na};
      normal[0] = a[1] * w[2] - a[2] * w[1];
      normal[1] = a[2] * w[0] - a[0] * w[2];
      normal[2] = a[0] * w[1] - a[1] * w[0];
      const double l = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
      for (double& x : normal) x /= l;
    }
    int err = 0, circle = 0, meridian = 0, surf = 0, south = 0, north = 0;
    CRCICU(c, normal, &r, &circle, &err);
    const double ends[6] = {c[0] - r * a[0], c[1] - r * a[1], c[2] - r * a[2],
                            c[0] + r * a[0], c[1] + r * a[1], c[2] + r * a[2]};
    const int two = 2;
    CRCUPC(&circle, ends, &two, &meridian, &err);
    ASSERT_EQ(err, 0);
    CRSPSU(c, &r, &surf, &err);
    CRCAPO(&ends[0], &ends[1], &ends[2], &south, &err);
    CRCAPO(&ends[3], &ends[4], &ends[5], &north, &err);
    ASSERT_EQ(err, 0);
    const int one = 1, face = tag(3), edge = tag(5), v0 = tag(6), v1 = tag(7);
    ATTGEO(&face, &surf, &one, &err);
    ATTGEO(&edge, &meridian, &one, &err);
    ATTGEO(&v0, &south, &one, &err);
    ATTGEO(&v1, &north, &one, &err);
    ASSERT_EQ(err, 0);
    const masspr_out m = masspr({tag(1)});
    ASSERT_EQ(m.ifail, 0);
    const double volume = 4.0 / 3.0 * kPi * r * r * r, area = 4 * kPi * r * r;
    EXPECT_NEAR(m.volume, volume, 1e-9 * volume);
    EXPECT_NEAR(m.area, area, 1e-9 * area);
    ASSERT_EQ(m.cog.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(m.cog[i], c[i], 1e-9 * r);
  }
}

// A sphere with a round cap cut out across its seam meridian: the rest of the sphere is
// one face round both poles, its loop running round the cap and up and down the seam to
// each pole. Its uv box is the whole sphere's, the cap's box reaches the cap circle's
// highest and lowest points (which fall between edge samples), and the two faces measure
// as the sphere.
TEST_F(occt_mass, a_sphere_face_round_both_poles_has_the_closed_forms) {
  const double r = 0.5, phi = 0.3, alpha = 0.4;  // cap centre latitude, angular radius
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});  // the cap
  t.add(PSK_CLASS_FACE, 4, {6});  // the rest
  t.add(PSK_CLASS_LOOP, 5, {11, 12});
  t.add(PSK_CLASS_LOOP, 6, {13, -13, -12, -14, 14, -11});
  t.add(PSK_CLASS_EDGE, 11, {21, 22});  // cap circle, A to B
  t.add(PSK_CLASS_EDGE, 12, {22, 21});  // cap circle, B to A
  t.add(PSK_CLASS_EDGE, 13, {21, 23});  // seam, A to the north pole
  t.add(PSK_CLASS_EDGE, 14, {24, 22});  // seam, south pole to B
  for (int v : {21, 22, 23, 24}) t.add(PSK_CLASS_VERTEX, v);
  const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_SOLID);
  ASSERT_EQ(res.ifail, 0);
  ASSERT_EQ(res.state, PSK_CRTOBY_OK);
  auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
  int err = 0, sph = 0, cap = 0, meridian = 0;
  const double origin[3] = {0, 0, 0}, down[3] = {0, -1, 0};
  const double n[3] = {std::cos(phi), 0, std::sin(phi)};
  const double centre[3] = {r * std::cos(alpha) * n[0], 0, r * std::cos(alpha) * n[2]};
  const double rho = r * std::sin(alpha);
  CRSPSU(origin, &r, &sph, &err);
  CRCICU(centre, n, &rho, &cap, &err);
  CRCICU(origin, down, &r, &meridian, &err);
  ASSERT_EQ(err, 0);
  auto point = [&](double x, double z) {
    int p = 0, e = 0;
    const double y = 0;
    CRCAPO(&x, &y, &z, &p, &e);
    EXPECT_EQ(e, 0);
    return p;
  };
  const int pts[4] = {point(r * std::cos(phi + alpha), r * std::sin(phi + alpha)),
                      point(r * std::cos(phi - alpha), r * std::sin(phi - alpha)), point(0, r),
                      point(0, -r)};
  const int one = 1;
  for (int f : {3, 4}) {
    const int face = tag(f);
    ATTGEO(&face, &sph, &one, &err);
  }
  for (int e : {11, 12}) {
    const int edge = tag(e);
    ATTGEO(&edge, &cap, &one, &err);
  }
  for (int e : {13, 14}) {
    const int edge = tag(e);
    ATTGEO(&edge, &meridian, &one, &err);
  }
  for (int k = 0; k < 4; ++k) {
    const int v = tag(21 + k);
    ATTGEO(&v, &pts[k], &one, &err);
  }
  ASSERT_EQ(err, 0);
  PK_UVBOX_t box;
  ASSERT_EQ(PK_FACE_find_uvbox(tag(4), &box), 0);
  EXPECT_NEAR(box.param[0], -kPi / 2, 1e-12);
  EXPECT_NEAR(box.param[2], kPi / 2, 1e-12);
  EXPECT_NEAR(box.param[3] - box.param[1], 2 * kPi, 1e-12);
  ASSERT_EQ(PK_FACE_find_uvbox(tag(3), &box), 0);
  EXPECT_NEAR(box.param[0], phi - alpha, 1e-9);
  EXPECT_NEAR(box.param[2], phi + alpha, 1e-9);
  // Across the seam in longitude: the cap reaches asin(sin alpha / cos phi) either side.
  EXPECT_NEAR(box.param[3] - box.param[1], 2 * std::asin(std::sin(alpha) / std::cos(phi)), 1e-9);
  const masspr_out m = masspr({tag(1)});
  ASSERT_EQ(m.ifail, 0);
  // The integration rule over the cut sphere gives a few parts in 1e8.
  EXPECT_NEAR(m.volume, 4.0 / 3.0 * kPi * r * r * r, 1e-6);
  EXPECT_NEAR(m.area, 4 * kPi * r * r, 1e-6);
}

// A triangle on a bilinear B-surface whose v = 1 side is one point: the face has three
// edges, none along the collapsed side, and measures as the triangle.
TEST_F(occt_mass, a_face_reaching_a_collapsed_side_of_its_b_surface_has_its_area) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});
  t.add(PSK_CLASS_FACE, 4, {6});  // rubber face
  t.add(PSK_CLASS_LOOP, 5, {7, 8, 9});
  t.add(PSK_CLASS_LOOP, 6, {-9, -8, -7});
  for (int k = 0; k < 3; ++k) t.add(PSK_CLASS_EDGE, 7 + k, {10 + k, 10 + (k + 1) % 3});
  for (int k = 0; k < 3; ++k) t.add(PSK_CLASS_VERTEX, 10 + k);
  const fx_crtoby_result res = fx_crtoby(t, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES);
  ASSERT_EQ(res.ifail, 0);
  ASSERT_EQ(res.state, PSK_CRTOBY_OK);
  auto tag = [&](int id) { return res.tags[static_cast<size_t>(t.at(id))]; };
  const double a = 0.2;
  const double corner[3][3] = {{0, 0, 0}, {a, 0, 0}, {0, a, 0}};
  // u fastest: (0,0) (1,0) (0,1) (1,1), the last two the apex.
  const double net[12] = {0, 0, 0, a, 0, 0, 0, a, 0, 0, a, 0};
  const double knots[4] = {0, 0, 1, 1};
  int dim = 3, order = 2, n = 2, zero = 0, result = 0, surf = 0, err = 0;
  CRBSPS(&dim, &order, &order, &n, &n, net, knots, knots, &zero, &result, &surf, &err);
  ASSERT_EQ(err, 0);
  int rubber = tag(4);
  PIERCE(&rubber, &err);
  ASSERT_EQ(err, 0);
  const int one = 1, face = tag(3);
  ATTGEO(&face, &surf, &one, &err);
  ASSERT_EQ(err, 0);
  for (int k = 0; k < 3; ++k) {
    const double* p = corner[k];
    const double* q = corner[(k + 1) % 3];
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    int line = 0, point = 0;
    CRLICU(p, d, &line, &err);
    CRCAPO(&p[0], &p[1], &p[2], &point, &err);
    ASSERT_EQ(err, 0);
    const int edge = tag(7 + k), vertex = tag(10 + k);
    ATTGEO(&edge, &line, &one, &err);
    ATTGEO(&vertex, &point, &one, &err);
    ASSERT_EQ(err, 0);
  }
  psk_occt_report r;
  ASSERT_EQ(psk_occt_convert_report(tag(1), &r), 0);
  EXPECT_EQ(r.valid, 1);
  EXPECT_EQ(r.degenerated, 1);
  const masspr_out m = masspr({tag(1)});
  ASSERT_EQ(m.ifail, 0);
  EXPECT_NEAR(m.area, a * a / 2, 1e-12);
}

// A face on a rational B-surface takes the adaptive rule: the cube's top on a flat patch
// with uneven weights still gives the closed forms.
TEST_F(occt_mass, a_rational_face_meets_the_closed_forms_too) {
  fx_body cube = fx_unit_cube();
  const int top = cube.faces[1];
  std::vector<double> p;
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) p.insert(p.end(), {-0.5 + i, -0.5 + j, 1.0, 1.0 + 0.7 * ((i * 2 + j) % 3)});
  const double k[6] = {0, 0, 0, 1, 1, 1};
  int dim = 4, o = 3, n = 3, zero = 0, result = 0, bs = 0, err = 0, one = 1;
  CRBSPS(&dim, &o, &o, &n, &n, p.data(), k, k, &zero, &result, &bs, &err);
  ASSERT_EQ(err, 0);
  DETGEO(&top, &err);
  ASSERT_EQ(err, 0);
  ATTGEO(&top, &bs, &one, &err);
  ASSERT_EQ(err, 0);
  masspr_out m = masspr({cube.body});
  ASSERT_EQ(m.ifail, 0);
  EXPECT_NEAR(m.volume, 1.0, 1e-7);
  EXPECT_NEAR(m.area, 6.0, 6e-7);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(m.cog[(size_t)c], 0.5, 1e-7);
  EXPECT_NEAR(m.inertia[0], 1.0 / 6, 1e-7);
  EXPECT_NEAR(m.inertia[8], 1.0 / 6, 1e-7);
}

// The cylinder's lateral face, seamless between its two ring edges, on a B-surface that
// closes round the axis without repeating (a rational circle swept along z, the circle in u
// or in v, its ends at the edges' vertices): the converted copy gets a valid face with a
// seam, and the closed forms, as on the analytic cylinder.
TEST_F(occt_mass, a_seamless_face_on_a_closed_b_surface_that_does_not_repeat_has_the_closed_forms) {
  const double r = 0.04, h = 0.1;
  {
    // The analytic cylinder's face gets its seam back in the conversion.
    fx_body cyl = fx_cylinder(r, h);
    ASSERT_EQ(cyl.ifail, 0);
    psk_occt_report rep;
    ASSERT_EQ(psk_occt_convert_report(cyl.body, &rep), 0);
    EXPECT_EQ(rep.seams, 1);
  }
  for (const bool round_in_u : {true, false}) {
    SCOPED_TRACE(round_in_u ? "closed in u" : "closed in v");
    fx_body cyl = fx_seamless_cylinder(r, h, round_in_u);
    ASSERT_EQ(cyl.ifail, 0);
    // The copy has it on the surface made periodic, with a seam.
    psk_occt_report rep;
    ASSERT_EQ(psk_occt_convert_report(cyl.body, &rep), 0);
    EXPECT_EQ(rep.seams, 1);
    EXPECT_TRUE(rep.valid);
    const masspr_out m = masspr({cyl.body});
    ASSERT_EQ(m.ifail, 0);
    const double volume = kPi * r * r * h, area = 2 * kPi * r * (r + h);
    EXPECT_NEAR(m.volume, volume, 1e-9 * volume);
    EXPECT_NEAR(m.area, area, 1e-9 * area);
    ASSERT_EQ(m.cog.size(), 3u);
    EXPECT_NEAR(m.cog[0], 0.0, 1e-9 * h);
    EXPECT_NEAR(m.cog[1], 0.0, 1e-9 * h);
    EXPECT_NEAR(m.cog[2], h / 2, 1e-9 * h);
  }
}

// One-face sheets of flat B-surfaces whose knots run far from 0 (821 to 898 across u, a
// range wider than the kernel's unbounded stand-in once mistook for unbounded): the area
// of the rectangle, the face sampled on its own parameters.
TEST_F(occt_mass, a_sheet_whose_knots_do_not_start_at_0_has_its_area) {
  for (const double u0 : {821.0, -40.0}) {
    SCOPED_TRACE(u0);
    std::vector<double> p;
    const double xs[3] = {0.0, 0.1, 0.3};
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i) p.insert(p.end(), {xs[i], 0.2 * j, 0.05});
    const double uk[5] = {u0, u0, u0 + 29, u0 + 77, u0 + 77}, vk[4] = {-3, -3, 5, 5};
    int dim = 3, o = 2, nc = 3, nr = 2, zero = 0, result = 0, bs = 0, err = 0, sheet = 0;
    CRBSPS(&dim, &o, &o, &nc, &nr, p.data(), uk, vk, &zero, &result, &bs, &err);
    ASSERT_EQ(err, 0);
    CRBYGE(&bs, &zero, &zero, &zero, &sheet, &err);
    ASSERT_EQ(err, 0);
    const masspr_out m = masspr({sheet});
    ASSERT_EQ(m.ifail, 0);
    EXPECT_NEAR(m.area, 0.06, 1e-7 * 0.06);
    ASSERT_EQ(m.cog.size(), 3u);
    EXPECT_NEAR(m.cog[0], 0.15, 1e-9);
    EXPECT_NEAR(m.cog[1], 0.1, 1e-9);
  }
}

TEST_F(occt_mass, a_sheet_has_its_area_as_amount_and_mixed_types_give_505) {
  fx_body sheet = fx_square_sheet(0.5);
  ASSERT_EQ(sheet.ifail, 0);
  masspr_out m = masspr({sheet.body});
  ASSERT_EQ(m.ifail, 0);
  EXPECT_NEAR(m.area, 0.25, 1e-12);
  EXPECT_EQ(m.volume, 0.0);
  EXPECT_NEAR(m.mass, 0.25, 1e-12);
  EXPECT_NEAR(m.cog[0], 0.25, 1e-12);
  EXPECT_NEAR(m.cog[1], 0.25, 1e-12);
  EXPECT_NEAR(m.cog[2], 0.0, 1e-12);
  // Second moments of the square about its centre: a^4 / 12 about x and y, twice about z.
  EXPECT_NEAR(m.inertia[0], std::pow(0.5, 4) / 12, 1e-12);
  EXPECT_NEAR(m.inertia[8], std::pow(0.5, 4) / 6, 1e-12);
  PK_TOPOL_eval_mass_props_options sheet_options;
  sheet_options.mass = 14002, sheet_options.periphery = 14005;
  double amount = 0, mass = 0, cog[3], moi[9], periphery = 0;
  ASSERT_EQ(PK_TOPOL_eval_mass_props(1, &sheet.body, 0.9, &sheet_options, &amount, &mass, cog, moi,
                                     &periphery),
            0);
  EXPECT_NEAR(amount, 0.25, 1e-12);
  EXPECT_NEAR(periphery, 2.0, 1e-12);
  // A solid with a sheet: 505, and no lists.
  fx_body cube = fx_unit_cube();
  EXPECT_EQ(masspr({cube.body, sheet.body}).ifail, PSK_ERR_MIXED_TYPES);
  int both[2] = {cube.body, sheet.body};
  EXPECT_EQ(PK_TOPOL_eval_mass_props(2, both, 0.9, &sheet_options, &amount, &mass, cog, moi, &periphery),
            PSK_ERR_MIXED_TYPES);
  EXPECT_EQ(amount, 0.0);
  // Tokens the callers never give are refused.
  EXPECT_EQ(masspr({cube.body}, 14005).ifail, PSK_ERR_BAD_TOKEN);
  PK_TOPOL_eval_mass_props_options bad;
  bad.mass = 14006;
  EXPECT_EQ(PK_TOPOL_eval_mass_props(1, &cube.body, 0.9, &bad, &amount, &mass, cog, moi, &periphery),
            PSK_ERR_BAD_TOKEN);
}

TEST_F(occt_mass, an_assembly_sums_its_instances_where_they_are_placed) {
  fx_body cube = fx_unit_cube();
  int type = PSK_ASSEMBLY_TYPE, assembly = 0, err = 0;
  CREASS(&type, &assembly, &err);
  ASSERT_EQ(err, 0);
  const double x[3] = {1, 0, 0};
  double d = 3.0;
  int move = 0, ins = 0, itype = PSK_INSTANCE_TYPE, none = 0;
  CRETRA(x, &d, &move, &err);
  ASSERT_EQ(err, 0);
  CREINS(&assembly, &cube.body, &none, &itype, &ins, &err);
  ASSERT_EQ(err, 0);
  CREINS(&assembly, &cube.body, &move, &itype, &ins, &err);
  ASSERT_EQ(err, 0);
  masspr_out m = masspr({assembly}, PSK_MASS_ASSEMBLY);
  ASSERT_EQ(m.ifail, 0);
  EXPECT_NEAR(m.volume, 2.0, 1e-12);
  EXPECT_NEAR(m.area, 12.0, 1e-12);
  EXPECT_NEAR(m.cog[0], 2.0, 1e-12);
  EXPECT_NEAR(m.cog[1], 0.5, 1e-12);
  // About the common centre: each cube's own 1/6 plus its shift of 1.5 along x.
  EXPECT_NEAR(m.inertia[0], 2.0 / 6, 1e-12);
  EXPECT_NEAR(m.inertia[4], 2.0 / 6 + 2 * 1.5 * 1.5, 1e-11);
  double box[6];
  ENBXEN(&assembly, box, &err);
  ASSERT_EQ(err, 0);
  const double want[6] = {0, 0, 0, 4, 1, 1};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(box[k], want[k], 1e-12);
}

TEST_F(occt_mass, boxes_are_tight_around_bodies_faces_and_edges) {
  const double r = 0.3, h = 0.7;
  fx_body cyl = fx_cylinder(r, h);
  fx_body box = fx_box({-1, 0.5, 2}, {1, 1.25, 2.5});
  double b[6];
  int err = 0;
  ENBXEN(&cyl.body, b, &err);
  ASSERT_EQ(err, 0);
  const double cyl_box[6] = {-r, -r, 0, r, r, h};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], cyl_box[k], 1e-9);
  PK_TOPOL_find_box_2_options o;
  ASSERT_EQ(PK_TOPOL_find_box_2(box.body, &o, b), 0);
  const double box_box[6] = {-1, 0.5, 2, 1, 1.25, 2.5};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], box_box[k], 1e-12);
  ASSERT_EQ(PK_TOPOL_find_box(box.body, b), 0);
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], box_box[k], 1e-12);
  // The top disc of the cylinder alone.
  int disc = cyl.faces[2];
  ENBXEN(&disc, b, &err);
  ASSERT_EQ(err, 0);
  const double disc_box[6] = {-r, -r, h, r, r, h};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], disc_box[k], 1e-9);
  o.version = 2;
  EXPECT_EQ(PK_TOPOL_find_box_2(box.body, &o, b), PSK_ERR_BAD_TOKEN);
  int list = 0;
  int tag_type = PSK_LIST_TAG;
  CRLIST(&tag_type, &list, &err);
  ENBXEN(&list, b, &err);
  EXPECT_EQ(err, PSK_ERR_WRONG_CLASS);
}

struct check_fault {
  int state, entity;
};

std::vector<check_fault> chcken(int entity) {
  int zero = 0, count = -1, sl = -1, el = -1, pl = -1, err = -1;
  CHCKEN(&entity, &zero, &zero, &count, &sl, &el, &pl, &err);
  EXPECT_EQ(err, 0);
  std::vector<check_fault> out;
  if (count <= 0) return out;
  std::vector<int> s = fx_list_items(sl), e = fx_list_items(el);
  for (size_t i = 0; i < s.size(); ++i) out.push_back({s[i], e[i]});
  return out;
}

int shell_sign(int body) {
  int n = 0, *shells = nullptr, sign = 0;
  EXPECT_EQ(PK_BODY_ask_shells(body, &n, &shells), 0);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(PK_SHELL_find_sign(shells[0], &sign), 0);
  PK_MEMORY_free(shells);
  return sign;
}

TEST_F(occt_mass, the_check_is_silent_on_the_fixtures_and_shells_face_out) {
  std::vector<std::pair<const char*, std::function<fx_body()>>> fixtures = {
      {"cube", [] { return fx_unit_cube(); }},
      {"cylinder", [] { return fx_cylinder(0.3, 0.7); }},
      {"cone", [] { return fx_cone(0.3, 0.7); }},
      {"sphere", [] { return fx_sphere(0.4); }},
      {"torus", [] { return fx_torus(0.5, 0.125); }},
      {"sheet", [] { return fx_square_sheet(0.5); }},
  };
  for (auto& [name, make] : fixtures) {
    SCOPED_TRACE(name);
    fx_body b = make();
    ASSERT_EQ(b.ifail, 0);
    EXPECT_TRUE(chcken(b.body).empty());
    int type = 0, err = 0;
    ENBYTY(&b.body, &type, &err);
    EXPECT_EQ(shell_sign(b.body), type == PSK_BODY_SOLID ? PSK_SHELL_OUTER : PSK_SHELL_OPEN);
  }
}

TEST_F(occt_mass, an_inside_out_box_has_negative_volume_and_checks_13801) {
  fx_body b = fx_box({-1, 0.5, 2}, {1, 1.25, 2.5});
  int err = 0;
  NEGENT(&b.body, &err);
  ASSERT_EQ(err, 0);
  masspr_out m = masspr({b.body}, PSK_MASS_AMOUNT_AREA);
  ASSERT_EQ(m.ifail, 0);
  EXPECT_NEAR(m.volume, -0.75, 1e-12);
  EXPECT_NEAR(m.area, 2 * (1.5 + 1.0 + 0.375), 1e-12);
  std::vector<check_fault> f = chcken(b.body);
  ASSERT_EQ(f.size(), 1u);
  EXPECT_EQ(f[0].state, PSK_CHECK_INSIDE_OUT);
  EXPECT_EQ(f[0].entity, b.body);
  EXPECT_EQ(shell_sign(b.body), PSK_SHELL_VOID);
  // Turned back, it is sound again.
  NEGENT(&b.body, &err);
  EXPECT_TRUE(chcken(b.body).empty());
  EXPECT_EQ(shell_sign(b.body), PSK_SHELL_OUTER);
}

// A one-face sheet whose loop runs (0,0) -> (a,a) -> (a,0) -> (0,a): two edges cross.
fx_body bow_tie(double a) {
  fx_topology t;
  t.add(PSK_CLASS_BODY, 1, {2});
  t.add(PSK_CLASS_SHELL, 2, {3, 4});
  t.add(PSK_CLASS_FACE, 3, {5});
  t.add(PSK_CLASS_FACE, 4, {6});
  t.add(PSK_CLASS_LOOP, 5, {7, 8, 9, 10});
  t.add(PSK_CLASS_LOOP, 6, {-10, -9, -8, -7});
  for (int k = 0; k < 4; ++k) t.add(PSK_CLASS_EDGE, 7 + k, {11 + k, 11 + (k + 1) % 4});
  for (int k = 0; k < 4; ++k) t.add(PSK_CLASS_VERTEX, 11 + k);
  fx_body b;
  fx_crtoby_result r = fx_crtoby(t, PSK_CRTOBY_CLOSED_BY_EXTRA_FACES);
  b.ifail = r.ifail ? r.ifail : (r.state == PSK_CRTOBY_OK ? 0 : r.state);
  if (b.ifail) return b;
  auto tag = [&](int id) { return r.tags[(size_t)t.at(id)]; };
  b.body = r.tags[0];
  int err = 0, rubber = tag(4);
  PIERCE(&rubber, &err);
  const double c[4][3] = {{0, 0, 0}, {a, a, 0}, {a, 0, 0}, {0, a, 0}};
  const double z[3] = {0, 0, 1};
  int s = 0, one = 1, face = tag(3);
  CRPLSU(c[0], z, &s, &err);
  ATTGEO(&face, &s, &one, &err);
  b.faces = {face};
  for (int k = 0; k < 4; ++k) {
    const double* p = c[k];
    const double* q = c[(k + 1) % 4];
    const double d[3] = {q[0] - p[0], q[1] - p[1], q[2] - p[2]};
    int line = 0, point = 0, e = tag(7 + k), v = tag(11 + k);
    CRLICU(p, d, &line, &err);
    ATTGEO(&e, &line, &one, &err);
    CRCAPO(&p[0], &p[1], &p[2], &point, &err);
    ATTGEO(&v, &point, &one, &err);
  }
  b.ifail = err;
  return b;
}

TEST_F(occt_mass, a_self_crossing_face_checks_13804_and_13805) {
  fx_body b = bow_tie(0.5);
  ASSERT_EQ(b.ifail, 0);
  std::vector<check_fault> f = chcken(b.body);
  ASSERT_FALSE(f.empty());
  bool crossing = false, self = false;
  for (const check_fault& x : f) {
    EXPECT_EQ(x.entity, b.faces[0]);
    crossing = crossing || x.state == PSK_CHECK_FACE_SELF_INT;
    self = self || x.state == PSK_CHECK_GEOM_SELF_INT;
  }
  EXPECT_TRUE(crossing);
  EXPECT_TRUE(self);
}

// Each case in two sessions: the same answers, bit for bit, and the same call log.
TEST_F(occt_mass, answers_repeat_exactly) {
  auto run = [] {
    std::vector<double> out;
    std::string log;
    for (const solid_case& c : solid_cases()) {
      fx_body b = c.make();
      masspr_out m = masspr({b.body});
      out.insert(out.end(), {m.area, m.volume, m.mass});
      out.insert(out.end(), m.cog.begin(), m.cog.end());
      out.insert(out.end(), m.inertia.begin(), m.inertia.end());
      double box[6];
      int err = 0;
      ENBXEN(&b.body, box, &err);
      out.insert(out.end(), box, box + 6);
      out.push_back((double)chcken(b.body).size());
    }
    fx_body bt = bow_tie(0.5);
    for (const check_fault& f : chcken(bt.body)) out.push_back(f.state);
    for (const psk_call_record& r : psk_calls())
      log += r.routine + " " + std::to_string(r.error) + " " + std::to_string(r.state) + "\n";
    return std::make_pair(out, log);
  };
  auto first = run();
  psk_stop_session();
  ASSERT_EQ(psk_start_session(PSK_ENV_PS), 0);
  auto second = run();
  ASSERT_EQ(second.first.size(), first.first.size());
  for (size_t i = 0; i < first.first.size(); ++i) EXPECT_EQ(second.first[i], first.first[i]) << i;
  EXPECT_EQ(second.second, first.second);
}

}  // namespace
