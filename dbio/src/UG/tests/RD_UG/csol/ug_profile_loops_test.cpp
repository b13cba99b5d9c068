// Contour planes, curve domains and chain ordering of profile curves, on closed-form lines
// and circles.
#include <cmath>
#include <vector>

#include "dbio/src/UG/RD_UG/csol/contour_planes.h"
#include "dbio/src/UG/RD_UG/csol/profile_order.h"
#include "framework/options.h"
#include "gco/geometry_services.h"
#include "gco/records/conic.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/geometry_services_install.h"
#include "ug_feature_fixture.h"

namespace {

// Builds lines and circles in a block and checks contour planes, domain counts and chain order
// against coordinates worked out by hand. Curves travel as ids that index the block's slots, so
// helpers and tests share that one block. The geometry services are installed after the base
// set-up and removed before the base tear-down. Results are judged by return code, by the ids or
// frame written back, and often by logged text, since some conditions show up only in the log.
struct profile_loops : ug_feature_test {
  void SetUp() override {
    ug_feature_test::SetUp();
    install_geometry_layer_services();
  }
  void TearDown() override {
    install_geometry_services(nullptr);
    ug_feature_test::TearDown();
  }
  // A full circle of radius r about c in the plane of unit axes X, Y.
  int circle(const vec3& c, double r, const vec3& X, const vec3& Y) {
    // Stored row by row, with X, Y and their cross product as the columns. For X = (1, 0, 0) and Y
    // = (0, cos 30, sin 30) the third column is (0, -sin 30, cos 30).
    const double o[9] = {X[0], Y[0], X[1] * Y[2] - X[2] * Y[1], X[1], Y[1], X[2] * Y[0] - X[0] * Y[2],
                         X[2], Y[2], X[0] * Y[1] - X[1] * Y[0]};
    const double zero[3] = {0, 0, 0};
    const int id = add(GCO_CONIC, create_conic(200, zero, r, 0.0, 2 * M_PI, o));
    // The record keeps its centre in its own axes: O^T c.
    auto* k = static_cast<gco::conic*>(block.slots[id].record);
    // The record was created with a zero centre, and this overwrites it. With the 30 degree axes
    // above and c = (2, -1, 4) the stored values are 2, 1.134 and 3.964.
    for (int j = 0; j < 3; ++j) k->vertex[j] = o[0 + j] * c[0] + o[3 + j] * c[1] + o[6 + j] * c[2];
    const double p0[3] = {0, 0, 0}, want[3] = {c[0] + r * X[0], c[1] + r * X[1], c[2] + r * X[2]};
    double at[3];
    // Parameter 0 must land on c + r X. A mistake in the matrix layout or the centre conversion
    // shows here, before a test blames the code it calls.
    eval_gco_curve(&block, id, 1, p0, 1, at);
    EXPECT_TRUE(near({at[0], at[1], at[2]}, {want[0], want[1], want[2]}, 1e-9));
    return id;
  }
  vec3 point_at(int id, double u) {
    double p[3];
    EXPECT_EQ(eval_gco_curve(&block, id, 1, &u, 1, p), 0);
    return {p[0], p[1], p[2]};
  }
  // Four lines around the rectangle from lo to hi (z 0), anticlockwise.
  std::vector<int> rectangle(double x0, double y0, double x1, double y1) {
    // Each line starts where the one before ends and the last returns to the first start, so list
    // order is also chain order.
    return {line({x0, y0, 0}, {x1, y0, 0}), line({x1, y0, 0}, {x1, y1, 0}), line({x1, y1, 0}, {x0, y1, 0}),
            line({x0, y1, 0}, {x0, y0, 0})};
  }
  std::vector<int> domains(const std::vector<int>& ids) {
    std::vector<int> counts;
    // The return value and the length of the list must agree, so the tests need to compare only
    // the counts per domain.
    const int n = curve_domains(&block, ids.data(), static_cast<int>(ids.size()), &counts);
    EXPECT_EQ(n, static_cast<int>(counts.size()));
    return counts;
  }
  bool ends_meet(int a, int b, double tol) {
    double ea[6], eb[6];
    EXPECT_EQ(get_curve_end_points(&block, a, ea), 0);
    EXPECT_EQ(get_curve_end_points(&block, b, eb), 0);
    // Offsets 0 and 3 are the start and end point within the six values. All four pairings are
    // tried, so the direction of either curve does not matter.
    for (int i : {0, 3})
      for (int j : {0, 3})
        if (near({ea[i], ea[i + 1], ea[i + 2]}, {eb[j], eb[j + 1], eb[j + 2]}, tol)) return true;
    return false;
  }
};

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

TEST_F(profile_loops, CirclePlaneComesFromItsPointsAtZeroHalfAndThreeQuarters) {
  // Tilted 30 degrees about x; radius chosen so the third point lies 3 from the first.
  const double c30 = std::cos(M_PI / 6), s30 = std::sin(M_PI / 6);
  const vec3 X{1, 0, 0}, Y{0, c30, s30}, C{2, -1, 4};
  const int id = circle(C, 3 / std::sqrt(2.0), X, Y);
  // Nine values: a point of the plane in 0 to 2, then two in-plane axes in 3 to 5 and 6 to 8.
  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(get_contour_plane(&block, 1, &id, frame), 0);
  const vec3 p0 = point_at(id, 0), p3 = point_at(id, 0.75);
  EXPECT_TRUE(near({frame[0], frame[1], frame[2]}, p0, 1e-9));
  // Parameters 0 and 0.75 leave a quarter turn between them, so the chord is r times root 2, which
  // is 3 for r = 3 / root 2. Dividing by 3 therefore gives a unit vector.
  const double v[3] = {(p3[0] - p0[0]) / 3, (p3[1] - p0[1]) / 3, (p3[2] - p0[2]) / 3};
  for (int j = 0; j < 3; ++j) EXPECT_NEAR(frame[6 + j], v[j], 1e-9);
  EXPECT_NEAR(dot(frame + 6, frame + 6), 1.0, 1e-12);
  EXPECT_NEAR(dot(frame + 3, frame + 3), 1.0, 1e-12);
  EXPECT_NEAR(dot(frame + 3, frame + 6), 0.0, 1e-12);
  // Every sampled point of the circle lies in the frame's plane.
  const double n[3] = {frame[4] * frame[8] - frame[5] * frame[7], frame[5] * frame[6] - frame[3] * frame[8],
                       frame[3] * frame[7] - frame[4] * frame[6]};
  // The axes were just shown to be unit and perpendicular, so n has length 1 and each dot product
  // is a true distance from the plane.
  for (int k = 0; k < 16; ++k) {
    const vec3 p = point_at(id, k / 16.0);
    const double d[3] = {p[0] - frame[0], p[1] - frame[1], p[2] - frame[2]};
    EXPECT_NEAR(dot(d, n), 0.0, 1e-9) << k;
  }
  EXPECT_EQ(domains({id}), std::vector<int>({1}));
}

TEST_F(profile_loops, StraightProfileGivesNoPlaneAndKeepsTheFrame) {
  const int id = line({0, 0, 0}, {10, 5, 0});
  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  // Points on one straight line span no plane. The call must fail and leave the caller's frame as
  // it was, compared exactly below.
  EXPECT_NE(get_contour_plane(&block, 1, &id, frame), 0);
  EXPECT_EQ(std::vector<double>(frame, frame + 9), std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1}));
}

TEST_F(profile_loops, SeveralCurvesUseTheirSpreadPoints) {
  // Points 1, 2n-1, 4n-1 of a rectangle: a quarter along the bottom, half up the right
  // side's end ... all in z = 0, so the plane is z = 0 through the first of them.
  const std::vector<int> r = rectangle(0, 0, 8, 4);
  double frame[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  ASSERT_EQ(get_contour_plane(&block, 4, r.data(), frame), 0);
  // The bottom line runs from x = 0 to x = 8, so a quarter of the way along is x = 2.
  EXPECT_TRUE(near({frame[0], frame[1], frame[2]}, {2, 0, 0}, 1e-12));
  const double n[3] = {frame[4] * frame[8] - frame[5] * frame[7], frame[5] * frame[6] - frame[3] * frame[8],
                       frame[3] * frame[7] - frame[4] * frame[6]};
  // The sign is dropped because either side of the plane may be the positive one.
  EXPECT_NEAR(std::fabs(n[2]), 1.0, 1e-12);
}

TEST_F(profile_loops, DomainsFollowTheListOrder) {
  const std::vector<int> a = rectangle(0, 0, 4, 2), b = rectangle(10, 0, 14, 2);
  std::vector<int> two = a;
  two.insert(two.end(), b.begin(), b.end());
  // The first rectangle ends at (0, 0), where it began, and the next curve starts at (10, 0), so
  // the break falls between two closed loops and no error is logged.
  EXPECT_EQ(domains(two), std::vector<int>({4, 4}));
  // The backslash keeps the two question marks and the bracket from being read as a trigraph for a
  // closing brace.
  EXPECT_FALSE(logged("<ERROR?\?>"));

  const std::vector<int> chain = {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0}), line({1, 1, 0}, {2, 1, 0})};
  // An open chain with nothing after it is one domain and logs no error, unlike an open chain
  // followed by another curve.
  EXPECT_EQ(domains(chain), std::vector<int>({3}));
  EXPECT_FALSE(logged("<ERROR?\?>"));

  // Interleaved loops: every break starts a domain, so eight domains for two loops.
  const std::vector<int> mixed = {a[0], b[0], a[1], b[1], a[2], b[2], a[3], b[3]};
  // Parentheses make eight ones; braces would make the two values 8 and 1.
  EXPECT_EQ(domains(mixed), std::vector<int>(8, 1));
}

TEST_F(profile_loops, EndsTouchPerCoordinateWithinOneHundredth) {
  struct {
    double gap;
    // One domain of two curves when the ends touch, two domains of one curve each when they do
    // not.
    std::vector<int> want;
  } cases[] = {{0.009, {2}}, {0.011, {1, 1}}};
  for (const auto& c : cases) {
    const int l1 = line({0, 0, 0}, {5, 0, 0});
    // The gap is applied to x, y and z alike, so a test on straight distance against 0.01 would
    // split the 0.009 case too.
    const int l2 = line({5 + c.gap, c.gap, c.gap}, {5, 5, 0});
    EXPECT_EQ(domains({l1, l2}), c.want) << c.gap;
  }
  // The gap with 0.009 per coordinate is about 0.0156 in space, above the per-coordinate test.
  EXPECT_GT(std::sqrt(3 * 0.009 * 0.009), 0.0155);
}

TEST_F(profile_loops, GapAfterAnOpenLoopIsReportedAsUnclosed) {
  const int a = line({0, 0, 0}, {1, 0, 0}), b = line({1, 0, 0}, {1, 1, 0}), d = line({1, 1, 0}, {2, 1, 0});
  const int c = line({5, 5, 0}, {6, 5, 0});
  // The chain a, b, d stops at (2, 1, 0), away from its start at (0, 0, 0), and c begins
  // elsewhere. The logged 2 and 0 match the places of d and a in the list, counted from zero.
  EXPECT_EQ(domains({a, b, d, c}), std::vector<int>({3, 1}));
  EXPECT_TRUE(logged("<FEAT> - <ERROR?\?> - Processing curve_domains\n"));
  EXPECT_TRUE(logged("<FEAT> -           - start pt of last curve (2) does not match\n"));
  EXPECT_TRUE(logged("<FEAT> -             end of first pt (0)\n"));
}

TEST_F(profile_loops, OffsetPlaneAndLimitPoint) {
  const double frame[9] = {1, 2, 3, 1, 0, 0, 0, 1, 0}, dir[3] = {0, 0, 1};
  double out[9];
  EXPECT_EQ(offset_contour_plane(frame, 2.5, dir, out), 0);
  EXPECT_EQ(std::vector<double>(out, out + 9), std::vector<double>({1, 2, 5.5, 1, 0, 0, 0, 1, 0}));
  const int l = line({0, 0, 0}, {4, 2, 0});
  double pt[3], chord[3];
  // The middle of the line is (2, 1, 0), and the limit -3 along z takes it to (2, 1, -3).
  EXPECT_EQ(get_profile_point_at_limit(&block, l, dir, -3, pt, chord), 0);
  EXPECT_TRUE(near({pt[0], pt[1], pt[2]}, {2, 1, -3}, 1e-12));
  EXPECT_TRUE(near({chord[0], chord[1], chord[2]}, {2, 1, 0}, 1e-12));
}

// ---- chain order ----

TEST_F(profile_loops, SquareListedBottomTopLeftRightIsChained) {
  env("QVL_DEBUG", "1");
  const int bottom = line({0, 0, 0}, {10, 0, 0}), top = line({10, 10, 0}, {0, 10, 0});
  const int left = line({0, 0, 0}, {0, 10, 0}), right = line({10, 10, 0}, {10, 0, 0});
  std::vector<int> ids = {bottom, top, left, right};
  EXPECT_EQ(order_profile_curves(&block, ids.data(), 4), 0);
  // Top touches neither end of bottom, but left does. Places 1 and 2, counted from zero, change
  // over, and after that each curve meets the next.
  EXPECT_EQ(ids, std::vector<int>({bottom, left, top, right}));
  // The modulo also compares the last curve with the first, which proves the contour closed.
  for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(ends_meet(ids[i], ids[(i + 1) % 4], 1e-12)) << i;
  EXPECT_TRUE(logged("<INFO> - Boundary curves 1 and 2 re-ordered\n"));
  EXPECT_FALSE(logged("Contour not closed"));
}

TEST_F(profile_loops, OpenChainIsKeptAndReportedNotClosed) {
  env("QVL_DEBUG", "1");
  std::vector<int> ids = {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0}), line({1, 1, 0}, {2, 1, 0})};
  const std::vector<int> before = ids;
  // An open contour is no failure: the result is 0 and only the log mentions it.
  EXPECT_EQ(order_profile_curves(&block, ids.data(), 3), 0);
  EXPECT_EQ(ids, before);
  EXPECT_TRUE(logged("<FEAT> INFO -Contour not closed\n"));
  EXPECT_FALSE(logged("<INFO> - Boundary"));
}

TEST_F(profile_loops, CrossingLinesStopTheOrdering) {
  // The first two lines cross at the origin but share no end point, and the third lies apart.
  // Three such curves give -1, while two alone give 0 and keep their order.
  const int a = line({-5, 0, 0}, {5, 0, 0}), b = line({0, -5, 0}, {0, 5, 0}), c = line({20, 0, 0}, {30, 0, 0});
  std::vector<int> three = {a, b, c};
  EXPECT_EQ(order_profile_curves(&block, three.data(), 3), -1);
  std::vector<int> two = {a, b};
  EXPECT_EQ(order_profile_curves(&block, two.data(), 2), 0);
  EXPECT_EQ(two, std::vector<int>({a, b}));
  EXPECT_EQ(order_profile_curves(&block, nullptr, 0), -1);
  EXPECT_TRUE(logged("<DIM_INFO> - Error - No curves in xhatch boundary\n"));
}

TEST_F(profile_loops, LoneFirstCurveIsRotatedAway) {
  env("QVL_DEBUG", "1");
  const int lone = line({50, 50, 0}, {60, 50, 0});
  const int a = line({0, 0, 0}, {1, 0, 0}), b = line({1, 0, 0}, {1, 1, 0}), c = line({1, 1, 0}, {0, 1, 0});
  std::vector<int> ids = {lone, a, b, c};
  // Rotated, the chain runs a, b, c and ends on the lone curve, which nothing meets.
  EXPECT_EQ(order_profile_curves(&block, ids.data(), 4), -1);
  // The rotated order stays in the caller's array even though the call returned -1.
  EXPECT_EQ(ids, std::vector<int>({a, b, c, lone}));
  EXPECT_TRUE(logged("<INFO> - Boundary curves checking cycle loop 1\n"));
  EXPECT_TRUE(logged("<INFO> - Boundary curves checking not completed\n"));
}

TEST_F(profile_loops, GapToleranceIsATenthOfAMillimetre) {
  struct {
    // The limit is 0.1 divided by the units factor. At 25.4 that is about 0.0039, so 0.003 joins
    // and 0.005 does not; at 1.0 it is 0.1, so 0.005 joins and 0.11 does not.
    double factor, gap;
    bool chained;
  } cases[] = {{25.4, 0.003, true}, {25.4, 0.005, false}, {1.0, 0.005, true}, {1.0, 0.11, false}};
  for (const auto& t : cases) {
    run_options.units_factor = t.factor;
    const double g = t.gap;
    // Only the joint between a and b has the gap, because b and the start of c are shifted
    // together.
    const int a = line({0, 0, 0}, {1, 0, 0}), b = line({1 + g, 0, 0}, {1 + g, 1, 0}), c = line({1 + g, 1, 0}, {0, 1, 0});
    // Listed out of order on purpose: c touches neither end of a, so joining a to b shows as a
    // swap.
    std::vector<int> ids = {a, c, b};
    EXPECT_EQ(order_profile_curves(&block, ids.data(), 3), 0);
    // Not chained: the order on entry comes back.
    EXPECT_EQ(ids, t.chained ? std::vector<int>({a, b, c}) : std::vector<int>({a, c, b})) << t.factor << " " << g;
  }
}

}  // namespace
