// BOX, CONE, CYL and SPH shapes: closed solids at their exact corners and radii, the
// placement chain, defaults and refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "brep/check/topology_edit.h"
#include "brep/tests/support/sweep_solid_check.h"
#include "dbio/src/rezur/shapes/basic_shapes.h"
#include "dbio/src/rezur/shapes/procedure_files.h"
#include "dbio/src/rezur/tests/support/logged_block_test.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "testsupport/test_support.h"

namespace {

using point_test = std::function<double(const double*)>;  // distance from the closed form

class BasicShapes : public rezur_test::logged_block_test {
 protected:
  void SetUp() override {
    logged_block_test::SetUp();
    reset_plant_design_state();
  }
  void TearDown() override {
    logged_block_test::TearDown();
    reset_options();
  }
  int build(int (*fn)(gco_block*, char*, double*, double*, double), const char* keys,
            double unit = 1.0) {
    std::vector<char> k = rezur_test::key_buffer(keys);
    return fn(&block_, k.data(), place_.origin, place_.frame, unit);
  }
  // Largest distance from the closed form over the vertices and edge samples of slots
  // [lo, hi).
  double worst_gap(int lo, int hi, const point_test& gap) {
    double worst = 0;
    for (int i = lo; i < hi; ++i) {
      const gco_slot& s = block_.slots[i];
      if (!s.header || !s.record) continue;
      if (s.header->type == GCO_VERTEX) {
        worst = std::max(worst, gap(static_cast<gco::vertex*>(s.record)->org));
      } else if (s.header->type == GCO_EDGE) {
        double r[2];
        EXPECT_EQ(get_edge_param_range(&block_, i, r), 0) << i;
        std::vector<double> t(9), xyz(27);
        for (int k = 0; k < 9; ++k) t[k] = r[0] + (r[1] - r[0]) * k / 8.0;
        EXPECT_EQ(eval_gco_curve(&block_, static_cast<gco::edge*>(s.record)->curvid, 9, t.data(), 0,
                                 xyz.data()),
                  0);
        for (int k = 0; k < 9; ++k) worst = std::max(worst, gap(&xyz[3 * k]));
      }
    }
    return worst;
  }
  std::vector<int> solids() {
    std::vector<int> out;
    for (int i = 0; i < block_.count; ++i)
      if (block_.slots[i].header && block_.slots[i].header->type == GCO_BSOLID) out.push_back(i);
    return out;
  }
  void expect_sound(int solid, double size, double volume) {
    const sweepcheck::solid_report r = sweepcheck::check_solid(&block_, solid, size);
    expect_sound_report(r, volume);
    EXPECT_LT(r.vertex_gap, 1e-6);
  }
  shape_placement place_;
};

// Distance of p from the circular cylinder or cone about the axis a + t d (d unit) of
// radius r0 at t0 and r1 at t1, and from the end discs (whichever is nearer).
point_test on_round(const double a[3], const double d[3], double t0, double t1, double r0,
                    double r1) {
  const std::vector<double> A(a, a + 3), D(d, d + 3);
  return [=](const double* p) {
    double v[3], t = 0;
    for (int i = 0; i < 3; ++i) t += (p[i] - A[i]) * D[i];
    for (int i = 0; i < 3; ++i) v[i] = p[i] - A[i] - t * D[i];
    const double rho = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double r = r0 + (r1 - r0) * (t - t0) / (t1 - t0);
    double side = std::fabs(rho - r);
    if (t < t0 - 1e-9 || t > t1 + 1e-9) side += std::min(std::fabs(t - t0), std::fabs(t - t1));
    const double cap0 = std::fabs(t - t0) + std::max(0.0, rho - r0);
    const double cap1 = std::fabs(t - t1) + std::max(0.0, rho - r1);
    return std::min(side, std::min(cap0, cap1));
  };
}

TEST_F(BasicShapes, BoxCornersAndNextOrigin) {
  ASSERT_EQ(build(create_box_shape, "l=10,w=4,h=2"), 0) << log();
  EXPECT_EQ(block_.count, 45);
  EXPECT_EQ(place_.origin[0], 10.0);
  EXPECT_EQ(place_.origin[1], 0.0);
  EXPECT_EQ(place_.origin[2], 0.0);
  // The eight vertices are the corners from (0, -2, -1) to (10, 2, 1), exactly.
  std::vector<std::vector<double>> corners;
  for (int i = 0; i < block_.count; ++i)
    if (block_.slots[i].header->type == GCO_VERTEX) {
      const double* o = static_cast<gco::vertex*>(block_.slots[i].record)->org;
      corners.push_back({o[0], o[1], o[2]});
    }
  ASSERT_EQ(corners.size(), 8u);
  for (double x : {0.0, 10.0})
    for (double y : {-2.0, 2.0})
      for (double z : {-1.0, 1.0}) {
        const std::vector<double> c = {x, y, z};
        EXPECT_EQ(std::count(corners.begin(), corners.end(), c), 1) << x << " " << y << " " << z;
      }
  // Every edge lies on the box's edges: two coordinates at their bounds.
  const double gap = worst_gap(0, block_.count, [](const double* p) {
    const double dx = std::min(std::fabs(p[0]), std::fabs(p[0] - 10));
    const double dy = std::fabs(std::fabs(p[1]) - 2), dz = std::fabs(std::fabs(p[2]) - 1);
    double d[3] = {dx, dy, dz};
    std::sort(d, d + 3);
    return d[1];
  });
  EXPECT_LT(gap, 1e-12);
  expect_sound(0, 10.0, 80.0);
  // The placement: the solid standalone, its parts subordinate, the generated flag not set here.
  EXPECT_EQ(block_.slots[0].header->subordinate, 'n');
  EXPECT_EQ(block_.slots[1].header->subordinate, 'g');
}

TEST_F(BasicShapes, UnknownKeywordAndUnits) {
  // A procedure file in inches in a mm part: lengths times 25.4; "lenght" is reported and
  // skipped, the box still built.
  ASSERT_EQ(build(create_box_shape, "l=1,w=1,h=1,lenght=3,x=1", 25.4), 0);
  EXPECT_NE(log().find("Error - Unrecognized keyword lenght\n"), std::string::npos);
  EXPECT_NEAR(place_.origin[0], 25.4 + 25.4, 1e-12);
  expect_sound(0, 25.4, 25.4 * 25.4 * 25.4);
}

TEST_F(BasicShapes, CylindersChainOnOneAxis) {
  const std::string proc = dir_.file("proc");
  testsupport::write_file(proc, "UNITS = MM\nshape=cyl,d=4,l=10\nshape=cyl,d=t1,l=5\n");
  double values[20] = {2};
  ASSERT_EQ(create_procedure_file_shape("C1", proc.c_str(), &block_, 0, 1, values, 1.0), 0) << log();
  const std::vector<int> s = solids();
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[1], 25);
  const double a[3] = {0, 0, 0}, d[3] = {1, 0, 0};
  EXPECT_LT(worst_gap(0, 25, on_round(a, d, 0, 10, 2, 2)), 1e-9);
  EXPECT_LT(worst_gap(25, 50, on_round(a, d, 10, 15, 1, 1)), 1e-9);
  expect_sound(0, 10, M_PI * 4 * 10);
  expect_sound(25, 5, M_PI * 1 * 5);
}

TEST_F(BasicShapes, ConesApexFrustumAndDefaults) {
  struct row {
    const char* keys;
    int slots;
    double r0, r1, l;
  } rows[] = {
      {"d=4,d2=0.01,l=6", 18, 2, 0, 6},        // radius 0.005: the apex at the end point
      {"d=4,d2=0.03,l=6", 25, 2, 0.015, 6},    // a frustum
      {"l=3", 25, 1, 1, 3},                    // radii 1.0 model unit at both ends
      {"", 25, 1, 1, 1},
      {"d1=2,d2=6,l=4,dz=1", 25, 1, 3, 4},     // along z
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.keys);
    free_gco_block(&block_);
    place_ = shape_placement();
    ASSERT_EQ(build(create_cone_shape, r.keys), 0) << log();
    EXPECT_EQ(block_.count, r.slots);
    const bool up = std::strstr(r.keys, "dz") != nullptr;
    const double a[3] = {0, 0, 0}, d[3] = {up ? 0.0 : 1.0, 0, up ? 1.0 : 0.0};
    EXPECT_LT(worst_gap(0, block_.count, on_round(a, d, 0, r.l, r.r0, r.r1)), 1e-9);
    EXPECT_NEAR(place_.origin[up ? 2 : 0], r.l, 1e-12);
    expect_sound(0, r.l, M_PI * r.l * (r.r0 * r.r0 + r.r0 * r.r1 + r.r1 * r.r1) / 3.0);
  }
}

TEST_F(BasicShapes, SphereAfterABox) {
  ASSERT_EQ(build(create_box_shape, "l=10,w=4,h=2"), 0);
  ASSERT_EQ(build(create_sph_shape, "r=3"), 0) << log();
  EXPECT_EQ(block_.count, 45 + 11);
  EXPECT_EQ(place_.origin[0], 10.0);  // the sphere does not move the origin
  const double c[3] = {10, 0, 0};
  EXPECT_LT(worst_gap(45, 56, [&](const double* p) {
              return std::fabs(std::sqrt((p[0] - c[0]) * (p[0] - c[0]) + p[1] * p[1] + p[2] * p[2]) - 3);
            }),
            1e-9);
  expect_sound(45, 3, 4.0 / 3.0 * M_PI * 27);
}

TEST_F(BasicShapes, ShapesWithoutSizesAreRefused) {
  struct row {
    int (*fn)(gco_block*, char*, double*, double*, double);
    const char* keys;
    const char* word;
  } rows[] = {{create_box_shape, "l=1,w=1,x=5", "BOX"},
              {create_cyl_shape, "l=3,dx=1", "CYL"},
              {create_cyl_shape, "d=3", "CYL"},
              {create_sph_shape, "x=1", "SPH"}};
  place_.origin[0] = 7;
  for (const row& r : rows) {
    EXPECT_EQ(build(r.fn, r.keys), -1) << r.keys;
    EXPECT_EQ(block_.count, 0);
    EXPECT_EQ(place_.origin[0], 7.0);  // nothing placed
    EXPECT_EQ(place_.frame[0], 1.0);
    EXPECT_NE(log().find(std::string("Error - ") + r.word + " shape without its size\n"),
              std::string::npos);
  }
  // A box of no extent is refused the same way; a cylinder of no length reaches the
  // builder, which refuses it, and the block stays as it was.
  EXPECT_EQ(build(create_box_shape, "l=0,w=1,h=1"), -1);
  EXPECT_EQ(build(create_box_shape, "l=1,w=-1,h=1"), -1);
  EXPECT_EQ(build(create_cyl_shape, "l=0,d=1"), -1);
  EXPECT_EQ(block_.count, 0);
  EXPECT_NE(log().find("Error: Unable to create brep from gco id 0\n"), std::string::npos);
}

}  // namespace
