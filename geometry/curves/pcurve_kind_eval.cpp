#include "geometry/curves/pcurve_kind_eval.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"

namespace {

// Keeps the default range unless the curve is trimmed.
void trimmed_range(const gco::pcurve* pc, double* start, double* end) {
  if (pc->trim_flag == 1) {
    *start = pc->extents[0];
    *end = pc->extents[1];
  }
}


}  // namespace

int eval_bezier_pcurve_points(const gco::pcurve* pc, int count, const double* params,
                              int normalised, double* out) {
  if (!pc || !pc->points || pc->degree < 0 || pc->npoints < pc->degree + 1) return -1;
  const int p = pc->degree;
  std::vector<double> h = bezier_homogeneous_points(pc);
  double start = 0.0, end = 1.0;
  bezier_param_range(pc, &start, &end);
  for (int k = 0; k < count; ++k) {
    const double t = normalised == 1 ? start + params[k] * (end - start) : params[k];
    eval_bezier_decasteljau(h.data(), 3, p, t, out + (size_t)3 * k);
  }
  return 0;
}

int eval_bspline_pcurve_points(const gco::pcurve* pc, int count, const double* params,
                               int normalised, double* out) {
  if (!pc || !pc->points || pc->degree < 1 || pc->npoints < pc->degree + 1) return -1;
  const int p = pc->degree, n = pc->npoints, m = pcurve_knot_count(p, n);
  std::vector<double> U((size_t)m), xyz((size_t)3 * n);
  util_uniform_knots(p, m, U.data());
  for (int i = 0; i < n; ++i)
    for (int c = 0; c < 3; ++c) xyz[3 * i + c] = pc->points[4 * i + c];
  double start = 0.0, end = n - p;
  trimmed_range(pc, &start, &end);
  for (int k = 0; k < count; ++k) {
    const double t = normalised == 1 ? start + params[k] * (end - start) : params[k];
    // Weights are taken as 1 whatever the rational flag says.
    if (eval_bspline_curve_derivs(xyz.data(), n, p, U.data(), 0, nullptr, 3, 0, t,
                                  out + (size_t)3 * k) != 0)
      return -1;
  }
  return 0;
}

int eval_bezier_point(const double* hpoints, int dim, int degree, double t, double* out) {
  const int h = dim + 1;
  if (degree < 1) {
    const double W = hpoints[dim];
    for (int c = 0; c < dim; ++c) {
      out[c] = std::fabs(W) > 1e-4 ? hpoints[c] / W : hpoints[c];
      out[dim + c] = 0.0;
    }
    return 0;
  }
  std::vector<double> q(hpoints, hpoints + (size_t)(degree + 1) * h);
  const bool from_start = t < 0.95;
  const int passes = from_start ? degree : degree - 1;
  for (int pass = 1; pass <= passes; ++pass)
    for (int k = 0; k <= degree - pass; ++k)
      for (int c = 0; c < h; ++c) q[k * h + c] += t * (q[(k + 1) * h + c] - q[k * h + c]);
  std::vector<double> P((size_t)h), Q((size_t)h);
  if (from_start) {
    // P the final point, Q the second point of the last-but-one level.
    std::memcpy(P.data(), q.data(), sizeof(double) * h);
    std::memcpy(Q.data(), q.data() + h, sizeof(double) * h);
  } else {
    // Q the first point of the last-but-one level; the last pass on it alone gives P.
    std::memcpy(Q.data(), q.data(), sizeof(double) * h);
    for (int c = 0; c < h; ++c) P[c] = q[c] + t * (q[h + c] - q[c]);
  }
  const double W = P[dim];
  const bool div = std::fabs(W) > 1e-4;
  for (int c = 0; c < dim; ++c) out[c] = div ? P[c] / W : P[c];
  for (int c = 0; c < dim; ++c) {
    if (div) {
      const double d = Q[c] - out[c] * Q[dim];
      out[dim + c] = from_start ? d / (W * (1.0 - t)) : -d / (W * t);
    } else {
      out[dim + c] = from_start ? (Q[c] - P[c]) / (1.0 - t) : (P[c] - Q[c]) / t;
    }
  }
  return 0;
}

std::vector<double> bezier_homogeneous_points(const gco::pcurve* pc) {
  const int p = pc->degree;
  std::vector<double> h((size_t)4 * (p + 1));
  for (int i = 0; i <= p; ++i) {
    const double* q = pc->points + 4 * i;
    const double w = pc->rational ? q[3] : 1.0;
    h[4 * i] = w * q[0];
    h[4 * i + 1] = w * q[1];
    h[4 * i + 2] = w * q[2];
    h[4 * i + 3] = w;
  }
  return h;
}

void bezier_param_range(const gco::pcurve* pc, double* start, double* end) {
  *start = 0.0;
  *end = 1.0;
  trimmed_range(pc, start, end);
}
