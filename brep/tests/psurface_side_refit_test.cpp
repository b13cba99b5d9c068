// A psurface side refitted to its neighbour's curve (line, circle, pcurve), checked by
// sampling the surface's boundary against the closed form of that curve, and an edge given
// the side curve between its vertices.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/solvers/psurface_side_refit.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/plane_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;
const double kTol = 2.5e-7;

// Flat net over [0, 4] x [0, 2] at z 0, degree du x dv on uniform clamped knots in [0, 1],
// each interior point nudged by 1e-3 in z so a refit shows.
gco::psurface* flat_ps(int du, int dv, int nc, int nr) {
  auto knots = [](int p, int n) {
    std::vector<double> k;
    for (int i = 0; i < p; ++i) k.push_back(0.0);
    for (int i = 1; i < n - p; ++i) k.push_back((double)i / (n - p));
    for (int i = 0; i < p; ++i) k.push_back(1.0);
    return k;
  };
  std::vector<double> uk = knots(du, nc), vk = knots(dv, nr), pts(4 * nc * nr);
  for (int j = 0; j < nr; ++j)
    for (int i = 0; i < nc; ++i) {
      double* p = &pts[4 * (j * nc + i)];
      p[0] = 4.0 * i / (nc - 1) - 1.0;  // origin below adds 1
      p[1] = 2.0 * j / (nr - 1);
      p[2] = ((i + j) % 2) ? 1e-3 : -1e-3;
      p[3] = 1.0;
    }
  const double org[3] = {1.0, 0.0, 0.0};
  return create_psurface(802, du, dv, nc, nr, pts.data(), 0.0, uk.data(), vk.data(), org, 0, 0,
                         0, 0, 0, 0, 0);
}

// Row 0 (side 3) of the net as a point list with the origin added.
std::vector<double> side3_points(const gco::psurface* ps) {
  std::vector<double> out(4 * ps->ncols);
  for (int i = 0; i < ps->ncols; ++i) {
    for (int q = 0; q < 3; ++q) out[4 * i + q] = ps->rows[0][4 * i + q] + ps->origin[q];
    out[4 * i + 3] = ps->rows[0][4 * i + 3];
  }
  return out;
}

psurf_side_fit side3_fit(gco::psurface* ps, std::vector<double>* pts, const double* c1,
                         const double* c2, int dir) {
  *pts = side3_points(ps);
  psurf_side_fit f;
  f.side = 3;
  f.dir = dir;
  f.fix_tol = kTol;
  for (int q = 0; q < 3; ++q) {
    f.c1[q] = c1[q];
    f.c2[q] = c2[q];
  }
  f.n = ps->ncols;
  f.degree = ps->degree_u;
  f.knots = ps->uknots;
  f.points = pts->data();
  return f;
}

// Surface points along v = 0.
std::vector<std::array<double, 3>> side3_samples(surface_block& sb, int id, int n) {
  std::vector<std::array<double, 3>> out;
  for (int i = 0; i <= n; ++i) {
    const double uv[2] = {(double)i / n, 0.0};
    std::array<double, 3> p{};
    EXPECT_EQ(eval_surface_points(&sb.b, id, 1, uv, p.data()), 0);
    out.push_back(p);
  }
  return out;
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

TEST(PsurfSideRefit, StraightSideLiesOnTheLineThroughItsCorners) {
  surface_block sb;
  for (int i = 0; i < 2; ++i) sb.add(GCO_POINT, create_point(0));
  const int id = surftest::add_psurface(sb, flat_ps(3, 2, 6, 3));
  auto* ps = static_cast<gco::psurface*>(sb.record(id));
  const double c1[3] = {0.0, 0.0, 2e-4}, c2[3] = {4.0, 0.0, -2e-4};
  // The string runs along the corners' line, its own ends a little off it.
  const double a[3] = {-1.0, 0.0, 2.5e-4 + 0.3e-3}, b[3] = {5.0, 0.0, -2.5e-4 - 0.3e-3};
  gco::string* s = surftest::line(a, b);
  std::vector<double> pts;
  void* curve = s;
  int type = GCO_STRING;
  ASSERT_EQ(fix_psurf_edge_curve(&sb.b, ps, &curve, &type, side3_fit(ps, &pts, c1, c2, 1)), 0);
  for (const auto& p : side3_samples(sb, id, 20)) {
    // Closed form: the segment c1 c2.
    const double t = p[0] / 4.0;
    const double on[3] = {4.0 * t, 0.0, c1[2] + t * (c2[2] - c1[2])};
    EXPECT_LT(dist(p.data(), on), 1e-12);
  }
  // The string's ends were moved onto the corners' line.
  const double* e = s->sections[0].points;
  EXPECT_NEAR(e[2], 2e-4 - 1e-4 * e[0], 1e-9);
  EXPECT_NEAR(e[5], 2e-4 - 1e-4 * e[3], 1e-9);

  // Corners running against dir, or off the line by more than 0.001: refused, net kept.
  const std::vector<double> before = side3_points(ps);
  EXPECT_EQ(fix_psurf_edge_curve(&sb.b, ps, &curve, &type, side3_fit(ps, &pts, c1, c2, -1)), -1);
  const double far[3] = {4.0, 0.002, 0.0};
  EXPECT_EQ(fix_psurf_edge_curve(&sb.b, ps, &curve, &type, side3_fit(ps, &pts, c1, far, 1)), -1);
  EXPECT_EQ(side3_points(ps), before);
  free_curve_by_type(&curve, type);
}

// Circle of radius 5 about (2, -3, 0) in the z = 0 plane: the corners (0, 0, 0)... are put on
// it by choosing the centre so both corners lie on the circle.
struct circle_case {
  double C[3] = {2.0, -3.0, 0.0};
  double R = std::sqrt(13.0);  // |(0,0,0) - C| = |(4,0,0) - C|
};

TEST(PsurfSideRefit, DegreeTwoCircularSideIsTheExactArc) {
  surface_block sb;
  for (int i = 0; i < 2; ++i) sb.add(GCO_POINT, create_point(0));
  const int id = surftest::add_psurface(sb, flat_ps(2, 2, 3, 3));
  auto* ps = static_cast<gco::psurface*>(sb.record(id));
  circle_case cc;
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  gco::conic* c = surftest::arc(cc.C, cc.R, X, Y, 0.0, 3.14);
  const double c1[3] = {0.0, 0.0, 0.0}, c2[3] = {4.0, 0.0, 0.0};
  std::vector<double> pts;
  void* curve = c;
  int type = GCO_CONIC;
  ASSERT_EQ(fix_psurf_edge_curve(&sb.b, ps, &curve, &type, side3_fit(ps, &pts, c1, c2, -1)), 0);
  const double a1 = std::atan2(3.0, -2.0), a2 = std::atan2(3.0, 2.0);
  EXPECT_NEAR(ps->rows[0][4 * 1 + 3], std::cos(0.5 * (a1 - a2)), 1e-12);
  EXPECT_EQ(ps->rational, 1);  // the net was not rational: its arc weights must count
  for (const auto& p : side3_samples(sb, id, 20)) {
    EXPECT_NEAR(dist(p.data(), cc.C), cc.R, 1e-10);
    EXPECT_GT(p[1], -1e-12);  // the short arc above the chord
  }
  EXPECT_LT(dist(&side3_samples(sb, id, 1)[0][0], c1), 1e-12);
  EXPECT_LT(dist(&side3_samples(sb, id, 1)[1][0], c2), 1e-12);
  free_curve_by_type(&curve, type);
}

TEST(PsurfSideRefit, HigherDegreeCircularSideGoesThroughThePcurveForm) {
  surface_block sb;
  for (int i = 0; i < 2; ++i) sb.add(GCO_POINT, create_point(0));
  const int id = surftest::add_psurface(sb, flat_ps(3, 2, 6, 3));
  auto* ps = static_cast<gco::psurface*>(sb.record(id));
  circle_case cc;
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  gco::conic* c = surftest::arc(cc.C, cc.R, X, Y, 0.5, 2.6);
  const double c1[3] = {0.0, 0.0, 0.0}, c2[3] = {4.0, 0.0, 0.0};
  std::vector<double> pts;
  void* curve = c;
  int type = GCO_CONIC;
  const int rc = fix_psurf_edge_curve(&sb.b, ps, &curve, &type, side3_fit(ps, &pts, c1, c2, -1));
  EXPECT_EQ(type, GCO_PCURVE);  // the side curve handed back in its pcurve form
  EXPECT_EQ(rc, 0);
  for (const auto& p : side3_samples(sb, id, 20)) {
    EXPECT_NEAR(dist(p.data(), cc.C), cc.R, 1e-6);
  }
  free_curve_by_type(&curve, type);
}

TEST(PsurfSideRefit, MatchingPcurveBecomesTheSideRow) {
  surface_block sb;
  for (int i = 0; i < 2; ++i) sb.add(GCO_POINT, create_point(0));
  const int id = surftest::add_psurface(sb, flat_ps(3, 2, 5, 3));
  auto* ps = static_cast<gco::psurface*>(sb.record(id));
  // The same knots as the side, a wavy row from (0,0,0) to (4,0,0), ends 5e-4 off the corners.
  const std::vector<double> knots(ps->uknots, ps->uknots + 5 + 3 - 1);
  for (int dir : {1, -1}) {
    std::vector<double> xyzw;
    const double ys[5] = {5e-4, 0.3, -0.2, 0.4, -5e-4};
    for (int i = 0; i < 5; ++i) {
      const int k = dir > 0 ? i : 4 - i;
      xyzw.insert(xyzw.end(), {1.0 * k, ys[k], 0.1 * k * (4 - k), 1.0});
    }
    gco::pcurve* pc = surftest::nurbs(3, xyzw, knots, 0);
    const double c1[3] = {0.0, 0.0, 0.0}, c2[3] = {4.0, 0.0, 0.0};
    std::vector<double> pts;
    void* curve = pc;
    int type = GCO_PCURVE;
    ASSERT_EQ(fix_psurf_edge_curve(&sb.b, ps, &curve, &type, side3_fit(ps, &pts, c1, c2, dir)), 0)
        << dir;
    for (int i = 0; i < 5; ++i) {
      const double want[3] = {1.0 * i, (i == 0 || i == 4) ? 0.0 : ys[i], 0.1 * i * (4 - i)};
      double got[3];
      for (int q = 0; q < 3; ++q) got[q] = ps->rows[0][4 * i + q] + ps->origin[q];
      EXPECT_LT(dist(got, want), 1e-14) << dir << " " << i;
    }
    free_curve_by_type(&curve, type);
  }
}

TEST(PsurfSideRefit, ElevatedBezierTracesTheSameCurve) {
  // A rational quadratic in homogeneous form raised to degree 4: de Casteljau samples agree.
  const double P[12] = {1, 0, 0, 1, 0.7, 0.7, 0, 0.7, 0, 1, 0, 1};
  auto casteljau = [](std::vector<double> Q, int dim, double t) {
    const int n = (int)Q.size() / dim;
    for (int r = 1; r < n; ++r)
      for (int i = 0; i < n - r; ++i)
        for (int q = 0; q < dim; ++q) Q[dim * i + q] = (1 - t) * Q[dim * i + q] + t * Q[dim * (i + 1) + q];
    return std::vector<double>(Q.begin(), Q.begin() + dim);
  };
  std::vector<double> Q3(16), Q4(20);
  elevate_bezier_degree(P, 3, 4, Q3.data());
  elevate_bezier_degree(Q3.data(), 4, 4, Q4.data());
  for (double t : {0.0, 0.2, 0.5, 0.9, 1.0}) {
    auto a = casteljau(std::vector<double>(P, P + 12), 4, t), b = casteljau(Q4, 4, t);
    for (int q = 0; q < 4; ++q) EXPECT_NEAR(a[q], b[q], 1e-14);
  }
}

// An edge on a line string between vertices held by it; the side curve is an arc through
// both vertices' neighbourhood.
struct edge_case {
  surface_block sb;
  std::vector<vertex_data> vs;
  edge_data e;
  int K = 0;
  edge_case(const double* p0, const double* p1, bool closed) {
    for (int i = 0; i < 3; ++i) sb.add(GCO_POINT, create_point(0));
    K = sb.add(GCO_STRING, surftest::line(p0, p1));
    vertex_data a, b;
    a.vertex = sb.add(GCO_VERTEX, create_vertex(2300, p0, 0, 0, nullptr));
    b.vertex = closed ? a.vertex : sb.add(GCO_VERTEX, create_vertex(2300, p1, 0, 0, nullptr));
    a.ctype = b.ctype = 1;
    a.fix_id1 = b.fix_id1 = K;
    vs = {a, b};
    const int32_t ids[2] = {a.vertex, b.vertex};
    e.edge = sb.add(GCO_EDGE, create_edge(2200, K, 0, nullptr, ids));
    e.start = 0;
    e.end = closed ? 0 : 1;
  }
  const double* org(int i) { return static_cast<gco::vertex*>(sb.record(vs[i].vertex))->org; }
};

TEST(PsurfEdgeCurveFix, EdgeTakesTheSideCurveBetweenItsVertices) {
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  // Vertices 1e-6 off the circle of radius 2 at 30 and 120 degrees.
  const double r = 2.0 + 1e-6, a0 = M_PI / 6, a1 = 2 * M_PI / 3;
  const double p0[3] = {r * std::cos(a0), r * std::sin(a0), 1e-6},
               p1[3] = {r * std::cos(a1), r * std::sin(a1), -1e-6};
  for (int sgn : {1, -1}) {
    edge_case ec(p0, p1, false);
    gco::conic* side = surftest::arc(C, 2.0, X, Y, 0.0, 2 * M_PI);
    if (sgn < 0) {
      // The side runs against the edge: clockwise.
      side->orient[0][1] = 0.0;
      side->orient[1][1] = -1.0;
      side->orient[2][2] = -1.0;
    }
    ASSERT_EQ(psurf_edge_curve_fix(&ec.sb.b, ec.e, &ec.vs, side, GCO_CONIC, sgn), 0) << sgn;
    ASSERT_EQ(ec.sb.b.slots[ec.K].header->type, GCO_CONIC);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(std::hypot(ec.org(i)[0], ec.org(i)[1]), 2.0, 1e-12);
      EXPECT_NEAR(ec.org(i)[2], 0.0, 1e-12);
    }
    // The new edge curve runs from the start vertex to the end vertex along the short arc.
    for (int i = 0; i <= 10; ++i) {
      const double s = i / 10.0;
      double P[3];
      ASSERT_EQ(eval_gco_curve(&ec.sb.b, ec.K, 1, &s, 1, P), 0);
      EXPECT_NEAR(std::hypot(P[0], P[1]), 2.0, 1e-12);
      const double ang = std::atan2(P[1], P[0]);
      EXPECT_NEAR(ang, a0 + s * (a1 - a0), 1e-9) << sgn;
    }
    free_conic(&side);
  }
}

TEST(PsurfEdgeCurveFix, ClosedEdgeGetsAFullTurnAndFarVertexIsRefused) {
  const double C[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Y[3] = {0, 1, 0};
  {
    const double p[3] = {0.0, 2.0, 0.0};
    edge_case ec(p, p, true);
    gco::conic* side = surftest::arc(C, 2.0, X, Y, 0.0, 2 * M_PI);
    ASSERT_EQ(psurf_edge_curve_fix(&ec.sb.b, ec.e, &ec.vs, side, GCO_CONIC, 1), 0);
    auto* k = static_cast<gco::conic*>(ec.sb.record(ec.K));
    EXPECT_NEAR(k->end_angle - k->start_angle, 2 * M_PI, 1e-12);
    EXPECT_NEAR(k->start_angle, M_PI / 2, 1e-9);
    free_conic(&side);
  }
  {
    const double p0[3] = {2.02, 0.0, 0.0}, p1[3] = {0.0, 2.0, 0.0};
    edge_case ec(p0, p1, false);
    gco::conic* side = surftest::arc(C, 2.0, X, Y, 0.0, 2 * M_PI);
    EXPECT_EQ(psurf_edge_curve_fix(&ec.sb.b, ec.e, &ec.vs, side, GCO_CONIC, 1), -1);
    EXPECT_EQ(ec.sb.b.slots[ec.K].header->type, GCO_STRING);  // the edge's curve kept
    free_conic(&side);
  }
}

}  // namespace
