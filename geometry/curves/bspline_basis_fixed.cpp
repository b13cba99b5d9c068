/*
 * Evaluates the basis functions of one span in two stages that share one table. The Cox-de Boor
 * recurrence fills the table with values and knot differences; each function's derivatives are
 * then summed from difference coefficients over that table, with the degree factors multiplied in
 * last.
 */
#include "geometry/curves/bspline_basis_fixed.h"

#include <algorithm>
#include <vector>

#include "geometry/curves/scratch.h"

int bspline_basis_derivs_general(int p, const double* U, double t, int nderiv, int first,
                                 double* basis) {
  if (nderiv < 0) nderiv = 0;
  const int w = p + 1;
  std::fill(basis, basis + (size_t)(nderiv + 1) * w, 0.0);
  const int s = first + p - 1;
  // The negated test also refuses NaN knots; the rows are already zeroed here.
  if (!(U[s + 1] > U[s])) return -1;  // a zero-length span has no basis

  // Triangular table of basis values (upper part) and knot differences (lower part).
  scratch<26 * 26> ndu_s;
  scratch<2 * 26> a_s;
  scratch<2 * 26> lr_s;
  double* ndu = ndu_s.get((size_t)w * w);
  double* a = a_s.get((size_t)2 * w);
  double* left = lr_s.get((size_t)2 * w);
  double* right = left + w;
  auto N = [ndu, w](int i, int j) -> double& { return ndu[i * w + j]; };

  N(0, 0) = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[j] = t - U[s + 1 - j];
    right[j] = U[s + j] - t;
    // saved carries the left share of one step into the next function. For p = 1, knots 0 and 1, t
    // = 0.25, the values become 0.75 and 0.25.
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      N(j, r) = right[r + 1] + left[j - r];
      const double temp = N(r, j - 1) / N(j, r);
      N(r, j) = saved + right[r + 1] * temp;
      saved = left[j - r] * temp;
    }
    N(j, j) = saved;
  }
  for (int j = 0; j <= p; ++j) basis[j] = N(j, p);
  const int nd = std::min(nderiv, p);
  if (nd == 0) return 0;
  double* a0 = a;
  double* a1 = a + w;
  for (int r = 0; r <= p; ++r) {
    double* s1 = a0;
    double* s2 = a1;
    s1[0] = 1.0;
    for (int k = 1; k <= nd; ++k) {
      double d = 0.0;
      const int rk = r - k, pk = p - k;
      if (r >= k) {
        s2[0] = s1[0] / N(pk + 1, rk);
        d = s2[0] * N(rk, pk);
      }
      // j1 and j2 keep rk + j within 0 .. pk, the functions that exist at degree pk. For p = 3, r
      // = 1, k = 3, only j = 2 remains.
      const int j1 = rk >= -1 ? 1 : -rk;
      const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
      for (int j = j1; j <= j2; ++j) {
        s2[j] = (s1[j] - s1[j - 1]) / N(pk + 1, rk + j);
        d += s2[j] * N(rk + j, pk);
      }
      if (r <= pk) {
        s2[k] = -s1[k - 1] / N(pk + 1, r);
        d += s2[k] * N(r, pk);
      }
      basis[k * w + r] = d;
      std::swap(s1, s2);
    }
  }
  // Row k is scaled by p (p - 1) .. (p - k + 1): 3, 6, 6 for p = 3.
  double f = p;
  for (int k = 1; k <= nd; ++k) {
    for (int j = 0; j <= p; ++j) basis[k * w + j] *= f;
    f *= (p - k);
  }
  return 0;
}
