// GRTR round transitions: two ruled halves and two end planes sewn into one solid, by
// keywords or along the NLINE.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/grtr.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "testsupport/test_support.h"

namespace {

class Grtr : public rezur_test::logged_block_test {
 protected:
  int grtr(const char* keys, int nlines, double unit = 1.0) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_grtr_shape(&block_, k.data(), unit, place_.origin, place_.frame, nlines, 1.0);
  }
  void put_nline(const std::vector<double>& pts) {
    ASSERT_EQ(grow_gco_block(&block_, 5), 0);
    gco_slot& s = block_.slots[0];
    s.id = 99;
    s.header = create_entity_header(600, GCO_STRING, 7, 'm', 'y', 'y', 'n');
    s.record = create_string({gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()},
                              gco::string_item{304, 0, nullptr}});
    block_.count = 1;
  }
  // Every vertex and edge sample of slots from `from` on lies on one of the two circles
  // (centre, unit normal, radius) or on the side between them; [out] the largest distance
  // of a sample from the nearer circle among those on the end planes.
  double worst_on_circles(int from, const double c0[3], const double c1[3], const double n[3],
                          double r0, double r1) {
    double worst = 0;
    auto gap = [&](const double* p) {
      double best = 1e9;
      for (int e = 0; e < 2; ++e) {
        const double* c = e ? c1 : c0;
        const double r = e ? r1 : r0;
        double v[3], t = 0;
        for (int i = 0; i < 3; ++i) t += (p[i] - c[i]) * n[i];
        for (int i = 0; i < 3; ++i) v[i] = p[i] - c[i] - t * n[i];
        const double rho = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        best = std::min(best, std::fabs(t) + std::fabs(rho - r));
      }
      return best;
    };
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || !s.record) continue;
      if (s.header->type == GCO_VERTEX) worst = std::max(worst, gap(static_cast<gco::vertex*>(s.record)->org));
      if (s.header->type != GCO_EDGE) continue;
      double r[2];
      EXPECT_EQ(get_edge_param_range(&block_, i, r), 0);
      const int curve = static_cast<gco::edge*>(s.record)->curvid;
      // Only the circle edges: the rulings run from one circle to the other.
      double t2[2] = {r[0], r[1]}, ends[6];
      EXPECT_EQ(eval_gco_curve(&block_, curve, 2, t2, 0, ends), 0);
      double m[3];
      const double tm = (r[0] + r[1]) / 2;
      EXPECT_EQ(eval_gco_curve(&block_, curve, 1, &tm, 0, m), 0);
      if (gap(m) > 1e-6 && gap(ends) < 1e-9 && gap(ends + 3) < 1e-9) continue;  // a ruling
      for (int k = 0; k <= 8; ++k) {
        const double t = r[0] + (r[1] - r[0]) * k / 8.0;
        double p[3];
        EXPECT_EQ(eval_gco_curve(&block_, curve, 1, &t, 0, p), 0);
        worst = std::max(worst, gap(p));
      }
    }
    return worst;
  }
  void expect_sound(int solid, double size, double volume) {
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, size);
    expect_sound_report(r, volume);
  }
  shape_placement place_;
};

const double kX[3] = {1, 0, 0};

TEST_F(Grtr, TruncatedConeByKeywords) {
  ASSERT_EQ(grtr("l=150,d=80,d2=40", 0), 0) << log();
  ASSERT_EQ(block_.slots[0].header->type, GCO_BSOLID);
  const double c0[3] = {0, 0, 0}, c1[3] = {150, 0, 0};
  EXPECT_LT(worst_on_circles(0, c0, c1, kX, 40, 20), 1e-9);
  EXPECT_EQ(place_.origin[0], 150.0);
  const double volume = M_PI * 150 / 3 * (1600 + 800 + 400);
  expect_sound(0, 150, volume);
  EXPECT_NE(log().find("NLINE Following procedural shape was generated\n"), std::string::npos);

  // An offset end: the same volume (the sections are the same), the next origin on the axis.
  free_gco_block(&block_);
  place_ = shape_placement();
  ASSERT_EQ(grtr("l=150,d=80,d2=40,zoff=20", 0), 0) << log();
  const double c2[3] = {150, 0, 20};
  EXPECT_LT(worst_on_circles(0, c0, c2, kX, 40, 20), 1e-9);
  EXPECT_EQ(place_.origin[0], 150.0);
  EXPECT_EQ(place_.origin[2], 0.0);
  expect_sound(0, 150, volume);
}

TEST_F(Grtr, OffsetsAloneAndInches) {
  // Only yoff: the keyword form with l 0 would be flat; with l and an inch procedure file
  // the diameters are scaled once (d 2 is 50.8 mm).
  ASSERT_EQ(grtr("l=4,d=2,d2=1,yoff=1", 0, 25.4), 0) << log();
  const double c0[3] = {0, 0, 0}, c1[3] = {4 * 25.4, 25.4, 0};
  EXPECT_LT(worst_on_circles(0, c0, c1, kX, 25.4, 12.7), 1e-9);
  EXPECT_NEAR(place_.origin[0], 4 * 25.4, 1e-12);
  EXPECT_EQ(place_.origin[1], 0.0);
}

TEST_F(Grtr, FollowsTheNline) {
  put_nline({0, 0, 0, 30, 40, 0, 60, 40, 80});
  ASSERT_EQ(grtr("d=10,d2=6", 1), 0) << log();
  // Start circle square to the first segment, end circle on the last point, parallel.
  const double c0[3] = {0, 0, 0}, c1[3] = {60, 40, 80}, n[3] = {0.6, 0.8, 0};
  EXPECT_LT(worst_on_circles(1, c0, c1, n, 5, 3), 1e-9);
  const double want[9] = {0.6, 0.8, 0, -0.8, 0.6, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(place_.frame[i], want[i], 1e-12);
  EXPECT_EQ(place_.origin[0], 60.0);
  EXPECT_EQ(place_.origin[2], 80.0);
  for (int i = 1; i < block_.count; ++i)
    if (block_.slots[i].header && block_.slots[i].id >= 0) {
      EXPECT_EQ(block_.slots[i].id, 99);
      EXPECT_EQ(block_.slots[i].header->layer, 7);
    }
  // The oblique frustum's volume: its sections are those of the straight one of height 68.
  expect_sound(1, 60, M_PI * 68 / 3 * (25 + 15 + 9));

  // A vertical first segment: Y = (0, 1, 0).
  free_gco_block(&block_);
  place_ = shape_placement();
  put_nline({0, 0, 0, 0, 0, 10, 3, 0, 20});
  ASSERT_EQ(grtr("d=4,d2=2", 1), 0) << log();
  EXPECT_EQ(place_.frame[4], 1.0);
  EXPECT_EQ(place_.frame[2], 1.0);
}

TEST_F(Grtr, Refusals) {
  // "d2" missing: an end circle of no size is refused before any geometry.
  EXPECT_EQ(grtr("l=150,d=80", 0), -1);
  EXPECT_EQ(block_.count, 0);
  EXPECT_EQ(place_.origin[0], 0.0);
  EXPECT_NE(log().find("Error: Unable to create solid for GRTR\n"), std::string::npos);
  // No NLINE to follow.
  read_options.plant_library_kind = 2;
  EXPECT_EQ(grtr("d=1,d2=1", 0), -1);
  EXPECT_NE(log().find("No Nline for GRTR to follow\nNLINE following procedural shape could not be "
                       "created\nNot valid for library parts\n"),
            std::string::npos);
}

}  // namespace
