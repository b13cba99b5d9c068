// Analytic face surfaces bounded to the faces on them, and the loops of faces on closed
// surfaces put into one period: checked against the closed forms of the analytic surfaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/srevolution.h"
#include "gco/records/torus.h"
#include "gco/slot_access.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "jt/geometry/face_srev.h"
#include "jt/geometry/loop_order.h"
#include "support/face_fixtures.h"
#include "testsupport/run_log_capture.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;

using facefix::add_entity;
using facefix::fixture_block;

gco::pcurve* uv_line(double u0, double v0, double u1, double v1) {
  const double pts[8] = {u0, v0, 0.0, 1.0, u1, v1, 0.0, 1.0};
  const double knots[2] = {0.0, 1.0};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double ext[2] = {0.0, 1.0};
  return create_pcurve(702, 1, 2, pts, knots, origin, 0, ext, 0, 0, 0, 1, 0);
}

// A face on the surface whose loops are closed uv polylines (first point repeated at the end
// where the loop closes in the plane, or left open where it runs round a period).
using polyline = std::vector<std::pair<double, double>>;
int add_face(gco_block* b, int surface, const std::vector<polyline>& loops) {
  int uses = 0;
  for (const auto& l : loops) uses += static_cast<int>(l.size()) - 1;
  gco::face* f = create_face(2100, 0, surface, static_cast<int>(loops.size()), uses, 1);
  int k = 0;
  for (size_t i = 0; i < loops.size(); ++i) {
    f->nedges[i] = static_cast<int>(loops[i].size()) - 1;
    for (size_t j = 0; j + 1 < loops[i].size(); ++j, ++k) {
      f->edgeptr[k] = 0;
      f->edgecurve[k] = uv_line(loops[i][j].first, loops[i][j].second, loops[i][j + 1].first,
                                loops[i][j + 1].second);
    }
  }
  return add_entity(b, GCO_FACE, 'g', f);
}

polyline rect(double u0, double v0, double u1, double v1) {
  return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}};
}

// The loop's box in direction dir (0 u, 1 v) from its control points plus origins.
std::pair<double, double> loop_range(gco_block* b, int face, int loop, int dir) {
  const auto* f = static_cast<gco::face*>(b->slots[face].record);
  double box[4];
  EXPECT_EQ(get_face_loop_uv_box(f, loop, box), 0);
  return {box[dir], box[dir + 2]};
}

gco::cylinder* unit_cylinder() {
  const double p[3] = {0.5, -0.25, 1.0}, x[3] = {0, 1, 0}, z[3] = {1, 0, 0};
  return create_cylinder(3000, 2.0, p, x, z);
}

struct LoopOrder : ::testing::Test {
  fixture_block fb;
  gco_block* b = &fb.b;
};

TEST_F(LoopOrder, HoleOnePeriodAsideMovesBackAndOneThatWouldNotFitStays) {
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  // Outer loop over v in (0, 2); the first hole lies one turn up, the second would stick
  // out of the outer loop's range after the move, the third lies a turn below.
  const int f = add_face(b, cyl,
                         {rect(0, 0, 3, 2), rect(1, kTwoPi + 0.5, 2, kTwoPi + 1), rect(1, kTwoPi + 1.5, 2, kTwoPi + 2.5),
                          rect(1, 0.2 - kTwoPi, 2, 0.4 - kTwoPi)});
  ASSERT_EQ(order_cyclic_closed_domains(b, f), 0);
  auto r = loop_range(b, f, 1, 1);
  EXPECT_NEAR(r.first, 0.5, 1e-12);
  EXPECT_NEAR(r.second, 1.0, 1e-12);
  r = loop_range(b, f, 2, 1);
  EXPECT_NEAR(r.first, kTwoPi + 1.5, 1e-12);
  r = loop_range(b, f, 3, 1);
  EXPECT_NEAR(r.first, 0.2, 1e-12);
  EXPECT_NEAR(r.second, 0.4, 1e-12);
  // u (the height) is not closed: nothing moves along it.
  EXPECT_NEAR(loop_range(b, f, 1, 0).first, 1.0, 1e-12);
}

TEST_F(LoopOrder, NothingToDoLeavesTheFace) {
  const double p[3] = {0, 0, 0}, n[3] = {0, 0, 1}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  const int pl = add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], 0.0, p, ux, vy));
  const int on_plane = add_face(b, pl, {rect(0, 0, 3, 2), rect(1, kTwoPi + 0.5, 2, kTwoPi + 1)});
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  const int bare = add_face(b, cyl, {rect(0, 0, 3, 2), rect(1, kTwoPi + 0.5, 2, kTwoPi + 1)});
  auto* bf = static_cast<gco::face*>(b->slots[bare].record);
  for (int k = 0; k < 8; ++k) free_pcurve(&bf->edgecurve[k]);
  EXPECT_EQ(order_cyclic_closed_domains(b, on_plane), 0);
  EXPECT_NEAR(loop_range(b, on_plane, 1, 1).first, kTwoPi + 0.5, 1e-12);
  EXPECT_EQ(order_cyclic_closed_domains(b, bare), 0);
}

TEST_F(LoopOrder, TorusBandTheUpwardLoopMovesAPeriodAcross) {
  const double p[3] = {0, 0, 0};
  const int tor = add_entity(b, GCO_TORUS, 'g', create_torus(3302, 3.0, 1.0, p));
  // Both loops go around v: the downward one over u in (1, 1.2), the upward over (0.2, 0.4).
  const int f = add_face(b, tor, {{{1.0, kTwoPi}, {1.2, kPi}, {1.0, 0.0}}, {{0.2, 0.0}, {0.4, kPi}, {0.2, kTwoPi}}});
  ASSERT_EQ(order_cyclic_closed_domains(b, f), 0);
  auto r = loop_range(b, f, 1, 0);
  EXPECT_NEAR(r.first, 0.2 + kTwoPi, 1e-12);
  EXPECT_NEAR(r.second, 0.4 + kTwoPi, 1e-12);
  r = loop_range(b, f, 0, 0);
  EXPECT_NEAR(r.first, 1.0, 1e-12);
}

TEST_F(LoopOrder, BandOnACylinderHasNoPeriodToOrderAcrossAndSameWayLoopsFail) {
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  // Around v at heights 2 (downward) and 0 (upward): ordering along u, which is not closed.
  const int band = add_face(b, cyl, {{{2.0, kTwoPi}, {2.0, kPi}, {2.0, 0.0}}, {{0.0, 0.0}, {0.0, kPi}, {0.0, kTwoPi}}});
  EXPECT_EQ(order_cyclic_closed_domains(b, band), 0);
  EXPECT_NEAR(loop_range(b, band, 1, 0).first, 0.0, 1e-12);
  EXPECT_NEAR(loop_range(b, band, 0, 0).first, 2.0, 1e-12);
  const int same = add_face(b, cyl, {{{2.0, 0.0}, {2.0, kPi}, {2.0, kTwoPi}}, {{0.0, 0.0}, {0.0, kPi}, {0.0, kTwoPi}}});
  EXPECT_EQ(order_cyclic_closed_domains(b, same), -1);
}

TEST(AnalyticAngleRange, WholeTurnsComeOff) {
  struct {
    double b0, b1, want;
    bool reduce_only;
  } cases[] = {
      {0, kTwoPi, kTwoPi, false},           {1, 1 + 5e-5, 1 + kTwoPi, false},
      {0, 3 * kPi, kPi, false},             {0.5, 0.5 + kTwoPi + 0.0005, 0.5 + kTwoPi, false},
      {0, 2 * kTwoPi + 0.0005, kTwoPi + 0.0005, true}, {0, 1.5, 1.5, false},
  };
  for (const auto& c : cases) {
    double b1 = c.b1;
    analytic_angle_range(c.b0, &b1, c.reduce_only);
    EXPECT_NEAR(b1, c.want, 1e-12) << c.b0 << " " << c.b1;
  }
  double b1 = kTwoPi;
  analytic_angle_range(0, &b1, false);
  EXPECT_EQ(b1, kTwoPi);  // kept exactly
}

// Samples of the srev over its own parameter box.
std::vector<std::array<double, 3>> srev_samples(gco_block* b, int id) {
  double box[4];
  int uc, vc;
  get_surface_range(b, id, &uc, &vc, box);
  std::vector<std::array<double, 3>> out;
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 8; ++j) {
      const double uv[2] = {box[0] + (box[2] - box[0]) * i / 8, box[1] + (box[3] - box[1]) * j / 8};
      std::array<double, 3> p;
      EXPECT_EQ(eval_surface_points(b, id, 1, uv, p.data()), 0);
      out.push_back(p);
    }
  return out;
}

struct FaceSrev : LoopOrder {};

// Cylinder about (0.5, -0.25, 1) along x, radius 2, reference y: height h = x - 0.5, angle
// from y towards z.
TEST_F(FaceSrev, CylinderFaceGetsItsBoxOfHeightAndAngle) {
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  const int f = add_face(b, cyl, {rect(0.5, 0.25, 1.75, 2.0)});
  ASSERT_EQ(face_analytic_to_srev(b, f), 0);
  ASSERT_EQ(gco_slot_type(b, cyl), GCO_SREVOLUTION);
  const auto* sr = static_cast<gco::srevolution*>(b->slots[cyl].record);
  EXPECT_DOUBLE_EQ(sr->start_angle, 0.25);
  EXPECT_DOUBLE_EQ(sr->end_angle, 2.0);
  double hmin = 1e9, hmax = -1e9, amin = 1e9, amax = -1e9;
  for (const auto& p : srev_samples(b, cyl)) {
    const double y = p[1] + 0.25, z = p[2] - 1.0;
    EXPECT_NEAR(std::hypot(y, z), 2.0, 1e-9);
    hmin = std::min(hmin, p[0] - 0.5), hmax = std::max(hmax, p[0] - 0.5);
    const double a = std::atan2(z, y);
    amin = std::min(amin, a), amax = std::max(amax, a);
  }
  EXPECT_NEAR(hmin, 0.5, 1e-9);
  EXPECT_NEAR(hmax, 1.75, 1e-9);
  EXPECT_NEAR(amin, 0.25, 1e-9);
  EXPECT_NEAR(amax, 2.0, 1e-9);
}

TEST_F(FaceSrev, SharedSurfaceSpansEveryFaceOnIt) {
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  const int f1 = add_face(b, cyl, {rect(0, 0, 1, kPi)});
  add_face(b, cyl, {rect(0, kPi, 1, kTwoPi)});
  ASSERT_EQ(face_analytic_to_srev(b, f1), 0);
  const auto* sr = static_cast<gco::srevolution*>(b->slots[cyl].record);
  EXPECT_EQ(sr->start_angle, 0.0);
  EXPECT_EQ(sr->end_angle, kTwoPi);
}

// The faces on one surface, walked or through the open index: the same faces in id order,
// a face added after the index was made among them, a slot that is no face left out.
TEST_F(FaceSrev, FacesSharingASurfaceWithAndWithoutTheIndex) {
  const int cyl = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  const int other = add_entity(b, GCO_CYLINDER, 'g', unit_cylinder());
  const int f1 = add_face(b, cyl, {rect(0, 0, 1, 1)});
  const int g1 = add_face(b, other, {rect(0, 0, 1, 1)});
  const int f2 = add_face(b, cyl, {rect(1, 0, 2, 1)});
  EXPECT_TRUE(faces_sharing_surface(b, cyl).empty());  // no face
  for (bool indexed : {false, true}) {
    SCOPED_TRACE(indexed);
    if (indexed) open_surface_face_index(b);
    EXPECT_EQ(faces_sharing_surface(b, f2), (std::vector<int>{f1, f2}));
    EXPECT_EQ(faces_sharing_surface(b, g1), (std::vector<int>{g1}));
  }
  const int f3 = add_face(b, cyl, {rect(2, 0, 3, 1)});
  EXPECT_EQ(faces_sharing_surface(b, f1), (std::vector<int>{f1, f2, f3}));
  b->slots[f2].header->type = GCO_EMPTY;
  EXPECT_EQ(faces_sharing_surface(b, f3), (std::vector<int>{f1, f3}));
  b->slots[f2].header->type = GCO_FACE;
  close_surface_face_index();
  EXPECT_EQ(faces_sharing_surface(b, f3), (std::vector<int>{f1, f2, f3}));
}

TEST_F(FaceSrev, ConeGeneratorStopsAtTheApexAndAFaceBeyondItFails) {
  const double p[3] = {0, 0, 0};
  // Widening cone, radius 1 at slant 0, angle 0.5: the apex at slant -1 / sin 0.5.
  const int cone = add_entity(b, GCO_CONE, 'g', create_cone(3102, 1.0, 0.5, p));
  const double apex = -1.0 / std::sin(0.5);
  const int f = add_face(b, cone, {rect(apex - 1.0, 0, 1.0, 1.0)});
  ASSERT_EQ(face_analytic_to_srev(b, f), 0);
  double zmin = 1e9;
  for (const auto& q : srev_samples(b, cone)) {
    const double rad = std::hypot(q[0], q[1]);
    EXPECT_NEAR(rad, 1.0 + std::tan(0.5) * q[2], 1e-9);  // on the cone
    zmin = std::min(zmin, q[2]);
  }
  EXPECT_NEAR(zmin, apex * std::cos(0.5), 1e-9);
  const int cone2 = add_entity(b, GCO_CONE, 'g', create_cone(3102, 1.0, 0.5, p));
  const int beyond = add_face(b, cone2, {rect(apex - 2.0, 0, apex - 1.0, 1.0)});
  testsupport::run_log_capture log;
  EXPECT_EQ(face_analytic_to_srev(b, beyond), -1);
  EXPECT_EQ(gco_slot_type(b, cone2), GCO_CONE);
  EXPECT_TRUE(log.has("in Conversion of Analytic Surface GCO " + std::to_string(cone2)));
}

TEST_F(FaceSrev, TorusRangesByTheTubeItHas) {
  const double p[3] = {0, 0, 0};
  struct {
    double R, r, a0, a1;
    int want;
  } cases[] = {
      {2.0, 1.0, -3.0, 3.0, 0},                              // ring: any range
      {2.0, 1.0, 0.5, 6.0, 0},
      {0.5, 1.0, -0.9, 0.9, 0},                              // spindle, m = pi - acos(0.5)
      {0.5, 1.0, -(kPi - std::acos(0.5)) - 0.01, 0.5, -1},  // beyond -m
      {0.5, 1.0, 0.5, kPi - std::acos(0.5) + 0.01, -1},
  };
  for (const auto& c : cases) {
    const int t = add_entity(b, GCO_TORUS, 'g', create_torus(3302, c.R, c.r, p));
    const int f = add_face(b, t, {rect(c.a0, 0.5, c.a1, 2.0)});
    testsupport::run_log_capture log;
    ASSERT_EQ(face_analytic_to_srev(b, f), c.want) << c.R << " " << c.a0;
    if (c.want) continue;
    for (const auto& q : srev_samples(b, t)) {
      const double rho = std::hypot(q[0], q[1]) - c.R;
      EXPECT_NEAR(rho * rho + q[2] * q[2], c.r * c.r, 1e-9);
    }
  }
}

TEST_F(FaceSrev, SphereLatitudeArcAndOtherSurfacesUntouched) {
  const double p[3] = {1, 2, 3};
  const int s = add_entity(b, GCO_SPHERE, 'g', create_sphere(3202, 1.5, p));
  const int f = add_face(b, s, {rect(-0.5, 0.0, 1.0, kPi)});
  ASSERT_EQ(face_analytic_to_srev(b, f), 0);
  double zmin = 1e9, zmax = -1e9;
  for (const auto& q : srev_samples(b, s)) {
    EXPECT_NEAR(std::hypot(q[0] - 1, q[1] - 2, q[2] - 3), 1.5, 1e-9);
    zmin = std::min(zmin, q[2] - 3), zmax = std::max(zmax, q[2] - 3);
  }
  EXPECT_NEAR(zmin, 1.5 * std::sin(-0.5), 1e-9);
  EXPECT_NEAR(zmax, 1.5 * std::sin(1.0), 1e-9);
  const double n[3] = {0, 0, 1}, ux[3] = {1, 0, 0}, vy[3] = {0, 1, 0};
  const int pl = add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], 0.0, p, ux, vy));
  const int on_plane = add_face(b, pl, {rect(0, 0, 1, 1)});
  EXPECT_EQ(face_analytic_to_srev(b, on_plane), 0);
  EXPECT_EQ(gco_slot_type(b, pl), GCO_PLANE);
}

}  // namespace
