// Routed solid builders: pipes and rods along a centreline, rectangular ducts along one
// segment, and the single mitred route with its merged and collinear points.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/routed/routed_builders.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "testsupport/test_support.h"

namespace {

using pt = std::vector<double>;
constexpr double kPi = 3.14159265358979323846;

// Fixture for the solid builders: centreline() fills slots 0 and 1, a builder appends its solid
// after them, and expect_solid() checks the result against a closed-form volume. Slots from 2 on
// are therefore what the builder made.
class RoutedBuilders : public rezur_test::logged_block_test {
 protected:
  // A filler slot, then the centreline (MIPTR 47, layer 6) with two properties.
  int centreline(const pt& pts) {
    // Makes room for four slots first, because slots 0 and 1 are written directly and count is
    // raised only at the end.
    EXPECT_EQ(grow_gco_block(&block_, 4), 0);
    for (int i = 0; i < 2; ++i) {
      gco_slot& s = block_.slots[i];
      s.id = i ? 47 : 3;
      s.header = create_entity_header(600, GCO_STRING, 6, 'm', 'y', 'y', 'n');
      const pt& q = i ? pts : pt{0, 0, 500, 1, 0, 500};
      // Three numbers make one point, so the length of the list must be a multiple of 3.
      s.record = create_string({gco::string_item{301, static_cast<int>(q.size() / 3), q.data()},
                                gco::string_item{304, 0, nullptr}});
    }
    // The two properties behave differently in the single route builder: one stays on the
    // centreline, the other is taken off once the solid is built.
    for (int code : {47113, 47106}) {
      attribute a;
      a.code = code;
      EXPECT_EQ(append_attribute(&block_.slots[1].attrs, &a), 0);
    }
    block_.count = 2;
    return 1;
  }
  // build_single_route_solid does not hand back a slot, so the solid has to be searched for. Gives
  // -1 if there is none, which expect_solid() reports.
  int solid_slot(int from) {
    for (int i = from; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_BSOLID) return i;
    return -1;
  }
  // inside: the closed-form inside for the face normals (the check's sample on a cap lands
  // on the bore's wall here, so the bore is taken as closed); occt false where the oracle cannot
  // take the surfaces (tabulated cylinders), which skips the volume.
  void expect_solid(int solid, double volume, double size,
                    const std::function<bool(const double*)>& inside = nullptr, bool occt = true) {
    ASSERT_GE(solid, 0) << log();
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, size, inside, occt);
    EXPECT_EQ(r.topology, 0) << log();
    EXPECT_EQ(r.inward_faces, 0);
    if (occt) {
      EXPECT_TRUE(r.converted) << r.why;
      EXPECT_TRUE(r.valid);
      // The tolerance is relative, 1e-5 of the expected volume, so it suits rods and ducts of
      // different sizes alike.
      EXPECT_NEAR(r.volume, volume, 1e-5 * volume);
    }
    // Whatever the builder added must carry the centreline's MIPTR 47. A solid that took over slot
    // 1 lies outside this loop.
    for (int i = 2; i < block_.count; ++i) {
      if (block_.slots[i].header) {
        EXPECT_EQ(block_.slots[i].id, 47) << i;
      }
    }
  }
  bool has_vertex(const pt& w, double tol = 1e-6) {
    for (int i = 2; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || !s.record || s.header->type != GCO_VERTEX) continue;
      const double* o = static_cast<gco::vertex*>(s.record)->org;
      if (std::hypot(o[0] - w[0], o[1] - w[1], o[2] - w[2]) < tol) return true;
    }
    return false;
  }
};

// Both sizes are radii, and an inner radius of 0 makes a solid rod. The segment has length 500, as
// 300, 400 and 500 form a right triangle. The pipe's volume is pi (2500 - 1600) 500.
TEST_F(RoutedBuilders, PipeAndRodAlongTwoPointString) {
  struct row {
    double outer, inner;
  };
  for (const row r : {row{50, 40}, row{15, 0}}) {
    free_gco_block(&block_);
    const int c = centreline({0, 0, 0, 300, 400, 0});
    // Starts at a value that no builder result would match, so a slot that was never written is
    // noticed.
    int out = -5;
    ASSERT_EQ(build_round_pipe_solid(&block_, c, 0, r.outer, r.inner, &out), 0) << log();
    // The centreline is kept with the flag at 0: it stays a string in slot 1, and the solid goes
    // to the next free slot.
    EXPECT_EQ(out, 2);
    EXPECT_EQ(block_.slots[out].header->type, GCO_BSOLID);
    EXPECT_EQ(block_.slots[1].header->type, GCO_STRING);
    const auto inside = [&](const double* q) {
      // The axis direction is (3, 4, 0) / 5. The first value is the distance along the axis, the
      // second the distance from it: the point (4, -3, 0) gives 0 and 5.
      const double a = (q[0] * 3 + q[1] * 4) / 5, d = std::hypot(q[0] * 4 - q[1] * 3, 5 * q[2]) / 5;
      return a > 0 && a < 500 && d < r.outer && d > r.inner - 1e-6;
    };
    expect_solid(out, kPi * (r.outer * r.outer - r.inner * r.inner) * 500, 500, inside);
  }
}

TEST_F(RoutedBuilders, DroppedCentrelineGivesItsSlotToTheSolid) {
  const int c = centreline({0, 0, 0, 0, 0, 200});
  int out = -5;
  ASSERT_EQ(build_round_pipe_solid(&block_, c, 1, 50, 40, &out), 0) << log();
  EXPECT_EQ(out, 1);
  EXPECT_EQ(block_.slots[1].header->type, GCO_BSOLID);
  const auto inside = [](const double* q) {
    const double d = std::hypot(q[0], q[1]);
    return q[2] > 0 && q[2] < 200 && d < 50 && d > 40 - 1e-6;
  };
  expect_solid(1, kPi * (2500 - 1600) * 200, 200, inside);
}

// Slot 9 is beyond the two in use. The output is set to -1 even on failure, and no slot is added.
TEST_F(RoutedBuilders, PipeOnMissingCentrelineFailsAndLeavesModel) {
  centreline({0, 0, 0, 1, 0, 0});
  int out = 7;
  EXPECT_EQ(build_round_pipe_solid(&block_, 9, 0, 5, 0, &out), -1);
  EXPECT_EQ(out, -1);
  EXPECT_EQ(block_.count, 2);
  EXPECT_NE(log().find("Error: Unable to create brep from gco id 9\n"), std::string::npos);
}

// Vertical axis: u = (0, 1, 0), v = t x u; along X: u = t x Z = (0, -1, 0), v = (0, 0, 1).
TEST_F(RoutedBuilders, DuctFramesForVerticalAndHorizontalAxes) {
  struct row {
    pt axis, outer_corner, inner_corner;
    int along;       // the axis' coordinate
    bool tabulated;  // side faces on tabulated cylinders
  };
  const row rows[] = {
      {{0, 0, 0, 0, 0, 100}, {-10, 20, 0}, {-8, 18, 100}, 2, true},
      {{0, 0, 0, 100, 0, 0}, {0, -20, 10}, {100, -18, 8}, 0, false},
  };
  for (const row& r : rows) {
    free_gco_block(&block_);
    const int c = centreline(r.axis);
    int out = -5;
    ASSERT_EQ(build_rect_duct_solid(&block_, c, 0, 40, 20, 2, &out), 0) << log();
    EXPECT_EQ(out, 2);
    EXPECT_EQ(block_.slots[out].header->type, GCO_BSOLID);
    EXPECT_TRUE(has_vertex(r.outer_corner));
    EXPECT_TRUE(has_vertex(r.inner_corner));
    const int iu = 1, iv = r.along == 2 ? 0 : 2;  // u along y; v along x or z
    const auto inside = [&](const double* q) {
      const double a = std::fabs(q[iu]), b = std::fabs(q[iv]);
      return q[r.along] > 0 && q[r.along] < 100 && a < 20 && b < 10 && (a > 18 - 1e-6 || b > 8 - 1e-6);
    };
    // The opening is 40 - 4 by 20 - 4, which gives (800 - 576) 100 = 22400. The volume is compared
    // only for the horizontal duct.
    expect_solid(out, (40.0 * 20 - 36.0 * 16) * 100, 100, inside, !r.tabulated);
  }
}

// A mitred round route: cut on bisecting planes, its volume is pi R^2 times the centreline.
TEST_F(RoutedBuilders, SingleRouteMergesShortAndCollinearSegments) {
  struct row {
    const char* name;
    pt points;
    double length;  // of the route left after merging
    pt end;
  };
  // Segments of 5 are short for a diameter of 30. In "short middle" the point (100, 5, 0) goes,
  // leaving 100 plus the root of 100² + 5². In "short last" the point before the last goes
  // instead, because the route must still end where it did.
  const row rows[] = {
      {"right angle", {0, 0, 0, 100, 0, 0, 100, 100, 0}, 200, {100, 100, 0}},
      {"short middle", {0, 0, 0, 100, 0, 0, 100, 5, 0, 200, 5, 0}, 100 + std::sqrt(10025.0),
       {200, 5, 0}},
      {"short last", {0, 0, 0, 100, 0, 0, 100, 100, 0, 105, 100, 0},
       100 + std::sqrt(10025.0), {105, 100, 0}},
      {"collinear", {0, 0, 0, 50, 0, 0, 120, 0, 0}, 120, {120, 0, 0}},
      {"vertical start", {0, 0, 0, 0, 0, 100, 100, 0, 100}, 200, {100, 0, 100}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    free_gco_block(&block_);
    const int c = centreline(r.points);
    ASSERT_EQ(build_single_route_solid(&block_, c, 30, 4), 0) << log();
    const int s = solid_slot(2);
    expect_solid(s, kPi * 225 * r.length, r.length);
    // The end cap is square to the last segment about the route's last point.
    bool end_cap = false;
    for (int i = 2; i < block_.count; ++i) {
      const gco_slot& v = block_.slots[i];
      if (!v.header || !v.record || v.header->type != GCO_VERTEX) continue;
      const double* o = static_cast<gco::vertex*>(v.record)->org;
      // A vertex on the rim of the end cap lies one radius, 15, from the route's last point.
      if (std::fabs(std::hypot(o[0] - r.end[0], o[1] - r.end[1], o[2] - r.end[2]) - 15) < 1e-6)
        end_cap = true;
    }
    EXPECT_TRUE(end_cap);
    for (int i = 2; i < block_.count; ++i) {
      if (block_.slots[i].header) {
        EXPECT_EQ(block_.slots[i].header->layer, 6);
      }
    }
    int index = -1;
    EXPECT_EQ(find_attr_by_code(&block_, s, 47113, &index), 0);
    // The solid and the centreline both have 47113 afterwards, while 47106 is gone from the
    // centreline.
    EXPECT_EQ(find_attr_by_code(&block_, c, 47106, &index), -1);
    EXPECT_EQ(find_attr_by_code(&block_, c, 47113, &index), 0);
  }
}

// Segments of 5 and 4 both merge away, and one point has no direction to sweep along. The result
// is -2, no slot is added, and unlike after a success the centreline still has 47106.
TEST_F(RoutedBuilders, SingleRouteThatMergesToOnePointIsTooShort) {
  const int c = centreline({0, 0, 0, 5, 0, 0, 5, 4, 0});
  EXPECT_EQ(build_single_route_solid(&block_, c, 30, 0), -2);
  EXPECT_EQ(block_.count, 2);
  EXPECT_NE(log().find("Duct MIPTR 47 gcoid 1 GTRN/MITR too short - ignored\n"), std::string::npos);
  int index = -1;
  EXPECT_EQ(find_attr_by_code(&block_, c, 47106, &index), 0);
}

}  // namespace
