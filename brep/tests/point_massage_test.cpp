// Point massaging: the mean point of two surfaces in closed form; a curve massaged onto a
// reference arc and then onto the circle where a plane cuts a cylinder, checked by dense
// sampling; the entry level that refines stays on the reference curve; the depth limit and
// failed targets leave the record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brep/check/point_massage.h"
#include "brep/check/sewing_debug.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/bspline_eval.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// A degree-3 Bezier (one span) through control points pts (absolute), as a record with
// the given origin, and its knot vector.
struct bezier {
  std::vector<double> pts;
  std::vector<double> knots{0, 0, 0, 1, 1, 1};
  gco::pcurve* record(const double origin[3]) const {
    std::vector<double> xyzw;
    for (size_t j = 0; j < pts.size() / 3; ++j) {
      for (int i = 0; i < 3; ++i) xyzw.push_back(pts[3 * j + i] - origin[i]);
      xyzw.push_back(1.0);
    }
    return surftest::nurbs(3, xyzw, knots, 0, origin);
  }
};

// The control points of the cubic Bezier of an arc of radius r about the z axis at height
// z over a0..a1, with the inner points scaled by `bulge` (1: the usual 4/3 tan(h/2) rule).
bezier arc_bezier(double r, double a0, double a1, double z, double bulge) {
  const double h = 0.5 * (a1 - a0);
  const double k = 4.0 / 3.0 * std::tan(h / 2.0) * bulge;
  const double p0[3] = {r * std::cos(a0), r * std::sin(a0), z};
  const double p3[3] = {r * std::cos(a1), r * std::sin(a1), z};
  const double t0[3] = {-std::sin(a0), std::cos(a0), 0}, t1[3] = {-std::sin(a1), std::cos(a1), 0};
  bezier b;
  b.pts = {p0[0], p0[1], p0[2], p0[0] + k * r * t0[0], p0[1] + k * r * t0[1], z,
           p3[0] - k * r * t1[0], p3[1] - k * r * t1[1], z, p3[0], p3[1], p3[2]};
  return b;
}

// The largest distance of the record's dense samples from the circle of radius r about the
// z axis at height z.
double off_circle(gco::pcurve* pc, double r, double z, int count = 801) {
  std::vector<double> t(count), out(3 * count);
  for (int i = 0; i < count; ++i) t[i] = double(i) / (count - 1);
  EXPECT_EQ(eval_pcurve_points(pc, count, t.data(), 1, out.data()), 0);
  double worst = 0.0;
  for (int i = 0; i < count; ++i) {
    const double* p = &out[3 * i];
    worst = std::max(worst, std::hypot(std::hypot(p[0], p[1]) - r, p[2] - z));
  }
  return worst;
}

std::vector<double> rows_of(const gco::pcurve* pc) {
  return std::vector<double>(pc->points, pc->points + 4 * pc->npoints);
}

TEST(PointMassage, MeanPointOfTwoPlanesAndTheirNormals) {
  reset_options();
  surftest::surface_block sb;
  const int floor = surftest::add_plane(sb, kO, kX, kY);  // z = 0
  const int wall = surftest::add_plane(sb, kO, kY, kZ);   // x = 0
  double p[3] = {1.0, 2.0, 3.0}, na[3], nb[3], uva[2] = {0, 0}, uvb[2] = {0, 0};
  ASSERT_EQ(mean_point_on_two_surfaces(&sb.b, floor, wall, 1e-3, p, na, nb, uva, uvb, 0), 0);
  EXPECT_NEAR(p[0], 0.5, 1e-12);
  EXPECT_NEAR(p[1], 2.0, 1e-12);
  EXPECT_NEAR(p[2], 1.5, 1e-12);
  EXPECT_NEAR(std::fabs(na[2]), 1.0, 1e-12);
  EXPECT_NEAR(std::fabs(nb[0]), 1.0, 1e-12);

  // A projection that cannot be made leaves the point where it was.
  const int not_a_surface = sb.add(GCO_CONIC, surftest::arc(kO, 1.0, kX, kY, 0.0, 1.0));
  double q[3] = {1.0, 2.0, 3.0};
  EXPECT_EQ(mean_point_on_two_surfaces(&sb.b, floor, not_a_surface, 1e-3, q, na, nb, uva, uvb, 0),
            -1);
  EXPECT_EQ(q[0], 1.0);
  EXPECT_EQ(q[1], 2.0);
  EXPECT_EQ(q[2], 3.0);
}

// The reference arc lies 3 tol outside the circle where the plane z = 1 cuts the cylinder
// of radius 5; the start curve fits the reference without new knots, so the massage goes
// on to the surfaces and the written curve follows the circle, not the reference. (Mode 2,
// the mean of the two projections, only halves the offset of a point off both surfaces: it
// is meant for surfaces that meet at a small angle.)
TEST(PointMassage, ArcGoesFromReferenceCurveOntoTheIntersectionCircle) {
  reset_options();
  const double tol = 1e-3, R = 5.0;
  {
    const int mode = 1;
    surftest::surface_block sb;
    const int cyl = surftest::add_cylinder(sb, R, kO, kX, kZ);
    const double org[3] = {0, 0, 1};
    const int pl = surftest::add_plane(sb, org, kX, kY);
    const double c1[3] = {0, 0, 1};
    const int ref = sb.add(GCO_CONIC, surftest::arc(c1, R + 3 * tol, kX, kY, 0.2, 1.4));
    const bezier start = arc_bezier(R + 3 * tol, 0.2, 1.4, 1.0, 1.0);
    const double origin[3] = {1, 2, 3};
    gco::pcurve* pc = start.record(origin);
    ASSERT_EQ(massage_pcurve(&sb.b, ref, cyl, pl, pc, tol, 4, 3, start.knots.data(),
                             start.pts.data(), nullptr, 0, 0, mode),
              0)
        << "mode " << mode;
    EXPECT_LE(off_circle(pc, R, 1.0), tol) << "mode " << mode;
    EXPECT_EQ(pc->origin[0], 1.0);  // written in place, origin kept
    EXPECT_EQ(pc->cache, nullptr);
    surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
  }

  // One surface: the cylinder alone pulls the curve onto radius R (its height is free).
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, R, kO, kX, kZ);
  const double c1[3] = {0, 0, 1};
  const int ref = sb.add(GCO_CONIC, surftest::arc(c1, R + 3 * tol, kX, kY, 0.2, 1.4));
  const bezier start = arc_bezier(R + 3 * tol, 0.2, 1.4, 1.0, 1.0);
  gco::pcurve* pc = start.record(kO);
  ASSERT_EQ(massage_pcurve(&sb.b, ref, cyl, -1, pc, tol, 4, 3, start.knots.data(),
                           start.pts.data(), nullptr, 0, 0, 1),
            0);
  EXPECT_LE(off_circle(pc, R, 1.0), tol);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
}

// A start curve that bulges far from the reference makes the entry level refine: the chain
// stays on the reference curve, so a surface id that names no surface is never consulted,
// and the curve grows (new rows and knots, the origin at its first control point).
TEST(PointMassage, RefiningEntryLevelStaysOnTheReferenceCurve) {
  reset_options();
  const double tol = 1e-4, R = 5.0;
  surftest::surface_block sb;
  const int ref = sb.add(GCO_CONIC, surftest::arc(kO, R, kX, kY, 0.0, 2.0));
  const bezier start = arc_bezier(R, 0.0, 2.0, 0.0, 1.6);
  const double origin[3] = {7, 7, 7};
  gco::pcurve* pc = start.record(origin);
  ASSERT_EQ(massage_pcurve(&sb.b, ref, ref, -1, pc, tol, 4, 3, start.knots.data(),
                           start.pts.data(), nullptr, 0, 0, 1),
            0);
  EXPECT_GT(pc->npoints, 4);
  EXPECT_EQ(pc->origin[0], R);  // the first control point: (R, 0, 0)
  EXPECT_NEAR(pc->origin[1], 0.0, 1e-9);
  EXPECT_LE(off_circle(pc, R, 0.0), tol);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));

  // The same start curve that needs no knot goes to the surface level, where the id that
  // names an arc fails: -1, and the record keeps its rows.
  const bezier good = arc_bezier(R, 0.0, 0.8, 0.0, 1.0);
  const int arc1 = sb.add(GCO_CONIC, surftest::arc(kO, R, kX, kY, 0.0, 0.8));
  pc = good.record(origin);
  const std::vector<double> before = rows_of(pc);
  EXPECT_EQ(massage_pcurve(&sb.b, arc1, arc1, -1, pc, tol, 4, 3, good.knots.data(),
                           good.pts.data(), nullptr, 0, 0, 1),
            -1);
  EXPECT_EQ(rows_of(pc), before);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
}

// Where knots are still wanted at the deepest level, the chain stops with -1 and the record
// (and the caller's arrays) are exactly as given.
TEST(PointMassage, DepthLimitAndBadArgumentsLeaveTheRecord) {
  reset_options();
  const double tol = 1e-4, R = 5.0;
  surftest::surface_block sb;
  const int ref = sb.add(GCO_CONIC, surftest::arc(kO, R, kX, kY, 0.0, 2.0));
  const bezier start = arc_bezier(R, 0.0, 2.0, 0.0, 1.6);
  gco::pcurve* pc = start.record(kO);
  const std::vector<double> before = rows_of(pc);
  const std::vector<double> pts = start.pts;
  EXPECT_EQ(massage_pcurve_to_curve(&sb.b, ref, pc, tol, 4, 3, start.knots.data(),
                                    start.pts.data(), nullptr, 0, 9),
            -1);
  EXPECT_EQ(rows_of(pc), before);
  EXPECT_EQ(pc->npoints, 4);
  EXPECT_EQ(start.pts, pts);

  // From level 0 the chain may refine as far as it needs: the same curve then fits.
  EXPECT_EQ(massage_pcurve_to_curve(&sb.b, ref, pc, tol, 4, 3, start.knots.data(),
                                    start.pts.data(), nullptr, 0, 0),
            0);
  EXPECT_LE(off_circle(pc, R, 0.0), tol);

  struct bad_case {
    const char* what;
    int n, p;
    double tol;
    int level;
  };
  const bad_case bad[] = {{"too few points for the degree", 3, 3, tol, 0},
                          {"zero tolerance", 4, 3, 0.0, 0},
                          {"negative level", 4, 3, tol, -1}};
  const std::vector<double> now = rows_of(pc);
  for (const bad_case& b : bad)
    EXPECT_EQ(massage_pcurve(&sb.b, ref, ref, -1, pc, b.tol, b.n, b.p, start.knots.data(),
                             start.pts.data(), nullptr, 0, b.level, 1),
              -1)
        << b.what;
  const double unsorted[6] = {0, 0, 1, 0, 1, 1};
  EXPECT_EQ(massage_pcurve(&sb.b, ref, ref, -1, pc, tol, 4, 3, unsorted, start.pts.data(),
                           nullptr, 0, 0, 1),
            -1);
  EXPECT_EQ(massage_pcurve(&sb.b, ref, ref, -1, pc, tol, 4, 3, start.knots.data(),
                           start.pts.data(), nullptr, 1, 0, 1),
            -1)
      << "rational without weights";
  EXPECT_EQ(rows_of(pc), now);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
}

// A rational start curve (the exact quadratic arc) keeps its weights through the massage.
TEST(PointMassage, RationalCurveKeepsItsWeights) {
  reset_options();
  const double tol = 1e-4, R = 2.0, h = 0.6;
  surftest::surface_block sb;
  const int ref = sb.add(GCO_CONIC, surftest::arc(kO, R, kX, kY, -h, h));
  const double w = std::cos(h);
  const std::vector<double> pts = {R * std::cos(h), -R * std::sin(h), 0, R / std::cos(h), 0, 0,
                                   R * std::cos(h), R * std::sin(h),  0};
  const std::vector<double> weights = {1.0, w, 1.0};
  const std::vector<double> knots = {0, 0, 1, 1};
  std::vector<double> xyzw;
  for (int j = 0; j < 3; ++j) xyzw.insert(xyzw.end(), {pts[3 * j], pts[3 * j + 1], 0, weights[j]});
  gco::pcurve* pc = surftest::nurbs(2, xyzw, knots, 1);
  const int plane = surftest::add_plane(sb, kO, kX, kY);
  ASSERT_EQ(massage_pcurve(&sb.b, ref, plane, -1, pc, tol, 3, 2, knots.data(), pts.data(),
                           weights.data(), 1, 0, 1),
            0);
  EXPECT_EQ(pc->npoints, 3);
  EXPECT_DOUBLE_EQ(pc->points[4 * 1 + 3], w);
  EXPECT_LE(off_circle(pc, R, 0.0), 1e-9);
  surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
}

// A failed target writes the level's line through the debug printer, only while the solid
// fixer's switch is on.
TEST(PointMassage, FailedTargetLinesFollowTheFixSolidSwitch) {
  reset_options();
  const double tol = 1e-4, R = 5.0;
  for (int on : {0, 1}) {
    testlog::captured_log log;
    progress_log.debug = 1;
    fix_debug = on;
    surftest::surface_block sb;
    const bezier good = arc_bezier(R, 0.0, 0.8, 0.0, 1.0);
    const int arc = sb.add(GCO_CONIC, surftest::arc(kO, R, kX, kY, 0.0, 0.8));
    gco::pcurve* pc = good.record(kO);
    EXPECT_EQ(massage_pcurve(&sb.b, arc, arc, -1, pc, tol, 4, 3, good.knots.data(),
                             good.pts.data(), nullptr, 0, 0, 1),
              -1);
    EXPECT_EQ(log.text().find("Massage point pt to surf Error") != std::string::npos, on == 1)
        << log.text();
    surftest::free_curve(GCO_PCURVE, reinterpret_cast<void**>(&pc));
    fix_debug = 0;
  }
}

}  // namespace
