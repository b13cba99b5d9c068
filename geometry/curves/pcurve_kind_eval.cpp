/*
 * Evaluates points on the Bezier and B-spline pcurve kinds. Each record entry checks the record,
 * copies its control points into the layout its list evaluator expects, picks the parameter range
 * and passes both on. For Bezier curves the list evaluator builds one polynomial for the whole
 * list and falls back to single-point subdivision where that polynomial cannot serve. No state is
 * kept between calls.
 */
#include "geometry/curves/pcurve_kind_eval.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/span_poly.h"

namespace {

// Keeps the default range unless the curve is trimmed.
void trimmed_range(const gco::pcurve* pc, double* start, double* end) {
  // Only a flag of exactly 1 counts as trimmed; otherwise both outputs stay untouched, so callers
  // must set the defaults first.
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
  return eval_bezier_curve_list(h.data(), p, 0, count, params, normalised, start, end, out);
}

int eval_bezier_curve_list(const double* hpoints, int degree, int nderiv, int count,
                           const double* params, int normalised, double start, double end,
                           double* out) {
  const int p = degree;
  nderiv = nderiv > 0 ? 1 : 0;
  const int stride = 3 * (nderiv + 1);
  span_poly sp;
  // The degree limit also keeps the 2p knots written below inside the fixed array.
  if (count > 1 && p >= 1 && p <= kSpanPolyMaxDegree) {
    // The Bezier curve is the one span of a clamped 0 .. 1 knot vector.
    double U[2 * kSpanPolyMaxDegree];
    // Degree 3 gives 0 0 0 1 1 1; index p - 1 is then the last 0, where the only non-empty span
    // starts.
    for (int i = 0; i < 2 * p; ++i) U[i] = i < p ? 0.0 : 1.0;
    if (span_poly_from_net(p, 4, U, p - 1, hpoints, &sp) != 0) sp.p = -1;
  }
  for (int k = 0; k < count; ++k) {
    const double t = normalised == 1 ? start + params[k] * (end - start) : params[k];
    double* o = out + (size_t)stride * k;
    // Parameters outside 0 .. 1, or a polynomial marked unusable by p = -1, take the single-point
    // routines, so one list may mix both routes.
    if (!(sp.p >= 0 && t >= 0.0 && t <= 1.0)) {
      if (nderiv) {
        double pt[6];
        eval_bezier_point(hpoints, 3, p, t, pt);
        std::memcpy(o, pt, sizeof pt);
      } else {
        eval_bezier_decasteljau(hpoints, 3, p, t, o);
      }
      continue;
    }
    double hv[4] = {0.0, 0.0, 0.0, 0.0}, dh[4] = {0.0, 0.0, 0.0, 0.0};
    span_poly_eval<4>(sp, t, nderiv, hv, dh);
    const double W = hv[3];
    // A weight this close to zero is not divided by; the homogeneous coordinates are returned as
    // they stand.
    const bool div = std::fabs(W) > 1e-4;
    for (int c = 0; c < 3; ++c) o[c] = div ? hv[c] / W : hv[c];
    if (nderiv)
      for (int c = 0; c < 3; ++c) o[3 + c] = (div ? (dh[c] - dh[3] * o[c]) / W : dh[c]) / p;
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
  // Uniform knots span n - p unit intervals: degree 3 with 6 points runs over 0 .. 3.
  double start = 0.0, end = n - p;
  trimmed_range(pc, &start, &end);
  // Weights are taken as 1 whatever the rational flag says.
  return eval_bspline_curve_list(xyz.data(), nullptr, n, p, U.data(), 0, 0, nullptr, count,
                                 params, normalised, start, end, out);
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
  // The tangent below is divided by 1 - t on this route and by t on the other, so the switch keeps
  // the divisor away from zero at both ends.
  const bool from_start = t < 0.95;
  const int passes = from_start ? degree : degree - 1;
  // Works in place: k must ascend, because each point needs its right neighbour still from the
  // previous level.
  for (int pass = 1; pass <= passes; ++pass)
    for (int k = 0; k <= degree - pass; ++k)
      for (int c = 0; c < h; ++c) q[k * h + c] += t * (q[(k + 1) * h + c] - q[k * h + c]);
  std::vector<double> P((size_t)h), Q((size_t)h);
  if (from_start) {
    // P the final point, Q the second point of the last-but-one level.
    std::memcpy(P.data(), q.data(), sizeof(double) * h);
    // The last pass changes only the first point, so the second still belongs to the level before.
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
      // Quotient rule with the terms in P cancelled, since P[c] equals out[c] * W. Degree 1 from 0
      // to 2 with unit weights at t = 0.5: P = 1, Q = 2, d = 1, and 1 / 0.5 gives 2.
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
