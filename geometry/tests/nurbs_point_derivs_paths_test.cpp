// The projection's surface evaluations by their paths: span hints carried from call to call
// as the Newton passes carry them give, at parameters well inside a span, the bits and the
// hints of an evaluation from no hint, at the low degrees that have their own evaluation and
// at the others; kept second-order bases give a fresh state's bits; the four-lane sums
// (points, point lists with derivatives, first and second derivatives) give the bits of
// the narrower ones; the Newton passes' span patches give the plain evaluation within
// rounding; and the refusals (no number, no weight sum) leave the result.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "geometry/surfaces/nurbs_bounded_search.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/psurface_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "support/log_capture.h"
#include "support/occt_oracle.h"

namespace {

// A parameter between 20 % and 80 % of a random non-empty span of K (m knots).
double inside_span(std::mt19937& rng, const double* K, int m) {
  std::vector<int> spans;
  for (int i = 0; i + 1 < m; ++i)
    if (K[i + 1] > K[i]) spans.push_back(i);
  const int j = spans[std::uniform_int_distribution<int>(0, (int)spans.size() - 1)(rng)];
  const double f = std::uniform_real_distribution<double>(0.2, 0.8)(rng);
  return K[j] + f * (K[j + 1] - K[j]);
}

TEST(NurbsPointDerivsPaths, CarriedHintsGiveTheFreshEvaluation) {
  std::mt19937 rng(57);
  const int degrees[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {1, 3},
                            {2, 3}, {3, 3}, {4, 3}, {3, 4}, {11, 1}, {6, 8}};
  for (const auto& dg : degrees)
    for (int rational = 0; rational < 2; ++rational) {
      const int pu = dg[0], pv = dg[1];
      gco::psurface* s =
          oracle::random_nurbs_psurface(rng, pu, pv, pu + 5, pv + 4, rational == 1, true);
      const int nu = s->ncols + pu - 1, nv = s->nrows + pv - 1;
      psurface_eval_scope scope(s);
      ASSERT_TRUE(scope.ok());
      int uh = -1, vh = -1;
      double uv[2] = {inside_span(rng, s->uknots, nu), inside_span(rng, s->vknots, nv)};
      for (int k = 0; k < 80; ++k) {
        SCOPED_TRACE(testing::Message() << pu << " x " << pv << " rational " << rational
                                        << " step " << k);
        // Mostly a move within the span (the hint kept), now and then a jump across.
        if (k % 4 == 3) {
          uv[0] = inside_span(rng, s->uknots, nu);
          uv[1] = inside_span(rng, s->vknots, nv);
        } else if (k > 0) {
          const int first_u = uh + pu - 1, first_v = vh + pv - 1;
          const double* U = s->uknots;
          const double* V = s->vknots;
          std::uniform_real_distribution<double> f(0.2, 0.8);
          uv[k % 2] = k % 2 == 0 ? U[first_u] + f(rng) * (U[first_u + 1] - U[first_u])
                                 : V[first_v] + f(rng) * (V[first_v + 1] - V[first_v]);
        }
        double carried[9], fresh[9];
        ASSERT_EQ(psurface_point_derivs(uv, s, carried, &uh, &vh), 0);
        int fu = -1, fv = -1;
        ASSERT_EQ(psurface_point_derivs(uv, s, fresh, &fu, &fv), 0);
        EXPECT_EQ(std::memcmp(carried, fresh, sizeof carried), 0);
        EXPECT_EQ(uh, fu);
        EXPECT_EQ(vh, fv);
        // The hints name the spans that hold the parameters.
        EXPECT_LE(s->uknots[uh + pu - 1], uv[0]);
        EXPECT_LT(uv[0], s->uknots[uh + pu]);
        EXPECT_LE(s->vknots[vh + pv - 1], uv[1]);
        EXPECT_LT(uv[1], s->vknots[vh + pv]);
      }
      oracle::free_test_psurface(&s);
    }
}

// The span patches of the Newton passes against the plain evaluation: the same hints, and
// the point and derivatives within rounding, at the low degrees the patches take (a higher
// one is the plain evaluation itself), with hints carried as a pass carries them, on knots,
// at the range ends and outside the range; a patch met again gives its first bits, and a
// net changed between two states is not answered from the patches of the first.
TEST(NurbsPointDerivsPaths, SpanPatchesGiveThePlainEvaluationWithinRounding) {
  std::mt19937 rng(61);
  const int degrees[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {1, 3},
                            {2, 3}, {3, 2}, {3, 3}, {4, 3}};
  for (const auto& dg : degrees)
    for (int rational = 0; rational < 2; ++rational) {
      const int pu = dg[0], pv = dg[1];
      gco::psurface* s =
          oracle::random_nurbs_psurface(rng, pu, pv, pu + 5, pv + 4, rational == 1, true);
      const double* U = s->uknots;
      const double* V = s->vknots;
      const int nu = s->ncols + pu - 1, nv = s->nrows + pv - 1;
      const double ru = U[nu - 1] - U[0], rv = V[nv - 1] - V[0];
      std::uniform_real_distribution<double> fu(U[0] - 0.05 * ru, U[nu - 1] + 0.05 * ru);
      std::uniform_real_distribution<double> fv(V[0] - 0.05 * rv, V[nv - 1] + 0.05 * rv);
      const double uv0[2] = {inside_span(rng, U, nu), inside_span(rng, V, nv)};
      double before[9];
      {
        psurface_eval_scope scope(s);
        ASSERT_TRUE(scope.ok());
        int ph = -1, pvh = -1;  // carried by the patch path
        for (int k = 0; k < 60; ++k) {
          SCOPED_TRACE(testing::Message() << pu << " x " << pv << " rational " << rational
                                          << " point " << k);
          double uv[2] = {fu(rng), fv(rng)};
          if (k == 0) uv[0] = U[0], uv[1] = V[nv - 1];
          if (k == 1) uv[0] = U[nu - 1], uv[1] = V[0];
          if (k == 2) uv[0] = U[pu], uv[1] = V[pv];
          if (k == 3) uv[0] = uv0[0], uv[1] = uv0[1];
          if (k % 5 == 4) uv[0] = inside_span(rng, U, nu), uv[1] = inside_span(rng, V, nv);
          // The plain evaluation with the hints the patch path had.
          int qh = ph, qvh = pvh;
          double plain[9], patch[9];
          ASSERT_EQ(psurface_point_derivs(uv, s, plain, &qh, &qvh), 0);
          ASSERT_EQ(psurface_point_derivs_by_patch(uv, s, patch, &ph, &pvh), 0);
          EXPECT_EQ(ph, qh);
          EXPECT_EQ(pvh, qvh);
          for (int c = 0; c < 3; ++c) {
            double scale = 1.0;
            for (int j = 0; j < 3; ++j) scale = std::max(scale, std::fabs(plain[3 * c + j]));
            for (int j = 0; j < 3; ++j)
              EXPECT_NEAR(patch[3 * c + j], plain[3 * c + j], 1e-11 * scale) << c << " " << j;
          }
          if (pu > 3 || pv > 3) {
            EXPECT_EQ(std::memcmp(patch, plain, sizeof patch), 0);
          }
          if (k == 3) std::copy(patch, patch + 9, before);
          // Met again, from no hint: the kept patch's bits.
          int h2 = -1, v2 = -1;
          double again[9];
          ASSERT_EQ(psurface_point_derivs_by_patch(uv, s, again, &h2, &v2), 0);
          EXPECT_EQ(std::memcmp(again, patch, sizeof patch), 0);
        }
      }
      // The net lifted by 0.5 between two states: the second makes its own patches.
      for (int r = 0; r < s->nrows; ++r)
        for (int c = 0; c < s->ncols; ++c) s->rows[r][4 * c + 2] += 0.5;
      {
        psurface_eval_scope scope(s);
        ASSERT_TRUE(scope.ok());
        int h = -1, v = -1;
        double lifted[9];
        ASSERT_EQ(psurface_point_derivs_by_patch(uv0, s, lifted, &h, &v), 0);
        EXPECT_NEAR(lifted[2] - before[2], 0.5, 1e-9);
      }
      oracle::free_test_psurface(&s);
    }
}

// Sets psurface_wide_sums for a scope.
struct wide_sums_setting {
  explicit wide_sums_setting(int v) : old(psurface_wide_sums) { psurface_wide_sums = v; }
  ~wide_sums_setting() { psurface_wide_sums = old; }
  int old;
};

TEST(NurbsPointDerivsPaths, FourLaneSumsGiveTheTwoLaneBits) {
  std::mt19937 rng(59);
  const int degrees[][2] = {{1, 1}, {2, 2}, {3, 1}, {3, 3}, {5, 2}, {11, 1}, {6, 8}};
  for (const auto& dg : degrees)
    for (int rational = 0; rational < 2; ++rational) {
      const int pu = dg[0], pv = dg[1];
      gco::psurface* s =
          oracle::random_nurbs_psurface(rng, pu, pv, pu + 4, pv + 3, rational == 1, true);
      const double* U = s->uknots;
      const double* V = s->vknots;
      const int nu = s->ncols + pu - 1, nv = s->nrows + pv - 1;
      std::uniform_real_distribution<double> fu(U[0], U[nu - 1]), fv(V[0], V[nv - 1]);
      psurface_eval_scope scope(s);
      ASSERT_TRUE(scope.ok());
      for (int k = 0; k < 30; ++k) {
        SCOPED_TRACE(testing::Message() << pu << " x " << pv << " rational " << rational
                                        << " point " << k);
        // Inside, on the range ends and on the first interior knot.
        const double uv[2] = {k == 0 ? U[0] : k == 1 ? U[nu - 1] : k == 2 ? U[pu] : fu(rng),
                              k == 0 ? V[nv - 1] : k == 1 ? V[0] : k == 2 ? V[pv] : fv(rng)};
        double first[2][9], second[2][18], point[2][3], listed[2][9];
        for (int wide = 0; wide < 2; ++wide) {
          wide_sums_setting setting(wide);
          ASSERT_EQ(eval_psurface_points(s, 1, uv, point[wide]), 0);
          ASSERT_EQ(eval_psurface_points_derivs(s, 1, uv, listed[wide]), 0);
          int h[2] = {-1, -1};
          ASSERT_EQ(psurface_point_derivs(uv, s, first[wide], &h[0], &h[1]), 0);
          h[0] = h[1] = -1;
          ASSERT_EQ(psurface_point_second_derivs(uv, s, second[wide], &h[0], &h[1]), 0);
        }
        EXPECT_EQ(std::memcmp(first[0], first[1], sizeof first[0]), 0);
        EXPECT_EQ(std::memcmp(second[0], second[1], sizeof second[0]), 0);
        EXPECT_EQ(std::memcmp(point[0], point[1], sizeof point[0]), 0);
        EXPECT_EQ(std::memcmp(listed[0], listed[1], sizeof listed[0]), 0);
      }
      oracle::free_test_psurface(&s);
    }
}

// The second-order bases a held state keeps: a run whose parameters come back (a coordinate
// kept for a step, one met two and three steps before, end and interior knots) gives at each
// step the bits and hints of a state that evaluates that point alone; and a run after one on
// the same net with other knots reuses nothing of it.
TEST(NurbsPointDerivsPaths, KeptSecondBasesGiveTheFreshBits) {
  std::mt19937 rng(61);
  const int degrees[][2] = {{11, 1}, {12, 1}, {1, 11}, {3, 2}};
  const int ui[] = {0, 0, 1, 0, 2, 1, 1, 0, 2, 2, 0, 1, 1};
  const int vi[] = {0, 1, 1, 2, 2, 0, 1, 1, 0, 2, 2, 0, 0};
  for (const auto& dg : degrees)
    for (int rational = 0; rational < 2; ++rational) {
      const int pu = dg[0], pv = dg[1];
      gco::psurface* s =
          oracle::random_nurbs_psurface(rng, pu, pv, pu + 4, pv + 3, rational == 1, false);
      double* U = s->uknots;
      double* V = s->vknots;
      const int nu = s->ncols + pu - 1, nv = s->nrows + pv - 1;
      const double us[3] = {U[0], U[pu], inside_span(rng, U, nu)};
      const double vs[3] = {inside_span(rng, V, nv), V[nv - 1], V[pv]};
      for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
          // Other interior knots: the end parameters keep their spans, not their bases.
          for (int i = pu; i + 1 < nu; ++i) U[i] += 0.25 * (U[i + 1] - U[i]);
          for (int i = pv; i + 1 < nv; ++i) V[i] += 0.25 * (V[i + 1] - V[i]);
        }
        std::vector<double> got(18 * std::size(ui));
        std::vector<int> hints(2 * std::size(ui));
        {
          psurface_eval_scope scope(s);
          ASSERT_TRUE(scope.ok());
          int h[2] = {-1, -1};
          for (size_t k = 0; k < std::size(ui); ++k) {
            const double uv[2] = {us[ui[k]], vs[vi[k]]};
            ASSERT_EQ(psurface_point_second_derivs(uv, s, &got[18 * k], &h[0], &h[1]), 0);
            hints[2 * k] = h[0];
            hints[2 * k + 1] = h[1];
          }
        }
        for (size_t k = 0; k < std::size(ui); ++k) {
          SCOPED_TRACE(testing::Message() << pu << " x " << pv << " rational " << rational
                                          << " pass " << pass << " step " << k);
          psurface_eval_scope scope(s);
          ASSERT_TRUE(scope.ok());
          const double uv[2] = {us[ui[k]], vs[vi[k]]};
          double fresh[18];
          int h[2] = {-1, -1};
          ASSERT_EQ(psurface_point_second_derivs(uv, s, fresh, &h[0], &h[1]), 0);
          EXPECT_EQ(std::memcmp(fresh, &got[18 * k], sizeof fresh), 0);
          EXPECT_EQ(h[0], hints[2 * k]);
          EXPECT_EQ(h[1], hints[2 * k + 1]);
        }
      }
      oracle::free_test_psurface(&s);
    }
}

TEST(NurbsPointDerivsPaths, RefusalsLeaveTheResult) {
  std::mt19937 rng(58);
  for (const auto& dg : {std::pair{2, 2}, std::pair{5, 2}})
    for (int bad = 0; bad < 3; ++bad) {
      SCOPED_TRACE(testing::Message() << dg.first << " x " << dg.second << " case " << bad);
      gco::psurface* s =
          oracle::random_nurbs_psurface(rng, dg.first, dg.second, dg.first + 3, dg.second + 3,
                                        true, false);
      psurface_eval_scope scope(s);
      ASSERT_TRUE(scope.ok());
      double uv[2] = {0.5 * (s->uknots[0] + s->uknots[s->ncols + dg.first - 2]),
                      0.5 * (s->vknots[0] + s->vknots[s->nrows + dg.second - 2])};
      std::string want = "  No knot span for NURBS surface evaluation\n";
      if (bad < 2) {
        uv[bad] = std::nan("");
      } else {
        for (int r = 0; r < s->nrows; ++r)
          for (int c = 0; c < s->ncols; ++c) s->rows[r][4 * c + 3] = 0.0;
        want = "  Zero weight sum in NURBS surface evaluation\n";
      }
      for (int wide = 0; wide < 2; ++wide) {
        wide_sums_setting setting(wide);
        testlog::captured_log log;
        double out[9];
        for (double& v : out) v = 8.0;
        int uh = -1, vh = -1;
        EXPECT_EQ(psurface_point_derivs(uv, s, out, &uh, &vh), -1);
        for (double v : out) EXPECT_EQ(v, 8.0);
        EXPECT_NE(log.text().find(want), std::string::npos) << log.text();
      }
      oracle::free_test_psurface(&s);
    }
}

}  // namespace
