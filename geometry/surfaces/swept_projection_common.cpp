/*
 * Supplies the swept-surface projections with a pcurve generator's knots, the span a parameter
 * falls in, its point and tangent there, and a brake on steps that turn back. The knots are built
 * first and handed to the other helpers, which scale their tolerances by the knot range, so the
 * span search must not be given an empty vector.
 */
#include "geometry/surfaces/swept_projection_common.h"

#include <cmath>

#include "gco/records/pcurve.h"
#include "gco/uniform_knots.h"
#include "geometry/surfaces/surface_eval.h"

std::vector<double> generator_knots(const gco::generator* g) {
  if (!g || g->curve_type != GCO_PCURVE || !g->curve) return {};
  const auto* pc = static_cast<const gco::pcurve*>(g->curve);
  const int K = pc->npoints + pc->degree - 1;
  if (K < 2 || pc->degree < 1) return {};
  std::vector<double> k(K);
  if (pc->kind == 'n' && pc->knots) {
    k.assign(pc->knots, pc->knots + K);
  } else if (pc->kind == 'z') {
    // A Bezier runs over 0..1.
    for (int i = 0; i < K; ++i) k[i] = i < pc->degree ? 0.0 : 1.0;
  } else {
    util_uniform_knots(pc->degree, K, k.data());
  }
  return k;
}

int generator_span_index(const std::vector<double>& k, int degree, double u, int none) {
  const int K = (int)k.size();
  const double eps = 1e-7 * (k[K - 1] - k[0]);
  // The tolerance keeps a u lying on a knot in the lower span: degree 1 with knots 0, 1, 2 and u =
  // 1 returns 0.
  for (int j = degree; j < K; ++j)
    if (k[j] > u - eps) return j - 1;
  return none;
}

void damp_reversed_step(double* du, double* dv, double prev_du, double prev_dv) {
  const double g = *du * prev_du + *dv * prev_dv, c = prev_du * prev_du + prev_dv * prev_dv;
  if (g < 0 && c > 1e-10) {
    // A previous step (1, 0) and a new one (-2, 0) give g = -2, c = 1 and h = 0.25, so the new
    // step shrinks to half the previous one.
    const double h = g < -c ? -0.5 * c / g : (g < -0.5 * c ? 0.5 : 0.8);
    *du *= h;
    *dv *= h;
  }
}

int generator_point_tangent(const gco::generator* g, const std::vector<double>& k, double u,
                            double out[6], int* span, int none) {
  *span = -1;
  if (g->curve_type != GCO_PCURVE) return eval_generator_tangents(g, 1, &u, 0, out);
  if (k.empty()) return -1;
  const auto* pc = static_cast<const gco::pcurve*>(g->curve);
  const int K = (int)k.size();
  const double eps = 1e-7 * (k[K - 1] - k[0]);
  *span = generator_span_index(k, pc->degree, u, none);
  double at = u;
  if (std::fabs(u - k[0]) < 0.001 * eps) at = k[0];
  else if (std::fabs(u - k[K - 1]) < 0.001 * eps) at = k[K - 1];
  if (eval_generator_tangents(g, 1, &at, 0, out) != 0) return -1;
  for (int i = 0; i < 3; ++i) out[i] += (u - at) * out[3 + i];
  return 0;
}
