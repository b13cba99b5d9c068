// Mitres along the NLINE: rectangular MITR ducts and round, possibly tapered, MITn pipes
// with joint sections on the bisecting planes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/mitres.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "testsupport/test_support.h"

namespace {

using pt = std::vector<double>;

class Mitres : public rezur_test::logged_block_test {
 protected:
  void nline(const pt& pts) {
    free_gco_block(&block_);
    ASSERT_EQ(grow_gco_block(&block_, 5), 0);
    gco_slot& s = block_.slots[0];
    s.id = 31;
    s.header = create_entity_header(600, GCO_STRING, 6, 'm', 'y', 'y', 'n');
    s.record = create_string({gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()},
                              gco::string_item{304, 0, nullptr}});
    block_.count = 1;
  }
  int mitr(const char* keys, double unit = 1.0, int nlines = 1) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_mitr_shape(&block_, k.data(), unit, nlines, 1.0);
  }
  int mitn(const char* keys, int nlines = 1) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_mitn_shape(&block_, k.data(), 1.0, nlines, 1.0);
  }
  std::vector<pt> vertices() {
    std::vector<pt> v;
    for (int i = 1; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (s.header && s.record && s.header->type == GCO_VERTEX) {
        const double* o = static_cast<gco::vertex*>(s.record)->org;
        v.push_back({o[0], o[1], o[2]});
      }
    }
    return v;
  }
  void expect_vertices(const std::vector<pt>& want, double tol = 1e-9) {
    const std::vector<pt> got = vertices();
    EXPECT_EQ(got.size(), want.size());
    for (const pt& w : want) {
      double best = 1e9;
      for (const pt& g : got) best = std::min(best, std::hypot(g[0] - w[0], g[1] - w[1], g[2] - w[2]));
      EXPECT_LT(best, tol) << w[0] << " " << w[1] << " " << w[2];
    }
  }
  void expect_sound(double size, double volume, int faces) {
    ASSERT_GT(block_.count, 1);
    ASSERT_EQ(block_.slots[1].header->type, GCO_BSOLID);
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, 1, size);
    expect_sound_report(r, volume);
    int n = 0;
    for (int i = 1; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_FACE) ++n;
    EXPECT_EQ(n, faces);
    for (int i = 1; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].id >= 0) {
        EXPECT_EQ(block_.slots[i].id, 31);
        EXPECT_EQ(block_.slots[i].header->layer, 6);
      }
  }
};

TEST_F(Mitres, RectangularRuns) {
  // A straight run along X takes the duct frame: w along (0, -1, 0), h along Z.
  nline({0, 0, 0, 200, 0, 0});
  ASSERT_EQ(mitr("w=40,h=20"), 0) << log();
  expect_vertices({{0, 20, 10}, {0, -20, 10}, {0, 20, -10}, {0, -20, -10},
                   {200, 20, 10}, {200, -20, 10}, {200, 20, -10}, {200, -20, -10}});
  expect_sound(40, 40 * 20 * 200, 6);
  // A 90-degree joint: the joint section is the rectangle stretched by sqrt 2 across the bend.
  nline({0, 0, 0, 100, 0, 0, 100, 150, 0});
  ASSERT_EQ(mitr("w=40,h=20"), 0) << log();
  expect_vertices({{0, 20, 10}, {0, -20, 10}, {0, 20, -10}, {0, -20, -10},
                   {80, 20, 10}, {120, -20, 10}, {80, 20, -10}, {120, -20, -10},
                   {80, 150, 10}, {120, 150, 10}, {80, 150, -10}, {120, 150, -10}});
  const pt a = {80, 20, 0}, b = {120, -20, 0};
  EXPECT_NEAR(std::hypot(a[0] - b[0], a[1] - b[1]), 40 * std::sqrt(2.0), 1e-12);
  expect_sound(40, 40 * 20 * 250, 10);
  // Points within 1/unit size merge; a run that merges to one point is ignored.
  nline({0, 0, 0, 0.001, 0, 0, 50, 0, 0, 50.001, 0, 0});
  ASSERT_EQ(mitr("w=2,h=1", 1.0), 0) << log();
  expect_sound(2, 2 * 1 * 50.001, 6);  // the end point is kept
  nline({0, 0, 0, 0.1, 0, 0});
  EXPECT_EQ(mitr("w=2,h=1", 1.0), -1);
  EXPECT_NE(log().find("MIPTR 31 gcoid 0 MITR too short - ignored\n"), std::string::npos);
}

TEST_F(Mitres, RoundRunsAndTapers) {
  nline({0, 0, 0, 100, 0, 0, 100, 150, 0});
  ASSERT_EQ(mitn("d=30"), 0) << log();
  SCOPED_TRACE("constant");
  expect_sound(30, M_PI * 15 * 15 * 250, 6);
  // A taper: radius 20 at the start, 15 and 10 at the next points whatever the lengths; the
  // straight two-point form is a frustum.
  nline({0, 0, 0, 0, 0, 90});
  ASSERT_EQ(mitn("d1=40,d2=20"), 0) << log();
  SCOPED_TRACE("frustum");
  expect_sound(40, M_PI * 90 / 3 * (400 + 200 + 100), 4);
  nline({0, 0, 0, 100, 0, 0, 100, 40, 0});
  ASSERT_EQ(mitn("d1=40,d2=20"), 0) << log();
  // The end section square to the last segment: its vertices at radius 10 about the end.
  int at_end = 0;
  for (const pt& v : vertices()) {
    if (std::fabs(v[1] - 40) > 1e-9) continue;
    ++at_end;
    EXPECT_NEAR(std::hypot(v[0] - 100, v[2]), 10, 1e-9);
  }
  EXPECT_EQ(at_end, 2);
  // The joint vertices are where the silhouettes (radius 20 -> 15 along the first segment,
  // 15 -> 10 along the second) meet: y = 20 - x / 20 with x = 85 + y / 8, and
  // y = -20 + x / 20 with x = 115 - y / 8.
  const double yl = 15.75 / (1 + 1.0 / 160), ym = -14.25 / (1 + 1.0 / 160);
  expect_vertices({{0, 20, 0}, {0, -20, 0}, {85 + yl / 8, yl, 0}, {115 - ym / 8, ym, 0},
                   {90, 40, 0}, {110, 40, 0}});
}

TEST_F(Mitres, FacesLeftWhenSewingFails) {
  // A figure unit so large that the sewing tolerance (0.1 mm in its units) is far below the
  // rounding of the joint's projected curves: the faces stay in the block, the shape fails.
  nline({0, 0, 0, 100, 0, 0, 100, 150, 0});
  std::vector<char> k = {'d', '=', '3', '0', 0};
  EXPECT_EQ(create_mitn_shape(&block_, k.data(), 1.0, 1, 1e17), -1);
  EXPECT_NE(log().find("Unable to create Solid for Mitre. Shape left as Faces.\n"), std::string::npos);
  int faces = 0, solids = 0;
  for (int i = 1; i < block_.count; ++i) {
    if (!block_.slots[i].header) continue;
    faces += block_.slots[i].header->type == GCO_FACE;
    solids += block_.slots[i].header->type == GCO_BSOLID;
  }
  EXPECT_EQ(faces, 6);
  EXPECT_EQ(solids, 0);
}

TEST_F(Mitres, Refusals) {
  nline({0, 0, 0, 100, 0, 0});
  EXPECT_EQ(mitr("w=40"), -1);
  EXPECT_NE(log().find("Error: Unable to build MITR solid for MIPTR 31 gcoid 0\n"), std::string::npos);
  EXPECT_EQ(mitr("h=40"), -1);
  EXPECT_EQ(mitn("d2=4"), -1);
  EXPECT_EQ(block_.count, 1);
  nline({5, 5, 5});
  EXPECT_EQ(mitn("d=4"), -1);
  EXPECT_NE(log().find("Error - Unable to build Mitre solid\n"), std::string::npos);
  EXPECT_EQ(block_.count, 1);
  read_options.plant_library_kind = 1;
  EXPECT_EQ(mitn("d=4", 0), -1);
  EXPECT_NE(log().find("No Nline for MITn to follow\nNLINE following procedural shape could not "
                       "be created\nNot valid for library parts\n"),
            std::string::npos);
  EXPECT_EQ(mitr("w=4,h=2", 1.0, 0), -1);
  EXPECT_NE(log().find("No Nline for MITR to follow\n"), std::string::npos);
}

}  // namespace
