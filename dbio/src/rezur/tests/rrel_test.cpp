// RREL rectangular-to-round elbows: four swept corner patches, four ruled fill-ins and two
// end planes, by keywords or along the NLINE's arc.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/shapes/rrel.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/psurface_eval.h"
#include "testsupport/test_support.h"

namespace {

using pt = std::vector<double>;

// place_ is both input and output: a successful shape moves it on to its end, and a refused one
// leaves it alone. Every test starts with a fresh one at the origin.
class Rrel : public rezur_test::logged_block_test {
 protected:
  int rrel(const char* keys, int nlines = 0) {
    // The shape function takes a writable buffer, so the literal is first copied into one that
    // lives through the call.
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_rrel_shape(&block_, k.data(), 1.0, place_.origin, place_.frame, nlines, 1.0);
  }
  shape_placement place_;
};

// The elbow about (0, R, 0) along z from the origin, travel +x.
struct elbow {
  // W is measured radially from the bend axis and H along z, both at the start. D is the diameter
  // at the end, R the centreline radius and theta the bend angle in radians.
  double W, H, D, R, theta;
  // Local (radius from the bend axis, height) of a point, and its bend angle.
  void local(const double* p, double* rho, double* z, double* a) const {
    // Measured from the axis at (0, R), so the angle is 0 at the origin and grows with travel. For
    // R = 150 the point (150, 150) gives bx = 150, by = 0 and so a quarter turn.
    const double bx = p[0], by = R - p[1];  // b(0) = -Y = (0, -1)
    *rho = std::hypot(bx, by);
    *z = p[2];
    *a = std::atan2(bx, by);
  }
  // The section at bend fraction s: a rounded rectangle; distance of (rho, z) from its edge.
  double gap(double rho, double z, double s) const {
    // All sizes change linearly. For 60 by 40 to 50, s = 0 is a sharp rectangle, s = 0.5 is 55 by
    // 45 with corner radius 12.5, and s = 1 is 50 by 50 with radius 25, a circle.
    const double w = W + (D - W) * s, h = H + (D - H) * s, r = D * s / 2;
    const double x = std::fabs(rho - R), y = std::fabs(z);
    const double cx = w / 2 - r, cy = h / 2 - r;
    // The corner arc counts only beyond both coordinates of its centre. Elsewhere the nearer
    // straight side is used, with any overshoot past its end added.
    if (x > cx && y > cy) return std::fabs(std::hypot(x - cx, y - cy) - r);
    return std::min(std::fabs(x - w / 2) + (y > h / 2 ? y - h / 2 : 0),
                    std::fabs(y - h / 2) + (x > w / 2 ? x - w / 2 : 0));
  }
  double volume() const {
    // Mean section area times centreline length, which holds because each section is symmetric
    // about the centreline. The area is w * h less (4 - pi) * r * r, integrated over s. For 60,
    // 40, 50 the mean is about 2287.8, and over 235.6 of length that gives about 539000.
    return R * theta *
           (W * H + (W * (D - H) + H * (D - W)) / 2 + (D - W) * (D - H) / 3 -
            (4 - M_PI) * D * D / 12);
  }
};

TEST_F(Rrel, ByKeywords) {
  ASSERT_EQ(rrel("w=60,h=40,d=50,rad=150"), 0) << log();
  // No angle is among the keywords, so the bend is expected to default to 90 degrees.
  const elbow e{60, 40, 50, 150, M_PI / 2};
  // Vertices: the start rectangle and the end circle's outer, top, inner and bottom points.
  std::vector<pt> want = {{0, 30, 20}, {0, -30, 20}, {0, 30, -20}, {0, -30, -20},
                          {150 + 25, 150, 0}, {150, 150, 25}, {150 - 25, 150, 0}, {150, 150, -25}};
  std::vector<pt> got;
  for (int i = 0; i < block_.count; ++i) {
    const gco_slot& s = block_.slots[i];
    if (s.header && s.record && s.header->type == GCO_VERTEX) {
      const double* o = static_cast<gco::vertex*>(s.record)->org;
      got.push_back({o[0], o[1], o[2]});
    }
  }
  // Equal counts, with each wanted point found below, rule out duplicate or stray vertices where
  // patches meet.
  ASSERT_EQ(got.size(), want.size());
  for (const pt& w : want) {
    double best = 1e9;
    for (const pt& g : got) best = std::min(best, std::hypot(g[0] - w[0], g[1] - w[1], g[2] - w[2]));
    EXPECT_LT(best, 1e-7) << w[0] << " " << w[1] << " " << w[2];
  }
  // Every surface sample lies on the section of its bend angle.
  int surfaces = 0;
  for (int i = 0; i < block_.count; ++i) {
    const gco_slot& s = block_.slots[i];
    if (!s.header || s.header->type != GCO_PSURFACE || !s.record) continue;
    ++surfaces;
    auto* ps = static_cast<gco::psurface*>(s.record);
    // The last knot in use is at index ncols + degree_u - 2, and likewise for the rows.
    const double u0 = ps->uknots[0], u1 = ps->uknots[ps->ncols + ps->degree_u - 2];
    const double v0 = ps->vknots[0], v1 = ps->vknots[ps->nrows + ps->degree_v - 2];
    // The grid of 7 by 13 samples includes both ends of each range, so the patch borders are
    // tested too.
    for (int a = 0; a <= 6; ++a)
      for (int c = 0; c <= 12; ++c) {
        const double uv[2] = {u0 + (u1 - u0) * a / 6, v0 + (v1 - v0) * c / 12};
        double p[3], rho, z, ang;
        ASSERT_EQ(eval_psurface_points(ps, 1, uv, p), 0);
        e.local(p, &rho, &z, &ang);
        EXPECT_NEAR(ang, uv[1], 1e-4);  // v is the bend angle
        EXPECT_LT(e.gap(rho, z, ang / e.theta), 2e-4) << i << " " << uv[0] << " " << uv[1];
      }
  }
  EXPECT_EQ(surfaces, 8);
  EXPECT_NEAR(place_.origin[0], 150, 1e-9);
  EXPECT_NEAR(place_.origin[1], 150, 1e-9);
  for (int i = 0; i < 9; ++i) EXPECT_EQ(place_.frame[i], shape_placement().frame[i]);
  ASSERT_EQ(block_.slots[0].header->type, GCO_BSOLID);
  const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, 0, 60);
  EXPECT_EQ(r.topology, 0) << log();
  // With the 8 vertices and 10 faces, an Euler number of 2 means 16 edges and a closed shell
  // without holes.
  EXPECT_EQ(r.euler, 2);
  EXPECT_LT(r.uv_gap, 2e-2);
  EXPECT_EQ(r.inward_faces, 0);
  EXPECT_TRUE(r.converted) << r.why;
  EXPECT_TRUE(r.valid);
  EXPECT_NEAR(r.volume, e.volume(), 1e-5 * e.volume());
}

TEST_F(Rrel, FollowsTheNline) {
  // Four points on a 60-degree arc of radius 200 about (0, 200, 0): points 0, 2 and 3 used.
  pt pts;
  for (double a : {0.0, 10.0, 30.0, 60.0}) {
    const double r = a * M_PI / 180;
    // The arc starts at the origin heading along +x, which is where place_ starts and what the
    // elbow formulas assume.
    pts.insert(pts.end(), {200 * std::sin(r), 200 - 200 * std::cos(r), 0});
  }
  ASSERT_EQ(grow_gco_block(&block_, 5), 0);
  block_.slots[0].id = 8;
  block_.slots[0].header = create_entity_header(600, GCO_STRING, 2, 'm', 'y', 'y', 'n');
  block_.slots[0].record = create_string({gco::string_item{301, 4, pts.data()},
                                          gco::string_item{304, 0, nullptr}});
  block_.count = 1;
  // Neither rad nor ang is given: the radius of 200 and the 60 degrees must come from the NLINE.
  ASSERT_EQ(rrel("w=40,h=30,d=36", 1), 0) << log();
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(place_.frame[i], shape_placement().frame[i], 1e-12);
  // Elements 9 and 10 are x and y of the fourth point, about (173.2, 100), where the next shape
  // would start.
  EXPECT_NEAR(place_.origin[0], pts[9], 1e-12);
  EXPECT_NEAR(place_.origin[1], pts[10], 1e-12);
  // The NLINE holds slot 0, so the solid follows in slot 1 and takes over its MIPTR 8.
  ASSERT_EQ(block_.slots[1].header->type, GCO_BSOLID);
  EXPECT_EQ(block_.slots[1].id, 8);
  const elbow e{40, 30, 36, 200, M_PI / 3};
  const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, 1, 40);
  EXPECT_EQ(r.topology, 0) << log();
  EXPECT_TRUE(r.valid);
  EXPECT_EQ(r.inward_faces, 0);
  EXPECT_NEAR(r.volume, e.volume(), 1e-5 * e.volume());
}

TEST_F(Rrel, Refusals) {
  // The first three lack D, W and H in turn. In the fourth, the radius of 20 is less than half of
  // W, so the section would reach 10 past the bend axis. The last has no bend at all.
  for (const char* keys : {"w=60,h=40,rad=150", "h=40,d=50,rad=150", "w=60,d=50,rad=150",
                           "w=60,h=40,d=50,rad=20", "w=60,h=40,d=50,rad=150,ang=0"}) {
    EXPECT_EQ(rrel(keys), -1) << keys;
    EXPECT_EQ(block_.count, 0);
    EXPECT_EQ(place_.origin[0], 0.0);
  }
  // A missing keyword is reported as 0, here D.
  EXPECT_NE(log().find("Error - RREL values are not valid: W = 60.000000, H = 40.000000, D = "
                       "0.000000, RAD = 150.000000\nError: Unable to create Surfaces for RREL\n"),
            std::string::npos);
  read_options.plant_library_kind = 1;
  // Without rad the elbow looks for an NLINE to follow, and none is passed.
  EXPECT_EQ(rrel("w=6,h=4,d=5"), -1);
  EXPECT_NE(log().find("No Nline for RREL to follow\nNLINE following procedural shape could not "
                       "be created\nNot valid for library parts\n"),
            std::string::npos);
}

}  // namespace
