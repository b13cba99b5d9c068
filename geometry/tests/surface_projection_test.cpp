// Projection dispatcher, closed forms of the analytic surfaces and the iso-curve fallback,
// checked against the surfaces' own evaluation and Open CASCADE.
#include <gtest/gtest.h>

#include <GeomAPI_ProjectPointOnCurve.hxx>

#include <cmath>
#include <random>

#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "support/occt_oracle_projection.h"
#include "support/occt_oracle_surfaces.h"
#include "support/surface_fixtures.h"

namespace {
constexpr double kPi = 3.141592653589793;
// Lies off the origin, so a projection that leaves out the centre gives a wrong foot.
const double C0[3] = {1.0, -2.0, 0.5};
// A tilted frame: X and Z unit and perpendicular.
const double X0[3] = {0.6, 0.8, 0.0};
const double Z0[3] = {0.0, 0.0, 1.0};

// Reads points from the front of longer arrays too: the nine-value results below start with the
// foot point.
double dist(const double* a, const double* b) { return surftest::distance(a, b); }
}  // namespace

// Each foot is checked three ways: against the surface's own evaluation at the returned uv,
// against the distance Open CASCADE finds, and by projecting it again.
TEST(AnalyticProjection, AgreesWithEvaluationAndOcctOnAndOffTheSurface) {
  surftest::surface_block sb;
  const int ids[] = {surftest::add_cylinder(sb, 2.0, C0, X0, Z0),
                     surftest::add_cone(sb, 1.5, 0.4, C0, X0, Z0),
                     surftest::add_sphere(sb, 3.0, C0, X0, Z0),
                     surftest::add_torus(sb, 4.0, 1.0, C0, X0, Z0)};
  Handle(Geom_Surface) occ[] = {
      oracle::to_occt_cylinder(*static_cast<gco::cylinder*>(sb.record(ids[0]))),
      oracle::to_occt_cone(*static_cast<gco::cone*>(sb.record(ids[1]))),
      oracle::to_occt_sphere(*static_cast<gco::sphere*>(sb.record(ids[2]))),
      oracle::to_occt_torus(*static_cast<gco::torus*>(sb.record(ids[3])))};
  std::mt19937 rng(4);
  std::uniform_real_distribution<double> box(-6, 6);
  for (int s = 0; s < 4; ++s)
    for (int i = 0; i < 40; ++i) {
      // Offsets of up to 6 along each axis put points both inside and outside these surfaces; the
      // fixed seed repeats the same points on each run.
      const double P[3] = {C0[0] + box(rng), C0[1] + box(rng), C0[2] + box(rng)};
      double r[9], uv[2] = {0, 0};
      // The 0 after the tolerance says that uv holds no start value; the tests that pass a start
      // give 1 there.
      ASSERT_EQ(project_point_to_surface(P, &sb.b, ids[s], 1e-8, 0, 1, r, uv), 0);
      double e[9];
      ASSERT_EQ(eval_surface_points_derivs(&sb.b, ids[s], 1, uv, e), 0);
      // Compares the point and the derivatives after it, so r and uv have to describe the same
      // place on the surface.
      for (int k = 0; k < 9; ++k) EXPECT_NEAR(r[k], e[k], 1e-9) << "surface " << s;
      // Open CASCADE's cone has both nappes; ours is the nappe of the ruling on the point's
      // side of the axis (u from the apex at -R / sin a on), so compare with that nappe.
      const double apex = -1.5 / std::sin(0.4);
      double od, ou, ov;
      // Open CASCADE's cone takes the angle first and the distance along the ruling second, the
      // reverse of uv here. The limits are therefore 0 to 2 pi, then apex (about -3.85) to 100.
      if (s == 1 && uv[0] >= apex) {
        ASSERT_TRUE(oracle::occt_nearest_in(occ[s], P, 0, 2 * kPi, apex, 100, &od, &ou, &ov));
      } else {
        ASSERT_TRUE(oracle::occt_nearest(occ[s], P, &od, &ou, &ov));
      }
      // A cone foot beyond the apex has no matching distance to compare with, but the evaluation
      // and round trip checks still apply to it.
      if (s != 1 || uv[0] >= apex) {
        EXPECT_NEAR(dist(r, P), od, 1e-8) << "surface " << s << " point " << i;
      }
      // Round trip: the foot projects back onto itself.
      double r2[9], uv2[2];
      ASSERT_EQ(project_point_to_surface(r, &sb.b, ids[s], 1e-8, 0, 1, r2, uv2), 0);
      EXPECT_LT(dist(r2, r), 1e-9);
    }
}

// Covers points where the angle is undefined or sits at its wrap. On an axis or at a centre the
// angle v is expected to be 0.
TEST(AnalyticProjection, AxisCentreAndAngleEdgeCases) {
  const double O[3] = {0, 0, 0}, X[3] = {1, 0, 0}, Z[3] = {0, 0, 1};
  surftest::surface_block sb;
  const int cyl = surftest::add_cylinder(sb, 2.0, O, X, Z);
  const int cone = surftest::add_cone(sb, 1.0, 0.5, O, X, Z);
  const int sph = surftest::add_sphere(sb, 2.0, O, X, Z);
  const int ring = surftest::add_torus(sb, 3.0, 1.0, O, X, Z);
  const int spindle = surftest::add_torus(sb, 1.0, 3.0, O, X, Z);
  // The plane's axes are global y and z, so x is the normal offset: (7, -1e6, 3e5) must give u =
  // -1e6 and v = 3e5, with the 7 dropped.
  const double Uo[3] = {0, 1, 0}, Vo[3] = {0, 0, 1};
  const int pl = surftest::add_plane(sb, O, Uo, Vo);
  // The cylinder angle wraps into 0 to 2 pi: y = -1e-6 at radius 2 is -5e-7 and becomes 2 pi -
  // 5e-7, but -5e-12 snaps to 0 instead of landing near 2 pi. Cone and sphere angles stay signed,
  // hence -pi / 4. On the cone, u is the offset from the base circle projected on the ruling: for
  // (0, 0, 2) it is (-1, 2) dot (sin 0.5, cos 0.5), about 1.276.
  struct row {
    const char* what;
    int id;
    double P[3];
    double u, v;
  } cases[] = {
      {"plane origin", pl, {0, 0, 0}, 0, 0},
      {"plane far", pl, {7, -1e6, 3e5}, -1e6, 3e5},
      {"cylinder axis", cyl, {0, 0, 1.5}, 1.5, 0},
      {"cylinder below X", cyl, {2, -1e-6, 0}, 0, 2 * kPi - 5e-7},
      {"cylinder tiny below X", cyl, {2, -1e-11, 0}, 0, 0},
      {"sphere centre", sph, {0, 0, 0}, 0, 0},
      {"sphere axis", sph, {0, 0, 5}, kPi / 2, 0},
      {"ring torus centre", ring, {0, 0, 0}, kPi, 0},
      {"spindle torus centre", spindle, {0, 0, 0}, 0, 0},
      {"cone axis", cone, {0, 0, 2}, 2 * std::cos(0.5) - std::sin(0.5), 0},
      {"cone negative y", cone, {1, -1, 0}, (std::sqrt(2.0) - 1) * std::sin(0.5), -kPi / 4},
      {"sphere negative y", sph, {1, -1, 0}, 0, -kPi / 4},
  };
  for (const row& c : cases) {
    // No row expects 9, so an output that is left unwritten fails the comparison.
    double r[9], uv[2] = {9, 9};
    ASSERT_EQ(project_point_to_surface(c.P, &sb.b, c.id, 1e-8, 0, 1, r, uv), 0) << c.what;
    EXPECT_NEAR(uv[0], c.u, 1e-9) << c.what;
    EXPECT_NEAR(uv[1], c.v, 1e-9) << c.what;
  }
}

// A string is a curve, so the dispatcher must give up at once: it returns -1, logs the type number
// and leaves the caller's uv as it was, even though a start is given.
TEST(SurfaceProjection, UnsupportedTypeIsRefusedWithoutFallback) {
  testlog::captured_log log;
  surftest::surface_block sb;
  const double a[3] = {0, 0, 0}, b[3] = {1, 0, 0};
  const int id = sb.add(GCO_STRING, surftest::line(a, b));
  const double P[3] = {0.5, 1, 0};
  double r[9] = {0}, uv[2] = {0.25, 0.75};
  EXPECT_EQ(project_point_to_surface(P, &sb.b, id, 1e-8, 1, 1, r, uv), -1);
  // Matches the logged text literally, so rewording that message means changing this string too.
  EXPECT_NE(log.text().find("Unsupported surface for normal evaluation type 3"),
            std::string::npos);
  EXPECT_EQ(uv[0], 0.25);
  EXPECT_EQ(uv[1], 0.75);
  // The block holds one record, so 99 is an id with nothing behind it; that is an error return as
  // well.
  EXPECT_EQ(project_point_to_surface(P, &sb.b, 99, 1e-8, 0, 1, r, uv), -1);
}

TEST(SurfaceProjection, PsurfacesThroughTheDispatcherMatchOcct) {
  std::mt19937 rng(9);
  surftest::surface_block sb;
  gco::psurface* s = oracle::height_field_psurface(rng, 3, 2, 6, 5, 0.3, true, false);
  Handle(Geom_Surface) occ = oracle::to_occt_surface(*s);
  const int id = surftest::add_psurface(sb, s);
  std::uniform_real_distribution<double> fx(0.5, 4.5), fy(0.5, 3.5), fz(-0.5, 1.5);
  for (int i = 0; i < 20; ++i) {
    // The samples cover x from 1 to 5, y from 0.25 to 3.25 and z from 0.5 to 2.5.
    const double P[3] = {0.5 + fx(rng), -0.25 + fy(rng), 1.0 + fz(rng)};
    double r[9], uv[2] = {0, 0};
    ASSERT_EQ(project_point_to_surface(P, &sb.b, id, 1e-9, 0, 1, r, uv), 0);
    double od, ou, ov;
    ASSERT_TRUE(oracle::occt_nearest(occ, P, &od, &ou, &ov));
    // One-sided on purpose of the check: a foot nearer than the library's extremum is acceptable,
    // for example on a side of the patch, while a farther one is not.
    EXPECT_LE(dist(r, P), od + 1e-7);
  }
}

TEST(SurfaceProjection, IsoCurveFallbackPlacesPointsOnASurfaceOfRevolution) {
  // Generator: a quarter arc of radius 1 centred at (3, 0, 0) in the xz plane, about z.
  surftest::surface_block sb;
  const double c[3] = {3, 0, 0}, x[3] = {1, 0, 0}, y[3] = {0, 0, 1};
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
  const int id = surftest::add_srevolution(
      sb, 0, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(c, 1.0, x, y, 0.2, 1.4)));
  // The first pass must find the point without help from uv, the second may use it as a start.
  for (int start_given = 0; start_given < 2; ++start_given)
    for (double t : {0.3, 0.8, 1.3})
      for (double v : {0.5, 2.0, 4.0}) {
        const double uv0[2] = {t, v};
        double P[3];
        ASSERT_EQ(eval_surface_points(&sb.b, id, 1, uv0, P), 0);
        // The start is 0.05 off in both parameters. The largest u, 1.35, still lies within the
        // generator's range of 0.2 to 1.4.
        double r[9], uv[2] = {t + 0.05, v - 0.05};
        // Calls the fallback directly, so a working routine for the surface type cannot hide an
        // error in it.
        ASSERT_EQ(project_point_by_iso_curves(P, &sb.b, id, 1e-7, start_given, r, uv), 0);
        EXPECT_LT(dist(r, P), 1e-6) << t << " " << v;
        EXPECT_NEAR(uv[0], t, 1e-5);
        EXPECT_NEAR(uv[1], v, 1e-5);
      }
}

TEST(SurfaceProjection, FallbackRunsFromTheCallersStartWhenTheTypeRoutineFails) {
  // Far below wavy height fields the NURBS routine's Newton passes wander off from the
  // caller's start and fail; its bounded descent then places the point itself, through the
  // dispatcher too: never farther than the library's nearest extremum, and on the second
  // field nearer, at a minimum on the side v = 0 that no interior extremum gives.
  struct row {
    int seed, degree, ncols, nrows;
    double amp;
    double P[3], start[2];
    // True when the nearest point lies on the side v = v0, where the distance need not be
    // stationary across the side, so an extremum search in the interior misses it.
    bool on_side;
  } rows[] = {
      {58, 2, 7, 6, 1.4, {1.759, 1.794, -4.417}, {0.66, 1.48}, false},
      {19, 3, 8, 6, 1.7, {2.7, -0.979, -4.951}, {0.79, 1.01}, true},
  };
  for (const row& c : rows) {
    SCOPED_TRACE(c.seed);
    std::mt19937 rng(c.seed);
    surftest::surface_block sb;
    // The seed also sets one of the generator's flags by being odd or even, so changing a seed can
    // change more than the random numbers.
    gco::psurface* s = oracle::height_field_psurface(rng, c.degree, c.degree, c.ncols, c.nrows,
                                                     c.amp, c.seed % 2 == 1, false);
    Handle(Geom_Surface) occ = oracle::to_occt_surface(*s);
    double u0, u1, v0, v1;
    occ->Bounds(u0, u1, v0, v1);
    const int id = surftest::add_psurface(sb, s);
    double od, ou, ov;
    ASSERT_TRUE(oracle::occt_nearest(occ, c.P, &od, &ou, &ov));
    for (int via_dispatcher = 0; via_dispatcher < 2; ++via_dispatcher) {
      // uv is both start and result, so it is set again for each pass; otherwise the dispatcher
      // would begin at the answer of the direct call.
      double r[9], uv[2] = {c.start[0], c.start[1]};
      ASSERT_EQ(via_dispatcher ? project_point_to_surface(c.P, &sb.b, id, 1e-9, 1, 1, r, uv)
                               : project_point_psurface(c.P, s, 1e-9, 1, 1, r, uv),
                0);
      if (c.on_side) {
        // The margin of 1e-3 shows a really nearer point and not rounding, and the next check pins
        // v to the side.
        EXPECT_LT(dist(r, c.P), od - 1e-3);
        EXPECT_NEAR(uv[1], v0, 1e-12);
      } else {
        EXPECT_NEAR(dist(r, c.P), od, 1e-7);
        EXPECT_NEAR(uv[0], ou, 1e-5);
        EXPECT_NEAR(uv[1], ov, 1e-5);
      }
      // The descent must stay within the knot range, sides included.
      EXPECT_TRUE(uv[0] >= u0 && uv[0] <= u1 && uv[1] >= v0 && uv[1] <= v1);
      // Evaluates the returned uv with the library, so r is confirmed by code other than the
      // projection's own.
      gp_Pnt e = occ->Value(uv[0], uv[1]);
      const double ep[3] = {e.X(), e.Y(), e.Z()};
      EXPECT_LT(dist(ep, r), 1e-9);
    }
    // On the side: the nearest point of the library's side iso-curve.
    if (c.on_side) {
      // With v fixed at v0 the task becomes a projection onto one curve, which gives an
      // independent value for the distance on the side.
      GeomAPI_ProjectPointOnCurve side(gp_Pnt(c.P[0], c.P[1], c.P[2]), occ->VIso(v0));
      // LowerDistance throws when there is no solution, so the count has to be checked first.
      ASSERT_GT(side.NbPoints(), 0);
      double r[9], uv[2] = {c.start[0], c.start[1]};
      ASSERT_EQ(project_point_psurface(c.P, s, 1e-9, 1, 1, r, uv), 0);
      EXPECT_NEAR(dist(r, c.P), side.LowerDistance(), 1e-7);
    }
  }
  // The NURBS routine refuses to run inside another NURBS projection without touching the
  // start; the dispatcher then places the point through the iso-curves.
  std::mt19937 rng(21);
  surftest::surface_block sb;
  gco::psurface* s = oracle::height_field_psurface(rng, 3, 3, 6, 6, 0.3, false, false);
  const int id = surftest::add_psurface(sb, s);
  gco::psurface* other = oracle::height_field_psurface(rng, 2, 2, 4, 4, 0.3, false, false);
  testlog::captured_log log;
  // Leaves an evaluation of another surface open, so the NURBS projection of s counts as nested.
  // It has to be paired with psurface_eval_end below.
  ASSERT_EQ(psurface_eval_begin(other), 0);
  const double q[2] = {0.4, 1.1};
  double P[3];
  ASSERT_EQ(eval_surface_points(&sb.b, id, 1, q, P), 0);
  double r[9], uv[2] = {0.45, 1.05};
  // EXPECT lets the test go on after a failure here, so psurface_eval_end still runs and the open
  // state does not reach later tests.
  EXPECT_EQ(project_point_to_surface(P, &sb.b, id, 1e-9, 1, 1, r, uv), 0);
  psurface_eval_end();
  // Shows that the NURBS routine did refuse, so the point checked below came from the iso-curves.
  EXPECT_NE(log.text().find("Nested NURBS projection refused"), std::string::npos);
  EXPECT_LT(dist(r, P), 1e-7);
  EXPECT_NEAR(uv[0], 0.4, 1e-6);
  EXPECT_NEAR(uv[1], 1.1, 1e-6);
  // This surface was never added to the block, so the test frees it itself.
  oracle::free_test_psurface(&other);
}
