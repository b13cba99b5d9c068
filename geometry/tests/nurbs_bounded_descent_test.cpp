// The bounded descent with its end point's result taken from the descent's own evaluation
// there, beside the same descent evaluating that result again: the same uv, result and
// status bit for bit, on nets like the sample parts' (degree 11 and 12 by 1, rational or
// not), small ones with repeated knots, open and wrapped boxes, from starts on the box's
// corners, on knots and a hair either side of them, where the span search and a kept span
// hint disagree.
#include <gtest/gtest.h>

#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "geometry/surfaces/nurbs_bounded_search.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "geometry/surfaces/psurface_eval.h"
#include "support/occt_oracle.h"

namespace {

struct descent_run {
  int status;
  double uv[2];
  double result[9];
};

descent_run run_descent(int reuse, const double* P, const gco::psurface* s, double tol,
                        const double* box, int wrap, const double* start) {
  const int saved = bounded_descent_reuse;
  bounded_descent_reuse = reuse;
  descent_run r;
  r.uv[0] = start[0];
  r.uv[1] = start[1];
  for (double& x : r.result) x = -7.0;
  r.status = psurface_bounded_descent(P, s, tol, box, wrap, 0, r.uv, r.result);
  bounded_descent_reuse = saved;
  return r;
}

// Open CASCADE's indexes of the distinct knots starting the spans an evaluation at t may
// take (m stored knots K, degree d): the span search's (the left span a hair past a knot)
// and the one holding t, which a kept span hint takes. 0 for none.
std::array<int, 2> occt_spans(int m, int d, const double* K, double t) {
  std::vector<double> distinct;
  for (int i = 0; i < m; ++i)
    if (distinct.empty() || K[i] != distinct.back()) distinct.push_back(K[i]);
  std::vector<double> basis((size_t)(d + 1), 0.0);
  int h = -1;
  std::array<int, 2> out = {0, 0};
  if (knot_span_basis_derivs(m, d, K, t, 0, basis.data(), &h) != 0) return out;
  for (size_t i = 0; i + 1 < distinct.size(); ++i) {
    if (distinct[i] == K[h + d - 1]) out[0] = (int)i + 1;
    if (distinct[i] <= t && t < distinct[i + 1]) out[1] = (int)i + 1;
  }
  if (out[1] == 0) out[1] = out[0];
  return out;
}

TEST(BoundedSearch, ReusedEndEvaluationGivesTheSameDescent) {
  std::mt19937 rng(57);
  const int degrees[][2] = {{11, 1}, {12, 1}, {3, 3}, {2, 5}};
  int compared = 0, converged = 0;
  for (const auto& dg : degrees)
    for (int rational = 0; rational < 2; ++rational)
      for (int wrap = 0; wrap < 2; ++wrap) {
        const int pu = dg[0], pv = dg[1];
        SCOPED_TRACE(testing::Message() << pu << " x " << pv << " rational " << rational
                                        << " wrap " << wrap);
        gco::psurface* s =
            oracle::random_nurbs_psurface(rng, pu, pv, pu + 5, pv + 3, rational == 1, true);
        const int nu = s->ncols + pu - 1, nv = s->nrows + pv - 1;
        const double* U = s->uknots;
        const double* V = s->vknots;
        const double box[4] = {U[0], V[0], U[nu - 1], V[nv - 1]};
        const double size = oracle::net_size(*s);
        Handle(Geom_BSplineSurface) ref = oracle::to_occt_surface(*s);
        // Starts: corners, the knots and a hair (within the span search's shift) either side.
        std::vector<double> us = {U[0], U[nu - 1], -0.0}, vs = {V[0], V[nv - 1], V[0]};
        const double bu = 1e-7 * (U[nu - 1] - U[0]), bv = 1e-7 * (V[nv - 1] - V[0]);
        for (int i = 1; i + 1 < nu; ++i)
          for (const double h : {0.0, 0.005, -0.005, 0.02}) {
            us.push_back(U[i] + h * bu);
            vs.push_back(V[i % nv] + h * bv);
          }
        std::uniform_real_distribution<double> fu(box[0], box[2]), fv(box[1], box[3]);
        for (int k = 0; k < 12; ++k) {
          us.push_back(fu(rng));
          vs.push_back(fv(rng));
        }
        us.push_back(std::numeric_limits<double>::quiet_NaN());
        vs.push_back(0.5 * (box[1] + box[3]));
        // Points: off the surface near knots and at random, some beyond the box.
        std::vector<double> points;
        std::uniform_real_distribution<double> off(-0.3 * size, 0.3 * size);
        for (int k = 0; k < 10; ++k) {
          const double t = k < 5 ? U[pu + k % (nu - 2 * pu + 1)] + 0.003 * bu * (k - 2) : fu(rng);
          const double uv[2] = {t, fv(rng)};
          double q[3];
          eval_psurface_points(s, 1, uv, q);
          for (int c = 0; c < 3; ++c) points.push_back(q[c] + (k % 3 == 0 ? 1e-9 : 1.0) * off(rng));
        }
        {
          psurface_eval_scope scope(s);
          ASSERT_TRUE(scope.ok());
          for (size_t p = 0; p < points.size() / 3; ++p)
            for (size_t k = 0; k < us.size(); ++k)
              for (const double tol : {1e-3 * size, 1e-8 * size}) {
                const double start[2] = {us[k], vs[k]};
                const descent_run a = run_descent(1, &points[3 * p], s, tol, box, wrap, start);
                const descent_run b = run_descent(0, &points[3 * p], s, tol, box, wrap, start);
                ++compared;
                converged += a.status == 0;
                ASSERT_EQ(a.status, b.status) << "point " << p << " start " << k;
                EXPECT_EQ(std::memcmp(a.uv, b.uv, sizeof a.uv), 0) << "point " << p << " start " << k;
                EXPECT_EQ(std::memcmp(a.result, b.result, sizeof a.result), 0)
                    << "point " << p << " start " << k;
                if (a.status != 0) continue;
                // The result is the surface's point and derivatives at the uv returned, on
                // one of the spans an evaluation there takes.
                const std::array<int, 2> iu = occt_spans(nu, pu, U, a.uv[0]);
                const std::array<int, 2> iv = occt_spans(nv, pv, V, a.uv[1]);
                ASSERT_TRUE(iu[0] > 0 && iv[0] > 0);
                bool on_a_span = false;
                for (const int su : iu)
                  for (const int sv : iv) {
                    gp_Pnt S;
                    gp_Vec Su, Sv;
                    ref->LocalD1(a.uv[0], a.uv[1], su, su + 1, sv, sv + 1, S, Su, Sv);
                    on_a_span |=
                        S.Distance(gp_Pnt(a.result[0], a.result[1], a.result[2])) < 1e-10 * size &&
                        (Su - gp_Vec(a.result[3], a.result[4], a.result[5])).Magnitude() <
                            1e-8 * (size + Su.Magnitude()) &&
                        (Sv - gp_Vec(a.result[6], a.result[7], a.result[8])).Magnitude() <
                            1e-8 * (size + Sv.Magnitude());
                  }
                EXPECT_TRUE(on_a_span) << "point " << p << " start " << k;
              }
        }
        oracle::free_test_psurface(&s);
      }
  // The table must exercise converged descents, not only failures.
  EXPECT_GT(converged, compared / 2);
}

}  // namespace
