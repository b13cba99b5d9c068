#include "geometry/curves/span_poly.h"

#include "geometry/curves/unroll.h"

namespace {

// The knot-only part of span_poly_from_net_general with the degree fixed: the same
// operations in the same order, its loops unrolled. false for an empty span or a knot
// difference that is not positive.
template <int P>
bool span_knots_fixed(const double* U, int s, span_knots_of<P>* k) {
  const double lo = U[s], hi = U[s + 1];
  if (!(hi > lo)) return false;
  const double half = 0.5 * (hi - lo), mid = lo + half;
CAD_UNROLL(16)
  for (int w = 1; w <= P; ++w)
CAD_UNROLL(16)
    for (int r = 0; r < w; ++r) {
      const double d = U[s + 1 + r] - U[s + 1 + r - w];
      if (!(d > 0.0)) return false;
      k->inv[w - 1][r] = 1.0 / d;
    }
  k->B[0][0] = 1.0;
CAD_UNROLL(16)
  for (int j = 1; j <= P; ++j) {
    double saved = 0.0;
CAD_UNROLL(16)
    for (int r = 0; r < j; ++r) {
      const double temp = k->B[j - 1][r] * k->inv[j - 1][r];
      k->B[j][r] = saved + (U[s + 1 + r] - mid) * temp;
      saved = (mid - U[s + 1 + r - j]) * temp;
    }
    k->B[j][j] = saved;
  }
  k->lo = lo;
  k->hi = hi;
  k->half = half;
  k->mid = mid;
  k->inv_half = 1.0 / half;
  return true;
}

// The net's part of span_poly_from_net_general with the degree and dim fixed, on the knot
// part k: the same operations in the same order, its tables in registers.
template <int P, int DIM>
void span_poly_on_knots(const span_knots_of<P>& k, const double* points, span_poly* sp) {
  static_assert(P >= 1 && P <= kSpanPolyMaxDegree && DIM >= 1 && DIM <= 4);
  double q[P + 1][4];
CAD_UNROLL(16)
  for (int j = 0; j <= P; ++j)
    for (int c = 0; c < 4; ++c) q[j][c] = c < DIM ? points[j * DIM + c] : 0.0;
CAD_UNROLL(16)
  for (int d = 0; d <= P; ++d) {
    if (d > 0) {
      const double step = (P - d + 1) * k.half / d;
CAD_UNROLL(16)
      for (int j = 0; j <= P - d; ++j) {
        const double f = step * k.inv[P - d][j];
        for (int c = 0; c < 4; ++c) q[j][c] = f * (q[j + 1][c] - q[j][c]);
      }
    }
    const double* N = k.B[P - d];
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
CAD_UNROLL(16)
    for (int j = 0; j <= P - d; ++j)
      for (int c = 0; c < 4; ++c) sum[c] += N[j] * q[j][c];
    for (int c = 0; c < 4; ++c) sp->a[d][c] = sum[c];
  }
  sp->p = P;
  sp->dim = DIM;
  sp->lo = k.lo;
  sp->hi = k.hi;
  sp->mid = k.mid;
  sp->inv_half = k.inv_half;
}

// span_poly_from_net_general with the degree and dim fixed.
template <int P, int DIM>
int span_poly_fixed(const double* U, int s, const double* points, span_poly* sp) {
  span_knots_of<P> k;
  if (!span_knots_fixed<P>(U, s, &k)) return -1;
  span_poly_on_knots<P, DIM>(k, points, sp);
  return 0;
}

template <int DIM>
int span_poly_fixed_by_degree(int p, const double* U, int s, const double* points,
                              span_poly* sp) {
  switch (p) {
    case 1: return span_poly_fixed<1, DIM>(U, s, points, sp);
    case 2: return span_poly_fixed<2, DIM>(U, s, points, sp);
    case 3: return span_poly_fixed<3, DIM>(U, s, points, sp);
    case 4: return span_poly_fixed<4, DIM>(U, s, points, sp);
    case 5: return span_poly_fixed<5, DIM>(U, s, points, sp);
    case 6: return span_poly_fixed<6, DIM>(U, s, points, sp);
    case 7: return span_poly_fixed<7, DIM>(U, s, points, sp);
    default: return span_poly_fixed<8, DIM>(U, s, points, sp);
  }
}
static_assert(kSpanPolyMaxDegree == 8, "span_poly_fixed_by_degree lists degrees 1 .. 8");

}  // namespace

int span_poly_from_net(int p, int dim, const double* U, int s, const double* points,
                       span_poly* sp) {
  if (p >= 1 && p <= kSpanPolyMaxDegree) {
    if (dim == 3) return span_poly_fixed_by_degree<3>(p, U, s, points, sp);
    if (dim == 4) return span_poly_fixed_by_degree<4>(p, U, s, points, sp);
  }
  return span_poly_from_net_general(p, dim, U, s, points, sp);
}

int span_knots_make(int p, const double* U, int s, span_knots* k) {
  k->p = -1;
  bool ok = false;
  switch (p) {
    case 1: ok = span_knots_fixed<1>(U, s, &k->k1); break;
    case 2: ok = span_knots_fixed<2>(U, s, &k->k2); break;
    case 3: ok = span_knots_fixed<3>(U, s, &k->k3); break;
    default: break;
  }
  if (!ok) return -1;
  k->p = p;
  return 0;
}
static_assert(kSpanKnotsMaxDegree == 3, "span_knots_make lists degrees 1 .. 3");

template <int DIM>
int span_poly_on_knots_by_degree(const span_knots& k, const double* points, span_poly* sp) {
  switch (k.p) {
    case 1: span_poly_on_knots<1, DIM>(k.k1, points, sp); return 0;
    case 2: span_poly_on_knots<2, DIM>(k.k2, points, sp); return 0;
    case 3: span_poly_on_knots<3, DIM>(k.k3, points, sp); return 0;
    default: return -1;
  }
}

int span_poly_from_knots(const span_knots& k, int dim, const double* points, span_poly* sp) {
  if (dim == 3) return span_poly_on_knots_by_degree<3>(k, points, sp);
  if (dim == 4) return span_poly_on_knots_by_degree<4>(k, points, sp);
  return -1;
}

int span_poly_from_net_general(int p, int dim, const double* U, int s, const double* points,
                               span_poly* sp) {
  if (p < 0 || p > kSpanPolyMaxDegree || dim < 1 || dim > 4) return -1;
  const double lo = U[s], hi = U[s + 1];
  if (!(hi > lo)) return -1;
  constexpr int P = kSpanPolyMaxDegree;
  const double half = 0.5 * (hi - lo), mid = lo + half;

  // inv[w - 1][r] = 1 / (U[s+1+r] - U[s+1+r-w]): the same knot differences divide in the
  // basis recurrence at width w and in the derivative net of order p + 1 - w, so each is
  // divided by once.
  double inv[P][P];
  for (int w = 1; w <= p; ++w)
    for (int r = 0; r < w; ++r) {
      const double d = U[s + 1 + r] - U[s + 1 + r - w];
      if (!(d > 0.0)) return -1;
      inv[w - 1][r] = 1.0 / d;
    }

  // B[j][r]: the degree-j functions that carry the span, at the middle.
  double B[P + 1][P + 1];
  B[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    const double* prev = B[j - 1];
    double* cur = B[j];
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      const double temp = prev[r] * inv[j - 1][r];
      cur[r] = saved + (U[s + 1 + r] - mid) * temp;
      saved = (mid - U[s + 1 + r - j]) * temp;
    }
    cur[j] = saved;
  }

  // The k-th derivative at the middle is the degree p - k functions applied to the k-th
  // derivative net. Each differencing step carries half / k, so the net of order k holds
  // D^k half^k / k! directly, and since a knot difference spans the whole span, every
  // factor stays below p / 2: no growth on short spans.
  double q[P + 1][4];
  for (int j = 0; j <= p; ++j)
    for (int c = 0; c < 4; ++c) q[j][c] = c < dim ? points[j * dim + c] : 0.0;
  for (int k = 0; k <= p; ++k) {
    if (k > 0) {
      const double step = (p - k + 1) * half / k;
      for (int j = 0; j <= p - k; ++j) {
        const double f = step * inv[p - k][j];
        for (int c = 0; c < 4; ++c) q[j][c] = f * (q[j + 1][c] - q[j][c]);
      }
    }
    const double* N = B[p - k];
    double sum[4] = {0.0, 0.0, 0.0, 0.0};
    for (int j = 0; j <= p - k; ++j)
      for (int c = 0; c < 4; ++c) sum[c] += N[j] * q[j][c];
    for (int c = 0; c < 4; ++c) sp->a[k][c] = sum[c];
  }
  sp->p = p;
  sp->dim = dim;
  sp->lo = lo;
  sp->hi = hi;
  sp->mid = mid;
  sp->inv_half = 1.0 / half;
  return 0;
}
