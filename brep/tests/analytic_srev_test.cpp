// Analytic surfaces as surfaces of revolution: the new surface, sampled over its generator
// and a full turn, gives the analytic surface's points (closed forms in a tilted frame off
// the origin) with normals in the same sense; the generator lengths and arc angles of the
// special cases; refusals; and the apex snap of a straight generator.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "brep/faces/analytic_srev.h"
#include "gco/records/conic.h"
#include "gco/records/string.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

const double kC[3] = {1, -2, 0.5};
// The closed forms below divide by no lengths, so both vectors must stay unit and square to each
// other: (1 + 4 + 4) / 9 = 1 for the lengths, and 2/9 + 2/9 - 4/9 = 0 for their dot product.
const double kA[3] = {1.0 / 3, 2.0 / 3, 2.0 / 3};   // unit centre line
const double kR[3] = {2.0 / 3, 1.0 / 3, -2.0 / 3};  // unit, at right angles to kA

void cross(const double* a, const double* b, double* o) {
  o[0] = a[1] * b[2] - a[2] * b[1];
  o[1] = a[2] * b[0] - a[0] * b[2];
  o[2] = a[0] * b[1] - a[1] * b[0];
}
double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }

// Analytic surface in closed form: C + radial(u) E(v) + along(u) A, E(v) = cos v R +
// sin v (A x R).
struct closed_form {
  // Distance from the centre line and height along it, both as functions of u alone; v enters just
  // through the direction E(v). Swapping these two functions is what turns the same struct into a
  // cylinder, cone, sphere or torus.
  std::function<double(double)> radial, along;
  void point(double u, double v, double* p) const {
    double Y[3];
    cross(kA, kR, Y);
    const double r = radial(u), h = along(u);
    for (int i = 0; i < 3; ++i)
      p[i] = kC[i] + r * (std::cos(v) * kR[i] + std::sin(v) * Y[i]) + h * kA[i];
  }
  // du x dv by central differences.
  void normal(double u, double v, double* n) const {
    // The step trades truncation error, of order e squared, against rounding, of order 1e-16 / e.
    // Both stay far below the 1e-6 that expect_same_surface allows on the cosine between normals.
    const double e = 1e-6;
    double a[3], b[3], c[3], d[3], du[3], dv[3];
    point(u + e, v, a);
    point(u - e, v, b);
    point(u, v + e, c);
    point(u, v - e, d);
    for (int i = 0; i < 3; ++i) {
      du[i] = (a[i] - b[i]) / (2 * e);
      dv[i] = (c[i] - d[i]) / (2 * e);
    }
    // The order du x dv fixes the sense of the normal. It has to match the order used on the
    // srev's derivatives in expect_same_surface, or every comparison would come out as -1.
    cross(du, dv, n);
  }
};

// Where an srev point lies on the analytic surface: its (u, v) there.
using to_analytic = std::function<void(const double* P, double v, double* uv)>;

// Signed height above kC along the centre line. It is a true distance because kA is unit, and
// points on the far side of kC give negative values.
double height(const double* P) {
  const double d[3] = {P[0] - kC[0], P[1] - kC[1], P[2] - kC[2]};
  return dot(d, kA);
}

// The generator's parameter range: a two-point string 0 .. 1, an arc its angles.
void generator_range(const gco::srevolution* sr, double* t0, double* t1) {
  // The curve is held as an untyped pointer, so the type tag must be checked before the cast.
  // Whatever is not a conic is taken to be a two-point string with the range 0 to 1.
  if (sr->curve->curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(sr->curve->curve);
    *t0 = c->start_angle;
    *t1 = c->end_angle;
  } else {
    *t0 = 0.0;
    *t1 = 1.0;
  }
}

// Samples the srev over its generator and a full turn; every point must be the analytic
// surface's point where `map` puts it, and the normals must agree in sense.
void expect_same_surface(const gco::srevolution* sr, const closed_form& f, const to_analytic& map,
                         double scale) {
  EXPECT_EQ(sr->start_angle, 0.0);
  // 8 atan(1) is 2 pi, and multiplying by a power of two adds no rounding, so an exact comparison
  // is possible here.
  EXPECT_EQ(sr->end_angle, 8.0 * std::atan(1.0));
  double t0, t1;
  generator_range(sr, &t0, &t1);
  // Counts the samples whose normals could be formed, so that the skip below cannot quietly empty
  // the test.
  int normals_compared = 0;
  for (int i = 0; i <= 8; ++i) {
    for (int j = 0; j <= 7; ++j) {
      // Nine generator positions by eight angles. j = 0 and j = 7 are the same seam reached at v =
      // 0 and v = 2 pi, which checks that the turn closes.
      const double uv[2] = {t0 + (t1 - t0) * i / 8.0, 2 * M_PI * j / 7.0};
      double s[9];
      // One sample fills nine doubles: the point, then the derivative along the generator at s +
      // 3, then the derivative along the turn at s + 6.
      ASSERT_EQ(eval_srev_points_derivs(sr, 1, uv, s), 0);
      double auv[2];
      // The map finds the analytic u from the point itself, so the two generators may be
      // parametrised differently. A wrong radius still shows, because the closed form is then
      // evaluated at that u and compared in space.
      map(s, uv[1], auv);
      double a[3];
      f.point(auv[0], auv[1], a);
      const double d[3] = {s[0] - a[0], s[1] - a[1], s[2] - a[2]};
      EXPECT_LT(norm(d), 1e-9 * scale) << "u " << uv[0] << " v " << uv[1];
      double n1[3], n2[3];
      cross(s + 3, s + 6, n1);
      f.normal(auv[0], auv[1], n2);
      // Normals at poles and apexes cannot be formed.
      if (norm(n1) < 1e-6 * scale * scale || norm(n2) < 1e-6 * scale * scale) continue;
      // The cosine must be close to +1, not just close to 1 in size, so a surface with the right
      // points but a flipped normal fails.
      EXPECT_GT(dot(n1, n2) / (norm(n1) * norm(n2)), 1.0 - 1e-6) << "u " << uv[0] << " v " << uv[1];
      ++normals_compared;
    }
  }
  // There are 72 samples. A sphere loses the eight samples at each pole and keeps 56, and a cone
  // that reaches its apex loses eight and keeps 64, so more than 40 must remain.
  EXPECT_GT(normals_compared, 40);
}

// The ends come back through out-parameters because ASSERT macros need a function that returns
// void. A null string is accepted as input and reported as a failure, which is how an unexpected
// arc generator shows up.
void string_ends(const gco::string* s, double* a, double* b) {
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->nsections, 1);
  ASSERT_EQ(s->sections[0].npoints, 2);
  for (int i = 0; i < 3; ++i) {
    a[i] = s->sections[0].points[i];
    // Coordinates are packed three to a point, so the second point starts at index 3.
    b[i] = s->sections[0].points[3 + i];
  }
}

// Returns null for a generator that is not a string instead of casting it blindly; string_ends
// turns that null into a test failure.
const gco::string* generator_string(const gco::srevolution* sr) {
  return sr->curve->curve_type == GCO_STRING ? static_cast<const gco::string*>(sr->curve->curve)
                                             : nullptr;
}

// The record types share the names of these fields, so one template fills the cylinder, cone,
// sphere and torus alike. Radii and angles are left to the caller.
template <class Rec>
void frame(Rec& r) {
  for (int i = 0; i < 3; ++i) {
    r.point[i] = kC[i];
    r.axis[i] = kA[i];
    r.ref_axis[i] = kR[i];
  }
}

TEST(AnalyticToSrev, CylinderAndConesGiveTheirSurfaces) {
  gco::cylinder cyl;
  frame(cyl);
  cyl.radius = 2.5;
  gco::srevolution* sr = nullptr;
  ASSERT_EQ(cylinder_to_srev(&cyl, &sr), 0);
  closed_form fc{[](double) { return 2.5; }, [](double u) { return u; }};
  expect_same_surface(sr, fc, [](const double* P, double v, double* uv) {
    uv[0] = height(P);
    uv[1] = v;
  }, 2.5);
  // The generator covers heights 0 to 5 r.
  double a[3], b[3];
  string_ends(generator_string(sr), a, b);
  EXPECT_NEAR(height(a), 0.0, 1e-12);
  // The length follows the radius: 5 times 2.5 is 12.5.
  EXPECT_NEAR(height(b), 12.5, 1e-12);
  free_srevolution(&sr);

  struct cone_case {
    const char* what;
    double r, angle;
    // Five, unless the cone closes sooner. With radius 1 and angle -0.5 the apex lies 1 / sin 0.5
    // = 2.086 along the slant, so the generator stops there; with radius 10 it lies 20.86 away and
    // the length stays 5.
    double length;  // of the generator
    // Set when the starting radius is so small that the conversion takes the centre itself as the
    // apex and runs the generator the other way.
    bool apex_first;
  };
  const cone_case cones[] = {
      {"widening", 1.5, 0.3, 5.0, false},
      {"angle 0", 2.0, 0.0, 5.0, false},
      {"narrowing to its apex", 1.0, -0.5, 1.0 / std::sin(0.5), false},
      {"narrowing, apex beyond 5", 10.0, -0.5, 5.0, false},
      {"narrowing from a radius below 1e-4", 2e-5, -0.5, 5.0, true},
  };
  for (const auto& c : cones) {
    SCOPED_TRACE(c.what);
    gco::cone k;
    frame(k);
    k.radius = c.r;
    k.angle = c.angle;
    ASSERT_EQ(cone_to_srev(&k, &sr), 0);
    const double r = c.apex_first ? 0.0 : c.r;
    // The conversion writes to its input: the radius 2e-5 must have become exactly 0 in the
    // record, while the other radii stay as given.
    EXPECT_EQ(k.radius, r);
    const double s = std::sin(c.angle), co = std::cos(c.angle);
    // Here u is the distance along the slant, so radius and height grow by sin and cos of the half
    // angle. In the reversed case u is negative: u = -5 at angle -0.5 gives radius 2.397 and
    // height -4.388.
    closed_form f{[=](double u) { return r + u * s; }, [=](double u) { return u * co; }};
    const bool reversed = c.apex_first;
    expect_same_surface(sr, f, [=](const double* P, double v, double* uv) {
      uv[0] = height(P) / co;
      // The reversed axis turns the other way.
      uv[1] = reversed ? -v : v;
    }, 1.0);
    string_ends(generator_string(sr), a, b);
    const double d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    EXPECT_NEAR(norm(d), c.length, 1e-12);
    double ax0[3], ax1[3];
    string_ends(sr->axis, ax0, ax1);
    if (c.apex_first) {
      // The axis string now runs from C + A to C, against the stored centre line. Reversing it
      // goes with the reversed generator and keeps the normals in the cone's sense, which
      // expect_same_surface has checked above.
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], kC[i], 1e-15);
        EXPECT_NEAR(ax0[i], kC[i] + kA[i], 1e-15);
        EXPECT_NEAR(ax1[i], kC[i], 1e-15);
      }
      EXPECT_LT(height(b), 0.0);
    } else {
      // In the ordinary case the generator starts on the circle of the given radius in the
      // direction R, and the axis string runs from C to C + A.
      for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(a[i], kC[i] + c.r * kR[i], 1e-12);
        EXPECT_NEAR(ax0[i], kC[i], 1e-15);
        EXPECT_NEAR(ax1[i], kC[i] + kA[i], 1e-15);
      }
    }
    free_srevolution(&sr);
  }
}

TEST(AnalyticToSrev, CylinderGeneratorOfTheWorkedCase) {
  // Radius 10 about z through (1, 2, 3), R along x: (10, 0, 0) to (10, 0, 50) from C.
  gco::cylinder cyl;
  cyl.radius = 10;
  const double C[3] = {1, 2, 3};
  // Just the centre and radius are set, so the expected points also rest on the record's default
  // axis and reference axis. The far end is at z = 3 + 5 * 10 = 53.
  for (int i = 0; i < 3; ++i) cyl.point[i] = C[i];
  gco::srevolution* sr = nullptr;
  ASSERT_EQ(cylinder_to_srev(&cyl, &sr), 0);
  double a[3], b[3];
  string_ends(generator_string(sr), a, b);
  const double wa[3] = {11, 2, 3}, wb[3] = {11, 2, 53};
  for (int i = 0; i < 3; ++i) {
    EXPECT_DOUBLE_EQ(a[i], wa[i]);
    EXPECT_DOUBLE_EQ(b[i], wb[i]);
  }
  free_srevolution(&sr);
}

TEST(AnalyticToSrev, SphereAndToriGiveTheirSurfaces) {
  gco::sphere sph;
  frame(sph);
  sph.radius = 3.0;
  gco::srevolution* sr = nullptr;
  ASSERT_EQ(sphere_to_srev(&sph, &sr), 0);
  ASSERT_EQ(sr->curve->curve_type, GCO_CONIC);
  closed_form fs{[](double u) { return 3.0 * std::cos(u); },
                 [](double u) { return 3.0 * std::sin(u); }};
  // The arc's own parameter is the latitude.
  double t0, t1;
  generator_range(sr, &t0, &t1);
  EXPECT_NEAR(t0, -M_PI / 2, 1e-15);
  EXPECT_NEAR(t1, M_PI / 2, 1e-15);
  expect_same_surface(sr, fs, [](const double* P, double v, double* uv) {
    const double h = height(P);
    const double d[3] = {P[0] - kC[0] - h * kA[0], P[1] - kC[1] - h * kA[1],
                         P[2] - kC[2] - h * kA[2]};
    // The distance from the centre line is not negative, so atan2 returns a latitude from -pi/2 to
    // pi/2, the same range as the arc.
    uv[0] = std::atan2(h, norm(d));
    uv[1] = v;
  }, 3.0);
  free_srevolution(&sr);

  struct torus_case {
    const char* what;
    double M, m;
    // Expected start and end angles of the arc around the tube. They are where M + m cos u, the
    // distance from the axis, falls to zero, unless the tube stays clear of the axis.
    double a0, a1;
  };
  // For M = 0.5 and m = 1 the distance 0.5 + cos u is zero at cos u = -0.5, that is u = 2 pi / 3.
  // For M = -0.5 it is zero at cos u = 0.5, so the lemon's arc ends at pi / 3.
  const double e_half = M_PI - std::acos(0.5);
  const torus_case tori[] = {
      {"ring: the whole tube circle", 2.0, 1.0, 0.0, 2 * M_PI},
      {"just a ring: from -pi to pi", 1.00005, 1.0, -M_PI, M_PI},
      {"horn (M = m)", 1.0, 1.0, -M_PI, M_PI},
      {"spindle, apple part", 0.5, 1.0, -e_half, e_half},
      {"negative major radius, lemon part", -0.5, 1.0, -std::acos(0.5), std::acos(0.5)},
  };
  for (const auto& c : tori) {
    SCOPED_TRACE(c.what);
    gco::torus t;
    frame(t);
    t.major_radius = c.M;
    t.minor_radius = c.m;
    ASSERT_EQ(torus_to_srev(&t, &sr), 0);
    ASSERT_EQ(sr->curve->curve_type, GCO_CONIC);
    generator_range(sr, &t0, &t1);
    EXPECT_NEAR(t0, c.a0, 1e-12);
    EXPECT_NEAR(t1, c.a1, 1e-12);
    const double M = c.M, m = c.m;
    closed_form ft{[=](double u) { return M + m * std::cos(u); },
                   [=](double u) { return m * std::sin(u); }};
    // The arc's own parameter is the angle around the tube.
    expect_same_surface(sr, ft, [=](const double* P, double v, double* uv) {
      double Y[3];
      cross(kA, kR, Y);
      const double d[3] = {P[0] - kC[0], P[1] - kC[1], P[2] - kC[2]};
      const double E[3] = {std::cos(v) * kR[0] + std::sin(v) * Y[0],
                           std::cos(v) * kR[1] + std::sin(v) * Y[1],
                           std::cos(v) * kR[2] + std::sin(v) * Y[2]};
      // Projecting on E(v) gives M + m cos u with its sign, so the formula also holds for a
      // negative M. atan2 may return an angle 2 pi away from the arc's own, which the periodic
      // closed form does not notice.
      uv[0] = std::atan2(dot(d, kA) / m, (dot(d, E) - M) / m);
      uv[1] = v;
    }, 2.0);
    // The arc's ends lie on the axis when it is not the whole circle.
    if (c.M <= c.m) {
      // The radius 1.00005 is left out by the condition above: its arc ends stay 5e-5 off the
      // axis, far more than the 1e-12 allowed here.
      double ends[6];
      const double tt[2] = {t0, t1};
      for (int k = 0; k < 2; ++k) {
        const double uv[2] = {tt[k], 0.0};
        ASSERT_EQ(eval_srev_points(sr, 1, uv, ends + 3 * k), 0);
        const double d[3] = {ends[3 * k] - kC[0], ends[3 * k + 1] - kC[1], ends[3 * k + 2] - kC[2]};
        const double h = dot(d, kA);
        const double off[3] = {d[0] - h * kA[0], d[1] - h * kA[1], d[2] - h * kA[2]};
        EXPECT_LT(norm(off), 1e-12);
      }
    }
    free_srevolution(&sr);
  }
}

TEST(AnalyticToSrev, FrameIsLeftUnitAndRefusalsChangeNothing) {
  // R of length 2, A of length 3: afterwards both unit, the axis string as A was stored.
  gco::sphere sph;
  frame(sph);
  for (int i = 0; i < 3; ++i) {
    sph.ref_axis[i] = 2 * kR[i];
    sph.axis[i] = 3 * kA[i];
  }
  gco::srevolution* sr = nullptr;
  ASSERT_EQ(sphere_to_srev(&sph, &sr), 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(sph.ref_axis[i], kR[i], 1e-15);
    EXPECT_NEAR(sph.axis[i], kA[i], 1e-15);
  }
  double ax0[3], ax1[3];
  string_ends(sr->axis, ax0, ax1);
  // The record is normalised in place, yet the axis string keeps the length 3 that A had on entry.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(ax1[i] - ax0[i], 3 * kA[i], 1e-15);
  free_srevolution(&sr);

  // A recognisable non-null value that is compared but not dereferenced, so a refusal that writes
  // anything to the output, even null, is caught.
  gco::srevolution* const sentinel = reinterpret_cast<gco::srevolution*>(0x10);
  struct refusal {
    const char* what;
    std::function<int(gco::srevolution**)> convert;
  };
  gco::sphere parallel;
  frame(parallel);
  for (int i = 0; i < 3; ++i) parallel.ref_axis[i] = -2 * kA[i];
  gco::torus tparallel;
  frame(tparallel);
  tparallel.major_radius = 2;
  tparallel.minor_radius = 1;
  for (int i = 0; i < 3; ++i) tparallel.axis[i] = kR[i] * 1e-8;
  gco::torus far_side;
  frame(far_side);
  // M + m cos u is at most -1.5 + 1 = -0.5, so no part of the tube has a positive distance from
  // the axis. With M = -0.5 a lemon remained, and that case is accepted above.
  far_side.major_radius = -1.5;
  far_side.minor_radius = 1.0;
  gco::torus no_tube;
  frame(no_tube);
  no_tube.major_radius = 2;
  no_tube.minor_radius = 0;
  gco::cylinder zero_axis;
  for (double& x : zero_axis.axis) x = 0;
  gco::cone cone_parallel;
  frame(cone_parallel);
  for (int i = 0; i < 3; ++i) cone_parallel.ref_axis[i] = kA[i];
  const refusal cases[] = {
      {"sphere, reference axis along the centre line", [&](gco::srevolution** o) { return sphere_to_srev(&parallel, o); }},
      {"torus, centre line too short", [&](gco::srevolution** o) { return torus_to_srev(&tparallel, o); }},
      {"torus whose tube does not reach the axis", [&](gco::srevolution** o) { return torus_to_srev(&far_side, o); }},
      {"torus without a tube", [&](gco::srevolution** o) { return torus_to_srev(&no_tube, o); }},
      {"cylinder without a centre line", [&](gco::srevolution** o) { return cylinder_to_srev(&zero_axis, o); }},
      {"cone, reference axis along the centre line", [&](gco::srevolution** o) { return cone_to_srev(&cone_parallel, o); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gco::srevolution* out = sentinel;
    EXPECT_EQ(c.convert(&out), -1);
    EXPECT_EQ(out, sentinel);
  }
  // Exact equality shows that the refused record was not normalised on the way: its reference axis
  // still has length 2.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parallel.ref_axis[i], -2 * kA[i]);
  EXPECT_EQ(far_side.ref_axis[0], kR[0]);
}

// An srev about the z axis through the origin with a straight generator a -> b.
gco::srevolution* straight_srev(const double* a, const double* b) {
  const double axis[6] = {0, 0, 0, 0, 0, 1};
  const double gen[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  gco::string* ax = create_string({gco::string_item{301, 2, axis}});
  gco::string* g = create_string({gco::string_item{301, 2, gen}});
  // create_generator takes the address of an untyped pointer, hence the separate variable instead
  // of the address of g.
  void* curve = g;
  gco::generator* gr = create_generator(1200, GCO_STRING, &curve);
  gco::srevolution* sr = create_srevolution(1300, 0.0, 2 * M_PI, &ax, &gr);
  // The surface is still used after these frees, so nothing in it may depend on the local strings
  // or the generator.
  free_string(&ax);
  free_string(&g);
  free_generator(&gr);
  return sr;
}

TEST(SnapConeGeneratorToApex, FartherPointStaysTheOtherMovesToTheAxis) {
  struct snap_case {
    const char* what;
    double a[3], b[3];
    int result;
    double wa[3], wb[3];
  };
  // The target is the axis point nearest the generator's line. In the skew case x = 1 - 3t is zero
  // at t = 1/3, where z = 1, so the target is (0, 0, 1); the first point is 1.5 away and the
  // second 2.87, so the first moves. A parallel line has no single nearest point.
  const snap_case cases[] = {
      {"first point nearer the apex: it moves", {1, 0, 1}, {3, 0, 3}, 0, {0, 0, 0}, {3, 0, 3}},
      {"second point nearer: it moves", {3, 0, 3}, {1, 0, 1}, 0, {3, 0, 3}, {0, 0, 0}},
      {"equally far: the second moves", {1, 0, 1}, {-1, 0, 1}, 0, {1, 0, 1}, {0, 0, 1}},
      {"skew lines: to the axis point nearest the generator", {1, 0.5, 0}, {-2, 0.5, 3}, 0,
       {0, 0, 1}, {-2, 0.5, 3}},
      {"parallel to the axis: refused", {1, 0, 0}, {1, 0, 2}, -1, {1, 0, 0}, {1, 0, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    gco::srevolution* sr = straight_srev(c.a, c.b);
    ASSERT_NE(sr, nullptr);
    EXPECT_EQ(snap_cone_generator_to_apex(sr), c.result);
    double a[3], b[3];
    // Read back after a refusal as well, where the expected points are the original ones.
    string_ends(generator_string(sr), a, b);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(a[i], c.wa[i], 1e-12);
      EXPECT_NEAR(b[i], c.wb[i], 1e-12);
    }
    free_srevolution(&sr);
  }
  // A converted widening cone: its generator then starts at the apex, C - (r / tan a) A,
  // and still lies on the cone.
  gco::cone k;
  frame(k);
  k.radius = 1.5;
  k.angle = 0.3;
  gco::srevolution* sr = nullptr;
  ASSERT_EQ(cone_to_srev(&k, &sr), 0);
  ASSERT_EQ(snap_cone_generator_to_apex(sr), 0);
  double a[3], b[3];
  string_ends(generator_string(sr), a, b);
  // The apex is at height -1.5 / tan 0.3 = -4.849. It is 5.076 along the slant from the
  // generator's start and 10.076 from its end, so the start is the point that moves.
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(a[i], kC[i] - 1.5 / std::tan(0.3) * kA[i], 1e-12);
  const double s = std::sin(0.3), co = std::cos(0.3);
  closed_form f{[=](double u) { return 1.5 + u * s; }, [=](double u) { return u * co; }};
  expect_same_surface(sr, f, [=](const double* P, double v, double* uv) {
    uv[0] = height(P) / co;
    uv[1] = v;
  }, 1.0);
  free_srevolution(&sr);
  // An arc generator is not snapped.
  gco::sphere sph;
  frame(sph);
  ASSERT_EQ(sphere_to_srev(&sph, &sr), 0);
  // An arc has no straight line to extend to an apex, so the call must refuse it.
  EXPECT_EQ(snap_cone_generator_to_apex(sr), -1);
  free_srevolution(&sr);
}

}  // namespace
