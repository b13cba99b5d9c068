#include "geometry/surfaces/nurbs_bounded_search.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "geometry/surfaces/nurbs_eval_state.h"

namespace {
typedef double v2d __attribute__((vector_size(16)));

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}


// One parameter direction of the box: stop at the sides, or wrap by the period.
struct side_rule {
  double lo, hi;
  bool wrap;
  double bring(double t) const {
    if (!wrap || !(hi > lo)) return std::clamp(t, lo, hi);
    const double per = hi - lo;
    double w = lo + std::fmod(t - lo, per);
    if (w < lo) w += per;
    return std::min(w, hi);
  }
  // The change of t by dt that the box allows.
  double allowed(double t, double dt) const { return wrap ? dt : std::clamp(t + dt, lo, hi) - t; }
  // Whether a descent along -g moves t out of the box at once.
  bool blocked(double t, double g) const {
    if (wrap) return false;
    return (t <= lo && g > 0) || (t >= hi && g < 0);
  }
};

// Whether psurface_point_derivs at t with span hint h (m knots K, degree d) takes the
// basis that gave a second-derivative evaluation at t its span hint ht: either it searches
// the span as that evaluation did (its hint keeps no span holding t), or it keeps the span
// ht itself and the search would not have moved t onto an end knot (or t is that knot).
bool first_derivs_take_span(int m, int d, const double* K, double t, int h, int ht) {
  if (!(h >= 0 && h + d < m && K[h + d - 1] <= t && t < K[h + d])) return true;
  if (h != ht) return false;
  const double b = 1e-7 * (K[m - 1] - K[0]);
  auto moved = [&](double k) {
    return std::fabs(t - k) < 0.001 * b && std::memcmp(&t, &k, sizeof t) != 0;
  };
  return !moved(K[0]) && !moved(K[m - 1]);
}

// The bases of one evaluation and the patch they weigh: first control point (uh, vh).
struct second_sums_in {
  const gco::psurface* s;
  int p, q, uh, vh;
  const double *Nu, *dNu, *ddNu, *Nv, *dNv, *ddNv;
};

// psurface_point_second_derivs' homogeneous sums four lanes wide, (x, y, z, weight) per sum,
// where the processor has 256-bit vectors: each lane the plain loop's products and sums in
// its order, as the two-lane sums. The point and its derivatives are finished in the lanes
// the sums are left in: each lane the scalar quotient, product and difference of the plain
// finish, so the same bits. [out] e as psurface_point_second_derivs; -1 for a zero weight
// sum. P, Q: the degrees when fixed (0: in.p, in.q).
template <bool Weighted, int P = 0, int Q = 0>
[[gnu::target("avx2"), gnu::noinline]] int second_sums_wide(const second_sums_in& in,
                                                           double e[18]) {
  typedef double v4d __attribute__((vector_size(32)));
  typedef double v2d __attribute__((vector_size(16)));
  const int p = P > 0 ? P : in.p, q = Q > 0 ? Q : in.q;
  v4d S[6] = {};
  for (int l = 0; l <= q; ++l) {
    const double* row = in.s->rows[in.vh + l] + 4 * in.uh;
    const double M = in.Nv[l], dM = in.dNv[l], ddM = in.ddNv[l];
    const v4d m = {M, M, M, M}, dm = {dM, dM, dM, dM}, ddm = {ddM, ddM, ddM, ddM};
    for (int i = 0; i <= p; ++i) {
      const double* Pt = row + 4 * i;
      const double N = in.Nu[i], dN = in.dNu[i], ddN = in.ddNu[i];
      const v4d n = {N, N, N, N}, dn = {dN, dN, dN, dN}, ddn = {ddN, ddN, ddN, ddN};
      // Every lane of a product of splats is the scalar product.
      v4d b[6] = {n * m, dn * m, n * dm, ddn * m, dn * dm, n * ddm};
      v4d pt;
      __builtin_memcpy(&pt, Pt, sizeof pt);
      if constexpr (Weighted) {
        const double w = Pt[3];
        const v4d ww = {w, w, w, w};
        for (int d = 0; d < 6; ++d) b[d] *= ww;
        pt[3] = 1.0;
      }
      for (int d = 0; d < 6; ++d) S[d] += b[d] * pt;
    }
  }
  const double* o = in.s->origin;
  const v4d org = {o[0], o[1], o[2], 0.0};
  v4d r[6];
  if constexpr (Weighted) {
    const double W = S[0][3];
    if (W == 0.0) return -1;
    const double Wu = S[1][3], Wv = S[2][3], Wuu = S[3][3], Wuv = S[4][3], Wvv = S[5][3];
    const v4d w = {W, W, W, W}, wu = {Wu, Wu, Wu, Wu}, wv = {Wv, Wv, Wv, Wv};
    const v4d wuu = {Wuu, Wuu, Wuu, Wuu}, wuv = {Wuv, Wuv, Wuv, Wuv}, wvv = {Wvv, Wvv, Wvv, Wvv};
    const v4d two = {2.0, 2.0, 2.0, 2.0};
    const v4d Sp = S[0] / w;
    const v4d Su = (S[1] - Sp * wu) / w, Sv = (S[2] - Sp * wv) / w;
    r[0] = Sp + org;
    r[1] = Su;
    r[2] = Sv;
    r[3] = (S[3] - two * Su * wu - Sp * wuu) / w;
    r[4] = (S[4] - Su * wv - Sv * wu - Sp * wuv) / w;
    r[5] = (S[5] - two * Sv * wv - Sp * wvv) / w;
  } else {
    r[0] = S[0] + org;
    for (int d = 1; d < 6; ++d) r[d] = S[d];
  }
  // Lane 3 of each is of no use: the next store overwrites it, and the last goes in parts.
  for (int d = 0; d < 5; ++d) __builtin_memcpy(e + 3 * d, &r[d], sizeof r[d]);
  const v2d last = {r[5][0], r[5][1]};
  __builtin_memcpy(e + 15, &last, sizeof last);
  e[17] = r[5][2];
  return 0;
}
}  // namespace

int bounded_descent_reuse = 1;

int psurface_point_second_derivs(const double uv[2], const gco::psurface* s, double e[18],
                                 int* uhint, int* vhint) {
  psurface_eval_state& st = psurface_eval;
  if (st.surf != s || s == nullptr) return -1;
  const int p = s->degree_u, q = s->degree_v;
  // Basis values and two derivatives per direction, kept for a parameter met again.
  const double *Nu, *Nv;
  if (knot_span_second_basis(st.nu, p, st.U, uv[0], &st.memo_u, &Nu, uhint) != 0 ||
      knot_span_second_basis(st.nv, q, st.V, uv[1], &st.memo_v, &Nv, vhint) != 0)
    return -1;
  *uhint = std::clamp(*uhint, 0, s->ncols - p - 1);
  *vhint = std::clamp(*vhint, 0, s->nrows - q - 1);
  const double *dNu = Nu + p + 1, *ddNu = Nu + 2 * (p + 1);
  const double *dNv = Nv + q + 1, *ddNv = Nv + 2 * (q + 1);
  const bool rational = s->rational == 1;
  // Homogeneous sums: value, u, v, uu, uv, vv; xyz then the weight. Summed in lane pairs
  // of two sums of one coordinate ((value, u), (v, uu), (uv, vv)), each lane the plain
  // loop's own products and sums in its order (a weight sum takes fw * 1.0, which is fw).
  // Without weights the weight sums are not read: that loop leaves them out (fewer sums
  // to keep in registers), the others' products and sums unchanged (b * 1.0 is b).
  v2d Sx[3] = {}, Sy[3] = {}, Sz[3] = {}, Sw[3] = {};
  const v2d one = {1.0, 1.0};
  auto sum = [&](auto weighted) {
    for (int l = 0; l <= q; ++l) {
      const double* row = s->rows[*vhint + l] + 4 * (*uhint);
      const v2d n01 = {Nv[l], Nv[l]}, n23 = {dNv[l], Nv[l]}, n45 = {dNv[l], ddNv[l]};
      for (int i = 0; i <= p; ++i) {
        const double* P = row + 4 * i;
        const double w = weighted ? P[3] : 1.0;
        const v2d m01 = {Nu[i], dNu[i]}, m23 = {Nu[i], ddNu[i]}, m45 = {dNu[i], Nu[i]};
        const v2d fw[3] = {m01 * n01 * w, m23 * n23 * w, m45 * n45 * w};
        const v2d px = {P[0], P[0]}, py = {P[1], P[1]}, pz = {P[2], P[2]};
        for (int d = 0; d < 3; ++d) {
          Sx[d] += fw[d] * px;
          Sy[d] += fw[d] * py;
          Sz[d] += fw[d] * pz;
          if constexpr (decltype(weighted)::value) Sw[d] += fw[d] * one;
        }
      }
    }
  };
  if (psurface_sums_wide()) {
    const second_sums_in in = {s, p, q, *uhint, *vhint, Nu, dNu, ddNu, Nv, dNv, ddNv};
    // Degree 1 one way and 11 or 12 the other (swept threads) with the bounds fixed.
    if (!rational && q == 1 && p == 11) return second_sums_wide<false, 11, 1>(in, e);
    if (!rational && q == 1 && p == 12) return second_sums_wide<false, 12, 1>(in, e);
    if (rational) return second_sums_wide<true>(in, e);
    return second_sums_wide<false>(in, e);
  }
  if (rational) sum(std::true_type{});
  else sum(std::false_type{});
  double A[6][4];
  for (int d = 0; d < 6; ++d)
    A[d][0] = Sx[d / 2][d % 2], A[d][1] = Sy[d / 2][d % 2], A[d][2] = Sz[d / 2][d % 2],
    A[d][3] = Sw[d / 2][d % 2];
  if (!rational) {
    for (int k = 0; k < 3; ++k) {
      e[k] = A[0][k] + s->origin[k];
      for (int d = 1; d < 6; ++d) e[3 * d + k] = A[d][k];
    }
    return 0;
  }
  const double W = A[0][3];
  if (W == 0.0) return -1;
  const double Wu = A[1][3], Wv = A[2][3], Wuu = A[3][3], Wuv = A[4][3], Wvv = A[5][3];
  for (int k = 0; k < 3; ++k) {
    const double S = A[0][k] / W;
    const double Su = (A[1][k] - S * Wu) / W, Sv = (A[2][k] - S * Wv) / W;
    e[k] = S + s->origin[k];
    e[3 + k] = Su;
    e[6 + k] = Sv;
    e[9 + k] = (A[3][k] - 2 * Su * Wu - S * Wuu) / W;
    e[12 + k] = (A[4][k] - Su * Wv - Sv * Wu - S * Wuv) / W;
    e[15 + k] = (A[5][k] - 2 * Sv * Wv - S * Wvv) / W;
  }
  return 0;
}

int psurface_nearest_cached_samples(const double point[3], const gco::psurface* s,
                                    const double box[4], int count, double* uv) {
  const gco::psurface_iso_cache* c = s ? s->cache : nullptr;
  if (!c || count < 1) return 0;
  if (count > 8) count = 8;
  double d[8];
  int n = 0;
  for (int dir = 1; dir <= 2; ++dir) {
    const int m = dir == 1 ? c->nu_iso : c->nv_iso;
    const double* params = dir == 1 ? c->u_iso_params : c->v_iso_params;
    gco::pcurve* const* curves = dir == 1 ? c->u_iso : c->v_iso;
    for (int i = 0; i < m; ++i) {
      const gco::pcurve* pc = curves[i];
      if (!pc || !pc->cache || !pc->cache->samples) continue;
      const gco::pcurve_cache* t = pc->cache;
      int kb = -1;
      double db = 0;
      for (int k = 0; k < t->sample_count; ++k) {
        const double dk = dist2(t->samples + 6 * k, point);
        if (kb < 0 || dk < db) {
          kb = k;
          db = dk;
        }
      }
      if (kb < 0 || (n == count && db >= d[n - 1])) continue;
      // Insert in order of distance, dropping the farthest when full.
      int j = n < count ? n++ : n - 1;
      for (; j > 0 && d[j - 1] > db; --j) {
        d[j] = d[j - 1];
        uv[2 * j] = uv[2 * j - 2];
        uv[2 * j + 1] = uv[2 * j - 1];
      }
      d[j] = db;
      const double u = dir == 1 ? params[i] : t->sample_params[kb];
      const double v = dir == 1 ? t->sample_params[kb] : params[i];
      uv[2 * j] = std::clamp(u, box[0], box[2]);
      uv[2 * j + 1] = std::clamp(v, box[1], box[3]);
    }
  }
  return n;
}

int psurface_bounded_descent(const double point[3], const gco::psurface* s, double tol,
                             const double box[4], int uclosed, int vclosed, double uv[2],
                             double result[9]) {
  const side_rule rule[2] = {{box[0], box[2], uclosed == 1}, {box[1], box[3], vclosed == 1}};
  double x[2];
  for (int i = 0; i < 2; ++i)
    x[i] = std::isfinite(uv[i]) ? rule[i].bring(uv[i]) : 0.5 * (rule[i].lo + rule[i].hi);
  int uh = -1, vh = -1;
  double e[18];
  if (psurface_point_second_derivs(x, s, e, &uh, &vh) != 0) return -1;
  int xh[2] = {uh, vh};  // the span hints of the evaluation e at x
  double f = dist2(e, point);
  if (!std::isfinite(f)) return -1;
  bool converged = false;
  for (int it = 0; it < 100 && !converged; ++it) {
    const double r[3] = {e[0] - point[0], e[1] - point[1], e[2] - point[2]};
    const double* Su = e + 3;
    const double* Sv = e + 6;
    const double g[2] = {dot3(r, Su), dot3(r, Sv)};
    const double G[3] = {dot3(Su, Su), dot3(Su, Sv), dot3(Sv, Sv)};
    double H[3] = {G[0] + dot3(r, e + 9), G[1] + dot3(r, e + 12), G[2] + dot3(r, e + 15)};
    const bool free_dir[2] = {!rule[0].blocked(x[0], g[0]), !rule[1].blocked(x[1], g[1])};
    // Tangential part of the residual along each direction that may still move.
    bool small = true;
    for (int i = 0; i < 2; ++i) {
      const double len = std::sqrt(G[i == 0 ? 0 : 2]);
      if (free_dir[i] && len > 1e-12 && std::fabs(g[i]) / len >= 0.01 * tol) small = false;
    }
    if (small) {
      converged = true;
      break;
    }
    double d[2] = {0, 0};
    const double scale = G[0] + G[2];
    if (free_dir[0] && free_dir[1]) {
      // Shift the curvature matrix until it is positive definite: a Newton step where the
      // distance is convex, a step towards the gradient's where it is not.
      const double mean = 0.5 * (H[0] + H[2]);
      const double rad = std::sqrt(0.25 * (H[0] - H[2]) * (H[0] - H[2]) + H[1] * H[1]);
      const double low = mean - rad, floor = 1e-9 * scale + 1e-300;
      if (low < floor) {
        H[0] += floor - low;
        H[2] += floor - low;
      }
      const double det = H[0] * H[2] - H[1] * H[1];
      if (det > 0) {
        d[0] = -(H[2] * g[0] - H[1] * g[1]) / det;
        d[1] = -(H[0] * g[1] - H[1] * g[0]) / det;
      }
    } else {
      for (int i = 0; i < 2; ++i) {
        if (!free_dir[i]) continue;
        const double h = H[i == 0 ? 0 : 2], gg = G[i == 0 ? 0 : 2];
        const double c = h > 1e-9 * scale ? h : gg + 1e-300;
        d[i] = -g[i] / c;
      }
    }
    for (int i = 0; i < 2; ++i) {
      const double lim = 0.5 * (rule[i].hi - rule[i].lo);
      if (std::fabs(d[i]) > lim && lim > 0) {
        const double k = lim / std::fabs(d[i]);
        d[0] *= k;
        d[1] *= k;
      }
    }
    // A full step that moves the surface point by less than tol ends the descent.
    {
      const double dx[2] = {rule[0].allowed(x[0], d[0]), rule[1].allowed(x[1], d[1])};
      double m[3];
      for (int k = 0; k < 3; ++k) m[k] = Su[k] * dx[0] + Sv[k] * dx[1];
      if (dot3(m, m) < tol * tol) {
        const double y[2] = {rule[0].bring(x[0] + dx[0]), rule[1].bring(x[1] + dx[1])};
        double ey[18];
        if (psurface_point_second_derivs(y, s, ey, &uh, &vh) != 0) return -1;
        if (dist2(ey, point) <= f) {
          x[0] = y[0];
          x[1] = y[1];
          std::copy(ey, ey + 9, e);
          xh[0] = uh;
          xh[1] = vh;
        }
        converged = true;
        break;
      }
    }
    // Backtracking along the projected step; the gradient direction when it finds no
    // decrease, and a stop where neither does (a minimum to working precision).
    bool moved = false;
    for (int attempt = 0; attempt < 2 && !moved; ++attempt) {
      if (attempt == 1) {
        for (int i = 0; i < 2; ++i) d[i] = free_dir[i] ? -g[i] / (G[i == 0 ? 0 : 2] + 1e-300) : 0;
      }
      double t = 1.0;
      for (int h = 0; h < 40 && !moved; ++h, t *= 0.5) {
        const double dx[2] = {rule[0].allowed(x[0], t * d[0]), rule[1].allowed(x[1], t * d[1])};
        const double slope = g[0] * dx[0] + g[1] * dx[1];
        if (!(slope < 0)) continue;
        const double y[2] = {rule[0].bring(x[0] + dx[0]), rule[1].bring(x[1] + dx[1])};
        double ey[18];
        if (psurface_point_second_derivs(y, s, ey, &uh, &vh) != 0) return -1;
        const double fy = dist2(ey, point);
        if (!(fy <= f + 2e-4 * slope)) continue;  // a NaN from a broken net is no decrease
        const double move = std::sqrt(dist2(ey, e));
        moved = true;
        x[0] = y[0];
        x[1] = y[1];
        std::copy(ey, ey + 18, e);
        xh[0] = uh;
        xh[1] = vh;
        f = fy;
        if (move < 0.01 * tol) converged = true;
      }
    }
    if (!moved) converged = true;
  }
  uv[0] = x[0];
  uv[1] = x[1];
  // The first-derivative evaluation at x gives e's first nine values where it takes e's
  // spans and parameters (its products and sums are those of e's lanes).
  const psurface_eval_state& st = psurface_eval;
  if (bounded_descent_reuse == 1 &&
      first_derivs_take_span(st.nu, s->degree_u, st.U, x[0], uh, xh[0]) &&
      first_derivs_take_span(st.nv, s->degree_v, st.V, x[1], vh, xh[1])) {
    std::copy(e, e + 9, result);
  } else if (psurface_point_derivs(x, s, result, &uh, &vh) != 0) {
    return -1;
  }
  return converged ? 0 : -1;
}
