/*
 * Finds where two curves meet and returns matching parameter arrays for both. Two strings are
 * solved directly as lines; otherwise one curve is sampled, each sample is projected onto the
 * other curve, and intervals that may hold a meeting are refined from both ends. Refinement
 * replaces a curve by its tangent line: intersect_curve_line meets a curve with a line, and the
 * conic and pcurve refiners call it repeatedly with the second curve's latest tangent. Points
 * passed to the refiners are both the starting guess and the result. Results follow the caller's
 * curve order even when the curves are exchanged inside.
 */
#include "geometry/curves/curve_intersect.h"

#include <cmath>
#include <new>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/curves/pcurve_sample_cache.h"
#include "geometry/curves/planes_lines.h"

namespace {

bool supported(int type) { return type == GCO_CONIC || type == GCO_STRING || type == GCO_PCURVE; }

// Points and first derivatives at absolute parameters (6 doubles each).
int eval_tangents(void* curve, int type, int count, const double* params, double* out) {
  switch (type) {
    case GCO_CONIC:
      return eval_conic_tangents(static_cast<gco::conic*>(curve), count, params, 0, out);
    case GCO_STRING:
      return eval_string_tangents(static_cast<gco::string*>(curve), count, params, 0, out);
    case GCO_PCURVE:
      return eval_nurbs_pcurve_tangents(static_cast<gco::pcurve*>(curve), count, params, 0, out);
    default:
      return -1;
  }
}

int curve_range(void* curve, int type, double* lo, double* hi) {
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(curve);
      *lo = c->start_angle, *hi = c->end_angle;
      return 0;
    }
    // String parameters count segment index plus fraction, so 0..1 covers the first segment.
    case GCO_STRING:
      *lo = 0.0, *hi = 1.0;
      return 0;
    case GCO_PCURVE:
      get_pcurve_extents(static_cast<gco::pcurve*>(curve), lo, hi);
      return 0;
    default:
      return -1;
  }
}

bool in_range(double x, double lo, double hi) {
  // The slack grows with the range but never vanishes: for 0..9 it is 1e-11. Hits right at an end
  // survive rounding.
  const double slack = 1e-12 * (std::fabs(hi - lo) + 1.0);
  return x >= lo - slack && x <= hi + slack;
}

double dist2(const double* a, const double* b) {
  const double x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
  return x * x + y * y + z * z;
}

// Sample parameters of a sampled curve: conic angles (n = int(2 + sweep)) or the pcurve's
// table.
int sample_params(void* curve, int type, std::vector<double>* out) {
  if (type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(curve);
    const double sweep = c->end_angle - c->start_angle;
    // About one sample per radian, both ends included: a full turn gives int(8.28) = 8 samples, a
    // sweep of 0.5 just the two ends. A sweep of zero or more always gives at least 2, so the
    // division by n - 1 is never by zero; a negative sweep can fall below 2 and is refused.
    const int n = (int)(2.0 + sweep);
    if (n < 2) return -1;
    out->resize(n);
    for (int i = 0; i < n; ++i) (*out)[i] = c->start_angle + sweep * i / (n - 1);
    return 0;
  }
  if (type == GCO_PCURVE) {
    auto* pc = static_cast<gco::pcurve*>(curve);
    // The table is built on first use and stays with the pcurve, so the input record may gain a
    // cache here.
    if (!pc->cache && build_pcurve_sample_cache(pc) != 0) return -1;
    out->assign(pc->cache->sample_params, pc->cache->sample_params + pc->cache->sample_count);
    return 0;
  }
  return -1;
}

// Hands the hits over as new[] arrays (both null for none).
int hand_over(const std::vector<double>& a, const std::vector<double>& b, int* count,
              double** pa, double** pb) {
  *count = 0;
  *pa = *pb = nullptr;
  if (a.empty()) return 0;
  // Ownership passes to the caller. If either allocation fails both are released, and the outputs
  // stay at zero and null.
  double* x = new (std::nothrow) double[a.size()];
  double* y = new (std::nothrow) double[b.size()];
  if (!x || !y) {
    delete[] x;
    delete[] y;
    return -1;
  }
  for (size_t i = 0; i < a.size(); ++i) x[i] = a[i], y[i] = b[i];
  *count = (int)a.size();
  *pa = x;
  *pb = y;
  return 0;
}

// The shared method: sample A, find intervals where B is crossed, refine from both ends.
// string_b: B is a string (its projections must succeed; refinement along its line).
int intersect_sampled(void* A, int ta, void* B, int tb, bool string_b, double tol, int n,
                      const double* params, int* count, double** pa, double** pb) {
  *count = 0;
  *pa = *pb = nullptr;
  if (n < 2 || !params || !supported(ta) || !supported(tb)) return -1;
  // For sample i, S holds point and tangent, F the foot on B and D the distance to it. side is 1
  // when the foot lies ahead along A's tangent, -1 when it lies behind or exactly abreast, and 2
  // when the projection failed.
  std::vector<double> S(6 * (size_t)n), F(3 * (size_t)n), D(n);
  std::vector<int> side(n), crossing(n);
  if (eval_tangents(A, ta, n, params, S.data()) != 0) return -1;
  double alo, ahi, blo, bhi;
  if (curve_range(A, ta, &alo, &ahi) != 0 || curve_range(B, tb, &blo, &bhi) != 0) return -1;
  for (int i = 0; i < n; ++i) {
    double q, d;
    const double* P = &S[6 * i];
    const int rc = string_b ? string_point_inversion(static_cast<gco::string*>(B), P, &F[3 * i],
                                                     &q, &d)
                            : project_point_curve_data(B, tb, P, tol, &F[3 * i], &q, &d);
    if (rc != 0) {
      // A failed projection onto a string ends the search, but on other curves it only marks the
      // sample, and both intervals touching it are passed over.
      if (string_b) return -1;
      side[i] = 2;
      crossing[i] = 0;
      continue;
    }
    D[i] = d;
    double v[3];
    vec_sub(&F[3 * i], P, v);
    side[i] = vec_dot(P + 3, v) > 0.0 ? 1 : -1;
    crossing[i] = 0;
    if (i > 0 && side[i - 1] != 2) {
      double w[3];
      vec_sub(&F[3 * (i - 1)], &S[6 * (i - 1)], w);
      // Consecutive foot vectors pointing in opposite directions mean that A has gone from one
      // side of B to the other.
      if (vec_dot(v, w) < 0.0) crossing[i] = 1;
    }
  }
  std::vector<int> candidates;
  for (int i = 1; i < n; ++i) {
    // An interval is kept when B goes from ahead to behind, when B is ahead at its start and the
    // distance falls, when B is ahead at its end and the distance has grown, or when the foot
    // vectors flip. Entry i stands for the interval from sample i - 1 to sample i.
    const bool c = (side[i - 1] == 1 && side[i] == -1) ||
                   (side[i - 1] == 1 && side[i] != 2 && D[i - 1] > D[i]) ||
                   (side[i] == 1 && side[i - 1] != 2 && D[i] > D[i - 1]) || crossing[i] == 1;
    if (c) candidates.push_back(i);
  }
  std::vector<double> ha, hb, points;
  for (int i : candidates) {
    // Starting from both ends lets two meetings inside one interval be found separately. X is a
    // copy, because the refinement moves it.
    for (int e = i - 1; e <= i; ++e) {
      double X[3] = {S[6 * e], S[6 * e + 1], S[6 * e + 2]};
      double q;
      const int rc = string_b ? closest_point_string_curve(A, ta, static_cast<gco::string*>(B), X,
                                                           0.01 * tol, &q)
                              : closest_point_curve_curve(A, ta, B, tb, X, 0.01 * tol, &q);
      // A start that does not converge, or that ends outside A's range, is skipped without failing
      // the whole search.
      if (rc != 0 || !in_range(q, alo, ahi)) continue;
      bool seen = false;
      // Both ends, or neighbouring intervals, often lead to the same meeting. Refining to 0.01 tol
      // keeps such repeats well inside this tol test. Comparison is by position, so a place that A
      // passes twice is reported once.
      for (size_t h = 0; h < points.size(); h += 3)
        if (dist2(&points[h], X) < tol * tol) seen = true;
      if (seen) continue;
      double foot[3], qb, d;
      const int pr = string_b ? string_point_inversion(static_cast<gco::string*>(B), X, foot, &qb,
                                                       &d)
                              : project_point_curve_data(B, tb, X, tol, foot, &qb, &d);
      // When this projection fails the hit is kept, with the middle of B's range as its parameter.
      if (pr != 0) qb = string_b ? 0.5 : 0.5 * (blo + bhi);
      if (!in_range(qb, blo, bhi)) continue;
      // The three lists grow together, so entry h of ha and hb belongs to the point at 3 * h. Hits
      // stay in the order found.
      points.insert(points.end(), X, X + 3);
      ha.push_back(q);
      hb.push_back(qb);
    }
  }
  return hand_over(ha, hb, count, pa, pb);
}

void swap_results(double** a, double** b) {
  double* t = *a;
  *a = *b;
  *b = t;
}

}  // namespace

int intersect_curve_samples(void* a, int type_a, void* b, int type_b, double tol, int n,
                            const double* samples, int* count, double** params_a,
                            double** params_b) {
  // Strings are refused on either side; they go through the string variant, which projects onto B
  // as a line.
  if ((type_a != GCO_CONIC && type_a != GCO_PCURVE) || (type_b != GCO_CONIC && type_b != GCO_PCURVE))
    return -1;
  return intersect_sampled(a, type_a, b, type_b, false, tol, n, samples, count, params_a,
                           params_b);
}

int intersect_curve_string_samples(void* a, int type_a, gco::string* s, double tol, int n,
                                   const double* samples, int* count, double** params_a,
                                   double** params_s) {
  if (type_a != GCO_CONIC && type_a != GCO_PCURVE) return -1;
  return intersect_sampled(a, type_a, s, GCO_STRING, true, tol, n, samples, count, params_a,
                           params_s);
}

int intersect_string_lines(const gco::string* s1, const gco::string* s2, double* u1, double* u2,
                           double point[3]) {
  // Works on unbounded lines, so u1 and u2 may fall outside 0..1 and the caller has to test them.
  double e1[6], d1[3], e2[6], d2[3];
  if (get_line_direction(s1, e1, d1) != 0 || get_line_direction(s2, e2, d2) != 0) return -1;
  double t1, t2;
  if (intersect_lines_3d(e1, d1, e2, d2, &t1, &t2, point) != 1) return -1;
  // Dividing by the length turns a distance along the line into a fraction: 3 along a segment of
  // length 4 gives 0.75. A segment of zero length keeps the raw value.
  double l1, l2;
  vec_distance(e1, e1 + 3, &l1);
  vec_distance(e2, e2 + 3, &l2);
  *u1 = l1 > 0.0 ? t1 / l1 : t1;
  *u2 = l2 > 0.0 ? t2 / l2 : t2;
  return 0;
}

int intersect_curve_with_string(void* curve1, int type1, gco::string* s, double tol, int* count,
                                double** params1, double** params_s) {
  if (!count || !params1 || !params_s) return -1;
  *count = 0;
  *params1 = *params_s = nullptr;
  if (!curve1 || !s) return -1;
  if (type1 == GCO_STRING) {
    double u1, u2, meet[3];
    if (intersect_string_lines(static_cast<gco::string*>(curve1), s, &u1, &u2, meet) != 0)
      return -1;
    // Lines that pass each other in space do not meet: the closest points must agree.
    double e2[6], d2[3], foot[3], t, gap;
    // The result is not tested because the same call on s has already succeeded in
    // intersect_string_lines.
    get_line_direction(s, e2, d2);
    vec_project_point_to_line(e2, e2 + 3, meet, 3, foot, &t, &gap);
    // A miss is a success with count 0, whereas lines without a single meeting have already
    // returned -1.
    if (u1 < 0.0 || u1 > 1.0 || u2 < 0.0 || u2 > 1.0 || gap > tol) return 0;
    return hand_over({u1}, {u2}, count, params1, params_s);
  }
  if (type1 != GCO_CONIC && type1 != GCO_PCURVE) return -1;
  std::vector<double> p;
  if (sample_params(curve1, type1, &p) != 0) return -1;
  return intersect_curve_string_samples(curve1, type1, s, tol, (int)p.size(), p.data(), count,
                                        params1, params_s);
}

int intersect_curves(void* curve1, int type1, void* curve2, int type2, double tol, int* count,
                     double** params1, double** params2) {
  if (!count || !params1 || !params2) return -1;
  *count = 0;
  *params1 = *params2 = nullptr;
  if (!curve1 || !curve2 || !supported(type1) || !supported(type2)) return -1;
  if (type2 == GCO_STRING)
    return intersect_curve_with_string(curve1, type1, static_cast<gco::string*>(curve2), tol,
                                       count, params1, params2);
  if (type1 == GCO_STRING) {
    // The roles are exchanged and so are the output pointers, so the arrays arrive in the caller's
    // order without a swap afterwards.
    const int rc = intersect_curve_with_string(curve2, type2, static_cast<gco::string*>(curve1),
                                               tol, count, params2, params1);
    return rc;
  }
  // Conic against pcurve: the pcurve is sampled by its table.
  const bool swap = type1 == GCO_CONIC && type2 == GCO_PCURVE;
  // Strings have been dealt with above, so only conics and pcurves get here; two curves of the
  // same type are sampled on curve1.
  void* A = swap ? curve2 : curve1;
  void* B = swap ? curve1 : curve2;
  const int ta = swap ? type2 : type1, tb = swap ? type1 : type2;
  std::vector<double> p;
  if (sample_params(A, ta, &p) != 0) return -1;
  const int rc = intersect_curve_samples(A, ta, B, tb, tol, (int)p.size(), p.data(), count,
                                         params1, params2);
  // The arrays come back in A, B order and are returned to the caller's order, whether or not the
  // search succeeded.
  if (swap) swap_results(params1, params2);
  return rc;
}

int intersect_curve_line(void* curve, int type, const double L0[3], const double D[3],
                         double X[3], double tol, double* param) {
  if (!curve || !supported(type)) return -1;
  const double D2 = vec_dot(D, D);
  // Each pass projects X onto the curve and moves it to where the tangent there meets the line.
  // For the unit circle, the x axis and X = (2, 0), the foot is (1, 0) with e = 1; the vertical
  // tangent meets the axis at (1, 0), and the next pass finds e = 0.
  for (int pass = 0; pass < 10; ++pass) {
    double foot[3], q, d;
    if (project_point_curve_data(curve, type, X, 0.1 * tol, foot, &q, &d) != 0) return -1;
    double FT[6];
    if (eval_tangents(curve, type, 1, &q, FT) != 0) return -1;
    double e = dist2(FT, X);
    // The caller's X may be off the line, so its squared distance from the line is added on the
    // first pass. Otherwise a start that lies on the curve but not on the line would be accepted
    // at once. Later values of X come from the line intersection.
    if (pass == 0) {
      double w[3];
      vec_sub(X, L0, w);
      double s = vec_dot(w, D);
      // D need not have unit length; the guard avoids dividing by a vanishing square.
      if (D2 > 1e-7) s /= D2;
      double off[3];
      for (int k = 0; k < 3; ++k) off[k] = X[k] - L0[k] - s * D[k];
      e += vec_dot(off, off);
    }
    if (e < tol * tol) {
      *param = q;
      return 0;
    }
    double T[3] = {FT[3], FT[4], FT[5]};
    const double tl = std::sqrt(vec_dot(T, T));
    const double dl = std::sqrt(D2);
    // Written as a negated test so that a NaN length fails as well.
    if (!(tl > 0.0) || !(dl > 0.0)) return -1;
    for (int k = 0; k < 3; ++k) T[k] /= tl;
    // Tangent and line count as parallel when the cosine of their angle is within 1e-5 of 1, about
    // 0.0045 radians, because their meeting point would then be ill-defined.
    if (std::fabs(1.0 - std::fabs(vec_dot(T, D) / dl)) <= 1e-5) return -1;
    double t1, t2, meet[3];
    if (intersect_lines_3d(FT, T, L0, D, &t1, &t2, meet) != 1) return -1;
    for (int k = 0; k < 3; ++k) X[k] = meet[k];
  }
  // Ten passes without agreement is a failure; X has been moved by then, so callers cannot take it
  // as their old start.
  return -1;
}

int closest_point_string_curve(void* curve, int type, const gco::string* s, double point[3],
                               double tol, double* param) {
  double ends[6], dir[3];
  if (!s || get_line_direction(s, ends, dir) != 0) return -1;
  // The string acts as an unbounded line here; intersect_sampled checks afterwards that the hit
  // lies within the segment.
  return intersect_curve_line(curve, type, ends, dir, point, tol, param);
}

int refine_intersection_conic(void* curve1, int type1, const gco::conic* c, double X[3],
                              double tol, double* param) {
  if (!c) return -1;
  // Each pass takes the conic's tangent at the foot of X and meets curve1 with that line, starting
  // from the foot. The result becomes the next X, and param is the parameter on curve1, not on the
  // conic.
  for (int pass = 0; pass < 25; ++pass) {
    double foot[3], a, d;
    if (conic_point_inversion(c, X, foot, &a, &d) != 0) return -1;
    double FT[6];
    if (eval_conic_tangents(c, 1, &a, 0, FT) != 0) return -1;
    double Y[3] = {FT[0], FT[1], FT[2]};
    if (intersect_curve_line(curve1, type1, FT, FT + 3, Y, tol, param) != 0) return -1;
    // Convergence is judged by how far the point moved in this pass. X is updated before the test,
    // so the accepted point is the latest one.
    const double m = std::sqrt(dist2(Y, X));
    for (int k = 0; k < 3; ++k) X[k] = Y[k];
    if (m < tol) return 0;
  }
  return -1;  // no convergence is a failure, not a meeting point
}

int refine_intersection_pcurve(void* curve1, int type1, gco::pcurve* pc, double X[3], double tol,
                               double* param) {
  if (!pc) return -1;
  // The working tolerance starts coarse and is tightened tenfold three times: for tol 0.001 it
  // runs 1, 0.1, 0.01, 0.001. Early passes far from the meeting then need no precise projection.
  double w = 1000.0 * tol;
  int r = 0;
  for (int pass = 0; pass < 25; ++pass) {
    double foot[3], q, d;
    if (pcurve_point_inversion(pc, X, 0.1 * w, foot, &q, &d) != 0) return -1;
    double FT[6];
    if (eval_nurbs_pcurve_tangents(pc, 1, &q, 0, FT) != 0) return -1;
    double Y[3] = {FT[0], FT[1], FT[2]};
    if (intersect_curve_line(curve1, type1, FT, FT + 3, Y, w, param) != 0) return -1;
    const double m = std::sqrt(dist2(Y, X));
    for (int k = 0; k < 3; ++k) X[k] = Y[k];
    if (r < 3) {
      // A stage ends when the point has settled to within w, or is cut short once pass exceeds 10,
      // then 20, so a slow start cannot use up all passes. Success is tested only after three
      // tightenings, so at least four passes are run.
      if (m < w || pass > 10 * (r + 1)) {
        w /= 10.0;
        ++r;
      }
    } else if (m < tol) {
      return 0;
    }
  }
  return -1;  // no convergence is a failure, not a meeting point
}

int closest_point_curve_curve(void* curve1, int type1, void* curve2, int type2, double point[3],
                              double tol, double* param) {
  if (!curve1 || !curve2 || !supported(type1)) return -1;
  // The type of curve2 selects the refiner, while the returned param always belongs to curve1.
  switch (type2) {
    case GCO_CONIC:
      return refine_intersection_conic(curve1, type1, static_cast<gco::conic*>(curve2), point,
                                       tol, param);
    case GCO_STRING:
      return closest_point_string_curve(curve1, type1, static_cast<gco::string*>(curve2), point,
                                        tol, param);
    case GCO_PCURVE:
      return refine_intersection_pcurve(curve1, type1, static_cast<gco::pcurve*>(curve2), point,
                                        tol, param);
    default:
      return -1;
  }
}
