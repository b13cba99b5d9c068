// Reducers and GTRN: six-plane solids between two rectangles, placed by keywords or along
// the figure's NLINE.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/shapes/reducers.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "testsupport/test_support.h"

namespace {

using point = std::vector<double>;

// Fixture for building reducers and checking their corners, topology and volume. build and gtrn
// both work on place_, which the shape code moves to the end of each solid, so successive calls
// chain; a test that wants a fresh start must reset place_ and free block_ itself.
class Reducers : public rezur_test::logged_block_test {
 protected:
  // The refusal test switches on library mode, so the options are put back here after the base
  // class has cleaned up.
  void TearDown() override {
    logged_block_test::TearDown();
    reset_options();
  }
  int build(int (*fn)(gco_block*, char*, double*, double*, double), const char* keys) {
    // The shape functions take a writable char pointer, so the literal is copied into a buffer
    // that lives until the call returns.
    std::vector<char> k = rezur_test::key_buffer(keys);
    return fn(&block_, k.data(), place_.origin, place_.frame, 1.0);
  }
  // nlines of 0 selects the keyword form, 1 the form that follows the NLINE in slot 0.
  int gtrn(const char* keys, int nlines) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_gtrn_shape(&block_, k.data(), 1.0, place_.origin, place_.frame, nlines, 1.0);
  }
  // The NLINE in slot 0: a string of the points, slot id 4711, layer 12.
  void put_nline(const std::vector<double>& pts) {
    ASSERT_EQ(grow_gco_block(&block_, 5), 0);
    gco_slot& s = block_.slots[0];
    s.id = 4711;
    s.header = create_entity_header(600, GCO_STRING, 12, 'm', 'y', 'y', 'n');
    s.record = create_string({gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()},
                              gco::string_item{304, 0, nullptr}});
    block_.count = 1;
  }
  std::vector<point> vertices(int from) {
    std::vector<point> v;
    for (int i = from; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_VERTEX) {
        const double* o = static_cast<gco::vertex*>(block_.slots[i].record)->org;
        v.push_back({o[0], o[1], o[2]});
      }
    return v;
  }
  // The corners of the rectangle about c spanned by half sizes a along A and b along B.
  static std::vector<point> rect(const point& c, const point& A, double a, const point& B, double b) {
    std::vector<point> r;
    for (double sa : {-1.0, 1.0})
      for (double sb : {-1.0, 1.0}) {
        point p(3);
        for (int i = 0; i < 3; ++i) p[i] = c[i] + sa * a * A[i] + sb * b * B[i];
        r.push_back(p);
      }
    return r;
  }
  // Order does not matter. With equal sizes and distinct wanted points, finding each wanted point
  // is enough for the two sets to agree.
  static void expect_same_points(std::vector<point> got, std::vector<point> want) {
    ASSERT_EQ(got.size(), want.size());
    for (const point& w : want) {
      bool found = false;
      for (const point& g : got)
        if (std::fabs(g[0] - w[0]) + std::fabs(g[1] - w[1]) + std::fabs(g[2] - w[2]) < 1e-9)
          found = true;
      EXPECT_TRUE(found) << w[0] << " " << w[1] << " " << w[2];
    }
  }
  void expect_sound(int solid, double size, double volume) {
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, size);
    EXPECT_EQ(r.topology, 0) << log();
    // A solid between two rectangles has 8 vertices, 12 edges and 6 faces, and 8 - 12 + 6 = 2.
    EXPECT_EQ(r.euler, 2);
    EXPECT_LT(r.uv_gap, 1e-6);
    EXPECT_EQ(r.inward_faces, 0);
    EXPECT_TRUE(r.valid) << r.why;
    EXPECT_NEAR(r.volume, volume, 1e-6 * volume);
  }
  shape_placement place_;
};

// l 200, w 100, h 60, w2 50, h2 30; the mid section 75 x 45 gives the prismatoid volume
// l / 6 (A1 + A2 + 4 Am) whatever the offset of the end.
const double kVolume = 200.0 / 6.0 * (6000 + 1500 + 4 * 75 * 45);

// The three shapes differ in where the end section sits. PCDF keeps it centred. PEDF moves it by
// (50 - 100) / 2 = -25 in y and (30 - 60) / 2 = -15 in z, so the sides at y = -50 and z = -30 stay
// flat. PECD does so in y alone.
TEST_F(Reducers, EndSectionsOfPcdfPedfPecd) {
  struct row {
    int (*fn)(gco_block*, char*, double*, double*, double);
    point end_centre;
  } rows[] = {{create_pcdf_shape, {200, 0, 0}},
              {create_pedf_shape, {200, -25, -15}},
              {create_pecd_shape, {200, -25, 0}}};
  for (const row& r : rows) {
    free_gco_block(&block_);
    // The previous row left the origin at its end section, so without this reset the next solid
    // would start there.
    place_ = shape_placement();
    ASSERT_EQ(build(r.fn, "l=200,w=100,h=60,w2=50,h2=30"), 0) << log();
    ASSERT_EQ(block_.slots[0].header->type, GCO_BSOLID);
    std::vector<point> want = rect({0, 0, 0}, {0, 1, 0}, 50, {0, 0, 1}, 30);
    const std::vector<point> end = rect(r.end_centre, {0, 1, 0}, 25, {0, 0, 1}, 15);
    want.insert(want.end(), end.begin(), end.end());
    expect_same_points(vertices(0), want);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(place_.origin[i], r.end_centre[i], 1e-12);
    // Worked out, the expected volume is 200 / 6 * (6000 + 1500 + 13500) = 700000. It is the same
    // for all three, since shifting the end section does not change the areas.
    expect_sound(0, 100, kVolume);
    for (int i = 0; i < block_.count; ++i)
      if (block_.slots[i].header) {
        EXPECT_EQ(block_.slots[i].id, 0);
      }
  }
}

TEST_F(Reducers, GtrnByKeywords) {
  ASSERT_EQ(gtrn("l=100,w=10,h=10,w2=6,h2=4,yoff=20", 0), 0) << log();
  std::vector<point> want = rect({0, 0, 0}, {0, 1, 0}, 5, {0, 0, 1}, 5);
  const std::vector<point> end = rect({100, 20, 0}, {0, 1, 0}, 3, {0, 0, 1}, 2);
  want.insert(want.end(), end.begin(), end.end());
  expect_same_points(vertices(0), want);
  EXPECT_EQ(place_.origin[1], 20.0);
  // The mid section is (10 + 6) / 2 = 8 by (10 + 4) / 2 = 7, so the volume is 100 / 6 * (100 + 24
  // + 224) = 5800.
  expect_sound(0, 100, 100.0 / 6.0 * (100 + 24 + 4 * 8 * 7));
  EXPECT_NE(log().find("NLINE Following procedural shape was generated\n"), std::string::npos);

  // Only "l": the keyword form too; a chain from where the last one ended.
  ASSERT_EQ(gtrn("l=50,w=6,h=4,w2=6,h2=4", 0), 0);
  // The first shape ended at x = 100 and this one adds 50.
  EXPECT_EQ(place_.origin[0], 150.0);
}

TEST_F(Reducers, GtrnAlongTheNline) {
  // A sloping first segment: sections square to it, Y horizontal and of unit length.
  put_nline({0, 0, 0, 30, 40, 0, 60, 40, 80});
  ASSERT_EQ(gtrn("w=10,h=8,w2=4,h2=2", 1), 0) << log();
  const point X = {0.6, 0.8, 0}, Y = {-0.8, 0.6, 0}, Z = {0, 0, 1};
  std::vector<point> want = rect({0, 0, 0}, Y, 5, Z, 4);
  const std::vector<point> end = rect({60, 40, 80}, Y, 2, Z, 1);
  want.insert(want.end(), end.begin(), end.end());
  expect_same_points(vertices(1), want);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(place_.frame[i], X[i], 1e-12);
    EXPECT_NEAR(place_.frame[3 + i], Y[i], 1e-12);
  }
  EXPECT_EQ(place_.origin[2], 80.0);
  for (int i = 1; i < block_.count; ++i) {
    // Every slot of the solid takes over the id and layer of the NLINE it was built from.
    EXPECT_EQ(block_.slots[i].id, 4711);
    EXPECT_EQ(block_.slots[i].header->layer, 12);
  }
  const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, 1, 10);
  EXPECT_EQ(r.topology, 0);
  EXPECT_TRUE(r.valid);
}

// A vertical first segment has no single horizontal normal, so Y needs another source. Counting
// points from 0, P1 (0, 0, 10) to P2 (5, 0, 10) gives (1, 0, 0); with three points a fixed
// direction is used.
TEST_F(Reducers, GtrnVerticalFirstSegment) {
  struct row {
    std::vector<double> pts;
    point Y;
  } rows[] = {
      {{0, 0, 0, 0, 0, 10, 5, 0, 10, 5, 0, 20, 5, 0, 30}, {1, 0, 0}},  // five points: Y from P1 -> P2
      {{0, 0, 0, 0, 0, 10, 0, 0, 20}, {0, 1, 0}},                      // three: Y = (0, 1, 0)
  };
  for (const row& r : rows) {
    free_gco_block(&block_);
    place_ = shape_placement();
    put_nline(r.pts);
    ASSERT_EQ(gtrn("w=4,h=4,w2=2,h2=2", 1), 0) << log();
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(place_.frame[3 + i], r.Y[i], 1e-12);
    // frame[2] is the z part of X, so 1.0 confirms that X points straight up the first segment.
    EXPECT_NEAR(place_.frame[2], 1.0, 1e-12);
  }
}

TEST_F(Reducers, RefusalsBeforeAnyGeometry) {
  // No end size: nothing built, nothing appended, the origin where it was.
  EXPECT_EQ(build(create_pcdf_shape, "l=200,w=100,h=60,w2=50"), -1);
  EXPECT_EQ(block_.count, 0);
  EXPECT_EQ(place_.origin[0], 0.0);
  EXPECT_NE(log().find("Error - Reducer section size not above 0\n"), std::string::npos);
  EXPECT_NE(log().find("Error: Unable to create brep PCDF\n"), std::string::npos);
  // "yoff" is not a reducer keyword.
  EXPECT_EQ(build(create_pedf_shape, "l=1,w=1,h=1,w2=1,h2=1,yoff=3"), 0);
  EXPECT_NE(log().find("Error - Unrecognized keyword yoff\n"), std::string::npos);
  // A GTRN to follow a missing NLINE, in a library run.
  free_gco_block(&block_);
  read_options.plant_library_kind = 1;
  // With neither l nor an NLINE there is no length to build from. A library run cannot wait for an
  // NLINE to follow, so the call is refused.
  EXPECT_EQ(gtrn("w=1,h=1,w2=1,h2=1", 0), -1);
  EXPECT_NE(log().find("NLINE following procedural shape could not be created\nNot valid for library parts\n"),
            std::string::npos);
  EXPECT_EQ(block_.count, 0);
}

}  // namespace
