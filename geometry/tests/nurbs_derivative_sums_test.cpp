// The projection's surface sums (point and first derivatives for the Newton steps, up to the
// second for the bounded descent) against a plain scalar loop over the same bases, bit for
// bit: each sum's products and additions in the loop's order, the weight sums too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "geometry/surfaces/nurbs_bounded_search.h"
#include "geometry/surfaces/nurbs_eval_state.h"
#include "support/occt_oracle.h"

namespace {

// The plain loop: sums d = value, u, v, uu, uv, vv of b_d * (x, y, z, 1) with b_d the
// product of the two bases and the weight, then the quotient rule when rational.
void plain_second_derivs(const gco::psurface& s, const double* Nu, const double* Nv, int uh,
                         int vh, int nd, double* e) {
  const int p = s.degree_u, q = s.degree_v;
  const double *dNu = Nu + p + 1, *ddNu = Nu + 2 * (p + 1);
  const double *dNv = Nv + q + 1, *ddNv = Nv + 2 * (q + 1);
  const bool rational = s.rational == 1;
  double A[6][4] = {};
  for (int l = 0; l <= q; ++l)
    for (int i = 0; i <= p; ++i) {
      const double* P = s.rows[vh + l] + 4 * (uh + i);
      const double w = rational ? P[3] : 1.0;
      const double b[6] = {Nu[i] * Nv[l] * w,   dNu[i] * Nv[l] * w,  Nu[i] * dNv[l] * w,
                           ddNu[i] * Nv[l] * w, dNu[i] * dNv[l] * w, Nu[i] * ddNv[l] * w};
      for (int d = 0; d < nd; ++d) {
        for (int c = 0; c < 3; ++c) A[d][c] += b[d] * P[c];
        A[d][3] += b[d];
      }
    }
  if (!rational) {
    for (int k = 0; k < 3; ++k) {
      e[k] = A[0][k] + s.origin[k];
      for (int d = 1; d < nd; ++d) e[3 * d + k] = A[d][k];
    }
    return;
  }
  const double W = A[0][3], Wu = A[1][3], Wv = A[2][3];
  for (int k = 0; k < 3; ++k) {
    const double S = A[0][k] / W;
    const double Su = (A[1][k] - S * Wu) / W, Sv = (A[2][k] - S * Wv) / W;
    e[k] = S + s.origin[k];
    e[3 + k] = Su;
    e[6 + k] = Sv;
    if (nd < 6) continue;
    e[9 + k] = (A[3][k] - 2 * Su * Wu - S * A[3][3]) / W;
    e[12 + k] = (A[4][k] - Su * Wv - Sv * Wu - S * A[4][3]) / W;
    e[15 + k] = (A[5][k] - 2 * Sv * Wv - S * A[5][3]) / W;
  }
}

bool same_bits(const double* a, const double* b, int n) {
  return std::memcmp(a, b, sizeof(double) * (size_t)n) == 0;
}

// Degrees as the sample parts have them (up to 12 across, 1 along the bottle's threads) and
// every pair up to 3 (each with an evaluation of its own), polynomial and rational nets with repeated knots; parameters inside, on the
// range ends and on interior knots.
TEST(NurbsDerivativeSums, SameBitsAsThePlainLoop) {
  std::mt19937 rng(2024);
  const int degrees[][2] = {{1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {1, 3}, {2, 3},
                            {3, 2}, {3, 3}, {5, 2}, {11, 1}, {12, 1}, {1, 11}, {1, 12}, {7, 4}};
  for (const auto& dg : degrees)
    for (int rational = 0; rational < 2; ++rational) {
      const int pu = dg[0], pv = dg[1];
      gco::psurface* s =
          oracle::random_nurbs_psurface(rng, pu, pv, pu + 4, pv + 3, rational == 1, true);
      const double* U = s->uknots;
      const double* V = s->vknots;
      const int nu = s->ncols + pu - 1, nv = s->nrows + pv - 1;
      std::uniform_real_distribution<double> fu(U[0], U[nu - 1]), fv(V[0], V[nv - 1]);
      std::vector<double> us = {U[0], U[nu - 1], U[pu]}, vs = {V[nv - 1], V[0], V[pv]};
      for (int k = 0; k < 40; ++k) {
        us.push_back(fu(rng));
        vs.push_back(fv(rng));
      }
      psurface_eval_scope scope(s);
      ASSERT_TRUE(scope.ok());
      // Both bases up to order n at uv, and the patch's first control indexes.
      auto bases = [&](const double* uv, int n, std::vector<double>* Bu, std::vector<double>* Bv,
                       int* uh, int* vh) {
        Bu->assign((size_t)((n + 1) * (pu + 1)), 0.0);
        Bv->assign((size_t)((n + 1) * (pv + 1)), 0.0);
        *uh = *vh = -1;
        const bool ok = knot_span_basis_derivs(nu, pu, U, uv[0], n, Bu->data(), uh) == 0 &&
                        knot_span_basis_derivs(nv, pv, V, uv[1], n, Bv->data(), vh) == 0;
        *uh = std::clamp(*uh, 0, s->ncols - pu - 1);
        *vh = std::clamp(*vh, 0, s->nrows - pv - 1);
        return ok;
      };
      for (size_t k = 0; k < us.size(); ++k) {
        SCOPED_TRACE(testing::Message() << pu << " x " << pv << " rational " << rational
                                        << " point " << k);
        const double uv[2] = {us[k], vs[k]};
        std::vector<double> Nu, Nv;
        int uh = -1, vh = -1;
        ASSERT_TRUE(bases(uv, 2, &Nu, &Nv, &uh, &vh));
        double want[18], got[18];
        plain_second_derivs(*s, Nu.data(), Nv.data(), uh, vh, 6, want);
        int h[2] = {-1, -1};
        ASSERT_EQ(psurface_point_second_derivs(uv, s, got, &h[0], &h[1]), 0);
        EXPECT_TRUE(same_bits(want, got, 18));
        // The first-derivative evaluation from no hint takes the same spans and bases.
        std::vector<double> N1u, N1v;
        int uh1 = -1, vh1 = -1;
        ASSERT_TRUE(bases(uv, 1, &N1u, &N1v, &uh1, &vh1));
        for (int i = 0; i <= pu; ++i) Nu[(size_t)(pu + 1 + i)] = N1u[(size_t)(pu + 1 + i)];
        for (int l = 0; l <= pv; ++l) Nv[(size_t)(pv + 1 + l)] = N1v[(size_t)(pv + 1 + l)];
        plain_second_derivs(*s, Nu.data(), Nv.data(), uh1, vh1, 3, want);
        h[0] = h[1] = -1;
        ASSERT_EQ(psurface_point_derivs(uv, s, got, &h[0], &h[1]), 0);
        EXPECT_TRUE(same_bits(want, got, 9));
      }
      oracle::free_test_psurface(&s);
    }
}

}  // namespace
