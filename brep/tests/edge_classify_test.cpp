// Edge steps of the B-rep checks: position codes of edges on a cylinder (one case per code),
// normals near samples where the surface normal cannot be formed (a sphere's pole), repair
// of reversed edge ranges, and the box tree of a long pcurve.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/faces/edge_classify.h"
#include "framework/options.h"
#include "gco/records/conic.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/surface_fixtures.h"

namespace {

// Surface points of uv points on the surface, pushed off by `off` along x.
std::vector<double> surface_points(gco_block* b, int id, const std::vector<double>& uv,
                                   double off = 0.0) {
  std::vector<double> p(uv.size() / 2 * 3);
  EXPECT_EQ(eval_surface_points(b, id, (int)uv.size() / 2, uv.data(), p.data()), 0);
  for (size_t i = 0; i < p.size(); i += 3) p[i] += off;
  return p;
}

// uv points from (u0, v0) to (u1, v1), with an optional wiggle in u.
std::vector<double> uv_run(double u0, double v0, double u1, double v1, double wiggle = 0.0) {
  std::vector<double> uv;
  for (int i = 0; i <= 10; ++i) {
    const double f = i / 10.0;
    uv.insert(uv.end(), {u0 + f * (u1 - u0) + (i % 2 ? wiggle : -wiggle), v0 + f * (v1 - v0)});
  }
  return uv;
}

// A cylinder of radius 1 about z with the box [-5, 5] x [0, 2 pi]: tu = 0.001, tv = 2 pi e-4.
TEST(ClassifyEdgeOnSurfaceDomain, PositionCodes) {
  surftest::surface_block sb;
  const double c[3] = {0, 0, 0}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int cyl = surftest::add_cylinder(sb, 1.0, c, x, z);
  const double o[3] = {0, 0, 0}, pu[3] = {1, 0, 0}, pv[3] = {0, 1, 0};
  const int pln = surftest::add_plane(sb, o, pu, pv);
  const double box[4] = {-5, 0, 5, 2 * M_PI};
  const double two_pi = 2 * M_PI;
  struct code_case {
    const char* what;
    int surface;
    std::vector<double> uv;
    double off;  // 3D points pushed off the surface
    double tol;
    int code;
    double value;
  };
  const code_case cases[] = {
      {"0 none: a diagonal", cyl, uv_run(-2, 1, 2, 3), 0, 0.01, 0, 0},
      {"1 along umin", cyl, uv_run(-5, 1, -5, 3), 0, 0.01, 1, -5},
      {"2 along umax", cyl, uv_run(5, 1, 5, 3), 0, 0.01, 2, 5},
      {"3 along vmin", cyl, uv_run(-2, 0, 2, 0), 0, 0.01, 3, 0},
      {"4 along vmax", cyl, uv_run(-2, two_pi, 2, two_pi), 0, 0.01, 4, two_pi},
      {"5 interior iso-u", cyl, uv_run(1.5, 1, 1.5, 3), 0, 0.01, 5, 1.5},
      {"6 interior iso-v", cyl, uv_run(-2, 2, 2, 2), 0, 0.01, 6, 2},
      {"iso-v whose points lie on the vmin line becomes 3", cyl, uv_run(-2, 0.002, 2, 0.002), 0,
       0.01, 3, 0},
      {"a corner is on two sides: 0", cyl, uv_run(-5, 0, -5, 0), 0, 0.01, 0, 0},
      {"umin only at 20 times the tolerance", cyl, uv_run(-4.996, 1, -4.996, 3, 0.003), 0, 0.02,
       1, -5},
      {"umin in uv, but off the surface in 3D: 0", cyl, uv_run(-5, 1, -5, 3), 0.1, 0.01, 0, 0},
      {"a plane keeps 0", pln, uv_run(0, 0.2, 0, 0.8), 0, 0.01, 0, 0},
  };
  for (const auto& k : cases) {
    const std::vector<double> pts = surface_points(&sb.b, k.surface, k.uv, k.off);
    int code = -1;
    double value = -1;
    ASSERT_EQ(classify_edge_on_surface_domain(&sb.b, k.surface, pts.data(), k.uv.data(),
                                              (int)k.uv.size() / 2, box, k.tol, &code, &value),
              0)
        << k.what;
    EXPECT_EQ(code, k.code) << k.what;
    EXPECT_NEAR(value, k.value, 1e-12) << k.what;
  }
}

// Samples along a sphere meridian up to the north pole, where dS/dv vanishes: the last
// sample takes the surface normal a tenth of the way towards its neighbour (radial there).
TEST(NormalNearDegenerateSample, PoleSampleTakesANeighboursDirection) {
  surftest::surface_block sb;
  const double c[3] = {1, 2, 3}, x[3] = {1, 0, 0}, z[3] = {0, 0, 1};
  const int sph = surftest::add_sphere(sb, 2.0, c, x, z);
  const int n = 5;
  std::vector<double> uv, s(9 * n);
  for (int i = 0; i < n; ++i) uv.insert(uv.end(), {M_PI / 2 * i / (n - 1), 0.7});
  ASSERT_EQ(eval_surface_points_derivs(&sb.b, sph, n, uv.data(), s.data()), 0);
  double normal[3];
  ASSERT_EQ(normal_near_degenerate_sample(&sb.b, sph, n, n - 1, s.data(), uv.data(), 1e-8, normal), 0);
  const double p[2] = {uv[2 * (n - 1)] + 0.1 * (uv[2 * (n - 2)] - uv[2 * (n - 1)]), 0.7};
  double q[3];
  ASSERT_EQ(eval_surface_points(&sb.b, sph, 1, p, q), 0);
  const double radial[3] = {(q[0] - c[0]) / 2, (q[1] - c[1]) / 2, (q[2] - c[2]) / 2};
  EXPECT_NEAR(std::fabs(normal[0] * radial[0] + normal[1] * radial[1] + normal[2] * radial[2]),
              1.0, 1e-9);

  // An interior sample looks backward only: with the earlier samples degenerate it finds
  // nothing, though a later one has a normal; the first sample looks forward.
  std::vector<double> flat(9 * n, 0.0);
  for (int i = 0; i < n; ++i) flat[9 * i] = i;
  flat[9 * 3 + 3] = 1;  // sample 3: dS/du = x, dS/dv = y
  flat[9 * 3 + 7] = 1;
  EXPECT_EQ(normal_near_degenerate_sample(&sb.b, sph, n, 2, flat.data(), uv.data(), 1e-8, normal), -1);
  EXPECT_EQ(normal_near_degenerate_sample(&sb.b, sph, n, 0, flat.data(), uv.data(), 1e-8, normal), 0);
  EXPECT_EQ(normal_near_degenerate_sample(&sb.b, sph, n, 5, flat.data(), uv.data(), 1e-8, normal), -1);
}

TEST(RepairEdgeRange, ConicsShiftByHalfATurn) {
  struct range_case {
    const char* what;
    char type;
    double d, c, t0, t1;
    int rc;
    double want0, want1;
  };
  const double pi = M_PI;
  const range_case cases[] = {
      {"half-turn arc, start inside: end moves on", 'a', 0, pi, 2.0, 1.0, 0, 2.0, 1.0 + pi},
      {"half-turn arc, start outside, end inside: start moves back", 'a', 0, pi, 4.0, 3.0, 0,
       4.0 - pi, 3.0},
      {"arc, end plus pi inside the widened range", 'a', 0, 4, 1.0, 0.5, 0, 1.0, 0.5 + pi},
      {"arc, start minus pi inside instead", 'a', 0, 4, 3.9, 3.8, 0, 3.9 - pi, 3.8},
      {"quarter arc: neither lands inside", 'e', 0, pi / 2, 0.5, 0.4, -1, 0.5, 0.4},
      {"hyperbola: left alone", 'h', 0, 4, 1.0, 0.5, -1, 1.0, 0.5},
      {"ordered range: left alone", 'a', 0, 4, 0.5, 1.0, 0, 0.5, 1.0},
  };
  for (const auto& k : cases) {
    gco::conic cn;
    cn.type = k.type;
    cn.start_angle = k.d;
    cn.end_angle = k.c;
    double t0 = k.t0, t1 = k.t1;
    EXPECT_EQ(repair_conic_edge_range(&cn, &t0, &t1), k.rc) << k.what;
    EXPECT_DOUBLE_EQ(t0, k.want0) << k.what;
    EXPECT_DOUBLE_EQ(t1, k.want1) << k.what;
  }
}

TEST(RepairEdgeRange, ClosedPcurveShiftsByItsPeriod) {
  // A closed cubic loop (first and last control point equal) on [0, 2], and an open one.
  gco::pcurve* closed = surftest::nurbs(
      3, {0, 0, 0, 1, 2, 0, 0, 1, 2, 2, 0, 1, 0, 2, 0, 1, 0, 0, 0, 1}, {0, 0, 0, 1, 2, 2, 2}, 0);
  gco::pcurve* open = surftest::nurbs(
      3, {0, 0, 0, 1, 2, 0, 0, 1, 2, 2, 0, 1, 0, 2, 0, 1, 0, 1, 0, 1}, {0, 0, 0, 1, 2, 2, 2}, 0);
  double t0 = 1.2, t1 = 0.6;
  EXPECT_EQ(repair_pcurve_edge_range(closed, &t0, &t1), 0);
  EXPECT_DOUBLE_EQ(t0, 1.2);
  EXPECT_DOUBLE_EQ(t1, 2.6);
  t0 = 1.2;
  t1 = 0.6;
  EXPECT_EQ(repair_pcurve_edge_range(open, &t0, &t1), -1);
  EXPECT_DOUBLE_EQ(t1, 0.6);
  free_pcurve(&closed);
  free_pcurve(&open);
}

// A synthetic sample table of 201 samples along a straight line of length L: about eight
// chunks per millimetre, each at least two sample intervals, the last chunk counted.
TEST(BuildLongPcurveSegmentTree, ChunksPerMillimetre) {
  struct chunk_case {
    double length, units;
    int segments, step;
  };
  const chunk_case cases[] = {
      {1.0, 1.0, 8, 25},     // 200 / 8
      {0.9, 1.0, 8, 28},     // 7 chunks of 28, then the last 4 intervals
      {1.0, 25.4, 100, 2},   // 203 chunks asked: at least two intervals each
      {0.01, 1.0, 1, 200},   // below one chunk: one
  };
  for (const auto& k : cases) {
    reset_options();
    run_options.units_factor = k.units;
    gco::pcurve* pc = surftest::nurbs(1, {0, 0, 0, 1, k.length, 0, 0, 1}, {0, 1}, 0);
    auto* cache = new gco::pcurve_cache;
    cache->sample_count = 201;
    cache->sample_params = new double[201];
    cache->samples = new double[6 * 201];
    for (int i = 0; i <= 200; ++i) {
      const double t = i / 200.0;
      cache->sample_params[i] = t;
      const double s[6] = {k.length * t, 0, 0, k.length, 0, 0};
      std::copy(s, s + 6, cache->samples + 6 * i);
    }
    pc->cache = cache;
    curve_box_tree tree;
    ASSERT_EQ(build_long_pcurve_segment_tree(pc, &tree), 0);
    EXPECT_EQ(tree.count, k.segments) << k.length << " " << k.units;
    EXPECT_EQ(tree.type, 6);
    EXPECT_EQ(tree.curve, pc);
    for (int i = 0; i < tree.count; ++i) {
      const curve_box_segment& s = tree.segments[i];
      EXPECT_EQ(s.level, 1);
      EXPECT_EQ(s.child, nullptr);
      EXPECT_NEAR(s.t0, std::min(200, i * k.step) / 200.0, 1e-15);
      EXPECT_NEAR(s.t1, std::min(200, (i + 1) * k.step) / 200.0, 1e-15);
      EXPECT_NEAR(s.box[0], k.length * s.t0, 1e-12);
      EXPECT_NEAR(s.box[3], k.length * s.t1, 1e-12);
    }
    EXPECT_EQ(tree.segments[tree.count - 1].t1, 1.0);
    // A tree that already has segments is not filled again.
    EXPECT_EQ(build_long_pcurve_segment_tree(pc, &tree), -1);
    // The tree builder takes this road above 200 samples.
    curve_box_tree* built = nullptr;
    ASSERT_EQ(build_curve_box_tree(pc, 6, &built), 0);
    EXPECT_EQ(built->count, k.segments);
    free_curve_box_tree(&built);
    curve_box_tree* owned = new curve_box_tree(tree);
    free_curve_box_tree(&owned);
    free_pcurve(&pc);
  }
  reset_options();
}

}  // namespace
