// Straight uv lines and pcurve lengths against closed forms.
#include <gtest/gtest.h>

#include <cmath>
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
