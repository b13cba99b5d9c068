// Profile loop nesting by winding angle: concentric circles, disjoint and nested squares
// in plain and shifted, turned frames; refusals; loops of parametric curves.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "framework/options.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/tests/support/record_test_log.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/curves/profile_nesting.h"

namespace {

// Builds small sets of closed loops in a block of slots and checks which loop nest_profile_loops
// reports as the holder of each. The fixture's builders append one record and hand back its slot
// index; nest() passes such indices as one-entity loops and returns one answer per loop. An answer
// is the holder's position in the list passed in, or -1 for a loop that nothing holds. Options are
// global state, so they are reset before each test.
constexpr double kTwoPi = 6.283185307179586;
const double kIdentity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

class ProfileNesting : public ::testing::Test {
 protected:
  // One test sets units_factor to zero; without this reset the value would carry over into
  // whichever test runs next.
  void SetUp() override { run_options = run_options_rec{}; }
  ~ProfileNesting() override { free_gco_block(&block); }
  int add(int type, void* record) {
    // Room is made before the reference to the slot is taken, so the reference cannot be left
    // pointing at storage that the growth replaced.
    if (block.count >= block.capacity) grow_gco_block(&block, 8);
    gco_slot& s = block.slots[block.count];
    s.id = 1000 + block.count;  // a source id, never the slot's index
    s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', 'g');
    s.record = record;
    return block.count++;
  }
  int circle(double cx, double cy, double r) {
    const double centre[3] = {cx, cy, 0};
    return add(GCO_CONIC, create_conic(200, centre, r, 0.0, kTwoPi, kIdentity));
  }
  // A closed square string of side a with its lower left corner at (x, y).
  int square(double x, double y, double a) {
    // The fifth point repeats the first to close the string: square(2, 2, 5) runs (2,2), (7,2),
    // (7,7), (2,7), (2,2).
    const double p[15] = {x, y, 0, x + a, y, 0, x + a, y + a, 0, x, y + a, 0, x, y, 0};
    return add(GCO_STRING, create_string({gco::string_item{300, 5, p}}));
  }
  std::vector<int> nest(const std::vector<int>& loops, const double* frame, int trace = 0) {
    // 99 is neither -1 nor a position in these short lists, so an entry the call fails to write
    // shows up in the comparison.
    std::vector<int> counts(loops.size(), 1), result(loops.size(), 99);
    EXPECT_EQ(nest_profile_loops((int)loops.size(), result.data(), counts.data(), loops.data(),
                                 frame, &block, trace),
              0);
    return result;
  }
  gco_block block;
  record_test_log log;
};

// Three triples: the origin, then the in-plane x and y directions.
const double kXY[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};

TEST_F(ProfileNesting, ConcentricCircles) {
  int outer = circle(0, 0, 10), inner = circle(0, 0, 4);
  EXPECT_EQ(nest({outer, inner}, kXY), (std::vector<int>{-1, 0}));
  // The outer circle sits in slot 0 but is second in this list, so the answer 1 proves that
  // positions are reported, not slots.
  EXPECT_EQ(nest({inner, outer}, kXY), (std::vector<int>{1, -1}));
}

TEST_F(ProfileNesting, SquaresInPlainAndTurnedFrames) {
  // The frame's origin and in-plane turn must not change which loop holds which.
  const double c = std::cos(0.5), s = std::sin(0.5);
  const double turned[9] = {3, -2, 0, c, s, 0, -s, c, 0};
  const double flipped[9] = {0, 0, 0, 0, 1, 0, 1, 0, 0};  // y before x: the sums change sign
  int a = square(0, 0, 10), b = square(20, 0, 10), inside = square(2, 2, 5);
  for (const double* frame : {kXY, turned, flipped}) {
    EXPECT_EQ(nest({a, b}, frame), (std::vector<int>{-1, -1}));
    EXPECT_EQ(nest({a, inside, b}, frame), (std::vector<int>{-1, 0, -1}));
  }
  // A circle in a square and a square in a circle.
  int ring = circle(5, 5, 2);
  // The corner of b farthest from (40, 0) is (20, 10), about 22.4 away and so within the radius of
  // 30. This circle touches square a at (10, 0), so the two are not nested together.
  int big = circle(40, 0, 30);
  EXPECT_EQ(nest({a, ring}, kXY), (std::vector<int>{-1, 0}));
  EXPECT_EQ(nest({big, b}, kXY), (std::vector<int>{-1, 0}));
}

TEST_F(ProfileNesting, TraceShowsEveryStep) {
  int outer = circle(0, 0, 10), inner = square(-1, -1, 2);
  nest({outer, inner}, kXY, 1);
  std::string t = log.text();
  EXPECT_NE(t.find("u1\tu2\tv1\tv2\tangA\tangB\tsumAng\n"), std::string::npos);
  EXPECT_NE(t.find("angA: "), std::string::npos);
  EXPECT_NE(t.find("ncdata_pts[0] = "), std::string::npos);
}

TEST_F(ProfileNesting, BadInputIsRefusedAndLeavesTheResultAlone) {
  int outer = circle(0, 0, 10);
  const double centre[3] = {0, 0, 0};
  int flat = add(GCO_CONIC, create_conic(200, centre, 0.0, 0.0, kTwoPi, kIdentity));
  struct refusal {
    std::vector<int> ids;
  };
  // Only slots 0 and 1 are filled, so index 40 names no record; the second list pairs a good
  // circle with one of radius zero.
  for (const std::vector<int>& ids : {std::vector<int>{outer, 40}, std::vector<int>{outer, flat}}) {
    std::vector<int> counts(ids.size(), 1), result(ids.size(), 99);
    EXPECT_EQ(nest_profile_loops((int)ids.size(), result.data(), counts.data(), ids.data(), kXY,
                                 &block, 0),
              -1);
    EXPECT_EQ(result, std::vector<int>(ids.size(), 99));
  }
  run_options.units_factor = 0.0;
  std::vector<int> result(1, 99);
  const int one = 1;
  EXPECT_EQ(nest_profile_loops(1, result.data(), &one, &outer, kXY, &block, 0), -1);
  EXPECT_EQ(nest_profile_loops(-1, result.data(), &one, &outer, kXY, &block, 0), -1);
}

TEST_F(ProfileNesting, LoopsOfParametricCurves) {
  // A degree-1 square of side 10 around a small square string.
  const double pts[20] = {0, 0, 0, 1, 10, 0, 0, 1, 10, 10, 0, 1, 0, 10, 0, 1, 0, 0, 0, 1};
  gco::pcurve* pc = create_pcurve(700, 1, 5, pts);
  ASSERT_NE(pc, nullptr);
  if (build_pcurve_sample_cache(pc) != 0) {
    // The curve is not in a slot yet, so the fixture's destructor would not reach it when the test
    // is skipped here.
    free_pcurve(&pc);
    GTEST_SKIP() << "waiting for the pcurve sample cache of the curve library "
                    "(build_pcurve_sample_cache is not built yet)";
  }
  int outer = add(GCO_PCURVE, pc);
  int inner = square(4, 4, 2);
  EXPECT_EQ(nest({outer, inner}, kXY), (std::vector<int>{-1, 0}));
  EXPECT_EQ(nest({inner, outer}, kXY), (std::vector<int>{1, -1}));
}

}  // namespace
