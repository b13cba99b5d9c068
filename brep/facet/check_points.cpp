// Check points on curves and edges (COPS_POINT) and on faces and surfaces (FACET_POINT).
#include "brep/facet/check_points.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "brep/check/short_edge.h"
#include "brep/facet/solid_facet.h"
#include "brep/shapes/sheet_from_surface.h"
#include "brep/facet/curve_sampling.h"
#include "brep/facet/facet_data.h"
#include "brep/faces/point_refinement.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attribute_codes.h"
#include "gco/attributes.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// A tolerance that asks for more points than this on one curve is refused rather than
// allowed to exhaust memory.
constexpr double kMaxCurvePoints = 1e6;
// Check points are put back on the model surface to this distance.
constexpr double kProjectTol = 1e-7;

// A missing slot or header gives -1, so callers can compare the result with a type code without
// testing for null first.
int entity_type(const gco_slot* s) { return s && s->header ? (int)s->header->type : -1; }

// Whether the refinement by span and angle runs at all.
bool refines(double a, double s) { return a < 3.14159 || s < 1000.0; }

// Weights of the refinement: each pair of neighbours whose distance passes the span, or
// whose tangents turn by more than the angle, raises both ends' weights. tangents: point
// then derivative per sample. Returns E, the sum of ceil(w) over the weights above 1.
double refinement_weights(const std::vector<double>& tangents, int n, double a, double s,
                          bool angle_test, std::vector<double>* w) {
  // Weights start at 1, meaning no refinement, and only ever rise. A sample shared by two pairs
  // keeps the larger demand of the two.
  w->assign((size_t)n, 1.0);
  for (int i = 0; i + 1 < n; ++i) {
    const double* p = &tangents[6 * (size_t)i];
    const double* q = &tangents[6 * (size_t)(i + 1)];
    const double dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
    const double D = std::sqrt(dx * dx + dy * dy + dz * dz);
    // Factor for this pair. With a distance of 5 and a span of 2 the span test gives 1.025 * 2.5 =
    // 2.5625, which counts as 3 in the returned sum; the 2.5 percent margin keeps steps a little
    // under the span.
    double f = 1.0;
    // A span or angle tolerance that is not positive cannot divide; that test is off.
    if (s > 0.0 && D > s) f = std::max(f, 1.025 * D / s);
    if (angle_test && a > 0.0) {
      const double lp = std::sqrt(p[3] * p[3] + p[4] * p[4] + p[5] * p[5]);
      const double lq = std::sqrt(q[3] * q[3] + q[4] * q[4] + q[5] * q[5]);
      // A vanishing derivative has no direction, so the pair is left out of the angle test instead
      // of dividing by almost zero.
      if (lp > 1e-14 && lq > 1e-14) {
        double c = (p[3] * q[3] + p[4] * q[4] + p[5] * q[5]) / (lp * lq);
        // Rounding can carry the cosine of parallel tangents just past 1, where acos would return
        // NaN.
        c = std::clamp(c, -1.0, 1.0);
        const double ang = std::acos(c);
        if (ang > a) f = std::max(f, ang / a);
      }
    }
    (*w)[(size_t)i] = std::max((*w)[(size_t)i], f);
    (*w)[(size_t)i + 1] = std::max((*w)[(size_t)i + 1], f);
  }
  // The sum is positive exactly when some weight passed 1. The callers here use it only as that
  // yes or no; the weights themselves set the step sizes.
  double E = 0.0;
  for (double x : *w)
    if (x > 1.0) E += std::ceil(x);
  return E;
}

// The step at q inside [lo, hi]: the linear blend of the end steps, the start step at or
// before lo and the end step at or after hi.
double blended_step(double q, double lo, double hi, double s0, double s1) {
  // These two tests also cover an interval of no length: with lo equal to hi one of them returns,
  // so the division below is not reached.
  if (q <= lo) return s0;
  if (q >= hi) return s1;
  const double f = (q - lo) / (hi - lo);
  return s0 + f * (s1 - s0);
}

// Relative parameters of a refined conic: n - 1 equal intervals walked by the midpoint
// rule, then spread so that the last is 1. -1 when the walk would pass the point limit.
int conic_refined_params(const std::vector<double>& w, int n, std::vector<double>* q) {
  // Needs n of at least 2, which conic_check_points ensures. Sample k then lies at k * h, matching
  // entry k of the weights.
  const double h = 1.0 / (n - 1);
  q->assign(1, 0.0);
  for (int k = 0; k + 1 < n; ++k) {
    const double lo = k * h, hi = (k + 1) * h;
    const double s0 = h / w[(size_t)k], s1 = h / w[(size_t)k + 1];
    // The walk is not stopped at hi: the last step may overshoot, and the next interval continues
    // from there. Interval boundaries are therefore not necessarily among the parameters.
    while (q->back() < hi) {
      const double x = q->back();
      const double st = blended_step(x, lo, hi, s0, s1);
      // The step is taken from the blend half a step ahead, so it follows the weights as they
      // change across the interval rather than lagging behind them.
      q->push_back(x + blended_step(x + st / 2.0, lo, hi, s0, s1));
      if ((double)q->size() > kMaxCurvePoints) return -1;
    }
  }
  // The walk ends at L, at or beyond 1, and the excess is shared out in proportion to the index.
  // With n = 2 and both weights 2.5625 the step is 0.3902 and the walk gives 0, 0.3902, 0.7805,
  // 1.1707; the correction of -0.0569 per index turns that into 0, 0.3333, 0.6667, 1.
  const size_t J = q->size() - 1;
  const double L = q->back();
  for (size_t j = 1; j < J; ++j) (*q)[j] += (double)j * (1.0 - L) / (double)J;
  q->back() = 1.0;
  return 0;
}

// Parameters of a refined pcurve over the sample parameters p (d + 1 of them).
int pcurve_refined_params(const std::vector<double>& p, const std::vector<double>& w,
                          std::vector<double>* q) {
  const size_t d = p.size() - 1;
  q->assign(1, p[0]);
  for (size_t k = 0; k < d; ++k) {
    const double lo = p[k], hi = p[k + 1], gap = hi - lo;
    // Repeated sample parameters give an empty interval. Its step would be zero, and a walk
    // standing just short of hi would then add the same parameter until the point limit.
    if (!(gap > 0.0)) continue;
    const double s0 = gap / w[k], s1 = gap / w[k + 1];
    // A parameter carried far into this interval by the previous, coarser steps is pulled
    // back to the middle of its gap widened by this interval's step.
    if (q->size() >= 2) {
      const double before = (*q)[q->size() - 2], last = q->back();
      const double st = blended_step(last, lo, hi, s0, s1);
      // Example for an interval from 1 to 2: with before = 0.7, last = 1.6 and a local step of
      // 0.3, the old step of 0.9 is averaged with 0.3 and the last parameter moves back to 1.3.
      if (before < lo && last > 0.5 * (lo + hi) && st < last - before)
        q->back() = before + (last - before + st) / 2.0;
    }
    for (;;) {
      const double x = q->back();
      const double st = blended_step(x, lo, hi, s0, s1);
      // A remainder of a quarter step or less is left to the next interval, which avoids a sliver
      // in front of hi. A parameter already past hi gives a negative remainder and also ends the
      // loop.
      if (hi - x <= 0.25 * st) break;
      double next = x + blended_step(x + st / 2.0, lo, hi, s0, s1);
      // The walk may enter this interval from slightly before lo. If a short step would still end
      // before lo, it is stretched to reach lo.
      next = std::max(next, lo);
      q->push_back(next);
      if ((double)q->size() > kMaxCurvePoints) return -1;
    }
  }
  // The quarter-step rule can leave the walk short of the end, so one more step is added and the
  // scaling below pulls everything back. For one interval from 0 to 1 with weights 3.2 the walk
  // stops at 0.9375, the extra step reaches 1.25, and the factor 0.8 gives 0, 0.25, 0.5, 0.75, 1.
  const double pd = p[d];
  if (q->back() < pd) {
    const double x = q->back();
    const double gap = p[d] - p[d - 1];
    q->push_back(x + gap / w[d]);
  }
  const double p0 = p[0], last = q->back();
  // A walk that has not advanced leaves nothing to scale by, and the division below would fail.
  if (!(last - p0 > 0.0)) return -1;
  const double f = (pd - p0) / (last - p0);
  for (double& x : *q) x = p0 + (x - p0) * f;
  // Set outright so that rounding in the scaling cannot leave the last parameter off the curve's
  // end.
  q->back() = pd;
  return 0;
}

// The curve record held by a slot of a checked type, or null.
void* curve_record(gco_slot* s, int* type) {
  *type = entity_type(s);
  // The type is reported even when null is returned. A non-null result is one of the three kinds
  // that copy_curve, free_curve and sample_curve_check_points can cast.
  if (!s || !s->record) return nullptr;
  if (*type != GCO_CONIC && *type != GCO_STRING && *type != GCO_PCURVE) return nullptr;
  return s->record;
}

// The caller owns the copy and releases it with free_curve.
void* copy_curve(void* curve, int type) {
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(curve);
      return copy_conic(&c);
    }
    case GCO_STRING: {
      auto* c = static_cast<gco::string*>(curve);
      return copy_string(&c);
    }
    case GCO_PCURVE: {
      auto* c = static_cast<gco::pcurve*>(curve);
      return copy_pcurve(&c);
    }
    default:
      return nullptr;
  }
}

// The type must be the one the curve was copied as, because it alone decides the cast and the
// release routine.
void free_curve(void* curve, int type) {
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(curve);
      free_conic(&c);
      break;
    }
    case GCO_STRING: {
      auto* c = static_cast<gco::string*>(curve);
      free_string(&c);
      break;
    }
    case GCO_PCURVE: {
      auto* c = static_cast<gco::pcurve*>(curve);
      free_pcurve(&c);
      break;
    }
    default:
      break;
  }
}

// Stops at the first point that cannot be stored; the attributes added before it stay on the
// entity.
int add_cops_points(gco_block* block, int gco_id, const std::vector<double>& points) {
  for (size_t k = 0; k + 2 < points.size(); k += 3)
    if (add_cops_point_attr(block, gco_id, &points[k]) != 0) return -1;
  return 0;
}

}  // namespace

int string_check_points(const gco::string* str, double s, std::vector<double>* points) {
  points->clear();
  if (!str || str->nsections < 1 || !str->sections) return -1;
  // Only the first section of the string is sampled.
  const gco::string_section& sec = str->sections[0];
  if (sec.npoints < 1 || !sec.points) return -1;
  const double* P = sec.points;
  for (int k = 0; k + 1 < sec.npoints; ++k) {
    const double* a = P + 3 * k;
    const double* b = a + 3;
    points->insert(points->end(), a, a + 3);
    const double d = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                               (b[2] - a[2]) * (b[2] - a[2]));
    // A span that is not positive switches subdivision off, so the string then yields just its own
    // points.
    if (!(s > 0.0) || !(d > s)) continue;
    const double mm = std::ceil(d / s);
    // The limit is tested on the double, before the conversion to int below could overflow, and
    // counts the points already listed.
    if (mm + (double)points->size() / 3.0 > kMaxCurvePoints) {
      points->clear();
      return -1;
    }
    const int m = (int)mm;
    // From near the segment's end back towards its start, as the check points have
    // always been listed.
    for (int j = 1; j < m; ++j) {
      // For a segment of length 10 and a span of 3, m is 4 and the inner points lie at 7.5, 5 and
      // 2.5 from a, in that order.
      const double f = (double)j / m;
      for (int c = 0; c < 3; ++c) points->push_back((1.0 - f) * b[c] + f * a[c]);
    }
  }
  // The loop emits the start of each segment, so the final point is added here. A section of a
  // single point gives just that point.
  const double* last = P + 3 * (sec.npoints - 1);
  points->insert(points->end(), last, last + 3);
  return 0;
}

int arc_check_points(const gco::conic* c, double t, double a, double s,
                     std::vector<double>* points) {
  points->clear();
  if (!c || (c->type != 'a' && c->type != 'e')) return -1;
  const bool ellipse = c->type == 'e';
  // For an ellipse the smaller half axis stands in for the radius.
  const double r = ellipse ? std::min(c->hmajor, c->hminor) : c->hmajor;
  if (!(r > 0.0)) return -1;
  // Above the radius the chord height no longer sets the step, and the acos below would leave its
  // domain at twice the radius. The angle is held to at most 45 degrees instead.
  if (t > r) {
    if (!(a < 0.78539)) a = kPi / 4.0;
  } else {
    // A chord over the angle x stands r(1 - cos(x/2)) off the arc, solved here for x. With r = 10
    // and t = 0.1 this gives 0.283, so a quarter circle takes 6 intervals and 7 points unless the
    // angle or span asks for more.
    a = std::min(a, 2.0 * std::acos(1.0 - t / r));
    if (ellipse) a *= c->hminor / r;
  }
  const double step = std::min(s / r, a);
  // A zero tolerance ends here, since it makes the angle zero; so does a span of zero or less,
  // unlike in string_check_points, where it only turns subdivision off.
  if (!(step > 0.0)) return -1;
  const double nn = std::ceil(std::fabs(c->end_angle - c->start_angle) / step) + 1.0;
  // Written as a negated comparison so that NaN is refused too, before the conversion to int.
  if (!(nn <= kMaxCurvePoints)) return -1;
  int n = (int)nn;
  // With the tolerance below the radius, even a short arc keeps a middle point and is not reduced
  // to its chord.
  if (t < r && n < 3) n = 3;
  // An arc without sweep still gives its two (equal) ends.
  n = std::max(n, 2);
  std::vector<double> u((size_t)n);
  // Relative parameters: 0 is the start of the arc and 1 its end, whatever its angles.
  for (int i = 0; i < n; ++i) u[(size_t)i] = (double)i / (n - 1);
  points->resize(3 * (size_t)n);
  if (eval_conic_points(c, n, u.data(), 1, points->data()) != 0) {
    points->clear();
    return -1;
  }
  return 0;
}

int conic_check_points(const gco::conic* c, double t, double a, double s,
                       std::vector<double>* points) {
  points->clear();
  if (!c || (c->type != 'h' && c->type != 'p')) return -1;
  double curvature = 0.0;
  if (c->type == 'p') {
    if (c->hmajor == 0.0) return -1;
    // Size of the second derivative of the parabola, constant along it, which is why no angle
    // enters.
    curvature = std::fabs(2.0 / c->hmajor);
  } else {
    const double th =
        std::fabs(c->start_angle) <= std::fabs(c->end_angle) ? c->start_angle : c->end_angle;
    const double sn = std::sin(th), cs = std::cos(th), c3 = cs * cs * cs;
    if (std::fabs(c3) < 1e-300) return -1;
    // A and B are the second derivatives of hminor * tan(th) and -hmajor / cos(th). Only their
    // combined length is used, so the signs do not matter.
    const double A = 2.0 * c->hminor * sn / c3;
    const double B = -c->hmajor * (2.0 * sn * sn + cs * cs) / c3;
    curvature = std::sqrt(A * A + B * B);
  }
  if (!(t > 0.0) || !(curvature > 0.0)) return -1;
  // A chord over a parameter step h departs from the curve by about h * h * curvature / 8. For a
  // parabola with hmajor 4 the curvature is 0.5, so t = 0.01 gives a step of 0.4, and a sweep of
  // 1.9 takes 5 intervals and 6 points.
  const double step = std::sqrt(8.0 * t / curvature);
  if (!(step > 0.0)) return -1;
  const double nn = std::ceil(std::fabs(c->end_angle - c->start_angle) / step) + 1.0;
  if (!(nn <= kMaxCurvePoints)) return -1;
  const int n = std::max((int)nn, 2);
  std::vector<double> u((size_t)n);
  for (int i = 0; i < n; ++i) u[(size_t)i] = (double)i / (n - 1);
  // Six values per sample, point then derivative. One evaluation thus serves both the weights and,
  // when no refinement is needed, the result itself.
  std::vector<double> tan(6 * (size_t)n);
  if (eval_conic_tangents(c, n, u.data(), 1, tan.data()) != 0) return -1;
  if (refines(a, s)) {
    std::vector<double> w;
    if (refinement_weights(tan, n, a, s, true, &w) > 0.0) {
      std::vector<double> q;
      if (conic_refined_params(w, n, &q) != 0) return -1;
      points->resize(3 * q.size());
      if (eval_conic_points(c, (int)q.size(), q.data(), 1, points->data()) != 0) {
        points->clear();
        return -1;
      }
      return 0;
    }
  }
  points->resize(3 * (size_t)n);
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 3; ++k) (*points)[3 * (size_t)i + k] = tan[6 * (size_t)i + k];
  return 0;
}

int pcurve_check_points(gco::pcurve* pc, double t, double a, double s,
                        std::vector<double>* points) {
  points->clear();
  if (!pc) return -1;
  std::vector<double> V, P;
  std::vector<int> F;
  int m = 0;
  // The tolerance is handed over through a global option. It is restored before rc is looked at,
  // so no return path leaves the changed value behind.
  const double saved = brep_options.surface_facet_tol;
  brep_options.surface_facet_tol = t;
  const int rc = sample_nurbs_curve(pc, &V, &P, &F, &m);
  brep_options.surface_facet_tol = saved;
  if (rc != 0 || m < 4 || V.size() < (size_t)m + 1) return -1;
  // The last entry of V is the running total of points wanted, rounded up with a little slack:
  // 5.005 gives 5 intervals, 5.2 gives 6.
  const double dd = std::ceil(V[(size_t)m] - 0.01);
  if (!(dd <= kMaxCurvePoints)) return -1;
  const int d = std::max((int)dd, 1);
  distribute_span_points(m / 4, d, V.data(), P.data(), 2, F.data(), 2);
  std::vector<double> p((size_t)d + 1);
  invert_sample_counts(m, V.data(), P.data(), d, p.data());
  std::vector<double> tan(6 * ((size_t)d + 1));
  if (eval_pcurve_tangents(pc, d + 1, p.data(), 0, tan.data()) != 0) return -1;
  if (refines(a, s)) {
    std::vector<double> w;
    // The angle test is off for degree 1: the pieces are straight and the turn at a corner does
    // not shrink with more points, so only the span can refine there.
    if (refinement_weights(tan, d + 1, a, s, pc->degree > 1, &w) > 0.0) {
      std::vector<double> q;
      if (pcurve_refined_params(p, w, &q) != 0) return -1;
      points->resize(3 * q.size());
      if (eval_pcurve_points(pc, (int)q.size(), q.data(), 0, points->data()) != 0) {
        points->clear();
        return -1;
      }
      return 0;
    }
  }
  // Reached when refinement is off or no weight passed 1; the points are lifted out of the tangent
  // samples.
  points->resize(3 * ((size_t)d + 1));
  for (int i = 0; i <= d; ++i)
    for (int k = 0; k < 3; ++k) (*points)[3 * (size_t)i + k] = tan[6 * (size_t)i + k];
  return 0;
}

int sample_curve_check_points(void* curve, int curve_type, double t, double a, double s,
                              std::vector<double>* points) {
  points->clear();
  if (!curve) return -1;
  switch (curve_type) {
    case GCO_CONIC: {
      const auto* c = static_cast<const gco::conic*>(curve);
      // Arcs and ellipses are stepped by angle, hyperbolas and parabolas by second derivative.
      // Other conic letters are refused.
      if (c->type == 'a' || c->type == 'e') return arc_check_points(c, t, a, s, points);
      if (c->type == 'h' || c->type == 'p') return conic_check_points(c, t, a, s, points);
      return -1;
    }
    case GCO_STRING:
      return string_check_points(static_cast<const gco::string*>(curve), s, points);
    case GCO_PCURVE:
      return pcurve_check_points(static_cast<gco::pcurve*>(curve), t, a, s, points);
    default:
      return -1;
  }
}

int add_cops_point_attr(gco_block* block, int gco_id, const double p[3]) {
  if (!gco_slot_at(block, gco_id)) return -1;
  return add_double_arr_attribute_k_u(block, gco_id, COPS_POINT_ATTR_CODE, "COPS_POINT", 3, p,
                                      'k');
}

int edge_check_points(gco_block* block, int edge_id, std::vector<double>* points) {
  points->clear();
  gco_slot* es = gco_slot_at(block, edge_id);
  if (entity_type(es) != GCO_EDGE || !es->record) return -1;
  double s = 0.0, a = 0.0;
  const double t = copts_tolerances(&s, &a);
  const auto* e = static_cast<const gco::edge*>(es->record);
  gco_slot* cs = gco_slot_at(block, e->curvid);
  int type = 0;
  void* curve = curve_record(cs, &type);
  if (!curve) return -1;
  void* copy = copy_curve(curve, type);
  if (!copy) return -1;
  // The trim works on the slot; the copy stands in for the curve while it runs, so the
  // model's curve keeps its own range.
  cs->record = copy;
  const int rc = retrim_edge_curve(block, edge_id);
  copy = cs->record;  // the trim may have replaced it by a restarted curve
  // Done before rc is examined, so success and failure both leave the model's record in the slot.
  // A return added between the swap and this line would leave the copy in the model and lose the
  // original.
  cs->record = curve;
  if (rc != 0) {
    free_curve(copy, type);
    return rc;
  }
  const int sr = sample_curve_check_points(copy, type, t, a, s, points);
  free_curve(copy, type);
  return sr;
}

// Unlike edge_check_points this samples the curve over its own range, with no trim and hence no
// copy.
int curve_check_points(gco_block* block, int curve_id, std::vector<double>* points) {
  points->clear();
  double s = 0.0, a = 0.0;
  const double t = copts_tolerances(&s, &a);
  int type = 0;
  void* curve = curve_record(gco_slot_at(block, curve_id), &type);
  if (!curve) return -1;
  return sample_curve_check_points(curve, type, t, a, s, points);
}

int add_edge_check_points(gco_block* block, int edge_id) {
  std::vector<double> points;
  const int rc = edge_check_points(block, edge_id, &points);
  if (rc != 0) return rc;
  // The points are stored on the edge, not on the curve they were sampled from.
  return add_cops_points(block, edge_id, points);
}

int add_curve_check_points_by_id(gco_block* block, int curve_id) {
  std::vector<double> points;
  const int rc = curve_check_points(block, curve_id, &points);
  if (rc != 0) return rc;
  progress_debug("INFO : gco curve %d (type %d) to create %d chck pts\n", curve_id,
                 entity_type(gco_slot_at(block, curve_id)), (int)(points.size() / 3));
  return add_cops_points(block, curve_id, points);
}

std::vector<int> chosen_facet_points(const face_facet_data* d) {
  std::vector<int> out;
  // The count is cut to what both arrays really hold, so a short point or uv array is not read
  // past its end.
  const int a = std::min(d->npts, (int)std::min(d->points.size() / 3, d->uv.size() / 2));
  const int c = facet_check_point_limit(a);
  if (c <= 0) return out;
  // Spreads the choice over the whole list: 100 points with a limit of 30 give a stride of 3 and
  // the indices 0, 3, up to 87.
  const int stride = c == a ? 1 : a / c;
  for (int i = 0; i < c; ++i) out.push_back(i * stride);
  return out;
}

int select_facet_points(gco_block* block, int face_id, const face_facet_data* d) {
  if (!gco_slot_at(block, face_id)) return -1;
  // add_face_facet_points passes points it has already picked, and the limit is applied to them
  // again here. facet_check_point_limit must therefore return a count it has once given unchanged,
  // or points would be dropped.
  for (int i : chosen_facet_points(d)) {
    const size_t p = (size_t)i;
    const double v[5] = {d->points[3 * p], d->points[3 * p + 1], d->points[3 * p + 2],
                         d->uv[2 * p], d->uv[2 * p + 1]};
    if (add_double_arr_attribute_k_u(block, face_id, ATTR_CODE_FACET_POINT, "FACET_POINT", 5, v,
                                     'k') != 0)
      return -1;
  }
  return 0;
}

int add_face_facet_points(gco_block* block, int face_id) {
  gco_slot* fs = gco_slot_at(block, face_id);
  if (entity_type(fs) != GCO_FACE || !fs->record) return -1;
  settle_face_check_facet_tol();
  const bool debug = std::getenv("QVL_DEBUG") != nullptr;
  const auto* f = static_cast<const gco::face*>(fs->record);
  const int solid = f->solid;
  if (debug)
    progress_info("<SURF_CHCK> - solid %d face gco_id %d miptr %d\n", solid, face_id, fs->id);
  face_facet_data d;
  init_facet_data(&d);
  // A failure is printed but does not end the call: any points that d holds are still stored, and
  // with none the result is 0.
  if (facet_face_for_check_points(block, face_id, &d) != 0)
    progress_info("<SURF_CHCK> - Error in processing face %d of solid %d\n", face_id, solid);
  int rc = 0;
  if (d.npts > 0) {
    if (debug) progress_info("<SURF_CHCK> - face %d fsol points total %d\n", face_id, d.npts);
    // The facetting's (u, v) belong to its work copy of the surface (trimmed to the face, an
    // analytic surface as a surface of revolution); the stored pair is the model surface's.
    face_facet_data chosen;
    init_facet_data(&chosen);
    const std::vector<int> pick = chosen_facet_points(&d);
    if (grow_face_facet_data(&chosen, (int)pick.size(), 0) == 0) {
      for (int i : pick) {
        const size_t p = (size_t)i, q = (size_t)chosen.npts++;
        for (int c = 0; c < 3; ++c) chosen.points[3 * q + c] = d.points[3 * p + c];
        double uv[2] = {0.0, 0.0}, result[9];
        // The projection supplies only the parameters; the stored 3D point stays the facet point.
        // When it fails, the facetting's own pair is kept for that point.
        const bool projected = project_point_to_surface(&d.points[3 * p], block, f->surfid,
                                                        kProjectTol, 0, 0, result, uv) == 0;
        chosen.uv[2 * q] = projected ? uv[0] : d.uv[2 * p];
        chosen.uv[2 * q + 1] = projected ? uv[1] : d.uv[2 * p + 1];
      }
      rc = select_facet_points(block, face_id, &chosen);
    } else {
      rc = -1;
    }
    free_facet_data(&chosen);
  }
  free_facet_data(&d);
  return rc;
}

int add_surface_facet_points(gco_block* block, int surface_id) {
  gco_slot* ss = gco_slot_at(block, surface_id);
  if (!ss || !ss->header || !ss->record) return -1;
  // The sheet is built on a copy in a scratch block, so the model gains nothing but the
  // points.
  gco_block scratch;
  scratch.aux = -1;
  if (grow_gco_block(&scratch, 100) != 0) return -1;
  if (copy_gco_data(block->slots, surface_id, scratch.slots, 0) != 0) {
    free_gco_block(&scratch);
    return -1;
  }
  scratch.count = 1;
  // The surface's own attributes stay out of the sheet.
  free_attributes(&scratch.slots[0].attrs);
  int solid = -1, next = 1;
  int rc = -1;
  if (create_sheet_from_surface(&scratch, 0, &solid, &next) == 0) {
    // The face is taken from the slot right after the solid's.
    const int face = solid + 1;
    if (add_face_facet_points(&scratch, face) == 0) {
      rc = 0;
      // The list belongs to the scratch block, so it has to be read before that block is freed.
      // Every attribute on the face is appended, whatever its kind; the first failure stops the
      // loop and becomes the result, with the earlier ones kept on the surface.
      const attributes* list = scratch.slots[face].attrs;
      for (int i = 0; list && i < list->count && rc == 0; ++i)
        rc = append_attribute(&block->slots[surface_id].attrs, &list->items[i]);
    }
  }
  free_gco_block(&scratch);
  return rc;
}
