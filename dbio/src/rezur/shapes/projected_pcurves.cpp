/*
 * Three routines derive a new curve from the control points of existing ones: a central projection
 * onto a plane, a first derivative, and the difference of two curves. Each rejects bad input
 * first, works on points with the curve's origin added back, and creates the result with
 * create_pcurve. They return 0 on success and -1 on failure, and *out is written only on success.
 */
#include "dbio/src/rezur/shapes/projected_pcurves.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/vector_algebra.h"

namespace {

// Knots may be null only when the degree and point count call for none.
bool usable(const gco::pcurve* c) {
  return c && c->npoints > 0 && c->degree >= 0 && c->points &&
         (pcurve_knot_count(c->degree, c->npoints) == 0 || c->knots);
}

// Points are stored relative to the origin, four doubles apiece with the weight last; the weight
// is not touched here.
void absolute(const gco::pcurve* c, int i, double p[3]) {
  for (int k = 0; k < 3; ++k) p[k] = c->points[4 * i + k] + c->origin[k];
}

}  // namespace

int project_pcurve_from_point(const gco::pcurve* curve, const double Q[3], const double N[3],
                              const double C[3], gco::pcurve** out) {
  if (!usable(curve) || !Q || !N || !C || !out) return -1;
  const int n = curve->npoints;
  std::vector<double> pts(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double P[3], cp[3], qp[3];
    absolute(curve, i, P);
    for (int k = 0; k < 3; ++k) {
      cp[k] = C[k] - P[k];
      qp[k] = Q[k] - P[k];
    }
    const double den = vec_dot(N, cp);
    // Scaling by both lengths makes the parallel test independent of model units. The negated
    // comparison also rejects NaN, a zero normal and a control point lying at C.
    const double scale = std::sqrt(vec_dot(N, N) * vec_dot(cp, cp));
    // A line parallel to the plane meets it nowhere (or everywhere).
    if (!(std::fabs(den) > 1e-12 * scale) || scale == 0.0) {
      progress_error("Error: Projection line is parallel to plane\n");
      return -1;
    }
    // With N = (0,0,1), Q at z = 0, C = (0,0,10) and P = (2,0,5), den is 5 and t is -1, giving
    // (4,0,0).
    const double t = vec_dot(N, qp) / den;
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = P[k] + t * cp[k];
    // Central projection is linear in homogeneous coordinates, and den is the factor it puts on
    // the weight.
    pts[4 * i + 3] = curve->points[4 * i + 3] * den;
  }
  // Copied before the loop, which turns the first point itself into zero.
  const double origin[3] = {pts[0], pts[1], pts[2]};
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) pts[4 * i + k] -= origin[k];
  const int nk = pcurve_knot_count(curve->degree, n);
  std::vector<double> knots(curve->knots ? curve->knots : nullptr,
                            curve->knots ? curve->knots + nk : nullptr);
  if (knots.empty()) knots.push_back(0.0);
  gco::pcurve* made = create_pcurve(702, curve->degree, n, pts.data(), knots.data(), origin,
                                    curve->trim_flag, curve->extents, curve->uniform,
                                    curve->rational, curve->closed, 126, 1);
  if (!made) {
    progress_error("Error: Failure to allocate projected pcurve\n");
    return -1;
  }
  *out = made;
  return 0;
}

int pcurve_derivative_curve(const gco::pcurve* curve, gco::pcurve** out) {
  if (!usable(curve) || !out || curve->rational == 1) return -1;
  const int p = curve->degree, n = curve->npoints;
  if (p < 1 || n < 2 || !curve->knots) return -1;
  // Stored knot s[j] is the full vector's knot j + 1, so the span of point i is
  // s[i + p] - s[i].
  std::vector<double> pts(4 * static_cast<size_t>(n - 1));
  for (int i = 0; i + 1 < n; ++i) {
    const double span = curve->knots[i + p] - curve->knots[i];
    // A zero span means p + 1 equal knots, where the division has no value.
    if (!(std::fabs(span) > 0.0)) return -1;
    double a[3], b[3];
    absolute(curve, i, a);
    absolute(curve, i + 1, b);
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = p * (b[k] - a[k]) / span;
    pts[4 * i + 3] = 1.0;
  }
  const int dk = pcurve_knot_count(p - 1, n - 1);
  std::vector<double> knots(static_cast<size_t>(dk > 0 ? dk : 1), 0.0);
  // Both end knots drop out: a cubic's 0,0,0,1,1,1 becomes 0,0,1,1.
  for (int j = 0; j < dk; ++j) knots[j] = curve->knots[j + 1];
  const double origin[3] = {0, 0, 0}, range[2] = {0, 0};
  gco::pcurve* made = create_pcurve(702, p - 1, n - 1, pts.data(), knots.data(), origin, 0, range,
                                    0, 0, 0, 126, 0);
  if (!made) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  *out = made;
  return 0;
}

int subtract_pcurves(const gco::pcurve* a, const gco::pcurve* b, gco::pcurve** out) {
  if (!usable(a) || !usable(b) || !out || a->rational == 1 || b->rational == 1) return -1;
  if (a->degree != b->degree || a->npoints != b->npoints) return -1;
  const int n = a->npoints;
  const int nk = pcurve_knot_count(a->degree, n);
  if (nk > 0) {
    // Knots may differ by a constant: 2,2,3,3 matches 0,0,1,1 with shift 2. The result keeps a's
    // parameters.
    const double shift = a->knots[0] - b->knots[0];
    for (int j = 0; j < nk; ++j)
      if (std::fabs(a->knots[j] - b->knots[j] - shift) > 1e-6) return -1;
  }
  std::vector<double> pts(4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    double pa[3], pb[3];
    absolute(a, i, pa);
    absolute(b, i, pb);
    // Equal degree and matching knots give both curves the same basis functions, so subtracting
    // control points subtracts the curves.
    for (int k = 0; k < 3; ++k) pts[4 * i + k] = pa[k] - pb[k];
    pts[4 * i + 3] = 1.0;
  }
  std::vector<double> knots(a->knots ? a->knots : nullptr, a->knots ? a->knots + nk : nullptr);
  if (knots.empty()) knots.push_back(0.0);
  const double origin[3] = {0, 0, 0}, range[2] = {0, 0};
  gco::pcurve* made =
      create_pcurve(702, a->degree, n, pts.data(), knots.data(), origin, 0, range, 0, 0, 0, 126, 0);
  if (!made) {
    progress_error("Memory allocation error\n");
    return -1;
  }
  *out = made;
  return 0;
}
