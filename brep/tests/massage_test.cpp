// Curve massaging onto a cylinder, a sphere and the plane-cylinder intersection (an
// ellipse), checked by sampling the written curve against the closed forms; the refinement
// limit; failures that leave the record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "brep/faces/massage.h"
#include "framework/options.h"
#include "framework/run_state.h"
#include "geometry/curves/bspline_eval.h"
#include "support/surface_fixtures.h"

namespace {

struct curve_case {
  int degree;
  std::vector<double> pts;  // absolute x, y, z per control point
  std::vector<double> knots;
};

// Uniform stored knots 0 .. n - p (each end p times).
std::vector<double> uniform_knots(int n, int p) {
  std::vector<double> k;
  for (int i = 0; i < p; ++i) k.push_back(0.0);
  for (int i = 1; i < n - p; ++i) k.push_back(i);
  for (int i = 0; i < p; ++i) k.push_back(n - p);
  return k;
}

// A record of the case with a non-zero origin (points stored relative to it).
gco::pcurve* make_record(const curve_case& c) {
  const double origin[3] = {0.25, -0.5, 0.75};
  std::vector<double> xyzw;
  for (size_t j = 0; j < c.pts.size() / 3; ++j) {
    for (int i = 0; i < 3; ++i) xyzw.push_back(c.pts[3 * j + i] - origin[i]);
    xyzw.push_back(1.0);
  }
  return surftest::nurbs(c.degree, xyzw, c.knots, 0, origin);
}

int massage(surftest::surface_block& sb, int s1, int s2, gco::pcurve* pc, const curve_case& c,
            double tol, int depth = 0) {
  const int n = (int)c.pts.size() / 3;
  return massage_curve_to_surface(&sb.b, s1, s2, pc, tol, n, c.degree, c.knots.data(),
                                  c.pts.data(), nullptr, 0, depth);
}

// Dense samples of the record (absolute points).
std::vector<double> samples(gco::pcurve* pc, int count) {
  std::vector<double> t(count), out(3 * count);
  for (int i = 0; i < count; ++i) t[i] = double(i) / (count - 1);
  EXPECT_EQ(eval_pcurve_points(pc, count, t.data(), 1, out.data()), 0);
  return out;
}

// Control points near the circle of radius r about the z axis at angles a0 .. a1 (scaled
// out by `bulge`), z from z0 to z1.
curve_case near_circle(int n, double r, double a0, double a1, double z0, double z1,
                       double bulge) {
  curve_case c{3, {}, uniform_knots(n, 3)};
  for (int j = 0; j < n; ++j) {
    const double f = double(j) / (n - 1), a = a0 + f * (a1 - a0);
    const double rr = r * (1.0 + bulge * std::sin(3.0 * f * M_PI));
    c.pts.insert(c.pts.end(), {rr * std::cos(a), rr * std::sin(a), z0 + f * (z1 - z0)});
  }
  return c;
}

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kZ[3] = {0, 0, 1};

TEST(MassageCurveToSurface, CylinderAndSphereAtDenseSamples) {
  reset_options();
  struct target_case {
    const char* what;
    bool sphere;
    curve_case c;
  };
  const double tol = 1e-3;
  const target_case cases[] = {
      {"helix-like curve off a cylinder of radius 5", false,
       near_circle(7, 5.0, 0.2, 2.6, -1.0, 3.0, 0.06)},
      {"curve crossing the cylinder's seam", false,
       near_circle(8, 5.0, -1.2, 1.4, 0.0, 2.0, 0.05)},
      {"curve in the equator plane off a sphere of radius 5", true,
       near_circle(7, 5.0, 0.3, 2.2, 0.0, 0.0, 0.04)},
      {"curve rising towards the sphere's pole", true,
       near_circle(9, 4.0, 0.1, 1.6, 0.0, 2.5, 0.03)},
      {"25 control points: the first pass starts each point from its predecessor", false,
       near_circle(25, 5.0, -2.5, 2.5, 0.0, 4.0, 0.05)},
  };
  for (const auto& tc : cases) {
    surftest::surface_block sb;
    const int s = tc.sphere ? surftest::add_sphere(sb, 5.0, kO, kX, kZ)
                            : surftest::add_cylinder(sb, 5.0, kO, kX, kZ);
    gco::pcurve* pc = make_record(tc.c);
    ASSERT_EQ(massage(sb, s, -1, pc, tc.c, tol), 0) << tc.what;
    EXPECT_EQ(pc->cache, nullptr);
    const std::vector<double> pts = samples(pc, 401);
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += 3) {
      const double x = pts[i], y = pts[i + 1], z = pts[i + 2];
      const double r = tc.sphere ? std::sqrt(x * x + y * y + z * z) : std::hypot(x, y);
      worst = std::max(worst, std::fabs(r - 5.0));
    }
    EXPECT_LE(worst, tol) << tc.what;
    const int n = pc->npoints;
    const double e0[3] = {pc->points[0] + pc->origin[0], pc->points[1] + pc->origin[1],
                          pc->points[2] + pc->origin[2]};
    const double e1[3] = {pc->points[4 * (n - 1)] + pc->origin[0],
                          pc->points[4 * (n - 1) + 1] + pc->origin[1],
                          pc->points[4 * (n - 1) + 2] + pc->origin[2]};
    // The ends are interpolated: each moves to the surface point nearest to it.
    auto offset = [&](const double* q) {
      const double r = tc.sphere ? std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2])
                                 : std::hypot(q[0], q[1]);
      return std::fabs(r - 5.0);
    };
    const double* f0 = &tc.c.pts[0];
    const double* f1 = &tc.c.pts[tc.c.pts.size() - 3];
    EXPECT_NEAR(surftest::distance(e0, f0), offset(f0), 1e-6) << tc.what;
    EXPECT_NEAR(surftest::distance(e1, f1), offset(f1), 1e-6) << tc.what;
    free_pcurve(&pc);
  }
}

TEST(MassageCurveToSurface, CurveAlreadyOnSurfaceKeepsItsPoints) {
  surftest::surface_block sb;
  const int s = surftest::add_cylinder(sb, 2.0, kO, kX, kZ);
  curve_case c{2, {2, 0, 0, 2, 0, 1, 2, 0, 2, 2, 0, 3}, uniform_knots(4, 2)};
  gco::pcurve* pc = make_record(c);
  ASSERT_EQ(massage(sb, s, -1, pc, c, 1e-4), 0);
  ASSERT_EQ(pc->npoints, 4);
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(pc->points[4 * j + i] + pc->origin[i], c.pts[3 * j + i], 1e-4);
  free_pcurve(&pc);
}

// The plane z = k y cuts the cylinder x^2 + y^2 = R^2 in the ellipse
// (R cos a, R sin a, k R sin a).
TEST(MassageCurveToSurface, PlaneCylinderIntersectionIsTheEllipse) {
  reset_options();
  const double R = 3.0, k = 0.75, tol = 1e-3;
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, R, kO, kX, kZ);
  const double len = std::sqrt(1 + k * k);
  const double pu[3] = {1, 0, 0}, pv[3] = {0, 1 / len, k / len};
  const int pl = surftest::add_plane(sb, kO, pu, pv);
  struct arc_case {
    int n;
    double a0, a1, off;
  };
  for (const arc_case& ac : {arc_case{6, 0.2, 1.4, 0.15}, arc_case{9, -0.5, 2.4, 0.3}}) {
    curve_case c{3, {}, uniform_knots(ac.n, 3)};
    for (int j = 0; j < ac.n; ++j) {
      const double a = ac.a0 + (ac.a1 - ac.a0) * j / (ac.n - 1);
      const double w = ac.off * std::cos(2.0 * j);
      c.pts.insert(c.pts.end(), {(R + w) * std::cos(a), (R - w) * std::sin(a),
                                 k * R * std::sin(a) + w});
    }
    gco::pcurve* pc = make_record(c);
    ASSERT_EQ(massage(sb, cyl, pl, pc, c, tol), 0) << ac.n;
    const std::vector<double> pts = samples(pc, 501);
    double worst = 0.0;
    for (size_t i = 0; i < pts.size(); i += 3) {
      const double x = pts[i], y = pts[i + 1], z = pts[i + 2];
      // Distance to the ellipse: from the cylinder and from the plane, both small.
      worst = std::max(worst, std::fabs(std::hypot(x, y) - R));
      worst = std::max(worst, std::fabs(z - k * y) / len);
    }
    EXPECT_LE(worst, tol) << ac.n;
    free_pcurve(&pc);
  }
}

TEST(MassageCurveToSurface, RationalCurveKeepsItsWeights) {
  reset_options();
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 5.0, kO, kX, kZ);
  curve_case c = near_circle(7, 5.0, 0.3, 2.3, 0.0, 1.5, 0.05);
  const std::vector<double> w = {1.0, 0.8, 1.3, 0.9, 1.1, 0.7, 1.0};
  std::vector<double> xyzw;
  for (int j = 0; j < 7; ++j) xyzw.insert(xyzw.end(), {c.pts[3 * j], c.pts[3 * j + 1], c.pts[3 * j + 2], w[j]});
  gco::pcurve* pc = surftest::nurbs(3, xyzw, c.knots, 1);
  ASSERT_EQ(massage_curve_to_surface(&sb.b, cyl, -1, pc, 1e-3, 7, 3, c.knots.data(), c.pts.data(),
                                     w.data(), 1, 0),
            0);
  const std::vector<double> pts = samples(pc, 401);
  for (size_t i = 0; i < pts.size(); i += 3) EXPECT_NEAR(std::hypot(pts[i], pts[i + 1]), 5.0, 1e-3);
  // Where the record kept its size its weights stay; refined curves carry the given ones.
  if (pc->npoints == 7) {
    for (int j = 0; j < 7; ++j) EXPECT_EQ(pc->points[4 * j + 3], w[j]);
  }
  free_pcurve(&pc);
}

// Record fields compared byte for byte.
struct record_image {
  int npoints, degree;
  char kind;
  std::vector<double> points, knots;
  const void* points_ptr;
  const void* cache;
  explicit record_image(const gco::pcurve* pc)
      : npoints(pc->npoints), degree(pc->degree), kind(pc->kind),
        points(pc->points, pc->points + 4 * pc->npoints),
        knots(pc->knots, pc->knots + pcurve_knot_count(pc->degree, pc->npoints)),
        points_ptr(pc->points), cache(pc->cache) {}
  bool same(const gco::pcurve* pc) const {
    return npoints == pc->npoints && degree == pc->degree && kind == pc->kind &&
           points_ptr == pc->points && cache == pc->cache &&
           std::memcmp(points.data(), pc->points, points.size() * sizeof(double)) == 0 &&
           std::memcmp(knots.data(), pc->knots, knots.size() * sizeof(double)) == 0;
  }
};

TEST(MassageCurveToSurface, FailureLeavesRecordAndInputBitIdentical) {
  reset_options();
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 5.0, kO, kX, kZ);
  const int conic = sb.add(GCO_CONIC, surftest::arc(kO, 1.0, kX, kZ, 0.0, 1.0));
  // Four points cannot follow half a turn of the cylinder within 1e-6: it must refine.
  const curve_case c = near_circle(4, 5.0, 0.0, M_PI, 0.0, 1.0, 0.2);
  const curve_case copy = c;
  struct fail_case {
    const char* what;
    int s1, depth;
    double tol;
  };
  const fail_case cases[] = {
      {"refinement needed beyond the last level", cyl, 9, 1e-6},
      {"the target is not a surface", conic, 0, 1e-3},
      {"no tolerance", cyl, 0, 0.0},
      {"depth past the limit", cyl, 10, 1e-3},
  };
  for (const auto& fc : cases) {
    gco::pcurve* pc = make_record(c);
    // A cache that a successful massage would drop.
    double t = 0.5, out[3];
    eval_pcurve_points(pc, 1, &t, 1, out);
    const record_image before(pc);
    EXPECT_EQ(massage(sb, fc.s1, -1, pc, c, fc.tol, fc.depth), -1) << fc.what;
    EXPECT_TRUE(before.same(pc)) << fc.what;
    EXPECT_EQ(std::memcmp(c.pts.data(), copy.pts.data(), c.pts.size() * sizeof(double)), 0);
    free_pcurve(&pc);
  }
  // The same curve from the top level refines and succeeds; the record then holds more points.
  gco::pcurve* pc = make_record(c);
  ASSERT_EQ(massage(sb, cyl, -1, pc, c, 1e-4), 0);
  EXPECT_GT(pc->npoints, 4);
  EXPECT_EQ(pc->kind, 'n');
  const std::vector<double> pts = samples(pc, 301);
  for (size_t i = 0; i < pts.size(); i += 3)
    EXPECT_NEAR(std::hypot(pts[i], pts[i + 1]), 5.0, 1e-4);
  free_pcurve(&pc);
}

TEST(MassageCurveToSurface, RefinementLimitTable) {
  struct limit_case {
    int level, knots, distinct;
    bool refines;
  };
  const limit_case cases[] = {
      {1, 50, 3, true},  {5, 100, 2, true}, {6, 2, 7, true},   {6, 3, 7, false},
      {9, 1, 4, true},   {9, 2, 4, false},  {10, 1, 100, false}, {7, 0, 1, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(massage_may_refine(c.level, c.knots, c.distinct), c.refines)
        << c.level << " " << c.knots << " " << c.distinct;
}

}  // namespace
