// The loop of profile curve pieces around a region point, on closed-form rectangles, lines
// and circles, in and out of the XY plane.
#include <cmath>
#include <cstring>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/region_curves.h"
#include "gco/records/conic.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_range.h"
#include "ug_feature_fixture.h"

namespace {

// Asks for the loop of curve pieces around a point and compares the returned curves with expected
// segments by their coordinates. A plane is given as nine numbers, a point and then two in-plane
// axes; this one is z = 0 with x and y as axes. Input and returned curves are both ids into the
// same block, so the tests can also check that the input curves come through a call unchanged.
const double kXY[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

struct region_curves : ug_feature_test {
  // Anticlockwise about +z, each line starting where the one before ends.
  std::vector<int> rectangle(double x0, double y0, double x1, double y1) {
    return {line({x0, y0, 0}, {x1, y0, 0}), line({x1, y0, 0}, {x1, y1, 0}), line({x1, y1, 0}, {x0, y1, 0}),
            line({x0, y1, 0}, {x0, y0, 0})};
  }
  vec3 at(int id, double u) {
    double p[3];
    EXPECT_EQ(eval_gco_curve(&block, id, 1, &u, 1, p), 0);
    return {p[0], p[1], p[2]};
  }
  std::vector<double> ends(int id) {
    double e[6];
    EXPECT_EQ(curve_end_points_by_id(&block, id, e), 0);
    return std::vector<double>(e, e + 6);
  }
  // Whether curve id runs straight between a and b (either way), sampled at its middle too.
  bool segment(int id, const vec3& a, const vec3& b) {
    const std::vector<double> e = ends(id);
    const vec3 s{e[0], e[1], e[2]}, f{e[3], e[4], e[5]};
    // End points alone would accept an arc between a and b; the middle point rules that out.
    const vec3 m = at(id, 0.5);
    return ((near(s, a, 1e-9) && near(f, b, 1e-9)) || (near(s, b, 1e-9) && near(f, a, 1e-9))) &&
           near(m, {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2}, 1e-9);
  }
  // The region's curves are exactly the given segments, in that order.
  void expect_segments(const std::vector<int>& got, const std::vector<std::pair<vec3, vec3>>& want) {
    // A wrong count leaves only this helper, before got is indexed past its end; the calling test
    // carries on.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(segment(got[i], want[i].first, want[i].second)) << i;
  }
};

TEST_F(region_curves, CircleGivesOneCopyOverAFullPeriodUnrotated) {
  const double zero[3] = {0, 0, 0}, eye[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  const int c = add(GCO_CONIC, create_conic(200, zero, 10.0, 0.0, 2 * M_PI, eye));
  // A copy by value, taken before the call, so that the record can be compared byte for byte
  // afterwards.
  const gco::conic before = *static_cast<gco::conic*>(block.slots[c].record);
  // At x = 1 the circle of radius 10 has y = root of (100 - 1), about 9.95, which is the start
  // point expected below.
  const double pt[3] = {1, 2, 0};
  std::vector<int> region;
  ASSERT_EQ(select_region_point_curves(kXY, pt, &block, 1, &c, &region), 0) << log();
  ASSERT_EQ(region.size(), 1u);
  const auto* k = static_cast<gco::conic*>(block.slots[region[0]].record);
  // Only the difference of the angles is tested, because the copy begins at the ray's hit and not
  // at the start of the input circle.
  EXPECT_NEAR(k->end_angle - k->start_angle, 2 * M_PI, 1e-9);
  // It starts where the ray from the point along +y meets the circle, and stays on it.
  EXPECT_TRUE(near(at(region[0], 0), {1, std::sqrt(99.0), 0}, 1e-9));
  for (int i = 0; i <= 16; ++i) {
    const vec3 p = at(region[0], i / 16.0);
    EXPECT_NEAR(std::hypot(p[0], p[1]), 10.0, 1e-9);
    EXPECT_NEAR(p[2], 0.0, 1e-12);
  }
  EXPECT_EQ(block.slots[region[0]].id, 0);
  // Not rotated: the input is exactly as it was.
  EXPECT_EQ(std::memcmp(&before, block.slots[c].record, sizeof before), 0);
}

TEST_F(region_curves, TiltedPlaneIsWalkedInItsAxesAndPutBack) {
  // A rectangle in the plane y = 3 (u along x, v along z).
  const std::vector<int> r = {line({0, 3, 0}, {10, 3, 0}), line({10, 3, 0}, {10, 3, 10}), line({10, 3, 10}, {0, 3, 10}),
                              line({0, 3, 10}, {0, 3, 0})};
  std::vector<std::vector<double>> before;
  for (int id : r) before.push_back(ends(id));
  const double frame[9] = {0, 3, 0, 1, 0, 0, 0, 0, 1};
  // In the frame's axes the first point is u = 4, v = 6, inside the rectangle. The second is u =
  // 5, v = -10200, straight under the bottom line but so far away that no start curve is expected.
  const double inside[3] = {4, 3, 6}, below[3] = {5, 3, -10200};
  // The marker -7 shows whether a failing call touches the output; the later successful call must
  // replace it rather than append.
  std::vector<int> region = {-7};
  EXPECT_NE(select_region_point_curves(frame, below, &block, 4, r.data(), &region), 0);
  EXPECT_EQ(region, std::vector<int>({-7}));
  EXPECT_TRUE(logged("ERROR : Failed to find region point start curve\n"));
  // The curves must be back in place after the failure too, or the second call would start from
  // moved input.
  for (size_t i = 0; i < r.size(); ++i)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(ends(r[i])[static_cast<size_t>(j)], before[i][static_cast<size_t>(j)], 1e-9);

  ASSERT_EQ(select_region_point_curves(frame, inside, &block, 4, r.data(), &region), 0) << log();
  expect_segments(region, {{{0, 3, 0}, {10, 3, 0}}, {{10, 3, 0}, {10, 3, 10}}, {{10, 3, 10}, {0, 3, 10}},
                           {{0, 3, 10}, {0, 3, 0}}});
  for (size_t i = 0; i < r.size(); ++i)
    for (int j = 0; j < 6; ++j) EXPECT_NEAR(ends(r[i])[static_cast<size_t>(j)], before[i][static_cast<size_t>(j)], 1e-9);
}

TEST_F(region_curves, OnlyTheLoopAroundThePointIsUsed) {
  env("QVL_DEBUG", "1");
  // The rectangle that does not hold the point comes first, at places 0 to 3, so taking the first
  // loop of the list would fail.
  std::vector<int> ids = rectangle(20, 0, 30, 10);
  const std::vector<int> a = rectangle(0, 0, 10, 10);
  ids.insert(ids.end(), a.begin(), a.end());
  const double pt[3] = {5, 5, 0};
  std::vector<int> region;
  ASSERT_EQ(select_region_point_curves(kXY, pt, &block, 8, ids.data(), &region), 0) << log();
  expect_segments(region, {{{0, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {0, 10, 0}},
                           {{0, 10, 0}, {0, 0, 0}}});
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(logged("<FEAT> : " + std::to_string(i) + " : Curve " + std::to_string(ids[static_cast<size_t>(i)]) +
                       " : NOT Used\n"));
  EXPECT_TRUE(logged("<FEAT> : Original curves : 8 Used in region 4\n"));
}

TEST_F(region_curves, CrossingLineTrimsTheLoopAtItsCrossings) {
  std::vector<int> ids = rectangle(0, 0, 10, 10);
  // The line overshoots the square by 2 at both ends, so only its part from (5, 0) to (5, 10) may
  // appear in a region.
  ids.push_back(line({5, -2, 0}, {5, 12, 0}));
  const double left[3] = {2, 5, 0}, right[3] = {8, 5, 0};
  std::vector<int> region;
  ASSERT_EQ(select_region_point_curves(kXY, left, &block, 5, ids.data(), &region), 0) << log();
  // Pieces come back in list order, not walking order: bottom, top, left, then the crossing line.
  // The right side is left out, as it does not bound this half.
  expect_segments(region, {{{0, 0, 0}, {5, 0, 0}}, {{5, 10, 0}, {0, 10, 0}}, {{0, 10, 0}, {0, 0, 0}},
                           {{5, 0, 0}, {5, 10, 0}}});
  // The same input serves again. This half needs the bottom from x = 5 to 10, so the first call
  // must not have trimmed the original curves.
  ASSERT_EQ(select_region_point_curves(kXY, right, &block, 5, ids.data(), &region), 0) << log();
  expect_segments(region, {{{5, 0, 0}, {10, 0, 0}}, {{10, 0, 0}, {10, 10, 0}}, {{10, 10, 0}, {5, 10, 0}},
                           {{5, 0, 0}, {5, 10, 0}}});
}

TEST_F(region_curves, BackwardsListingIsWalkedThroughThePreviousCurve) {
  // Clockwise: the walk (anticlockwise about +z) meets the previous curve of the list.
  const std::vector<int> ids = {line({0, 10, 0}, {10, 10, 0}), line({10, 10, 0}, {10, 0, 0}), line({10, 0, 0}, {0, 0, 0}),
                                line({0, 0, 0}, {0, 10, 0})};
  const double pt[3] = {5, 5, 0};
  std::vector<int> region;
  ASSERT_EQ(select_region_point_curves(kXY, pt, &block, 4, ids.data(), &region), 0) << log();
  // The order is again that of the list although the walk runs against it. Either direction of a
  // segment is accepted, so the direction of the returned curves is not tested.
  expect_segments(region, {{{0, 10, 0}, {10, 10, 0}}, {{10, 10, 0}, {10, 0, 0}}, {{10, 0, 0}, {0, 0, 0}},
                           {{0, 0, 0}, {0, 10, 0}}});
}

TEST_F(region_curves, IdsThatAreNoCurvesAreRefused) {
  const int l = line({0, 0, 0}, {1, 0, 0});
  // One valid line and one id that is no curve: a single bad id is enough to refuse the whole
  // call.
  const int ids[2] = {l, 5000};
  const double pt[3] = {0, -1, 0};
  std::vector<int> region;
  EXPECT_NE(select_region_point_curves(kXY, pt, &block, 2, ids, &region), 0);
  EXPECT_TRUE(logged("ERROR : region point curve 5000 is no curve of the block\n"));
}

}  // namespace
