// ECON eccentric reducers: two swept half surfaces and two end planes sewn into one solid
// whose circles both touch the flat side.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/econ.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/psurface_eval.h"
#include "testsupport/test_support.h"

namespace {

class Econ : public rezur_test::logged_block_test {
 protected:
  int econ(const char* keys, double unit = 1.0) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return create_econ_shape(&block_, k.data(), place_.origin, place_.frame, unit);
  }
  // Every vertex and every edge sample of slots from `from` lies on the start circle, the end
  // circle, or one of the two rulings where the halves meet (the flat side and the one
  // opposite); the circles are given in the frame's coordinates (centre along X, Y).
  void expect_on_shape(int from, const double O[3], const double* f, double h, double d,
                       double d2) {
    auto local = [&](const double* p, double q[3]) {
      for (int r = 0; r < 3; ++r) {
        q[r] = 0;
        for (int k = 0; k < 3; ++k) q[r] += (p[k] - O[k]) * f[3 * r + k];
      }
    };
    const double cy = (d - d2) / 2;
    auto gap = [&](const double* p) {
      double q[3];
      local(p, q);
      const double g0 = std::fabs(q[0]) + std::fabs(std::hypot(q[1], q[2]) - d / 2);
      const double g1 = std::fabs(q[0] - h) + std::fabs(std::hypot(q[1] - cy, q[2]) - d2 / 2);
      // Rulings: the flat side y = d/2 and the far side from -d/2 to cy - d2/2, z = 0.
      const double t = q[0] / h;
      const double gf = std::fabs(q[1] - d / 2) + std::fabs(q[2]);
      const double gb = std::fabs(q[1] - (-d / 2 + t * (cy - d2 / 2 + d / 2))) + std::fabs(q[2]);
      const double on = (t > -1e-12 && t < 1 + 1e-12) ? std::min(gf, gb) : 1e9;
      return std::min({g0, g1, on});
    };
    int vertices = 0;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || !s.record) continue;
      if (s.header->type == GCO_VERTEX) {
        ++vertices;
        EXPECT_LT(gap(static_cast<gco::vertex*>(s.record)->org), 1e-9);
      }
      if (s.header->type != GCO_EDGE) continue;
      double r[2];
      ASSERT_EQ(get_edge_param_range(&block_, i, r), 0);
      const int curve = static_cast<gco::edge*>(s.record)->curvid;
      for (int k = 0; k <= 16; ++k) {
        const double t = r[0] + (r[1] - r[0]) * k / 16.0;
        double p[3];
        ASSERT_EQ(eval_gco_curve(&block_, curve, 1, &t, 0, p), 0);
        EXPECT_LT(gap(p), 1e-9) << "edge " << i << " at " << k;
      }
    }
    EXPECT_EQ(vertices, 4);
  }
  // Side surface samples: each iso-v section is a circle of the interpolated centre and
  // radius (the flat side touching both ends).
  void expect_side_sections(int from, const double O[3], const double* f, double h, double d,
                            double d2) {
    int sides = 0;
    for (int i = from; i < block_.count; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || s.header->type != GCO_PSURFACE || !s.record) continue;
      ++sides;
      auto* ps = static_cast<gco::psurface*>(s.record);
      for (int a = 0; a <= 8; ++a)
        for (int b = 0; b <= 4; ++b) {
          const double uv[2] = {M_PI * a / 8, b / 4.0};
          double p[3];
          ASSERT_EQ(eval_psurface_points(ps, 1, uv, p), 0);
          double q[3];
          for (int r = 0; r < 3; ++r) {
            q[r] = 0;
            for (int k = 0; k < 3; ++k) q[r] += (p[k] - O[k]) * f[3 * r + k];
          }
          const double t = b / 4.0;
          EXPECT_NEAR(q[0], t * h, 1e-9);
          const double cy = t * (d - d2) / 2, rad = d / 2 + t * (d2 - d) / 2;
          EXPECT_NEAR(std::hypot(q[1] - cy, q[2]), rad, 1e-9);
          EXPECT_LE(q[1], d / 2 + 1e-9);  // nothing passes the flat side
        }
    }
    EXPECT_EQ(sides, 2);
  }
  void expect_sound(double size, double volume) {
    ASSERT_GT(block_.count, 0);
    ASSERT_EQ(block_.slots[0].header->type, GCO_BSOLID);
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, 0, size);
    expect_sound_report(r, volume);
  }
  shape_placement place_;
};

// Parallel circular sections: the volume of the straight frustum of the same height.
double frustum(double h, double d, double d2) {
  return M_PI * h / 3 * (d * d + d * d2 + d2 * d2) / 4;
}

TEST_F(Econ, ReducerTouchesTheFlatSide) {
  struct row {
    const char* keys;
    double h, d, d2;
  } rows[] = {{"d=10,d2=6,l=5", 3, 10, 6},
              {"d1=6,d2=10,l=5", 3, 6, 10},  // the end centre moves towards -Y
              {"d=8,d2=8,l=12", 12, 8, 8}};  // a cylinder of length L
  for (const auto& rw : rows) {
    SCOPED_TRACE(rw.keys);
    free_gco_block(&block_);
    place_ = shape_placement();
    ASSERT_EQ(econ(rw.keys), 0) << log();
    const double O[3] = {0, 0, 0};
    expect_on_shape(0, O, place_.frame, rw.h, rw.d, rw.d2);
    expect_side_sections(0, O, place_.frame, rw.h, rw.d, rw.d2);
    EXPECT_NEAR(place_.origin[0], rw.h, 1e-12);
    EXPECT_NEAR(place_.origin[1], (rw.d - rw.d2) / 2, 1e-12);
    EXPECT_EQ(place_.origin[2], 0.0);
    expect_sound(rw.d, frustum(rw.h, rw.d, rw.d2));
  }
}

TEST_F(Econ, PlacedByKeywordsAndChained) {
  // Axis along Z, flat side towards -X, an inch procedure file: sizes scaled once.
  ASSERT_EQ(econ("d=10,d2=6,l=5,x=1,y=2,z=3,dx=0,dy=0,dz=1,edx=-1,edy=0,edz=0", 2.0), 0) << log();
  const double O[3] = {2, 4, 6};
  const double f[9] = {0, 0, 1, -1, 0, 0, 0, -1, 0};
  for (int i = 0; i < 9; ++i) ASSERT_NEAR(place_.frame[i], f[i], 1e-12);
  expect_on_shape(0, O, f, 6, 20, 12);
  EXPECT_NEAR(place_.origin[0], 2 - 4, 1e-12);
  EXPECT_NEAR(place_.origin[1], 4, 1e-12);
  EXPECT_NEAR(place_.origin[2], 6 + 6, 1e-12);
  expect_sound(20, frustum(6, 20, 12));
  // The second starts at the first one's end centre in the same frame.
  const int first = block_.count;
  ASSERT_EQ(econ("d=6,d2=4,l=3", 2.0), 0) << log();
  const double O2[3] = {-2, 4, 12};
  expect_on_shape(first, O2, f, std::sqrt(36.0 - 16.0), 12, 8);
}

TEST_F(Econ, RefusedBeforeAnyGeometry) {
  struct row {
    const char* keys;
    const char* message;
  } rows[] = {
      {"d=10,d2=6", "Error - Econ values are not valid: D = 10.000000, D2 = 6.000000, L = 0.000000\n"},
      {"d2=6,l=5", "Error - Econ values are not valid: D = 0.000000, D2 = 6.000000, L = 5.000000\n"},
      {"d=10,d2=6,l=3", "Error - Econ length L = 3.000000 is not above |D - D2| = 4.000000\n"},
      {"d=10,d2=6,l=4", "Error - Econ length L = 4.000000 is not above |D - D2| = 4.000000\n"},
  };
  for (const auto& rw : rows) {
    EXPECT_EQ(econ(rw.keys), -1) << rw.keys;
    EXPECT_NE(log().find(rw.message), std::string::npos) << log();
    EXPECT_EQ(block_.count, 0);
    EXPECT_EQ(place_.origin[0], 0.0);
  }
  EXPECT_EQ(econ("d=10,d2=6,l=5,q=1"), 0);
  EXPECT_NE(log().find("Error - Unrecognized keyword q\n"), std::string::npos);
}

}  // namespace
