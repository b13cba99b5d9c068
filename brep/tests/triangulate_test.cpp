// Polygon facets to triangles: the fixed cuts of triangles and quadrilaterals, collinear
// and close points, one hole, and random polygons with holes checked against the shoelace
// area, orientation, input ids, the o + h count and a brute-force overlap test of every
// pair; the facetted-solid pass in 3D, and its refusals.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "brep/facet/triangulate.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "support/log_capture.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

class Triangulate : public ::testing::Test {
 protected:
  void SetUp() override {
    reset_run_state();
    reset_options();
    reset_progress_log();
  }
  void TearDown() override { reset_progress_log(); }
};

using loop2d = std::vector<std::array<double, 2>>;

double shoelace(const loop2d& l) {
  double a = 0.0;
  for (size_t i = 0; i < l.size(); ++i) {
    const auto& p = l[i];
    const auto& q = l[(i + 1) % l.size()];
    a += p[0] * q[1] - p[1] * q[0];
  }
  return 0.5 * a;
}

double tri_area(const std::vector<double>& xy, const polygon_triangle& t) {
  const double* a = &xy[2 * t[0]];
  const double* b = &xy[2 * t[1]];
  const double* c = &xy[2 * t[2]];
  return 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
}

// Separating-axis test: the interiors of two triangles overlap by more than eps.
bool overlap(const std::vector<double>& xy, const polygon_triangle& s, const polygon_triangle& t,
             double eps) {
  const polygon_triangle* tr[2] = {&s, &t};
  for (int w = 0; w < 2; ++w)
    for (int e = 0; e < 3; ++e) {
      const double* a = &xy[2 * (*tr[w])[e]];
      const double* b = &xy[2 * (*tr[w])[(e + 1) % 3]];
      double nx = a[1] - b[1], ny = b[0] - a[0];
      const double len = std::hypot(nx, ny);
      if (len == 0.0) return false;
      nx /= len;
      ny /= len;
      double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
      for (int k = 0; k < 2; ++k)
        for (int v = 0; v < 3; ++v) {
          const double* p = &xy[2 * (*tr[k])[v]];
          const double d = p[0] * nx + p[1] * ny;
          lo[k] = std::min(lo[k], d);
          hi[k] = std::max(hi[k], d);
        }
      if (std::min(hi[0], hi[1]) - std::max(lo[0], lo[1]) <= eps) return false;
    }
  return true;
}

// Checks a triangulation of the polygon with the given loops (point ids index xy).
void check_mesh(const std::vector<double>& xy, const std::vector<loop2d>& loops,
                const std::vector<int>& all_ids, const std::vector<polygon_triangle>& tris) {
  double area = 0.0;
  for (const auto& l : loops) area += shoelace(l);
  double sum = 0.0;
  const std::set<int> ids(all_ids.begin(), all_ids.end());
  for (const auto& t : tris) {
    for (int v : t) ASSERT_TRUE(ids.count(v)) << v;
    const double a = tri_area(xy, t);
    EXPECT_GT(a, -1e-12);
    sum += a;
  }
  EXPECT_NEAR(sum, area, 1e-9 * std::max(1.0, std::fabs(area)));
  for (size_t i = 0; i < tris.size(); ++i)
    for (size_t j = i + 1; j < tris.size(); ++j)
      ASSERT_FALSE(overlap(xy, tris[i], tris[j], 1e-9)) << i << " " << j;
}

std::vector<polygon_triangle> run(const loop2d& l, std::vector<int> ids = {}) {
  std::vector<double> p;
  for (const auto& v : l) {
    p.push_back(v[0]);
    p.push_back(v[1]);
  }
  if (ids.empty())
    for (size_t i = 0; i < l.size(); ++i) ids.push_back(static_cast<int>(i));
  std::vector<polygon_triangle> t;
  EXPECT_EQ(triangulate_polygon(p, ids, &t), 0);
  return t;
}

TEST_F(Triangulate, FixedCutsOfSmallPolygons) {
  // A triangle comes back as it is.
  auto t = run({{0, 0}, {1, 0}, {0, 1}}, {7, 3, 5});
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], (polygon_triangle{7, 3, 5}));
  // A square with four right angles is cut from its third point to its first.
  t = run({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0], (polygon_triangle{0, 1, 2}));
  EXPECT_EQ(t[1], (polygon_triangle{2, 3, 0}));
  // A quadrilateral whose corner Q3 is straight is cut through Q3: no flat triangle.
  const loop2d q = {{0, 0}, {2, 0}, {2, 2}, {1, 1}};
  std::vector<double> xy = {0, 0, 2, 0, 2, 2, 1, 1};
  t = run(q);
  ASSERT_EQ(t.size(), 2u);
  for (const auto& tr : t) EXPECT_GT(std::fabs(tri_area(xy, tr)), 0.1);
  // A dart (reflex corner Q3) is cut through its reflex corner.
  xy = {0, 0, 4, 2, 0, 4, 1, 2};
  t = run({{0, 0}, {4, 2}, {0, 4}, {1, 2}});
  check_mesh(xy, {{{0, 0}, {4, 2}, {0, 4}, {1, 2}}}, {0, 1, 2, 3}, t);
}

TEST_F(Triangulate, CollinearCloseAndRepeatedPoints) {
  brep_options.surface_facet_tol = 0.1;
  // Every point within 0.01 of the tolerance of one line: nothing, and no error.
  auto t = run({{0, 0}, {1, 0.00001}, {2, 0}, {3, 0.00002}, {4, 0}, {2, -0.00001}});
  EXPECT_TRUE(t.empty());
  // A point within 1e-6 of an earlier one takes its id; a repeated id in a row and a last
  // id equal to the first collapse: a square remains.
  t = run({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {1 + 4e-7, 1 - 4e-7}, {0, 1}, {0, 0}},
          {10, 11, 11, 12, 13, 14, 10});
  ASSERT_EQ(t.size(), 2u);
  std::set<int> used;
  for (const auto& tr : t) used.insert(tr.begin(), tr.end());
  EXPECT_EQ(used, (std::set<int>{10, 11, 12, 14}));
  // In a coordinate whose extent is at most 0.001 the snap tolerance is 0.001 of it.
  t = run({{0, 0}, {1, 0}, {1, 0.0005}, {1 - 1e-7, 0.0005 - 4e-7}, {0, 0.0005}});
  for (const auto& tr : t) EXPECT_TRUE(std::count(tr.begin(), tr.end(), 3) == 0);
  EXPECT_EQ(t.size(), 2u);
  t = run({{0, 0}, {1, 0}, {1, 0.0005}, {1 - 1e-7, 0.0005 - 6e-7}, {0, 0.0005}});
  EXPECT_EQ(t.size(), 3u);
}

TEST_F(Triangulate, SpikeOfZeroWidthGoesWithTheEar) {
  // Square 0..3 with a spike 2 -> 4 -> 2 into its inside: the spike adds no triangle.
  std::vector<double> xy = {0, 0, 4, 0, 4, 4, 0, 4, 2, 2};
  std::vector<double> p = {0, 0, 4, 0, 4, 4, 2, 2, 4, 4, 0, 4};
  std::vector<polygon_triangle> t;
  ASSERT_EQ(triangulate_polygon(p, {0, 1, 2, 4, 2, 3}, &t), 0);
  EXPECT_LE(t.size(), 4u);
  check_mesh(xy, {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}}, {0, 1, 2, 3, 4}, t);
}

TEST_F(Triangulate, NarrowNotchKeepsItsTip) {
  // A unit square with a notch from its bottom side up to (0.5, 0.3), its two sides 1.2e-7
  // apart at the bottom (closer than the snap tolerance): the notch stays out of the
  // triangles and its tip is a corner of the mesh's border, as is every side of the loop.
  // With 70 points more along the top side the snap goes through its cells.
  const double w = 1.2e-7;
  for (int shift = 0; shift < 14; ++shift) {
    SCOPED_TRACE("shift " + std::to_string(shift));
    loop2d l = {{0, 0}, {0.5, 0}, {0.5, 0.3}, {0.5 + w, 0}, {1, 0}, {1, 1}};
    if (shift >= 7)
      for (int k = 1; k <= 70; ++k) l.push_back({1.0 - k / 71.0, 1.0});
    l.push_back({0, 1});
    std::rotate(l.begin(), l.begin() + shift % 7, l.end());
    std::vector<double> xy;
    std::vector<int> ids;
    for (size_t i = 0; i < l.size(); ++i) {
      xy.push_back(l[i][0]);
      xy.push_back(l[i][1]);
      ids.push_back(static_cast<int>(i));
    }
    const auto t = run(l, ids);
    std::multiset<std::pair<int, int>> sides;
    for (const auto& tr : t)
      for (int e = 0; e < 3; ++e) sides.insert({tr[e], tr[(e + 1) % 3]});
    for (size_t i = 0; i < l.size(); ++i) {
      const int a = static_cast<int>(i), b = static_cast<int>((i + 1) % l.size());
      EXPECT_EQ(sides.count({a, b}), 1u) << a << " " << b;
    }
    check_mesh(xy, {l}, ids, t);
  }
}

TEST_F(Triangulate, StuckPolygonReportsAndFails) {
  // Clockwise: no vertex is convex.
  testlog::captured_log log;
  std::vector<double> p = {0, 0, 0, 1, 1, 2, 2, 1, 2, 0};
  std::vector<polygon_triangle> t;
  EXPECT_EQ(triangulate_polygon(p, {0, 1, 2, 3, 4}, &t), -1);
  EXPECT_NE(log.text().find("Error in triangulation - cannot find valid cut"), std::string::npos);
  EXPECT_EQ(triangulate_polygon({0, 0, 1}, {0, 1}, &t), -1);  // too few coordinates
}

// An fsol of the loops on the plane z = 0 turned by a rotation, normal turned with it.
gco::fsol* make_fsol(const std::vector<loop2d>& loops, std::vector<double>* xy) {
  const double c = std::cos(0.7), s = std::sin(0.7), c2 = std::cos(0.4), s2 = std::sin(0.4);
  auto rot = [&](const double v[3], double o[3]) {
    const double x = c * v[0] - s * v[1], y = s * v[0] + c * v[1], z = v[2];
    o[0] = x;
    o[1] = c2 * y - s2 * z;
    o[2] = s2 * y + c2 * z;
  };
  int np = 0;
  for (const auto& l : loops) np += static_cast<int>(l.size());
  gco::fsol* f = create_fsol(2851, np, 2);
  std::vector<int32_t> list;
  int id = 0;
  xy->clear();
  for (const auto& l : loops) {
    list.push_back(static_cast<int>(l.size()));
    for (const auto& v : l) {
      const double p[3] = {v[0] + 3.0, v[1] - 2.0, 5.0};
      rot(p, &f->points[3 * id]);
      xy->push_back(v[0]);
      xy->push_back(v[1]);
      list.push_back(id++);
    }
  }
  const double nz[3] = {0, 0, 1};
  rot(nz, f->facets[0].normal);
  f->facets[0].nloops = static_cast<int>(loops.size());
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, static_cast<int>(list.size()),
                  list.data());
  f->facets[0].facet_attr = 77;
  // A second facet, a triangle, kept as it is.
  const int32_t tri[4] = {3, 0, 1, 2};
  rot(nz, f->facets[1].normal);
  f->facets[1].nloops = 1;
  f->facets[1].facet_attr = 5;
  set_facet_loops(&f->facets[1].loops, &f->facets[1].loops_len, 4, tri);
  return f;
}

std::vector<polygon_triangle> fsol_triangles(const gco::fsol* f, int attr) {
  std::vector<polygon_triangle> t;
  for (int k = 0; k < f->nfac; ++k) {
    const auto& fa = f->facets[k];
    EXPECT_EQ(fa.nloops, 1);
    EXPECT_EQ(fa.loops_len, 4);
    EXPECT_EQ(fa.loops[0], 3);
    if (fa.facet_attr == attr) t.push_back({fa.loops[1], fa.loops[2], fa.loops[3]});
  }
  return t;
}

TEST_F(Triangulate, FacetWithOneHoleGivesOPlusHTriangles) {
  const std::vector<loop2d> loops = {{{0, 0}, {6, 0}, {6, 4}, {3, 5}, {0, 4}},
                                     {{2, 1}, {2, 3}, {4, 3}, {4, 1}}};
  std::vector<double> xy;
  gco::fsol* f = make_fsol(loops, &xy);
  ASSERT_EQ(triangulate_fsol_facets(f), 0);
  const auto t = fsol_triangles(f, 77);
  EXPECT_EQ(t.size(), 9u);
  EXPECT_EQ(f->nfac, 10);
  check_mesh(xy, loops, {0, 1, 2, 3, 4, 5, 6, 7, 8}, t);
  const auto kept = fsol_triangles(f, 5);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0], (polygon_triangle{0, 1, 2}));
  free_fsol(&f);
}

// A random star-shaped outer loop with random convex clockwise holes that stay apart.
std::vector<loop2d> random_polygon(std::mt19937& g) {
  std::uniform_real_distribution<double> u(0.0, 1.0);
  // Jittered angles keep every hole centre (within 5 of the origin) inside the outer loop.
  const int o = 8 + static_cast<int>(u(g) * 30);
  std::vector<double> ang;
  for (int i = 0; i < o; ++i) ang.push_back((i + 0.5 * u(g)) * kTwoPi / o);
  loop2d outer;
  for (double a : ang) {
    const double r = 6.0 + 4.0 * u(g);
    outer.push_back({r * std::cos(a), r * std::sin(a)});
  }
  std::vector<loop2d> loops = {outer};
  std::vector<std::array<double, 3>> circles;
  const int nh = static_cast<int>(u(g) * 4);
  for (int h = 0; h < nh; ++h) {
    const double rad = 0.4 + 0.8 * u(g);
    const double a = u(g) * kTwoPi, d = u(g) * (5.0 - rad);
    const double cx = d * std::cos(a), cy = d * std::sin(a);
    bool apart = true;
    for (const auto& c : circles)
      if (std::hypot(c[0] - cx, c[1] - cy) < c[2] + rad + 0.2) apart = false;
    if (!apart) continue;
    circles.push_back({cx, cy, rad});
    const int m = 3 + static_cast<int>(u(g) * 6);
    loop2d hole;
    const double a0 = u(g) * kTwoPi;
    for (int i = 0; i < m; ++i) {
      const double t = a0 - kTwoPi * i / m;  // clockwise
      hole.push_back({cx + rad * std::cos(t), cy + rad * std::sin(t)});
    }
    loops.push_back(hole);
  }
  return loops;
}

TEST_F(Triangulate, RandomPolygonsWithHoles) {
  std::mt19937 g(12345);
  for (int trial = 0; trial < 300; ++trial) {
    const auto loops = random_polygon(g);
    std::vector<double> xy;
    gco::fsol* f = make_fsol(loops, &xy);
    SCOPED_TRACE("trial " + std::to_string(trial));
    ASSERT_EQ(triangulate_fsol_facets(f), 0);
    const auto t = fsol_triangles(f, 77);
    size_t pts = 0;
    for (const auto& l : loops) pts += l.size();
    EXPECT_EQ(t.size(), pts + 2 * loops.size() - 4);
    std::vector<int> ids;
    for (size_t i = 0; i < pts; ++i) ids.push_back(static_cast<int>(i));
    check_mesh(xy, loops, ids, t);
    // Every triangle keeps the polygon's normal.
    for (int k = 0; k < f->nfac; ++k)
      EXPECT_NEAR(f->facets[k].normal[2], f->facets[0].normal[2], 1e-15);
    free_fsol(&f);
  }
}

TEST_F(Triangulate, FsolPassLeavesTrianglesAndRefusesBadLoops) {
  // Only triangles: nothing changes (the same arrays).
  gco::fsol* f = create_fsol(2851, 3, 1);
  const int32_t tri[4] = {3, 0, 1, 2};
  f->facets[0].nloops = 1;
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 4, tri);
  const gco::fsol_facet* before = f->facets;
  EXPECT_EQ(triangulate_fsol_facets(f), 0);
  EXPECT_EQ(f->facets, before);
  free_fsol(&f);
  // A loop naming a point that does not exist: -1, message, the solid as it was.
  testlog::captured_log log;
  f = create_fsol(2851, 4, 1);
  const int32_t quad[5] = {4, 0, 1, 2, 9};
  f->facets[0].nloops = 1;
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, quad);
  EXPECT_EQ(triangulate_fsol_facets(f), -1);
  EXPECT_EQ(f->nfac, 1);
  EXPECT_EQ(f->facets[0].loops[4], 9);
  EXPECT_NE(log.text().find("Error in triangulation - invalid facet loops"), std::string::npos);
  // A loop count running past the list.
  const int32_t cut[3] = {6, 0, 1};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 3, cut);
  EXPECT_EQ(triangulate_fsol_facets(f), -1);
  free_fsol(&f);
  // A polygon facet whose points all coincide cannot be projected: dropped.
  f = create_fsol(2851, 4, 1);
  f->facets[0].nloops = 1;
  const int32_t q2[5] = {4, 0, 1, 2, 3};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 5, q2);
  EXPECT_EQ(triangulate_fsol_facets(f), 0);
  EXPECT_EQ(f->nfac, 0);
  free_fsol(&f);
}

TEST_F(Triangulate, FailedFacetKeepsThePolygons) {
  // The second facet runs clockwise about its normal: nothing can be cut.
  testlog::captured_log log;
  gco::fsol* f = create_fsol(2851, 5, 1);
  const double pts[15] = {0, 0, 0, 0, 1, 0, 1, 2, 0, 2, 1, 0, 2, 0, 0};
  std::copy(pts, pts + 15, f->points);
  f->facets[0].normal[2] = 1.0;
  f->facets[0].nloops = 1;
  const int32_t l[6] = {5, 0, 1, 2, 3, 4};
  set_facet_loops(&f->facets[0].loops, &f->facets[0].loops_len, 6, l);
  EXPECT_EQ(triangulate_fsol_facets(f), -1);
  EXPECT_EQ(f->nfac, 1);
  EXPECT_EQ(f->facets[0].loops[0], 5);
  EXPECT_NE(run_status.write_status, 0);
  free_fsol(&f);
}

}  // namespace
