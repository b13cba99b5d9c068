#include "brep/faces/uv_conditioning.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "brep/faces/uv_lines_fit.h"

namespace {

// The snapping below runs on tolerances that are either exact (one value each) or known
// only between two bounds; every comparison then goes through decide(), which marks the run
// undecided when a bound cannot tell. With exact tolerances (Exact: lo and hi the same
// value) nothing is ever undecided and each comparison is the plain one, made once.
struct range {
  double lo, hi;
};

struct tols {
  range tu, tv;
};

template <bool Exact>
struct snap_state {
  bool undecided = false;
  bool moved = false;  // a snap changed a bit of uv
  void put(double& x, double to) {
    if (std::memcmp(&x, &to, sizeof x) != 0) moved = true;
    x = to;
  }
  bool decide(bool is_true, bool is_false) {
    if (!is_true && !is_false) undecided = true;
    return is_true;
  }
  // x < t
  bool less(double x, range t) {
    if constexpr (Exact) return x < t.lo;
    return decide(x < t.lo, !(x < t.hi));
  }
  // x > 10 t
  bool above_ten(double x, range t) {
    if constexpr (Exact) return x > 10.0 * t.hi;
    return decide(x > 10.0 * t.hi, !(x > 10.0 * t.lo));
  }
  // gv <= gu
  bool steps_less(const range& gu, const range& gv) {
    if constexpr (Exact) return gv.hi <= gu.lo;
    return decide(gv.hi <= gu.lo, !(gv.lo <= gu.hi));
  }
  // d / t as a range: of d / hi and d / lo when t is positive, else 0 for no step and
  // HUGE_VAL for one where t has no width (undecided when t only may be positive).
  range step(double d, range t) {
    if constexpr (Exact) {
      if (t.lo > 0.0) {
        const double q = d / t.lo;
        return {q, q};
      }
    } else {
      if (t.lo > 0.0) return {d / t.hi, d / t.lo};
    }
    if (!(t.hi > 0.0)) {
      const double g = d > 0.0 ? HUGE_VAL : 0.0;
      return {g, g};
    }
    undecided = true;
    return {0.0, 0.0};
  }
};

// param_tolerance_from_deriv's arithmetic in line: it is asked twice for every sample.
double tol_from_deriv(double tol, const double* deriv, double min_len, double fallback) {
  const double len = std::sqrt(vec_dot_inline(deriv, deriv));
  if (min_len > len || !(len > 0.0)) return fallback;
  return tol / len;
}

// The exact tolerances of each sample from its partials; what depends on the box alone is
// taken once for the run.
struct sample_tols {
  const double* surface;
  double d, ru, rv, min_u, min_v;
  sample_tols(const double* s, double tol, const double* box)
      : surface(s), d(tol), ru(box[2] - box[0]), rv(box[3] - box[1]),
        min_u(ru > 0.0 ? tol / ru : 0.0), min_v(rv > 0.0 ? tol / rv : 0.0) {}
  tols operator()(int i) const {
    const double* Su = surface + 9 * (size_t)i + 3;
    const double* Sv = surface + 9 * (size_t)i + 6;
    const double tu = ru > 0.0 ? tol_from_deriv(d, Su, min_u, ru) : 0.0;
    const double tv = rv > 0.0 ? tol_from_deriv(d, Sv, min_v, rv) : 0.0;
    return {{tu, tu}, {tv, tv}};
  }
};

// Steps of the interval a -> b in units of the tolerances, as ranges.
template <class State>
void steps(const double* uv, int a, int b, const tols& t, State& st, range* gu, range* gv) {
  const double du = std::fabs(uv[2 * b] - uv[2 * a]), dv = std::fabs(uv[2 * b + 1] - uv[2 * a + 1]);
  *gu = st.step(du, t.tu);
  *gv = st.step(dv, t.tv);
}

// Snaps coordinate c of sample i to the low or high edge within tol (low first).
template <class State>
bool snap_one(double* uv, int i, int c, double lo, double hi, range tol, State& st) {
  double& x = uv[2 * i + c];
  if (st.less(std::fabs(x - lo), tol)) {
    st.put(x, lo);
    return true;
  }
  if (st.less(std::fabs(x - hi), tol)) {
    st.put(x, hi);
    return true;
  }
  return false;
}

// Snaps sample `lead` and then, on the same edge, sample `follow`.
template <class State>
void snap_pair(double* uv, int lead, int follow, int c, double lo, double hi, range tol,
               State& st) {
  double& x = uv[2 * lead + c];
  double& y = uv[2 * follow + c];
  if (st.less(std::fabs(x - lo), tol)) {
    st.put(x, lo);
    if (st.less(std::fabs(y - lo), tol)) st.put(y, lo);
  } else if (st.less(std::fabs(x - hi), tol)) {
    st.put(x, hi);
    if (st.less(std::fabs(y - hi), tol)) st.put(y, hi);
  }
}

// Derivative at sample j of the parabola through samples j - 1, j, j + 1, coordinate c.
double parabola_slope(const double* uv, const double* t, int j, int c) {
  const double h0 = t[j] - t[j - 1], h1 = t[j + 1] - t[j];
  if (h0 == 0.0 || h1 == 0.0 || h0 + h1 == 0.0) return 0.0;
  const double d0 = (uv[2 * j + c] - uv[2 * (j - 1) + c]) / h0;
  const double d1 = (uv[2 * (j + 1) + c] - uv[2 * j + c]) / h1;
  return (d0 * h1 + d1 * h0) / (h0 + h1);
}

// Clears the derivative component of a sample that runs along a box edge together with its
// neighbour k. both: clear the neighbour too.
void straighten_on_edge(const double* uv, double* derivs, int i, int k, bool both,
                        const double* box) {
  const double ui = uv[2 * i], vi = uv[2 * i + 1], uk = uv[2 * k], vk = uv[2 * k + 1];
  for (int side = 0; side < 2; ++side) {
    const double ue = side == 0 ? box[0] : box[2];
    const double ve = side == 0 ? box[1] : box[3];
    if (std::fabs(ui - ue) < 1e-5 && std::fabs(uk - ue) < 1e-5 && std::fabs(vi - vk) > 0.001) {
      derivs[2 * i] = 0.0;
      if (both) derivs[2 * k] = 0.0;
      return;
    }
    if (std::fabs(vi - ve) < 1e-5 && std::fabs(vk - ve) < 1e-5 && std::fabs(ui - uk) > 0.001) {
      derivs[2 * i + 1] = 0.0;
      if (both) derivs[2 * k + 1] = 0.0;
      return;
    }
  }
}

// The snapping with the tolerances of sample i from tols_of(i) (Exact: each range one
// value); false when undecided (uv then partly changed). *moved (may be null): whether a
// bit of uv changed.
template <bool Exact, typename F>
bool snap_samples(double* uv, int N, const double* box, F tols_of, bool* moved = nullptr) {
  if (N < 3) return true;
  snap_state<Exact> st;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  // First samples, with the second sample's tolerances.
  tols t = tols_of(1);
  range gu{0.0, 0.0}, gv{0.0, 0.0};
  steps(uv, 0, 1, t, st, &gu, &gv);
  if (st.steps_less(gu, gv)) {
    snap_pair(uv, 1, 0, 1, vmin, vmax, t.tv, st);
    if (st.above_ten(std::fabs(uv[2] - uv[0]), t.tu)) snap_one(uv, 0, 0, umin, umax, t.tu, st);
  } else {
    snap_pair(uv, 1, 0, 0, umin, umax, t.tu, st);
    if (st.above_ten(std::fabs(uv[3] - uv[1]), t.tv)) snap_one(uv, 0, 1, vmin, vmax, t.tv, st);
  }
  // Interior samples: the choice comes from the interval before each one.
  bool snapped_v = true;
  for (int i = 1; i <= N - 2 && !st.undecided; ++i) {
    // Snapping moves uv only, so the previous sample's tolerances are still those in t.
    if (i > 1) {
      const tols prev = t;
      t = tols_of(i);
      steps(uv, i - 1, i, prev, st, &gu, &gv);
    }
    snapped_v = st.steps_less(gu, gv);
    if (snapped_v)
      snap_one(uv, i, 1, vmin, vmax, t.tv, st);
    else
      snap_one(uv, i, 0, umin, umax, t.tu, st);
  }
  if (st.undecided) return false;
  // Last sample, with the tolerances and the choice of the last interior sample.
  const int L = N - 1, P = N - 2;
  const int c = snapped_v ? 1 : 0;
  const double lo = c == 1 ? vmin : umin, hi = c == 1 ? vmax : umax;
  const range tc = c == 1 ? t.tv : t.tu;
  if (st.less(std::fabs(uv[2 * L + c] - lo), tc) && st.less(std::fabs(uv[2 * P + c] - lo), tc))
    st.put(uv[2 * L + c], lo);
  else if (st.less(std::fabs(uv[2 * L + c] - hi), tc) &&
           st.less(std::fabs(uv[2 * P + c] - hi), tc))
    st.put(uv[2 * L + c], hi);
  const int o = 1 - c;
  const range to = o == 1 ? t.tv : t.tu;
  if (st.above_ten(std::fabs(uv[2 * L + o] - uv[2 * P + o]), to))
    snap_one(uv, L, o, o == 1 ? vmin : umin, o == 1 ? vmax : umax, to, st);
  if (moved) *moved = st.moved;
  return !st.undecided;
}

}  // namespace

int snap_uv_to_box_edges(double* uv, const double* surface, int N, double tol,
                         const double* box) {
  snap_uv_to_box_edges_moved(uv, surface, N, tol, box);
  return 0;
}

int snap_uv_to_box_edges_moved(double* uv, const double* surface, int N, double tol,
                               const double* box) {
  if (N < 3 || !uv || !surface) return 0;
  bool moved = false;
  snap_samples<true>(uv, N, box, sample_tols(surface, tol, box), &moved);
  return moved ? 1 : 0;
}

int snap_uv_to_box_edges_bounded(double* uv, int N, double tol, const double* box,
                                 const snap_length_bounds& lengths) {
  if (N < 3) return 0;
  if (!uv || !lengths.bounds) return 1;
  const double ru = box[2] - box[0], rv = box[3] - box[1];
  // As param_tolerance_from_deriv over every length between the bounds: tol / length, or
  // the range when the length is below tol / range; a range of no width gives 0.
  auto between = [tol](double range_len, double lo, double hi) -> range {
    if (!(range_len > 0.0)) return {0.0, 0.0};
    const double min_len = tol / range_len;
    if (lo >= min_len * (1.0 + 1e-9) && lo > 0.0) return {tol / hi, tol / lo};
    if (hi < min_len * (1.0 - 1e-9)) return {range_len, range_len};
    return {0.0, HUGE_VAL};  // either: undecided at the first comparison
  };
  constexpr int kLocal = 32;
  double local[2 * kLocal];
  std::vector<double> heap;
  double* work = local;
  if (N > kLocal) {
    heap.resize(2 * (size_t)N);
    work = heap.data();
  }
  std::copy(uv, uv + 2 * (size_t)N, work);
  const bool decided = snap_samples<false>(work, N, box, [&](int i) {
    double b[4];
    lengths.bounds(lengths.ctx, uv + 2 * (size_t)i, b);
    return tols{between(ru, b[0], b[1]), between(rv, b[2], b[3])};
  });
  if (!decided) return 1;
  std::copy(work, work + 2 * (size_t)N, uv);
  return 0;
}

int compute_uv_tangents(const double* curve, const double* surface, const double* uv,
                        const double* params, int N, int ucode, int vcode, const double* box,
                        double* derivs) {
  if (N < 2 || !curve || !surface || !uv || !params || !derivs) return -1;
  const double eps = 1e-7;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  for (int i = 0; i < N; ++i) {
    const bool first = i == 0, last = i == N - 1;
    const double* C1 = curve + 6 * (size_t)i + 3;
    const double* Su = surface + 9 * (size_t)i + 3;
    const double* Sv = surface + 9 * (size_t)i + 6;
    const double lu = std::sqrt(vec_dot_inline(Su, Su)), lv = std::sqrt(vec_dot_inline(Sv, Sv)),
                 lc = std::sqrt(vec_dot_inline(C1, C1));
    const double ui = uv[2 * i], vi = uv[2 * i + 1];
    double* d = derivs + 2 * (size_t)i;
    if (lu < eps && lv < eps) return -1;
    if (lu < eps) {  // on a collapsed v side
      if (!first && !last) return -1;
      if (std::fabs(vi - vmin) < eps && (vcode & 1)) {
        d[0] = 0.0;
        d[1] = last ? -lc / lv : lc / lv;
      } else if (std::fabs(vi - vmax) < eps && (vcode & 2)) {
        d[0] = 0.0;
        d[1] = first ? -lc / lv : lc / lv;
      } else {
        return -1;
      }
      continue;
    }
    if (lv < eps) {  // on a collapsed u side
      if (!first && !last) return -1;
      double du = lc / lu;
      if (std::fabs(ui - umin) < eps && (ucode & 1)) {
        if (last) du = -du;
      } else if (std::fabs(ui - umax) < eps && (ucode & 2)) {
        if (first) du = -du;
      } else if (first) {
        if (uv[0] > uv[2]) du = -du;
      } else if (uv[2 * (N - 2)] > uv[2 * (N - 1)]) {
        du = -du;
      }
      d[0] = du;
      d[1] = 0.0;
      continue;
    }
    double su[3], sv[3], n[3], w[3];
    for (int k = 0; k < 3; ++k) {
      su[k] = Su[k] / lu;
      sv[k] = Sv[k] / lv;
    }
    vec_cross_inline(su, sv, n);
    const double wsv = vec_unit_cross_inline(n, su, w, eps) == 0 ? vec_dot_inline(w, sv) : 0.0;
    if (wsv == 0.0) {  // parallel partials
      if (first) {
        if (boundary_uv_tangent(C1, su, sv, uv, uv + 2, lu, lv, box, d) < 0) return -1;
      } else if (last) {
        if (boundary_uv_tangent(C1, su, sv, uv + 2 * i, uv + 2 * (i - 1), lu, lv, box, d) < 0)
          return -1;
      } else {
        return -1;
      }
      continue;
    }
    const double b = vec_dot_inline(w, C1) / wsv;
    const double cosuv = vec_dot_inline(su, sv);
    const double a = vec_dot_inline(su, C1) - b * cosuv;
    if (std::fabs(cosuv) > 0.95 || lu > 100.0 * lv || lv > 100.0 * lu) {
      // Badly conditioned partials: differences of the uv samples instead.
      for (int c = 0; c < 2; ++c) {
        if (N == 2) {
          const double h = params[1] - params[0];
          d[c] = h != 0.0 ? (uv[2 + c] - uv[c]) / h : 0.0;
        } else {
          const int j = first ? 1 : (last ? N - 2 : i);
          d[c] = parabola_slope(uv, params, j, c);
        }
      }
      continue;
    }
    d[0] = a / lu;
    d[1] = b / lv;
    // A curve running along a box edge keeps a zero derivative across it.
    if (first)
      straighten_on_edge(uv, derivs, 0, 1, false, box);
    else
      straighten_on_edge(uv, derivs, i, i - 1, true, box);
  }
  return 0;
}

int fix_uv_pole_ends(double* uv, double* derivs, int N, double x, int ucode, int vcode,
                     const double* box) {
  if (N < 2 || !uv || !derivs) return 0;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];
  for (int end = 0; end < 2; ++end) {
    const int e = end == 0 ? 0 : N - 1;
    const int s = end == 0 ? 1 : -1;
    const double u = uv[2 * e], v = uv[2 * e + 1];
    const bool on_u = ((ucode & 1) && std::fabs(u - umin) < x) || ((ucode & 2) && std::fabs(u - umax) < x);
    const bool on_v = ((vcode & 1) && std::fabs(v - vmin) < x) || ((vcode & 2) && std::fabs(v - vmax) < x);
    int moving, free_c, free_arg;  // leaving coordinate, free coordinate
    if (on_v) {
      moving = 1;
      free_c = 0;
      free_arg = 2;
    } else if (on_u) {
      moving = 0;
      free_c = 1;
      free_arg = 1;
    } else {
      continue;
    }
    const int next = e + s;
    if (std::fabs(uv[2 * e + moving] - uv[2 * next + moving]) <= x) continue;
    if (align_pole_end_params(uv, derivs, N, free_arg, end) == 0) continue;
    if (N < 4) continue;  // too few samples to extrapolate from
    const int k1 = e + s, k2 = e + 2 * s, k3 = e + 3 * s;
    derivs[2 * e + free_c] = 2.0 * derivs[2 * k1 + free_c] - derivs[2 * k2 + free_c];
    const double V1 = uv[2 * k1 + free_c], V2 = uv[2 * k2 + free_c], V3 = uv[2 * k3 + free_c];
    double val = 3.0 * V1 - 3.0 * V2 + V3;
    const double lo = free_c == 1 ? vmin : umin, hi = free_c == 1 ? vmax : umax;
    if (val < lo && V1 > lo)
      val = lo;
    else if (val > hi && V1 < hi)
      val = hi;
    uv[2 * e + free_c] = val;
  }
  return 0;
}
