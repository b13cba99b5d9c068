// Facet point store growth and retries, and the uv polyline operations.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "brep/facet/facet_work.h"
#include "framework/run_log.h"

namespace {

std::vector<std::size_t> g_asked;
std::size_t g_refuse_above = 0;  // 0: allow everything

bool probe(std::size_t n) {
  g_asked.push_back(n);
  return g_refuse_above == 0 || n <= g_refuse_above;
}

class PointStore : public ::testing::Test {
 protected:
  void SetUp() override {
    g_asked.clear();
    g_refuse_above = 0;
    set_facet_store_alloc_probe(probe);
    progress_log.file = std::tmpfile();
  }
  void TearDown() override {
    set_facet_store_alloc_probe(nullptr);
    free_facet_point_store(&s_);
    reset_progress_log();
  }
  std::string log() {
    std::fflush(progress_log.file);
    std::rewind(progress_log.file);
    std::string t;
    char buf[512];
    while (std::fgets(buf, sizeof buf, progress_log.file)) t += buf;
    return t;
  }
  facet_point_store s_;
};

ogl_edge_data edge(int first_id, int last_id) {
  ogl_edge_data e;
  e.npts = 3;
  e.point_ids = {first_id, 50, last_id};
  return e;
}

}  // namespace

TEST_F(PointStore, PointGrowthByStepAndRequest) {
  ASSERT_EQ(init_facet_point_store(&s_, 10, 5, 4), 0);
  s_.npoints = 10;
  s_.points[29] = 3.0;
  ASSERT_EQ(grow_facet_point_store(&s_, 6), 0);
  EXPECT_EQ(s_.point_capacity, 20);  // 10 + 4 + 6
  EXPECT_EQ(s_.points.size(), 60u);
  EXPECT_EQ(s_.points[29], 3.0);
  facet_point_store t;
  ASSERT_EQ(init_facet_point_store(&t, 10, 5, 4), 0);
  t.npoints = 10;
  ASSERT_EQ(grow_facet_point_store(&t, 2), 0);
  EXPECT_EQ(t.point_capacity, 14);  // 10 + 4
  ASSERT_EQ(grow_facet_point_store(&t, 4), 0);
  EXPECT_EQ(t.point_capacity, 14);  // room enough already
  free_facet_point_store(&t);
  EXPECT_EQ(t.npoints, 0);
  EXPECT_TRUE(t.points.empty());
}

TEST_F(PointStore, FailedPointGrowthLeavesTheStore) {
  ASSERT_EQ(init_facet_point_store(&s_, 10, 5, 4), 0);
  s_.npoints = 10;
  g_refuse_above = 30;
  EXPECT_EQ(grow_facet_point_store(&s_, 6), -1);
  EXPECT_EQ(s_.point_capacity, 10);
  EXPECT_EQ(s_.points.size(), 30u);
  EXPECT_NE(log().find("Memory allocation error - cannot allocate additional memory for points "
                       "creation\n"),
            std::string::npos);
}

TEST_F(PointStore, InitRetriesOnceReduced) {
  g_refuse_above = 3 * 80;  // 100 points refused, 80 allowed
  ASSERT_EQ(init_facet_point_store(&s_, 100, 50, 25), 0);
  EXPECT_EQ(s_.point_capacity, 80);
  EXPECT_EQ(s_.polygon_capacity, 40);
  EXPECT_NE(log().find("Failure to allocate memory for points array\n"), std::string::npos);
  facet_point_store t;
  g_refuse_above = 10;
  EXPECT_EQ(init_facet_point_store(&t, 100, 50, 25), -1);
  EXPECT_NE(log().find("Memory unavailable for reduced number - terminating\n"), std::string::npos);
  EXPECT_TRUE(t.points.empty() && t.polygons.empty());
}

TEST_F(PointStore, PolygonGrowthHalvesTowardsTheRequest) {
  ASSERT_EQ(init_facet_point_store(&s_, 4, 10, 64), 0);
  s_.npolygons = 10;
  s_.polygons[9].loops = {3, 0, 1, 2};
  g_asked.clear();
  g_refuse_above = 10 + 20;  // growth 64 + ... refused until it is near the request
  ASSERT_EQ(grow_facet_polygons(&s_, 8), 0);
  // 64, (64+8)/2 = 36, 22, 15: sizes 74, 46, 32 refused, 25 taken.
  EXPECT_EQ(g_asked, (std::vector<std::size_t>{74, 46, 32, 25}));
  EXPECT_EQ(s_.polygon_capacity, 25);
  EXPECT_EQ(s_.polygons[9].loops.size(), 4u);
}

TEST_F(PointStore, PolygonGrowthGivesUpAfterSixTries) {
  ASSERT_EQ(init_facet_point_store(&s_, 4, 10, 1000), 0);
  s_.npolygons = 10;
  s_.polygons[9].loops = {3, 0, 1, 2};
  g_asked.clear();
  g_refuse_above = 10;  // nothing larger is ever given
  EXPECT_EQ(grow_facet_polygons(&s_, 2), -1);
  EXPECT_EQ(g_asked.size(), 6u);
  for (size_t k = 1; k < g_asked.size(); ++k) EXPECT_LT(g_asked[k], g_asked[k - 1]);
  EXPECT_EQ(s_.polygon_capacity, 10);
  EXPECT_EQ(s_.polygons.size(), 10u);
  EXPECT_EQ(s_.polygons[9].loops, (std::vector<int>{3, 0, 1, 2}));
  const std::string text = log();
  EXPECT_NE(text.find(" for facet creation"), std::string::npos);
  EXPECT_NE(text.find("Current allocation 10 facets, require 2 additional facets"),
            std::string::npos);
  // Room enough: nothing is asked.
  g_asked.clear();
  s_.npolygons = 8;
  EXPECT_EQ(grow_facet_polygons(&s_, 2), 0);
  EXPECT_TRUE(g_asked.empty());
}

TEST(UvPolylines, ChainDirectionsFromSharedEnds) {
  std::vector<ogl_edge_data> e = {edge(1, 2), edge(2, 3), edge(3, 2), edge(1, 4), edge(7, 8)};
  struct row {
    int a, b, dir_in, want_a, want_b;
  };
  const row rows[] = {
      {0, 1, -1, 1, 1},   // a's last = b's first
      {0, 2, -1, 1, -1},  // a's last = b's last
      {0, 3, -1, -1, 1},  // first = first
      {1, 0, -1, -1, -1}, // a's first = b's last
      {0, 1, 1, 1, 1},    // already set: the last end is tried first
  };
  for (const row& r : rows) {
    int da = r.dir_in, db = 0;
    ASSERT_EQ(chain_edge_directions(e, r.a, r.b, &da, &db), 0);
    EXPECT_EQ(da, r.want_a);
    EXPECT_EQ(db, r.want_b);
  }
  int da = -1, db = 5;
  EXPECT_EQ(chain_edge_directions(e, 0, 4, &da, &db), -1);
  EXPECT_EQ(db, 5);
  EXPECT_EQ(chain_edge_directions(e, 0, 9, &da, &db), -1);
}

TEST(UvPolylines, SegmentParamsAndParallels) {
  const double a0[2] = {0, 0}, a1[2] = {2, 0}, b0[2] = {1, -1}, b1[2] = {1, 3};
  double ta = 0, tb = 0, c = 0;
  segment_intersection_params(a0, a1, b0, b1, &ta, &tb, &c);
  EXPECT_DOUBLE_EQ(ta, 0.5);
  EXPECT_DOUBLE_EQ(tb, 0.25);
  EXPECT_DOUBLE_EQ(c, 8.0);
  const double p0[2] = {0, 1}, p1[2] = {2, 1};
  segment_intersection_params(a0, a1, p0, p1, &ta, &tb, &c);
  EXPECT_EQ(ta, -10.0);
  EXPECT_EQ(tb, -10.0);
  EXPECT_EQ(c, 0.0);
}

TEST(UvPolylines, BoundaryDirectionTable) {
  // Three-point loops; point 1 is asked with segment parameter s.
  struct row {
    double pu, pv, u, v, nu, nv, s;
    int first, second;
  };
  const row rows[] = {
      {0, 0, 1, 0, 2, 0, 0.5, -1, 1},   // along the segment, u rising
      {2, 0, 1, 0, 0, 0, 0.5, 1, -1},
      {0, 0, 1, 0, 1, 1, 0.5, 0, 0},    // du2 = 0
      {0, 0, 1, 0, 2, 1, 0, -1, 1},     // at the point, u rising on both sides
      {2, 1, 1, 0, 0, 1, 0, 1, -1},
      {0, 0, 1, 0, 0, 1, 0, -1, -1},    // turns back, left turn
      {0, 1, 1, 0, 0, 0, 0, 1, 1},      // turns back, right turn
      {0, 0, 1, 0, 1, -1, 0, 0, 1},     // du1 > 0, du2 = 0, dv2 <= 0
      {0, 0, 1, 0, 1, 1, 0, -1, 0},
      {2, 0, 1, 0, 1, 1, 0, 1, 0},      // du1 < 0, dv2 > 0
      {2, 0, 1, 0, 1, -1, 0, 0, -1},
      {1, -1, 1, 0, 2, 0, 0, 0, 1},     // du1 = 0, dv1 > 0, du2 > 0
      {1, 1, 1, 0, 2, 0, 0, -1, 0},
      {1, 1, 1, 0, 0, 0, 0, 1, 0},      // du1 = 0, du2 < 0, dv1 <= 0
      {1, -1, 1, 0, 0, 0, 0, 0, -1},
  };
  const int starts[3] = {1, 0, 0};
  for (const row& r : rows) {
    const double uv[6] = {r.pu, r.pv, r.u, r.v, r.nu, r.nv};
    int f = 9, s = 9;
    boundary_direction_at_point(uv, starts, 3, 1, r.s, &f, &s);
    EXPECT_EQ(f, r.first) << r.pu << " " << r.pv << " " << r.nu << " " << r.nv << " " << r.s;
    EXPECT_EQ(s, r.second) << r.pu << " " << r.pv << " " << r.nu << " " << r.nv << " " << r.s;
  }
  // Neighbours wrap within the point's own loop: point 3 starts the second loop.
  const double two[12] = {0, 0, 1, 0, 1, 1, 5, 0, 6, 0, 6, 1};
  const int flags[6] = {1, 0, 0, 1, 0, 0};
  int f = 9, s = 9;
  boundary_direction_at_point(two, flags, 6, 3, 0, &f, &s);  // previous is point 5
  EXPECT_EQ(f, -1);  // turns back to the left; point 2 as previous would give -1, +1
  EXPECT_EQ(s, -1);
}

TEST(UvPolylines, CrossingsOfPolylinesAndLoops) {
  progress_log.file = std::tmpfile();
  // A bow tie: segments 0 and 2 cross at (1, 1).
  const double bow[10] = {0, 0, 2, 2, 2, 0, 0, 2, 0, 0};
  int s1 = -1, s2 = -1, n = 0;
  double p[2] = {0, 0};
  find_uv_polyline_crossings(bow, 5, &s1, &s2, &n, p);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 2);
  EXPECT_DOUBLE_EQ(p[0], 1.0);
  EXPECT_DOUBLE_EQ(p[1], 1.0);
  const double square[10] = {0, 0, 1, 0, 1, 1, 0, 1, 0, 0};
  find_uv_polyline_crossings(square, 5, &s1, &s2, &n, p);
  EXPECT_EQ(n, 0);  // neighbours meet only at their ends
  reset_progress_log();

  EXPECT_EQ(find_loop_self_crossing(bow, 4, &s1, &s2), -1);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 2);
  s1 = s2 = 7;
  EXPECT_EQ(find_loop_self_crossing(square, 4, &s1, &s2), 0);
  EXPECT_EQ(s1, 7);
  // A second square shifted by half a side: its closing segment (3 -> 0) crosses
  // segment 0 of the first.
  const double shifted[8] = {0.5, -0.5, 1.5, -0.5, 1.5, 0.5, 0.5, 0.5};
  ASSERT_EQ(find_loops_crossing(square, 4, shifted, 4, &s1, &s2), -1);
  EXPECT_EQ(s1, 0);
  EXPECT_EQ(s2, 3);
  const double far[8] = {5, 5, 6, 5, 6, 6, 5, 6};
  EXPECT_EQ(find_loops_crossing(square, 4, far, 4, &s1, &s2), 0);
}

TEST(UvPolylines, GridStepsSeparateClosePoints) {
  // Two points 0.3 apart in u inside windows of 1: the u window shrinks to 0.27.
  const double uv[6] = {0, 0, 0.3, 0.05, 3, 3};
  const int starts[3] = {1, 1, 1};
  double du = 0.5, dv = 0.5;
  limit_grid_steps(uv, starts, 3, &du, &dv);
  EXPECT_NEAR(du, 0.135, 1e-12);
  EXPECT_EQ(dv, 0.5);
  // A u turning point (a spike) with its neighbours 0.2 apart in v narrows the v window.
  // No pair shares the windows, so only the turning point narrows.
  const double spike[8] = {0, 0, 2, 0.1, 1, 0.2, -3, 0.1};
  const int one[4] = {1, 0, 0, 0};
  du = 0.25, dv = 0.5;
  limit_grid_steps(spike, one, 4, &du, &dv);
  EXPECT_NEAR(dv, 0.09, 1e-12);
  EXPECT_EQ(du, 0.25);
}
