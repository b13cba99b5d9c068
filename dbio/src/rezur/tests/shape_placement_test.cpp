// Placement of procedural shapes from their keywords, and sewing loose faces into a solid.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "brep/check/topology_check.h"
#include "brep/tests/support/occt_brep.h"
#include "brep/tests/support/sew_fixtures.h"
#include "dbio/src/rezur/shapes/shape_placement.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "testsupport/test_support.h"

namespace {

// Components given by a definition: the bits and the values of X, Y and the origin.
struct orient_case {
  const char* name;
  int fc, sc, oc;
  double x[3], y[3], o[3];  // given components (others are whatever the frame held)
  double ex[3], ey[3], ez[3], eo[3];
};

const double kH = 0.70710678118654752;

TEST(ShapePlacement, OrientShapeFrameTable) {
  const orient_case rows[] = {
      {"only x", 0, 0, 1, {}, {}, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {5, 0, 0}},
      {"only dz", 4, 0, 0, {0, 0, 1}, {}, {}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 0}},
      {"dx 0, dy 1", 3, 0, 0, {0, 1, 0}, {}, {}, {0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, 0}},
      {"edx and edz", 0, 5, 0, {}, {1, 0, 1}, {}, {0.5, 0, -0.5}, {kH, 0, kH}, {0, -kH, 0},
       {0, 0, 0}},
      {"x twice reads as y", 0, 0, 2, {}, {}, {3, 4, 7}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1},
       {0, 4, 0}},
      {"dx, dy and edx, edy", 3, 3, 7, {2, 0, 0}, {0, 3, 0}, {1, 2, 3}, {1, 0, 0}, {0, 1, 0},
       {0, 0, 1}, {1, 2, 3}},
      {"dy, dz", 6, 0, 0, {0, 1, 1}, {}, {}, {0, kH, kH}, {0, 0.5, -0.5}, {-kH, 0, 0}, {0, 0, 0}},
      {"edy alone", 0, 2, 0, {}, {0, -2, 0}, {}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, 0}},
      // All three first-axis components alone: the other two follow by cross products.
      {"dx dy dz alone", 7, 0, 0, {1, 1, 0}, {}, {}, {kH, kH, 0}, {-kH, kH, 0}, {0, 0, 1},
       {0, 0, 0}},
      {"dx dy dz along z", 7, 0, 0, {0, 0, 2}, {}, {}, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0},
       {0, 0, 0}},
      {"edx edy edz alone", 0, 7, 0, {}, {0, 0, 3}, {}, {1, 0, 0}, {0, 0, 1}, {0, -1, 0},
       {0, 0, 0}},
      {"edx edy edz alone, tilted", 0, 7, 0, {}, {1, 1, 0}, {}, {kH, -kH, 0}, {kH, kH, 0},
       {0, 0, 1}, {0, 0, 0}},
  };
  for (const orient_case& r : rows) {
    SCOPED_TRACE(r.name);
    // The frame a previous shape left, turned, and an origin away from 0.
    double X[3] = {0, 1, 0}, Y[3] = {-1, 0, 0}, Z[3] = {0, 0, 1};
    double origin[3] = {9, 9, 9};
    for (int i = 0; i < 3; ++i) {
      if (r.fc & (1 << i)) X[i] = r.x[i];
      if (r.sc & (1 << i)) Y[i] = r.y[i];
    }
    // "x twice" stores x twice; the bits say y.
    if (std::string(r.name) == "x twice reads as y") {
      origin[0] = r.o[0];
      origin[1] = r.o[1];
    } else {
      for (int i = 0; i < 3; ++i)
        if (r.oc & (1 << i)) origin[i] = r.o[i];
    }
    double frame[9] = {};
    orient_shape_frame(r.fc, r.sc, r.oc, X, Y, Z, frame, origin);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(frame[i], r.ex[i], 1e-12) << i;
      EXPECT_NEAR(frame[3 + i], r.ey[i], 1e-12) << i;
      EXPECT_NEAR(frame[6 + i], r.ez[i], 1e-12) << i;
      EXPECT_NEAR(origin[i], r.eo[i], 1e-12) << i;
      EXPECT_EQ(frame[i], X[i]);
    }
  }
  // No placement keyword: the chain goes on from the frame and origin as they were.
  double X[3] = {0, 1, 0}, Y[3] = {-1, 0, 0}, Z[3] = {0, 0, 1}, o[3] = {4, 5, 6};
  double frame[9];
  orient_shape_frame(0, 0, 0, X, Y, Z, frame, o);
  const double want[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i) EXPECT_EQ(frame[i], want[i]);
  EXPECT_EQ(o[0], 4.0);
  EXPECT_EQ(o[2], 6.0);
}

class ShapeSewing : public rezur_test::logged_block_test {
 protected:
  // The fixture's one-face bodies removed: loose faces, as the builders leave them.
  void drop_bodies(const std::vector<int>& solids) {
    for (int s : solids) clear_gco_entity(block_.slots, s);
  }
  int count_type(int type) {
    int n = 0;
    for (int i = 0; i < block_.count; ++i)
      if (block_.slots[i].id >= 0 && block_.slots[i].header && block_.slots[i].header->type == type)
        ++n;
    return n;
  }
};

TEST_F(ShapeSewing, SixFacesOfABoxInInches) {
  // Corners moved by up to 0.002 inch: within 0.1 mm = 0.0039 inch.
  const sewfix::cube_bodies cube = sewfix::add_jittered_cube_bodies(&block_, 0.002, true);
  drop_bodies(cube.solids);
  int id = -1;
  ASSERT_EQ(sew_faces_into_solid(&block_, 2, 25.4, &id), 0) << log();
  EXPECT_EQ(id, 0);
  ASSERT_NE(block_.slots[0].header, nullptr);
  ASSERT_EQ(block_.slots[0].header->type, GCO_BSOLID);
  const auto* s = static_cast<gco::bsolid*>(block_.slots[0].record);
  EXPECT_EQ(s->nshells, 1);
  EXPECT_EQ(s->nfaces[0], 6);
  EXPECT_EQ(count_type(GCO_FACE), 6);
  EXPECT_EQ(count_type(GCO_EDGE), 12);
  EXPECT_EQ(count_type(GCO_VERTEX), 8);
  EXPECT_EQ(check_brep_topology(&block_, 0), 0) << log();
  TopoDS_Shape shape;
  ASSERT_EQ(occtbrep::to_occt_shape(&block_, 0, 1e-2, &shape), 0);
  EXPECT_TRUE(occtbrep::occt_valid(shape));
  EXPECT_NEAR(occtbrep::occt_volume(shape), 1.0, 0.02);
  EXPECT_EQ(run_status.read_status, 0);
}

TEST_F(ShapeSewing, OneFaceStaysUnsewn) {
  const sewfix::disc_stack disc = sewfix::add_disc_stack(&block_, 2.0, 1);
  drop_bodies({disc.solid});
  int id = -1;
  ASSERT_EQ(sew_faces_into_solid(&block_, 1, 1.0, &id), 0);
  EXPECT_EQ(id, 0);
  const std::string text = log();
  EXPECT_NE(text.find("Warning: Solid #"), std::string::npos) << text;
  EXPECT_NE(text.find("  - only one face\n"), std::string::npos);
  EXPECT_EQ(run_status.read_warning, 1);
  EXPECT_EQ(run_status.read_status, 0);
  ASSERT_EQ(block_.slots[0].header->type, GCO_BSOLID);
  EXPECT_EQ(count_type(GCO_FACE), 1);
}

// Three discs on one circle do not make one shell: a failure, the block as it was, the
// error flag set.
TEST_F(ShapeSewing, FailureKeepsTheFaces) {
  drop_bodies({sewfix::add_disc_stack(&block_, 2.0, 3).solid});
  const int before = block_.count;
  const int faces = count_type(GCO_FACE);
  int id = -1;
  EXPECT_EQ(sew_faces_into_solid(&block_, 1, 1.0, &id), -1);
  EXPECT_EQ(block_.count, before);
  EXPECT_EQ(count_type(GCO_FACE), faces);
  EXPECT_EQ(count_type(GCO_BSOLID), 0);
  const std::string text = log();
  EXPECT_NE(text.find("Error whilst sewing Solid #" + std::to_string(id) +
                      "\n  - possible isolated Face in Solid\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(run_status.read_status, 1);
}

}  // namespace
