/*
 * Computes surface points as sums of control points weighted by the product of a u basis and a v
 * basis. eval_psurface_points picks one of two builds of the same template: four-lane vectors for
 * AVX2, or plain scalars. Both check the net, take the stored knots or make uniform ones, then
 * work through the pairs in order. The basis walkers and the last evaluated parameters carry over
 * from pair to pair, so neighbouring pairs that share a u or a v reuse that direction's basis.
 */
#include "geometry/surfaces/psurface_eval.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "geometry/curves/unroll.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/nurbs_eval_state.h"

namespace {

// Each direction's basis lives in room for 50 values.
constexpr int kMaxDegree = 49;

// The degree limit protects the fixed arrays Nu and Nv, and the size tests ensure that each
// direction has the degree + 1 points one span needs.
bool net_usable(const gco::psurface* s) {
  return s->rows && s->rows[0] && s->degree_u >= 1 && s->degree_v >= 1 &&
         s->degree_u <= kMaxDegree && s->degree_v <= kMaxDegree &&
         s->ncols >= s->degree_u + 1 && s->nrows >= s->degree_v + 1;
}

}  // namespace

void wrap_periodic_param(double t, double lo, double hi, double* result) {
  const double range = hi - lo;
  // A tiny or negative range has to leave here, because stepping by it would crawl or move t the
  // wrong way.
  if (range < 1e-4) {
    *result = (lo + hi) / 2.0;
    return;
  }
  // With lo = 0 and hi = 4, t = 9.5 goes to 5.5 and then 1.5, and t = -1 goes to 3. A t equal to
  // hi stays at hi and is not moved to lo.
  if (t < lo) {
    for (int i = 0; i < 100000 && t < lo; ++i) t += range;
  } else if (t > hi) {
    for (int i = 0; i < 100000 && t > hi; ++i) t -= range;
  }
  *result = t;
}

namespace {

// eval_psurface_points; Wide: the sums of a point in four lanes (x, y, z, weight), each lane
// the two-lane loop's products and additions in its order (every lane of a product of splats
// is the scalar product), for code built for 256-bit vectors.
template <bool Wide>
[[gnu::always_inline]] inline int eval_points(const gco::psurface* surf, int count,
                                              const double* uv, double* out) {
  if (!surf || (surf->kind != 'n' && surf->kind != 's' && surf->kind != 'z')) {
    progress_error("  Unsupported surface\n");
    return -1;
  }
  if (!net_usable(surf) || (surf->kind == 'n' && (!surf->uknots || !surf->vknots))) {
    progress_error("  Unsupported surface\n");
    progress_error("  Surface net of %d x %d points, degrees %d and %d, cannot be evaluated\n",
                   (int)surf->ncols, (int)surf->nrows, (int)surf->degree_u,
                   (int)surf->degree_v);
    return -1;
  }
  const int pu = surf->degree_u, pv = surf->degree_v;
  // Stored knot vectors hold points + degree - 1 values, two fewer than the textbook count: 4
  // points of degree 3 have 6 knots.
  const int nu = surf->ncols + pu - 1, nv = surf->nrows + pv - 1;
  std::vector<double> gen_u, gen_v;
  const double* U = surf->uknots;
  const double* V = surf->vknots;
  if (surf->kind != 'n') {
    gen_u.resize((size_t)nu);
    gen_v.resize((size_t)nv);
    util_uniform_knots(pu, nu, gen_u.data());
    util_uniform_knots(pv, nv, gen_v.data());
    U = gen_u.data();
    V = gen_v.data();
  }
  const double utol = 1e-9 * (U[nu - 1] - U[0]);
  const double vtol = 1e-9 * (V[nv - 1] - V[0]);
  double Nu[kMaxDegree + 1], Nv[kMaxDegree + 1];
  int fu = 0, fv = 0;
  double last_u = 0.0, last_v = 0.0;
  bspline_basis_walker walk_u(nu, pu, U), walk_v(nv, pv, V);
  const bool rational = surf->rational != 0;
  for (int k = 0; k < count; ++k) {
    double u = uv[2 * k], v = uv[2 * k + 1];
    if (surf->uclosed == 1) wrap_periodic_param(u, U[0], U[nu - 1], &u);
    if (surf->vclosed == 1) wrap_periodic_param(v, V[0], V[nv - 1], &v);
    // last_u changes only when the basis is evaluated again, so a run of tiny steps is measured
    // from where the basis was made and cannot drift away from it unnoticed.
    if (k == 0 || std::fabs(u - last_u) > utol) {
      if (walk_u.eval(u, 0, Nu, &fu) != 0) {
        progress_error("  Failure to evaluate u basis values for u = %f, v = %f on nsurface\n", u,
                       v);
        progress_error("  u limits for surface are %f, %f\n", U[0], U[nu - 1]);
        return -1;
      }
      last_u = u;
    }
    if (k == 0 || std::fabs(v - last_v) > vtol) {
      if (walk_v.eval(v, 0, Nv, &fv) != 0) {
        progress_error("  Failure to evaluate v basis values for v = %f, u= %f on nsurface\n", v,
                       u);
        progress_error("  v limits for surface are %f, %f\n", V[0], V[nv - 1]);
        return -1;
      }
      last_v = v;
    }
    double x = 0.0, y = 0.0, z = 0.0, w = 0.0;
    if constexpr (Wide) {
      typedef double v4d __attribute__((vector_size(32)));
      v4d acc = {0, 0, 0, 0};
      for (int kv = 0; kv <= pv; ++kv) {
        // fu and fv are the first points that act on the span; a point takes four doubles, x, y, z
        // and weight.
        const double* row = surf->rows[fv + kv] + 4 * fu;
        const double M = Nv[kv];
        const v4d m = {M, M, M, M};
CAD_UNROLL(4)
        for (int ju = 0; ju <= pu; ++ju) {
          const double* P = row + 4 * ju;
          const double N = Nu[ju];
          const v4d n = {N, N, N, N};
          v4d b = n * m, p;
          __builtin_memcpy(&p, P, sizeof p);
          // Coordinates are stored without their weight, so the weight goes into the factor b.
          // Setting the fourth lane of p to 1 makes that lane add up the weights alone.
          if (rational) {
            const double wt = P[3];
            const v4d ww = {wt, wt, wt, wt};
            b *= ww;
            p[3] = 1.0;
          }
          acc += b * p;
        }
      }
      if (rational) {
        w = acc[3];
        // The negated comparison also turns away a NaN sum, which a plain "less than" test would
        // let through.
        if (!(std::fabs(w) > 1e-300)) {
          progress_error("  Zero weight sum at u = %f, v = %f on nsurface\n", u, v);
          return -1;
        }
        // The three quotients in one (each lane the scalar quotient).
        acc /= v4d{w, w, w, w};
      }
      x = acc[0], y = acc[1], z = acc[2];
    } else {
      for (int kv = 0; kv <= pv; ++kv) {
        const double* row = surf->rows[fv + kv] + 4 * fu;
        for (int ju = 0; ju <= pu; ++ju) {
          const double* P = row + 4 * ju;
          double b = Nu[ju] * Nv[kv];
          if (rational) {
            b *= P[3];
            w += b;
          }
          x += b * P[0];
          y += b * P[1];
          z += b * P[2];
        }
      }
    }
    // The wide build has already divided inside its own block, so only the scalar build divides
    // here.
    if (!Wide && rational) {
      if (!(std::fabs(w) > 1e-300)) {
        progress_error("  Zero weight sum at u = %f, v = %f on nsurface\n", u, v);
        return -1;
      }
      x /= w;
      y /= w;
      z /= w;
    }
    // The origin is added after the division, so the weights do not scale it.
    out[3 * k] = x + surf->origin[0];
    out[3 * k + 1] = y + surf->origin[1];
    out[3 * k + 2] = z + surf->origin[2];
  }
  return 0;
}

// The target attribute applies to this function alone, and noinline keeps its AVX2 instructions
// out of the caller, which has to run on processors without them. The template is forced inline
// here so that it is built for that target.
[[gnu::target("avx2"), gnu::noinline]] int eval_points_wide(const gco::psurface* surf,
                                                           int count, const double* uv,
                                                           double* out) {
  return eval_points<true>(surf, count, uv, out);
}

}  // namespace

int eval_psurface_points(const gco::psurface* surf, int count, const double* uv, double* out) {
  if (psurface_sums_wide()) return eval_points_wide(surf, count, uv, out);
  return eval_points<false>(surf, count, uv, out);
}
