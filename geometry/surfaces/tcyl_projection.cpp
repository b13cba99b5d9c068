/*
 * Finds the nearest point on tabulated cylinders and ruled surfaces by Newton iteration in (u, v),
 * with each step damped and limited before it is applied. A tabulated cylinder over a polyline of
 * several segments is solved directly instead, strip by strip. Both iterations evaluate first,
 * then test the length of the step that led there, then step again, so on success the result
 * belongs to the returned uv. Generator samples for the cylinder's start value stay on the record
 * and are reused until they are built again.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/curve_record_projection.h"
#include "geometry/surfaces/nurbs_projection.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_to_psurface.h"
#include "geometry/surfaces/swept_projection.h"
#include "geometry/surfaces/swept_projection_common.h"

namespace {
double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The two directrix points, or false with the run-log message.
bool directrix_ends(const gco::tcylinder* t, double* D0, double* D1) {
  const gco::string* d = (t->directrix && t->directrix->curve_type == GCO_STRING)
                             ? static_cast<const gco::string*>(t->directrix->curve)
                             : nullptr;
  // A directrix that is not a string leaves d null and is reported with both counts 0.
  if (!d || d->nsections != 1 || d->sections[0].npoints != 2) {
    progress_error("  Tcyl unsupported directrix definition nsegs %d nlocs %d\n",
                   d ? d->nsections : 0, d && d->nsections > 0 ? d->sections[0].npoints : 0);
    return false;
  }
  for (int k = 0; k < 3; ++k) {
    D0[k] = d->sections[0].points[k];
    D1[k] = d->sections[0].points[3 + k];
  }
  return true;
}

int pcurve_count(const gco::generator* g) {
  return static_cast<const gco::pcurve*>(g->curve)->npoints;
}

int string_segment_count(const gco::string* s) {
  int n = 0;
  // Sections without points or with a single point add nothing, just as the strip search skips
  // them, so both number the segments alike. Sections of 3 and 2 points give 2 + 1 = 3.
  for (int k = 0; s->sections && k < s->nsections; ++k)
    if (s->sections[k].points && s->sections[k].npoints > 1) n += s->sections[k].npoints - 1;
  return n;
}

// Nearest point over the flat strips of every segment, every section's: the iteration would
// follow the first section's lines and their extensions only. The parameter counts segments
// over all sections, as the string projection does; a single section extends before its
// first point and beyond its last.
int project_point_tcyl_string(const double point[3], const gco::tcylinder* t,
                              const gco::string* s, double result[9], double uv[2]) {
  double D0[3], D1[3];
  if (!directrix_ends(t, D0, D1)) return -1;
  const double len = t->high_bound - t->low_bound;
  double D[3] = {D1[0] - D0[0], D1[1] - D0[1], D1[2] - D0[2]};
  const double L = vec_norm(D);
  // The parameter range and the directrix length are both divisors further down, so neither may be
  // zero.
  if (len == 0.0 || vec_normalize(D) != 0) return -1;
  const bool single = s->nsections == 1;
  const int last = string_segment_count(s) - 1;
  double best = -1.0;
  int seg = 0;
  for (int k = 0; k < s->nsections; ++k) {
    const gco::string_section& ss = s->sections[k];
    if (!ss.points || ss.npoints < 2) continue;
    // seg advances in the loop header, so a strip rejected by the distance test still counts in u.
    for (int i = 0; i + 1 < ss.npoints; ++i, ++seg) {
      const double* A = ss.points + 3 * i;
      double e[3], w[3], ep[3], wp[3];
      for (int j = 0; j < 3; ++j) {
        e[j] = A[3 + j] - A[j];
        // Generator points are offsets from the directrix start, so the strip's corner is D0 + A.
        w[j] = point[j] - D0[j] - A[j];
      }
      // Removing the part along D leaves the strip seen end-on, a plain point-to-segment problem.
      // The strip is unbounded along D, so v may leave its bounds.
      const double ed = dot3(e, D), wd = dot3(w, D);
      for (int j = 0; j < 3; ++j) {
        ep[j] = e[j] - ed * D[j];
        wp[j] = w[j] - wd * D[j];
      }
      // Across the directrix the strip is the segment; a segment along it is a line.
      const double ee = dot3(ep, ep);
      double a = ee > 1e-24 * dot3(e, e) ? dot3(wp, ep) / ee : 0.0;
      // With one section of three segments, a = -0.4 on the first gives u = -0.4 and a = 1.5 on
      // the last gives u = 3.5; the middle one stays within 0..1.
      if (a < 0.0 && !(single && seg == 0)) a = 0.0;
      if (a > 1.0 && !(single && seg == last)) a = 1.0;
      double r[3];
      for (int j = 0; j < 3; ++j) r[j] = wp[j] - a * ep[j];
      const double d = vec_norm(r);
      // A tie keeps the earlier strip. At a shared vertex u is the same either way, but dS/du is
      // then the earlier segment's.
      if (best >= 0.0 && d >= best) continue;
      best = d;
      // What a * e already covers along D is taken off. For D = (0, 0, 1), e = (1, 0, 1) and w =
      // (0.5, 0, 3), a is 0.5 and b is 3 - 0.5 = 2.5, which adds up to w again.
      const double b = wd - a * ed;
      for (int j = 0; j < 3; ++j) {
        result[j] = D0[j] + A[j] + a * e[j] + b * D[j];
        result[3 + j] = e[j];
        result[6 + j] = (D1[j] - D0[j]) / len;
      }
      uv[0] = seg + a;
      // b is a length along the directrix and v a parameter: with bounds 0 and 1 and L = 4, b = 2
      // gives v = 0.5.
      uv[1] = t->low_bound + b * len / L;
    }
  }
  return best >= 0.0 ? 0 : -1;
}
}  // namespace

// Point and derivatives at uv. [out] *span (pcurve generators). 0 or -1.
int tcyl_point_and_derivs(const double uv[2], const gco::tcylinder* t, double out[9], int* span) {
  double D0[3], D1[3];
  if (!directrix_ends(t, D0, D1)) return -1;
  const gco::generator* g = t->curve;
  const int type = g ? g->curve_type : 0;
  if (type != GCO_CONIC && type != GCO_STRING && type != GCO_PCURVE) {
    progress_error("  Unsupported Tcylinder generator\n");
    return -1;
  }
  const double len = t->high_bound - t->low_bound;
  if (len == 0.0) return -1;
  double G[6];
  const std::vector<double> k = generator_knots(g);
  // A u beyond the last knot is given the last span, index npoints - 2, so the step limits still
  // have a valid span to work from.
  const int none = type == GCO_PCURVE ? pcurve_count(g) - 2 : -1;
  if (generator_point_tangent(g, k, uv[0], G, span, none) != 0) {
    if (type == GCO_PCURVE) progress_error("Error in evaluation of tcyl generator pcurve\n");
    return -1;
  }
  // f is not clamped; v outside its bounds extends the surface in a straight line.
  const double f = (uv[1] - t->low_bound) / len;
  for (int i = 0; i < 3; ++i) {
    out[i] = G[i] + D0[i] + f * (D1[i] - D0[i]);
    out[3 + i] = G[3 + i];
    out[6 + i] = (D1[i] - D0[i]) / len;
  }
  return 0;
}

// Applies a step; [out] *cross 1 when the step tried to leave the generator's span.
int tcyl_apply_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                    int uclosed, int span, const gco::tcylinder* t, int* cross) {
  // The undamped step is kept for the crossing test, so damping cannot hide an attempt to leave
  // the span.
  const double du0 = du, u = uv[0];
  damp_reversed_step(&du, &dv, prev_du, prev_dv);
  double u1 = u + du;
  const double v1 = uv[1] + dv;
  *cross = 0;
  const gco::generator* g = t->curve;
  if (g->curve_type == GCO_PCURVE && span >= 0) {
    const std::vector<double> k = generator_knots(g);
    const int n = pcurve_count(g), d = static_cast<const gco::pcurve*>(g->curve)->degree;
    const int K = (int)k.size(), s = span;
    // A step may pass the limiting knot by only 1% of the next interval, enough to change span.
    // Degree 1 with knots 0, 1, 2: from u = 0.5 a step of 0.9 stops at 1.01, and a large step back
    // from there stops at 0.99. The tests on s keep the indices inside the knot array.
    if (s < n - 2 && u1 > 0.99 * k[s + d] + 0.01 * k[s + d + 1]) u1 = 0.99 * k[s + d] + 0.01 * k[s + d + 1];
    else if (s >= d && u1 < 0.99 * k[s + 1 - d] + 0.01 * k[s - d]) u1 = 0.99 * k[s + 1 - d] + 0.01 * k[s - d];
    // On a closed generator the overshoot is dropped: over 0..1, a step from 0.9 to 1.2 lands on
    // 0, not on 0.2. A u already on the end knot is not wrapped.
    if (uclosed == 1) {
      if (u1 > k[K - 1] && u < k[K - 1]) u1 = k[0];
      else if (u1 < k[0] && u > k[0]) u1 = k[K - 1];
    }
    const double eps = 1e-7 * (k[K - 1] - k[0]);
    const double ut = u + du0;
    if ((du0 > 0 && ut > k[s + d] && u < k[s + 1]) ||
        (du0 < 0 && ut < k[s + 1 - d] && u > k[s]) ||
        (du0 > 0 && ut > k[s + d] + eps && u < k[s + 1] + eps) ||
        (du0 < 0 && ut < k[s + 1 - d] + eps && u > k[s] + eps))
      *cross = 1;
  } else if (g->curve_type == GCO_CONIC && uclosed == 1) {
    const auto* c = static_cast<const gco::conic*>(g->curve);
    if (u1 > c->end_angle && u < c->end_angle) u1 = c->start_angle;
    else if (u1 < c->start_angle && u > c->start_angle) u1 = c->end_angle;
  }
  uv[0] = u1;
  uv[1] = v1;
  return 0;
}

// Puts u on the knot the last step headed for, v moved along the step. Evaluation status, or
// -1 for a generator that is not a pcurve.
int tcyl_knot_snap(double uv[2], double du, double dv, int span, const gco::tcylinder* t,
                   double result[9]) {
  if (t->curve->curve_type != GCO_PCURVE || span < 0) return -1;
  const std::vector<double> k = generator_knots(t->curve);
  if (du > 0) {
    // Called after the step has been applied, with the span from before it, so v is moved back in
    // proportion. With u = 1.01, v = 3, du = 0.5, dv = 1 and the knot at 1, v becomes 3 - 0.01 /
    // 0.5 = 2.98. A zero du leaves uv alone and only evaluates.
    uv[1] -= dv * (uv[0] - k[span + 1]) / du;
    uv[0] = k[span + 1];
  } else if (du < 0) {
    uv[1] -= dv * (uv[0] - k[span]) / du;
    uv[0] = k[span];
  }
  int s2;
  return tcyl_point_and_derivs(uv, t, result, &s2);
}

// Generator samples at even parameters over its range, kept on the record. 0 or -1.
int build_tcyl_sample_cache(gco::tcylinder* t) {
  if (t->cache) free_tcylinder_cache(&t->cache);
  const gco::generator* g = t->curve;
  if (!g || !g->curve) return -1;
  double lo, hi;
  int intervals;
  if (g->curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(g->curve);
    lo = c->start_angle;
    hi = c->end_angle;
    // Roughly one chord per unit of angle: a range of 6.28 gives 7 intervals.
    intervals = (int)(1 + hi - lo);
  } else if (g->curve_type == GCO_STRING) {
    // One chord is exact for a single segment; project_point_tcyl handles strings with more
    // segments before a start value is needed.
    lo = 0;
    hi = 1;
    intervals = 1;
  } else if (g->curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(g->curve);
    const std::vector<double> k = generator_knots(g);
    if (k.empty()) return -1;
    lo = k[0];
    hi = k[k.size() - 1];
    if (pc->trim_flag == 1) {
      lo = pc->extents[0];
      hi = pc->extents[1];
    }
    intervals = pc->npoints - 1;
  } else {
    return -1;
  }
  // A pcurve with one point or a conic with a falling range would otherwise give no chord to
  // search.
  if (intervals < 1) intervals = 1;
  const int n = intervals + 1;
  std::vector<double> params(n), out(6 * (size_t)n);
  for (int i = 0; i < n; ++i) params[i] = i == 0 ? lo : params[i - 1] + (hi - lo) / intervals;
  // Evaluation comes before the cache is allocated, so a failure here has nothing to release.
  if (eval_generator_tangents(g, n, params.data(), 0, out.data()) != 0) return -1;
  auto* c = new gco::tcyl_sample_cache();
  c->n = n;
  c->params = new double[n];
  c->points = new double[3 * (size_t)n];
  for (int i = 0; i < n; ++i) {
    c->params[i] = params[i];
    for (int k = 0; k < 3; ++k) c->points[3 * i + k] = out[6 * i + k];
  }
  t->cache = c;
  return 0;
}

int tcyl_projection_start(const double point[3], gco::tcylinder* t, double* u, double* v) {
  if (!t->cache && build_tcyl_sample_cache(t) != 0) return -1;
  double D0[3], D1[3];
  const gco::string* d = (t->directrix && t->directrix->curve_type == GCO_STRING)
                             ? static_cast<const gco::string*>(t->directrix->curve)
                             : nullptr;
  // Fails without a message: project_point_tcyl then starts from the middle of the ranges, and its
  // first evaluation reports the directrix.
  if (!d || d->nsections != 1 || d->sections[0].npoints != 2) return -1;
  for (int k = 0; k < 3; ++k) {
    D0[k] = d->sections[0].points[k];
    D1[k] = d->sections[0].points[3 + k];
  }
  double D[3] = {D1[0] - D0[0], D1[1] - D0[1], D1[2] - D0[2]};
  const double L = vec_norm(D);
  if (vec_normalize(D) != 0) return -1;
  const gco::tcyl_sample_cache* c = t->cache;
  double best = 10000000, bu = 0, bb = 0;
  for (int i = 0; i + 1 < c->n; ++i) {
    const double* Q0 = c->points + 3 * i;
    const double* Q1 = Q0 + 3;
    double w[3], e[3], n[3];
    for (int k = 0; k < 3; ++k) {
      w[k] = point[k] - Q0[k] - D0[k];
      e[k] = Q1[k] - Q0[k];
    }
    const double le = vec_norm(e);
    if (vec_normalize(e) != 0) return -1;
    // One sample chord of zero length or nearly along the directrix ends the whole search, and the
    // caller falls back to the middle of the ranges.
    if (vec_unit_cross(e, D, n, 1e-4) != 0) return -1;
    // delta is the signed distance from the strip's plane; w then lies in that plane and can be
    // written as a * e + b * D.
    const double delta = dot3(w, n);
    for (int k = 0; k < 3; ++k) w[k] -= delta * n[k];
    // Cramer's rule in the coordinate pair where e and D are least parallel.
    double x[3];
    vec_cross(e, D, x);
    int a0 = 0;
    for (int k = 1; k < 3; ++k)
      if (std::fabs(x[k]) > std::fabs(x[a0])) a0 = k;
    const int i0 = (a0 + 1) % 3, i1 = (a0 + 2) % 3;  // x[a0] = e[i0] D[i1] - e[i1] D[i0]
    const double det = x[a0];
    if (std::fabs(det) < 1e-4) return -1;
    // For e = (1, 0, 0), D = (0, 0, 1) and w = (2, 0, 5), det is -1 in the pair z, x, giving a = 2
    // and b = 5.
    const double a = (w[i0] * D[i1] - w[i1] * D[i0]) / det;
    const double b = (e[i0] * w[i1] - e[i1] * w[i0]) / det;
    double dist, cu;
    if (a >= 0 && a <= le) {
      dist = std::fabs(delta);
      // Samples are evenly spaced, so the first interval's width serves for this one too. e is a
      // unit vector, hence the division of a by the chord length.
      cu = c->params[i] + a * (c->params[1] - c->params[0]) / le;
    } else if (a > le) {
      // Past a chord end, the distance is to the point of that edge with the same b, and u is held
      // at the sample.
      dist = std::sqrt(delta * delta + (a - le) * (a - le));
      cu = c->params[i + 1];
    } else {
      dist = std::sqrt(delta * delta + a * a);
      cu = c->params[i];
    }
    if (dist < best) {
      best = dist;
      bu = cu;
      bb = b;
    }
  }
  *u = bu;
  *v = t->low_bound + bb * (t->high_bound - t->low_bound) / L;
  // The outputs are written even on failure; project_point_tcyl overwrites them in that case.
  return best < 1000000 ? 0 : -1;
}

int project_point_tcyl(const double point[3], gco::tcylinder* t, double tol, int start_given,
                       int closure, double result[9], double uv[2]) {
  if (!t || !t->curve || !t->curve->curve) return -1;
  if (t->curve->curve_type == GCO_STRING) {
    const auto* s = static_cast<const gco::string*>(t->curve->curve);
    if (string_segment_count(s) > 1) return project_point_tcyl_string(point, t, s, result, uv);
  }
  // A failed start is not fatal.
  if (start_given != 1 && tcyl_projection_start(point, t, &uv[0], &uv[1]) != 0) {
    double lo, hi;
    generator_param_range(t->curve, &lo, &hi);
    uv[0] = 0.5 * (lo + hi);
    uv[1] = 0.5 * (t->low_bound + t->high_bound);
  }
  int uclosed = 0, vclosed = 0;
  double box[4];
  if (closure == 1) tcyl_closed(t, &uclosed, &vclosed, box);
  // Starting above tol makes the first convergence test fail, so at least one Newton step is taken
  // even from a given start.
  double step = 2 * tol, pdu = 0, pdv = 0;
  int counter = 0;
  for (int k = 0; k < 100; ++k) {
    int span = -1;
    if (tcyl_point_and_derivs(uv, t, result, &span) != 0) return -1;
    if (step < tol) return 0;
    double du, dv;
    int flag;
    if (newton_step_point_surface(point, result, &du, &dv, &step, &flag) != 0) return -1;
    int cross = 0;
    tcyl_apply_step(uv, du, dv, pdu, pdv, uclosed, span, t, &cross);
    // The steps kept are the undamped Newton steps, since tcyl_apply_step damps its own copies.
    pdu = du;
    pdv = dv;
    // Counts crossings in a row: another crossing adds 1, a step without one resets to 0. The snap
    // is first tried at the eleventh.
    counter = (counter + cross) * cross;
    if (counter > 10) {
      // Alternating across a knot with a tangent break: the foot is on the knot.
      if (tcyl_knot_snap(uv, du, dv, span, t, result) == 0) return 0;
    }
  }
  return -1;
}

// Ruled surfaces.

int rsurface_point_and_derivs(const double uv[2], const gco::rsurface* r, double out[9]) {
  return eval_rsurface_points_derivs(r, 1, uv, out);
}

int rsurface_apply_step(double uv[2], double du, double dv, double prev_du, double prev_dv,
                        int ucode, int vcode, int uclosed, const double box[4]) {
  damp_reversed_step(&du, &dv, prev_du, prev_dv);
  const double u = uv[0];
  double u1 = u + du, v1 = uv[1] + dv;
  if (uclosed == 1) {
    // Crossing the seam takes two steps: over 0..1, a step from 0.9 to 1.2 stops at 1, and a
    // further step of 0.3 from there wraps to 0.3.
    if (u1 > box[2]) u1 = u < box[2] ? box[2] : u1 - (box[2] - box[0]);
    else if (u1 < box[0]) u1 = u > box[0] ? box[0] : u1 + (box[2] - box[0]);
  }
  // Code 1 marks the low side as degenerate, 2 the high side and 3 both. Only those sides stop the
  // step; elsewhere u and v may run past the box.
  if ((ucode == 1 || ucode == 3) && u1 < box[0]) u1 = box[0];
  else if ((ucode == 2 || ucode == 3) && u1 > box[2]) u1 = box[2];
  if ((vcode == 1 || vcode == 3) && v1 < box[1]) v1 = box[1];
  else if ((vcode == 2 || vcode == 3) && v1 > box[3]) v1 = box[3];
  uv[0] = u1;
  uv[1] = v1;
  return 0;
}

int rsurface_projection_start(const double point[3], gco::rsurface* r, double* u, double* v,
                              double* dist) {
  if (!r->generators || !r->generators[0] || !r->generators[1]) return -1;
  double t[11], c1[66], c2[66];
  for (int i = 0; i < 11; ++i) t[i] = 0.1 * i;
  if (eval_generator_tangents(r->generators[0], 11, t, 1, c1) != 0 ||
      eval_generator_tangents(r->generators[1], 11, t, 1, c2) != 0)
    return -1;
  double best = 0, cu = 0.5, cv = 0.5;
  bool found = false;
  for (int i = 0; i < 11; ++i) {
    // With jdir 1 the first curve runs backwards: ruling 3 joins its sample 7 to sample 3 of the
    // second curve.
    const double* a = c1 + 6 * (r->jdir == 1 ? 10 - i : i);
    const double* b = c2 + 6 * i;
    double foot[3], s, d;
    vec_project_point_to_line(a, b, point, 3, foot, &s, &d);
    // The small margin lets the first ruling pass the test d < best against its own distance.
    if (i == 0) best = d + 1e-6;
    if (d < best && s >= 0 && s <= 1) {
      best = d;
      cu = 0.1 * i;
      cv = s;
      found = true;
    }
  }
  for (int c = 0; c < 2; ++c) {
    double foot[3], s, d, lo, hi;
    if (project_point_to_generator(r->generators[c], point, foot, &s, &d) != 0 || d >= best)
      continue;
    generator_param_range(r->generators[c], &lo, &hi);
    if (hi == lo) continue;
    // The foot's parameter is scaled to 0..1: s = 3 on a range 2..6 gives 0.25, or 0.75 on the
    // first curve when jdir is 1.
    double w = (s - lo) / (hi - lo);
    if (c == 0 && r->jdir == 1) w = 1 - w;
    best = d;
    cu = w;
    cv = c == 0 ? 0.0 : 1.0;
    found = true;
  }
  *dist = best;
  // Without a usable foot the start is the middle of the surface, and the function still returns
  // 0.
  if (best < 100000 && found) {
    *u = cu;
    *v = cv;
  } else {
    *u = *v = 0.5;
  }
  return 0;
}

int project_point_rsurface(const double point[3], gco::rsurface* r, double tol, int start_given,
                           int closure, double result[9], double uv[2]) {
  if (!r || !r->generators) return -1;
  if (start_given != 1) {
    double d = 0;
    if (rsurface_projection_start(point, r, &uv[0], &uv[1], &d) == 0) {
      // A start distance below 0.01 tol ends the search without a Newton step; the evaluation
      // fills the result.
      if (d < 0.01 * tol && rsurface_point_and_derivs(uv, r, result) == 0) return 0;
    } else {
      // The curves cannot be sampled: the NURBS form of the surface gives the start only.
      gco::psurface* ps = nullptr;
      if (rsurface_to_psurface(r, &ps) == 0 && ps) {
        double pr[9], puv[2] = {0, 0};
        // The status is ignored because only a start value is wanted; the Newton loop below
        // decides success.
        project_point_psurface(point, ps, tol, 0, closure, pr, puv);
        double box[4];
        psurface_param_box(ps, box);
        // The NURBS form has its own parameter range, while the ruled surface runs over 0..1.
        // Ranges of 1e-4 or less are not scaled, which avoids dividing by almost nothing.
        if (box[2] - box[0] > 1e-4) puv[0] = (puv[0] - box[0]) / (box[2] - box[0]);
        if (box[3] - box[1] > 1e-4) puv[1] = (puv[1] - box[1]) / (box[3] - box[1]);
        uv[0] = puv[0];
        uv[1] = puv[1];
        free_psurface(&ps);
      }
    }
  }
  int uclosed = 0, vclosed = 0, ucode = 0, vcode = 0;
  double box[4];
  rsurface_closed(r, &uclosed, &vclosed, box);
  rsurface_degenerate_sides(r, &ucode, &vcode, box);
  // The step limits work on the unit square, so this must follow the two calls above, which are
  // also handed box.
  box[0] = box[1] = 0;
  box[2] = box[3] = 1;
  double step = 2 * tol, pdu = 0, pdv = 0;
  for (int k = 0; k < 100; ++k) {
    if (rsurface_point_and_derivs(uv, r, result) != 0) return -1;
    if (step < tol) return 0;
    double du, dv;
    int flag;
    if (newton_step_point_surface(point, result, &du, &dv, &step, &flag) != 0) return -1;
    rsurface_apply_step(uv, du, dv, pdu, pdv, ucode, vcode, uclosed, box);
    pdu = du;
    pdv = dv;
  }
  return -1;
}
