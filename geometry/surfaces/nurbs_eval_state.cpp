#include "geometry/surfaces/nurbs_eval_state.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "framework/run_log.h"
#include "geometry/curves/unroll.h"
#include "geometry/curves/bspline_basis_fixed.h"
#include "geometry/curves/bspline_eval.h"
#include "gco/uniform_knots.h"
#include "geometry/surfaces/nurbs_lane_sums.h"

psurface_eval_state psurface_eval;
int psurface_wide_sums = 1;
int psurface_span_patches = 1;

namespace {
unsigned long long patch_epochs = 0;  // the last patch number given
}  // namespace

int psurface_eval_begin(const gco::psurface* s, const knot_span_bounds* kept) {
  if (psurface_eval.surf != nullptr) {
    // The state is one per process: a projection inside another would overwrite it.
    progress_error("  Nested NURBS projection refused\n");
    return -1;
  }
  if (kept && s && s->kind == 'n') {
    // Set up before with the same fields: the checks pass again, and the buffers, which
    // only grow, are long enough for its degrees.
    psurface_eval.nu = s->ncols + s->degree_u - 1;
    psurface_eval.nv = s->nrows + s->degree_v - 1;
    psurface_eval.U = s->uknots;
    psurface_eval.V = s->vknots;
    for (int dir = 0; dir < 2; ++dir) {
      basis_memo& memo = dir == 0 ? psurface_eval.memo_u : psurface_eval.memo_v;
      memo.full[0] = memo.full[1] = false;
      memo.last = 1;
      memo.bounds = kept[dir];
    }
    psurface_eval.surf = s;
    psurface_eval.patch_epoch = ++patch_epochs;
    return 0;
  }
  if (s == nullptr || (s->kind != 'n' && s->kind != 's' && s->kind != 'z') ||
      s->rows == nullptr || s->degree_u < 1 || s->degree_v < 1 || s->ncols <= s->degree_u ||
      s->nrows <= s->degree_v || (s->kind == 'n' && (!s->uknots || !s->vknots))) {
    progress_error("  Unsupported surface\n");
    return -1;
  }
  const int p = s->degree_u, q = s->degree_v;
  psurface_eval.nu = s->ncols + p - 1;
  psurface_eval.nv = s->nrows + q - 1;
  if (s->kind == 'n') {
    psurface_eval.U = s->uknots;
    psurface_eval.V = s->vknots;
  } else {
    psurface_eval.own_u.assign(psurface_eval.nu, 0.0);
    psurface_eval.own_v.assign(psurface_eval.nv, 0.0);
    util_uniform_knots(p, psurface_eval.nu, psurface_eval.own_u.data());
    util_uniform_knots(q, psurface_eval.nv, psurface_eval.own_v.data());
    psurface_eval.U = psurface_eval.own_u.data();
    psurface_eval.V = psurface_eval.own_v.data();
  }
  // The basis routines write every slot of a buffer before psurface_point_derivs reads it
  // (zeros where they refuse the span), so the buffers only grow, their contents left.
  const size_t nub = (size_t)(2 * (p + 1)), nvb = (size_t)(2 * (q + 1));
  if (psurface_eval.ubasis.size() < nub) psurface_eval.ubasis.resize(nub);
  if (psurface_eval.vbasis.size() < nvb) psurface_eval.vbasis.resize(nvb);
  // The memos start empty: nothing of an earlier projection is reused.
  for (int dir = 0; dir < 2; ++dir) {
    basis_memo& memo = dir == 0 ? psurface_eval.memo_u : psurface_eval.memo_v;
    const size_t need = 2 * 3 * (size_t)((dir == 0 ? p : q) + 1);
    if (memo.rows.size() < need) memo.rows.resize(need);
    memo.full[0] = memo.full[1] = false;
    memo.last = 1;
    if (kept) memo.bounds = kept[dir];
    else memo.bounds = dir == 0 ? find_knot_span_bounds(psurface_eval.nu, p, psurface_eval.U)
                           : find_knot_span_bounds(psurface_eval.nv, q, psurface_eval.V);
  }
  psurface_eval.surf = s;
  psurface_eval.patch_epoch = ++patch_epochs;
  return 0;
}

void psurface_eval_end() {
  psurface_eval.surf = nullptr;
  psurface_eval.patch_epoch = 0;
  psurface_eval.U = psurface_eval.V = nullptr;
  psurface_eval.own_u.clear();
  psurface_eval.own_v.clear();
}

knot_span_bounds find_knot_span_bounds(int m, int d, const double* K) {
  knot_span_bounds r;
  const double b = 1e-7 * (K[m - 1] - K[0]);
  int lo = 0;
  if (K[d] - K[d - 1] > b) {
    lo = d;
  } else {
    for (int i = d; i < m; ++i)
      if (K[i] > K[i - 1] + b) {
        lo = i;
        break;
      }
  }
  int hi = m - d - 1;
  if (lo != 0 && K[m - d] < K[hi] + b) {
    for (int i = m - d - 2; i > lo - 1; --i)
      if (K[i + 1] > K[i] + b) {
        hi = i;
        break;
      }
  }
  r.b = b;
  r.lo = lo;
  r.hi = hi;
  return r;
}

namespace {

// The span of x as knot_span_basis_derivs finds it (x taken at an end knot it lies within a
// hair of), with the vector's bounds: [out] *left, the knot index that starts it. Returns 0;
// -1 for a vector without a usable span or a parameter that is not a number.
[[gnu::always_inline]] inline int find_knot_span(int m, int d, const double* K,
                                               const knot_span_bounds& bounds, double* xp,
                                               int hint, int* left_out) {
  double x = *xp;
  // No span holds a parameter that is not a number: every comparison below would be false
  // and the search would leave the vector.
  if (std::isnan(x)) return -1;
  const double b = bounds.b;
  int lo = bounds.lo;
  if (lo == 0) return -1;
  const double c = x - 0.01 * b;  // a hair to the left: an interior knot ends its span
  int left;
  if (K[lo] > c) {
    left = lo - 1;
    if (std::fabs(x - K[0]) < 0.001 * b) x = K[0];
  } else {
    int hi = bounds.hi;
    if (c >= K[hi]) {
      left = hi;
      if (std::fabs(x - K[m - 1]) < 0.001 * b) x = K[m - 1];
    } else {
      const int j = hint + d - 1;
      if (hint >= 0 && lo <= j && j < hi) {
        if (c > K[j]) lo = j;
        if (c < K[j + 1]) hi = j + 1;
      }
      while (hi > lo + 2) {
        const int mid = (lo + hi) / 2;
        if (c >= K[mid])
          lo = mid;
        else
          hi = mid;
      }
      left = (c >= K[lo + 1]) ? lo + 1 : lo;
    }
  }
  *xp = x;
  *left_out = left;
  return 0;
}

// knot_span_basis_derivs with the vector's bounds.
[[gnu::always_inline]] inline int bounded_span_basis(int m, int d, const double* K,
                                                     const knot_span_bounds& bounds, double x,
                                                     int n, double* buffer, int* hint) {
  int left;
  if (find_knot_span(m, d, K, bounds, &x, *hint, &left) != 0) {
    // The basis routines write every slot of the buffer (zeros where they refuse the span),
    // so only the refusals here zero it themselves.
    std::fill(buffer, buffer + (size_t)(d + 1) * (n + 1), 0.0);
    return -1;
  }
  *hint = left - d + 1;
  if (bspline_basis_derivs_fixed_any(d, K, x, n, *hint, buffer) != 0) return -1;
  return 0;
}

}  // namespace

int knot_span_basis_derivs(int m, int d, const double* K, double x, int n, double* buffer,
                           int* hint) {
  return bounded_span_basis(m, d, K, find_knot_span_bounds(m, d, K), x, n, buffer, hint);
}

int knot_span_second_basis(int m, int d, const double* K, double x, basis_memo* memo,
                           const double** rows, int* hint) {
  int left;
  if (find_knot_span(m, d, K, memo->bounds, &x, *hint, &left) != 0) return -1;
  const int first = left - d + 1;
  *hint = first;
  const size_t w = 3 * (size_t)(d + 1);
  for (int k = 0; k < 2; ++k)
    if (memo->full[k] && memo->first[k] == first &&
        std::memcmp(&memo->t[k], &x, sizeof x) == 0) {
      *rows = memo->rows.data() + k * w;
      return 0;
    }
  // The older slot takes the new rows.
  const int k = memo->last ^ 1;
  double* out = memo->rows.data() + k * w;
  memo->full[k] = false;
  if (bspline_basis_second_derivs(d, K, x, first, out) != 0) return -1;
  memo->full[k] = true;
  memo->t[k] = x;
  memo->first[k] = first;
  memo->last = k;
  *rows = out;
  return 0;
}

namespace {

// Basis values and first derivatives in one direction, keeping the hinted span when the
// parameter still lies in it.
int direction_basis(int m, int d, const double* K, const knot_span_bounds& bounds, double t,
                    double* buf, int* hint) {
  const int h = *hint;
  if (h >= 0 && h + d < m && K[h + d - 1] <= t && t < K[h + d])
    return bspline_basis_derivs_fixed_any(d, K, t, 1, h, buf);
  if (h < 0 || h + d >= m) *hint = -1;
  return bounded_span_basis(m, d, K, bounds, t, 1, buf, hint);
}

// The same with the degree fixed, inlined into its caller (a call of its own costs more than
// the fixed degree and derivative order save).
template <int D>
[[gnu::always_inline]] inline int direction_basis_fixed(int m, const double* K,
                                                        const knot_span_bounds& bounds,
                                                        double t, double* buf, int* hint) {
  const int h = *hint;
  if (h >= 0 && h + D < m && K[h + D - 1] <= t && t < K[h + D])
    return bspline_basis_derivs_fixed<D>(K, t, 1, h, buf);
  if (h < 0 || h + D >= m) *hint = -1;
  return bounded_span_basis(m, D, K, bounds, t, 1, buf, hint);
}

// The point (origin added) and its first derivatives from the homogeneous sums: the
// quotient rule for a weighted net, the sums themselves for a polynomial one.
template <bool Rational>
int finish_derivs(const double A[3], const double Au[3], const double Av[3], double W,
                  double Wu, double Wv, const gco::psurface* s, double result[9]) {
  if (Rational) {
    if (W == 0.0) {
      progress_error("  Zero weight sum in NURBS surface evaluation\n");
      return -1;
    }
    for (int k = 0; k < 3; ++k) {
      const double S = A[k] / W;
      result[k] = S + s->origin[k];
      result[3 + k] = (Au[k] - S * Wu) / W;
      result[6 + k] = (Av[k] - S * Wv) / W;
    }
  } else {
    for (int k = 0; k < 3; ++k) {
      result[k] = A[k] + s->origin[k];
      result[3 + k] = Au[k];
      result[6 + k] = Av[k];
    }
  }
  return 0;
}

// The homogeneous sums over the patch of degrees p, q whose first control point is (uh, vh),
// with the bases in and the sums out.
struct patch_sums_t {
  patch_sums_t(const gco::psurface* s, int p, int q, int uh, int vh, const double* Nu,
               const double* dNu, const double* Nv, const double* dNv)
      : s(s), p(p), q(q), uh(uh), vh(vh), Nu(Nu), dNu(dNu), Nv(Nv), dNv(dNv) {}
  const gco::psurface* s;
  int p, q, uh, vh;
  const double *Nu, *dNu, *Nv, *dNv;
  double A[3], Au[3], Av[3], W, Wu, Wv;
};

// The sums in the lanes of Sums; P, Q the degrees when fixed (0: the run-time p, q).
template <class Sums, int P, int Q, bool Rational>
[[gnu::always_inline]] inline void patch_sums(const patch_sums_t& t, Sums& sums) {
  const int p = P > 0 ? P : t.p, q = Q > 0 ? Q : t.q;
  for (int l = 0; l <= q; ++l) {
    const double* row = t.s->rows[t.vh + l] + 4 * t.uh;
CAD_UNROLL(4)
    for (int i = 0; i <= p; ++i) {
      const double* Pt = row + 4 * i;
      sums.add(Pt, Rational ? Pt[3] : 1.0, t.Nu[i], t.dNu[i], t.Nv[l], t.dNv[l]);
    }
  }
}

// The same four lanes wide, where the processor has 256-bit vectors, with finish_derivs in
// the lanes the sums are left in: each lane the scalar quotient, product and difference, so
// the same bits, with a third of the divisions and no trip of the sums through memory.
template <int P, int Q, bool Rational>
[[gnu::target("avx2"), gnu::noinline]] int patch_point_wide(const patch_sums_t& t,
                                                            const gco::psurface* s,
                                                            double result[9]) {
  nurbs_lanes::first_deriv_sums4<Rational> sums;
  patch_sums<nurbs_lanes::first_deriv_sums4<Rational>, P, Q, Rational>(t, sums);
  if (Rational && sums.a[3] == 0.0) {
    progress_error("  Zero weight sum in NURBS surface evaluation\n");
    return -1;
  }
  sums.finish(s->origin, result);
  return 0;
}

// The sums, four lanes wide where psurface_sums_wide, then the point and its derivatives.
template <int P, int Q, bool Rational>
int sum_and_finish(patch_sums_t& sums, const gco::psurface* s, double result[9]) {
  if (psurface_sums_wide()) return patch_point_wide<P, Q, Rational>(sums, s, result);
  nurbs_lanes::first_deriv_sums lanes;
  patch_sums<nurbs_lanes::first_deriv_sums, P, Q, Rational>(sums, lanes);
  lanes.get(sums.A, sums.Au, sums.Av, &sums.W, &sums.Wu, &sums.Wv);
  return finish_derivs<Rational>(sums.A, sums.Au, sums.Av, sums.W, sums.Wu, sums.Wv, s, result);
}

// psurface_point_derivs for degrees P and Q: the bases on the stack, the sums' bounds fixed
// and a polynomial net's weight 1.0 left out (b * 1.0 is b), the operations and their order
// those of the general loop.
template <int P, int Q, bool Rational>
int point_derivs_fixed(const double uv[2], const gco::psurface* s, double result[9],
                       int* uhint, int* vhint) {
  const psurface_eval_state& st = psurface_eval;
  double Nu[2 * (P + 1)], Nv[2 * (Q + 1)];
  if (direction_basis_fixed<P>(st.nu, st.U, st.memo_u.bounds, uv[0], Nu, uhint) != 0 ||
      direction_basis_fixed<Q>(st.nv, st.V, st.memo_v.bounds, uv[1], Nv, vhint) != 0) {
    progress_error("  No knot span for NURBS surface evaluation\n");
    return -1;
  }
  *uhint = std::clamp(*uhint, 0, s->ncols - P - 1);
  *vhint = std::clamp(*vhint, 0, s->nrows - Q - 1);
  const double* dNu = Nu + P + 1;
  const double* dNv = Nv + Q + 1;
  patch_sums_t sums(s, P, Q, *uhint, *vhint, Nu, dNu, Nv, dNv);
  return sum_and_finish<P, Q, Rational>(sums, s, result);
}

template <int P, int Q>
int point_derivs_fixed(const double uv[2], const gco::psurface* s, double result[9],
                       int* uhint, int* vhint) {
  return s->rational == 1 ? point_derivs_fixed<P, Q, true>(uv, s, result, uhint, vhint)
                          : point_derivs_fixed<P, Q, false>(uv, s, result, uhint, vhint);
}
}  // namespace

int psurface_point_derivs(const double uv[2], const gco::psurface* s, double result[9],
                          int* uhint, int* vhint) {
  psurface_eval_state& st = psurface_eval;
  if (st.surf != s || s == nullptr) {
    progress_error("  NURBS projection state not set up for this surface\n");
    return -1;
  }
  const int p = s->degree_u, q = s->degree_v;
  // The low degrees most nets have (bilinear, conic and cubic patches).
  switch (p <= 3 && q <= 3 ? p * 4 + q : 0) {
    case 1 * 4 + 1: return point_derivs_fixed<1, 1>(uv, s, result, uhint, vhint);
    case 1 * 4 + 2: return point_derivs_fixed<1, 2>(uv, s, result, uhint, vhint);
    case 1 * 4 + 3: return point_derivs_fixed<1, 3>(uv, s, result, uhint, vhint);
    case 2 * 4 + 1: return point_derivs_fixed<2, 1>(uv, s, result, uhint, vhint);
    case 2 * 4 + 2: return point_derivs_fixed<2, 2>(uv, s, result, uhint, vhint);
    case 2 * 4 + 3: return point_derivs_fixed<2, 3>(uv, s, result, uhint, vhint);
    case 3 * 4 + 1: return point_derivs_fixed<3, 1>(uv, s, result, uhint, vhint);
    case 3 * 4 + 2: return point_derivs_fixed<3, 2>(uv, s, result, uhint, vhint);
    case 3 * 4 + 3: return point_derivs_fixed<3, 3>(uv, s, result, uhint, vhint);
    default: break;
  }
  // Degree 1 one way and 11 or 12 the other: swept threads.
  if (q == 1 && (p == 11 || p == 12))
    return p == 11 ? point_derivs_fixed<11, 1>(uv, s, result, uhint, vhint)
                   : point_derivs_fixed<12, 1>(uv, s, result, uhint, vhint);
  if (p == 1 && (q == 11 || q == 12))
    return q == 11 ? point_derivs_fixed<1, 11>(uv, s, result, uhint, vhint)
                   : point_derivs_fixed<1, 12>(uv, s, result, uhint, vhint);
  double* Nu = st.ubasis.data();
  double* Nv = st.vbasis.data();
  // A knot vector without a usable span (corrupt record) has no basis: fail, don't guess.
  if (direction_basis(st.nu, p, st.U, st.memo_u.bounds, uv[0], Nu, uhint) != 0 ||
      direction_basis(st.nv, q, st.V, st.memo_v.bounds, uv[1], Nv, vhint) != 0) {
    progress_error("  No knot span for NURBS surface evaluation\n");
    return -1;
  }
  *uhint = std::clamp(*uhint, 0, s->ncols - p - 1);
  *vhint = std::clamp(*vhint, 0, s->nrows - q - 1);
  const double* dNu = Nu + p + 1;
  const double* dNv = Nv + q + 1;
  patch_sums_t sums(s, p, q, *uhint, *vhint, Nu, dNu, Nv, dNv);
  return s->rational == 1 ? sum_and_finish<0, 0, true>(sums, s, result)
                          : sum_and_finish<0, 0, false>(sums, s, result);
}

namespace {

// The span a fixed-degree evaluation takes, as direction_basis_fixed finds it, without its
// basis: [in/out] *t (taken at an end knot it lies within a hair of), *hint. Returns 0 or
// -1 as the search.
template <int D>
[[gnu::always_inline]] inline int direction_span_fixed(int m, const double* K,
                                                       const knot_span_bounds& bounds,
                                                       double* t, int* hint) {
  const int h = *hint;
  if (h >= 0 && h + D < m && K[h + D - 1] <= *t && *t < K[h + D]) return 0;
  if (h < 0 || h + D >= m) *hint = -1;
  int left;
  if (find_knot_span(m, D, K, bounds, t, *hint, &left) != 0) return -1;
  *hint = left - D + 1;
  return 0;
}

// The D + 1 basis functions of the span whose first control point is first, as polynomials
// in x - K[first + D - 1]: a[i][k] the coefficient of the k-th power in function i. The
// recurrence of the bases, its linear factors taken as polynomials. false for a span of
// no length.
template <int D>
bool basis_polynomials(const double* K, int first, double a[D + 1][D + 1]) {
  const int s = first + D - 1;
  const double k0 = K[s];
  if (!(K[s + 1] > k0)) return false;
  double N[D + 1][D + 1] = {};
  N[0][0] = 1.0;
  for (int j = 1; j <= D; ++j) {
    double next[D + 1][D + 1] = {};
    double saved[D + 1] = {};
    for (int r = 0; r < j; ++r) {
      // right: (K[s + r + 1] - k0) - x, left: (k0 - K[s + 1 - j + r]) + x, their sum the knots'
      // distance.
      const double rc = K[s + r + 1] - k0, lc = k0 - K[s + 1 - j + r];
      const double den = K[s + r + 1] - K[s + 1 - j + r];
      if (!(den > 0.0)) return false;
      double temp[D + 1];
      for (int k = 0; k <= D; ++k) temp[k] = N[r][k] / den;
      for (int k = 0; k <= D; ++k)
        next[r][k] = saved[k] + rc * temp[k] - (k > 0 ? temp[k - 1] : 0.0);
      for (int k = 0; k <= D; ++k) saved[k] = lc * temp[k] + (k > 0 ? temp[k - 1] : 0.0);
    }
    for (int k = 0; k <= D; ++k) next[j][k] = saved[k];
    for (int r = 0; r <= j; ++r)
      for (int k = 0; k <= D; ++k) N[r][k] = next[r][k];
  }
  for (int i = 0; i <= D; ++i)
    for (int k = 0; k <= D; ++k) a[i][k] = N[i][k];
  return true;
}

// A kept patch: the homogeneous sums (x, y, z, weight) as a polynomial in the two offsets,
// c[k (Q + 1) + l] the coefficient of u^k v^l.
struct span_patch {
  unsigned long long epoch = 0;
  int uh = 0, vh = 0, p = 0, q = 0;
  alignas(32) double c[16][4];
};
constexpr int kPatchSlots = 32;
span_patch patch_slots[kPatchSlots];

template <int P, int Q, bool Rational>
const span_patch* patch_of(const gco::psurface* s, const double* U, const double* V, int uh,
                           int vh) {
  const psurface_eval_state& st = psurface_eval;
  span_patch& slot = patch_slots[(unsigned)(uh * 11 + vh) % kPatchSlots];
  if (slot.epoch == st.patch_epoch && slot.uh == uh && slot.vh == vh && slot.p == P &&
      slot.q == Q)
    return &slot;
  double a[P + 1][P + 1], b[Q + 1][Q + 1];
  if (!basis_polynomials<P>(U, uh, a) || !basis_polynomials<Q>(V, vh, b)) return nullptr;
  // Along u first: R[l][k] = sum_i a[i][k] Pw(i, l), then c[k][m] = sum_l b[l][m] R[l][k].
  double R[Q + 1][P + 1][4] = {};
  for (int l = 0; l <= Q; ++l) {
    const double* row = s->rows[vh + l] + 4 * uh;
    for (int i = 0; i <= P; ++i) {
      const double* Pt = row + 4 * i;
      const double w = Rational ? Pt[3] : 1.0;
      const double hw[4] = {Pt[0] * w, Pt[1] * w, Pt[2] * w, w};
      for (int k = 0; k <= P; ++k)
        for (int c = 0; c < 4; ++c) R[l][k][c] += a[i][k] * hw[c];
    }
  }
  for (int k = 0; k <= P; ++k)
    for (int m = 0; m <= Q; ++m) {
      double* out = slot.c[k * (Q + 1) + m];
      for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int l = 0; l <= Q; ++l) sum += b[l][m] * R[l][k][c];
        out[c] = sum;
      }
    }
  slot.epoch = st.patch_epoch;
  slot.uh = uh;
  slot.vh = vh;
  slot.p = P;
  slot.q = Q;
  return &slot;
}

// The patch's sums and their derivatives at offsets (x, y) by Horner's rule, four lanes
// wide, then the point and derivatives as the four-lane sums finish them.
template <int P, int Q, bool Rational>
[[gnu::target("avx2"), gnu::noinline]] int patch_horner(const span_patch& pt, double x,
                                                        double y, const gco::psurface* s,
                                                        double result[9]) {
  typedef double v4d __attribute__((vector_size(32)));
  // Each coefficient loaded where it is used (a copy of the table first runs as a string
  // move, slower than the loads).
  const v4d xs = {x, x, x, x}, ys = {y, y, y, y};
  v4d val[Q + 1], der[Q + 1];
  for (int m = 0; m <= Q; ++m) {
    v4d v, d = {0, 0, 0, 0};
    __builtin_memcpy(&v, pt.c[P * (Q + 1) + m], sizeof v);
    for (int k = P - 1; k >= 0; --k) {
      v4d c;
      __builtin_memcpy(&c, pt.c[k * (Q + 1) + m], sizeof c);
      d = d * xs + v;
      v = v * xs + c;
    }
    val[m] = v;
    der[m] = d;
  }
  v4d A = val[Q], Au = der[Q], Av = {0, 0, 0, 0};
  for (int m = Q - 1; m >= 0; --m) {
    Av = Av * ys + A;
    A = A * ys + val[m];
    Au = Au * ys + der[m];
  }
  const v4d org = {s->origin[0], s->origin[1], s->origin[2], 0.0};
  if constexpr (Rational) {
    const double W = A[3];
    if (W == 0.0) {
      progress_error("  Zero weight sum in NURBS surface evaluation\n");
      return -1;
    }
    // One quotient, its reciprocal, for the three: the rounding is the patch's own anyway.
    const double r = 1.0 / W, Wu = Au[3], Wv = Av[3];
    const v4d rr = {r, r, r, r}, wu = {Wu, Wu, Wu, Wu}, wv = {Wv, Wv, Wv, Wv};
    const v4d S = A * rr;
    A = S + org;
    Au = (Au - S * wu) * rr;
    Av = (Av - S * wv) * rr;
  } else {
    A += org;
  }
  // Lane 3 of each is of no use: the next store overwrites it, and the last goes in parts.
  typedef double v2d __attribute__((vector_size(16)));
  __builtin_memcpy(result, &A, sizeof A);
  __builtin_memcpy(result + 3, &Au, sizeof Au);
  const v2d v01 = {Av[0], Av[1]};
  __builtin_memcpy(result + 6, &v01, sizeof v01);
  result[8] = Av[2];
  return 0;
}

template <int P, int Q, bool Rational>
int point_derivs_by_patch(const double uv[2], const gco::psurface* s, double result[9],
                          int* uhint, int* vhint) {
  const psurface_eval_state& st = psurface_eval;
  int uh = *uhint, vh = *vhint;
  double x = uv[0], y = uv[1];
  if (direction_span_fixed<P>(st.nu, st.U, st.memo_u.bounds, &x, &uh) == 0 &&
      direction_span_fixed<Q>(st.nv, st.V, st.memo_v.bounds, &y, &vh) == 0 &&
      uh == std::clamp(uh, 0, s->ncols - P - 1) && vh == std::clamp(vh, 0, s->nrows - Q - 1)) {
    if (const span_patch* pt = patch_of<P, Q, Rational>(s, st.U, st.V, uh, vh)) {
      *uhint = uh;
      *vhint = vh;
      return patch_horner<P, Q, Rational>(pt[0], x - st.U[uh + P - 1], y - st.V[vh + Q - 1], s,
                                          result);
    }
  }
  // A span the plain evaluation refuses or clamps: its own path, messages and hints.
  return point_derivs_fixed<P, Q, Rational>(uv, s, result, uhint, vhint);
}

template <int P, int Q>
int point_derivs_by_patch(const double uv[2], const gco::psurface* s, double result[9],
                          int* uhint, int* vhint) {
  return s->rational == 1 ? point_derivs_by_patch<P, Q, true>(uv, s, result, uhint, vhint)
                          : point_derivs_by_patch<P, Q, false>(uv, s, result, uhint, vhint);
}
}  // namespace

int psurface_point_derivs_by_patch(const double uv[2], const gco::psurface* s,
                                   double result[9], int* uhint, int* vhint) {
  const psurface_eval_state& st = psurface_eval;
  if (psurface_span_patches != 1 || !psurface_sums_wide() || st.surf != s || s == nullptr ||
      st.patch_epoch == 0)
    return psurface_point_derivs(uv, s, result, uhint, vhint);
  switch (s->degree_u <= 3 && s->degree_v <= 3 ? s->degree_u * 4 + s->degree_v : 0) {
    case 1 * 4 + 1: return point_derivs_by_patch<1, 1>(uv, s, result, uhint, vhint);
    case 1 * 4 + 2: return point_derivs_by_patch<1, 2>(uv, s, result, uhint, vhint);
    case 1 * 4 + 3: return point_derivs_by_patch<1, 3>(uv, s, result, uhint, vhint);
    case 2 * 4 + 1: return point_derivs_by_patch<2, 1>(uv, s, result, uhint, vhint);
    case 2 * 4 + 2: return point_derivs_by_patch<2, 2>(uv, s, result, uhint, vhint);
    case 2 * 4 + 3: return point_derivs_by_patch<2, 3>(uv, s, result, uhint, vhint);
    case 3 * 4 + 1: return point_derivs_by_patch<3, 1>(uv, s, result, uhint, vhint);
    case 3 * 4 + 2: return point_derivs_by_patch<3, 2>(uv, s, result, uhint, vhint);
    case 3 * 4 + 3: return point_derivs_by_patch<3, 3>(uv, s, result, uhint, vhint);
    default: return psurface_point_derivs(uv, s, result, uhint, vhint);
  }
}
