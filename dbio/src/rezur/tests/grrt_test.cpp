// GRRT rectangular-to-round transitions: plane triangles and conical corner patches between a
// rectangle and a circle, by keywords or along the NLINE.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/grrt.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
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

// Builds rectangular-to-round transitions with create_grrt_shape and checks them against geometry
// worked out independently from the same sizes. A test sets place_ and, where a line is to be
// followed, puts it in slot 0 with nline before calling grrt; the solid is then expected in the
// next slot. expect_transition compares vertices and corner patches with a local description of
// the shape, and expect_sound checks the solid's topology report and volume. Block and placement
// carry over between calls, so a test that builds several shapes must reset both in between.
class Grrt : public rezur_test::logged_block_test {
 protected:
  // The keywords are handed over in a writable buffer. place_ is both input and output: the shape
  // starts there, and success moves it on to the far end.
  int grrt(const char* keys, int nlines = 0) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_grrt_shape(&block_, k.data(), 1.0, place_.origin, place_.frame, nlines, 1.0);
  }
  void nline(const pt& pts) {
    ASSERT_EQ(grow_gco_block(&block_, 5), 0);
    gco_slot& s = block_.slots[0];
    s.id = 12;
    s.header = create_entity_header(600, GCO_STRING, 4, 'm', 'y', 'y', 'n');
    s.record = create_string({gco::string_item{301, static_cast<int>(pts.size() / 3), pts.data()},
                              gco::string_item{304, 0, nullptr}});
    block_.count = 1;
  }
  // The transition in local terms: origin O, frame f (rows X, Y, Z).
  struct shape {
    // The rectangle, W along Y and H along Z, is centred on O; the circle of diameter D lies at x
    // = L, its centre shifted by yoff and zoff.
    pt O;
    double f[9];
    double L, W, H, D, yoff, zoff;
    pt at(double x, double y, double z) const {
      pt p(3);
      for (int i = 0; i < 3; ++i) p[i] = O[i] + x * f[i] + y * f[3 + i] + z * f[6 + i];
      return p;
    }
  };
  void expect_transition(int from, const shape& s) {
    // Vertices: the rectangle's corners and the circle's four quarter points.
    std::vector<pt> want = {s.at(0, s.W / 2, s.H / 2), s.at(0, -s.W / 2, s.H / 2),
                            s.at(0, -s.W / 2, -s.H / 2), s.at(0, s.W / 2, -s.H / 2)};
    for (int k = 0; k < 4; ++k) {
      const double a = k * M_PI / 2;
      // The points run from +Z towards -Y: for D = 50 without offsets, (0, 25), (-25, 0), (0, -25)
      // and (25, 0) in y and z.
      want.push_back(s.at(s.L, s.yoff - s.D / 2 * std::sin(a), s.zoff + s.D / 2 * std::cos(a)));
    }
    std::vector<pt> got;
    int surfaces = 0;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& sl = block_.slots[i];
      if (!sl.header || !sl.record) continue;
      if (sl.header->type == GCO_VERTEX) {
        const double* o = static_cast<gco::vertex*>(sl.record)->org;
        got.push_back({o[0], o[1], o[2]});
      }
      if (sl.header->type != GCO_PSURFACE) continue;
      // Corner patches: row v = 0 on the end circle, v = 1 at one corner; straight between.
      ++surfaces;
      auto* ps = static_cast<gco::psurface*>(sl.record);
      // The upper end of the u range is read at index ncols + degree_u - 2, for example 3 with
      // three columns and degree 2.
      const double u0 = ps->uknots[0], u1 = ps->uknots[ps->ncols + ps->degree_u - 2];
      pt corner;
      for (int k = 0; k <= 8; ++k) {
        // Two parameter pairs with the same u: p[0..2] receives the point on the circle, p[3..5]
        // the one at the corner.
        const double uv[4] = {u0 + (u1 - u0) * k / 8, 0.0, u0 + (u1 - u0) * k / 8, 1.0};
        double p[6];
        ASSERT_EQ(eval_psurface_points(ps, 2, uv, p), 0);
        double q[3];
        for (int r = 0; r < 3; ++r) {
          q[r] = 0;
          // The inverse of at(): subtract the origin and project on the rows of f. This holds only
          // while those rows are orthonormal.
          for (int c = 0; c < 3; ++c) q[r] += (p[c] - s.O[c]) * s.f[3 * r + c];
        }
        EXPECT_NEAR(q[0], s.L, 1e-9);
        EXPECT_NEAR(std::hypot(q[1] - s.yoff, q[2] - s.zoff), s.D / 2, 1e-9);
        // The first sample becomes the reference; the others must coincide with it, which shows
        // that the whole v = 1 side has shrunk to one point.
        if (k == 0) corner = {p[3], p[4], p[5]};
        EXPECT_NEAR(std::hypot(p[3] - corner[0], p[4] - corner[1], p[5] - corner[2]), 0, 1e-9);
      }
    }
    EXPECT_EQ(surfaces, 4);
    // Equal counts, together with the nearest-point search below, rule out missing, doubled and
    // surplus vertices without relying on their order in the block.
    ASSERT_EQ(got.size(), want.size());
    for (const pt& w : want) {
      double best = 1e9;
      for (const pt& g : got) best = std::min(best, std::hypot(g[0] - w[0], g[1] - w[1], g[2] - w[2]));
      EXPECT_LT(best, 1e-9) << w[0] << " " << w[1] << " " << w[2];
    }
  }
  void expect_sound(int solid, const shape& s) {
    ASSERT_GT(block_.count, solid);
    ASSERT_EQ(block_.slots[solid].header->type, GCO_BSOLID);
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, s.W);
    // Sections are Minkowski means of the ends (sheared along the offsets): the prismatoid.
    const double rr = s.D / 2;
    // For 100 x 80 x 40 with D = 50 this is 100 / 3 * (3200 + 1963.5 + 3000), about 272117. The
    // offsets do not enter, as shearing leaves each section's area unchanged.
    const double v = s.L / 3 * (s.W * s.H + M_PI * rr * rr + (s.W + s.H) * rr);
    // The corner patches close to a point at a corner; their uv curves there are fits.
    expect_sound_report(r, v, 1e-5, 2e-2);
  }
  shape_placement place_;
};

TEST_F(Grrt, ByKeywords) {
  struct row {
    const char* keys;
    double yoff, zoff;
  } rows[] = {{"l=100,w=80,h=40,d=50", 0, 0}, {"l=100,w=80,h=40,d=50,yoff=10", 10, 0},
              {"l=100,w=80,h=40,d1=50,zoff=-5", 0, -5}};
  for (const auto& rw : rows) {
    SCOPED_TRACE(rw.keys);
    // Without this reset the next shape would start at the previous one's end and in a later slot
    // than 0.
    free_gco_block(&block_);
    place_ = shape_placement();
    ASSERT_EQ(grrt(rw.keys), 0) << log();
    shape s{{0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1}, 100, 80, 40, 50, rw.yoff, rw.zoff};
    expect_transition(0, s);
    expect_sound(0, s);
    // The origin moves along the axis only.
    EXPECT_NEAR(place_.origin[0], 100, 1e-12);
    EXPECT_EQ(place_.origin[1], 0.0);
    EXPECT_EQ(place_.origin[2], 0.0);
  }
}

TEST_F(Grrt, FollowsTheNline) {
  nline({10, 20, 30, 130, 110, 30});
  ASSERT_EQ(grrt("w=60,h=40,d=30", 1), 0) << log();
  // No l is given: the length is that of the line, (120, 90, 0) or 150, and its direction (0.8,
  // 0.6, 0) becomes X.
  shape s{{10, 20, 30}, {0.8, 0.6, 0, -0.6, 0.8, 0, 0, 0, 1}, 150, 60, 40, 30, 0, 0};
  expect_transition(1, s);
  expect_sound(1, s);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(place_.frame[i], s.f[i], 1e-12);
  EXPECT_EQ(place_.origin[0], 130.0);
  for (int i = 1; i < block_.count; ++i) {
    // New entities take over the line's id, 12; slots with a negative id are left out of the
    // check.
    if (block_.slots[i].header && block_.slots[i].id >= 0) {
      EXPECT_EQ(block_.slots[i].id, 12);
    }
  }
  // A vertical NLINE of two points: Y = (0, 1, 0), the smaller size across.
  free_gco_block(&block_);
  place_ = shape_placement();
  nline({0, 0, 0, 0, 0, 100});
  ASSERT_EQ(grrt("w=80,h=40,d=30", 1), 0) << log();
  // W and H are exchanged against the keywords: w=80, h=40 gives 40 along Y and 80 along Z, which
  // is X x Y = (-1, 0, 0) here.
  shape v{{0, 0, 0}, {0, 0, 1, 0, 1, 0, -1, 0, 0}, 100, 40, 80, 30, 0, 0};
  expect_transition(1, v);
  expect_sound(1, v);
}

TEST_F(Grrt, Refusals) {
  for (const char* keys : {"l=100,w=80,h=40", "l=100,h=40,d=50", "l=100,w=80,d=50", "l=0,w=8,h=4,d=5",
                           "yoff=5,w=8,h=4,d=5"}) {
    // A refusal must leave no slots behind and the origin unmoved, so the loop can go on without a
    // reset.
    EXPECT_EQ(grrt(keys), -1) << keys;
    EXPECT_EQ(block_.count, 0);
    EXPECT_EQ(place_.origin[0], 0.0);
  }
  // A size that was not given is reported as zero, here D from the first set of keywords.
  EXPECT_NE(log().find("Error - GRRT values are not valid: L = 100.000000, W = 80.000000, H = "
                       "40.000000, D = 0.000000\nError: Unable to create solid for GRRT\n"),
            std::string::npos);
  // Set only after the loop, since it changes which refusal is given: with no line to follow, the
  // message is now about the missing NLINE.
  read_options.plant_library_kind = 2;
  EXPECT_EQ(grrt("w=8,h=4,d=5", 0), -1);
  EXPECT_NE(log().find("No Nline for GRRT to follow\nNLINE following procedural shape could not "
                       "be created\nNot valid for library parts\n"),
            std::string::npos);
}

}  // namespace
