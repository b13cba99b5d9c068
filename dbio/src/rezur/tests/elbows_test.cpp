// RCEL rectangular elbows (revolved, or transitioning between spiral edges) and WYDR pairs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/elbows.h"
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

// Fixture for elbow shapes built into block_, with place_ as the running placement: a successful
// call moves place_.origin to the far end of the bend and leaves its solid in the block. A test
// that builds more than one shape therefore frees the block and resets place_ first, or the next
// elbow would start where the last one ended.
class Elbows : public rezur_test::logged_block_test {
 protected:
  // `nlines` tells the creator how many centrelines to use; it is passed by the caller, not taken
  // from the block, so a test can state a number that differs from what put_nlines stored.
  int rcel(const char* keys, int nlines = 0, double unit = 1.0) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_rcel_shape(&block_, k.data(), unit, place_.origin, place_.frame, nlines, 1.0);
  }
  int wydr(const char* keys, int nlines) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_wydr_shape(&block_, k.data(), 1.0, place_.origin, place_.frame, nlines, 1.0);
  }
  // Stores each line as a string entity in the leading slots, with id 50 + i and layer 3 + i, so
  // that tests can recognise attributes inherited from a centreline. Coordinates are flat x, y, z
  // triples, hence size / 3 points. Slots are written by index, so the block has to be grown first
  // and its count set afterwards.
  void put_nlines(const std::vector<pt>& lines) {
    ASSERT_EQ(grow_gco_block(&block_, 10), 0);
    for (size_t i = 0; i < lines.size(); ++i) {
      gco_slot& s = block_.slots[i];
      s.id = 50 + (int)i;
      s.header = create_entity_header(600, GCO_STRING, 3 + (int)i, 'm', 'y', 'y', 'n');
      s.record = create_string(
          {gco::string_item{301, static_cast<int>(lines[i].size() / 3), lines[i].data()},
           gco::string_item{304, 0, nullptr}});
    }
    block_.count = (int)lines.size();
  }
  // The vertex positions from slot `from` on, sorted.
  std::vector<pt> vertices(int from) {
    std::vector<pt> v;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (s.header && s.record && s.header->type == GCO_VERTEX) {
        const double* o = static_cast<gco::vertex*>(s.record)->org;
        v.push_back({o[0], o[1], o[2]});
      }
    }
    return v;
  }
  // Every expected corner is a vertex (within tol), and there are no others.
  void expect_corners(int from, const std::vector<pt>& want, double tol) {
    const std::vector<pt> got = vertices(from);
    // The nearest-point search below only proves that wanted corners exist; this size check is
    // what rules out extra vertices.
    EXPECT_EQ(got.size(), want.size());
    for (const pt& w : want) {
      // With no vertices at all the distance stays at 1e9, so every wanted corner fails.
      double best = 1e9;
      for (const pt& g : got)
        best = std::min(best, std::hypot(g[0] - w[0], g[1] - w[1], g[2] - w[2]));
      EXPECT_LT(best, tol) << w[0] << " " << w[1] << " " << w[2];
    }
  }
  void expect_sound(int solid, double size, double volume, double rel, double uv_tol = 1e-5) {
    // Guards the slot access on the next line. A fatal assertion here leaves only this helper; the
    // calling test carries on.
    ASSERT_GT(block_.count, solid);
    ASSERT_EQ(block_.slots[solid].header->type, GCO_BSOLID);
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, size);
    expect_sound_report(r, volume, rel, uv_tol);
  }
  shape_placement place_;
};

// Corners of a section at bend angle a about (0, R, 0) from the start at the origin.
std::vector<pt> section(double R, double a, double w, double h) {
  std::vector<pt> out;
  for (int sy : {-1, 1})
    for (int sz : {-1, 1}) {
      // With R = 150 and w = 100 the inner side (sy = 1) has radius 100 and the outer side 200, so
      // at a = 0 the corners lie at y = 50 and y = -50.
      const double rho = R - sy * w / 2;  // y = +w/2 lies towards the centre
      out.push_back({rho * std::sin(a), R - rho * std::cos(a), sz * h / 2});
    }
  return out;
}

// Joins the start and end sections into the eight corners expected of one elbow.
std::vector<pt> both(const std::vector<pt>& a, const std::vector<pt>& b) {
  std::vector<pt> out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST_F(Elbows, ConstantSectionByKeywords) {
  // All three forms mean the same elbow: w2 equal to w, or w2 and h2 of zero, still give a
  // constant section, and no angle means 90 degrees.
  for (const char* keys : {"w=100,h=50,rad=150", "w=100,h=50,w2=100,rad=150",
                           "w=100,h=50,w2=0,h2=0,rad=150,len=3"}) {
    SCOPED_TRACE(keys);
    free_gco_block(&block_);
    place_ = shape_placement();
    ASSERT_EQ(rcel(keys), 0) << log();
    expect_corners(0, both(section(150, 0, 100, 50), section(150, M_PI / 2, 100, 50)), 1e-9);
    EXPECT_NEAR(place_.origin[0], 150, 1e-9);
    EXPECT_NEAR(place_.origin[1], 150, 1e-9);
    EXPECT_NEAR(place_.origin[2], 0, 1e-9);
    // Section area times the path of its centre, a quarter circle of radius 150.
    expect_sound(0, 100, 100 * 50 * 150 * M_PI / 2, 1e-6);
  }
  // The unknown keyword is logged, yet the call that carried it returned 0 in the loop.
  EXPECT_NE(log().find("Error - Unrecognized keyword len\n"), std::string::npos);
  // 45 degrees, an inch procedure file: w 2 is 50.8.
  free_gco_block(&block_);
  place_ = shape_placement();
  ASSERT_EQ(rcel("w=2,h=1,rad=6,ang=45", 0, 25.4), 0) << log();
  // The unit scales lengths only: the radius becomes 152.4 while the angle stays 45 degrees.
  const double R = 6 * 25.4;
  expect_corners(0, both(section(R, 0, 50.8, 25.4), section(R, M_PI / 4, 50.8, 25.4)), 1e-9);
  EXPECT_NEAR(place_.origin[0], R * std::sin(M_PI / 4), 1e-9);
}

TEST_F(Elbows, TransitioningSections) {
  struct row {
    const char* keys;
    double w, h, w2, h2;
  } rows[] = {{"w=100,h=50,w2=80,h2=50,rad=150", 100, 50, 80, 50},
              {"w=100,h=50,w2=80,rad=150", 100, 50, 80, 50},  // h2 not given: h
              {"w=100,h=50,w2=60,h2=30,rad=150", 100, 50, 60, 30},
              {"w=100,h=40,h2=60,rad=150", 100, 40, 100, 60}};
  for (const auto& rw : rows) {
    SCOPED_TRACE(rw.keys);
    free_gco_block(&block_);
    place_ = shape_placement();
    ASSERT_EQ(rcel(rw.keys), 0) << log();
    expect_corners(0, both(section(150, 0, rw.w, rw.h), section(150, M_PI / 2, rw.w2, rw.h2)),
                   1e-6);
    EXPECT_NEAR(place_.origin[0], 150, 1e-9);
    EXPECT_NEAR(place_.origin[1], 150, 1e-9);
    // Width and height both linear in the angle: R phi times the mean of w(s) h(s).
    const double dw = rw.w2 - rw.w, dh = rw.h2 - rw.h;
    // Integral over s from 0 to 1 of (w + s dw)(h + s dh). For 100 x 50 to 60 x 30: 5000 - 2000 +
    // 800 / 3 = 3266.67.
    const double mean = rw.w * rw.h + (rw.w * dh + rw.h * dw) / 2 + dw * dh / 3;
    // Faces between helical edges keep their uv images within a few microns of the edges.
    expect_sound(0, 100, 150 * M_PI / 2 * mean, 1e-5, 5e-3);
  }
}

TEST_F(Elbows, FollowsTheNline) {
  // A 60-degree arc of radius 120 about (0, 120, 10), five points.
  pt arc;
  for (int k = 0; k <= 4; ++k) {
    const double a = M_PI / 3 * k / 4;
    arc.insert(arc.end(), {120 * std::sin(a), 120 - 120 * std::cos(a), 10});
  }
  put_nlines({arc});
  // A radius of zero still counts as given, so the centreline is not used and the values are
  // refused.
  EXPECT_EQ(rcel("w=40,h=20,rad=0,ang=10", 1), -1);  // "rad" given: the keyword form
  free_gco_block(&block_);
  place_ = shape_placement();
  put_nlines({arc});
  ASSERT_EQ(rcel("w=40,h=20,ang=10", 1), 0) << log();  // "ang" has no effect here
  std::vector<pt> want = both(section(120, 0, 40, 20), section(120, M_PI / 3, 40, 20));
  // section() works around z = 0, but the arc lies at z = 10.
  for (pt& p : want) p[2] += 10;
  // Slot 0 holds the centreline, so the elbow starts at slot 1.
  expect_corners(1, want, 1e-9);
  const double f[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // The frame is still the identity after a 60-degree bend; only the origin moves.
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(place_.frame[i], f[i], 1e-9);
  // Indices 12 and 13 are x and y of the fifth point, the arc's end.
  EXPECT_NEAR(place_.origin[0], arc[12], 1e-9);
  EXPECT_NEAR(place_.origin[1], arc[13], 1e-9);
  // Slots in use take the id and layer of the centreline, 50 and 3; those with a negative id are
  // skipped.
  for (int i = 1; i < block_.count; ++i)
    if (block_.slots[i].header && block_.slots[i].id >= 0) {
      EXPECT_EQ(block_.slots[i].id, 50);
      EXPECT_EQ(block_.slots[i].header->layer, 3);
    }
  expect_sound(1, 40, 40 * 20 * 120 * M_PI / 3, 1e-6);
  EXPECT_NE(log().find("NLINE Following procedural shape was generated\n"), std::string::npos);
}

TEST_F(Elbows, WydrHalvesFromOneOrigin) {
  // Two quarter arcs from the origin, turning left and right.
  pt left, right;
  for (int k = 0; k <= 2; ++k) {
    const double a = M_PI / 2 * k / 2;
    left.insert(left.end(), {100 * std::sin(a), 100 - 100 * std::cos(a), 0});
    right.insert(right.end(), {100 * std::sin(a), -100 + 100 * std::cos(a), 0});
  }
  put_nlines({left, right});
  ASSERT_EQ(wydr("w=30,h=20", 2), 0) << log();
  int solids = 0;
  for (int i = 2; i < block_.count; ++i)
    if (block_.slots[i].header && block_.slots[i].header->type == GCO_BSOLID) {
      ++solids;
      expect_sound(i, 30, 30 * 20 * 100 * M_PI / 2, 1e-6);
    }
  EXPECT_EQ(solids, 2);
  // The placement ends at the end of the second centreline, the one turning right.
  EXPECT_NEAR(place_.origin[0], 100, 1e-9);
  EXPECT_NEAR(place_.origin[1], -100, 1e-9);
  // Both start on the same section at the origin.
  int at_start = 0;
  for (const pt& v : vertices(2))
    if (std::fabs(v[0]) < 1e-9) ++at_start;
  // Four corners from each half: the two solids do not share vertices. The far ends lie at x = 85
  // and x = 115, so they are not counted.
  EXPECT_EQ(at_start, 8);
}

TEST_F(Elbows, Refusals) {
  // Two-point straight lines, from which no arc can be made.
  put_nlines({{0, 0, 0, 10, 0, 0}, {0, 0, 0, 0, 10, 0}});
  EXPECT_EQ(rcel("w=4,h=2", 1), -1);
  EXPECT_NE(log().find("Error: Unable to create Arc from Nline gco 0\n"), std::string::npos);
  EXPECT_EQ(wydr("w=4,h=2", 1), -1);
  EXPECT_NE(log().find("Error - Require 2 centrelines for WYDR\n"), std::string::npos);
  EXPECT_EQ(wydr("w=4,h=2", 2), -1);
  EXPECT_NE(log().find("Error - Unable to create 1st half of WYDR\n"), std::string::npos);
  // Only the two centrelines remain, so the refused calls left nothing behind.
  EXPECT_EQ(block_.count, 2);
  free_gco_block(&block_);
  place_ = shape_placement();
  read_options.plant_library_kind = 2;
  EXPECT_EQ(rcel("w=4,h=2", 0), -1);
  EXPECT_NE(log().find("No Nline for RCEL to follow\nNLINE following procedural shape could not "
                       "be created\nNot valid for library parts\n"),
            std::string::npos);
  // Missing w, missing h, an inner radius of 50 - 100 / 2 = 0, an end section reaching past the
  // bend axis (150 - 400 / 2 = -50), and a zero angle.
  for (const char* keys : {"h=50,rad=150", "w=100,rad=150", "w=100,h=50,rad=50",
                           "w=100,h=50,w2=400,rad=150", "w=100,h=50,rad=150,ang=0"}) {
    EXPECT_EQ(rcel(keys), -1) << keys;
    EXPECT_EQ(block_.count, 0);
  }
  // The message shows how absent keywords are read: W as 0 and ANG as 90.
  EXPECT_NE(log().find("Error - RCEL values are not valid: W = 0.000000, H = 50.000000, RAD = "
                       "150.000000, ANG = 90.000000\n"),
            std::string::npos);
}

}  // namespace
