// Straight uv lines and pcurve lengths against closed forms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/surface_fixtures.h"

namespace {

TEST(UvLines, LineRunsFromStartToEnd) {
  gco::pcurve* pc = nullptr;
  create_uv_line(0.5, -1.0, 2.5, 3.0, &pc);
  ASSERT_NE(pc, nullptr);
  EXPECT_EQ(pc->kind, 'n');
  EXPECT_EQ(pc->degree, 1);
  EXPECT_EQ(pc->npoints, 2);
  EXPECT_EQ(pc->iges_type, 1);
  const double t[3] = {0.0, 0.25, 1.0};
  double p[9];
  ASSERT_EQ(eval_pcurve_points(pc, 3, t, 0, p), 0);
  EXPECT_DOUBLE_EQ(p[0], 0.5);
  EXPECT_DOUBLE_EQ(p[1], -1.0);
  EXPECT_DOUBLE_EQ(p[3], 1.0);
  EXPECT_DOUBLE_EQ(p[4], 0.0);
  EXPECT_DOUBLE_EQ(p[6], 2.5);
  EXPECT_DOUBLE_EQ(p[7], 3.0);
  EXPECT_EQ(p[2] + p[5] + p[8], 0.0);
  double len = 0;
  ASSERT_EQ(pcurve_length(pc, &len), 0);
  EXPECT_NEAR(len, std::hypot(2.0, 4.0), 1e-14);
  free_pcurve(&pc);
}

// The line is built in place; every field must be what the general constructor makes from
// the same values (signed zeros and non-numbers kept bit for bit), and free_pcurve takes it.
TEST(UvLines, SameRecordAsTheGeneralConstructor) {
  const double nan = std::nan(""), inf = INFINITY;
  const double ends[][4] = {
      {0.5, -1.0, 2.5, 3.0}, {-0.0, 0.0, 0.0, -0.0}, {nan, inf, -inf, 1e-310}};
  auto bits = [](double v) {
    uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
  };
  for (const auto& e : ends) {
    gco::pcurve* pc = nullptr;
    create_uv_line(e[0], e[1], e[2], e[3], &pc);
    ASSERT_NE(pc, nullptr);
    const double pts[8] = {e[0], e[1], 0.0, 1.0, e[2], e[3], 0.0, 1.0};
    const double knots[2] = {0.0, 1.0}, origin[3] = {0.0, 0.0, 0.0}, extents[2] = {0.0, 1.0};
    gco::pcurve* ref = create_pcurve(702, 1, 2, pts, knots, origin, 0, extents, 0, 0, 0, 1, 0);
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(pc->rec_type, ref->rec_type);
    EXPECT_EQ(pc->kind, ref->kind);
    EXPECT_EQ(pc->degree, ref->degree);
    EXPECT_EQ(pc->npoints, ref->npoints);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(bits(pc->points[k]), bits(ref->points[k])) << k;
    ASSERT_NE(pc->knots, nullptr);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(bits(pc->knots[k]), bits(ref->knots[k]));
    for (int k = 0; k < 3; ++k) EXPECT_EQ(bits(pc->origin[k]), bits(ref->origin[k]));
    for (int k = 0; k < 2; ++k) EXPECT_EQ(bits(pc->extents[k]), bits(ref->extents[k]));
    EXPECT_EQ(pc->trim_flag, ref->trim_flag);
    EXPECT_EQ(pc->uniform, ref->uniform);
    EXPECT_EQ(pc->rational, ref->rational);
    EXPECT_EQ(pc->closed, ref->closed);
    EXPECT_EQ(pc->iges_type, ref->iges_type);
    EXPECT_EQ(pc->planar, ref->planar);
    EXPECT_EQ(pc->cache, nullptr);
    EXPECT_EQ(pc->basis_surface, ref->basis_surface);
    EXPECT_EQ(pc->massage_surface, ref->massage_surface);
    EXPECT_EQ(pc->massage_tag, ref->massage_tag);
    free_pcurve(&pc);
    free_pcurve(&ref);
    EXPECT_EQ(pc, nullptr);
  }
}

// A rational quadratic full circle of radius 3 (four quarter arcs): the estimate is exact
// for circular arcs, so the length is 6 pi to rounding. A cubic line with uneven control
// points is its chord (the points are collinear).
TEST(UvLines, PcurveLengthClosedForms) {
  const double w = std::sqrt(0.5), r = 3.0;
  const double cx[9] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, cy[9] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
  std::vector<double> pts;
  for (int i = 0; i < 9; ++i) pts.insert(pts.end(), {r * cx[i], r * cy[i], 0.0, i % 2 ? w : 1.0});
  const double origin[3] = {10, 0, 5};
  gco::pcurve* circle = surftest::nurbs(2, pts, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, 1, origin);
  double len = 0;
  ASSERT_EQ(pcurve_length(circle, &len), 0);
  EXPECT_NEAR(len, 2 * 3.14159265358979323846 * r, 1e-9);
  free_pcurve(&circle);

  gco::pcurve* line = surftest::nurbs(3, {0, 0, 0, 1, 0.5, 1, 0, 1, 3, 6, 0, 1, 4, 8, 0, 1},
                                      {0, 0, 0, 2, 2, 2}, 0);
  ASSERT_EQ(pcurve_length(line, &len), 0);
  EXPECT_NEAR(len, std::hypot(4.0, 8.0), 1e-12);
  free_pcurve(&line);
}

}  // namespace
