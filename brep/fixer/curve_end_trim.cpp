#include "brep/fixer/curve_end_trim.h"

#include <cmath>
#include <vector>

#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

}  // namespace

int set_string_end_points(gco::string* s, const double ends[6], const double /*dir*/[3]) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 ||
      !s->sections[0].points)
    return -1;
  for (int i = 0; i < 6; ++i) s->sections[0].points[i] = ends[i];
  return 0;
}

int trim_pcurve_to_points(gco::pcurve* pc, const double ends[6], const double dir[3]) {
  if (!pc || !ends || !dir) return -1;
  double foot[3], a = 0.0, b = 0.0, dist = 0.0;
  if (project_point_to_pcurve(pc, ends, foot, &a, &dist) != 0) return -1;
  double td[6];
  if (eval_pcurve_tangents(pc, 1, &a, 0, td) != 0) return -1;
  const double s = vec_dot(td + 3, dir);
  if (project_point_to_pcurve(pc, ends + 3, foot, &b, &dist) != 0) return -1;
  if (a > b) {
    // The points run backwards along a curve that already has the wanted direction.
    if (s > 0.0) return -1;
    pc->extents[0] = b;
    pc->extents[1] = a;
  } else {
    pc->extents[0] = a;
    pc->extents[1] = b;
  }
  if (s < 0.0) reverse_pcurve_with_cache(&pc);
  return 0;
}

int trim_conic_to_points(gco::conic* c, const double ends[6], const double dir[3]) {
  if (!c || !ends || !dir) return -1;
  double foot[3], t1 = 0.0, t2 = 0.0, dist = 0.0;
  if (conic_point_inversion(c, ends, foot, &t1, &dist) != 0) return -1;
  double td[6];
  if (eval_conic_tangents(c, 1, &t1, 0, td) != 0) return -1;
  const double s = vec_dot(td + 3, dir);
  if (conic_point_inversion(c, ends + 3, foot, &t2, &dist) != 0) return -1;
  if (s < 0.0) {
    // The reversed conic meets the same points at the negated angles.
    reverse_conic(&c);
    t1 = -t1;
    t2 = -t2;
  }
  if (t1 > t2) t2 += kTwoPi;
  c->start_angle = t1;
  c->end_angle = t2;
  return 0;
}

int refine_curve_to_knots(int p, int n, double* points, double* knots, const double* target) {
  if (p < 1 || n <= p || !points || !knots || !target) return 0;
  const int ntarget = n + p - 1;
  const double f = 1e-7 * (target[ntarget - 1] - target[0]);
  int npts = p + 1;                 // one Bezier segment to start with
  std::vector<double> full;         // the current full knot vector
  full.reserve(static_cast<size_t>(n + p + 1));
  for (int idx = p; idx <= n - 2;) {
    const double u = target[idx];
    int m = 1;
    while (idx + m <= n - 2 && std::fabs(target[idx + m] - u) < f) ++m;
    for (int copy = 0; copy < m; ++copy) {
      const int nstored = npts + p - 1;
      full.assign(1, knots[0]);
      full.insert(full.end(), knots, knots + nstored);
      full.push_back(knots[nstored - 1]);
      // Span k: full[k] <= u < full[k + 1], among the control point spans.
      int k = p;
      while (k < npts - 1 && full[k + 1] <= u) ++k;
      for (int i = npts; i > k; --i)
        for (int c = 0; c < 4; ++c) points[4 * i + c] = points[4 * (i - 1) + c];
      for (int i = k; i >= k - p + 1; --i) {
        const double span = full[i + p] - full[i];
        if (span < f) continue;  // too short an interval: the point stays
        const double alpha = (u - full[i]) / span;
        for (int c = 0; c < 4; ++c)
          points[4 * i + c] = alpha * points[4 * i + c] + (1.0 - alpha) * points[4 * (i - 1) + c];
      }
      // u takes its place in the stored knots (full index k + 1 is stored index k).
      for (int j = nstored; j > k; --j) knots[j] = knots[j - 1];
      knots[k] = u;
      ++npts;
    }
    idx += m;
  }
  return 0;
}
