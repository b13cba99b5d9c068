// Corner derivatives of psurface patches against Open CASCADE's LocalD2 on the patch's own
// spans (one-sided at a C0 knot line, as one-sided differences confirm), rational nets taken
// as the homogeneous values given, the bilinear patch's closed form; curvature of a line and
// a circle; pcurve derivatives on a named span against LocalD2.

#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <cmath>
#include <random>
#include <vector>

#include "brep/prep/patch_derivs.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "support/occt_oracle.h"

namespace {

// Distinct values of a full knot vector and their multiplicities (exact repeats).
void distinct(const std::vector<double>& full, std::vector<double>* values, std::vector<int>* mult) {
  values->clear();
  mult->clear();
  for (double k : full) {
    if (!values->empty() && k == values->back()) {
      ++mult->back();
    } else {
      values->push_back(k);
      mult->push_back(1);
    }
  }
}

// The psurface's net as the routine takes it: absolute points, times the weight when
// rational, then the weight.
std::vector<double> homogeneous_net(const gco::psurface& s) {
  std::vector<double> net;
  for (int r = 0; r < s.nrows; ++r)
    for (int c = 0; c < s.ncols; ++c) {
      const double* P = s.rows[r] + 4 * c;
      const double w = s.rational ? P[3] : 1.0;
      for (int i = 0; i < 3; ++i) net.push_back((P[i] + s.origin[i]) * w);
      net.push_back(w);
    }
  return net;
}

struct patch_table {
  std::vector<double> uk, vk, udist, vdist, out;
  std::vector<int> umult, vmult;
  int nu = 0, nv = 0;
};

patch_table corner_derivs(const gco::psurface& s) {
  patch_table t;
  t.uk = oracle::full_knots(s.uknots, s.ncols + s.degree_u - 1);
  t.vk = oracle::full_knots(s.vknots, s.nrows + s.degree_v - 1);
  distinct(t.uk, &t.udist, &t.umult);
  distinct(t.vk, &t.vdist, &t.vmult);
  t.nu = (int)t.udist.size() - 1;
  t.nv = (int)t.vdist.size() - 1;
  t.out.assign((size_t)t.nu * t.nv * PATCH_DOUBLES, -99.0);
  std::vector<double> net = homogeneous_net(s);
  EXPECT_EQ(psurf_patch_corner_derivs(net.data(), s.ncols, s.nrows, s.degree_u, s.degree_v,
                                      t.uk.data(), t.nu, t.umult.data(), t.vk.data(), t.nv,
                                      t.vmult.data(), s.rational, 2, t.out.data()),
            0);
  return t;
}

// A degree (3, 2) psurface, 8 x 6 points: u knots with a C0 line at 1.5 (multiplicity 3),
// v knots with a double knot at 0.7.
gco::psurface* test_surface(bool rational, unsigned seed) {
  std::mt19937 rng(seed);
  const std::vector<double> uk = {0, 0, 0, 1.5, 1.5, 1.5, 2.25, 3, 3, 3};
  const std::vector<double> vk = {-1, -1, 0.7, 0.7, 1.6, 2, 2};
  std::vector<double> pts = oracle::random_points(rng, 8 * 6, 2.0, rational);
  const double origin[3] = {0.3, -0.2, 0.5};
  return oracle::make_psurface('n', 3, 2, 8, 6, pts, uk, vk, origin, rational ? 1 : 0);
}

void expect_vec(const double* got, const gp_Vec& want, double tol, const char* what) {
  EXPECT_NEAR(got[0], want.X(), tol) << what;
  EXPECT_NEAR(got[1], want.Y(), tol) << what;
  EXPECT_NEAR(got[2], want.Z(), tol) << what;
}

// Every corner of every patch, plain and rational (its net passed weighted), equals
// LocalD2 evaluated with that patch's spans.
TEST(PatchCornerDerivs, MatchOpenCascadeOnThePatchSpans) {
  for (bool rational : {false, true}) {
    gco::psurface* s = test_surface(rational, rational ? 11u : 7u);
    ASSERT_NE(s, nullptr);
    Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*s);
    patch_table t = corner_derivs(*s);
    ASSERT_EQ(t.nu, 3);
    ASSERT_EQ(t.nv, 3);
    for (int i = 0; i < t.nv; ++i)
      for (int k = 0; k < t.nu; ++k)
        for (int c = 0; c < 4; ++c) {
          const double u = t.udist[k + (c & 1)], v = t.vdist[i + (c >> 1)];
          gp_Pnt P;
          gp_Vec d[5];
          ref->LocalD2(u, v, k + 1, k + 2, i + 1, i + 2, P, d[0], d[1], d[2], d[3], d[4]);
          const double* r = &t.out[(size_t)(i * t.nu + k) * PATCH_DOUBLES + c * PATCH_CORNER_DOUBLES];
          SCOPED_TRACE(testing::Message() << "rational " << rational << " patch " << i << "," << k
                                          << " corner " << c);
          expect_vec(r + 0, gp_Vec(P.XYZ()), 1e-10, "S");
          expect_vec(r + 3, d[0], 1e-8, "Su");
          expect_vec(r + 6, d[2], 1e-7, "Suu");
          expect_vec(r + 9, d[1], 1e-8, "Sv");
          expect_vec(r + 12, d[3], 1e-7, "Svv");
          expect_vec(r + 15, d[4], 1e-7, "Suv");
        }
    oracle::free_test_psurface(&s);
  }
}

// At the C0 line u = 1.5 the end corner of the span before it and the start corner of the
// span after it have different Su, each its own one-sided difference.
TEST(PatchCornerDerivs, C0KnotLineGivesOneSidedDerivatives) {
  gco::psurface* s = test_surface(false, 3u);
  Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*s);
  patch_table t = corner_derivs(*s);
  const double h = 1e-5, u = 1.5, v = -1.0;
  auto S = [&](double uu) { return ref->Value(uu, v).XYZ(); };
  const gp_Vec back((3 * S(u) - 4 * S(u - h) + S(u - 2 * h)) / (2 * h));
  const gp_Vec fwd((-3 * S(u) + 4 * S(u + h) - S(u + 2 * h)) / (2 * h));
  const double* end_of_first = &t.out[1 * PATCH_CORNER_DOUBLES];  // patch 0, corner 1
  const double* start_of_second = &t.out[PATCH_DOUBLES];          // patch 1, corner 0
  expect_vec(end_of_first + 3, back, 1e-6, "Su before the knot");
  expect_vec(start_of_second + 3, fwd, 1e-6, "Su after the knot");
  EXPECT_GT((back - fwd).Magnitude(), 0.1);
  oracle::free_test_psurface(&s);
}

// A bilinear patch: Suu = Svv = 0 and Suv = P00 - P10 - P01 + P11 at all four corners.
TEST(PatchCornerDerivs, BilinearPatch) {
  const double net[16] = {0, 0, 0, 1, 2, 0, 1, 1, 0, 3, 0, 1, 2, 2, 4, 1};
  const double knots[4] = {0, 0, 1, 1};
  const int mult[2] = {2, 2};
  double out[PATCH_DOUBLES];
  ASSERT_EQ(psurf_patch_corner_derivs(net, 2, 2, 1, 1, knots, 1, mult, knots, 1, mult, 0, 2, out),
            0);
  const double suv[3] = {0 - 2 - 0 + 2, 0 - 0 - 3 + 2, 0 - 1 - 0 + 4};
  for (int c = 0; c < 4; ++c) {
    const double* r = out + c * PATCH_CORNER_DOUBLES;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r[6 + i], 0.0);
      EXPECT_EQ(r[12 + i], 0.0);
      EXPECT_NEAR(r[15 + i], suv[i], 1e-15);
      EXPECT_NEAR(r[i], net[4 * c + i], 1e-15);  // corner c is control point c
    }
  }
  // Multiplicities that do not add up to the net: -1.
  const int bad[2] = {2, 1};
  EXPECT_EQ(psurf_patch_corner_derivs(net, 2, 2, 1, 1, knots, 1, bad, knots, 1, mult, 0, 2, out),
            -1);
}

// The rational rule on a homogeneous table of a known quotient: (t, 0, 0) / (1 + t) along u.
TEST(PatchCornerDerivs, RationalRuleAndZeroWeight) {
  // A[k][0] = k-th derivative of (x w, 0, 0, w) with x w = t, w = 1 + t at t = 0, n = 2.
  double A[9 * 4] = {};
  A[0 * 4 + 3] = 1.0;            // (0,0): w
  A[3 * 4 + 0] = 1.0;            // (1,0): (x w)' = 1
  A[3 * 4 + 3] = 1.0;            //        w' = 1
  double D[9 * 3];
  ASSERT_EQ(rational_surface_derivs(A, 2, D), 0);
  // x = t / (1 + t): x' = 1, x'' = -2 at t = 0.
  EXPECT_NEAR(D[3 * 3], 1.0, 1e-15);
  EXPECT_NEAR(D[6 * 3], -2.0, 1e-15);
  A[3] = 0.0;
  EXPECT_EQ(rational_surface_derivs(A, 2, D), -1);
}

TEST(CurveCurvature, LineCircleAndTinyCross) {
  struct c_case {
    double d1[3], d2[3], expected;
  };
  for (const c_case& c : {c_case{{1, 2, 3}, {2, 4, 6}, 0.0}, c_case{{0, 2, 0}, {-2, 0, 0}, 0.5},
                          c_case{{1, 0, 0}, {0, 1e-7, 0}, 0.0},
                          c_case{{0, 0, 0}, {1, 0, 0}, 0.0}}) {
    double k = -1.0;
    curve_curvature(c.d1, c.d2, &k);
    EXPECT_NEAR(k, c.expected, 1e-15);
  }
}

// Point, first and second derivative on a named span equal LocalD2 there, the origin added
// only when asked; a rational record of equal weights is evaluated as plain and keeps
// rational 0.
TEST(PcurveDerivsAt, NamedSpanAgainstOpenCascade) {
  std::mt19937 rng(5);
  const std::vector<double> knots = {0, 0, 0, 1, 1, 1, 2.5, 4, 4, 4};  // C0 at 1
  std::vector<double> pts = oracle::random_points(rng, 8, 3.0, true);
  const double origin[3] = {1.0, -2.0, 0.5};
  gco::pcurve* pc = oracle::make_nurbs_pcurve(3, pts, knots, origin, 1);
  ASSERT_NE(pc, nullptr);
  Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*pc);
  // Spans by their first control point: [0, 1] first 0, [1, 2.5] first 3, [2.5, 4] first 4.
  struct span_case {
    int first, k1;
    double t;
  };
  for (const span_case& c : {span_case{0, 1, 1.0}, span_case{3, 2, 1.0}, span_case{3, 2, 1.7},
                             span_case{4, 3, 4.0}}) {
    gp_Pnt P;
    gp_Vec V1, V2;
    ref->LocalD2(c.t, c.k1, c.k1 + 1, P, V1, V2);
    double out[9];
    ASSERT_EQ(pcurve_derivs_at(pc, c.t, c.first, 2, 1, out), 0);
    expect_vec(out, gp_Vec(P.XYZ()), 1e-10, "point");
    expect_vec(out + 3, V1, 1e-8, "first");
    expect_vec(out + 6, V2, 1e-7, "second");
    ASSERT_EQ(pcurve_derivs_at(pc, c.t, c.first, 2, 0, out), 0);
    expect_vec(out, gp_Vec(P.XYZ()) - gp_Vec(origin[0], origin[1], origin[2]), 1e-10, "relative");
  }
  EXPECT_EQ(pc->rational, 1);
  double out[12];
  for (double& o : out) o = -5.0;
  ASSERT_EQ(pcurve_derivs_at(pc, 2.0, 4, 7, 1, out), 0);  // clamped to 2 derivatives
  EXPECT_EQ(out[9], -5.0);
  EXPECT_EQ(pcurve_derivs_at(pc, 2.0, 5, 2, 1, out), -1);  // no such span
  free_pcurve(&pc);

  for (size_t i = 3; i < pts.size(); i += 4) pts[i] = 2.0;
  gco::pcurve* equal = oracle::make_nurbs_pcurve(3, pts, knots, origin, 1);
  gco::pcurve* plain = oracle::make_nurbs_pcurve(3, pts, knots, origin, 0);
  double a[9], b[9];
  ASSERT_EQ(pcurve_derivs_at(equal, 1.7, 3, 2, 1, a), 0);
  ASSERT_EQ(pcurve_derivs_at(plain, 1.7, 3, 2, 1, b), 0);
  EXPECT_EQ(equal->rational, 0);
  for (int i = 0; i < 9; ++i) EXPECT_NEAR(a[i], b[i], 1e-12);
  free_pcurve(&equal);
  free_pcurve(&plain);
}

}  // namespace
