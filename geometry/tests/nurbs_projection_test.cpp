// Projection onto NURBS surfaces: evaluation state, start values, corner search and the
// Newton passes, checked against closed forms and Open CASCADE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <tuple>
#include <vector>

#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/nurbs_corner_search.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/nurbs_projection_start.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"

namespace {
using owned = oracle::owned_psurface;

void occt_point(const gco::psurface& s, double u, double v, double* P, double* Su = nullptr,
                double* Sv = nullptr) {
  gp_Pnt p;
  gp_Vec du, dv;
  oracle::to_occt_surface(s)->D1(u, v, p, du, dv);
  P[0] = p.X(); P[1] = p.Y(); P[2] = p.Z();
  if (Su) { Su[0] = du.X(); Su[1] = du.Y(); Su[2] = du.Z(); }
  if (Sv) { Sv[0] = dv.X(); Sv[1] = dv.Y(); Sv[2] = dv.Z(); }
}

double dist(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// Bilinear 2 x 2 net in the plane z = 0 over [0, 4] x [0, 2], knots 0..1 both ways.
gco::psurface* flat_patch() {
  return oracle::make_psurface('n', 1, 1, 2, 2, {0, 0, 0, 1, 4, 0, 0, 1, 0, 2, 0, 1, 4, 2, 0, 1},
                               {0, 1}, {0, 1}, nullptr, 0);
}

// Full circle of radius 2 about z (rational quadratic, u 0..4) extruded from z = 0 to 3.
gco::psurface* closed_tube() {
  const double w = std::sqrt(0.5);
  const double c[9][3] = {{2, 0, 1}, {2, 2, w}, {0, 2, 1}, {-2, 2, w}, {-2, 0, 1},
                          {-2, -2, w}, {0, -2, 1}, {2, -2, w}, {2, 0, 1}};
  std::vector<double> xyzw;
  for (int r = 0; r < 2; ++r)
    for (int i = 0; i < 9; ++i) {
      xyzw.insert(xyzw.end(), {c[i][0], c[i][1], 3.0 * r, c[i][2]});
    }
  return oracle::make_psurface('n', 2, 1, 9, 2, xyzw, {0, 0, 1, 1, 2, 2, 3, 3, 4, 4}, {0, 3},
                               nullptr, 1);
}
}  // namespace

TEST(KnotSpanBasis, SpanRulesAtKnotsEndsAndEmptySpans) {
  // Degree 2, full vector 0 0 0 1 2 3 3 3 (stored without the outer values).
  const double K[6] = {0, 0, 1, 2, 3, 3};
  // Empty first span: the start value stands three times in the stored vector.
  const double E[6] = {0, 0, 0, 1, 2, 2};
  struct row {
    const double* K;
    double x;
    int hint;
  } cases[] = {
      {K, 0.5, 0}, {K, 1.0, 0}, {K, 1.5, 1}, {K, 2.0, 1}, {K, 2.5, 2}, {K, 3.0, 2},
      {K, 3.0 + 1e-11, 2}, {K, -0.5, 0}, {K, 4.0, 2}, {E, 0.5, 1}, {E, 1.5, 2},
  };
  for (const row& c : cases) {
    double buf[6];
    int hint = -1;
    ASSERT_EQ(knot_span_basis_derivs(6, 2, c.K, c.x, 1, buf, &hint), 0);
    EXPECT_EQ(hint, c.hint) << "x = " << c.x;
    EXPECT_NEAR(buf[0] + buf[1] + buf[2], 1.0, 1e-12) << "x = " << c.x;
    EXPECT_NEAR(buf[3] + buf[4] + buf[5], 0.0, 1e-12) << "x = " << c.x;
  }
  // Within 1e-10 of the range past the end: evaluated at the end knot itself.
  double a[6], b[6];
  int h1 = -1, h2 = -1;
  knot_span_basis_derivs(6, 2, K, 3.0, 1, a, &h1);
  knot_span_basis_derivs(6, 2, K, 3.0 + 1e-11, 1, b, &h2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(a[i], b[i]);
  // A parameter that is not a number has no span, on the shortest vector too (degree 1,
  // two stored knots), where the search used to read past the vector.
  const double L[2] = {0, 1};
  for (const auto& [k, m, d] : {std::tuple{K, 6, 2}, std::tuple{L, 2, 1}}) {
    double buf[6] = {7, 7, 7, 7, 7, 7};
    int hint = -1;
    EXPECT_EQ(knot_span_basis_derivs(m, d, k, std::nan(""), 1, buf, &hint), -1) << m;
    for (int i = 0; i < 2 * (d + 1); ++i) EXPECT_EQ(buf[i], 0.0) << m;
  }
  // A vector with no span of length (every knot equal) is refused with its buffer zeroed.
  const double Z[6] = {1, 1, 1, 1, 1, 1};
  double buf[9] = {7, 7, 7, 7, 7, 7, 7, 7, 7};
  int hint = -1;
  EXPECT_EQ(knot_span_basis_derivs(6, 2, Z, 1.0, 2, buf, &hint), -1);
  for (double v : buf) EXPECT_EQ(v, 0.0);
}

TEST(PsurfacePointDerivs, MatchesOcctAndHonoursTheSpanHintAtAC0Knot) {
  std::mt19937 rng(7);
  for (int rational = 0; rational < 2; ++rational) {
    owned s(oracle::height_field_psurface(rng, 3, 2, 7, 6, 0.5, rational, true));
    psurface_eval_scope scope(s.s);
    ASSERT_TRUE(scope.ok());
    std::uniform_real_distribution<double> fu(0, 1), fv(0, 2);
    int uh = -1, vh = -1;
    for (int i = 0; i < 50; ++i) {
      const double uv[2] = {fu(rng), fv(rng)};
      double r[9], P[3], Su[3], Sv[3];
      ASSERT_EQ(psurface_point_derivs(uv, s.s, r, &uh, &vh), 0);
      occt_point(*s.s, uv[0], uv[1], P, Su, Sv);
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(r[k], P[k], 1e-9);
        EXPECT_NEAR(r[3 + k], Su[k], 1e-7 * (1 + std::fabs(Su[k])));
        EXPECT_NEAR(r[6 + k], Sv[k], 1e-7 * (1 + std::fabs(Sv[k])));
      }
    }
  }
  // A C0 knot at u = 1 (multiplicity 2, degree 2): same point from both sides, the u
  // derivative of the span named by the hint.
  owned c(oracle::make_psurface('n', 2, 1, 5, 2,
                                {0, 0, 0, 1, 1, 0, 1, 1, 2, 0, 0, 1, 3, 0, 2, 1, 4, 0, 0, 1,
                                 0, 1, 0, 1, 1, 1, 1, 1, 2, 1, 0, 1, 3, 1, 2, 1, 4, 1, 0, 1},
                                {0, 0, 1, 1, 2, 2}, {0, 1}, nullptr, 0));
  psurface_eval_scope scope(c.s);
  ASSERT_TRUE(scope.ok());
  const double uv[2] = {1.0, 0.5};
  double left[9], right[9];
  int uh = -1, vh = -1;
  psurface_point_derivs(uv, c.s, left, &uh, &vh);
  EXPECT_EQ(uh, 0);
  uh = 2;
  psurface_point_derivs(uv, c.s, right, &uh, &vh);
  EXPECT_EQ(uh, 2);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(left[k], right[k], 1e-12);
  // Left span: from (1,0,1) towards (2,0,0), derivative 2 (1, 0, -1); right span: 2 (1, 0, 2).
  EXPECT_NEAR(left[5], -2.0, 1e-9);
  EXPECT_NEAR(right[5], 4.0, 1e-9);
}

TEST(NurbsProjection, RoundTripsOnHeightFieldsOfEveryDegreeWithC0Knots) {
  std::mt19937 rng(11);
  const int degrees[][2] = {{1, 1}, {2, 2}, {3, 3}, {3, 1}, {2, 3}};
  for (const auto& d : degrees)
    for (int rational = 0; rational < 2; ++rational)
      for (int repeats = 0; repeats < 2; ++repeats) {
        if (d[0] == 1 && d[1] == 1 && rational) continue;
        owned s(oracle::height_field_psurface(rng, d[0], d[1], 6, 5, 0.4, rational, repeats));
        std::uniform_real_distribution<double> fu(0, 1), fv(0, 2);
        // Random parameters and the interior knot lines themselves.
        std::vector<std::pair<double, double>> uvs;
        for (int i = 0; i < 12; ++i) uvs.push_back({fu(rng), fv(rng)});
        for (int i = d[0]; i < s.s->ncols - 1; ++i) uvs.push_back({s.s->uknots[i], fv(rng)});
        for (int i = d[1]; i < s.s->nrows - 1; ++i) uvs.push_back({fu(rng), s.s->vknots[i]});
        for (auto [u0, v0] : uvs) {
          double P[3];
          occt_point(*s.s, u0, v0, P);
          double r[9], uv[2] = {0, 0};
          ASSERT_EQ(project_point_psurface(P, s.s, 1e-8, 0, 1, r, uv), 0)
              << d[0] << "x" << d[1] << " rational " << rational << " at " << u0 << "," << v0;
          EXPECT_LT(dist(r, P), 1e-6) << d[0] << "x" << d[1] << " at " << u0 << "," << v0;
          EXPECT_NEAR(uv[0], u0, 1e-5);
          EXPECT_NEAR(uv[1], v0, 1e-5);
        }
      }
}

TEST(NurbsProjection, OffSurfacePointsMatchOcctAndTheResidualIsNormal) {
  std::mt19937 rng(5);
  for (int rational = 0; rational < 2; ++rational) {
    owned s(oracle::height_field_psurface(rng, 3, 3, 7, 6, 0.3, rational, false));
    Handle(Geom_Surface) occ = oracle::to_occt_surface(*s.s);
    std::uniform_real_distribution<double> fu(0.05, 0.95), fv(0.1, 1.9), fh(-0.4, 0.4);
    for (int i = 0; i < 30; ++i) {
      double P[3], Su[3], Sv[3];
      occt_point(*s.s, fu(rng), fv(rng), P, Su, Sv);
      const double n[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                           Su[0] * Sv[1] - Su[1] * Sv[0]};
      const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]), h = fh(rng);
      for (int k = 0; k < 3; ++k) P[k] += h * n[k] / ln;
      double r[9], uv[2] = {0, 0};
      ASSERT_EQ(project_point_psurface(P, s.s, 1e-9, 0, 1, r, uv), 0);
      double od, ou, ov;
      ASSERT_TRUE(oracle::occt_nearest(occ, P, &od, &ou, &ov));
      const double d = dist(r, P);
      EXPECT_LE(d, od + 1e-7) << "point " << i;
      const bool inside = uv[0] > 1e-9 && uv[0] < 1 - 1e-9 && uv[1] > 1e-9 && uv[1] < 2 - 1e-9;
      if (inside && d > 1e-6) {
        const double res[3] = {P[0] - r[0], P[1] - r[1], P[2] - r[2]};
        for (int k = 0; k < 2; ++k) {
          const double* D = r + 3 + 3 * k;
          const double c = (res[0] * D[0] + res[1] * D[1] + res[2] * D[2]) /
                           (d * std::sqrt(D[0] * D[0] + D[1] * D[1] + D[2] * D[2]));
          EXPECT_LT(std::fabs(c), 1e-4) << "point " << i;
        }
      }
    }
  }
}

TEST(NurbsProjection, CreaseOfAC0KnotLineIsReachedFromOutsideTheFold) {
  // Degree 2 in u with a double knot at u = 1: a roof ridge along v at x = 2, z = 2. A point
  // above the ridge has its foot on the knot line, where Newton alternates between spans.
  owned c(oracle::make_psurface('n', 2, 1, 5, 2,
                                {0, 0, 0, 1, 1, 0, 1, 1, 2, 0, 2, 1, 3, 0, 1, 1, 4, 0, 0, 1,
                                 0, 1, 0, 1, 1, 1, 1, 1, 2, 1, 2, 1, 3, 1, 1, 1, 4, 1, 0, 1},
                                {0, 0, 1, 1, 2, 2}, {0, 1}, nullptr, 0));
  Handle(Geom_Surface) occ = oracle::to_occt_surface(*c.s);
  for (double x : {1.9, 2.0, 2.1}) {
    const double P[3] = {x, 0.4, 3.0};
    double r[9], uv[2] = {0, 0};
    ASSERT_EQ(project_point_psurface(P, c.s, 1e-8, 0, 1, r, uv), 0) << x;
    EXPECT_NEAR(uv[0], 1.0, 1e-6) << x;
    EXPECT_NEAR(uv[1], 0.4, 1e-6) << x;
    double od, ou, ov;
    ASSERT_TRUE(oracle::occt_nearest(occ, P, &od, &ou, &ov));
    EXPECT_LE(dist(r, P), od + 1e-7) << x;
  }
}

TEST(NurbsProjection, CornersSettleAndPointsBeyondAnOpenSideLandOnTheEdge) {
  owned s(flat_patch());
  // Within tolerance of a corner: that corner, exactly.
  const double corner[3] = {4.0 + 1e-10, 2.0, 1e-10};
  double r[9], uv[2] = {0.3, 0.3};
  ASSERT_EQ(project_point_psurface(corner, s.s, 1e-8, 0, 1, r, uv), 0);
  EXPECT_EQ(uv[0], 1.0);
  EXPECT_EQ(uv[1], 1.0);
  // Beyond the side u = 1 near the corner (1, 0): the foot is on the edge x = 4.
  const double beyond[3] = {4.0 + 1e-7, 0.1 * 2.0 * 1e-4, 1e-7};
  ASSERT_EQ(project_point_psurface(beyond, s.s, 1e-8, 0, 1, r, uv), 0);
  EXPECT_NEAR(uv[0], 1.0, 1e-7);
  EXPECT_NEAR(uv[1], 1e-5, 1e-7);
  EXPECT_NEAR(r[0], 4.0, 2e-7);  // open sides extend a hair: the point itself
}

// A curved biquadratic whose u knots are clamped at the low end only and whose v knots are
// clamped at the high end only: the corner search tells each corner by its own sides, a
// control point where both are clamped, an evaluation otherwise, and settles it (the
// Newton passes would reach a corner too, so the search is asked alone first).
TEST(NurbsProjection, EachCornerSettlesWithItsOwnSidesClamping) {
  std::vector<double> xyzw;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      xyzw.insert(xyzw.end(), {1.0 * c, 1.5 * r, 0.3 * c * c - 0.2 * r * c + 0.1 * r * r, 1.0});
  owned s(oracle::make_psurface('n', 2, 2, 4, 4, xyzw, {0, 0, 1, 2, 3}, {0, 1, 2, 3, 3},
                                nullptr, 0));
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(s.s, &uc, &vc, box);
  ASSERT_EQ(uc + vc, 0);
  for (int n = 0; n < 4; ++n) {
    SCOPED_TRACE(n);
    const double u = n >= 2 ? box[2] : box[0], v = (n == 1 || n == 3) ? box[3] : box[1];
    double S[3], Su[3], Sv[3];
    occt_point(*s.s, u, v, S, Su, Sv);
    const double P[3] = {S[0], S[1], S[2] + 1e-10};
    double r[9], uv[2] = {0.5, 0.5};
    {
      psurface_eval_scope scope(s.s);
      ASSERT_TRUE(scope.ok());
      ASSERT_EQ(psurface_corner_search(P, s.s, 1e-8, 0, 0, 0, 0, 0, box, r, uv), 0);
    }
    EXPECT_EQ(uv[0], u);
    EXPECT_EQ(uv[1], v);
    double q[9], quv[2] = {0.5, 0.5};
    ASSERT_EQ(project_point_psurface(P, s.s, 1e-8, 0, 1, q, quv), 0);
    EXPECT_EQ(quv[0], u);
    EXPECT_EQ(quv[1], v);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(q[k], S[k], 1e-12);
      EXPECT_NEAR(q[3 + k], Su[k], 1e-9);
      EXPECT_NEAR(q[6 + k], Sv[k], 1e-9);
    }
  }
}

// Every corner of the flat patch is clamped: beyond a hundred tolerances of all four the
// search finds nothing and writes nothing; within them of one corner it walks from there.
TEST(NurbsProjection, CornerSearchFarFromEveryClampedCornerWritesNothing) {
  owned s(flat_patch());
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(s.s, &uc, &vc, box);
  psurface_eval_scope scope(s.s);
  ASSERT_TRUE(scope.ok());
  const double far[3] = {2.0, 1.0, 1e-3};
  double r[9], uv[2] = {0.25, 0.75};
  std::fill(r, r + 9, -7.0);
  EXPECT_EQ(psurface_corner_search(far, s.s, 1e-8, 0, 0, 0, 0, 0, box, r, uv), -1);
  EXPECT_EQ(uv[0], 0.25);
  EXPECT_EQ(uv[1], 0.75);
  for (double x : r) EXPECT_EQ(x, -7.0);
  // 50 tolerances along the edge y = 0 from the corner (4, 0): found on that edge.
  const double near[3] = {4.0 - 5e-7, 0.0, 1e-12};
  ASSERT_EQ(psurface_corner_search(near, s.s, 1e-8, 0, 0, 0, 0, 0, box, r, uv), 0);
  EXPECT_NEAR(r[0], near[0], 1e-8);
  EXPECT_EQ(uv[1], 0.0);
}

TEST(NurbsProjection, PointsNearAPoleSettleOnTheCollapsedSide) {
  // Row 0 collapses to the apex (0, 0, 2) of a pyramid-like cap over a square ring.
  std::vector<double> xyzw;
  const double ring[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) xyzw.insert(xyzw.end(), {0, 0, 2, 1});
  for (int i = 0; i < 4; ++i) xyzw.insert(xyzw.end(), {ring[i][0], ring[i][1], 0, 1});
  for (int i = 0; i < 4; ++i) xyzw.insert(xyzw.end(), {2 * ring[i][0], 2 * ring[i][1], -1, 1});
  owned s(oracle::make_psurface('n', 3, 2, 4, 3, xyzw, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                                nullptr, 0));
  int uc, vc, box4[1];
  (void)box4;
  double box[4];
  psurface_degenerate_ends(s.s, &uc, &vc, box);
  ASSERT_EQ(vc & 1, 1);
  // Within fifty tolerances of the pole: accepted there, v = vmin.
  const double P[3] = {1e-7, 2e-7, 2.0 + 1e-7};
  double r[9], uv[2] = {0, 0};
  ASSERT_EQ(project_point_psurface(P, s.s, 1e-8, 0, 1, r, uv), 0);
  EXPECT_EQ(uv[1], 0.0);
  EXPECT_LT(dist(r, P), 1e-6);
  // Beyond the apex: the foot is the apex itself.
  const double Q[3] = {0, 0, 2.5};
  ASSERT_EQ(project_point_psurface(Q, s.s, 1e-8, 0, 1, r, uv), 0);
  EXPECT_NEAR(uv[1], 0.0, 1e-9);
  const double apex[3] = {0, 0, 2};
  EXPECT_LT(dist(r, apex), 1e-6);
}

TEST(NurbsProjection, ClosedDirectionWrapsStartAndSteps) {
  owned s(closed_tube());
  int uc = 0, vc = 0;
  double box[4];
  psurface_closed(s.s, &uc, &vc, box);
  ASSERT_EQ(uc, 1);
  const double period = box[2] - box[0];
  struct row {
    double u0, start;
  } cases[] = {
      {0.5, 0.5 + period},  // start a period above the box is brought back
      {3.95, 0.05},         // foot just before the seam, start just after it
      {0.05, 3.95},
  };
  for (const row& c : cases) {
    double P[3];
    occt_point(*s.s, c.u0, 1.2, P);
    for (int k = 0; k < 2; ++k) P[k] *= 1.1;  // off the surface, outside the tube
    double r[9], uv[2] = {c.start, 1.2};
    ASSERT_EQ(project_point_psurface(P, s.s, 1e-9, 1, 1, r, uv), 0) << c.u0;
    EXPECT_NEAR(std::remainder(uv[0] - c.u0, period), 0.0, 1e-6) << c.u0;
    EXPECT_NEAR(dist(r, P), 0.2, 1e-7) << c.u0;  // radius 2 scaled by 1.1
  }
}

TEST(NurbsProjection, UniformKindsProjectOnTheirImpliedKnots) {
  std::mt19937 rng(3);
  for (char kind : {'s', 'z'}) {
    const int n = kind == 'z' ? 4 : 6;
    std::vector<double> xyzw;
    std::uniform_real_distribution<double> z(-0.3, 0.3);
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) xyzw.insert(xyzw.end(), {double(c), double(r), z(rng), 1});
    owned s(oracle::make_psurface(kind, 3, 3, n, n, xyzw, {}, {}, nullptr, 0));
    const double umax = n - 3;
    for (double f : {0.2, 0.5, 0.9}) {
      double P[3];
      occt_point(*s.s, f * umax, (1 - f) * umax, P);
      double r[9], uv[2] = {0, 0};
      ASSERT_EQ(project_point_psurface(P, s.s, 1e-9, 0, 1, r, uv), 0) << kind;
      EXPECT_NEAR(uv[0], f * umax, 1e-6) << kind;
      EXPECT_NEAR(uv[1], (1 - f) * umax, 1e-6) << kind;
    }
  }
}

TEST(NurbsProjection, RefusesNestingAndUnsupportedKinds) {
  testlog::captured_log log;
  owned a(flat_patch()), b(flat_patch());
  const double P[3] = {1, 1, 1};
  double r[9], uv[2] = {0, 0};
  ASSERT_EQ(psurface_eval_begin(a.s), 0);
  EXPECT_EQ(project_point_psurface(P, b.s, 1e-8, 0, 1, r, uv), -1);
  EXPECT_NE(log.text().find("Nested NURBS projection refused"), std::string::npos);
  // The outer holder's state is intact.
  EXPECT_EQ(psurface_eval.surf, a.s);
  psurface_eval_end();
  ASSERT_EQ(project_point_psurface(P, b.s, 1e-8, 0, 1, r, uv), 0);
  EXPECT_NEAR(uv[0], 0.25, 1e-9);
  EXPECT_NEAR(uv[1], 0.5, 1e-9);
  EXPECT_EQ(psurface_eval.surf, nullptr);  // released on return

  a.s->kind = 'x';
  EXPECT_EQ(project_point_psurface(P, a.s, 1e-8, 0, 1, r, uv), -1);
  EXPECT_NE(log.text().find("  Unsupported surface"), std::string::npos);
  EXPECT_EQ(psurface_eval.surf, nullptr);
  a.s->kind = 'n';
}

// The step solves r = du Su + dv Sv + normal part in the tangent plane, from the dot
// products where the derivatives' angle is wide and through the unit vectors below a sine
// of 0.03, down to 2e-7; under 1e-7 it takes half steps along each. A skewed pair (one
// derivative 100 times the other) holds the short one's step to a tenth of the long one's.
TEST(NurbsProjection, NewtonStepSolvesInTheTangentPlaneUntilTheDerivativesMeet) {
  struct row {
    double sine, lu, a, b, du, dv;  // du, dv: 0 for the solve's own a, b
  };
  const row rows[] = {{1.0, 2, 0.3, -0.2, 0, 0},   {0.5, 2, 0.3, -0.2, 0, 0},
                      {0.04, 2, 0.3, -0.2, 0, 0},  {0.025, 2, 0.3, -0.2, 0, 0},
                      {1e-3, 2, 0.3, -0.2, 0, 0},  {2e-7, 2, 0.3, -0.2, 0, 0},
                      {5e-8, 2, 0.3, -0.2, 0, 0},  {1.0, 100, 0.01, 0.1, 0.01, 0.001},
                      {0.5, 100, 0.01, 0.1, 0.01, 0.001}};
  const double h = 0.7;
  for (const row& t : rows) {
    const double cosine = std::sqrt(1 - t.sine * t.sine);
    const double sd[9] = {1, 2, 3, t.lu, 0, 0, cosine, t.sine, 0};
    double P[3];
    for (int k = 0; k < 3; ++k) P[k] = sd[k] + t.a * sd[3 + k] + t.b * sd[6 + k];
    P[2] += h;
    double du = 0, dv = 0, step = 0;
    int flag = -1;
    ASSERT_EQ(newton_step_point_surface(P, sd, &du, &dv, &step, &flag), 0) << t.sine;
    EXPECT_EQ(flag, 0) << t.sine;
    if (t.du != 0) {
      EXPECT_NEAR(du, t.du, 1e-12) << t.sine;
      EXPECT_NEAR(dv, t.dv, 1e-12) << t.sine;
      EXPECT_NEAR(step, std::hypot(t.a * t.lu, t.b), 1e-12) << t.sine;
    } else if (t.sine > 1e-7) {
      EXPECT_NEAR(du, t.a, 1e-6 * std::fabs(t.a)) << t.sine;
      EXPECT_NEAR(dv, t.b, 1e-6 * std::fabs(t.b)) << t.sine;
      EXPECT_NEAR(step, std::hypot(t.lu * t.a, t.b), 1e-6) << t.sine;
    } else {
      const double ru = 0.5 * (t.lu * t.a + t.b * cosine), rv = 0.5 * (t.lu * t.a * cosine + t.b);
      EXPECT_NEAR(du, ru / t.lu, 1e-12) << t.sine;
      EXPECT_NEAR(dv, rv, 1e-12) << t.sine;
      EXPECT_NEAR(step, std::fabs(ru) + std::fabs(rv), 1e-12) << t.sine;
    }
  }
}

TEST(NurbsStart, NetStartOfAFlatPatchAndBeyondItsEdge) {
  owned s(flat_patch());
  psurface_eval_scope scope(s.s);
  ASSERT_TRUE(scope.ok());
  struct row {
    double P[3], u, v;
  } cases[] = {
      {{1.0, 0.5, 0.7}, 0.25, 0.25},  // above the interior: exact bilinear weights
      {{3.0, 3.0, 0.0}, 0.75, 1.0},   // beyond the last row: on that edge
      {{-1.0, 1.0, 0.0}, 0.0, 0.5},   // beyond the first column
  };
  for (const row& c : cases) {
    double u = -1, v = -1;
    ASSERT_EQ(psurface_net_start(c.P, s.s, &u, &v), 0);
    EXPECT_NEAR(u, c.u, 1e-12);
    EXPECT_NEAR(v, c.v, 1e-12);
  }
}

TEST(NurbsStart, IsoCacheIsBuiltOnceAndDensifiesSingleSpans) {
  std::mt19937 rng(2);
  // One span of degree 4 in u: three iso parameters; v with four distinct knots densified.
  std::vector<double> xyzw;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) xyzw.insert(xyzw.end(), {double(c), double(r), 0.1 * (c % 2), 1});
  owned s(oracle::make_psurface('n', 4, 2, 5, 5, xyzw, {0, 0, 0, 0, 1, 1, 1, 1},
                                {0, 0, 1, 2, 3, 3}, nullptr, 0));
  ASSERT_EQ(build_psurface_iso_cache(s.s), 0);
  ASSERT_EQ(s.s->cache->nu_iso, 3);
  EXPECT_NEAR(s.s->cache->u_iso_params[0], 0.001, 1e-15);
  EXPECT_NEAR(s.s->cache->u_iso_params[1], 0.5, 1e-15);
  EXPECT_EQ(s.s->cache->nv_iso, 7);
  const gco::psurface_iso_cache* first = s.s->cache;
  double P[3];
  occt_point(*s.s, 0.3, 1.7, P);
  double u, v, d;
  ASSERT_EQ(psurface_projection_start(P, s.s, &u, &v, &d), 0);
  EXPECT_EQ(s.s->cache, first);
  EXPECT_LT(d, 0.5);
}

// The restart's fixed iso-curves are kept from one restart to the next on the same surface:
// a second restart gives the first's answers bit for bit, and a surface changed in place
// gets the answers of a fresh record of its new values (its curves are made anew).
TEST(NurbsProjection, KeptRestartCurvesFollowTheRecord) {
  std::mt19937 rng(71);
  owned a(oracle::random_nurbs_psurface(rng, 3, 3, 8, 7, false, false));
  owned other(oracle::random_nurbs_psurface(rng, 2, 3, 6, 6, true, false));
  std::uniform_real_distribution<double> uni(-2.0, 2.0);
  std::vector<double> points;
  for (int i = 0; i < 12; ++i) points.insert(points.end(), {uni(rng), uni(rng), uni(rng)});
  auto restarts = [&](gco::psurface* s) {
    std::vector<double> out;
    for (int i = 0; i < 12; ++i) {
      double u = -1, v = -1;
      out.push_back(psurface_iso_restart(&points[3 * i], s, &u, &v));
      out.push_back(u);
      out.push_back(v);
    }
    return out;
  };
  const std::vector<double> first = restarts(a.s);
  EXPECT_EQ(restarts(a.s), first);
  // Moved in place: the same answers as a copy of the moved record met after another surface.
  a.s->rows[3][4 * 2 + 2] += 0.75;
  const std::vector<double> moved = restarts(a.s);
  gco::psurface* src = a.s;
  gco::psurface* copy = copy_psurface(&src);
  ASSERT_NE(copy, nullptr);
  restarts(other.s);
  EXPECT_EQ(restarts(copy), moved);
  EXPECT_NE(moved, first);
  free_psurface_iso_cache(&copy->cache);
  free_psurface(&copy);
}

// Passing over the inversion refinements that the arc bounds rule out gives every projection
// of the full run bit for bit: height fields (polynomial, rational, steep) and a folded net,
// points up to two units off them, where the distance along the iso-curves has several
// minima and the start search refines between them.
TEST(NurbsProjection, ArcBoundsGiveThePlainProjections) {
  const bool before = set_inversion_arc_bounds(true);
  for (int kind = 0; kind < 4; ++kind) {
    std::mt19937 rng(30 + kind);
    owned a(kind == 2 ? oracle::random_nurbs_psurface(rng, 3, 3, 10, 10, false, false)
                      : oracle::height_field_psurface(rng, 3, 3, 10, 10, kind == 3 ? 6.0 : 0.5,
                                                      kind == 1, false));
    double box[4];
    int uc = 0, vc = 0;
    psurface_closed(a.s, &uc, &vc, box);
    const double reach = kind == 2 ? 2.0 : kind == 3 ? 1.0 : 0.2;
    const double iu = kind == 2 ? 0.05 * (box[2] - box[0]) : 0.05,
                 iv = kind == 2 ? 0.05 * (box[3] - box[1]) : 0.1;
    std::uniform_real_distribution<double> fu(box[0] + iu, box[2] - iu),
        fv(box[1] + iv, box[3] - iv), off(-reach, reach);
    std::vector<double> points;
    for (int k = 0; k < 500; ++k) {
      const double uv[2] = {fu(rng), fv(rng)};
      double q[3];
      ASSERT_EQ(eval_psurface_points(a.s, 1, uv, q), 0);
      for (int c = 0; c < 3; ++c) points.push_back(q[c] + off(rng));
    }
    std::vector<double> runs[2];
    for (int pass = 0; pass < 2; ++pass) {
      set_inversion_arc_bounds(pass == 1);
      for (int k = 0; k < 500; ++k) {
        double r[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0}, uv[2] = {0, 0};
        runs[pass].push_back(project_point_psurface(&points[3 * k], a.s, 1e-8, 0, 1, r, uv));
        runs[pass].insert(runs[pass].end(), uv, uv + 2);
        runs[pass].insert(runs[pass].end(), r, r + 9);
      }
    }
    ASSERT_EQ(runs[0].size(), runs[1].size());
    for (std::size_t i = 0; i < runs[0].size(); ++i)
      ASSERT_EQ(std::memcmp(&runs[0][i], &runs[1][i], sizeof(double)), 0)
          << "surface " << kind << " point " << i / 12 << " value " << i % 12;
  }
  set_inversion_arc_bounds(before);
}

// Points at and near the corners, where the search works from the kept corner facts: the
// same bits as a fresh search and a fresh projection, records met in turn, and again after
// the net or the origin of one changed during the scope.
TEST(NurbsProjection, KeptCornerFactsGiveTheFreshBits) {
  std::vector<double> bent, cap, grid;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      bent.insert(bent.end(), {1.0 * c, 1.5 * r, 0.3 * c * c - 0.2 * r * c + 0.1 * r * r, 1.0});
  const double ring[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) cap.insert(cap.end(), {0, 0, 2, 1});
  for (int i = 0; i < 4; ++i) cap.insert(cap.end(), {ring[i][0], ring[i][1], 0, 1});
  for (int i = 0; i < 4; ++i) cap.insert(cap.end(), {2 * ring[i][0], 2 * ring[i][1], -1, 1});
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) grid.insert(grid.end(), {double(c), double(r), 0.1 * (c * r % 3), 1});
  // Clamped at one end of each direction only; every side clamped; a pole; uniform knots.
  owned half(oracle::make_psurface('n', 2, 2, 4, 4, bent, {0, 0, 1, 2, 3}, {0, 1, 2, 3, 3},
                                   nullptr, 0));
  owned flat(flat_patch());
  owned pole(oracle::make_psurface('n', 3, 2, 4, 3, cap, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                                   nullptr, 0));
  owned uni(oracle::make_psurface('s', 3, 3, 5, 5, grid, {}, {}, nullptr, 0));
  gco::psurface* surfaces[4] = {half.s, flat.s, pole.s, uni.s};
  const double tol = 1e-8;
  // Per surface: each corner, then 50 tolerances inwards and 1e-6 off it.
  std::vector<std::vector<double>> points(4);
  for (int i = 0; i < 4; ++i) {
    int uc = 0, vc = 0;
    double box[4];
    psurface_closed(surfaces[i], &uc, &vc, box);
    for (int n = 0; n < 4; ++n) {
      const double u = n >= 2 ? box[2] : box[0], v = (n & 1) ? box[3] : box[1];
      double S[3];
      occt_point(*surfaces[i], u, v, S);
      points[i].insert(points[i].end(), {S[0], S[1], S[2]});
      occt_point(*surfaces[i], u + (n >= 2 ? -1 : 1) * 5e-7 * (box[2] - box[0]), v, S);
      points[i].insert(points[i].end(), {S[0], S[1], S[2] + 1e-6});
    }
  }
  struct out {
    int rc;
    double r[9], uv[2];
  };
  auto project = [&](int i, int k) {
    out o{};
    o.uv[0] = 0.3;
    o.uv[1] = 0.6;
    o.rc = project_point_psurface(&points[i][3 * k], surfaces[i], tol, k % 3 == 2 ? 1 : 0, 1,
                                  o.r, o.uv);
    return o;
  };
  auto same = [](const out& a, const out& b) {
    return a.rc == b.rc && std::memcmp(a.r, b.r, sizeof a.r) == 0 &&
           std::memcmp(a.uv, b.uv, sizeof a.uv) == 0;
  };
  out fresh[4][8];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 8; ++k) fresh[i][k] = project(i, k);
  // The search alone, with facts made for the record and box against none.
  for (int i = 0; i < 4; ++i) {
    int uc = 0, vc = 0, ucode = 0, vcode = 0;
    double box[4], ebox[4];
    psurface_closed(surfaces[i], &uc, &vc, box);
    psurface_degenerate_ends(surfaces[i], &ucode, &vcode, ebox);
    psurface_eval_scope scope(surfaces[i]);
    ASSERT_TRUE(scope.ok());
    corner_facts facts;
    psurface_corner_facts(surfaces[i], box, &facts);
    for (int k = 0; k < 8; ++k) {
      out a{}, b{};
      a.uv[0] = b.uv[0] = 0.3;
      a.uv[1] = b.uv[1] = 0.6;
      const double* P = &points[i][3 * k];
      a.rc = psurface_corner_search(P, surfaces[i], tol, ucode, vcode, uc, vc, 0, box, a.r, a.uv);
      b.rc = psurface_corner_search(P, surfaces[i], tol, ucode, vcode, uc, vc, 0, box, b.r, b.uv,
                                    &facts);
      EXPECT_TRUE(same(a, b)) << "surface " << i << " point " << k;
    }
  }
  {
    const psurface_setup_scope scope;
    for (int k = 0; k < 8; ++k)
      for (int i : {0, 1, 1, 2, 3, 0, 2}) EXPECT_TRUE(same(project(i, k), fresh[i][k])) << i << " " << k;
  }
  // Another net (lifted at its corners, or bent further) and another origin, each set in
  // the middle of a scope after the record was met as it was: the flat patch's corners are
  // control points, the half-clamped one's are evaluated (and kept).
  std::vector<double> lifted = {0, 0, 0.5, 1, 4, 0, -0.5, 1, 0, 2, 0.25, 1, 4, 2, 0, 1};
  std::vector<double> rebent = bent;
  for (std::size_t k = 2; k < rebent.size(); k += 4) rebent[k] += 0.05 * (double)(k % 7);
  double* lifted_rows[2] = {lifted.data(), lifted.data() + 8};
  double* rebent_rows[4] = {rebent.data(), rebent.data() + 16, rebent.data() + 32,
                            rebent.data() + 48};
  const double moved[3] = {0.5, -0.25, 1e-3};
  for (int i : {1, 0}) {
    gco::psurface* f = surfaces[i];
    double** rows_was = f->rows;
    double** rows_new = i == 1 ? lifted_rows : rebent_rows;
    for (int change = 0; change < 2; ++change) {
      auto apply = [&](bool on) {
        if (change == 0) f->rows = on ? rows_new : rows_was;
        else for (int k = 0; k < 3; ++k) f->origin[k] = on ? moved[k] : 0.0;
      };
      out changed[8];
      apply(true);
      for (int k = 0; k < 8; ++k) changed[k] = project(i, k);
      apply(false);
      const psurface_setup_scope scope;
      for (int k = 0; k < 8; ++k) {
        EXPECT_TRUE(same(project(i, k), fresh[i][k])) << i << " " << change << " " << k;
        apply(true);
        EXPECT_TRUE(same(project(i, k), changed[k])) << i << " " << change << " " << k;
        apply(false);
      }
    }
  }
}

TEST(NurbsProjection, KeptSetupGivesTheFreshBitsAcrossRecords) {
  std::vector<double> cap;
  const double ring[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  for (int i = 0; i < 4; ++i) cap.insert(cap.end(), {0, 0, 2, 1});
  for (int i = 0; i < 4; ++i) cap.insert(cap.end(), {ring[i][0], ring[i][1], 0, 1});
  for (int i = 0; i < 4; ++i) cap.insert(cap.end(), {2 * ring[i][0], 2 * ring[i][1], -1, 1});
  std::vector<double> grid;
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) grid.insert(grid.end(), {double(c), double(r), 0.1 * (c * r % 3), 1});
  owned tube(closed_tube()), flat(flat_patch());
  owned pole(oracle::make_psurface('n', 3, 2, 4, 3, cap, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1},
                                   nullptr, 0));
  owned uni(oracle::make_psurface('s', 3, 3, 5, 5, grid, {}, {}, nullptr, 0));
  gco::psurface* surfaces[4] = {tube.s, flat.s, pole.s, uni.s};
  const double points[3][3] = {{1.9, 0.4, 1.2}, {0.3, 0.2, 2.1}, {-1.5, 1.1, -0.4}};
  struct out {
    int rc;
    double r[9], uv[2];
    int16_t uclosed, vclosed, closure_cache;
  };
  auto project = [&](gco::psurface* s, int k) {
    out o{};
    o.uv[0] = 0.3;
    o.uv[1] = 0.6;
    o.rc = project_point_psurface(points[k], s, 1e-9, k == 2 ? 1 : 0, 1, o.r, o.uv);
    o.uclosed = s->uclosed;
    o.vclosed = s->vclosed;
    o.closure_cache = s->closure_cache;
    return o;
  };
  auto same = [](const out& a, const out& b) {
    return a.rc == b.rc && std::memcmp(a.r, b.r, sizeof a.r) == 0 &&
           std::memcmp(a.uv, b.uv, sizeof a.uv) == 0 && a.uclosed == b.uclosed &&
           a.vclosed == b.vclosed && a.closure_cache == b.closure_cache;
  };
  // Fresh: each record's words reset and each projection with nothing kept.
  auto reset = [&]() {
    for (gco::psurface* s : surfaces) s->closure_cache = 0;
  };
  out fresh[4][3];
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) {
      reset();
      fresh[i][k] = project(surfaces[i], k);
    }
  // One scope, the records in turn, each met again after another; the codes reset halfway.
  reset();
  {
    const psurface_setup_scope scope;
    const psurface_setup_scope inner;  // nested: the outer one still keeps
    for (int pass = 0; pass < 2; ++pass) {
      for (int k = 0; k < 3; ++k)
        for (int i : {0, 0, 1, 2, 2, 3, 0, 3}) {
          const out o = project(surfaces[i], k);
          EXPECT_TRUE(same(o, fresh[i][k])) << "pass " << pass << " surface " << i << " point " << k;
        }
      reset();
    }
  }
  // A record changed during a scope (other v knots, the same count) is set up again.
  std::vector<double> v2 = {0, 6};
  double* v_was = tube.s->vknots;
  out changed[3];
  tube.s->vknots = v2.data();
  for (int k = 0; k < 3; ++k) changed[k] = project(tube.s, k);
  tube.s->vknots = v_was;
  {
    const psurface_setup_scope scope;
    for (int k = 0; k < 3; ++k) {
      EXPECT_TRUE(same(project(tube.s, k), fresh[0][k])) << k;
      tube.s->vknots = v2.data();
      EXPECT_TRUE(same(project(tube.s, k), changed[k])) << k;
      tube.s->vknots = v_was;
    }
  }
}
