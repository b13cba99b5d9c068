// Evaluation at lists of parameters (span polynomial reused along the list) against the
// same routines called one parameter at a time, which never reuse a span.
#include <gtest/gtest.h>

#include <Geom_BSplineCurve.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/curves/pcurve_kind_eval.h"
#include "geometry/curves/span_poly.h"
#include "support/occt_oracle.h"

namespace {

struct cache_case {
  char kind;
  int degree;
  bool rational;
};

// Parameters (in the curve's own range lo .. hi) that stress the span reuse: every knot,
// values a hair either side of it, a dense sweep, the same list reversed, and repeats.
std::vector<double> stress_params(const std::vector<double>& knots, double lo, double hi) {
  std::vector<double> t;
  const double R = hi - lo;
  for (double k : knots)
    for (double d : {0.0, -1e-12 * R, 1e-12 * R, -1e-9 * R, 1e-9 * R, -1e-6 * R, 1e-6 * R})
      if (k + d >= lo && k + d <= hi) t.push_back(k + d);
  std::sort(t.begin(), t.end());
  for (int i = 0; i <= 400; ++i) t.push_back(lo + R * i / 400.0);
  std::vector<double> back(t.rbegin(), t.rend());
  t.insert(t.end(), back.begin(), back.end());
  // The same parameter twice, and a jump back into a span left earlier.
  t.push_back(lo + 0.3 * R);
  t.push_back(lo + 0.3 * R);
  t.push_back(lo + 0.9 * R);
  t.push_back(lo + 0.31 * R);
  t.push_back(lo + 0.32 * R);
  return t;
}

struct curve_fixture {
  gco::pcurve* pc = nullptr;
  std::vector<double> knots;  // the values spans start and end at
  double lo = 0.0, hi = 1.0;
  explicit curve_fixture(const cache_case& c) {
    std::mt19937 rng(700 + 10 * c.degree + c.rational);
    const int n = c.kind == 'z' ? c.degree + 1 : 3 * c.degree + 8;
    pc = oracle::random_nurbs_pcurve(rng, c.degree, n, -2.0, 5.0, c.rational, true);
    pc->kind = c.kind;
    if (c.kind == 'n') {
      knots.assign(pc->knots, pc->knots + (n + c.degree - 1));
      lo = -2.0;
      hi = 5.0;
    } else if (c.kind == 's') {
      for (int i = 0; i <= n - c.degree; ++i) knots.push_back(i);
      hi = n - c.degree;
    } else {
      knots = {0.0, 1.0};
    }
  }
  ~curve_fixture() { free_pcurve(&pc); }
  curve_fixture(const curve_fixture&) = delete;
  curve_fixture& operator=(const curve_fixture&) = delete;
};

using list_eval = int (*)(gco::pcurve*, int, const double*, int, double*);

// Largest difference between the list result and the one-at-a-time result, over the size
// of the values compared.
void expect_list_matches_single(gco::pcurve* pc, list_eval f, int stride,
                                const std::vector<double>& t, int normalised) {
  const int n = (int)t.size();
  std::vector<double> list((size_t)stride * n, 0.0);
  ASSERT_EQ(f(pc, n, t.data(), normalised, list.data()), 0);
  const double size = oracle::net_size(*pc);
  for (int k = 0; k < n; ++k) {
    double one[6] = {0, 0, 0, 0, 0, 0};
    ASSERT_EQ(f(pc, 1, &t[k], normalised, one), 0);
    for (int c = 0; c < stride; ++c) {
      const double scale = c < 3 ? size : size + std::fabs(one[c]);
      ASSERT_NEAR(list[(size_t)stride * k + c], one[c], 2e-12 * scale)
          << "parameter " << k << " (" << t[k] << "), value " << c;
    }
  }
}

class CurveEvalCache : public ::testing::TestWithParam<cache_case> {};

TEST_P(CurveEvalCache, ListEqualsOneAtATime) {
  curve_fixture fx(GetParam());
  const std::vector<double> t = stress_params(fx.knots, fx.lo, fx.hi);
  expect_list_matches_single(fx.pc, eval_pcurve_points, 3, t, 0);
  expect_list_matches_single(fx.pc, eval_pcurve_tangents, 6, t, 0);
  // The same through the normalised mapping.
  std::vector<double> u;
  for (double v : t) u.push_back((v - fx.lo) / (fx.hi - fx.lo));
  expect_list_matches_single(fx.pc, eval_pcurve_points, 3, u, 1);
  expect_list_matches_single(fx.pc, eval_pcurve_tangents, 6, u, 1);
}

// Stored-knot curves sampled against Open CASCADE at the same list of parameters.
TEST_P(CurveEvalCache, NurbsListOnTheCurve) {
  if (GetParam().kind != 'n') GTEST_SKIP() << "stored knots only";
  curve_fixture fx(GetParam());
  const std::vector<double> t = stress_params(fx.knots, fx.lo, fx.hi);
  Handle(Geom_BSplineCurve) ref = oracle::to_occt_curve(*fx.pc);
  std::vector<double> out(6 * t.size());
  ASSERT_EQ(eval_pcurve_tangents(fx.pc, (int)t.size(), t.data(), 0, out.data()), 0);
  const double size = oracle::net_size(*fx.pc);
  for (size_t k = 0; k < t.size(); ++k) {
    gp_Pnt P;
    gp_Vec V;
    ref->D1(t[k], P, V);
    const double* o = &out[6 * k];
    EXPECT_NEAR(o[0], P.X(), 1e-10 * size);
    EXPECT_NEAR(o[1], P.Y(), 1e-10 * size);
    EXPECT_NEAR(o[2], P.Z(), 1e-10 * size);
    // Left and right derivatives differ at a knot of multiplicity p; ours takes the span
    // that ends there, so compare away from the knots.
    const bool at_knot = std::any_of(fx.knots.begin(), fx.knots.end(), [&](double u) {
      return std::fabs(u - t[k]) < 1e-5;
    });
    if (!at_knot) {
      EXPECT_NEAR((gp_Vec(o[3], o[4], o[5]) - V).Magnitude(), 0.0,
                  1e-9 * (size + V.Magnitude()));
    }
  }
}

// Lone parameters through the span polynomials kept on the sample cache against the basis
// route: knots and a hair either side, repeats, a sweep back and forth, and the polynomial
// extension past both ends; the second pass reads the slots the first one built.
TEST_P(CurveEvalCache, LoneCachedEqualsBasisRoute) {
  if (GetParam().kind != 'n') GTEST_SKIP() << "stored knots only";
  curve_fixture fx(GetParam());
  std::vector<double> t = stress_params(fx.knots, fx.lo, fx.hi);
  const double R = fx.hi - fx.lo;
  for (double d : {0.01, 0.2, 1.5}) {
    t.push_back(fx.lo - d * R);
    t.push_back(fx.hi + d * R);
  }
  const double size = oracle::net_size(*fx.pc);
  double first_pass[6] = {0, 0, 0, 0, 0, 0};
  // Without a sample cache the basis route itself, bit for bit.
  ASSERT_EQ(fx.pc->cache, nullptr);
  for (double u : {t[3], t[40]}) {
    double a[6], b[6];
    ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(fx.pc, u, a), 0);
    ASSERT_EQ(eval_nurbs_pcurve_tangents(fx.pc, 1, &u, 0, b), 0);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(a[c], b[c]);
  }
  ASSERT_EQ(build_pcurve_sample_cache(fx.pc), 0);
  ASSERT_EQ(prepare_pcurve_span_slots(fx.pc), GetParam().degree <= kSpanPolyMaxDegree ? 0 : -1);
  for (int pass = 0; pass < 2; ++pass)
    for (size_t k = 0; k < t.size(); ++k) {
      double a[6], b[6];
      ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(fx.pc, t[k], a), 0) << t[k];
      ASSERT_EQ(eval_nurbs_pcurve_tangents(fx.pc, 1, &t[k], 0, b), 0);
      // Extension values grow with the distance from the span: compare relative to them.
      for (int c = 0; c < 6; ++c)
        ASSERT_NEAR(a[c], b[c], 2e-12 * (size + std::fabs(b[c])))
            << "pass " << pass << ", parameter " << t[k] << ", value " << c;
      if (k == 7) {
        if (pass == 0) std::copy(a, a + 6, first_pass);
        for (int c = 0; pass == 1 && c < 6; ++c) EXPECT_EQ(a[c], first_pass[c]);
      }
    }
  // Outside the evaluable range both refuse.
  double o[6];
  EXPECT_EQ(eval_nurbs_pcurve_tangent_cached(fx.pc, fx.hi + 3.0 * R, o), -1);
  free_pcurve_data(&fx.pc->cache);
}

// Slots built for one weight form are not used for the other, a reversed curve gets fresh
// slots, and degrees above the polynomial limit take the basis route.
TEST(CurveEvalCacheLone, SlotsFollowTheRecord) {
  curve_fixture fx(cache_case{'n', 3, true});
  ASSERT_EQ(build_pcurve_sample_cache(fx.pc), 0);
  ASSERT_EQ(prepare_pcurve_span_slots(fx.pc), 0);
  const std::vector<double> t = {-1.9, -0.3, 0.77, 2.5, 4.99};
  auto expect_basis = [&](const char* what) {
    for (double u : t) {
      double a[6], b[6];
      ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(fx.pc, u, a), 0) << what;
      ASSERT_EQ(eval_nurbs_pcurve_tangents(fx.pc, 1, &u, 0, b), 0) << what;
      for (int c = 0; c < 6; ++c)
        EXPECT_NEAR(a[c], b[c], 2e-12 * (10.0 + std::fabs(b[c]))) << what << " " << u;
    }
  };
  expect_basis("rational");
  fx.pc->rational = 0;  // weights ignored from here on
  expect_basis("weights ignored");
  fx.pc->rational = 1;
  reverse_pcurve_with_cache(&fx.pc);
  ASSERT_NE(fx.pc->cache, nullptr);
  EXPECT_EQ(fx.pc->cache->span_polys, nullptr);
  expect_basis("reversed");
  ASSERT_EQ(prepare_pcurve_span_slots(fx.pc), 0);
  expect_basis("reversed, fresh slots");

  std::mt19937 rng(91);
  gco::pcurve* high = oracle::random_nurbs_pcurve(rng, kSpanPolyMaxDegree + 2, 20, 0.0, 1.0,
                                                  true, false);
  ASSERT_EQ(build_pcurve_sample_cache(high), 0);
  EXPECT_EQ(prepare_pcurve_span_slots(high), -1);
  for (double u : {0.1, 0.55}) {
    double a[6], b[6];
    ASSERT_EQ(eval_nurbs_pcurve_tangent_cached(high, u, a), 0);
    ASSERT_EQ(eval_nurbs_pcurve_tangents(high, 1, &u, 0, b), 0);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(a[c], b[c]);
  }
  EXPECT_EQ(high->cache->span_polys, nullptr);
  free_pcurve(&high);
}

// Runs of parameters sharing a span (lengths 1 .. 5, some outside the span, which the
// span's polynomial extends) against the basis route one at a time; a bad first stops it.
TEST(CurveEvalCacheRuns, RunsEqualTheBasisRoute) {
  for (int p = 1; p <= 6; ++p)
    for (bool rational : {false, true}) {
      SCOPED_TRACE(testing::Message() << "degree " << p << (rational ? " rational" : ""));
      std::mt19937 rng(300 + p);
      const int n = 2 * p + 6;
      gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, n, 0.0, 1.0, rational, true);
      std::vector<double> t;
      std::vector<int> firsts;
      int run = 1;
      for (int f = 0; f <= n - p - 1; ++f, run = run % 5 + 1) {
        const double a = pc->knots[f + p - 1], b = pc->knots[f + p];
        if (!(b > a)) continue;  // a repeated knot: no span to evaluate in
        for (int i = 0; i < run; ++i) {
          t.push_back(a + (b - a) * (i - 0.5) / (run - 0.5));
          firsts.push_back(f);
        }
      }
      std::vector<double> runs(6 * t.size()), one(6 * t.size());
      ASSERT_EQ(eval_pcurve_params_runs(pc, (int)t.size(), t.data(), firsts.data(), runs.data()),
                0);
      ASSERT_EQ(eval_pcurve_params(pc, (int)t.size(), t.data(), 0, firsts.data(), 1, one.data()),
                0);
      const double size = oracle::net_size(*pc);
      for (size_t i = 0; i < runs.size(); ++i)
        ASSERT_NEAR(runs[i], one[i], 2e-12 * (size + std::fabs(one[i]))) << i;
      // Kept knot parts, built on the first call and read on the second, give the same bits.
      std::vector<span_knots> kept(n - p);
      for (int pass = 0; pass < 2; ++pass) {
        std::vector<double> on_kept(runs.size());
        ASSERT_EQ(eval_pcurve_params_runs(pc, (int)t.size(), t.data(), firsts.data(),
                                          on_kept.data(), kept.data()), 0);
        EXPECT_EQ(std::memcmp(on_kept.data(), runs.data(), 8 * runs.size()), 0) << pass;
      }
      firsts.back() = n - p;
      EXPECT_EQ(eval_pcurve_params_runs(pc, (int)t.size(), t.data(), firsts.data(), runs.data()),
                -1);
      free_pcurve(&pc);
    }
}

// Parameters each alone in its span (two per span, apart from the next span's) from bases
// made beforehand give the runs routine's bits; weights that all agree are dropped as
// there; a bad first or a degree above 5 is refused.
TEST(CurveEvalCacheRuns, GivenBasesEqualTheRuns) {
  for (int p = 1; p <= 6; ++p)
    for (int weights : {0, 1, 2}) {  // none, varied, all equal (flag cleared)
      SCOPED_TRACE(testing::Message() << "degree " << p << " weights " << weights);
      std::mt19937 rng(500 + p);
      const int n = 2 * p + 5;
      gco::pcurve* pc = oracle::random_nurbs_pcurve(rng, p, n, -2.0, 3.0, weights != 0, true);
      if (weights == 2)
        for (int i = 0; i < n; ++i) pc->points[4 * i + 3] = 1.5;
      std::vector<double> t, bases;
      std::vector<int> firsts;
      for (int f = 0; f <= n - p - 1; ++f) {
        const double a = pc->knots[f + p - 1], b = pc->knots[f + p];
        if (!(b > a)) continue;
        for (double x : {0.0, 0.61}) {
          t.push_back(a + (b - a) * x);
          firsts.push_back(f);
          bases.resize(bases.size() + 2 * (p + 1));
          ASSERT_EQ(bspline_basis_derivs(p, pc->knots, t.back(), 1, f,
                                         &bases[bases.size() - 2 * (p + 1)]), 0);
        }
      }
      const int count = (int)t.size();
      std::vector<double> given(6 * t.size()), runs(6 * t.size());
      gco::pcurve* twin = copy_pcurve(&pc);
      const int rc = eval_pcurve_params_from_bases(pc, count, firsts.data(), bases.data(),
                                                   given.data());
      if (p > 5) {
        EXPECT_EQ(rc, -1);
      } else {
        ASSERT_EQ(rc, 0);
        ASSERT_EQ(eval_pcurve_params_runs(twin, count, t.data(), firsts.data(), runs.data()), 0);
        EXPECT_EQ(std::memcmp(given.data(), runs.data(), 8 * runs.size()), 0);
        EXPECT_EQ(pc->rational, twin->rational);
        firsts.back() = n - p;
        EXPECT_EQ(eval_pcurve_params_from_bases(pc, count, firsts.data(), bases.data(),
                                                given.data()), -1);
      }
      free_pcurve(&twin);
      free_pcurve(&pc);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, CurveEvalCache,
    ::testing::Values(cache_case{'n', 1, false}, cache_case{'n', 2, true},
                      cache_case{'n', 3, false}, cache_case{'n', 3, true},
                      cache_case{'n', 5, true}, cache_case{'n', 8, true},
                      cache_case{'n', 10, true}, cache_case{'s', 3, false},
                      cache_case{'s', 4, false}, cache_case{'z', 3, false},
                      cache_case{'z', 5, true}, cache_case{'z', 8, true},
                      cache_case{'z', 11, true}),
    [](const ::testing::TestParamInfo<cache_case>& i) {
      return std::string(1, i.param.kind) + "_deg" + std::to_string(i.param.degree) +
             (i.param.rational ? "_rational" : "_polynomial");
    });

// A parameter the basis rejects stops the list there, with everything before it written
// as one at a time would write it, whether or not the spans were being reused.
TEST(CurveEvalCacheErrors, StopsAtTheRejectedParameter) {
  curve_fixture fx(cache_case{'n', 3, true});
  std::vector<double> t = {0.0, 0.01, 0.02, 0.03, 100.0, 0.04};
  std::vector<double> out(6 * t.size(), -7.0);
  EXPECT_EQ(eval_pcurve_tangents(fx.pc, (int)t.size(), t.data(), 0, out.data()), -1);
  for (int k = 0; k < 4; ++k) {
    double one[6];
    ASSERT_EQ(eval_pcurve_tangents(fx.pc, 1, &t[k], 0, one), 0);
    for (int c = 0; c < 6; ++c)
      EXPECT_NEAR(out[6 * k + c], one[c], 1e-11 * (10 + std::fabs(one[c])));
  }
  for (size_t i = 24; i < out.size(); ++i) EXPECT_EQ(out[i], -7.0);
}

// A span far shorter than its neighbours: its polynomial is built from knot differences
// that reach over the long neighbours, and must still give the one-at-a-time values.
TEST(CurveEvalCacheShortSpan, ListEqualsOneAtATime) {
  for (int p : {3, 5, 8})
    for (double width : {1e-6, 1e-3}) {
      SCOPED_TRACE(testing::Message() << "degree " << p << ", span " << width);
      const int n = 3 * p + 8;
      std::vector<double> U(p, 0.0);
      for (int i = 1; i < n - p; ++i) U.push_back(10.0 * i / (n - p));
      U.insert(U.end(), p, 10.0);
      const int k = p + (n - p) / 2;
      U[k] = U[k - 1] + 10.0 * width;
      std::mt19937 rng(50 + p);
      gco::pcurve* pc = oracle::make_nurbs_pcurve(p, oracle::random_points(rng, n, 10.0, true),
                                                  U, nullptr, 1);
      ASSERT_NE(pc, nullptr);
      std::vector<double> t;
      for (int i = -3; i <= 23; ++i) t.push_back(U[k - 1] + (U[k] - U[k - 1]) * i / 20.0);
      expect_list_matches_single(pc, eval_pcurve_points, 3, t, 0);
      expect_list_matches_single(pc, eval_pcurve_tangents, 6, t, 0);
      free_pcurve(&pc);
    }
}

// On Greville control points a B-spline is its own parameter, so every span polynomial is
// x(t) = t exactly: mid + half x, nothing of higher order, whatever the degree.
TEST(SpanPolyFromNet, LinearPrecisionAndRejections) {
  const std::vector<double> U = {0, 0, 0, 0, 0, 0, 0, 0, 0.5, 0.5000001, 2, 3, 3, 4,
                                 4, 4, 4, 4, 4, 4, 4, 4};
  for (int p = 1; p <= kSpanPolyMaxDegree; ++p)
    for (int s = p - 1; s + p < (int)U.size(); ++s) {
      if (!(U[s + 1] > U[s])) continue;
      double pts[(kSpanPolyMaxDegree + 1) * 3];
      for (int j = 0; j <= p; ++j) {
        double g = 0.0;
        for (int i = 0; i < p; ++i) g += U[s - p + 1 + j + i];
        pts[3 * j] = g / p;
        pts[3 * j + 1] = 3.0;
        pts[3 * j + 2] = -g / p;
      }
      span_poly sp;
      ASSERT_EQ(span_poly_from_net(p, 3, U.data(), s, pts, &sp), 0) << p << " " << s;
      const double mid = 0.5 * (U[s] + U[s + 1]), half = 0.5 * (U[s + 1] - U[s]);
      EXPECT_NEAR(sp.a[0][0], mid, 1e-15 * 4);
      EXPECT_NEAR(sp.a[1][0], half, 1e-15 * 4);
      EXPECT_NEAR(sp.a[0][1], 3.0, 1e-15 * 3);
      for (int k = 1; k <= p; ++k) EXPECT_NEAR(sp.a[k][1], 0.0, 1e-14) << p << " " << k;
      for (int k = 2; k <= p; ++k) EXPECT_NEAR(sp.a[k][0], 0.0, 1e-14) << p << " " << k;
      double h[3], dh[3];
      const double t = U[s] + 0.3 * (U[s + 1] - U[s]);
      span_poly_eval<3>(sp, t, 1, h, dh);
      EXPECT_NEAR(h[0], t, 1e-14);
      EXPECT_NEAR(h[2], -t, 1e-14);
      EXPECT_NEAR(dh[0], 1.0, 1e-9);
    }

  // Rejected, with the record left as it was: too high a degree, a point size outside
  // 1 .. 4, an empty span, a knot difference in the span's reach that is not positive.
  const double pts[40] = {};
  const double V[8] = {0, 0, 0, 1, 2, 2, 2, 2};
  const double bad[8] = {0, 0, 0, 1, -1, 2, 2, 2};
  span_poly sp;
  sp.p = 7;
  EXPECT_EQ(span_poly_from_net(kSpanPolyMaxDegree + 1, 3, U.data(), 9, pts, &sp), -1);
  EXPECT_EQ(span_poly_from_net(3, 0, V, 2, pts, &sp), -1);
  EXPECT_EQ(span_poly_from_net(3, 5, V, 2, pts, &sp), -1);
  EXPECT_EQ(span_poly_from_net(3, 3, V, 1, pts, &sp), -1);
  EXPECT_EQ(span_poly_from_net(3, 3, bad, 2, pts, &sp), -1);
  EXPECT_EQ(sp.p, 7);
}

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The fixed-degree forms, and those on a kept knot part, against the run-time loops, bit for
// bit: every degree and point size, every span of knot vectors with repeated knots, tiny and
// wide spans, negative and huge coordinates; a span whose reach holds a zero difference
// fails alike, record untouched.
TEST(SpanPolyFromNet, FixedFormsGiveTheGeneralBits) {
  std::mt19937 rng(812);
  std::uniform_real_distribution<double> coord(-1e3, 1e3), gap(0.0, 1.0);
  for (int p = 0; p <= kSpanPolyMaxDegree; ++p)
    for (int dim = 1; dim <= 4; ++dim)
      for (int trial = 0; trial < 6; ++trial) {
        std::vector<double> U(2 * p + 12);
        U[0] = trial == 5 ? 1e6 : -3.0;
        for (std::size_t i = 1; i < U.size(); ++i) {
          const double g = gap(rng);
          // Repeated knots, hairline spans and ordinary ones.
          U[i] = U[i - 1] + (g < 0.2 ? 0.0 : g < 0.3 ? 1e-9 * g : (trial == 4 ? 1e4 : 1.0) * g);
        }
        std::vector<double> pts(static_cast<std::size_t>(dim) * (p + 1));
        for (int s = p > 0 ? p - 1 : 0; s + p + 1 < static_cast<int>(U.size()); ++s) {
          for (double& x : pts) x = trial == 3 ? 1e200 * coord(rng) : coord(rng);
          if (dim == 4)
            for (int j = 0; j <= p; ++j) pts[4 * j + 3] = 0.5 + gap(rng);
          span_poly a, b;
          a.p = b.p = 42;
          const int ra = span_poly_from_net(p, dim, U.data(), s, pts.data(), &a);
          const int rb = span_poly_from_net_general(p, dim, U.data(), s, pts.data(), &b);
          ASSERT_EQ(ra, rb) << p << " " << dim << " " << s;
          ASSERT_EQ(a.p, b.p);
          span_knots k;
          const bool on_knots = p >= 1 && p <= kSpanKnotsMaxDegree && dim >= 3;
          if (on_knots) {
            ASSERT_EQ(span_knots_make(p, U.data(), s, &k), ra) << p << " " << s;
            EXPECT_EQ(k.p, ra == 0 ? p : -1);
          }
          if (ra != 0) continue;
          if (on_knots) {
            span_poly c;
            ASSERT_EQ(span_poly_from_knots(k, dim, pts.data(), &c), 0);
            EXPECT_TRUE(c.p == b.p && c.dim == b.dim && same_bits(c.lo, b.lo) &&
                        same_bits(c.hi, b.hi) && same_bits(c.mid, b.mid) &&
                        same_bits(c.inv_half, b.inv_half));
            for (int d = 0; d <= p; ++d)
              for (int e = 0; e < 4; ++e)
                ASSERT_TRUE(same_bits(c.a[d][e], b.a[d][e]))
                    << "on knots: degree " << p << " dim " << dim << " span " << s;
          }
          EXPECT_EQ(a.dim, b.dim);
          EXPECT_TRUE(same_bits(a.lo, b.lo) && same_bits(a.hi, b.hi) && same_bits(a.mid, b.mid) &&
                      same_bits(a.inv_half, b.inv_half));
          for (int k = 0; k <= p; ++k)
            for (int c = 0; c < 4; ++c)
              ASSERT_TRUE(same_bits(a.a[k][c], b.a[k][c]))
                  << "degree " << p << " dim " << dim << " span " << s << " x^" << k << " " << c;
        }
      }
}

}  // namespace
