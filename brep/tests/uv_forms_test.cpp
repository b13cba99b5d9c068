// Face uv operations: where uv runs lie in the parameter box, the snap of an iso finding to
// a box side that gives the same 3D points, the 3D check of a finding, the midpoint of two
// surfaces, pole uses put into a face, and the doubled areas under a uv curve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/faces/face_uv_ops.h"
#include "gco/records/face.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

std::vector<double> surface_points(gco_block* b, int id, const std::vector<double>& uv) {
  std::vector<double> p(uv.size() / 2 * 3);
  EXPECT_EQ(eval_surface_points(b, id, (int)uv.size() / 2, uv.data(), p.data()), 0);
  return p;
}

TEST(ClassifyUvPointsForm, FlagsAndValues) {
  const double box[4] = {0, 0, 10, 20};
  const double tu = 0.01, tv = 0.02;
  struct form_case {
    const char* what;
    std::vector<double> uv;
    int flags[6];
    double value;  // NAN: no value written
  };
  const form_case cases[] = {
      {"u-min", {0.005, 1, -0.01, 5, 0, 9}, {1, 0, 0, 0, 0, 0}, 0},
      {"u-max", {10, 1, 10.01, 5, 9.995, 9}, {0, 1, 0, 0, 0, 0}, 10},
      {"v-min", {1, 0.02, 4, -0.015, 8, 0}, {0, 0, 1, 0, 0, 0}, 0},
      {"v-max", {1, 20, 4, 19.99, 8, 20.015}, {0, 0, 0, 1, 0, 0}, 20},
      {"a corner point: u-min and v-max, the values summed", {0.001, 19.999},
       {1, 0, 0, 1, 0, 0}, 20},
      {"one tolerance past u-min: an interior iso-u at the mean", {0.011, 1, 0.02, 5, 0.029, 9},
       {0, 0, 0, 0, 1, 0}, 0.02},
      {"constant u, spread: one point farther than tu from the mean takes the first u",
       {4, 1, 4, 2, 4, 3, 4.019, 4}, {0, 0, 0, 0, 1, 0}, 4},
      {"constant u, one point past 2 tu of the first", {4, 1, 4.015, 2, 3.979, 3},
       {0, 0, 0, 0, 0, 0}, NAN},
      {"constant v at the mean", {1, 7, 5, 7.03, 9, 7.01}, {0, 0, 0, 0, 0, 1}, 7.0 + 0.04 / 3},
      {"a single interior point: both iso flags, the u value", {3, 7}, {0, 0, 0, 0, 1, 1}, 3},
      {"a diagonal: nothing", {1, 1, 5, 10, 9, 19}, {0, 0, 0, 0, 0, 0}, NAN},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    int flags[6] = {9, 9, 9, 9, 9, 9};
    double value = -123.0;
    ASSERT_EQ(classify_uv_points_form(c.uv.data(), (int)c.uv.size() / 2, box, tu, tv, flags,
                                      &value),
              0);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(flags[k], c.flags[k]) << "flag " << k;
    if (std::isnan(c.value))
      EXPECT_EQ(value, -123.0);
    else
      EXPECT_NEAR(value, c.value, 1e-12);
  }
  int flags[6] = {9, 9, 9, 9, 9, 9};
  double value = -1;
  const double one[2] = {0, 0};
  EXPECT_EQ(classify_uv_points_form(one, 0, box, tu, tv, flags, &value), -1);
  EXPECT_EQ(flags[0], 9);
}

// Unit sphere about z: u latitude in [-pi/2, pi/2], v longitude in [0, 2 pi]; the meridians
// v = 0 and v = 2 pi are one line in 3D. A cylinder of radius 1 about z, u the height.
struct snap_surfaces {
  surftest::surface_block sb;
  int sphere = 0, cylinder = 0;
  snap_surfaces() {
    sphere = surftest::add_sphere(sb, 1.0, kO, kX, kZ);
    cylinder = surftest::add_cylinder(sb, 1.0, kO, kX, kZ);
  }
};

TEST(SnapIsoFormToBoundary, NearerSideWhenItGivesTheSamePoints) {
  snap_surfaces s;
  const double sbox[4] = {-M_PI / 2, 0, M_PI / 2, 2 * M_PI};
  const double cbox[4] = {0, 0, 10, 2 * M_PI};
  // Points on the meridian v = 0 (the same as v = 2 pi), with their uv given at v0.
  auto meridian = [&](double v0, double v3d, std::vector<double>* uv, std::vector<double>* p) {
    std::vector<double> on;
    uv->clear();
    for (double u : {-1.0, -0.2, 0.5, 1.2}) {
      uv->insert(uv->end(), {u, v0});
      on.insert(on.end(), {u, v3d});
    }
    *p = surface_points(&s.sb.b, s.sphere, on);
  };
  struct snap_case {
    const char* what;
    int surface;
    const double* box;
    double v0, v3d;  // sphere: uv v and the meridian of the 3D points
    int form;
    double value;
    int form_after;
    double value_after;
  };
  const snap_case cases[] = {
      {"constant v halfway: a tie takes v-max, which matches", s.sphere, sbox, M_PI, 0, 6, M_PI,
       4, 2 * M_PI},
      {"constant v near v-min, which matches", s.sphere, sbox, 0.3, 0, 6, 0.3, 3, 0},
      {"constant v near v-max, which matches", s.sphere, sbox, 5.9, 0, 6, 5.9, 4, 2 * M_PI},
      {"the nearer side does not match: unchanged", s.sphere, sbox, 0.3, 1.0, 6, 0.3, 6, 0.3},
      {"a side finding is left alone", s.sphere, sbox, 0.0, 0, 3, 0.0, 3, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<double> uv, p;
    meridian(c.v0, c.v3d, &uv, &p);
    int form = c.form;
    double value = c.value;
    ASSERT_EQ(snap_iso_form_to_boundary(&s.sb.b, c.surface, p.data(), uv.data(), 4, 1e-9,
                                        c.box, &form, &value),
              0);
    EXPECT_EQ(form, c.form_after);
    EXPECT_DOUBLE_EQ(value, c.value_after);
  }
  // Constant u on the cylinder: points at height 0.0005 snap to u-min within 0.001, not at
  // 0.0001; a ring at height 9.9996 snaps to u-max.
  std::vector<double> uv, on;
  for (double v : {0.1, 1.0, 2.5, 4.0}) {
    uv.insert(uv.end(), {0.0005, v});
    on.insert(on.end(), {0.0005, v});
  }
  std::vector<double> p = surface_points(&s.sb.b, s.cylinder, on);
  int form = 5;
  double value = 0.0005;
  ASSERT_EQ(snap_iso_form_to_boundary(&s.sb.b, s.cylinder, p.data(), uv.data(), 4, 1e-4, cbox,
                                      &form, &value),
            0);
  EXPECT_EQ(form, 5);
  EXPECT_EQ(value, 0.0005);
  ASSERT_EQ(snap_iso_form_to_boundary(&s.sb.b, s.cylinder, p.data(), uv.data(), 4, 1e-3, cbox,
                                      &form, &value),
            0);
  EXPECT_EQ(form, 1);
  EXPECT_EQ(value, 0.0);
  for (size_t i = 0; i < uv.size(); i += 2) uv[i] = on[i] = 9.9996;
  p = surface_points(&s.sb.b, s.cylinder, on);
  form = 5;
  value = 9.9996;
  ASSERT_EQ(snap_iso_form_to_boundary(&s.sb.b, s.cylinder, p.data(), uv.data(), 4, 1e-3, cbox,
                                      &form, &value),
            0);
  EXPECT_EQ(form, 2);
  EXPECT_EQ(value, 10.0);
  // A surface that cannot be evaluated: -1, the finding untouched.
  form = 5;
  value = 0.5;
  EXPECT_EQ(snap_iso_form_to_boundary(&s.sb.b, 999, p.data(), uv.data(), 4, 1e-3, cbox, &form,
                                      &value),
            -1);
  EXPECT_EQ(form, 5);
  EXPECT_EQ(value, 0.5);
}

TEST(VerifyUvForm, EveryPointOnTheLineIn3d) {
  snap_surfaces s;
  // uv points near the iso-v line v = 1 of the cylinder; 3D points on it, one pushed off.
  std::vector<double> uv = {0.5, 1.0004, 1.5, 0.9997, 3.0, 1.0};
  std::vector<double> on = {0.5, 1.0, 1.5, 1.0, 3.0, 1.0};
  std::vector<double> p = surface_points(&s.sb.b, s.cylinder, on);
  gco_block* b = &s.sb.b;
  EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 1e-9, 6, 1.0), 0);
  EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 1e-9, 4, 1.0), 0);
  EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 1e-9, 6, 1.01), -1);
  // Forms 1, 2 and 5 fix u: with u = 0.5 only the first point is on its place.
  EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 1e-9, 5, 0.5), -1);
  std::vector<double> col = {2.0, 0.1, 2.0, 1.1, 2.0, 3.0};
  std::vector<double> pc = surface_points(b, s.cylinder, col);
  for (int form : {1, 2, 5}) EXPECT_EQ(verify_uv_form(b, s.cylinder, pc.data(), col.data(), 3, 1e-9, form, 2.0), 0);
  // The distance may reach the tolerance but not pass it.
  p[3 * 1 + 2] += 0.01;
  EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 0.0100001, 6, 1.0), 0);
  EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 0.0099, 6, 1.0), -1);
  for (int bad : {0, 7, -1})
    EXPECT_EQ(verify_uv_form(b, s.cylinder, p.data(), uv.data(), 3, 1.0, bad, 1.0), -1);
  EXPECT_EQ(verify_uv_form(b, 999, p.data(), uv.data(), 3, 1.0, 6, 1.0), -1);
}

TEST(SurfacePairMidpoint, MeetsWithinTolerance) {
  surftest::surface_block sb;
  const double o2[3] = {0, 0, 0.002};
  const int p1 = surftest::add_plane(sb, kO, kX, kY);
  const int p2 = surftest::add_plane(sb, o2, kX, kY);
  const int cyl = surftest::add_cylinder(sb, 1.0, kO, kX, kZ);
  const double uv1[2] = {0.3, 0.4}, uv2[2] = {0.3, 0.4};
  double pt[3] = {7, 7, 7};
  ASSERT_EQ(surface_pair_midpoint(&sb.b, p1, p2, uv1, uv2, 0.0025, pt), 0);
  EXPECT_NEAR(pt[0], 0.3, 1e-15);
  EXPECT_NEAR(pt[1], 0.4, 1e-15);
  EXPECT_NEAR(pt[2], 0.001, 1e-15);
  const double far[3] = {7, 7, 7};
  std::copy(far, far + 3, pt);
  EXPECT_EQ(surface_pair_midpoint(&sb.b, p1, p2, uv1, uv2, 0.0015, pt), -1);
  EXPECT_EQ(pt[0], 7);
  // The cylinder at height 0.001, angle pi/4 meets the plane's point (cos, sin, 0).
  const double cuv[2] = {0.001, M_PI / 4}, puv[2] = {std::cos(M_PI / 4), std::sin(M_PI / 4)};
  ASSERT_EQ(surface_pair_midpoint(&sb.b, cyl, p1, cuv, puv, 0.0011, pt), 0);
  EXPECT_NEAR(pt[0], std::cos(M_PI / 4), 1e-12);
  EXPECT_NEAR(pt[2], 0.0005, 1e-12);
  EXPECT_EQ(surface_pair_midpoint(&sb.b, cyl, 999, cuv, puv, 1.0, pt), -1);
}

// A face of two loops (3 and 2 uses) with tagged uses and a uv line on each.
gco::face* two_loop_face() {
  gco::face* f = create_face(2100, 0, 1, 2, 5, 1);
  f->nedges[0] = 3;
  f->nedges[1] = 2;
  for (int i = 0; i < 5; ++i) {
    f->edgeptr[i] = 11 + i;
    f->direction[i] = i % 2 ? -1 : 1;
    create_uv_line(i, 0, i, 1, &f->edgecurve[i]);
  }
  return f;
}

// The start u of each use's uv curve (the tag of the original uses), or the pole line's
// start u + 100 (so a pole use reads 100 + its segment's start u).
std::vector<double> use_tags(gco::face* f) {
  std::vector<double> t;
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i) {
    double p[3];
    const double s = f->edgecurve[i]->knots[0];
    EXPECT_EQ(eval_pcurve_points(f->edgecurve[i], 1, &s, 0, p), 0);
    t.push_back(f->edgeptr[i] == 0 ? 100 + p[0] : p[0]);
  }
  return t;
}

TEST(InsertPoleUses, PositionsLoopsAndLines) {
  const double seg1[4] = {7, 0, 7, 1}, seg2[4] = {8, 0, 8, 1};
  struct insert_case {
    const char* what;
    int a, b, p, q;
    std::vector<int> edgeptr;
    std::vector<double> tags;
    int n0, n1;
  };
  const insert_case cases[] = {
      {"first only, inside loop 0", 1, 0, 1, 0, {11, 0, 12, 13, 14, 15}, {0, 107, 1, 2, 3, 4}, 4,
       2},
      {"second only, in loop 1", 0, 1, 0, 4, {11, 12, 13, 14, 0, 15}, {0, 1, 2, 3, 108, 4}, 3, 3},
      {"both, q after p moves up with the first", 1, 1, 0, 3, {0, 11, 12, 13, 0, 14, 15},
       {107, 0, 1, 2, 108, 3, 4}, 4, 3},
      {"both, q before p", 1, 1, 4, 1, {11, 0, 12, 13, 14, 0, 15}, {0, 108, 1, 2, 3, 107, 4}, 4,
       3},
      {"both at the same position: the second goes before the first", 1, 1, 2, 2,
       {11, 12, 0, 0, 13, 14, 15}, {0, 1, 108, 107, 2, 3, 4}, 5, 2},
      {"at the loop boundary: the use opens loop 1", 1, 0, 3, 0, {11, 12, 13, 0, 14, 15},
       {0, 1, 2, 107, 3, 4}, 3, 3},
      {"appended after the last use: the last loop", 1, 0, 5, 0, {11, 12, 13, 14, 15, 0},
       {0, 1, 2, 3, 4, 107}, 3, 3},
      {"neither", 0, 0, 2, 2, {11, 12, 13, 14, 15}, {0, 1, 2, 3, 4}, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gco::face* f = two_loop_face();
    ASSERT_EQ(insert_pole_uses(f, c.a, c.b, c.p, c.q, seg1, seg2), 0);
    const int n = face_edge_use_count(f);
    ASSERT_EQ(n, (int)c.edgeptr.size());
    EXPECT_EQ(f->nedges[0], c.n0);
    EXPECT_EQ(f->nedges[1], c.n1);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(f->edgeptr[i], c.edgeptr[i]) << i;
      // Pole uses run forward; the others keep their own direction.
      const int tag = f->edgeptr[i] == 0 ? -1 : f->edgeptr[i] - 11;
      EXPECT_EQ(f->direction[i], tag < 0 ? 1 : (tag % 2 ? -1 : 1)) << i;
    }
    const std::vector<double> tags = use_tags(f);
    for (int i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(tags[i], c.tags[i]) << i;
    // A pole use's uv line runs from its segment's first point to its second.
    for (int i = 0; i < n; ++i) {
      if (f->edgeptr[i] != 0) continue;
      const double t[2] = {f->edgecurve[i]->knots[0], f->edgecurve[i]->knots[1]};
      double p[6];
      ASSERT_EQ(eval_pcurve_points(f->edgecurve[i], 2, t, 0, p), 0);
      EXPECT_DOUBLE_EQ(p[1], 0.0);
      EXPECT_DOUBLE_EQ(p[4], 1.0);
    }
    free_face(&f);
  }
  // Positions outside 0 .. uses leave the face as it was.
  gco::face* f = two_loop_face();
  gco::pcurve* first = f->edgecurve[0];
  EXPECT_EQ(insert_pole_uses(f, 1, 0, 6, 0, seg1, seg2), -1);
  EXPECT_EQ(insert_pole_uses(f, 0, 1, 0, -1, seg1, seg2), -1);
  EXPECT_EQ(face_edge_use_count(f), 5);
  EXPECT_EQ(f->edgecurve[0], first);
  free_face(&f);
}

TEST(PcurveUvArea, TwiceTheAreaUnderTheCurve) {
  // A straight uv line: the trapezium sums are exact.
  gco::pcurve* l = nullptr;
  create_uv_line(1, 2, 4, 3, &l);
  ASSERT_NE(l, nullptr);
  double a = 0, av = 0;
  ASSERT_EQ(pcurve_uv_area(l, &a), 0);
  ASSERT_EQ(pcurve_uv_area_v(l, &av), 0);
  EXPECT_NEAR(a, (4 - 1) * (2 + 3), 1e-12);
  EXPECT_NEAR(av, (3 - 2) * (1 + 4), 1e-12);
  free_pcurve(&l);
  // The unit square run counter-clockwise: -2 in the u form, +2 in the v form.
  const double sq[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
  double su = 0, sv = 0;
  for (int i = 0; i < 4; ++i) {
    create_uv_line(sq[i][0], sq[i][1], sq[i + 1][0], sq[i + 1][1], &l);
    ASSERT_EQ(pcurve_uv_area(l, &a), 0);
    ASSERT_EQ(pcurve_uv_area_v(l, &av), 0);
    su += a;
    sv += av;
    free_pcurve(&l);
  }
  EXPECT_NEAR(su, -2.0, 1e-12);
  EXPECT_NEAR(sv, 2.0, 1e-12);
  EXPECT_EQ(pcurve_uv_area(nullptr, &a), -1);
}

}  // namespace
