#pragma once
// One curve span as a polynomial in a local parameter, so that many parameters falling in
// the same span cost a Horner pass each instead of a span search and a basis.

// Highest degree put in polynomial form; above it the conversion loses too many digits.
constexpr int kSpanPolyMaxDegree = 8;

struct span_poly {
  int p = -1;  // degree; -1 while nothing is held
  int dim = 3;  // doubles per point: 3, or 4 for homogeneous (w x, w y, w z, w)
  int first = -1;  // the span's first control point (caller's bookkeeping)
  double lo = 0.0, hi = 0.0;  // the span's parameter interval
  double mid = 0.0, inv_half = 1.0;  // local parameter x = (t - mid) * inv_half
  double a[kSpanPolyMaxDegree + 1][4] = {};  // a[k]: coefficient of x^k
};

// Span s (U[s] .. U[s+1]) of a B-spline of degree p as a polynomial, straight from its
// control points: one pass of knot differences gives the basis at the middle and the
// derivative nets, with no work storage beyond the stack.
// [in] U: the knot vector; U[s-p+1] .. U[s+p] are read and must not decrease.
// points: the span's p + 1 points (control points first .. first + p), dim doubles each
// (w x, w y, w z, w for a rational curve).
// [out] *sp filled (first left as it was). Returns 0; -1 (sp untouched) for a degree
// outside 0 .. kSpanPolyMaxDegree, dim outside 1 .. 4, an empty span or a knot difference
// that is not positive.
int span_poly_from_net(int p, int dim, const double* U, int s, const double* points,
                       span_poly* sp);
// The same for any degree and dim at run time; span_poly_from_net takes a form with both
// fixed (dim 3 or 4, degree 1 up) that gives the same bits.
int span_poly_from_net_general(int p, int dim, const double* U, int s, const double* points,
                               span_poly* sp);

// The part of span_poly_from_net that reads only the knots, for degrees up to
// kSpanKnotsMaxDegree: records refilled with other points on the same knots share it.
constexpr int kSpanKnotsMaxDegree = 3;
template <int P>
struct span_knots_of {
  double lo, hi, half, mid, inv_half;
  double inv[P][P];  // inv[w - 1][r] = 1 / (U[s+1+r] - U[s+1+r-w])
  double B[P + 1][P + 1];  // the degree-j functions that carry the span, at the middle
};
struct span_knots {
  int p = -1;  // the degree held; -1 while nothing is held
  union {
    span_knots_of<1> k1;
    span_knots_of<2> k2;
    span_knots_of<3> k3;
  };
  span_knots() : k3() {}
};
// The knot part of span s of a degree-p vector U into *k (k->p = p). 0; -1 (k->p = -1) for
// a degree outside 1 .. kSpanKnotsMaxDegree, an empty span or a knot difference that is not
// positive.
int span_knots_make(int p, const double* U, int s, span_knots* k);
// span_poly_from_net on the knot part k of the span (the same bits): points as there, for
// dim 3 or 4. 0; -1 for another dim or an empty k.
int span_poly_from_knots(const span_knots& k, int dim, const double* points, span_poly* sp);

// Value at t ([out] h: D doubles) and, when nderiv > 0, the derivative in t ([out] dh:
// D doubles), of the degree-p polynomial whose coefficient of x^k is a[4k .. 4k+D-1], in
// the local parameter x = (t - mid) * inv_half.
template <int D>
inline void span_coeffs_eval(int p, double mid, double inv_half, const double* a, double t,
                             int nderiv, double* h, double* dh) {
  static_assert(D == 3 || D == 4);
  const double x = (t - mid) * inv_half;
  const double* c = a + 4 * p;
  // Scalars rather than arrays, so the Horner sums stay in registers.
  double b0 = c[0], b1 = c[1], b2 = c[2], b3 = D == 4 ? c[3] : 0.0;
  if (nderiv > 0) {
    double g0 = 0.0, g1 = 0.0, g2 = 0.0, g3 = 0.0;
    for (int k = p - 1; k >= 0; --k) {
      c = a + 4 * k;
      g0 = g0 * x + b0;
      g1 = g1 * x + b1;
      g2 = g2 * x + b2;
      b0 = b0 * x + c[0];
      b1 = b1 * x + c[1];
      b2 = b2 * x + c[2];
      if constexpr (D == 4) {
        g3 = g3 * x + b3;
        b3 = b3 * x + c[3];
      }
    }
    dh[0] = g0 * inv_half;
    dh[1] = g1 * inv_half;
    dh[2] = g2 * inv_half;
    if constexpr (D == 4) dh[3] = g3 * inv_half;
  } else {
    for (int k = p - 1; k >= 0; --k) {
      c = a + 4 * k;
      b0 = b0 * x + c[0];
      b1 = b1 * x + c[1];
      b2 = b2 * x + c[2];
      if constexpr (D == 4) b3 = b3 * x + c[3];
    }
  }
  h[0] = b0;
  h[1] = b1;
  h[2] = b2;
  if constexpr (D == 4) h[3] = b3;
}

// Value at t ([out] h: D doubles) and, when nderiv > 0, the derivative in t ([out] dh:
// D doubles), for a polynomial of sp.dim == D. Any t; digits are kept for t inside
// lo .. hi.
template <int D>
inline void span_poly_eval(const span_poly& sp, double t, int nderiv, double* h, double* dh) {
  span_coeffs_eval<D>(sp.p, sp.mid, sp.inv_half, &sp.a[0][0], t, nderiv, h, dh);
}

// A span polynomial packed into one slot of doubles, as a curve's sample cache keeps them:
// [0] state (0 not built, -1 no polynomial form, else the dim it was built with), [1] lo,
// [2] hi, [3] mid, [4] inv_half, and from kSpanSlotCoeffs the coefficients, four doubles
// per power of x. The three doubles from kSpanSlotSpare are left zero here: the point
// inversion keeps the span's derivative bounds there.
constexpr int kSpanSlotSpare = 5;
constexpr int kSpanSlotCoeffs = 8;
inline int span_slot_stride(int p) { return kSpanSlotCoeffs + 4 * (p + 1); }

inline void span_poly_pack(const span_poly& sp, double* slot) {
  slot[0] = sp.dim;
  slot[1] = sp.lo;
  slot[2] = sp.hi;
  slot[3] = sp.mid;
  slot[4] = sp.inv_half;
  for (int k = 0; k <= sp.p; ++k)
    for (int c = 0; c < 4; ++c) slot[kSpanSlotCoeffs + 4 * k + c] = sp.a[k][c];
}

// Two parameters at once ([out] h[i], dh[i] for t[i]): the sums of two span_poly_eval
// calls, each in the same order, side by side so neither waits on the other's chain of
// multiplications.
template <int D>
inline void span_poly_eval2(const span_poly& sp, const double t[2], int nderiv,
                            double h[2][4], double dh[2][4]) {
  static_assert(D == 3 || D == 4);
  const double x = (t[0] - sp.mid) * sp.inv_half, y = (t[1] - sp.mid) * sp.inv_half;
  const double* a = sp.a[sp.p];
  // Scalars, as in span_poly_eval: arrays would go through memory at -O2.
  double b0 = a[0], b1 = a[1], b2 = a[2], b3 = D == 4 ? a[3] : 0.0;
  double c0 = b0, c1 = b1, c2 = b2, c3 = b3;
  if (nderiv > 0) {
    double g0 = 0.0, g1 = 0.0, g2 = 0.0, g3 = 0.0, e0 = 0.0, e1 = 0.0, e2 = 0.0, e3 = 0.0;
    for (int k = sp.p - 1; k >= 0; --k) {
      a = sp.a[k];
      g0 = g0 * x + b0;
      g1 = g1 * x + b1;
      g2 = g2 * x + b2;
      e0 = e0 * y + c0;
      e1 = e1 * y + c1;
      e2 = e2 * y + c2;
      b0 = b0 * x + a[0];
      b1 = b1 * x + a[1];
      b2 = b2 * x + a[2];
      c0 = c0 * y + a[0];
      c1 = c1 * y + a[1];
      c2 = c2 * y + a[2];
      if constexpr (D == 4) {
        g3 = g3 * x + b3;
        e3 = e3 * y + c3;
        b3 = b3 * x + a[3];
        c3 = c3 * y + a[3];
      }
    }
    dh[0][0] = g0 * sp.inv_half;
    dh[0][1] = g1 * sp.inv_half;
    dh[0][2] = g2 * sp.inv_half;
    dh[1][0] = e0 * sp.inv_half;
    dh[1][1] = e1 * sp.inv_half;
    dh[1][2] = e2 * sp.inv_half;
    if constexpr (D == 4) {
      dh[0][3] = g3 * sp.inv_half;
      dh[1][3] = e3 * sp.inv_half;
    }
  } else {
    for (int k = sp.p - 1; k >= 0; --k) {
      a = sp.a[k];
      b0 = b0 * x + a[0];
      b1 = b1 * x + a[1];
      b2 = b2 * x + a[2];
      c0 = c0 * y + a[0];
      c1 = c1 * y + a[1];
      c2 = c2 * y + a[2];
      if constexpr (D == 4) {
        b3 = b3 * x + a[3];
        c3 = c3 * y + a[3];
      }
    }
  }
  h[0][0] = b0;
  h[0][1] = b1;
  h[0][2] = b2;
  h[1][0] = c0;
  h[1][1] = c1;
  h[1][2] = c2;
  if constexpr (D == 4) {
    h[0][3] = b3;
    h[1][3] = c3;
  }
}
