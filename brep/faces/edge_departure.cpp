/*
 * Finds where curve 1, followed from one of its ends, leaves curve 2 by more than a tolerance, or
 * where two end tangents meet close to both curves. Candidate points are judged by projecting them
 * onto the curve behind a box tree. The routines share one scale of codes: 0 no crossing, 1 the
 * near end is already off, 2 a parameter pair was found, 3 no departure. A positive end means
 * starting from the first segment, any other value from the last one backwards.
 */
#include "brep/faces/edge_departure.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/curve_projection.h"
#include "geometry/curves/planes_lines.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

int project(const curve_box_tree* t, const double* p, double tol, double* param, double* d) {
  double foot[3];
  return project_point_curve_data(t->curve, t->type, p, tol, foot, param, d) == 0 ? 0 : -1;
}

bool within(double x, const double r[2], double margin) {
  const double lo = std::min(r[0], r[1]) - margin, hi = std::max(r[0], r[1]) + margin;
  return x >= lo && x <= hi;
}

bool usable(const curve_box_tree* t) { return t && t->curve && t->count > 0 && t->segments; }

}  // namespace

int end_tangents_crossing(const double P1[3], const double D1[3], const double P2[3],
                          const double D2[3], double tol, const curve_box_tree* tree1,
                          const curve_box_tree* tree2, double* t1, double* t2, int* code) {
  *code = 0;
  double s, t, X[3];
  // Positive s and t mean that the crossing lies ahead along both tangents.
  if (intersect_lines_3d(P1, D1, P2, D2, &s, &t, X) != 1 || s <= 0.0 || t <= 0.0) return 0;
  // q is the square of half the tolerance; a crossing that close to both end points is left out.
  // For tol = 0.01 that is 0.005 from each.
  const double q = 0.25 * tol * tol;
  if (q > s * s * dot3(D1, D1) && q > t * t * dot3(D2, D2)) return 0;
  // The trees matter only once a crossing exists, so unusable ones give -1 here but not for
  // tangents that do not meet.
  if (!usable(tree1) || !usable(tree2)) return -1;
  double u1, d1, u2, d2;
  if (project(tree1, X, 1e-4, &u1, &d1) != 0 || project(tree2, X, 1e-4, &u2, &d2) != 0)
    return -1;
  const double r1[2] = {tree1->segments[0].t0, tree1->segments[tree1->count - 1].t1};
  const double r2[2] = {tree2->segments[0].t0, tree2->segments[tree2->count - 1].t1};
  if (u1 > r1[0] && u1 < r1[1] && u2 > r2[0] && u2 < r2[1] && d1 < tol && d2 < tol) {
    *t1 = u1;
    *t2 = u2;
    *code = 2;
  }
  return 0;
}

int string_end_departure(const curve_box_tree* tree1, const curve_box_tree* tree2, int end,
                         double tol, const double range2[2], double* t1, double* t2, int* code) {
  if (!usable(tree1) || !usable(tree2) || tree1->type != 3 || tree2->type != 3) return -1;
  const curve_box_segment& seg = end > 0 ? tree1->segments[0] : tree1->segments[tree1->count - 1];
  const double* near_pt = end > 0 ? seg.start : seg.end;
  const double* far_pt = end > 0 ? seg.end : seg.start;
  const double near_t = end > 0 ? seg.t0 : seg.t1, far_t = end > 0 ? seg.t1 : seg.t0;
  double t, d;
  if (project(tree2, far_pt, 1e-5 * tol, &t, &d) != 0) return -1;
  if (!within(t, range2, 0.001 * std::fabs(range2[1] - range2[0]))) return -1;
  if (!(d > 1e-12)) {
    // The far end lies on curve 2: the segment does not leave it.
    *code = 3;
    return 0;
  }
  // The segment is straight and its near end is taken to lie on curve 2, so the distance grows
  // about in proportion: with d = 0.5 and tol = 0.01, f = 0.0202 gives a point about 0.0101 off,
  // just past the tolerance.
  const double f = 1.01 * tol / d;
  const double u = near_t + f * (far_t - near_t);
  const double X[3] = {near_pt[0] + f * (far_pt[0] - near_pt[0]),
                       near_pt[1] + f * (far_pt[1] - near_pt[1]),
                       near_pt[2] + f * (far_pt[2] - near_pt[2])};
  double v, dv;
  if (project(tree2, X, 1e-5 * tol, &v, &dv) != 0) return -1;
  *t1 = u;
  *t2 = v;
  *code = 2;
  return 0;
}

int curve_end_departure(const curve_box_tree* tree1, const curve_box_tree* tree2, int end,
                        double tol, const double range2[2], double* t1, double* t2, int* code) {
  if (!usable(tree1) || !usable(tree2)) return -1;
  const int n = tree1->count;
  const curve_box_segment& first = tree1->segments[0];
  const curve_box_segment& last = tree1->segments[n - 1];
  const double* near_pt = end > 0 ? first.start : last.end;
  const double* far_pt = end > 0 ? last.end : first.start;
  const double near_t = end > 0 ? first.t0 : last.t1, far_t = end > 0 ? last.t1 : first.t0;
  const double ptol = 1e-5 * tol;
  const double m = 0.001 * std::fabs(range2[1] - range2[0]);

  double t, d;
  if (project(tree2, near_pt, ptol, &t, &d) != 0) return -1;
  *code = 1;
  if (d > tol) {
    *t1 = near_t;
    *t2 = t;
    return 0;
  }
  // h is the last parameter found within the tolerance, g the nearest one found beyond it; the
  // departure is sought between them.
  double h = near_t, g = 0.0;
  bool have_g = false;
  if (project(tree2, far_pt, ptol, &t, &d) != 0 || !within(t, range2, m)) return -1;
  if (d >= tol) {
    g = far_t;
    *t1 = g;
    *t2 = t;
    have_g = true;
  }
  // Scan from the near end: the first point farther than the tolerance bounds the stretch.
  auto visit = [&](const double* p, double param) {
    double u, du;
    // A point that cannot be projected is passed over without moving h.
    if (project(tree2, p, ptol, &u, &du) != 0) return false;
    if (du > tol) {
      g = param;
      *t1 = param;
      *t2 = u;
      have_g = true;
      return true;
    }
    h = param;
    return false;
  };
  if (n > 1) {
    // The outer end of the final segment is the far end, already measured above, so the loop stops
    // one short.
    for (int k = 0; k < n - 1; ++k) {
      const curve_box_segment& s = end > 0 ? tree1->segments[k] : tree1->segments[n - 1 - k];
      if (end > 0 ? visit(s.end, s.t1) : visit(s.start, s.t0)) break;
    }
  } else {
    for (int k = 1; k <= 4; ++k) {
      const double f = 0.2 * k;
      const double param = near_t + f * (far_t - near_t);
      double p[3];
      if (eval_box_curve(tree1->curve, tree1->type, param, 0, p) != 0)
        for (int c = 0; c < 3; ++c) p[c] = near_pt[c] + f * (far_pt[c] - near_pt[c]);
      if (visit(p, param)) break;
    }
  }
  if (!have_g) {
    *code = 3;
    return 0;
  }
  // Five halvings shrink the stretch to 1/32: h = 0.4 and g = 0.6 end 0.00625 apart. The results
  // move only with g, so they describe the outer side of the departure.
  for (int step = 0; step < 5; ++step) {
    double x = 0.5 * (g + h), u = 0.0, du = 0.0;
    bool ok = false;
    for (int attempt = 0; attempt < 5 && !ok; ++attempt) {
      double p[3];
      ok = eval_box_curve(tree1->curve, tree1->type, x, 0, p) == 0 &&
           project(tree2, p, ptol, &u, &du) == 0;
      // A midpoint that cannot be evaluated or projected is retried closer to h, the side known to
      // be within the tolerance.
      if (!ok) x = 0.5 * (x + h);
    }
    if (!ok) break;
    if (du < tol) {
      h = x;
    } else {
      g = x;
      *t1 = x;
      *t2 = u;
    }
  }
  *code = 2;
  return 0;
}
