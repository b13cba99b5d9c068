// psurface point evaluation against Open CASCADE and the parameter rules.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "geometry/surfaces/psurface_eval.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"
#include "testsupport/param_names.h"

namespace {

struct surface_holder {
  gco::psurface* s;
  explicit surface_holder(gco::psurface* p) : s(p) {}
  ~surface_holder() { oracle::free_test_psurface(&s); }
  surface_holder(const surface_holder&) = delete;
  surface_holder& operator=(const surface_holder&) = delete;
};

double dist(const double* a, const gp_Pnt& p) {
  return std::sqrt((a[0] - p.X()) * (a[0] - p.X()) + (a[1] - p.Y()) * (a[1] - p.Y()) +
                   (a[2] - p.Z()) * (a[2] - p.Z()));
}

// Degrees 1 to 7 in each direction, rational or not, repeated interior knots: points on a
// grid and at random pairs agree with Open CASCADE within 1e-10 of the net size.
TEST(PsurfaceOracle, PointsMatchOpenCascade) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> deg(1, 7), extra(0, 5);
  int surfaces = 0;
  for (int round = 0; round < 160; ++round, ++surfaces) {
    const int pu = 1 + round % 7, pv = deg(rng);
    const bool rational = round % 2 == 0, repeats = round % 3 != 0;
    surface_holder h(oracle::random_nurbs_psurface(rng, pu, pv, pu + 1 + extra(rng),
                                                   pv + 1 + extra(rng), rational, repeats));
    Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*h.s);
    const double u0 = h.s->uknots[0], u1 = h.s->uknots[h.s->ncols + pu - 2];
    const double v0 = h.s->vknots[0], v1 = h.s->vknots[h.s->nrows + pv - 2];
    std::vector<double> uv;
    // An iso-line grid (shared u or v between neighbours) and random pairs.
    for (int i = 0; i <= 6; ++i)
      for (int j = 0; j <= 6; ++j) {
        uv.push_back(u0 + (u1 - u0) * i / 6.0);
        uv.push_back(v0 + (v1 - v0) * j / 6.0);
      }
    std::uniform_real_distribution<double> ru(u0, u1), rv(v0, v1);
    for (int k = 0; k < 30; ++k) {
      uv.push_back(ru(rng));
      uv.push_back(rv(rng));
    }
    const int n = (int)uv.size() / 2;
    std::vector<double> out(3 * n);
    ASSERT_EQ(eval_psurface_points(h.s, n, uv.data(), out.data()), 0);
    const double size = oracle::net_size(*h.s);
    for (int k = 0; k < n; ++k)
      ASSERT_LE(dist(&out[3 * k], ref->Value(uv[2 * k], uv[2 * k + 1])), 1e-10 * size)
          << "degrees " << pu << ", " << pv << " rational " << rational << " pair " << k;
  }
  EXPECT_GE(surfaces, 150);
}

// Kinds 's' and 'z' take uniform knots from their sizes, whatever the record stores: a
// Bspline surface with 5 columns of degree 3 runs over u in 0 .. 2.
TEST(PsurfaceOracle, BsplineAndBezierKindsUseUniformKnots) {
  std::mt19937 rng(5);
  for (char kind : {'s', 'z'}) {
    const int pu = 3, pv = 2;
    const int nc = kind == 's' ? 5 : 4, nr = kind == 's' ? 4 : 3;
    std::vector<double> bogus_u(nc + pu - 1, 7.0), bogus_v(nr + pv - 1, 7.0);
    surface_holder h(oracle::make_psurface(kind, pu, pv, nc, nr,
                                           oracle::random_points(rng, nc * nr, 4.0, false),
                                           bogus_u, bogus_v, nullptr, 0));
    Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*h.s);
    const double umax = nc - pu, vmax = nr - pv;
    const double uv[8] = {0, 0, umax, vmax, 0.37 * umax, 0.81 * vmax, umax, 0};
    double out[12];
    ASSERT_EQ(eval_psurface_points(h.s, 4, uv, out), 0);
    for (int k = 0; k < 4; ++k) EXPECT_LE(dist(&out[3 * k], ref->Value(uv[2 * k], uv[2 * k + 1])), 1e-12);
  }
}

TEST(PsurfaceEval, EqualWeightsGiveThePolynomialSurface) {
  std::mt19937 rng(6);
  std::vector<double> pts = oracle::random_points(rng, 4 * 5, 3.0, false);
  std::vector<double> uk = {0, 0, 1, 2, 2}, vk = {0, 0, 0, 1, 1, 1};
  surface_holder plain(oracle::make_psurface('n', 2, 3, 4, 4, std::vector<double>(pts.begin(), pts.begin() + 64), uk, vk, nullptr, 0));
  std::vector<double> heavy(pts.begin(), pts.begin() + 64);
  for (int i = 0; i < 16; ++i) heavy[4 * i + 3] = 2.5;
  surface_holder weighted(oracle::make_psurface('n', 2, 3, 4, 4, heavy, uk, vk, nullptr, 1));
  const double uv[6] = {0.1, 0.2, 1.5, 0.9, 2, 1};
  double a[9], b[9];
  ASSERT_EQ(eval_psurface_points(plain.s, 3, uv, a), 0);
  ASSERT_EQ(eval_psurface_points(weighted.s, 3, uv, b), 0);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(a[k], b[k], 1e-14);
}

struct WrapCase {
  double t, lo, hi, result;
};
class Wrap : public ::testing::TestWithParam<WrapCase> {};
TEST_P(Wrap, IntoTheRange) {
  const WrapCase& c = GetParam();
  double r = -99;
  wrap_periodic_param(c.t, c.lo, c.hi, &r);
  EXPECT_NEAR(r, c.result, 1e-12);
}
INSTANTIATE_TEST_SUITE_P(PsurfaceEval, Wrap,
                         ::testing::Values(WrapCase{1.25, 0, 1, 0.25}, WrapCase{-0.5, 0, 1, 0.5},
                                           WrapCase{1.0, 0, 1, 1.0}, WrapCase{0.0, 0, 1, 0.0},
                                           WrapCase{7.5, 2, 4, 3.5}, WrapCase{-3.25, 0, 1, 0.75},
                                           WrapCase{5.0, 1, 1.00005, 1.000025}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) {
                           return "t" + testsupport::number_name(info.param.t) + "_in_" +
                                  testsupport::number_name(info.param.lo) + "_" +
                                  testsupport::number_name(info.param.hi);
                         });

// Closed directions wrap; a closed direction of tiny range evaluates at its middle.
TEST(PsurfaceEval, ClosedDirectionsWrap) {
  std::mt19937 rng(7);
  std::vector<double> pts = oracle::random_points(rng, 4 * 3, 3.0, true);
  surface_holder h(oracle::make_psurface('n', 2, 1, 4, 3, pts, {0, 0, 0.5, 1, 1}, {0, 0.5, 1},
                                         nullptr, 1));
  h.s->uclosed = 1;
  const double uv[8] = {1.25, 0.3, 0.25, 0.3, -0.5, 0.7, 0.5, 0.7};
  double out[12];
  ASSERT_EQ(eval_psurface_points(h.s, 4, uv, out), 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(out[c], out[3 + c], 1e-13);
    EXPECT_NEAR(out[6 + c], out[9 + c], 1e-13);
  }
  // Not closed in v: a v beyond the range is extrapolated, not wrapped.
  h.s->vknots[2] = 1.0;
  const double far[4] = {0.5, 1.5, 0.5, 0.5};
  ASSERT_EQ(eval_psurface_points(h.s, 2, far, out), 0);
  EXPECT_GT(std::fabs(out[0] - out[3]) + std::fabs(out[1] - out[4]) + std::fabs(out[2] - out[5]),
            1e-6);
  // A closed v range below 1e-4: every v is the middle.
  h.s->vknots[0] = 0.5;
  h.s->vknots[1] = 0.50002;
  h.s->vknots[2] = 0.50004;
  h.s->vclosed = 1;
  const double tiny[4] = {0.3, -7.0, 0.3, 0.50002};
  ASSERT_EQ(eval_psurface_points(h.s, 2, tiny, out), 0);
  for (int c = 0; c < 3; ++c) EXPECT_EQ(out[c], out[3 + c]);
}

// A direction's basis is kept while its parameter moves by no more than 1e-9 of its
// range: on z = 1e6 v, a v 0.5e-9 away from the previous pair's gives the previous z.
TEST(PsurfaceEval, BasisIsKeptForNearlyEqualParameters) {
  std::vector<double> net = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 1e6, 1, 1, 1, 1e6, 1};
  surface_holder h(oracle::make_psurface('n', 1, 1, 2, 2, net, {0, 1}, {0, 1}, nullptr, 0));
  const double v = 0.5;
  const double pairs[4] = {0.2, v, 0.3, v + 0.5e-9};
  double out[6];
  ASSERT_EQ(eval_psurface_points(h.s, 2, pairs, out), 0);
  EXPECT_DOUBLE_EQ(out[2], 1e6 * v);
  EXPECT_DOUBLE_EQ(out[5], 1e6 * v);  // reused basis
  EXPECT_NEAR(out[3], 0.3, 1e-15);    // u moved: recomputed
  const double alone[2] = {0.3, v + 0.5e-9};
  ASSERT_EQ(eval_psurface_points(h.s, 1, alone, out), 0);
  EXPECT_NEAR(out[2], 1e6 * (v + 0.5e-9), 1e-9);
  const double moved[4] = {0.2, v, 0.3, v + 2e-9};
  ASSERT_EQ(eval_psurface_points(h.s, 2, moved, out), 0);
  EXPECT_NEAR(out[5], 1e6 * (v + 2e-9), 1e-9);
}

TEST(PsurfaceEval, FailuresAreReported) {
  std::mt19937 rng(8);
  std::vector<double> pts = oracle::random_points(rng, 3 * 3, 3.0, false);
  {
    testlog::captured_log log;
    surface_holder h(oracle::make_psurface('n', 2, 2, 3, 3, pts, {0, 0, 1, 1}, {0, 0, 1, 1},
                                           nullptr, 0));
    // The third pair is 2.5 ranges beyond the last v knot.
    const double uv[6] = {0.1, 0.1, 0.5, 0.5, 0.25, 3.5};
    std::vector<double> out(9, 8.0);
    EXPECT_EQ(eval_psurface_points(h.s, 3, uv, out.data()), -1);
    EXPECT_NE(out[5], 8.0);
    for (int k = 6; k < 9; ++k) EXPECT_EQ(out[k], 8.0);
    const std::string text = log.text();
    EXPECT_NE(text.find("Failure to evaluate v basis values for v = 3.500000, u= 0.250000 on nsurface"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("v limits for surface are 0.000000, 1.000000"), std::string::npos);
    const double ubad[2] = {-2.0, 0.5};
    EXPECT_EQ(eval_psurface_points(h.s, 1, ubad, out.data()), -1);
    EXPECT_NE(log.text().find("Failure to evaluate u basis values for u = -2.000000, v = 0.500000 on nsurface"),
              std::string::npos);
  }
  {
    testlog::captured_log log;
    surface_holder h(oracle::make_psurface('x', 2, 2, 3, 3, pts, {}, {}, nullptr, 0));
    const double uv[2] = {0.5, 0.5};
    double out[3] = {8, 8, 8};
    EXPECT_EQ(eval_psurface_points(h.s, 1, uv, out), -1);
    EXPECT_NE(log.text().find("  Unsupported surface\n"), std::string::npos);
    for (double v : out) EXPECT_EQ(v, 8.0);
    // A net too small for its degree is refused the same way, without reading past it.
    h.s->kind = 's';
    h.s->degree_u = 3;
    EXPECT_EQ(eval_psurface_points(h.s, 1, uv, out), -1);
    for (double v : out) EXPECT_EQ(v, 8.0);
  }
}

}  // namespace
