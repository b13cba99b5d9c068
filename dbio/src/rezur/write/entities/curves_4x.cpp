#include "dbio/src/rezur/write/entities/curves_4x.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "brep/faces/point_refinement.h"
#include "brep/shapes/pipe_centre_line.h"
#include "brep/shapes/sweep_numerics.h"
#include "dbio/src/rezur/write/entities/entity_slot.h"
#include "dbio/src/rezur/write/entity_records.h"
#include "dbio/src/rezur/write/point_writer.h"
#include "dbio/src/rezur/write/subrecords.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"

namespace rezur_write {

int force_continuity = 0;

namespace {

constexpr int kBspline = 8, kBezier = 9, kNspline = 12, kString = 70;
constexpr int kPropertyCode = 40962;
// A Bezier entity holds at most eight control points.
constexpr int kMaxBezierPoints = 8;
constexpr double kMaxChords = 65535.0;

gco::pcurve* pcurve_of(gco_block* block, int gco_id, int count) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_PCURVE);
  return s ? static_cast<gco::pcurve*>(s->record) : nullptr;
}

int kind_word(int value) { return dw_srec96(7, 1, &value); }

int property_one() {
  const int one = 1;
  return dw_srec1728(kPropertyCode, 1, 1, &one, nullptr);
}

// n control points (x, y, z, w) with the origin added; weight forced to 1 when asked.
std::vector<double> placed_points(const double* points, int n, const double origin[3],
                                  bool unit_weight) {
  std::vector<double> out(points, points + 4 * static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) out[4 * i + k] += origin[k];
    if (unit_weight) out[4 * i + 3] = 1.0;
  }
  return out;
}

int simple_spline(int type, int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::pcurve* pc = pcurve_of(block, gco_id, count);
  if (!pc || !pc->points || pc->npoints < 1) return -1;
  std::vector<double> pts;
  try {
    pts = placed_points(pc->points, pc->npoints, pc->origin, false);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0 ||
      kind_word(type == kBspline ? 16 : 24) != 0 || dw_colour_4x(gco_id, block, count) != 0 ||
      dw_srec1664(pc->degree, pc->npoints) != 0 || dw_srec1120(pc->npoints, pts.data()) != 0 ||
      property_one() != 0 || subordinate_mark(gco_id, block, count, kSubordinateCurve) != 0 ||
      datum_target_reserve(gco_id, count) != 0)
    return -1;
  return close_entity_tagged_4x(type, gco_id, block, count, 1, c4x_id);
}

double segment_distance(const double* p, const double* a, const double* b) {
  double d[3], r[3];
  for (int k = 0; k < 3; ++k) {
    d[k] = b[k] - a[k];
    r[k] = p[k] - a[k];
  }
  const double L2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  double f = L2 > 0.0 ? (r[0] * d[0] + r[1] * d[1] + r[2] * d[2]) / L2 : 0.0;
  f = f < 0.0 ? 0.0 : (f > 1.0 ? 1.0 : f);
  for (int k = 0; k < 3; ++k) r[k] -= f * d[k];
  return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

// Largest distance of the curve over (ta, tb) from the chord a-b: the worst of the inner
// samples, then golden sections between its neighbours. With stop_above, the measure ends
// as soon as the height passes it (*height then the height so far): only for a caller that
// knows every parameter of the chord evaluates. apart: the curve's lists evaluate each
// parameter on its own (their points do not depend on the others of the list), so the
// inner samples may be taken a few at a time. 0, or -1 for a failed evaluation.
int measured_chord_height(gco::pcurve* pc, double ta, double tb, const double* a,
                          const double* b, double* height,
                          double stop_above = std::numeric_limits<double>::infinity(),
                          bool apart = false) {
  constexpr int kParts = 16, kSections = 24;
  double t[kParts + 1], q[3 * (kParts + 1)];
  for (int j = 0; j <= kParts; ++j) t[j] = ta + (tb - ta) * j / kParts;
  if (apart && stop_above < std::numeric_limits<double>::infinity()) {
    // The middle first: on a high chord it usually settles the measure. Never one alone,
    // which a list would hand to the lone-parameter evaluator.
    constexpr int kGroups[5][2] = {{7, 9}, {1, 3}, {4, 6}, {10, 12}, {13, 15}};
    for (const auto& group : kGroups) {
      const int first = group[0], last = group[1];
      if (eval_pcurve_points(pc, last - first + 1, t + first, 0, q + 3 * first) != 0) return -1;
      for (int j = first; j <= last; ++j) {
        const double d = segment_distance(q + 3 * j, a, b);
        if (d > stop_above) {
          *height = d;
          return 0;
        }
      }
    }
  } else if (eval_pcurve_points(pc, kParts - 1, t + 1, 0, q + 3) != 0) {
    return -1;
  }
  int worst = 1;
  double h = 0.0;
  for (int j = 1; j < kParts; ++j) {
    const double d = segment_distance(q + 3 * j, a, b);
    if (d > h) h = d, worst = j;
  }
  *height = h;
  if (h > stop_above) return 0;
  auto at = [&](double x, double* d) {
    double p[3];
    if (eval_pcurve_points(pc, 1, &x, 0, p) != 0) return -1;
    *d = segment_distance(p, a, b);
    if (*d > h) h = *d;
    return 0;
  };
  const double g = 0.5 * (std::sqrt(5.0) - 1.0);
  double lo = t[worst - 1], hi = t[worst + 1];
  double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo), f1 = 0.0, f2 = 0.0;
  if (at(x1, &f1) != 0) return -1;
  if (h <= stop_above && at(x2, &f2) != 0) return -1;
  for (int i = 0; i < kSections && h <= stop_above; ++i) {
    if (f1 > f2) {
      hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo);
      if (at(x1, &f1) != 0) return -1;
    } else {
      lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo);
      if (at(x2, &f2) != 0) return -1;
    }
  }
  *height = h;
  return 0;
}

// True when every parameter from a little below the least of params to a little above the
// greatest evaluates on pc. On a polynomial curve of the stored-knot kind only the range
// and the span search can refuse a parameter; when the knots of the spans the search can
// give (degree - 1 .. m - degree) never decrease and one of them carries the curve, the
// parameters taken form one interval: two that evaluate hold all between them. The margin
// covers the rounding of the chord samples beyond their chord's ends.
bool evaluates_throughout(gco::pcurve* pc, const std::vector<double>& params) {
  if (!pc || pc->kind != 'n' || !pc->points || !pc->knots || pc->degree < 1 ||
      pc->degree > 12 || pc->npoints < pc->degree + 1 || params.empty())
    return false;
  const int p = pc->degree, m = pc->npoints + p - 1;
  const double* U = pc->knots;
  for (int i = 0; i < m; ++i)
    if (!std::isfinite(U[i])) return false;
  const double tol = 1e-7 * (U[m - 1] - U[0]);
  bool carried = false;
  for (int i = p; i <= m - p; ++i) {
    if (!(U[i] >= U[i - 1])) return false;
    if (U[i] > U[i - 1] + tol) carried = true;
  }
  if (!carried) return false;
  double lo = params[0], hi = params[0];
  for (double t : params) {
    if (!std::isfinite(t)) return false;
    lo = std::min(lo, t);
    hi = std::max(hi, t);
  }
  const double margin = 1e-6 * (hi - lo) + 1e-12 * std::max(std::fabs(lo), std::fabs(hi)) + 1e-300;
  const double ends[2] = {lo - margin, hi + margin};
  double q[3];
  for (double x : ends)
    if (eval_pcurve_points(pc, 1, &x, 0, q) != 0) return false;
  // After an evaluation: the weight check may have made the record polynomial.
  return pc->rational == 0;
}

// The curvature table's chords can stand higher than tol (its count is rounded and its
// parameters interpolated linearly): a chord measured higher is split at its middle
// parameter until its pieces keep to tol. heights: those of the chords of params as
// measured, or empty. 0, or -1 for a failed evaluation or a string of more chords than a
// point sub-record counts.
int split_high_chords(gco::pcurve* pc, double tol, std::vector<double>* points,
                      std::vector<double>* params, const std::vector<double>& heights) {
  struct pending {
    double t, p[3];
    int depth;
  };
  constexpr int kMaxDepth = 30;
  const size_t n = params->size();
  if (n < 2) return 0;
  const double span = (*params)[n - 1] - (*params)[0];
  // Where no parameter can fail, a chord that is split anyway, or is not split whatever its
  // height, needs no more of its measure than decides that.
  const bool settled_early = evaluates_throughout(pc, *params);
  // A knot vector that decreases anywhere has its lists evaluated parameter by parameter.
  bool apart = false;
  if (settled_early)
    for (int i = 1; i < pc->npoints + pc->degree - 1; ++i)
      if (pc->knots[i] < pc->knots[i - 1]) apart = true;
  std::vector<double> T{(*params)[0]}, P(points->begin(), points->begin() + 3);
  std::vector<pending> stack;
  for (size_t i = 1; i < n; ++i) {
    pending end{(*params)[i], {(*points)[3 * i], (*points)[3 * i + 1], (*points)[3 * i + 2]}, 0};
    stack.push_back(end);
    while (!stack.empty()) {
      pending& right = stack.back();
      const double ta = T.back();
      const bool splittable = right.depth < kMaxDepth && right.t - ta > 1e-12 * span;
      double h = 0.0;
      if (right.depth == 0 && heights.size() + 1 == n) {
        h = heights[i - 1];
      } else if (splittable || !settled_early) {
        const double stop = settled_early ? tol : std::numeric_limits<double>::infinity();
        if (measured_chord_height(pc, ta, right.t, &P[P.size() - 3], right.p, &h, stop,
                                  apart) != 0)
          return -1;
      }
      if (h > tol && splittable) {
        pending mid{0.5 * (ta + right.t), {0, 0, 0}, ++right.depth};
        if (eval_pcurve_points(pc, 1, &mid.t, 0, mid.p) != 0) return -1;
        stack.push_back(mid);
        continue;
      }
      T.push_back(right.t);
      P.insert(P.end(), right.p, right.p + 3);
      stack.pop_back();
      if (static_cast<double>(T.size() - 1) > kMaxChords) return -1;
    }
  }
  *params = std::move(T);
  *points = std::move(P);
  return 0;
}

double units_or_one() {
  const double u = run_options.units_factor;
  return u >= 1e-5 && u <= 1e6 ? u : 1.0;
}

}  // namespace

int dw_bspline_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return simple_spline(kBspline, gco_id, block, count, c4x_id);
}

int dw_bezier_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  return simple_spline(kBezier, gco_id, block, count, c4x_id);
}

int dw_nspline_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::pcurve* pc = pcurve_of(block, gco_id, count);
  if (!pc || !pc->points || !pc->knots || pc->degree < 1 || pc->npoints < pc->degree + 1)
    return -1;
  const int d = pc->degree, n = pc->npoints, m = n + d - 1;
  // The reader takes no curve whose knots hold no span: none is written.
  const int spans = count_knot_spans(m, d, pc->knots);
  if (spans <= 0) {
    progress_error("Error - gco id %d: its knots hold no span - entity not written\n", gco_id);
    return -1;
  }
  std::vector<double> pts;
  try {
    pts.assign(pc->points, pc->points + 4 * static_cast<size_t>(n));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // Homogeneous products for the file only; the record keeps its own points.
  for (int i = 0; i < n; ++i) {
    double* p = &pts[4 * static_cast<size_t>(i)];
    if (pc->rational == 1)
      for (int k = 0; k < 3; ++k) p[k] *= p[3];
    else
      p[3] = 1.0;
  }
  dw_open_entity_4x();
  if (dw_vis_4x(gco_id, block, count) != 0) return -1;
  if (kind_word(16) != 0) return -101;
  if (dw_colour_4x(gco_id, block, count) != 0) return -1;
  const int header[15] = {d, n, spans, pc->uniform, pc->rational,
                          pc->closed, 0, pc->planar, 1, pc->trim_flag, 0, 0, 0, 0, 0};
  if (dw_srec2784(header) != 0) return -102;
  const double zeros[4] = {0, 0, 0, 0};
  if (dw_srec1184(4, zeros) != 0) return -103;
  if (dw_srec1056(1, pc->origin) != 0) return -104;
  if (pc->trim_flag == 1) {
    if (dw_srec3040(pc->extents[0], pc->extents[1]) != 0) return -105;
  } else if (dw_srec3040(pc->knots[0], pc->knots[m - 1]) != 0) {
    return -106;
  }
  if (dw_srec3104(m, pc->knots) != 0) return -107;
  if (dw_srec1120(n, pts.data()) != 0) return -108;
  if (subordinate_mark(gco_id, block, count, kSubordinateCurve) != 0) return -109;
  if (datum_target_reserve(gco_id, count) != 0) return -1;
  return close_entity_tagged_4x(kNspline, gco_id, block, count, 1, c4x_id);
}

int dw_asd_curve_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  const gco::pcurve* pc = pcurve_of(block, gco_id, count);
  if (!pc || !pc->points || !pc->knots || pc->degree < 1 || pc->npoints < pc->degree + 1)
    return -1;
  const int n = pc->npoints;
  std::vector<double> xyz, weights, segments;
  int nseg = 0, degree = 0;
  try {
    xyz.resize(3 * static_cast<size_t>(n));
    weights.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      for (int k = 0; k < 3; ++k) xyz[3 * i + k] = pc->points[4 * i + k];
      weights[i] = pc->points[4 * i + 3];
    }
  } catch (const std::bad_alloc&) {
    return -1;
  }
  const int rational = pc->rational > 0 ? 1 : 0;
  // A polynomial curve keeps its degree; the check needs no fit for it.
  if (!rational && pc->degree + 1 > kMaxBezierPoints) {
    progress_error("Curve - degree %d  - cannot convert to ASD\n", pc->degree);
    return -1;
  }
  if (split_bspline_to_bezier(xyz.data(), n, pc->degree, pc->knots, rational, weights.data(),
                              &segments, &nseg, &degree) != 0)
    return -1;
  if (degree + 1 > kMaxBezierPoints) {
    progress_error("Curve - degree %d  - cannot convert to ASD\n", degree);
    return -1;
  }
  const int k = degree + 1;
  std::vector<double> cps(4 * static_cast<size_t>(k));
  int last = 0;
  for (int s = 0; s < nseg; ++s) {
    const double* seg = &segments[static_cast<size_t>(s) * 3 * k];
    for (int i = 0; i < k; ++i) {
      for (int c = 0; c < 3; ++c) cps[4 * i + c] = seg[3 * i + c] + pc->origin[c];
      cps[4 * i + 3] = 1.0;
    }
    dw_open_entity_4x();
    if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0 ||
        kind_word(24) != 0 || dw_srec1664(degree, k) != 0 || dw_srec1120(k, cps.data()) != 0 ||
        property_one() != 0)
      return -1;
    if (close_entity_tagged_4x(kBezier, gco_id, block, count, 1, &last) != 0) return -1;
  }
  if (c4x_id) *c4x_id = last;
  return 0;
}

int eval_pcurve_nsegs_4x(const gco::pcurve* pc, double tol) {
  std::vector<double> counts, params;
  std::vector<int> flags;
  int last = 0;
  if (pcurve_chord_subdivision(pc, tol, &counts, &params, &flags, &last,
                               chord_options_writer(force_continuity)) != 0)
    return -1;
  const double c = std::ceil(counts[static_cast<size_t>(last)] - 0.01);
  // More chords than a point sub-record can count is no string of one record.
  if (!(c >= 0.0) || c > kMaxChords) return -1;
  return static_cast<int>(c);
}

int pcurve_string_points_4x(gco::pcurve* pc, int n, std::vector<double>* points,
                            std::vector<double>* params, double tol) {
  if (!pc || n < 1 || !points || !params) return -1;
  // Chord heights go as 1 / count^2: more chords along the same table, a pass or two.
  constexpr int kCountPasses = 2;
  std::vector<double> table, counts, nodes, heights;
  std::vector<int> flags;
  int last = 0;
  try {
    if (pcurve_chord_subdivision(pc, tol, &table, &nodes, &flags, &last,
                                 chord_options_writer(force_continuity)) != 0)
      return -1;
    int m = n;
    for (int pass = 0;; ++pass) {
      counts = table;
      if (last >= 4 && last % 4 == 0)
        distribute_span_points(last / 4, m, counts.data(), nullptr, 0, flags.data(), 2);
      params->assign(static_cast<size_t>(m) + 1, 0.0);
      points->assign(3 * (static_cast<size_t>(m) + 1), 0.0);
      if (counts_to_parameters(last, counts.data(), nodes.data(), m, params->data()) != 0)
        return -1;
      if (eval_pcurve_points(pc, m + 1, params->data(), 0, points->data()) != 0) return -1;
      heights.clear();
      if (pass == kCountPasses) break;
      double worst = 0.0;
      for (int i = 0; i < m; ++i) {
        double h = 0.0;
        if (measured_chord_height(pc, (*params)[i], (*params)[i + 1], &(*points)[3 * i],
                                  &(*points)[3 * i + 3], &h) != 0)
          return -1;
        heights.push_back(h);
        worst = std::max(worst, h);
      }
      if (worst <= tol) return 0;
      const double grown = std::ceil(m * std::sqrt(worst / tol));
      if (!(grown <= kMaxChords)) break;
      m = std::max(m + 1, static_cast<int>(grown));
    }
    return split_high_chords(pc, tol, points, params, heights);
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

int dw_2dnspline_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  gco::pcurve* source = pcurve_of(block, gco_id, count);
  if (!source) return -1;
  const double tol = 0.01 / units_or_one();
  // The trim works on a copy: the block keeps its curve as it was.
  gco::pcurve* pc = copy_pcurve(&source);
  if (!pc) return -1;
  struct holder {
    gco::pcurve* p;
    ~holder() {
      if (p) free_pcurve(&p);
    }
  } hold{pc};
  if (pc->trim_flag == 1 && trim_pcurve_to_extents(&hold.p) != 0) {
    progress_error("Error trimming pcurve to trim limits\n");
    return -1;
  }
  const int chords = eval_pcurve_nsegs_4x(hold.p, tol);
  if (chords <= 0) {
    progress_error("Error evaluating nsegs for 2d string representation\n");
    return -1;
  }
  std::vector<double> points, params;
  try {
    points.reserve(3 * (static_cast<size_t>(chords) + 1));
    params.reserve(static_cast<size_t>(chords) + 1);
  } catch (const std::bad_alloc&) {
    progress_error("Error 8408 in malloc dw_2dnspline_4x\n");
    return -1;
  }
  if (pcurve_string_points_4x(hold.p, chords, &points, &params, tol) != 0) return -1;
  const int npoints = static_cast<int>(params.size());
  dw_open_entity_4x();
  if (dw_realm_4x(gco_id, block, count) != 0 || dw_vis_4x(gco_id, block, count) != 0 ||
      dw_srec1056(npoints, points.data()) != 0 || datum_target_reserve(gco_id, count) != 0)
    return -1;
  return close_entity_tagged_4x(kString, gco_id, block, count, 1, c4x_id);
}

int WR_curve_4x(int gco_id, gco_block* block, int count, int* c4x_id) {
  gco_slot* s = entity_slot_4x(block, gco_id, count, GCO_PCURVE);
  if (!s) return -1;
  const auto* pc = static_cast<const gco::pcurve*>(s->record);
  int rc = -1;
  switch (pc->kind) {
    case 'n':
      if (rezur_write_options.c4x_asd) {
        rc = dw_asd_curve_4x(gco_id, block, count, c4x_id);
      } else if (s->header->realm == 'm') {
        rc = dw_nspline_4x(gco_id, block, count, c4x_id);
      } else {
        ++run_status.write_warning;
        progress_warn("Warning, DRAW or VIEW mode NSPLINE entity not supported by REZUR 4X\n");
        progress_warn("         Creating REZUR 4x string approximation.\n");
        rc = dw_2dnspline_4x(gco_id, block, count, c4x_id);
      }
      break;
    case 's': rc = dw_bspline_4x(gco_id, block, count, c4x_id); break;
    case 'z': rc = dw_bezier_4x(gco_id, block, count, c4x_id); break;
    default: break;
  }
  return rc < 0 ? -1 : 0;
}

}  // namespace rezur_write
