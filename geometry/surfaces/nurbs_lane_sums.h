// A NURBS surface point and its first derivatives summed in lane pairs, (x, y) and
// (z, weight) of the value and of each derivative. Each lane makes the plain loop's own
// products and sums in its order (a weight sum takes b * 1.0, which is b), so the sums are
// the plain loop's to the bit.
#pragma once

namespace nurbs_lanes {

typedef double v2d __attribute__((vector_size(16)));

struct first_deriv_sums {
  v2d a01 = {0, 0}, a2w = {0, 0}, u01 = {0, 0}, u2w = {0, 0}, v01 = {0, 0}, v2w = {0, 0};

  // Adds control point P (x, y, z) of weight w with the u basis value N and derivative Nd
  // and the v basis value M and derivative Md.
  void add(const double* P, double w, double N, double Nd, double M, double Md) {
    const v2d nn = {N, Nd}, mm = {M, M};
    const v2d bbu = nn * mm * w;  // N M w, Nd M w
    const double bv = N * Md * w;
    const v2d b = {bbu[0], bbu[0]}, bu = {bbu[1], bbu[1]}, g = {bv, bv};
    const v2d p01 = {P[0], P[1]}, p2w = {P[2], 1.0};
    a01 += b * p01;
    a2w += b * p2w;
    u01 += bu * p01;
    u2w += bu * p2w;
    v01 += g * p01;
    v2w += g * p2w;
  }

  // The weighted sums of the points (A) and of their u and v derivatives (Au, Av), and the
  // weight sums W, Wu, Wv.
  void get(double A[3], double Au[3], double Av[3], double* W, double* Wu, double* Wv) const {
    A[0] = a01[0], A[1] = a01[1], A[2] = a2w[0];
    Au[0] = u01[0], Au[1] = u01[1], Au[2] = u2w[0];
    Av[0] = v01[0], Av[1] = v01[1], Av[2] = v2w[0];
    *W = a2w[1], *Wu = u2w[1], *Wv = v2w[1];
  }
};

// The same sums four lanes wide, (x, y, z, weight) of the value and of each derivative, for
// code built for 256-bit vectors: each lane the plain loop's products and sums in its order
// (every lane of a product of splats is the scalar product). Without weights the weight
// lanes hold nothing of use.
template <bool Weighted>
struct first_deriv_sums4 {
  typedef double v4d __attribute__((vector_size(32)));
  v4d a = {0, 0, 0, 0}, u = {0, 0, 0, 0}, v = {0, 0, 0, 0};

  [[gnu::always_inline]] void add(const double* P, double w, double N, double Nd, double M,
                                  double Md) {
    const v4d n = {N, N, N, N}, nd = {Nd, Nd, Nd, Nd}, m = {M, M, M, M}, md = {Md, Md, Md, Md};
    v4d b = n * m, bu = nd * m, bv = n * md;
    v4d p;
    __builtin_memcpy(&p, P, sizeof p);
    if constexpr (Weighted) {
      const v4d ww = {w, w, w, w};
      b *= ww;
      bu *= ww;
      bv *= ww;
      p[3] = 1.0;
    }
    a += b * p;
    u += bu * p;
    v += bv * p;
  }

  [[gnu::always_inline]] void get(double A[3], double Au[3], double Av[3], double* W,
                                  double* Wu, double* Wv) const {
    A[0] = a[0], A[1] = a[1], A[2] = a[2];
    Au[0] = u[0], Au[1] = u[1], Au[2] = u[2];
    Av[0] = v[0], Av[1] = v[1], Av[2] = v[2];
    *W = a[3], *Wu = u[3], *Wv = v[3];
  }

  // The point (moved by origin) and its u and v derivatives into o[0..9), the weight's
  // quotient and the quotient rule done in the lanes the sums are in: each lane the scalar
  // quotient, product and difference, so the plain finish's bits. A weighted sum's weight
  // (a[3]) must not be 0.
  [[gnu::always_inline]] void finish(const double origin[3], double o[9]) const {
    typedef double v2d __attribute__((vector_size(16)));
    const v4d org = {origin[0], origin[1], origin[2], 0.0};
    v4d pa = a, pu = u, pv = v;
    if constexpr (Weighted) {
      const double W = pa[3], Wu = pu[3], Wv = pv[3];
      const v4d w = {W, W, W, W}, wu = {Wu, Wu, Wu, Wu}, wv = {Wv, Wv, Wv, Wv};
      const v4d S = pa / w;
      pa = S + org;
      pu = (pu - S * wu) / w;
      pv = (pv - S * wv) / w;
    } else {
      pa += org;
    }
    // Lane 3 of each is of no use: the next store overwrites it, and the last goes in parts.
    __builtin_memcpy(o, &pa, sizeof pa);
    __builtin_memcpy(o + 3, &pu, sizeof pu);
    const v2d v01 = {pv[0], pv[1]};
    __builtin_memcpy(o + 6, &v01, sizeof v01);
    o[8] = pv[2];
  }
};

}  // namespace nurbs_lanes
