#pragma once
// The basis functions of one known span and their derivatives (bspline_basis_derivs' work),
// in two forms that give the same bits: a general one for any degree, and one with the
// degree fixed at compile time, whose tables live in registers and on the stack and whose
// loops unroll. Both run the same operations in the same order, so a caller may take
// either. Conventions as bspline_eval.h: span s = first + p - 1 (knots U[s] .. U[s+1]);
// [out] basis: (nderiv + 1) rows of p + 1, row d the d-th derivatives of the functions of
// points first .. first + p; rows above p are 0. Both return 0, or -1 (the nderiv + 1 rows
// zeroed) for a zero-length span.

#include <cstddef>

#include "geometry/curves/unroll.h"

// Degrees taken by the fixed form through bspline_basis_derivs_fixed_any: up to 16, as high
// as conversions of offset and other surfaces to B-splines go (degree 14 or 15).
constexpr int kFixedBasisMaxDegree = 16;
// The fixed form makes the values' steps two at a time from this degree.
constexpr int kPairedRowsMinDegree = 10;

// Any degree p >= 0; work storage on the stack up to degree 25, on the heap above.
int bspline_basis_derivs_general(int p, const double* U, double t, int nderiv, int first,
                                 double* basis);

// Degree P fixed. Same contract and bits as bspline_basis_derivs_general(P, ...).
template <int P>
int bspline_basis_derivs_fixed(const double* U, double t, int nderiv, int first,
                               double* basis) {
  static_assert(P >= 1, "degree 0 goes to the general form");
  constexpr int W = P + 1;
  if (nderiv < 0) nderiv = 0;
  const int s = first + P - 1;
  if (!(U[s + 1] > U[s])) {
    for (std::size_t i = 0; i < (std::size_t)(nderiv + 1) * W; ++i) basis[i] = 0.0;
    return -1;
  }
  typedef double v2d __attribute__((vector_size(16)));
  // From degree kPairedRowsMinDegree the values are made two at a time (below, the single
  // steps wait on each other less than on the divider): the general form's table ndu is
  // then split, col[j][r] its ndu[r][j] (values of degree j, above the diagonal) and
  // dif[j][r] its ndu[j][r] (knot differences, below), rows of even stride so that a
  // pair from an even index is aligned. value(r, j) and diff(j, r) read ndu[r][j] and
  // ndu[j][r] from either form.
  constexpr bool paired = P >= kPairedRowsMinDegree;
  constexpr int S = (W + 1) & ~1;
  double ndu[paired ? 1 : W][paired ? 1 : W];
  alignas(16) double col[paired ? W : 1][S];
  alignas(16) double dif[paired ? W : 1][S];
  auto value = [&](int r, int j) -> double {
    if constexpr (paired) return col[j][r];
    else return ndu[r][j];
  };
  auto diff = [&](int j, int r) -> double {
    if constexpr (paired) return dif[j][r];
    else return ndu[j][r];
  };
  if constexpr (paired) {
    typedef double v2da __attribute__((vector_size(16), may_alias));
    typedef double v2du __attribute__((vector_size(16), may_alias, aligned(8)));
    // right[k] as the general form's; lrev holds its left backwards (lrev[P - k] =
    // left[k]), so that the left[j - r] a row reads for r, r + 1 lie side by side.
    double right[W + 1], lrev[W + 1];
CAD_UNROLL(16)
    for (int k = 1; k <= P; ++k) {
      right[k] = U[s + k] - t;
      lrev[P - k] = t - U[s + 1 - k];
    }
    col[0][0] = 1.0;
    // A row's steps for r and r + 1 depend on each other only through saved, which is
    // left[j - r] * temp of the step before, not a sum: the two are made side by side,
    // each lane the general loop's operations on its operands in its order (saved +
    // right * temp keeps saved first).
CAD_UNROLL(16)
    for (int j = 1; j <= P; ++j) {
      double saved = 0.0;
      int r = 0;
CAD_UNROLL(16)
      for (; r + 1 < j; r += 2) {
        const v2d rt = *(const v2du*)&right[r + 1];
        const v2d lt = *(const v2du*)&lrev[P - j + r];
        const v2d d = rt + lt;
        *(v2da*)&dif[j][r] = d;
        const v2d temp = *(const v2da*)&col[j - 1][r] / d;
        const v2d b = lt * temp;
        const v2d sv = {saved, b[0]};
        *(v2da*)&col[j][r] = sv + rt * temp;
        saved = b[1];
      }
      if (r < j) {
        dif[j][r] = right[r + 1] + lrev[P - j + r];
        const double temp = col[j - 1][r] / dif[j][r];
        col[j][r] = saved + right[r + 1] * temp;
        saved = lrev[P - j + r] * temp;
      }
      col[j][j] = saved;
    }
  } else {
    // ndu[i][j]: basis values above the diagonal, knot differences below.
    double left[W], right[W];
    ndu[0][0] = 1.0;
    // Unrolled whole, the tables become named values the compiler schedules around the
    // divisions; the operations and their order stay those of the loops.
CAD_UNROLL(16)
    for (int j = 1; j <= P; ++j) {
      left[j] = t - U[s + 1 - j];
      right[j] = U[s + j] - t;
      double saved = 0.0;
CAD_UNROLL(16)
      for (int r = 0; r < j; ++r) {
        ndu[j][r] = right[r + 1] + left[j - r];
        const double temp = ndu[r][j - 1] / ndu[j][r];
        ndu[r][j] = saved + right[r + 1] * temp;
        saved = left[j - r] * temp;
      }
      ndu[j][j] = saved;
    }
  }
  for (int j = 0; j <= P; ++j) basis[j] = value(j, P);
  const int nd = nderiv < P ? nderiv : P;
  for (std::size_t i = (std::size_t)(nd + 1) * W; i < (std::size_t)(nderiv + 1) * W; ++i)
    basis[i] = 0.0;
  if (nd == 0) return 0;
  // The derivative rows divide by the last row's knot differences twice each, as 1.0 / x
  // and -1.0 / x; the second is the first's negation unless x is not a number (a NaN keeps
  // its sign through a division), so with no NaN there one division serves both (with one,
  // the general loop below runs). Independent quotients are divided two at a time: each
  // lane is the same division.
  bool numbers = true;
CAD_UNROLL(16)
  for (int r = 0; r < P; ++r) numbers &= diff(P, r) == diff(P, r);
  if (nd <= 2 && numbers) {
    double inv[P + 1];
CAD_UNROLL(16)
    for (int r = 0; r + 1 < P; r += 2) {
      const v2d x = {diff(P, r), diff(P, r + 1)};
      const v2d one = {1.0, 1.0};
      const v2d q = one / x;
      inv[r] = q[0];
      inv[r + 1] = q[1];
    }
    if (P % 2 == 1) inv[P - 1] = 1.0 / diff(P, P - 1);
    if (nd == 1) {
      // The general recurrence's first order, written out: two terms per function.
      const double f = P;
CAD_UNROLL(16)
      for (int r = 0; r <= P; ++r) {
        double d = 0.0;
        if (r >= 1) d = inv[r - 1] * value(r - 1, P - 1);
        if (r <= P - 1) d += -inv[r] * value(r, P - 1);
        basis[W + r] = d * f;
      }
      return 0;
    }
    if (P >= 2) {
      // The first two orders written out (the projections' Newton steps ask for them): the
      // general recurrence's terms in its order, its sums started from 0.0 where it starts
      // them. The second order's quotients by row P - 1 come two at a time: for each k the
      // ones of functions k + 2 and k share a divisor, those of k and k + 1 of the middle
      // term sit side by side.
      const double f1 = P;
      const double f2 = f1 * (P - 1);
      double q_lo[P + 1], q_hi[P + 1], q_mid[P + 1];
CAD_UNROLL(16)
      for (int k = 0; k <= P - 2; ++k) {
        const v2d num = {inv[k + 1], inv[k]};
        const v2d den = {diff(P - 1, k), diff(P - 1, k)};
        const v2d q = num / den;
        q_lo[k + 2] = q[0];  // a10 of function k + 2 over row P - 1 at k
        q_hi[k] = q[1];      // -a11 of function k over the same
      }
CAD_UNROLL(16)
      for (int r = 1; r <= P - 1; r += 2) {
        if (r + 1 <= P - 1) {
          const v2d num = {-inv[r] - inv[r - 1], -inv[r + 1] - inv[r]};
          const v2d den = {diff(P - 1, r - 1), diff(P - 1, r)};
          const v2d q = num / den;
          q_mid[r] = q[0];
          q_mid[r + 1] = q[1];
        } else {
          q_mid[r] = (-inv[r] - inv[r - 1]) / diff(P - 1, r - 1);
        }
      }
CAD_UNROLL(16)
      for (int r = 0; r <= P; ++r) {
        double d1 = 0.0, d2 = 0.0;
        if (r >= 1) d1 = inv[r - 1] * value(r - 1, P - 1);
        if (r <= P - 1) d1 += -inv[r] * value(r, P - 1);
        if (r >= 2) d2 = q_lo[r] * value(r - 2, P - 2);
        if (r >= 1 && r <= P - 1) d2 += q_mid[r] * value(r - 1, P - 2);
        if (r <= P - 2) d2 += q_hi[r] * value(r, P - 2);
        basis[W + r] = d1 * f1;
        basis[2 * W + r] = d2 * f2;
      }
      return 0;
    }
  }
  double a[2][W];
  for (int r = 0; r <= P; ++r) {
    double* s1 = a[0];
    double* s2 = a[1];
    s1[0] = 1.0;
    for (int k = 1; k <= nd; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = P - k;
      if (r >= k) {
        s2[0] = s1[0] / diff(pk + 1, rk);
        d = s2[0] * value(rk, pk);
      }
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : P - r;
      for (int j = j1; j <= j2; ++j) {
        s2[j] = (s1[j] - s1[j - 1]) / diff(pk + 1, rk + j);
        d += s2[j] * value(rk + j, pk);
      }
      if (r <= pk) {
        s2[k] = -s1[k - 1] / diff(pk + 1, r);
        d += s2[k] * value(r, pk);
      }
      basis[k * W + r] = d;
      double* sw = s1;
      s1 = s2;
      s2 = sw;
    }
  }
  double f = P;
  for (int k = 1; k <= nd; ++k) {
    for (int j = 0; j <= P; ++j) basis[k * W + j] *= f;
    f *= (P - k);
  }
  return 0;
}

// bspline_basis_derivs_fixed<P> with the order ND fixed too: the same operations in a copy
// of their own, the order's branches settled when compiled.
template <int P, int ND>
[[gnu::flatten, gnu::noinline]] int bspline_basis_derivs_fixed_order(const double* U, double t,
                                                                    int first, double* basis) {
  return bspline_basis_derivs_fixed<P>(U, t, ND, first, basis);
}

// Degrees 1 .. kFixedBasisMaxDegree through the fixed form, others through the general one.
// Same contract and bits as bspline_basis_derivs_general.
inline int bspline_basis_derivs_fixed_any(int p, const double* U, double t, int nderiv,
                                          int first, double* basis) {
  switch (p) {
    case 1: return bspline_basis_derivs_fixed<1>(U, t, nderiv, first, basis);
    case 2: return bspline_basis_derivs_fixed<2>(U, t, nderiv, first, basis);
    case 3: return bspline_basis_derivs_fixed<3>(U, t, nderiv, first, basis);
    case 4: return bspline_basis_derivs_fixed<4>(U, t, nderiv, first, basis);
    case 5: return bspline_basis_derivs_fixed<5>(U, t, nderiv, first, basis);
    case 6: return bspline_basis_derivs_fixed<6>(U, t, nderiv, first, basis);
    case 7: return bspline_basis_derivs_fixed<7>(U, t, nderiv, first, basis);
    case 8: return bspline_basis_derivs_fixed<8>(U, t, nderiv, first, basis);
    case 9: return bspline_basis_derivs_fixed<9>(U, t, nderiv, first, basis);
    case 10: return bspline_basis_derivs_fixed<10>(U, t, nderiv, first, basis);
    case 11: return bspline_basis_derivs_fixed<11>(U, t, nderiv, first, basis);
    case 12: return bspline_basis_derivs_fixed<12>(U, t, nderiv, first, basis);
    case 13: return bspline_basis_derivs_fixed<13>(U, t, nderiv, first, basis);
    case 14: return bspline_basis_derivs_fixed<14>(U, t, nderiv, first, basis);
    case 15: return bspline_basis_derivs_fixed<15>(U, t, nderiv, first, basis);
    case 16: return bspline_basis_derivs_fixed<16>(U, t, nderiv, first, basis);
    default: return bspline_basis_derivs_general(p, U, t, nderiv, first, basis);
  }
}

// bspline_basis_derivs_fixed_any for order ND, with copies of their own for the degrees from
// kOrderCopyMinDegree, where the order's branches cost most. Same contract and bits.
constexpr int kOrderCopyMinDegree = 6;
template <int ND>
inline int bspline_basis_order_copy(int p, const double* U, double t, int first,
                                    double* basis) {
  static_assert(kFixedBasisMaxDegree == 16, "a copy per fixed degree");
  switch (p) {
    case 6: return bspline_basis_derivs_fixed_order<6, ND>(U, t, first, basis);
    case 7: return bspline_basis_derivs_fixed_order<7, ND>(U, t, first, basis);
    case 8: return bspline_basis_derivs_fixed_order<8, ND>(U, t, first, basis);
    case 9: return bspline_basis_derivs_fixed_order<9, ND>(U, t, first, basis);
    case 10: return bspline_basis_derivs_fixed_order<10, ND>(U, t, first, basis);
    case 11: return bspline_basis_derivs_fixed_order<11, ND>(U, t, first, basis);
    case 12: return bspline_basis_derivs_fixed_order<12, ND>(U, t, first, basis);
    case 13: return bspline_basis_derivs_fixed_order<13, ND>(U, t, first, basis);
    case 14: return bspline_basis_derivs_fixed_order<14, ND>(U, t, first, basis);
    case 15: return bspline_basis_derivs_fixed_order<15, ND>(U, t, first, basis);
    case 16: return bspline_basis_derivs_fixed_order<16, ND>(U, t, first, basis);
    default: return bspline_basis_derivs_fixed_any(p, U, t, ND, first, basis);
  }
}

// The values alone, and the values with two derivatives.
inline int bspline_basis_values(int p, const double* U, double t, int first, double* basis) {
  return bspline_basis_order_copy<0>(p, U, t, first, basis);
}
inline int bspline_basis_second_derivs(int p, const double* U, double t, int first,
                                       double* basis) {
  return bspline_basis_order_copy<2>(p, U, t, first, basis);
}
