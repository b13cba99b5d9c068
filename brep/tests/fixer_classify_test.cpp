// The solid fixer's surface-pair classifiers on surfaces built in closed form: result codes
// by table, and every contact parameter checked by evaluating the surfaces there (the
// touching iso-line sampled onto the other surface).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brep/check/sewing_debug.h"
#include "brep/fixer/srev_classify.h"
#include "brep/fixer/tcyl_classify.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/psurface.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/block_builders.h"
#include "support/log_capture.h"
#include "support/surface_fixtures.h"

namespace {

using surftest::surface_block;

const double kO[3] = {0, 0, 0}, kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};
const double kPi = 3.14159265358979323846;
const double kTol = 1e-6;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double radial(const double* p) { return std::hypot(p[0], p[1]); }  // from the z axis

gco::srevolution* srev(surface_block& sb, int id) {
  return static_cast<gco::srevolution*>(sb.record(id));
}
gco::tcylinder* tcyl(surface_block& sb, int id) {
  return static_cast<gco::tcylinder*>(sb.record(id));
}
gco::plane* plane(surface_block& sb, int id) { return static_cast<gco::plane*>(sb.record(id)); }
gco::psurface* psurf(surface_block& sb, int id) {
  return static_cast<gco::psurface*>(sb.record(id));
}

// Cylinder-like srevolution about the z axis (z from -1 to 4) with its generator the line
// at radius r and angle phi.
int add_cyl_srev(surface_block& sb, double r, double phi, double a0 = 0.0, double a1 = 2 * kPi) {
  const double p0[3] = {r * std::cos(phi), r * std::sin(phi), -1};
  const double p1[3] = {r * std::cos(phi), r * std::sin(phi), 4};
  const double A[3] = {0, 0, -1}, B[3] = {0, 0, 4};
  return surftest::add_srevolution(sb, a0, a1, A, B,
                                   surftest::gen(GCO_STRING, surftest::line(p0, p1)));
}

// Torus-like srevolution about the axis through (0, 0, za) and (0, 0, zb): a tube of radius
// r about the circle of radius R at height h, the generator the full circle in the xz plane.
int add_torus_srev(surface_block& sb, double R, double r, double h, double za = -2,
                   double zb = 2, double a0 = 0.0, double a1 = 2 * kPi) {
  const double c[3] = {R, 0, h};
  const double A[3] = {0, 0, za}, B[3] = {0, 0, zb};
  return surftest::add_srevolution(sb, a0, a1, A, B,
                                   surftest::gen(GCO_CONIC, surftest::arc(c, r, kX, kZ, 0, 2 * kPi)));
}

// A tcylinder swept from d0 to d1 (bounds 0 and 1) with a line generator p0-p1.
int add_strip(surface_block& sb, const double* p0, const double* p1, const double* d0,
              const double* d1) {
  return surftest::add_tcylinder(sb, 0.0, 1.0, d0, d1,
                                 surftest::gen(GCO_STRING, surftest::line(p0, p1)));
}

// Circular tcylinder: arc of radius r about c in the plane (x, y), swept from d0 to d1.
int add_round_tcyl(surface_block& sb, const double* c, double r, const double* x,
                   const double* y, const double* d0, const double* d1, double a0 = 0.0,
                   double a1 = 2 * kPi) {
  return surftest::add_tcylinder(sb, 0.0, 1.0, d0, d1,
                                 surftest::gen(GCO_CONIC, surftest::arc(c, r, x, y, a0, a1)));
}

void srev_point(gco::srevolution* s, double u, double v, double* p) {
  const double uv[2] = {u, v};
  ASSERT_EQ(eval_srev_points(s, 1, uv, p), 0);
}
void tcyl_point(gco::tcylinder* t, double u, double v, double* p) {
  const double uv[2] = {u, v};
  ASSERT_EQ(eval_tcyl_points(t, 1, uv, p), 0);
}

// ---------------------------------------------------------------------------------------
// Srevolutions and planes

TEST(FixerSrevClassify, SrevPairsByAxisAndGenerator) {
  surface_block sb;
  const int torus = add_torus_srev(sb, 3, 0.8, 0.5, -2, 2, 0.0, 1.5);
  const int torus_wider = add_torus_srev(sb, 3, 0.8, 0.5, -2, 2, 0.0, 3.0);
  const int torus_same = add_torus_srev(sb, 3, 0.8, 0.5, -2, 2, 0.0, 1.5);
  // The same axis line as a longer string: collinear axes.
  const int torus_long_axis = add_torus_srev(sb, 3, 0.8, 0.5, -5, 6, 0.0, 1.5);
  // Parallel axis two units off, with arc and line generators.
  const double Ap[3] = {2, 0, -2}, Bp[3] = {2, 0, 2}, c[3] = {5, 0, 0.5};
  const int torus_moved = surftest::add_srevolution(
      sb, 0, 1.5, Ap, Bp, surftest::gen(GCO_CONIC, surftest::arc(c, 0.8, kX, kZ, 0, 2 * kPi)));
  const int cyl = add_cyl_srev(sb, 2, 0.0);
  const double g0[3] = {4, 0, -1}, g1[3] = {4, 0, 4}, Aq[3] = {2, 0, -1}, Bq[3] = {2, 0, 4};
  const int cyl_moved = surftest::add_srevolution(
      sb, 0, 2 * kPi, Aq, Bq, surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  // The same cylinder from its generator half a turn round: one surface, another record.
  const int cyl_opposite = add_cyl_srev(sb, 2, kPi);
  const int cyl_thicker = add_cyl_srev(sb, 2.5, 0.0);
  // Sphere arcs about the z axis: the same circle over another extent.
  const double A[3] = {0, 0, -2}, B[3] = {0, 0, 2};
  const int sphere_a = surftest::add_srevolution(
      sb, 0, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(kO, 1.5, kX, kZ, -1.5, 1.5)));
  const int sphere_b = surftest::add_srevolution(
      sb, 0, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(kO, 1.5, kX, kZ, -1.0, 1.5)));

  struct row {
    const char* what;
    int a, b, expected;
  } rows[] = {
      {"same axis and arc, angles 0-1.5 against 0-3", torus, torus_wider, 2},
      {"same axis and arc, equal angles", torus, torus_same, 1},
      {"collinear axes, same arc", torus, torus_long_axis, 3},
      {"parallel axes apart, arcs", torus, torus_moved, 4},
      {"parallel axes apart, lines", cyl, cyl_moved, 4},
      {"same cylinder from the opposite generator", cyl, cyl_opposite, 14},
      {"coaxial cylinders of other radii", cyl, cyl_thicker, 4},
      {"same sphere circle, another extent", sphere_a, sphere_b, 3},
  };
  for (const row& r : rows) {
    double pa = -7, pb = -7;
    EXPECT_EQ(classify_srev_pair(srev(sb, r.a), srev(sb, r.b), kTol, &pa, &pb), r.expected)
        << r.what;
    EXPECT_EQ(pa, -7) << r.what;  // related axes write no parameters
  }
}

TEST(FixerSrevClassify, PlaneOnTopOfATorusTouchesAlongACircle) {
  surface_block sb;
  const int torus = add_torus_srev(sb, 3, 0.8, 0.5);
  const double top[3] = {0, 0, 1.3}, bottom[3] = {0, 0, -0.3}, above[3] = {0, 0, 1.4};
  const int p_top = add_plane(sb, top, kX, kY);
  const int p_bottom = add_plane(sb, bottom, kY, kX);
  const int p_above = add_plane(sb, above, kX, kY);
  for (int p : {p_top, p_bottom}) {
    double u = -7;
    ASSERT_EQ(classify_srev_plane(srev(sb, torus), plane(sb, p), kTol, &u), 2);
    // The generator circle at u, turned about the axis, lies in the plane at radius 3.
    for (double v : {0.0, 1.0, 2.5, 4.0}) {
      double P[3];
      srev_point(srev(sb, torus), u, v, P);
      EXPECT_NEAR(P[2], plane(sb, p)->org[2], 1e-6) << v;
      EXPECT_NEAR(radial(P), 3.0, 1e-6) << v;
    }
  }
  double u = -7;
  EXPECT_EQ(classify_srev_plane(srev(sb, torus), plane(sb, p_above), kTol, &u), 0);
  // A plane through the axis is not perpendicular to it.
  const int p_side = add_plane(sb, kO, kX, kZ);
  EXPECT_EQ(classify_srev_plane(srev(sb, torus), plane(sb, p_side), kTol, &u), 0);
}

// The touching line is found where the plane touches, not on the generator's own meridian:
// the generator stands at angle 0 while the plane touches at 1.0 rad (and at 2.2).
TEST(FixerSrevClassify, PlaneAlongACylinderGivesTheTouchingMeridian) {
  surface_block sb;
  const int cyl = add_cyl_srev(sb, 2, 0.0);
  for (double phi : {1.0, 2.2, 0.0}) {
    const double n[3] = {std::cos(phi), std::sin(phi), 0};
    const double org[3] = {2 * n[0], 2 * n[1], 0.7};
    const double u[3] = {-n[1], n[0], 0};
    const int p = add_plane(sb, org, u, kZ);
    double v = -7;
    ASSERT_EQ(classify_srev_plane(srev(sb, cyl), plane(sb, p), kTol, &v), 1) << phi;
    EXPECT_NEAR(std::remainder(v - phi, 2 * kPi), 0.0, 1e-6) << phi;
    for (double t : {0.0, 0.4, 1.0}) {
      double P[3], w[3];
      srev_point(srev(sb, cyl), t, v, P);
      for (int i = 0; i < 3; ++i) w[i] = P[i] - org[i];
      EXPECT_NEAR(dot(w, n), 0.0, 1e-6) << phi << " " << t;
    }
  }
  // Parallel to the axis but off the surface.
  const double org[3] = {0, 2.1, 0};
  const int off = add_plane(sb, org, kX, kZ);
  double v = -7;
  EXPECT_EQ(classify_srev_plane(srev(sb, cyl), plane(sb, off), kTol, &v), 0);
}

TEST(FixerSrevClassify, StringPairs) {
  auto seg = [](double x0, double y0, double z0, double x1, double y1, double z1) {
    const double a[3] = {x0, y0, z0}, b[3] = {x1, y1, z1};
    return surftest::line(a, b);
  };
  auto two_sections = [](double dz) {
    const double s1[6] = {0, 0, 0, 1, 0, 0};
    const double s2[9] = {1, 0, 0, 1, 1, 0, 1, 1, dz};
    return create_string({gco::string_item{300, 2, s1}, gco::string_item{300, 3, s2},
                          gco::string_item{304, 0, nullptr}});
  };
  struct row {
    const char* what;
    gco::string *a, *b;
    int expected;
  } rows[] = {
      {"same segment", seg(0, 0, 0, 1, 2, 3), seg(0, 0, 0, 1, 2, 3), 1},
      {"same line, other end points", seg(0, 0, 0, 1, 2, 3), seg(2, 4, 6, 3, 6, 9), 2},
      {"same line, same start", seg(0, 0, 0, 1, 2, 3), seg(0, 0, 0, 2, 4, 6), 2},
      {"same line, antiparallel", seg(0, 0, 0, 1, 2, 3), seg(3, 6, 9, 2, 4, 6), 2},
      {"parallel lines apart", seg(0, 0, 0, 0, 0, 5), seg(1, 0, 0, 1, 0, 5), 3},
      {"antiparallel lines apart", seg(0, 0, 0, 0, 0, 5), seg(1, 0, 5, 1, 0, 0), 3},
      {"crossing lines", seg(0, 0, 0, 0, 0, 5), seg(0, 0, 0, 0, 1, 5), 0},
      {"two sections of 2 and 3 points, equal", two_sections(0), two_sections(0), 1},
      {"two sections, last point moved", two_sections(0), two_sections(0.01), 0},
      {"one section against two", seg(0, 0, 0, 1, 0, 0), two_sections(0), 0},
  };
  for (row& r : rows) {
    EXPECT_EQ(classify_string_pair(r.a, r.b, kTol), r.expected) << r.what;
    free_string(&r.a);
    free_string(&r.b);
  }
}

TEST(FixerSrevClassify, ConicPairs) {
  const double up[3] = {0, 0, 0.75}, side[3] = {0.5, 0, 0}, c1[3] = {1, 2, 3};
  const double mY[3] = {0, -1, 0}, mX[3] = {-1, 0, 0};
  const double c_up[3] = {c1[0] + up[0], c1[1] + up[1], c1[2] + up[2]};
  const double c_side[3] = {c1[0] + side[0], c1[1], c1[2]};
  struct row {
    const char* what;
    gco::conic* b;
    int expected;
  } rows[] = {
      {"identical", surftest::arc(c1, 2, kX, kY, 0, 2), 1},
      {"other extent", surftest::arc(c1, 2, kX, kY, 0, 2.5), 2},
      {"turned in its plane", surftest::arc(c1, 2, kY, mX, 0, 2), 2},
      {"facing the other way", surftest::arc(c1, 2, kX, mY, 0, 2), 2},
      {"moved along the normal", surftest::arc(c_up, 2, kX, kY, 0, 2), 3},
      {"moved along the normal, other extent", surftest::arc(c_up, 2, kX, kY, 0, 1), 4},
      {"moved in its plane", surftest::arc(c_side, 2, kX, kY, 0, 2), 0},
      {"other radius", surftest::arc(c1, 2.1, kX, kY, 0, 2), 0},
      {"plane tilted", surftest::arc(c1, 2, kX, kZ, 0, 2), 0},
  };
  gco::conic* a = surftest::arc(c1, 2, kX, kY, 0, 2);
  for (row& r : rows) {
    EXPECT_EQ(classify_conic_pair(a, r.b, kTol), r.expected) << r.what;
    free_conic(&r.b);
  }
  free_conic(&a);
}

TEST(FixerSrevClassify, PcurvePairs) {
  const std::vector<double> pts = {0, 0, 0, 1, 1, 1, 0, 1, 2, 0, 1, 1, 3, 1, 0, 1};
  const std::vector<double> knots = {0, 0, 1, 2, 2};
  const double shift[3] = {0.5, 0, 0};
  std::vector<double> pts_back = pts;  // the same model points under the origin shift
  for (int i = 0; i < 4; ++i) pts_back[4 * i] -= 0.5;
  std::vector<double> bumped = pts;
  bumped[5] += 0.01;
  std::vector<double> weighted = pts;
  weighted[7] = 0.9;
  struct row {
    const char* what;
    gco::pcurve* b;
    int expected;
  } rows[] = {
      {"identical", surftest::nurbs(2, pts, knots, 0), 1},
      {"knots shifted by one", surftest::nurbs(2, pts, {1, 1, 2, 3, 3}, 0), 2},
      {"the same points under another origin", surftest::nurbs(2, pts_back, knots, 0, shift), 2},
      {"a point moved", surftest::nurbs(2, bumped, knots, 0), 0},
      {"a weight changed", surftest::nurbs(2, weighted, knots, 1), 0},
      {"other knot spacing", surftest::nurbs(2, pts, {0, 0, 1.5, 2, 2}, 0), 0},
  };
  gco::pcurve* a = surftest::nurbs(2, pts, knots, 0);
  for (row& r : rows) {
    EXPECT_EQ(classify_pcurve_pair(a, r.b, kTol), r.expected) << r.what;
    free_pcurve(&r.b);
  }
  free_pcurve(&a);
}

// A pipe bend: a torus elbow (tube radius 0.8 about a circle of radius 3) meets a straight
// pipe whose axis is the tangent of the centre circle; they touch along the pipe's end
// circle, which is the torus meridian at angle 0.
TEST(FixerSrevClassify, PipeBendTorusAndCylinderTouchAlongACircle) {
  surface_block sb;
  const int torus = add_torus_srev(sb, 3, 0.8, 0.0);
  const double L0[3] = {3, 0, 0}, L1[3] = {3, -5, 0};
  const double G0[3] = {3.8, 0, 0}, G1[3] = {3.8, -5, 0};
  const int pipe = surftest::add_srevolution(sb, 0, 2 * kPi, L0, L1,
                                             surftest::gen(GCO_STRING, surftest::line(G0, G1)));
  double pa = -7, pb = -7;
  ASSERT_EQ(classify_srev_pair(srev(sb, torus), srev(sb, pipe), kTol, &pa, &pb), 5);
  EXPECT_NEAR(pb, 0.0, 1e-9);  // the pipe's end circle
  // Each out parameter stays with its own srevolution when the order is swapped.
  double qa = -7, qb = -7;
  ASSERT_EQ(classify_srev_pair(srev(sb, pipe), srev(sb, torus), kTol, &qa, &qb), 5);
  EXPECT_NEAR(qa, pb, 1e-9);
  EXPECT_NEAR(qb, pa, 1e-9);
  // The pipe's circle at its u, sampled round, lies on the torus meridian at pa.
  for (double v : {0.3, 1.7, 3.5, 5.0}) {
    double P[3], Q[3];
    srev_point(srev(sb, pipe), pb, v, P);
    EXPECT_NEAR(std::hypot(radial(P) - 3.0, P[2]), 0.8, 1e-6) << v;
    EXPECT_NEAR(std::atan2(P[1], P[0]), 0.0, 1e-6) << v;
    srev_point(srev(sb, torus), std::atan2(P[2], P[0] - 3.0), pa, Q);
    EXPECT_NEAR(surftest::distance(P, Q), 0.0, 1e-6) << v;
  }
  // A pipe of another radius does not touch.
  const double H0[3] = {3.9, 0, 0}, H1[3] = {3.9, -5, 0};
  const int fat = surftest::add_srevolution(sb, 0, 2 * kPi, L0, L1,
                                            surftest::gen(GCO_STRING, surftest::line(H0, H1)));
  EXPECT_EQ(classify_srev_pair(srev(sb, torus), srev(sb, fat), kTol, &pa, &pb), 0);
}

// A sphere of radius 2 about the origin (axis z) inside a cylinder-like srevolution of
// radius 2 whose axis passes through the centre: across the sphere's axis the cylinder's
// end circle at the centre is a great circle (6); on a tilted axis the circle half-way
// along its generator is (7).
TEST(FixerSrevClassify, SphereTouchedByACylinderThroughItsCentre) {
  surface_block sb;
  const double A[3] = {0, 0, -3}, B[3] = {0, 0, 3};
  const int sphere = surftest::add_srevolution(
      sb, 0, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(kO, 2, kX, kZ, -kPi / 2, kPi / 2)));
  const double s = 1 / std::sqrt(2.0);
  struct row {
    const char* what;
    double L0[3], L1[3], G0[3], G1[3];
    int expected;
    double u_cyl;
  } rows[] = {
      {"axis across the sphere's axis", {0, 0, 0}, {4, 0, 0}, {0, 0, 2}, {4, 0, 2}, 6, 0.0},
      {"axis at 45 degrees", {-s, 0, -s}, {s, 0, s}, {-s, 2, -s}, {s, 2, s}, 7, 0.5},
  };
  for (const row& r : rows) {
    const int cyl = surftest::add_srevolution(
        sb, 0, 2 * kPi, r.L0, r.L1, surftest::gen(GCO_STRING, surftest::line(r.G0, r.G1)));
    double pa = -7, pb = -7;
    ASSERT_EQ(classify_srev_pair(srev(sb, sphere), srev(sb, cyl), kTol, &pa, &pb), r.expected)
        << r.what;
    EXPECT_NEAR(pb, r.u_cyl, 1e-9) << r.what;
    for (double v : {0.0, 1.1, 2.9, 4.4}) {
      double P[3];
      srev_point(srev(sb, cyl), pb, v, P);
      EXPECT_NEAR(std::sqrt(dot(P, P)), 2.0, 1e-6) << r.what << " " << v;
    }
    if (r.expected == 6) {
      // The sphere's meridian at pa passes through the cylinder circle's mid-range point.
      double P[3], Q[3];
      srev_point(srev(sb, cyl), pb, kPi, P);
      srev_point(srev(sb, sphere), std::asin(P[2] / 2.0), pa, Q);
      EXPECT_NEAR(surftest::distance(P, Q), 0.0, 1e-6) << r.what;
    } else {
      EXPECT_EQ(pa, 0.0) << r.what;
    }
  }
}

TEST(FixerSrevClassify, LineRadiusOfACylinderLikeSrevolution) {
  surface_block sb;
  const int cyl = add_cyl_srev(sb, 2.25, 0.4);
  double r = -1;
  ASSERT_EQ(srev_line_radius(srev(sb, cyl), kTol, &r), 0);
  EXPECT_NEAR(r, 2.25, 1e-12);
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 1}, g0[3] = {1, 0, 0}, g1[3] = {2, 0, 1};
  const int cone = surftest::add_srevolution(sb, 0, 2 * kPi, A, B,
                                             surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  EXPECT_EQ(srev_line_radius(srev(sb, cone), kTol, &r), -1);
  EXPECT_EQ(srev_line_radius(srev(sb, add_torus_srev(sb, 3, 1, 0)), kTol, &r), -1);
}

// ---------------------------------------------------------------------------------------
// Tcylinders

TEST(FixerTcylClassify, CircularTcylinderAndCoaxialCylinderSrev) {
  surface_block sb;
  const double top[3] = {0, 0, 3};
  const int round = add_round_tcyl(sb, kO, 2, kX, kY, kO, top);
  const int same = add_cyl_srev(sb, 2, 0.3);
  const int thicker = add_cyl_srev(sb, 2.2, 0.3);
  double a = -7, b = -7;
  EXPECT_EQ(classify_tcyl_srev(tcyl(sb, round), srev(sb, same), kTol, &a, &b), 1);
  EXPECT_EQ(a, -7);  // neither parameter is written
  EXPECT_EQ(classify_tcyl_srev(tcyl(sb, round), srev(sb, thicker), kTol, &a, &b), 0);
}

// Plane strips against a cylinder-like srevolution of radius 2 about z, touching it along
// the line at angle phi: the contact's parameters put the touching line on both surfaces.
TEST(FixerTcylClassify, PlaneStripsAgainstACylinder) {
  const double phi = 0.7;
  const double n[3] = {std::cos(phi), std::sin(phi), 0};
  const double t[3] = {-n[1], n[0], 0};  // horizontal in the strip's plane
  const double tilt[3] = {t[0] / std::sqrt(2.0), t[1] / std::sqrt(2.0), 1 / std::sqrt(2.0)};
  auto at = [&](double s, const double* d, double z, double* out) {
    for (int i = 0; i < 3; ++i) out[i] = 2 * n[i] + s * d[i] + z * kZ[i];
  };
  struct row {
    const char* what;
    const double* gen_dir;    // generator direction
    const double* sweep_dir;  // sweep direction
    int expected;
  } rows[] = {
      {"sweep along the axis", t, kZ, 3},
      {"generator along the axis, sweep across", kZ, t, 4},
      {"neither along the axis", tilt, t, 6},
  };
  for (const row& r : rows) {
    surface_block sb;
    const int cyl = add_cyl_srev(sb, 2, 0.0);
    double p0[3], p1[3], d0[3], d1[3];
    at(-1.5, r.gen_dir, 0.0, p0);  // the generator runs 3 units through the contact line
    at(1.5, r.gen_dir, 0.0, p1);
    for (int i = 0; i < 3; ++i) {
      d0[i] = -1.0 * r.sweep_dir[i];
      d1[i] = 2.0 * r.sweep_dir[i];
    }
    const int strip = add_strip(sb, p0, p1, d0, d1);
    double a = -7, b = -7;
    ASSERT_EQ(classify_tcyl_srev(tcyl(sb, strip), srev(sb, cyl), kTol, &a, &b), r.expected)
        << r.what;
    EXPECT_NEAR(std::remainder(b - phi, 2 * kPi), 0.0, 1e-6) << r.what;  // touching meridian
    if (r.expected == 3) {
      EXPECT_NEAR(a, 1.5, 1e-6) << r.what;  // distance from the generator's first point
    } else if (r.expected == 4) {
      // T's v of the contact: one third along the sweep from -1 to 2.
      EXPECT_NEAR(a, 1.0 / 3.0, 1e-6) << r.what;
      double P[3];
      tcyl_point(tcyl(sb, strip), 0.5, a, P);
      EXPECT_NEAR(std::hypot(P[0], P[1]), 2.0, 1e-6) << r.what;
    } else {
      EXPECT_EQ(a, 0.0) << r.what;
    }
    double Q[3];
    srev_point(srev(sb, cyl), 0.5, b, Q);
    EXPECT_NEAR(Q[0], 2 * n[0], 1e-6) << r.what;
    EXPECT_NEAR(Q[1], 2 * n[1], 1e-6) << r.what;
  }
}

// Circular tcylinders and a plane strip against a torus about z (tube 0.8 about the circle
// of radius 3 at height 1) and a sphere.
TEST(FixerTcylClassify, ArcTcylindersAndStripsAgainstArcSrevolutions) {
  surface_block sb;
  const int torus = add_torus_srev(sb, 3, 0.8, 1.0);
  const double A[3] = {-3, 0, 0}, B[3] = {3, 0, 0};
  const int sphere = surftest::add_srevolution(
      sb, 0, 2 * kPi, A, B, surftest::gen(GCO_CONIC, surftest::arc(kO, 2, kX, kZ, 0, kPi)));
  const double up[3] = {0, 0, 3}, c_bend[3] = {3, 0, 1}, y0[3] = {0, -2, 0}, y1[3] = {0, 2, 0};
  // Coaxial through the torus hole, radius 3 - 0.8: touches the inner equator.
  const int inner = add_round_tcyl(sb, kO, 2.2, kX, kY, kO, up);
  // Radius 2 about z: holds the sphere of radius 2 (whose axis is x).
  const int round = add_round_tcyl(sb, kO, 2, kX, kY, kO, up);
  // Radius 0.8 about the tangent of the torus centre circle at (3, 0, 1).
  const int bend = add_round_tcyl(sb, c_bend, 0.8, kX, kZ, y0, y1);
  const double s0[3] = {-5, 0, 1.8}, s1[3] = {5, 0, 1.8}, h0[3] = {-5, 0, 1.9}, h1[3] = {5, 0, 1.9};
  const int strip_top = add_strip(sb, s0, s1, y0, y1);
  const int strip_high = add_strip(sb, h0, h1, y0, y1);
  struct row {
    const char* what;
    int t, s, expected;
  } rows[] = {
      {"coaxial circular tcylinder on the inner equator", inner, torus, 2},
      {"sphere inside an equal-radius circular tcylinder", round, sphere, 5},
      {"circular tcylinder along the bend's tangent", bend, torus, 7},
      {"strip on top of the torus", strip_top, torus, 5},
      {"strip above the torus", strip_high, torus, 0},
  };
  for (const row& r : rows) {
    double a = -7, b = -7;
    EXPECT_EQ(classify_tcyl_srev(tcyl(sb, r.t), srev(sb, r.s), kTol, &a, &b), r.expected)
        << r.what;
    if (r.t == inner) {
      // The contact circle: the tcylinder at a third of its sweep, the torus tube at pi.
      EXPECT_NEAR(a, 1.0 / 3.0, 1e-6);
      EXPECT_NEAR(b, kPi, 1e-6);
      double P[3], Q[3];
      tcyl_point(tcyl(sb, inner), 0.0, a, P);
      srev_point(srev(sb, torus), b, 0.0, Q);
      EXPECT_NEAR(surftest::distance(P, Q), 0.0, 1e-6);
    }
    if (r.t == strip_top) {
      EXPECT_NEAR(b, kPi / 2, 1e-6);  // the top of the tube
    }
  }
}

TEST(FixerTcylClassify, ConeAgainstAStripOfItsOwnSlopeIsLeftWithATrace) {
  reset_options();
  testlog::captured_log log;
  progress_log.debug = 1;
  fix_debug = 1;
  surface_block sb;
  // Cone about z, half-angle 45 degrees; a strip swept at 45 degrees to the axis.
  const double A[3] = {0, 0, 0}, B[3] = {0, 0, 4}, g0[3] = {1, 0, 0}, g1[3] = {3, 0, 2};
  const int cone = surftest::add_srevolution(sb, 0, 2 * kPi, A, B,
                                             surftest::gen(GCO_STRING, surftest::line(g0, g1)));
  const double p0[3] = {0, -5, 0}, p1[3] = {0, 5, 0}, d0[3] = {5, 0, 0}, d1[3] = {7, 0, 2};
  const int strip = add_strip(sb, p0, p1, d0, d1);
  double a = -7, b = -7;
  EXPECT_EQ(classify_tcyl_srev(tcyl(sb, strip), srev(sb, cone), kTol, &a, &b), 0);
  EXPECT_NE(log.text().find("tcyl srev type 3 cone check required\n"), std::string::npos)
      << log.text();
  fix_debug = 0;
}

// A tcylinder of radius 1 whose sweep leans by theta out of the plane x = 1 that holds its
// ruling at angle 0; the edge's vertices sit on that ruling, a length L apart.
TEST(FixerTcylClassify, PlaneRulingByLeanOfTheSweep) {
  struct row {
    double theta, L;
    int expected;
  } rows[] = {
      {0.0, 1.0, 1},     // parallel: no evaluation needed
      {0.003, 0.01, 1},  // nearly parallel: the short ruling stays within tol of the plane
      {0.003, 1.0, 0},   // nearly parallel: the long ruling leaves the plane by 0.003
      {0.006, 0.01, 0},  // too steep to be tested
  };
  const double tol = 1e-4;
  for (const row& r : rows) {
    surface_block sb;
    const double d1[3] = {r.L * std::sin(r.theta), 0, r.L * std::cos(r.theta)};
    const int round = add_round_tcyl(sb, kO, 1, kX, kY, kO, d1, -1, 1);
    const double org[3] = {1, 0, 0};
    const int pl = add_plane(sb, org, kY, kZ);
    const double v1[3] = {1, 0, 0}, v2[3] = {1 + d1[0], 0, d1[2]};
    const int a = blocks::add_entity(&sb.b, GCO_VERTEX, 'g', create_vertex(2300, v1, 0, 0, nullptr));
    const int b = blocks::add_entity(&sb.b, GCO_VERTEX, 'g', create_vertex(2300, v2, 0, 0, nullptr));
    double u = -7;
    EXPECT_EQ(tcyl_plane_ruling(tcyl(sb, round), plane(sb, pl), tol, &sb.b, a, b, &u), r.expected)
        << r.theta << " " << r.L;
    if (r.expected == 1) {
      EXPECT_NEAR(u, 0.0, 1e-6);
    }
  }
}

TEST(FixerTcylClassify, TcylinderPairsByGeneratorAndSweep) {
  surface_block sb;
  const double up[3] = {0, 0, 3}, down[3] = {0, 0, -3}, far[3] = {0, 0, 5};
  const double c2[3] = {0, 0, 0.5}, tilted[3] = {0, 1, 3};
  const int base = add_round_tcyl(sb, kO, 2, kX, kY, kO, up);
  const int same = add_round_tcyl(sb, kO, 2, kX, kY, kO, up);
  const int longer = add_round_tcyl(sb, kO, 2, kX, kY, kO, far);
  const int reversed = add_round_tcyl(sb, kO, 2, kX, kY, kO, down);
  const int moved = add_round_tcyl(sb, c2, 2, kX, kY, kO, up);
  const int other = add_round_tcyl(sb, kO, 3, kX, kY, kO, up);
  const int leaning = add_round_tcyl(sb, kO, 2, kX, kY, kO, tilted);
  const double p0[3] = {2, 0, 0}, p1[3] = {2, 1, 0};
  const int strip = add_strip(sb, p0, p1, kO, up);
  struct row {
    const char* what;
    int other, expected;
  } rows[] = {
      {"same generator and directrix", same, 1},
      {"same generator, longer sweep", longer, 2},
      {"swept the opposite way", reversed, 3},
      {"generator moved along the sweep", moved, 3},
      {"unrelated generator, same sweep", other, 4},
      {"sweeps not parallel", leaning, 0},
      {"generators of different curve types", strip, 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(classify_tcyl_pair(tcyl(sb, base), tcyl(sb, r.other), kTol), r.expected) << r.what;
}

// A plane strip x = 2 tangent to a right circular tcylinder of radius 2 about z; called
// with the strip second and first, each gets its own parameter: the arc angle of the
// contact ruling on the circular one, the fraction along the strip's line on the strip.
TEST(FixerTcylClassify, StripTangentToACircularTcylinderInBothOrders) {
  surface_block sb;
  const double up[3] = {0, 0, 3};
  const int round = add_round_tcyl(sb, kO, 2, kX, kY, kO, up);
  const double p0[3] = {2, -1, 0}, p1[3] = {2, 3, 0};  // touches at a quarter of its length
  const int strip = add_strip(sb, p0, p1, kO, up);
  double a = -7, b = -7;
  ASSERT_EQ(classify_tcyl_pair(tcyl(sb, round), tcyl(sb, strip), kTol), 0);
  ASSERT_EQ(classify_tcyl_contact(tcyl(sb, round), tcyl(sb, strip), kTol, &a, &b), 5);
  EXPECT_NEAR(a, 0.0, 1e-9);
  EXPECT_NEAR(b, 0.25, 1e-9);
  double P[3], Q[3];
  tcyl_point(tcyl(sb, round), a, 0.5, P);
  tcyl_point(tcyl(sb, strip), b, 0.5, Q);
  EXPECT_NEAR(surftest::distance(P, Q), 0.0, 1e-9);
  double c = -7, d = -7;
  ASSERT_EQ(classify_tcyl_contact(tcyl(sb, strip), tcyl(sb, round), kTol, &c, &d), 5);
  EXPECT_NEAR(c, b, 1e-9);
  EXPECT_NEAR(d, a, 1e-9);
  // Turned so that the contact is at 2 rad on the arc.
  const double n[3] = {std::cos(2.0), std::sin(2.0), 0};
  const double q0[3] = {2 * n[0] + n[1], 2 * n[1] - n[0], 0};
  const double q1[3] = {2 * n[0] - n[1], 2 * n[1] + n[0], 0};
  const int turned = add_strip(sb, q0, q1, kO, up);
  ASSERT_EQ(classify_tcyl_contact(tcyl(sb, turned), tcyl(sb, round), kTol, &c, &d), 5);
  EXPECT_NEAR(d, 2.0, 1e-9);
  EXPECT_NEAR(c, 0.5, 1e-9);
}

// A plane strip and a tcylinder with a pcurve generator, swept the same way, whose
// generators end on one ruling.
TEST(FixerTcylClassify, GeneratorsEndingOnACommonRuling) {
  surface_block sb;
  const double up[3] = {0, 0, 2}, up2[3] = {0, 0, 1.5};
  const std::vector<double> xyzw = {1, 0, 0, 1, 1.5, 0.5, 0, 1, 2, 0, 0, 1};
  const int bump = surftest::add_tcylinder(
      sb, 0.0, 1.0, kO, up, surftest::gen(GCO_PCURVE, surftest::nurbs(2, xyzw, {0, 0, 4, 4}, 0)));
  const double p0[3] = {-1, 0, 0.25}, p1[3] = {1, 0, 0.25};  // ends below the pcurve's start
  const int strip = add_strip(sb, p0, p1, kO, up2);
  ASSERT_EQ(classify_tcyl_pair(tcyl(sb, bump), tcyl(sb, strip), kTol), 0);
  double a = -7, b = -7;
  ASSERT_EQ(classify_tcyl_contact(tcyl(sb, bump), tcyl(sb, strip), kTol, &a, &b), 4);
  EXPECT_EQ(a, 0.0);  // start of the pcurve's range
  EXPECT_EQ(b, 1.0);  // end of the string's
}

TEST(FixerTcylClassify, RulingsCoincideOnParallelSweeps) {
  surface_block sb;
  const double up[3] = {0, 0, 3}, down[3] = {0, 0, -1}, tilt[3] = {0, 1, 3};
  const int a = add_round_tcyl(sb, kO, 2, kX, kY, kO, up);
  const int b = add_round_tcyl(sb, kO, 2, kX, kY, kO, down);
  const int c = add_round_tcyl(sb, kO, 2, kX, kY, kO, tilt);
  EXPECT_EQ(tcyl_rulings_coincide(tcyl(sb, a), tcyl(sb, b), kTol, 1.0, 1.0), 5);
  EXPECT_EQ(tcyl_rulings_coincide(tcyl(sb, a), tcyl(sb, b), kTol, 1.0, 1.1), 0);
  EXPECT_EQ(tcyl_rulings_coincide(tcyl(sb, a), tcyl(sb, c), kTol, 1.0, 1.0), 0);
}

// ---------------------------------------------------------------------------------------
// Psurfaces

// Degree 1 x 1, three columns and two rows, knots as given (u) and 0, 1 (v).
gco::psurface* patch(const std::vector<double>& rows_xyz, const std::vector<double>& uknots,
                     const double* origin = kO) {
  std::vector<double> pts;
  for (size_t i = 0; i < rows_xyz.size() / 3; ++i) {
    pts.insert(pts.end(), rows_xyz.begin() + 3 * i, rows_xyz.begin() + 3 * i + 3);
    pts.push_back(1.0);
  }
  const double vk[2] = {0, 1};
  return create_psurface(802, 1, 1, 3, 2, pts.data(), 0.0, uknots.data(), vk, origin, 0, 0, 0,
                         0, 0, 0, 0);
}

TEST(FixerPsurfClassify, PsurfacePairsAlongBoundaryRows) {
  surface_block sb;
  // A's last row (v = vmax) is the shared row (0,1,0) (1,1,0.2) (2,1,0).
  const std::vector<double> shared = {0, 1, 0, 1, 1, 0.2, 2, 1, 0};
  const std::vector<double> shared_rev = {2, 1, 0, 1, 1, 0.2, 0, 1, 0};
  auto with_rows = [](const std::vector<double>& first, const std::vector<double>& second) {
    std::vector<double> r = first;
    r.insert(r.end(), second.begin(), second.end());
    return r;
  };
  const std::vector<double> a_first = {0, 0, 0, 1, 0, 0, 2, 0, 0};
  const std::vector<double> b_second = {0, 2, 0, 1, 2, 0, 2, 2, 0};
  const int A = surftest::add_psurface(sb, patch(with_rows(a_first, shared), {0, 0.5, 1}));
  const int B_other_knots =
      surftest::add_psurface(sb, patch(with_rows(shared, b_second), {0, 0.7, 1}));
  const int B_reversed =
      surftest::add_psurface(sb, patch(with_rows(shared_rev, b_second), {0, 0.5, 1}));
  const int B_same = surftest::add_psurface(sb, patch(with_rows(shared, b_second), {0, 0.5, 1}));
  const std::vector<double> bent = {0, 1, 0, 1, 1, 0.5, 2, 1, 0};
  const int B_bent = surftest::add_psurface(sb, patch(with_rows(bent, b_second), {0, 0.5, 1}));
  const std::vector<double> half = {0, 1, 0, 1, 1.5, 0, 2, 2, 0};
  const int B_corner = surftest::add_psurface(sb, patch(with_rows(half, b_second), {0, 0.5, 1}));
  const double away[3] = {0, 0, 5};
  const int B_away =
      surftest::add_psurface(sb, patch(with_rows(shared, b_second), {0, 0.5, 1}, away));
  const int A_copy = surftest::add_psurface(sb, patch(with_rows(a_first, shared), {0, 0.5, 1}));
  struct row {
    const char* what;
    int b, fa, fb, expected;
  } rows[] = {
      {"shared row, knots 0 0.5 1 against 0 0.7 1", B_other_knots, 4, 3, 2},
      {"shared row reversed in B, equal knots", B_reversed, 4, 3, 1},
      {"shared row, equal knots", B_same, 4, 3, 1},
      {"same ends, an inner point apart", B_bent, 4, 3, 0},
      {"one corner shared", B_corner, 4, 3, 3},
      {"no corner shared", B_away, 4, 3, 4},
      {"identical surfaces", A_copy, 4, 3, 10},
      {"both forms inner iso-lines", B_same, 5, 6, 0},
      {"inner iso-line against a boundary", B_same, 5, 3, 4},
      {"boundary against no iso-line", B_same, 4, 0, 4},
      {"inner iso-line against no iso-line", B_same, 6, 0, 0},
      {"no iso-line on either", B_same, 0, 0, 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(classify_psurf_pair(psurf(sb, A), psurf(sb, r.b), r.fa, r.fb, 1e-6), r.expected)
        << r.what;
}

TEST(FixerPsurfClassify, CornerPointsInBoxOrder) {
  const std::vector<double> rows_xyz = {0, 0, 0, 1, 0, 0, 2, 0, 1, 0, 1, 0, 1, 1, 0, 2, 1, 3};
  const double origin[3] = {10, 20, 30};
  gco::psurface* s = patch(rows_xyz, {0, 0.5, 1}, origin);
  double c[12];
  ASSERT_EQ(get_psurface_corner_points(s, c), 0);
  const double expected[12] = {10, 20, 30, 12, 20, 31, 10, 21, 30, 12, 21, 33};
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(c[i], expected[i]) << i;
  free_psurface(&s);
}

}  // namespace
