#include "geometry/curves/bspline_eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/unroll.h"
#include "geometry/curves/bspline_basis_fixed.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/pcurve_kind_eval.h"
#include "geometry/curves/scratch.h"
#include "geometry/curves/span_poly.h"

namespace {
bool detect_avx2() {
  __builtin_cpu_init();  // may run before the library's own start-up code
  return __builtin_cpu_supports("avx2");
}
}  // namespace

extern const bool cpu_has_avx2 = detect_avx2();
int curve_wide_sums = 1;

namespace {

// The first and last spans that carry the curve: *lo the first knot above its predecessor
// by more than the knot tolerance (0 when none), *hi the last span of non-zero length.
void span_limits(int m, int p, const double* U, int* lo_out, int* hi_out) {
  const double R = U[m - 1] - U[0];
  const double tol = 1e-7 * R;
  int lo;
  if (U[p] - U[p - 1] > tol) {
    lo = p;
  } else {
    lo = 0;
    for (int i = p; i < m; ++i) {
      if (U[i] > U[i - 1] + tol) {
        lo = i;
        break;
      }
    }
  }
  int hi = m - p - 1;
  if (lo != 0 && U[hi] + tol > U[hi + 1]) {
    for (int i = hi - 1; i >= lo; --i) {
      if (U[i + 1] > U[i] + tol) {
        hi = i;
        break;
      }
    }
  }
  *lo_out = lo;
  *hi_out = hi;
}

// The span between the limits lo and hi with U[lo] <= ts < U[hi]: the one index s with
// U[s] <= ts < U[s + 1].
int search_span(int m, const double* U, double ts, int lo, int hi) {
  if (lo + 2 < hi) {
    for (int pass = 0; pass < m; ++pass) {
      const int mid = (lo + hi) / 2;
      if (ts >= U[mid])
        lo = mid;
      else
        hi = mid;
      if (hi < lo + 3) break;
    }
  }
  return (lo + 1 < m && ts >= U[lo + 1]) ? lo + 1 : lo;
}

// The span search shared by find_knot_span and eval_bspline_basis. Returns the span index
// s (knot interval U[s] .. U[s+1]), or -1 when the vector holds no usable span.
int locate_span(int m, int p, const double* U, double t, bool hi_below_lo_rule) {
  const double R = U[m - 1] - U[0];
  const double tol = 1e-7 * R;
  int lo, hi;
  span_limits(m, p, U, &lo, &hi);
  if (lo == 0) return -1;
  // At an interior knot, or just above it, the span that ends at the knot is used.
  const double ts = t - 0.01 * tol;
  int s;
  if (U[lo] > ts || (hi_below_lo_rule && hi < lo)) {
    s = lo - 1;
  } else if (ts >= U[hi]) {
    s = hi;
  } else {
    s = search_span(m, U, ts, lo, hi);
  }
  // Corrupt vectors can point outside the spans that carry the curve.
  if (s < p - 1 || s > m - p - 1) return -1;
  return s;
}

bool knots_usable(int m, int p, const double* U) { return U && p >= 1 && m >= 2 * p; }

// One point of the held span from its sums h, dh (D = 3 polynomial, 4 homogeneous; ND = 1
// with the first derivative) written to o, the origin added. false for a zero weight.
template <int D, int ND>
inline bool put_span_point(const double* h, const double* dh, const double* org, double* o) {
  if constexpr (D == 3) {
    o[0] = h[0] + org[0];
    o[1] = h[1] + org[1];
    o[2] = h[2] + org[2];
    if constexpr (ND == 1) {
      o[3] = dh[0];
      o[4] = dh[1];
      o[5] = dh[2];
    }
  } else {
    const double W = h[3];
    if (!(std::fabs(W) > 1e-300)) return false;
    const double r = 1.0 / W;
    const double c0 = h[0] * r, c1 = h[1] * r, c2 = h[2] * r;
    o[0] = c0 + org[0];
    o[1] = c1 + org[1];
    o[2] = c2 + org[2];
    if constexpr (ND == 1) {
      o[3] = (dh[0] - dh[3] * c0) * r;
      o[4] = (dh[1] - dh[3] * c1) * r;
      o[5] = (dh[2] - dh[3] * c2) * r;
    }
  }
  return true;
}

// N parameters t of the held span (N = 1 or 2) written to o, stride doubles apart. false
// for a zero weight, the parameters before it written.
template <int D, int N, int ND>
inline bool emit_span_points(const span_poly& sp, const double* t, const double* org, double* o,
                             int stride) {
  double h[2][4], dh[2][4];
  if constexpr (N == 2)
    span_poly_eval2<D>(sp, t, ND, h, dh);
  else
    span_poly_eval<D>(sp, t[0], ND, h[0], dh[0]);
  if (!put_span_point<D, ND>(h[0], dh[0], org, o)) return false;
  if constexpr (N == 2) return put_span_point<D, ND>(h[1], dh[1], org, o + stride);
  return true;
}

// rational_curve_derivs for dim 3, nderiv 0 .. 2 and the degree fixed: the same sums in the
// same order (each coordinate and weight its own accumulator, over j upwards), held in
// registers instead of tables indexed at run time, so the bits agree.
template <int P>
int curve_derivs3_fixed(const double* points, const double* weights, bool rational, int nderiv,
                        const double* basis, int first, const double* origin, double* out) {
  constexpr int W = P + 1;
  const double* X = points + 3 * (size_t)first;
  if (!rational) {
    for (int d = 0; d <= nderiv; ++d) {
      const double* N = basis + d * W;
      double s0 = 0.0, s1 = 0.0, s2 = 0.0;
CAD_UNROLL(16)
      for (int j = 0; j <= P; ++j) {
        s0 += N[j] * X[3 * j];
        s1 += N[j] * X[3 * j + 1];
        s2 += N[j] * X[3 * j + 2];
      }
      out[3 * d] = s0;
      out[3 * d + 1] = s1;
      out[3 * d + 2] = s2;
    }
  } else {
    const double* w = weights + first;
    double A[3][3], S[3] = {0.0, 0.0, 0.0};
    for (int d = 0; d <= nderiv; ++d) {
      const double* N = basis + d * W;
      double s0 = 0.0, s1 = 0.0, s2 = 0.0, sw = 0.0;
CAD_UNROLL(16)
      for (int j = 0; j <= P; ++j) {
        const double nw = N[j] * w[j];
        sw += nw;
        s0 += nw * X[3 * j];
        s1 += nw * X[3 * j + 1];
        s2 += nw * X[3 * j + 2];
      }
      A[d][0] = s0;
      A[d][1] = s1;
      A[d][2] = s2;
      S[d] = sw;
    }
    if (!(std::fabs(S[0]) > 1e-300)) return -1;
    for (int c = 0; c < 3; ++c) {
      const double c0 = A[0][c] / S[0];
      out[c] = c0;
      if (nderiv >= 1) {
        const double c1 = (A[1][c] - S[1] * c0) / S[0];
        out[3 + c] = c1;
        if (nderiv >= 2) out[6 + c] = (A[2][c] - 2.0 * S[1] * c1 - S[2] * c0) / S[0];
      }
    }
  }
  if (origin)
    for (int c = 0; c < 3; ++c) out[c] += origin[c];
  return 0;
}

// curve_derivs3_fixed by degree; -2 for a degree it does not take.
int curve_derivs3_by_degree(int p, const double* points, const double* weights, bool rational,
                            int nderiv, const double* basis, int first, const double* origin,
                            double* out) {
  switch (p) {
#define CURVE_DERIVS3_CASE(P) \
  case P: return curve_derivs3_fixed<P>(points, weights, rational, nderiv, basis, first, origin, out);
    CURVE_DERIVS3_CASE(1)
    CURVE_DERIVS3_CASE(2)
    CURVE_DERIVS3_CASE(3)
    CURVE_DERIVS3_CASE(4)
    CURVE_DERIVS3_CASE(5)
    CURVE_DERIVS3_CASE(6)
    CURVE_DERIVS3_CASE(7)
    CURVE_DERIVS3_CASE(8)
    CURVE_DERIVS3_CASE(9)
    CURVE_DERIVS3_CASE(10)
    CURVE_DERIVS3_CASE(11)
    CURVE_DERIVS3_CASE(12)
#undef CURVE_DERIVS3_CASE
    default: return -2;
  }
}

}  // namespace

int find_knot_span(int m, int p, const double* U, double t, int* first) {
  if (!knots_usable(m, p, U) || !first) return -1;
  const double tol = 1e-7 * (U[m - 1] - U[0]);
  const double ts = t - 0.01 * tol;
  const int s0 = *first + p - 1;
  if (s0 >= p - 1 && s0 <= m - p - 1 && U[s0] <= ts && ts < U[s0 + 1]) return 0;
  const int s = locate_span(m, p, U, t, true);
  if (s < 0) return -1;
  *first = s - p + 1;
  return 0;
}

int bspline_basis_derivs(int p, const double* U, double t, int nderiv, int first,
                         double* basis) {
  // Degrees up to kFixedBasisMaxDegree with the degree fixed at compile time: same operations,
  // no work tables; from kOrderCopyMinDegree the orders the evaluators ask for with the order
  // fixed too.
  if (p < kOrderCopyMinDegree || p > kFixedBasisMaxDegree)
    return bspline_basis_derivs_fixed_any(p, U, t, nderiv, first, basis);
  switch (nderiv) {
    case 0: return bspline_basis_order_copy<0>(p, U, t, first, basis);
    case 1: return bspline_basis_order_copy<1>(p, U, t, first, basis);
    case 2: return bspline_basis_order_copy<2>(p, U, t, first, basis);
    default: return bspline_basis_derivs_fixed_any(p, U, t, nderiv, first, basis);
  }
}

int eval_bspline_basis(int m, int p, const double* U, double t, int nderiv, double* basis,
                       int* first) {
  if (!knots_usable(m, p, U)) return -1;
  const double R = U[m - 1] - U[0];
  if (!(U[0] - 2.0 * R < t && t < U[m - 1] + 2.0 * R)) return -1;
  const int s = locate_span(m, p, U, t, false);
  if (s < 0) return -1;
  const double tol = 1e-7 * R;
  // Parameters this close to an end knot give exactly the end point.
  if (std::fabs(t - U[0]) < 0.001 * tol) t = U[0];
  if (std::fabs(t - U[m - 1]) < 0.001 * tol) t = U[m - 1];
  const int f = s - p + 1;
  if (bspline_basis_derivs(p, U, t, nderiv, f, basis) != 0) return -1;
  *first = f;
  return 0;
}

bspline_basis_walker::bspline_basis_walker(int m, int p, const double* U)
    : m_(m), p_(p), U_(U), usable_(knots_usable(m, p, U)) {
  if (!usable_) return;
  R_ = U[m - 1] - U[0];
  tol_ = 1e-7 * R_;
  span_limits(m, p, U, &lo_, &hi_);
}

int bspline_basis_walker::eval(double t, int nderiv, double* basis, int* first) {
  if (!usable_) return -1;
  const double* U = U_;
  const int m = m_, p = p_;
  if (!(U[0] - 2.0 * R_ < t && t < U[m - 1] + 2.0 * R_)) return -1;
  // locate_span's choice; inside the limits the span is the one holding ts, so the last
  // one is taken when it still holds it.
  if (lo_ == 0) return -1;
  const double ts = t - 0.01 * tol_;
  int s;
  if (U[lo_] > ts) {
    s = lo_ - 1;
  } else if (ts >= U[hi_]) {
    s = hi_;
  } else if (last_ >= lo_ && last_ < hi_ && U[last_] <= ts && ts < U[last_ + 1]) {
    s = last_;
  } else {
    s = search_span(m, U, ts, lo_, hi_);
  }
  if (s < p - 1 || s > m - p - 1) return -1;
  last_ = s;
  if (std::fabs(t - U[0]) < 0.001 * tol_) t = U[0];
  if (std::fabs(t - U[m - 1]) < 0.001 * tol_) t = U[m - 1];
  const int f = s - p + 1;
  if (bspline_basis_derivs(p, U, t, nderiv, f, basis) != 0) return -1;
  *first = f;
  return 0;
}

int rational_curve_derivs(const double* points, const double* weights, int p, int rational,
                          int dim, int nderiv, const double* basis, int first,
                          const double* origin, double* out) {
  if (dim == 3 && nderiv >= 0 && nderiv <= 2 && (!rational || weights)) {
    const int rc = curve_derivs3_by_degree(p, points, weights, rational != 0, nderiv, basis,
                                           first, origin, out);
    if (rc != -2) return rc;
  }
  return rational_curve_derivs_general(points, weights, p, rational, dim, nderiv, basis, first,
                                       origin, out);
}

int rational_curve_derivs_general(const double* points, const double* weights, int p,
                                  int rational, int dim, int nderiv, const double* basis,
                                  int first, const double* origin, double* out) {
  if (nderiv < 0) nderiv = 0;
  const int w = p + 1;
  if (!rational) {
    for (int d = 0; d <= nderiv; ++d) {
      const double* N = basis + d * w;
      for (int c = 0; c < dim; ++c) {
        double sum = 0.0;
        for (int j = 0; j <= p; ++j) sum += N[j] * points[(first + j) * dim + c];
        out[d * dim + c] = sum;
      }
    }
  } else {
    if (dim > 3 || !weights) return -1;
    const int nd = std::min(nderiv, 2);
    double A[3][3] = {{0.0}}, W[3] = {0.0, 0.0, 0.0};
    for (int d = 0; d <= nd; ++d) {
      const double* N = basis + d * w;
      for (int j = 0; j <= p; ++j) {
        const double nw = N[j] * weights[first + j];
        W[d] += nw;
        for (int c = 0; c < dim; ++c) A[d][c] += nw * points[(first + j) * dim + c];
      }
    }
    if (!(std::fabs(W[0]) > 1e-300)) return -1;
    if (nderiv > 2)
      screen_message("Warning - request for %d derivatives of rational curve not supported\n",
                     nderiv);
    double C[3][3] = {{0.0}};
    for (int c = 0; c < dim; ++c) {
      C[0][c] = A[0][c] / W[0];
      if (nd >= 1) C[1][c] = (A[1][c] - W[1] * C[0][c]) / W[0];
      if (nd >= 2) C[2][c] = (A[2][c] - 2.0 * W[1] * C[1][c] - W[2] * C[0][c]) / W[0];
    }
    for (int d = 0; d <= nderiv; ++d)
      for (int c = 0; c < dim; ++c) out[d * dim + c] = d <= nd ? C[d][c] : 0.0;
  }
  if (origin)
    for (int c = 0; c < dim; ++c) out[c] += origin[c];
  return 0;
}

int eval_bspline_curve_derivs(const double* points, int n, int p, const double* U, int rational,
                              const double* weights, int dim, int nderiv, double t, double* out) {
  if (nderiv < 0) nderiv = 0;
  scratch<8 * 26> table_s;
  double* table = table_s.get((size_t)(p + 1) * (nderiv + 1));
  int first = 0;
  if (eval_bspline_basis(n + p - 1, p, U, t, nderiv, table, &first) != 0) return -1;
  return rational_curve_derivs(points, weights, p, rational, dim, nderiv, table, first, nullptr,
                               out);
}

int eval_bspline_curve_list(const double* points, const double* weights, int n, int p,
                            const double* U, int rational, int nderiv, const double* origin,
                            int count, const double* params, int normalised, double start,
                            double end, double* out) {
  const int m = n + p - 1;
  if (!points || (rational && !weights)) return -1;
  if (count <= 0) return 0;
  if (!knots_usable(m, p, U)) return -1;
  nderiv = nderiv > 0 ? 1 : 0;
  const int stride = 3 * (nderiv + 1);
  const double R = U[m - 1] - U[0];
  const double tol = 1e-7 * R;
  auto map = [&](double u) { return normalised == 1 ? start + u * (end - start) : u; };

  // The span search gives span s to every ts inside U[s] .. U[s+1] only on a knot vector
  // that never decreases and whose last carrying span does not lie before its first.
  bool cacheable = p <= kSpanPolyMaxDegree && count > 1;
  int lo = 0, hi = -1;
  if (cacheable) {
    span_limits(m, p, U, &lo, &hi);
    cacheable = lo != 0 && hi >= lo - 1;
    for (int i = 1; cacheable && i < m; ++i) cacheable = U[i] >= U[i - 1];
  }
  // A local copy: out may not alias it then, and the origin stays in registers.
  const double org[3] = {origin ? origin[0] : 0.0, origin ? origin[1] : 0.0,
                         origin ? origin[2] : 0.0};
  // Built on the first span worth a polynomial: lone parameters never pay for zeroing one.
  std::optional<span_poly> held;
  constexpr int kTableDegree = std::max(kSpanPolyMaxDegree, kFixedBasisMaxDegree);
  double table[2 * (kTableDegree + 1)];
  std::vector<double> big;
  double* basis = table;
  if (p > kTableDegree) {
    big.resize((size_t)2 * (p + 1));
    basis = big.data();
  }

  for (int k = 0; k < count; ++k) {
    const double t_in = map(params[k]);
    double t = t_in;
    if (!(U[0] - 2.0 * R < t && t < U[m - 1] + 2.0 * R)) return -1;
    const double ts = t - 0.01 * tol;
    // Parameters this close to an end knot give exactly the end point.
    if (std::fabs(t - U[0]) < 0.001 * tol) t = U[0];
    if (std::fabs(t - U[m - 1]) < 0.001 * tol) t = U[m - 1];
    double* o = out + (size_t)k * stride;
    if (!(held && held->p >= 0 && held->lo <= ts && ts < held->hi)) {
      // Along a list the next span is usually a neighbour of the last one; on such a
      // vector any span from lo - 1 to hi holding ts is the one the search would give.
      int s = -1;
      if (cacheable && held && held->p >= 0) {
        const int s0 = held->first + p - 1;
        for (int d = -2; d <= 2 && s < 0; ++d) {
          const int c = s0 + d;
          if (d != 0 && c >= lo - 1 && c <= hi && U[c] <= ts && ts < U[c + 1]) s = c;
        }
      }
      if (s < 0) s = locate_span(m, p, U, t_in, false);
      if (s < 0) return -1;
      const int f = s - p + 1;
      bool build = false;
      if (cacheable && U[s] <= ts && ts < U[s + 1] && k + 1 < count) {
        // Worth a polynomial only when the next parameter stays in this span too.
        const double tn = map(params[k + 1]) - 0.01 * tol;
        build = U[s] <= tn && tn < U[s + 1];
      }
      if (build) {
        double hp[(kSpanPolyMaxDegree + 1) * 4];
        const int dim = rational ? 4 : 3;
        for (int j = 0; j <= p; ++j) {
          const double w = rational ? weights[f + j] : 1.0;
          for (int c = 0; c < 3; ++c) hp[j * dim + c] = points[(f + j) * 3 + c] * w;
          if (rational) hp[j * dim + 3] = w;
        }
        if (!held) held.emplace();
        build = span_poly_from_net(p, dim, U, s, hp, &*held) == 0;
        if (build)
          held->first = f;
        else
          held->p = -1;
      }
      if (!build) {
        // Single parameter: the basis at t, as eval_bspline_basis gives it.
        if (bspline_basis_derivs(p, U, t, nderiv, f, basis) != 0) return -1;
        if (rational_curve_derivs(points, weights, p, rational, 3, nderiv, basis, f, origin,
                                  o) != 0)
          return -1;
        continue;
      }
    }
    const span_poly& sp = *held;
    // The next parameter, when it passes the same checks and falls in the same span, is
    // evaluated beside this one: two independent Horner chains overlap.
    double tt[2] = {t, 0.0};
    bool pair = false;
    if (k + 1 < count) {
      double tn = map(params[k + 1]);
      const double tsn = tn - 0.01 * tol;
      if (U[0] - 2.0 * R < tn && tn < U[m - 1] + 2.0 * R && sp.lo <= tsn && tsn < sp.hi) {
        if (std::fabs(tn - U[0]) < 0.001 * tol) tn = U[0];
        if (std::fabs(tn - U[m - 1]) < 0.001 * tol) tn = U[m - 1];
        tt[1] = tn;
        pair = true;
      }
    }
    // One instance per case, so that the sums stay in registers.
    bool ok;
    if (rational)
      ok = nderiv ? (pair ? emit_span_points<4, 2, 1>(sp, tt, org, o, stride)
                          : emit_span_points<4, 1, 1>(sp, tt, org, o, stride))
                  : (pair ? emit_span_points<4, 2, 0>(sp, tt, org, o, stride)
                          : emit_span_points<4, 1, 0>(sp, tt, org, o, stride));
    else
      ok = nderiv ? (pair ? emit_span_points<3, 2, 1>(sp, tt, org, o, stride)
                          : emit_span_points<3, 1, 1>(sp, tt, org, o, stride))
                  : (pair ? emit_span_points<3, 2, 0>(sp, tt, org, o, stride)
                          : emit_span_points<3, 1, 0>(sp, tt, org, o, stride));
    if (!ok) return -1;
    if (pair) ++k;
  }
  return 0;
}

int eval_bezier_decasteljau(const double* hpoints, int dim, int p, double t, double* out) {
  if (p < 0) p = 0;
  const int h = dim + 1;
  scratch<32 * 4> q_s;
  double* q = q_s.get((size_t)(p + 1) * h);
  std::memcpy(q, hpoints, sizeof(double) * (size_t)(p + 1) * h);
  for (int pass = 1; pass <= p; ++pass)
    for (int k = 0; k <= p - pass; ++k)
      for (int c = 0; c < h; ++c) q[k * h + c] += t * (q[(k + 1) * h + c] - q[k * h + c]);
  const double W = q[dim];
  for (int c = 0; c < dim; ++c) out[c] = std::fabs(W) > 1e-4 ? q[c] / W : q[c];
  return 0;
}

namespace {

int eval_2d(const double* hpoints, int p, double t, double* out, bool derivative) {
  if (p > 20) {
    screen_message("eval_2d_bezier limitation - degree %d requested, limit 20 \n", p);
    return 1;
  }
  if (p < 1) {
    const double W = hpoints[2];
    const bool div = std::fabs(W) > 1e-4;
    out[0] = div ? hpoints[0] / W : hpoints[0];
    out[1] = div ? hpoints[1] / W : hpoints[1];
    if (derivative) out[2] = out[3] = 0.0;
    return 0;
  }
  double q[21 * 3];
  std::memcpy(q, hpoints, sizeof(double) * 3 * (size_t)(p + 1));
  for (int pass = 1; pass <= p; ++pass)
    for (int k = 0; k <= p - pass; ++k)
      for (int c = 0; c < 3; ++c) q[k * 3 + c] += t * (q[(k + 1) * 3 + c] - q[k * 3 + c]);
  const double* P = q;
  const double* Q = q + 3;
  const double W = P[2];
  const bool div = std::fabs(W) > 1e-4;
  out[0] = div ? P[0] / W : P[0];
  out[1] = div ? P[1] / W : P[1];
  if (!derivative) return 0;
  for (int c = 0; c < 2; ++c) {
    double d;
    if (std::fabs(1.0 - t) > 1e-5)
      d = p * (Q[c] - P[c]) / (1.0 - t);
    else
      d = p * (hpoints[p * 3 + c] - hpoints[(p - 1) * 3 + c]);
    out[2 + c] = div ? d / W : d;
  }
  return 0;
}

// The record's control points as x, y, z triples and a weight array: on the stack up to
// 128 points, on the heap beyond.
struct curve_arrays {
  scratch<3 * 128> xyz_s;
  scratch<128> w_s;
  double* xyz = nullptr;
  double* w = nullptr;
};

void split_points(const gco::pcurve* pc, curve_arrays& a, bool weights) {
  const int n = pc->npoints;
  a.xyz = a.xyz_s.get((size_t)3 * n);
  if (weights) a.w = a.w_s.get((size_t)n);
  for (int i = 0; i < n; ++i) {
    a.xyz[3 * i] = pc->points[4 * i];
    a.xyz[3 * i + 1] = pc->points[4 * i + 1];
    a.xyz[3 * i + 2] = pc->points[4 * i + 2];
    if (weights) a.w[i] = pc->points[4 * i + 3];
  }
}

bool evaluable(const gco::pcurve* pc) {
  return pc && pc->points && pc->degree >= 1 && pc->npoints >= pc->degree + 1;
}

void weight_check(gco::pcurve* pc) {
  if (pc->rational != 1) return;
  const double w0 = pc->points[3];
  for (int i = 1; i < pc->npoints; ++i)
    if (std::fabs(pc->points[4 * i + 3] - w0) > 1e-8) return;
  pc->rational = 0;
}

void knot_range(const gco::pcurve* pc, double* start, double* end) {
  if (pc->trim_flag == 1) {
    *start = pc->extents[0];
    *end = pc->extents[1];
  } else {
    *start = pc->knots[0];
    *end = pc->knots[pcurve_knot_count(pc->degree, pc->npoints) - 1];
  }
}

double map_param(double u, int normalised, double start, double end) {
  return normalised == 1 ? start + u * (end - start) : u;
}

// rational_curve_derivs for dim 3 and nderiv 0 or 1 with the degree fixed, reading the span's
// points (x, y, z, w) in place: every sum is taken in the same order, so the bits agree.
template <int P>
int span_point_derivs(const double* pts, const double* basis, bool rational, int nderiv,
                      const double* origin, double* out) {
  constexpr int W = P + 1;
  if (!rational) {
    for (int d = 0; d <= nderiv; ++d) {
      const double* N = basis + d * W;
      double s0 = 0.0, s1 = 0.0, s2 = 0.0;
      for (int j = 0; j <= P; ++j) {
        s0 += N[j] * pts[4 * j];
        s1 += N[j] * pts[4 * j + 1];
        s2 += N[j] * pts[4 * j + 2];
      }
      out[d * 3] = s0;
      out[d * 3 + 1] = s1;
      out[d * 3 + 2] = s2;
    }
  } else {
    // Scalars rather than arrays, so the sums stay in registers.
    double a0 = 0.0, a1 = 0.0, a2 = 0.0, w0 = 0.0;
    for (int j = 0; j <= P; ++j) {
      const double nw = basis[j] * pts[4 * j + 3];
      w0 += nw;
      a0 += nw * pts[4 * j];
      a1 += nw * pts[4 * j + 1];
      a2 += nw * pts[4 * j + 2];
    }
    double b0 = 0.0, b1 = 0.0, b2 = 0.0, w1 = 0.0;
    if (nderiv >= 1)
      for (int j = 0; j <= P; ++j) {
        const double nw = basis[W + j] * pts[4 * j + 3];
        w1 += nw;
        b0 += nw * pts[4 * j];
        b1 += nw * pts[4 * j + 1];
        b2 += nw * pts[4 * j + 2];
      }
    if (!(std::fabs(w0) > 1e-300)) return -1;
    const double c0 = a0 / w0, c1 = a1 / w0, c2 = a2 / w0;
    out[0] = c0;
    out[1] = c1;
    out[2] = c2;
    if (nderiv >= 1) {
      out[3] = (b0 - w1 * c0) / w0;
      out[4] = (b1 - w1 * c1) / w0;
      out[5] = (b2 - w1 * c2) / w0;
    }
  }
  if (origin)
    for (int c = 0; c < 3; ++c) out[c] += origin[c];
  return 0;
}

// span_point_derivs four lanes wide, (x, y, z, weight) per sum, for code built for 256-bit
// vectors: each lane the scalar loop's products and additions in its order (a weight sum
// takes nw * 1.0, which is nw); without weights the fourth lane holds nothing of use.
template <int P>
[[gnu::always_inline]] inline int span_point_derivs_wide(const double* pts, const double* basis,
                                                         bool rational, int nderiv,
                                                         const double* origin, double* out) {
  typedef double v4d __attribute__((vector_size(32)));
  constexpr int W = P + 1;
  if (!rational) {
    for (int d = 0; d <= nderiv; ++d) {
      const double* N = basis + d * W;
      v4d s = {0, 0, 0, 0};
      for (int j = 0; j <= P; ++j) {
        const double b = N[j];
        const v4d n = {b, b, b, b};
        v4d p;
        __builtin_memcpy(&p, pts + 4 * j, sizeof p);
        s += n * p;
      }
      out[d * 3] = s[0];
      out[d * 3 + 1] = s[1];
      out[d * 3 + 2] = s[2];
    }
  } else {
    v4d a = {0, 0, 0, 0}, b = {0, 0, 0, 0};
    for (int j = 0; j <= P; ++j) {
      const double nw = basis[j] * pts[4 * j + 3];
      const v4d n = {nw, nw, nw, nw};
      v4d p;
      __builtin_memcpy(&p, pts + 4 * j, sizeof p);
      p[3] = 1.0;  // the weight's lane sums the weights
      a += n * p;
    }
    if (nderiv >= 1)
      for (int j = 0; j <= P; ++j) {
        const double nw = basis[W + j] * pts[4 * j + 3];
        const v4d n = {nw, nw, nw, nw};
        v4d p;
        __builtin_memcpy(&p, pts + 4 * j, sizeof p);
        p[3] = 1.0;
        b += n * p;
      }
    const double w0 = a[3], w1 = b[3];
    if (!(std::fabs(w0) > 1e-300)) return -1;
    const double c0 = a[0] / w0, c1 = a[1] / w0, c2 = a[2] / w0;
    out[0] = c0;
    out[1] = c1;
    out[2] = c2;
    if (nderiv >= 1) {
      out[3] = (b[0] - w1 * c0) / w0;
      out[4] = (b[1] - w1 * c1) / w0;
      out[5] = (b[2] - w1 * c2) / w0;
    }
  }
  if (origin)
    for (int c = 0; c < 3; ++c) out[c] += origin[c];
  return 0;
}

// Degrees span_point_derivs takes.
constexpr int kFixedSpanMaxDegree = 12;
// Degrees whose runs of parameters in one span are evaluated from its polynomial.
constexpr int kRunPolyMaxDegree = 5;

// span_point_derivs_wide by degree, 1 .. kFixedSpanMaxDegree.
[[gnu::target("avx2"), gnu::noinline]] int span_point_derivs_wide_by_degree(
    int p, const double* pts, const double* basis, bool rational, int nderiv,
    const double* origin, double* out) {
  switch (p) {
#define SPAN_POINT_DERIVS_WIDE_CASE(P) \
  case P: return span_point_derivs_wide<P>(pts, basis, rational, nderiv, origin, out);
    SPAN_POINT_DERIVS_WIDE_CASE(1)
    SPAN_POINT_DERIVS_WIDE_CASE(2)
    SPAN_POINT_DERIVS_WIDE_CASE(3)
    SPAN_POINT_DERIVS_WIDE_CASE(4)
    SPAN_POINT_DERIVS_WIDE_CASE(5)
    SPAN_POINT_DERIVS_WIDE_CASE(6)
    SPAN_POINT_DERIVS_WIDE_CASE(7)
    SPAN_POINT_DERIVS_WIDE_CASE(8)
    SPAN_POINT_DERIVS_WIDE_CASE(9)
    SPAN_POINT_DERIVS_WIDE_CASE(10)
    SPAN_POINT_DERIVS_WIDE_CASE(11)
#undef SPAN_POINT_DERIVS_WIDE_CASE
    default: return span_point_derivs_wide<12>(pts, basis, rational, nderiv, origin, out);
  }
}

// span_point_derivs by degree, 1 .. kFixedSpanMaxDegree.
[[gnu::noinline]] int span_point_derivs_narrow_by_degree(int p, const double* pts,
                                                         const double* basis, bool rational,
                                                         int nderiv, const double* origin,
                                                         double* out) {
  switch (p) {
    case 1: return span_point_derivs<1>(pts, basis, rational, nderiv, origin, out);
    case 2: return span_point_derivs<2>(pts, basis, rational, nderiv, origin, out);
    case 3: return span_point_derivs<3>(pts, basis, rational, nderiv, origin, out);
    case 4: return span_point_derivs<4>(pts, basis, rational, nderiv, origin, out);
    case 5: return span_point_derivs<5>(pts, basis, rational, nderiv, origin, out);
    case 6: return span_point_derivs<6>(pts, basis, rational, nderiv, origin, out);
    case 7: return span_point_derivs<7>(pts, basis, rational, nderiv, origin, out);
    case 8: return span_point_derivs<8>(pts, basis, rational, nderiv, origin, out);
    case 9: return span_point_derivs<9>(pts, basis, rational, nderiv, origin, out);
    case 10: return span_point_derivs<10>(pts, basis, rational, nderiv, origin, out);
    case 11: return span_point_derivs<11>(pts, basis, rational, nderiv, origin, out);
    default: return span_point_derivs<12>(pts, basis, rational, nderiv, origin, out);
  }
}
static_assert(kFixedSpanMaxDegree == 12, "span_point_derivs_by_degree lists degrees 1 .. 12");

// span_point_derivs by degree, four lanes wide where the processor has 256-bit vectors and
// curve_wide_sums allows.
int span_point_derivs_by_degree(int p, const double* pts, const double* basis, bool rational,
                                int nderiv, const double* origin, double* out) {
  if (cpu_has_avx2 && curve_wide_sums == 1)
    return span_point_derivs_wide_by_degree(p, pts, basis, rational, nderiv, origin, out);
  return span_point_derivs_narrow_by_degree(p, pts, basis, rational, nderiv, origin, out);
}

// The span of a lone absolute parameter t_in, -1 outside the evaluable range (two knot
// ranges either side) or on an unusable vector; [out] *t the parameter to evaluate at:
// t_in, or the end knot itself when this close to it.
int lone_span(int m, int p, const double* U, double t_in, double* t) {
  const double R = U[m - 1] - U[0];
  const double tol = 1e-7 * R;
  *t = t_in;
  if (!(U[0] - 2.0 * R < t_in && t_in < U[m - 1] + 2.0 * R)) return -1;
  // Parameters this close to an end knot give exactly the end point.
  if (std::fabs(t_in - U[0]) < 0.001 * tol) *t = U[0];
  if (std::fabs(t_in - U[m - 1]) < 0.001 * tol) *t = U[m - 1];
  return locate_span(m, p, U, t_in, false);
}

// One parameter of the Nurbs kind: what eval_bspline_curve_list does with a lone parameter
// (the span search, the basis, rational_curve_derivs), reading only the span's points.
int eval_nurbs_one(const gco::pcurve* pc, double u, int normalised, int nderiv,
                   const double* origin, double* out) {
  const int p = pc->degree, n = pc->npoints, m = n + p - 1;
  const double* U = pc->knots;
  if (!knots_usable(m, p, U)) return -1;
  const bool rational = pc->rational != 0;
  // The range maps only a normalised parameter.
  double start = 0.0, end = 0.0;
  if (normalised == 1) knot_range(pc, &start, &end);
  double t;
  const int s = lone_span(m, p, U, map_param(u, normalised, start, end), &t);
  if (s < 0) return -1;
  const int f = s - p + 1;
  scratch<2 * 26> basis_s;
  double* basis = basis_s.get((size_t)2 * (p + 1));
  if (bspline_basis_derivs(p, U, t, nderiv, f, basis) != 0) return -1;
  if (p <= kFixedSpanMaxDegree)
    return span_point_derivs_by_degree(p, pc->points + 4 * (size_t)f, basis, rational, nderiv,
                                       origin, out);
  scratch<3 * 26> xyz_s;
  scratch<26> w_s;
  double* xyz = xyz_s.get((size_t)3 * (p + 1));
  double* w = w_s.get((size_t)(p + 1));
  for (int j = 0; j <= p; ++j) {
    const double* P = pc->points + 4 * (size_t)(f + j);
    xyz[3 * j] = P[0];
    xyz[3 * j + 1] = P[1];
    xyz[3 * j + 2] = P[2];
    w[j] = P[3];
  }
  return rational_curve_derivs(xyz, rational ? w : nullptr, p, rational, 3, nderiv, basis, 0,
                               origin, out);
}

// Stored-knot evaluation of the Nurbs kind (and of any kind through the by-id tangents).
// A list of the Nurbs kind, apart from eval_nurbs so that a lone parameter's call does not
// set up the stack room of the split control points.
__attribute__((noinline)) int eval_nurbs_list(gco::pcurve* pc, int count, const double* params,
                                              int normalised, int nderiv, bool add_origin,
                                              double* out) {
  const int p = pc->degree, n = pc->npoints;
  const bool rational = pc->rational != 0;
  curve_arrays a;
  split_points(pc, a, rational);
  double start, end;
  knot_range(pc, &start, &end);
  return eval_bspline_curve_list(a.xyz, rational ? a.w : nullptr, n, p,
                                 pc->knots, rational, nderiv,
                                 add_origin ? pc->origin : nullptr, count, params, normalised,
                                 start, end, out);
}

int eval_nurbs(gco::pcurve* pc, int count, const double* params, int normalised, int nderiv,
               bool add_origin, bool check_weights, double* out) {
  if (!evaluable(pc) || !pc->knots) return -1;
  if (check_weights) weight_check(pc);
  if (count == 1)
    return eval_nurbs_one(pc, params[0], normalised, nderiv > 0 ? 1 : 0,
                          add_origin ? pc->origin : nullptr, out);
  return eval_nurbs_list(pc, count, params, normalised, nderiv, add_origin, out);
}

}  // namespace

int eval_2d_bezier(const double* hpoints, int p, double t, double* out) {
  return eval_2d(hpoints, p, t, out, true);
}

int eval_2d_bezier_point(const double* hpoints, int p, double t, double* out) {
  return eval_2d(hpoints, p, t, out, false);
}

int eval_nurbs_pcurve_points(gco::pcurve* pc, int count, const double* params, int normalised,
                             double* out) {
  return eval_nurbs(pc, count, params, normalised, 0, true, false, out);
}

int eval_nurbs_pcurve_tangents(gco::pcurve* pc, int count, const double* params,
                               int normalised, double* out) {
  return eval_nurbs(pc, count, params, normalised, 1, true, true, out);
}

int eval_pcurve_point_derivs(gco::pcurve* pc, int count, const double* params, int normalised,
                             double* out) {
  return eval_nurbs(pc, count, params, normalised, 1, false, true, out);
}

namespace {

// The hp net of span s (first control point s - p + 1): w x, w y, w z (, w) per point.
void span_net(const gco::pcurve* pc, int s, int dim, double* hp) {
  const int p = pc->degree, f = s - p + 1;
  const bool rational = dim == 4;
  for (int j = 0; j <= p; ++j) {
    const double* P = pc->points + 4 * (size_t)(f + j);
    const double w = rational ? P[3] : 1.0;
    for (int k = 0; k < 3; ++k) hp[j * dim + k] = P[k] * w;
    if (rational) hp[j * dim + 3] = w;
  }
}

// The slot of span s on c, built on first use for the record's current weight form;
// nullptr when c has no slots for this record or the span has no polynomial form there.
const double* span_slot(const gco::pcurve* pc, gco::pcurve_cache* c, int m, int s) {
  const int p = pc->degree;
  if (!c->span_polys || c->span_count != m || c->span_stride != span_slot_stride(p) ||
      s < 0 || s >= m)
    return nullptr;
  const int dim = pc->rational != 0 ? 4 : 3;
  double* slot = c->span_polys + (size_t)s * c->span_stride;
  if (slot[0] == 0.0) {
    double hp[(kSpanPolyMaxDegree + 1) * 4];
    span_net(pc, s, dim, hp);
    span_poly sp;
    if (span_poly_from_net(p, dim, pc->knots, s, hp, &sp) == 0)
      span_poly_pack(sp, slot);
    else
      slot[0] = -1.0;
  }
  // Built for the other weight form, or without a polynomial form.
  return slot[0] == dim ? slot : nullptr;
}

// Point (origin added) and first derivative at t from a span's coefficients a (four per
// power) about mid. false for a zero weight.
bool coeffs_tangent(const gco::pcurve* pc, double mid, double inv_half, const double* a,
                    double t, double* out) {
  double h[4], dh[4];
  if (pc->rational != 0) {
    span_coeffs_eval<4>(pc->degree, mid, inv_half, a, t, 1, h, dh);
    return put_span_point<4, 1>(h, dh, pc->origin, out);
  }
  span_coeffs_eval<3>(pc->degree, mid, inv_half, a, t, 1, h, dh);
  return put_span_point<3, 1>(h, dh, pc->origin, out);
}

}  // namespace

int prepare_pcurve_span_slots(gco::pcurve* pc) {
  gco::pcurve_cache* c = pc ? pc->cache : nullptr;
  if (!c || !evaluable(pc) || !pc->knots || pc->degree > kSpanPolyMaxDegree) return -1;
  const int m = pc->npoints + pc->degree - 1, stride = span_slot_stride(pc->degree);
  delete[] c->span_polys;
  c->span_polys = new (std::nothrow) double[(size_t)m * stride]();
  c->span_count = c->span_polys ? m : 0;
  c->span_stride = c->span_polys ? stride : 0;
  return c->span_polys ? 0 : -1;
}

int eval_nurbs_pcurve_tangent_cached(gco::pcurve* pc, double u, double out[6]) {
  gco::pcurve_cache* c = pc ? pc->cache : nullptr;
  if (!c || !c->span_polys || !evaluable(pc) || !pc->knots)
    return eval_nurbs_pcurve_tangents(pc, 1, &u, 0, out);
  weight_check(pc);
  const int p = pc->degree, n = pc->npoints, m = n + p - 1;
  const double* U = pc->knots;
  if (!knots_usable(m, p, U)) return -1;
  double t;
  const int s = lone_span(m, p, U, u, &t);
  if (s < 0) return -1;
  const double* slot = span_slot(pc, c, m, s);
  if (slot && coeffs_tangent(pc, slot[3], slot[4], slot + kSpanSlotCoeffs, t, out)) return 0;
  return eval_nurbs_pcurve_tangents(pc, 1, &u, 0, out);
}

int eval_pcurve_params_runs(gco::pcurve* pc, int count, const double* params,
                            const int* firsts, double* out, span_knots* kept) {
  if (!evaluable(pc) || !pc->knots || !firsts || pc->degree > kRunPolyMaxDegree)
    return eval_pcurve_params(pc, count, params, 0, firsts, 1, out);
  weight_check(pc);
  const int p = pc->degree, n = pc->npoints;
  const bool rational = pc->rational != 0;
  const int dim = rational ? 4 : 3;
  span_poly sp;
  double basis[2 * (kRunPolyMaxDegree + 1)];
  int held = -1;  // first control point of the span in sp
  for (int k = 0; k < count; ++k) {
    const int first = firsts[k];
    if (first < 0 || first > n - p - 1) return -1;
    double* o = out + (size_t)6 * k;
    if (first != held && k + 2 < count && firsts[k + 1] == first && firsts[k + 2] == first) {
      // Three or more parameters in one span: its polynomial costs less than their bases.
      double hp[(kRunPolyMaxDegree + 1) * 4];
      const int span = first + p - 1;
      span_net(pc, span, dim, hp);
      int rc;
      if (kept && p <= kSpanKnotsMaxDegree) {
        span_knots& k = kept[first];
        if (k.p == -1 && span_knots_make(p, pc->knots, span, &k) != 0) k.p = 0;  // none
        rc = k.p == p ? span_poly_from_knots(k, dim, hp, &sp) : -1;
      } else {
        rc = span_poly_from_net(p, dim, pc->knots, span, hp, &sp);
      }
      held = rc == 0 ? first : -1;
    }
    if (first == held && coeffs_tangent(pc, sp.mid, sp.inv_half, &sp.a[0][0], params[k], o))
      continue;
    if (bspline_basis_derivs(p, pc->knots, params[k], 1, first, basis) != 0 ||
        span_point_derivs_by_degree(p, pc->points + 4 * (size_t)first, basis, rational, 1,
                                    pc->origin, o) != 0)
      return -1;
  }
  return 0;
}

int eval_pcurve_params_from_bases(gco::pcurve* pc, int count, const int* firsts,
                                  const double* bases, double* out) {
  if (!evaluable(pc) || !firsts || !bases || pc->degree > kRunPolyMaxDegree) return -1;
  weight_check(pc);
  const int p = pc->degree, n = pc->npoints;
  for (int k = 0; k < count; ++k) {
    const int first = firsts[k];
    if (first < 0 || first > n - p - 1 ||
        span_point_derivs_by_degree(p, pc->points + 4 * (size_t)first,
                                    bases + (size_t)2 * (p + 1) * k, pc->rational != 0, 1,
                                    pc->origin, out + (size_t)6 * k) != 0)
      return -1;
  }
  return 0;
}

int eval_bspline_pcurve_tangents(gco::pcurve* pc, int count, const double* params,
                                 int normalised, double* out) {
  if (!evaluable(pc)) return -1;
  const int p = pc->degree, n = pc->npoints, m = pcurve_knot_count(p, n);
  scratch<32> U_s;
  double* U = U_s.get((size_t)m);
  util_uniform_knots(p, m, U);
  curve_arrays a;
  split_points(pc, a, false);
  double start = 0.0, end = n - p;
  if (pc->trim_flag == 1) {
    start = pc->extents[0];
    end = pc->extents[1];
  }
  return eval_bspline_curve_list(a.xyz, nullptr, n, p, U, 0, 1, nullptr, count,
                                 params, normalised, start, end, out);
}

int eval_bezier_pcurve_tangents(gco::pcurve* pc, int count, const double* params,
                                int normalised, double* out) {
  if (!evaluable(pc)) return -1;
  const int p = pc->degree;
  std::vector<double> h = bezier_homogeneous_points(pc);
  double start = 0.0, end = 1.0;
  bezier_param_range(pc, &start, &end);
  return eval_bezier_curve_list(h.data(), p, 1, count, params, normalised, start, end, out);
}

int eval_pcurve_points(gco::pcurve* pc, int count, const double* params, int normalised,
                       double* out) {
  if (!pc) return -1;
  switch (pc->kind) {
    case 'n': return eval_nurbs_pcurve_points(pc, count, params, normalised, out);
    case 's': return eval_bspline_pcurve_points(pc, count, params, normalised, out);
    case 'z': return eval_bezier_pcurve_points(pc, count, params, normalised, out);
    default: return -1;
  }
}

int eval_pcurve_tangents(gco::pcurve* pc, int count, const double* params, int normalised,
                         double* out) {
  if (!pc) return -1;
  switch (pc->kind) {
    case 'n': return eval_nurbs_pcurve_tangents(pc, count, params, normalised, out);
    case 's': return eval_bspline_pcurve_tangents(pc, count, params, normalised, out);
    case 'z': return eval_bezier_pcurve_tangents(pc, count, params, normalised, out);
    default: return -1;
  }
}

int eval_pcurve_params(gco::pcurve* pc, int count, const double* params, int normalised,
                       const int* firsts, int deriv_flag, double* out) {
  if (!evaluable(pc) || !pc->knots || !firsts) return -1;
  weight_check(pc);
  const int p = pc->degree, n = pc->npoints;
  const bool rational = pc->rational != 0;
  const int nderiv = deriv_flag > 0 ? 1 : 0;
  // Degrees with fixed sums read the record's points in place; others a split copy.
  const bool fixed = p <= kFixedSpanMaxDegree;
  curve_arrays a;
  if (!fixed) split_points(pc, a, rational);
  double start, end;
  knot_range(pc, &start, &end);
  scratch<2 * 26> table_s;
  double* table = table_s.get((size_t)(p + 1) * 2);
  for (int k = 0; k < count; ++k) {
    const int first = firsts[k];
    if (first < 0 || first > n - p - 1) return -1;
    const double t = map_param(params[k], normalised, start, end);
    if (bspline_basis_derivs(p, pc->knots, t, nderiv, first, table) != 0) return -1;
    double res[6];
    const int rc =
        fixed ? span_point_derivs_by_degree(p, pc->points + 4 * (size_t)first, table, rational,
                                            nderiv, pc->origin, res)
              : rational_curve_derivs(a.xyz, rational ? a.w : nullptr, p, rational, 3, nderiv,
                                      table, first, pc->origin, res);
    if (rc != 0) return -1;
    std::memcpy(out + (size_t)6 * k, res, sizeof(double) * 3 * (nderiv + 1));
  }
  return 0;
}
