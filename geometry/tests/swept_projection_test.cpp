// Projection onto surfaces of revolution, tabulated cylinders and ruled surfaces, checked
// against closed forms, the surfaces' own evaluation and Open CASCADE.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/swept_projection.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {
constexpr double kPi = 3.141592653589793;
const double O[3] = {0, 0, 0}, Zt[3] = {0, 0, 1}, Xa[3] = {1, 0, 0}, Za[3] = {0, 0, 1};
double dist(const double* a, const double* b) { return surftest::distance(a, b); }

double period_diff(double a, double b) { return std::remainder(a - b, 2 * kPi); }
}  // namespace

TEST(SrevProjection, TorusPatchAgainstTheClosedFormAcrossTheSeam) {
  // A quarter arc of radius 1 about (3, 0, 0) in the xz plane, turned a full circle about z:
  // a torus patch, the distance to it |hypot(rho - 3, z) - 1| where the arc is nearest.
  surftest::surface_block sb;
  const double c[3] = {3, 0, 0};
  const int id = surftest::add_srevolution(
      sb, 0, 2 * kPi, O, Zt, surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, Xa, Za, 0.2, 1.4)));
  auto* rec = static_cast<gco::srevolution*>(sb.record(id));
  std::mt19937 rng(8);
  std::uniform_real_distribution<double> fa(0.3, 1.3), fv(0, 2 * kPi), fh(-0.5, 0.5);
  for (int i = 0; i < 40; ++i) {
    const double a = fa(rng), v = i < 4 ? (i % 2 ? 1e-3 : 2 * kPi - 1e-3) : fv(rng), h = fh(rng);
    const double rho = 3 + (1 + h) * std::cos(a), z = (1 + h) * std::sin(a);
    const double P[3] = {rho * std::cos(v), rho * std::sin(v), z};
    double r[9], uv[2] = {0, 0};
    ASSERT_EQ(project_point_srev(P, rec, 1e-9, 0, 1, r, uv), 0) << i;
    EXPECT_NEAR(dist(r, P), std::fabs(h), 1e-8) << i;
    EXPECT_NEAR(uv[0], a, 1e-7) << i;
    EXPECT_NEAR(period_diff(uv[1], v), 0, 1e-7) << i;
    EXPECT_GE(uv[1], 0);
    EXPECT_LE(uv[1], 2 * kPi);
    double e[9];
    ASSERT_EQ(eval_srev_points_derivs(rec, 1, uv, e), 0);
    for (int k = 0; k < 9; ++k) EXPECT_NEAR(r[k], e[k], 1e-9);
  }
  const gco::srev_circle_cache* cache = rec->cache;
  ASSERT_NE(cache, nullptr);
  const double P[3] = {4, 0.1, 0.2};
  double r[9], uv[2];
  ASSERT_EQ(project_point_srev(P, rec, 1e-9, 0, 1, r, uv), 0);
  EXPECT_EQ(rec->cache, cache);  // built once, reused
}

TEST(SrevProjection, PcurveGeneratorOffSurfaceMatchesOcct) {
  surftest::surface_block sb;
  gco::pcurve* g = surftest::nurbs(3, {2, 0, 0, 1, 3, 0, 1, 1, 2.5, 0, 2, 1, 3, 0, 3, 1, 2, 0, 4, 1},
                                   {0, 0, 0, 0.5, 1, 1, 1}, 0);
  const int id = surftest::add_srevolution(sb, 0, 2 * kPi, O, Zt, surftest::gen(GCO_PCURVE, g));
  auto* rec = static_cast<gco::srevolution*>(sb.record(id));
  Handle(Geom_Surface) occ = oracle::to_occt_revolution(*rec);
  ASSERT_FALSE(occ.IsNull());
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> fr(1.0, 4.0), fz(0.3, 3.7), fv(0, 2 * kPi);
  for (int i = 0; i < 30; ++i) {
    const double rho = fr(rng), v = fv(rng);
    const double P[3] = {rho * std::cos(v), rho * std::sin(v), fz(rng)};
    double r[9], uv[2] = {0, 0};
    ASSERT_EQ(project_point_to_surface(P, &sb.b, id, 1e-9, 0, 1, r, uv), 0) << i;
    double od, ou, ov;
    ASSERT_TRUE(oracle::occt_nearest(occ, P, &od, &ou, &ov));
    EXPECT_LE(dist(r, P), od + 1e-7) << i;
  }
}

TEST(SrevProjection, PolesDiscsAndCones) {
  surftest::surface_block sb;
  // Sphere of radius 2 from a half circle meeting the axis at both ends.
  const int sphere = surftest::add_srevolution(
      sb, 0, 2 * kPi, O, Zt,
      surftest::gen(GCO_CONIC, surftest::arc(O, 2.0, Xa, Za, -kPi / 2, kPi / 2)));
  // Disc: a straight generator perpendicular to the axis, touching it.
  const double d1[3] = {2, 0, 0};
  const int disc = surftest::add_srevolution(sb, 0, 2 * kPi, O, Zt,
                                             surftest::gen(GCO_STRING, surftest::line(O, d1)));
  // Cone: a straight generator at 45 degrees from the apex.
  const double c1[3] = {1, 0, 1};
  const int cone = surftest::add_srevolution(sb, 0, 2 * kPi, O, Zt,
                                             surftest::gen(GCO_STRING, surftest::line(O, c1)));
  struct row {
    const char* what;
    int id;
    double P[3];
    double foot[3];
  } cases[] = {
      {"above the sphere's pole", sphere, {0, 0, 3}, {0, 0, 2}},
      {"below the sphere's pole", sphere, {0, 0, -2.5}, {0, 0, -2}},
      {"sphere side", sphere, {3, 4, 0}, {1.2, 1.6, 0}},
      {"disc, behind the centre", disc, {-1, 0.5, 0.5}, {-1, 0.5, 0}},
      {"disc, on it", disc, {0.3, -1.2, 0}, {0.3, -1.2, 0}},
      {"cone", cone, {2, 0, 0}, {1, 0, 1}},
      // Foot on the point's meridian at t = (rho + z) / 2 along (1, 0, 1).
      {"cone, other side", cone, {-0.5, -0.5, 2},
       {-0.5 * (std::sqrt(0.5) + 2) * std::sqrt(0.5), -0.5 * (std::sqrt(0.5) + 2) * std::sqrt(0.5),
        0.5 * (std::sqrt(0.5) + 2)}},
  };
  for (const row& c : cases) {
    for (int start_given = 0; start_given < 2; ++start_given) {
      double r[9], uv[2] = {0.5, 0.5};
      auto* rec = static_cast<gco::srevolution*>(sb.record(c.id));
      ASSERT_EQ(project_point_srev(c.P, rec, 1e-9, start_given, 1, r, uv), 0) << c.what;
      EXPECT_LT(dist(r, c.foot), 1e-6) << c.what << " start " << start_given;
    }
  }
}

TEST(SrevProjection, OpenAngleRangeWindowsTheResult) {
  // Half a revolution, 0..pi: a point at angle -2.8 (behind) comes back in the window
  // (0 + pi/2) +- pi, as the angle 2 pi - 2.8 itself is outside the range.
  surftest::surface_block sb;
  const double c[3] = {3, 0, 0};
  const int id = surftest::add_srevolution(
      sb, 0, kPi, O, Zt, surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, Xa, Za, 0.2, 1.4)));
  auto* rec = static_cast<gco::srevolution*>(sb.record(id));
  const double a = 0.7, v = 2.0;
  const double rho = 3 + std::cos(a);
  const double P[3] = {rho * std::cos(v), rho * std::sin(v), std::sin(a)};
  double r[9], uv[2] = {a, v + 2 * kPi};
  ASSERT_EQ(project_point_srev(P, rec, 1e-9, 1, 0, r, uv), 0);
  EXPECT_NEAR(uv[1], v, 1e-7);
  EXPECT_LT(dist(r, P), 1e-8);
  // A full revolution with the closure flag: a result a turn above the range comes back.
  const int full = surftest::add_srevolution(
      sb, 0, 2 * kPi, O, Zt, surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, Xa, Za, 0.2, 1.4)));
  auto* frec = static_cast<gco::srevolution*>(sb.record(full));
  const double w = 0.1, Q[3] = {rho * std::cos(w), rho * std::sin(w), std::sin(a)};
  double uv2[2] = {a, 2 * kPi + w};
  ASSERT_EQ(project_point_srev(Q, frec, 1e-9, 1, 1, r, uv2), 0);
  EXPECT_NEAR(uv2[1], w, 1e-7);
  EXPECT_LT(dist(r, Q), 1e-8);
}

TEST(TcylProjection, StripsKnotCreasesAndClosedCircles) {
  surftest::surface_block sb;
  const double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 3}, s1[3] = {2, 0, 0};
  const int strip = surftest::add_tcylinder(sb, 0, 3, d0, d1,
                                            surftest::gen(GCO_STRING, surftest::line(O, s1)));
  // Roof profile in the xy plane with a tangent break at u = 1 (degree 2, double knot).
  gco::pcurve* roof = surftest::nurbs(2, {0, 0, 0, 1, 1, 1, 0, 1, 2, 2, 0, 1, 3, 1, 0, 1, 4, 0, 0, 1},
                                      {0, 0, 1, 1, 2, 2}, 0);
  const int crease = surftest::add_tcylinder(sb, 0, 3, d0, d1, surftest::gen(GCO_PCURVE, roof));
  const double cz[3] = {0, 0, 0}, ya[3] = {0, 1, 0};
  const int tube = surftest::add_tcylinder(
      sb, 0, 3, d0, d1, surftest::gen(GCO_CONIC, surftest::arc(cz, 2.0, Xa, ya, 0, 2 * kPi)));
  double r[9], uv[2];
  // Over the strip: the foot is straight below, found from the exact start.
  const double P[3] = {1.5, 0.7, 2.0};
  ASSERT_EQ(project_point_tcyl(P, static_cast<gco::tcylinder*>(sb.record(strip)), 1e-9, 0, 1, r, uv), 0);
  const double foot[3] = {1.5, 0, 2.0};
  EXPECT_LT(dist(r, foot), 1e-12);
  EXPECT_NEAR(uv[0], 0.75, 1e-12);
  EXPECT_NEAR(uv[1], 2.0, 1e-12);
  // Above the ridge (2, 2): the foot is the ridge line, u on the knot.
  for (double x : {1.95, 2.0, 2.05}) {
    const double Q[3] = {x, 3.0, 1.0};
    ASSERT_EQ(project_point_tcyl(Q, static_cast<gco::tcylinder*>(sb.record(crease)), 1e-9, 0, 1, r, uv), 0) << x;
    EXPECT_NEAR(uv[0], 1.0, 1e-9) << x;
    const double ridge[3] = {2, 2, 1};
    EXPECT_LT(dist(r, ridge), 1e-8) << x;
  }
  // Full circle with the closure flag: across the seam from a start on its other side.
  const double T[3] = {2.5 * std::cos(-0.05), 2.5 * std::sin(-0.05), 1.0};
  uv[0] = 0.05;
  uv[1] = 1.0;
  ASSERT_EQ(project_point_tcyl(T, static_cast<gco::tcylinder*>(sb.record(tube)), 1e-9, 1, 1, r, uv), 0);
  EXPECT_NEAR(period_diff(uv[0], -0.05), 0, 1e-8);
  EXPECT_NEAR(dist(r, T), 0.5, 1e-9);
}

// A unit-square prism whose generator is a string of three sections (the faces y = 0; x = 1
// and y = 1; x = 0), the directrix 2 long over v 0..4: every point finds its nearest face,
// in whichever section, at the closed-form distance; a corner takes the corner's ruling. A
// one-section string keeps the extensions of its end segments.
TEST(TcylProjection, StringGeneratorOfSeveralSections) {
  surftest::surface_block sb;
  gco::string* s = surftest::polyline({0, 0, 0, 1, 0, 0});
  const double b[9] = {1, 0, 0, 1, 1, 0, 0, 1, 0}, c[6] = {0, 1, 0, 0, 0, 0};
  modify_string(&s, 1, 3, b);
  modify_string(&s, 1, 2, c);
  const double d0[3] = {0, 0, 0}, d1[3] = {0, 0, 2};
  const int prism = surftest::add_tcylinder(sb, 0, 4, d0, d1, surftest::gen(GCO_STRING, s));
  struct row {
    double P[3], foot[3], u;
  };
  const row rows[] = {
      {{0.5, -0.2, 0.3}, {0.5, 0, 0.3}, 0.5},         // y = 0, the first section
      {{1 + 1e-6, 0.5, 1.0}, {1, 0.5, 1.0}, 1.5},     // x = 1, 1e-6 outside
      {{1.3, 0.4, 0.5}, {1, 0.4, 0.5}, 1.4},          // x = 1 from farther out
      {{0.9, 0.5, 0.7}, {1, 0.5, 0.7}, 1.5},          // x = 1 from inside
      {{0.4, 1.25, 0.2}, {0.4, 1, 0.2}, 2.6},         // y = 1, second segment of its section
      {{-0.1, 0.3, 1.5}, {0, 0.3, 1.5}, 3.7},         // x = 0, the third section
      {{1.5, -0.5, 0.0}, {1, 0, 0.0}, 1.0},           // beyond the corner (1, 0)
      {{-0.3, 1.4, 1.2}, {0, 1, 1.2}, 3.0},           // beyond the corner (0, 1)
  };
  auto* t = static_cast<gco::tcylinder*>(sb.record(prism));
  for (const row& w : rows) {
    SCOPED_TRACE(::testing::Message() << w.P[0] << " " << w.P[1] << " " << w.P[2]);
    double r[9], uv[2] = {0, 0};
    ASSERT_EQ(project_point_tcyl(w.P, t, 1e-9, 0, 1, r, uv), 0);
    EXPECT_LT(dist(r, w.foot), 1e-12);
    EXPECT_NEAR(dist(r, w.P), dist(w.foot, w.P), 1e-12);
    EXPECT_NEAR(uv[0], w.u, 1e-12);
    EXPECT_NEAR(uv[1], 2 * w.P[2], 1e-12);
    EXPECT_NEAR(r[8], 0.5, 1e-15);  // dS/dv: the directrix over the v range
  }
  // On the first section the parameters evaluate back onto the foot.
  double r[9], uv[2] = {0, 0}, S[3];
  ASSERT_EQ(project_point_tcyl(rows[0].P, t, 1e-9, 0, 1, r, uv), 0);
  ASSERT_EQ(eval_surface_points(&sb.b, prism, 1, uv, S), 0);
  EXPECT_LT(dist(S, rows[0].foot), 1e-12);

  // One section of two segments: the first extends before its start, the last beyond its end.
  const int ell = surftest::add_tcylinder(
      sb, 0, 4, d0, d1, surftest::gen(GCO_STRING, surftest::polyline({0, 0, 0, 1, 0, 0, 1, 1, 0})));
  auto* te = static_cast<gco::tcylinder*>(sb.record(ell));
  const row ends[] = {{{-0.5, 0.1, 1.0}, {-0.5, 0, 1.0}, -0.5}, {{1.2, 1.5, 0.5}, {1, 1.5, 0.5}, 2.5}};
  for (const row& w : ends) {
    ASSERT_EQ(project_point_tcyl(w.P, te, 1e-9, 0, 1, r, uv), 0);
    EXPECT_LT(dist(r, w.foot), 1e-12);
    EXPECT_NEAR(uv[0], w.u, 1e-12);
    ASSERT_EQ(eval_surface_points(&sb.b, ell, 1, uv, S), 0);
    EXPECT_LT(dist(S, w.foot), 1e-12);
  }
}

TEST(RsurfaceProjection, RulingsCornersAndRoundTrips) {
  surftest::surface_block sb;
  const double a0[3] = {0, 0, 0}, a1[3] = {2, 0, 0}, b0[3] = {0, 1, 1}, b1[3] = {2, 1, 1};
  const int flat = surftest::add_rsurface(sb, 1, surftest::gen(GCO_STRING, surftest::line(a0, a1)),
                                          surftest::gen(GCO_STRING, surftest::line(b1, b0)));
  auto* rec = static_cast<gco::rsurface*>(sb.record(flat));
  double r[9], uv[2];
  // jdir 1 and the point at curve 1's start: u = 1, v = 0.
  ASSERT_EQ(project_point_rsurface(a0, rec, 1e-9, 0, 1, r, uv), 0);
  EXPECT_NEAR(uv[0], 1.0, 1e-9);
  EXPECT_NEAR(uv[1], 0.0, 1e-9);
  // On a sampled ruling (u = 0.3): the start is the answer.
  double e[3];
  const double q[2] = {0.3, 0.4};
  ASSERT_EQ(eval_rsurface_points(rec, 1, q, e), 0);
  ASSERT_EQ(project_point_rsurface(e, rec, 1e-9, 0, 1, r, uv), 0);
  EXPECT_NEAR(uv[0], 0.3, 1e-12);
  EXPECT_NEAR(uv[1], 0.4, 1e-12);
  // A twisted surface between two arcs: points on it come back.
  const double c1[3] = {0, 0, 0}, c2[3] = {0.5, 0, 2}, y[3] = {0, 1, 0};
  const int twisted = surftest::add_rsurface(
      sb, 0, surftest::gen(GCO_CONIC, surftest::arc(c1, 1.0, Xa, y, 0, 2.0)),
      surftest::gen(GCO_CONIC, surftest::arc(c2, 2.0, y, Xa, 0.5, 2.5)));
  auto* tw = static_cast<gco::rsurface*>(sb.record(twisted));
  for (double u : {0.15, 0.5, 0.85})
    for (double v : {0.2, 0.5, 0.9}) {
      const double p[2] = {u, v};
      double P[3];
      ASSERT_EQ(eval_rsurface_points(tw, 1, p, P), 0);
      ASSERT_EQ(project_point_to_surface(P, &sb.b, twisted, 1e-9, 0, 1, r, uv), 0);
      EXPECT_LT(dist(r, P), 1e-7) << u << " " << v;
      EXPECT_NEAR(uv[0], u, 1e-6);
      EXPECT_NEAR(uv[1], v, 1e-6);
    }
}
