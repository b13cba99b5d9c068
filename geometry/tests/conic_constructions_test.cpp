// Exact rational cubic of arcs and ellipses, and the plane cut of cylinders and cones,
// checked against the closed forms of the curves and surfaces.
#include "geometry/surfaces/conic_constructions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gco/records/generator.h"
#include "gco/records/srevolution.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/conic_to_pcurve.h"
#include "support/surface_fixtures.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Orthonormal frame (columns) turned about z by a, then about x by b.
void tilted_orient(double a, double b, double M[9]) {
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  const double Rz[9] = {ca, -sa, 0, sa, ca, 0, 0, 0, 1};
  const double Rx[9] = {1, 0, 0, 0, cb, -sb, 0, sb, cb};
  mat3_multiply(Rx, Rz, M);
}

struct cubic_case {
  char kind;
  double a, b, theta, s, e, turn, tilt;
};

// World point of the conic's own closed form at angle f (the theta turn included), and the
// local (x, y) of a world point in the conic's frame about its centre.
void local_xy(const gco::conic* c, const double* p, double* x, double* y) {
  double C[3], X[3], Y[3], Z[3];
  mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, Z);
  double d[3];
  vec_sub(p, C, d);
  *x = vec_dot(d, X);
  *y = vec_dot(d, Y);
  EXPECT_NEAR(vec_dot(d, Z), 0.0, 1e-12) << "off the conic's plane";
}

TEST(ConicToRationalCubic, EverySampleLiesOnTheConic) {
  const cubic_case cases[] = {
      {'a', 1.0, 0.0, 0.0, 0.0, kPi / 2, 0.0, 0.0},      // the quarter arc
      {'a', 2.5, 0.0, 0.3, -0.7, 1.9, 0.4, 0.9},         // turned and tilted
      {'a', 1.0, 0.0, 0.0, 0.0, 3.14, 0.2, 0.3},         // the longest sweep made here
      {'e', 3.0, 1.0, 0.0, 0.0, kPi / 2, 0.0, 0.0},
      {'e', 3.0, 1.5, 0.6, 0.4, 2.9, 1.1, -0.5},
  };
  for (const cubic_case& k : cases) {
    double M[9];
    tilted_orient(k.turn, k.tilt, M);
    const double vertex[3] = {0.5, -1.0, 2.0};
    gco::conic* c = k.kind == 'a' ? create_conic(200, vertex, k.a, k.s, k.e, M)
                                  : create_conic(204, vertex, k.theta, k.a, k.b, k.s, k.e, M);
    ASSERT_NE(c, nullptr);
    c->theta = k.theta;  // an arc may carry a theta, which its curve ignores
    const double th = k.kind == 'a' ? 0.0 : k.theta;
    gco::pcurve* pc = nullptr;
    ASSERT_EQ(conic_to_rational_cubic(c, &pc), 0);
    ASSERT_NE(pc, nullptr);
    EXPECT_EQ(pc->kind, 'n');
    EXPECT_EQ(pc->degree, 3);
    EXPECT_EQ(pc->npoints, 4);
    EXPECT_EQ(pc->rational, 1);
    EXPECT_EQ(pc->knots[0], k.s);
    EXPECT_EQ(pc->knots[5], k.e);
    const double b = k.kind == 'a' ? k.a : k.b;
    double maxdev = 0.0;
    for (int i = 0; i <= 200; ++i) {
      const double t = k.s + (k.e - k.s) * i / 200.0;
      double p[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0);
      double x, y;
      local_xy(c, p, &x, &y);
      // Undo the theta turn, then the ellipse equation (x/a)^2 + (y/b)^2 = 1.
      const double ct = std::cos(th), st = std::sin(th);
      const double xr = x * ct + y * st, yr = -x * st + y * ct;
      const double r = std::hypot(xr / k.a, yr / b);
      maxdev = std::max(maxdev, std::fabs(r - 1.0) * k.a);
    }
    EXPECT_LT(maxdev, 1e-12) << k.kind << " sweep " << k.e - k.s;
    // Ends and midpoint are the conic's own points (the cubic's parameter is not the angle
    // in between, only at these three).
    const double ts[3] = {k.s, 0.5 * (k.s + k.e), k.e};
    for (double t : ts) {
      double p[3], q[3];
      ASSERT_EQ(eval_pcurve_points(pc, 1, &t, 0, p), 0);
      double qx, qy;
      local_xy(c, p, &qx, &qy);
      const double ct = std::cos(th), st = std::sin(th);
      const double X = k.a * std::cos(t), Y = b * std::sin(t);
      q[0] = X * ct - Y * st;
      q[1] = X * st + Y * ct;
      EXPECT_NEAR(qx, q[0], 1e-12);
      EXPECT_NEAR(qy, q[1], 1e-12);
    }
    free_pcurve(&pc);
    free_conic(&c);
  }
}

TEST(ConicToRationalCubic, QuarterArcControlNet) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  gco::conic* c = create_conic(200, zero, 1.0, 0.0, kPi / 2, I);
  gco::pcurve* pc = nullptr;
  ASSERT_EQ(conic_to_rational_cubic(c, &pc), 0);
  // Degree-raised quadratic: inner points at k = 2 sin h / (1 + 2 cos h) along the end
  // tangents, weights (1 + 2 cos h) / 3, h = pi / 4.
  const double k = std::sqrt(2.0) / (1.0 + std::sqrt(2.0));
  const double w = (1.0 + std::sqrt(2.0)) / 3.0;
  const double expect[16] = {1, 0, 0, 1, 1, k, 0, w, k, 1, 0, w, 0, 1, 0, 1};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(pc->points[i], expect[i], 1e-15) << i;
  free_pcurve(&pc);
  free_conic(&c);
}

TEST(ConicToRationalCubic, OtherConicsGoToTheQuadraticForm) {
  const double I[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, zero[3] = {0, 0, 0};
  gco::conic* arcs[] = {create_conic(200, zero, 1.0, 0.0, 3.15, I),
                        create_conic(206, zero, 0.0, 1.0, 0.5, -0.8, 0.8, I),
                        create_conic(208, zero, 0.0, 2.0, -1.0, 1.0, I)};
  for (gco::conic* c : arcs) {
    ASSERT_NE(c, nullptr);
    gco::pcurve *got = nullptr, *want = nullptr;
    ASSERT_EQ(conic_to_rational_cubic(c, &got), 0) << c->type;
    ASSERT_EQ(conic_to_nurbs_pcurve(c, &want), 0);
    ASSERT_EQ(got->npoints, want->npoints);
    EXPECT_EQ(got->degree, 2);
    for (int i = 0; i < 4 * got->npoints; ++i) EXPECT_EQ(got->points[i], want->points[i]);
    free_pcurve(&got);
    free_pcurve(&want);
    free_conic(&c);
  }
  gco::conic* c = create_conic(200, zero, 1.0, 0.0, 1.0, I);
  c->type = 'x';
  gco::pcurve* pc = nullptr;
  EXPECT_EQ(conic_to_rational_cubic(c, &pc), -1);
  EXPECT_EQ(pc, nullptr);
  free_conic(&c);
}

// A surface of revolution of a straight generator about the axis A-B.
gco::srevolution* straight_srev(const double* A, const double* B, const double* g0,
                                const double* g1) {
  gco::string* axis = surftest::line(A, B);
  gco::generator* g = surftest::gen(GCO_STRING, surftest::line(g0, g1));
  gco::srevolution* s = create_srevolution(1300, 0.0, 2 * kPi, &axis, &g);
  free_string(&axis);
  free_generator(&g);
  return s;
}

gco::plane* plane_through(const double* org, const double* n) {
  double u[3], v[3];
  const double ref[3] = {std::fabs(n[0]) < 0.9 ? 1.0 : 0.0, std::fabs(n[0]) < 0.9 ? 0.0 : 1.0, 0};
  vec_unit_cross(n, ref, u, 1e-9);
  vec_unit_cross(n, u, v, 1e-9);
  for (double& x : v) x = -x;  // u x v = n
  return create_plane(2500, n[0], n[1], n[2], -vec_dot(n, org), org, u, v);
}

struct cut_case {
  double r0, r1;  // generator radius at z = 0 and z = 4
  double tilt;    // plane normal turned from the axis about x
  double height;  // plane origin on the axis
  char kind;      // expected conic kind
};

TEST(IntersectSrevLinePlane, SectionLiesOnSurfaceAndPlane) {
  const cut_case cases[] = {
      {2.0, 2.0, 0.0, 1.0, 'a'},   // cylinder, perpendicular cut: circle of radius R
      {2.0, 2.0, 0.6, 1.5, 'e'},   // cylinder, tilted: hmajor R / cos b, hminor R
      {1.0, 3.0, 0.0, 2.0, 'a'},   // cone, perpendicular cut
      {1.0, 3.0, 0.3, 2.0, 'e'},   // cone, tilted
      {3.0, 1.0, -0.4, 1.0, 'e'},  // narrowing cone, tilted the other way
  };
  const double A[3] = {1, 2, 3}, B[3] = {1, 2, 7};  // axis along z from (1, 2, 3)
  for (const cut_case& k : cases) {
    const double g0[3] = {1 + k.r0, 2, 3}, g1[3] = {1 + k.r1, 2, 7};
    gco::srevolution* s = straight_srev(A, B, g0, g1);
    const double n[3] = {0, -std::sin(k.tilt), std::cos(k.tilt)};
    const double org[3] = {1, 2, 3 + k.height};
    gco::plane* p = plane_through(org, n);
    gco::conic* c = nullptr;
    ASSERT_EQ(intersect_srev_line_plane(s, p, &c), 0) << k.r0 << " " << k.tilt;
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->type, k.kind);
    if (k.r0 == k.r1) {
      EXPECT_NEAR(c->hmajor, k.r0 / std::cos(k.tilt), 1e-9);
      if (k.kind == 'e') {
        EXPECT_NEAR(c->hminor, k.r0, 1e-9);
      }
    }
    const double slope = (k.r1 - k.r0) / 4.0;
    for (int i = 0; i < 64; ++i) {
      const double t = 2 * kPi * i / 64.0;
      double q[3];
      ASSERT_EQ(eval_conic_points(c, 1, &t, 0, q), 0);
      double d[3];
      vec_sub(q, org, d);
      EXPECT_NEAR(vec_dot(d, n), 0.0, 1e-9) << "off the plane";
      const double z = q[2] - 3.0;
      EXPECT_NEAR(std::hypot(q[0] - 1, q[1] - 2), k.r0 + slope * z, 1e-9) << "off the surface";
    }
    free_conic(&c);
    free_plane(&p);
    free_srevolution(&s);
  }
}

TEST(IntersectSrevLinePlane, RefusesWhatIsNoEllipse) {
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1};
  const double g0[3] = {1, 0, 0}, g1[3] = {1, 0, 1};
  gco::srevolution* s = straight_srev(A, B, g0, g1);
  const double n[3] = {1, 0, 0}, org[3] = {0.5, 0, 0};
  gco::plane* p = plane_through(org, n);  // parallel to the axis
  gco::conic* c = nullptr;
  EXPECT_EQ(intersect_srev_line_plane(s, p, &c), -1);
  EXPECT_EQ(c, nullptr);
  // A cone cut steeper than its side gives a hyperbola or parabola: refused.
  const double h0[3] = {1, 0, 0}, h1[3] = {2, 0, 1};  // half angle 45 degrees
  gco::srevolution* cone = straight_srev(A, B, h0, h1);
  const double n2[3] = {0, -std::sin(1.0), std::cos(1.0)}, o2[3] = {0, 0, 0.5};
  gco::plane* p2 = plane_through(o2, n2);
  EXPECT_EQ(intersect_srev_line_plane(cone, p2, &c), -1);
  // A circular generator is not handled here.
  const double x[3] = {1, 0, 0}, y[3] = {0, 0, 1}, cc[3] = {2, 0, 0};
  gco::string* axis = surftest::line(A, B);
  gco::generator* g = surftest::gen(GCO_CONIC, surftest::arc(cc, 0.5, x, y, 0, kPi));
  gco::srevolution* torus = create_srevolution(1300, 0.0, 2 * kPi, &axis, &g);
  EXPECT_EQ(intersect_srev_line_plane(torus, p2, &c), -1);
  free_string(&axis);
  free_generator(&g);
  free_srevolution(&torus);
  free_plane(&p2);
  free_srevolution(&cone);
  free_plane(&p);
  free_srevolution(&s);
}

}  // namespace
