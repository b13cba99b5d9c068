/*
 * Evaluates B-spline surfaces and curves with their derivatives. For a psurface,
 * psurf_patch_corner_derivs finds each span from the knot multiplicities, fills basis tables for
 * the four corners and passes them to surface_derivs_at, which sums control points into a
 * homogeneous table; rational nets then go through rational_surface_derivs. The curvature and
 * pcurve routines stand apart from that chain. No state is kept between calls, but
 * pcurve_derivs_at may clear the rational flag of the record it is given.
 */
#include "brep/prep/patch_derivs.h"

#include <cmath>
#include <vector>

#include "gco/uniform_knots.h"
#include "geometry/curves/bspline_eval.h"

namespace {

// Each step leaves a whole number, so the division is exact for small orders: binomial(4, 2) runs
// 1, 3, 6.
double binomial(int n, int k) {
  double c = 1.0;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;
  return c;
}

// The table is square although only k + l <= n is filled; with n = 2, entry (1, 1) is index 4.
int entry(int n, int k, int l) { return k * (n + 1) + l; }

// Full-vector index of the span that ends at distinct knot k + 1, or -1 when it does not
// name a span of a curve of npoints points.
int span_of(const int* mult, int k, int degree, int npoints) {
  // Starting at -1 turns the sum of multiplicities into the index of the last copy of knot k. For
  // degree 3, five points and multiplicities 4, 1, 4, the spans are 3 and 4.
  int s = -1;
  for (int j = 0; j <= k; ++j) s += mult[j];
  return (s >= degree && s <= npoints - 1) ? s : -1;
}

bool multiplicities_fit(const int* mult, int nspans, int degree, int npoints) {
  if (!mult || nspans < 1) return false;
  // The multiplicities must add up to the full knot count, as in 4 + 1 + 4 = 5 + 3 + 1. This keeps
  // the later knot lookups inside the vector.
  int sum = 0;
  for (int j = 0; j <= nspans; ++j) {
    if (mult[j] < 1) return false;
    sum += mult[j];
  }
  return sum == npoints + degree + 1;
}

}  // namespace

int rational_surface_derivs(const double* A, int n, double* D) {
  if (!A || !D || n < 0 || A[3] == 0.0) return -1;
  const int m = (n + 1) * (n + 1);
  // Results collect in a local table because later entries read earlier ones; D is written last,
  // so it may overlap A.
  std::vector<double> out((size_t)m * 3, 0.0);
  auto w = [&](int i, int j) { return A[entry(n, i, j) * 4 + 3]; };
  // Ascending k and l guarantee that every lower-order entry subtracted below is already finished.
  for (int k = 0; k <= n; ++k)
    for (int l = 0; k + l <= n; ++l) {
      double v[3];
      for (int c = 0; c < 3; ++c) v[c] = A[entry(n, k, l) * 4 + c];
      for (int j = 1; j <= l; ++j) {
        const double f = binomial(l, j) * w(0, j);
        for (int c = 0; c < 3; ++c) v[c] -= f * out[entry(n, k, l - j) * 3 + c];
      }
      // These terms remove the weight's own derivatives before the division. With S = 1, weight 2,
      // weight derivative 1 and homogeneous u derivative 4, Su = (4 - 1 * 1) / 2 = 1.5.
      for (int i = 1; i <= k; ++i) {
        const double f = binomial(k, i) * w(i, 0);
        for (int c = 0; c < 3; ++c) v[c] -= f * out[entry(n, k - i, l) * 3 + c];
        for (int j = 1; j <= l; ++j) {
          const double g = binomial(k, i) * binomial(l, j) * w(i, j);
          for (int c = 0; c < 3; ++c) v[c] -= g * out[entry(n, k - i, l - j) * 3 + c];
        }
      }
      for (int c = 0; c < 3; ++c) out[entry(n, k, l) * 3 + c] = v[c] / A[3];
    }
  for (int i = 0; i < m * 3; ++i) D[i] = out[i];
  return 0;
}

int surface_derivs_at(const double* net, int ncols, int degree_u, const double* uknots,
                      int uspan, const double* ubasis, int degree_v, const double* vknots,
                      int vspan, const double* vbasis, int rational, int n, double* D) {
  (void)uknots;
  (void)vknots;
  // A span below the degree would reach control points before the net's start. The row count is
  // not passed, so the caller must keep vspan within the net.
  if (!net || !ubasis || !vbasis || !D || n < 0 || uspan < degree_u || vspan < degree_v)
    return -1;
  const int m = (n + 1) * (n + 1);
  std::vector<double> A((size_t)m * 4, 0.0);
  // Orders above the degree are skipped and keep their initial 0 in the homogeneous table; a
  // rational surface can still get non-zero derivatives there from the quotient rule.
  const int du = n < degree_u ? n : degree_u;
  for (int k = 0; k <= du; ++k) {
    const int dv = (n - k) < degree_v ? (n - k) : degree_v;
    for (int l = 0; l <= dv; ++l) {
      double* a = &A[(size_t)entry(n, k, l) * 4];
      for (int s = 0; s <= degree_v; ++s) {
        // Only control points span - degree to span act on a span: degree 3 and span 4 use indices
        // 1 to 4.
        const double bv = vbasis[l * (degree_v + 1) + s];
        const int row = vspan - degree_v + s;
        for (int r = 0; r <= degree_u; ++r) {
          const double b = ubasis[k * (degree_u + 1) + r] * bv;
          const double* P = net + ((size_t)row * ncols + (uspan - degree_u + r)) * 4;
          for (int c = 0; c < 4; ++c) a[c] += b * P[c];
        }
      }
    }
  }
  if (rational) return rational_surface_derivs(A.data(), n, D);
  for (int i = 0; i < m; ++i)
    for (int c = 0; c < 3; ++c) D[i * 3 + c] = A[(size_t)i * 4 + c];
  return 0;
}

int psurf_patch_corner_derivs(const double* net, int ncols, int nrows, int degree_u,
                              int degree_v, const double* uknots, int nuspans, const int* umult,
                              const double* vknots, int nvspans, const int* vmult, int rational,
                              int n, double* out) {
  if (!net || !uknots || !vknots || !out || n < 0 || degree_u < 1 || degree_v < 1 ||
      ncols < degree_u + 1 || nrows < degree_v + 1 ||
      !multiplicities_fit(umult, nuspans, degree_u, ncols) ||
      !multiplicities_fit(vmult, nvspans, degree_v, nrows))
    return -1;
  const int m = (n + 1) * (n + 1);
  std::vector<double> ub((size_t)(n + 1) * (degree_u + 1)), vb((size_t)(n + 1) * (degree_v + 1));
  std::vector<double> D((size_t)m * 3);
  // The corner record's fields as (u order, v order): S, Su, Suu, Sv, Svv, Suv.
  const int orders[6][2] = {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}, {1, 1}};
  for (int i = 0; i < nvspans; ++i) {
    const int vs = span_of(vmult, i, degree_v, nrows);
    if (vs < 0) return -1;
    for (int k = 0; k < nuspans; ++k) {
      const int us = span_of(umult, k, degree_u, ncols);
      if (us < 0) return -1;
      double* patch = out + (size_t)(i * nuspans + k) * PATCH_DOUBLES;
      // Bit 0 of corner picks the u end and bit 1 the v end. Since us is the last copy of its
      // knot, us + 1 is already the next distinct one.
      for (int corner = 0; corner < 4; ++corner) {
        // Knot arrays of the basis routine leave the outermost knot out.
        const double v = vknots[vs + (corner >> 1)], u = uknots[us + (corner & 1)];
        // Basis tables are tied to the span and not to the parameter, so at a shared knot each
        // neighbouring patch gets its own one-sided derivatives.
        if (bspline_basis_derivs(degree_v, vknots + 1, v, n, vs - degree_v, vb.data()) != 0 ||
            bspline_basis_derivs(degree_u, uknots + 1, u, n, us - degree_u, ub.data()) != 0 ||
            surface_derivs_at(net, ncols, degree_u, uknots, us, ub.data(), degree_v, vknots, vs,
                              vb.data(), rational, n, D.data()) != 0)
          return -1;
        double* rec = patch + corner * PATCH_CORNER_DOUBLES;
        // Fields of a higher order than n are set to 0 instead of being read; with n = 1, the
        // index for Suu would lie past the table.
        for (int f = 0; f < 6; ++f) {
          const int ku = orders[f][0], lv = orders[f][1];
          for (int c = 0; c < 3; ++c)
            rec[f * 3 + c] = ku + lv <= n ? D[(size_t)entry(n, ku, lv) * 3 + c] : 0.0;
        }
      }
    }
  }
  return 0;
}

void curve_curvature(const double d1[3], const double d2[3], double* curvature) {
  const double x[3] = {d1[1] * d2[2] - d1[2] * d2[1], d1[2] * d2[0] - d1[0] * d2[2],
                       d1[0] * d2[1] - d1[1] * d2[0]};
  const double c = std::sqrt(x[0] * x[0] + x[1] * x[1] + x[2] * x[2]);
  // The threshold also keeps a zero d1 out of the division. For d1 = (2, 0, 0) and d2 = (0, 4, 0)
  // the result is 8 / 8 = 1.
  if (c > 1e-6) {
    const double l = std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]);
    *curvature = c / (l * l * l);
  } else {
    *curvature = 0.0;
  }
}

int pcurve_derivs_at(gco::pcurve* pc, double t, int first, int nderiv, int add_origin,
                     double* out) {
  if (!pc || !pc->points || !out) return -1;
  const int p = pc->degree, np = pc->npoints;
  // The upper limit on first keeps all p + 1 control points, first to first + p, inside the array.
  if (p < 1 || np < p + 1 || first < 0 || first > np - p - 1) return -1;
  // These knots leave out the outermost one at each end, two fewer than a full vector: degree 3
  // with four points has 6.
  const int m = np + p - 1;
  std::vector<double> knots((size_t)m);
  if (pc->kind == 'n') {
    if (!pc->knots) return -1;
    for (int i = 0; i < m; ++i) knots[i] = pc->knots[i];
  } else if (pc->kind == 's' || pc->kind == 'z') {
    util_uniform_knots(p, m, knots.data());
  } else {
    return -1;
  }
  std::vector<double> xyz((size_t)np * 3), w((size_t)np);
  for (int i = 0; i < np; ++i) {
    for (int c = 0; c < 3; ++c) xyz[(size_t)i * 3 + c] = pc->points[(size_t)i * 4 + c];
    w[i] = pc->points[(size_t)i * 4 + 3];
  }
  // Nearly equal weights cancel in the quotient, so the plain polynomial evaluation is chosen, and
  // later users of the record see the cleared flag too.
  if (pc->rational) {
    bool equal = true;
    for (int i = 1; i < np && equal; ++i) equal = std::fabs(w[i] - w[0]) <= 1e-8;
    if (equal) pc->rational = 0;
  }
  const int nd = nderiv < 0 ? 0 : (nderiv > 2 ? 2 : nderiv);
  std::vector<double> basis((size_t)(nd + 1) * (p + 1));
  if (bspline_basis_derivs(p, knots.data(), t, nd, first, basis.data()) != 0) return -1;
  return rational_curve_derivs(xyz.data(), w.data(), p, pc->rational ? 1 : 0, 3, nd,
                               basis.data(), first, add_origin == 1 ? pc->origin : nullptr,
                               out) == 0
             ? 0
             : -1;
}
