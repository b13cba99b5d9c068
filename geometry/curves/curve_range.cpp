/*
 * Reads and changes the parameter range and end points of conics, strings, pcurves and composite
 * curves. A new range on a conic just stores two angles, while strings and pcurves have their
 * geometry rewritten; for a pcurve the extents and trim_flag are stored first and trim_pcurve_impl
 * then cuts points and knots to them. Composite end points are resolved recursively through the
 * first and last member. Code that changes a pcurve's points must also free its cache, or later
 * evaluations would use old samples. The closed checks return the range along with their flag.
 */
#include "geometry/curves/curve_range.h"

#include <cmath>
#include <new>
#include <vector>

#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/comp_crv.h"
#include "gco/uniform_knots.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/planes_lines.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
// Bounds the recursion, so a composite that contains itself ends in -1 instead of exhausting the
// stack.
constexpr int kMaxCompDepth = 64;

gco_slot* curve_slot(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (!slot || !slot->header || !slot->record) return nullptr;
  return slot;
}

int string_extents_to_line(gco::string* s, double start, double end) {
  if (!s || s->nsections < 1 || !s->sections || s->sections[0].npoints < 2) return -1;
  const double params[2] = {start, end};
  double pts[6];
  // Both points are evaluated before either is stored, because the evaluation reads the points
  // being replaced.
  if (eval_string_params(s, 2, params, 1, pts) != 0) return -1;
  for (int i = 0; i < 6; ++i) s->sections[0].points[i] = pts[i];
  return 0;
}

int set_extents_by_type(int type, void* record, double start, double end, bool first_form) {
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(record);
      c->start_angle = start;
      c->end_angle = end;
      return 0;
    }
    case GCO_STRING:
      return string_extents_to_line(static_cast<gco::string*>(record), start, end);
    case GCO_PCURVE: {
      auto* pc = static_cast<gco::pcurve*>(record);
      // The extents are stored before trimming because trim_pcurve_impl takes its cut values from
      // the record. A failed trim leaves them and the flag set, with points and knots as they
      // were.
      pc->extents[0] = start;
      pc->extents[1] = end;
      pc->trim_flag = 1;
      return first_form ? trim_pcurve_to_extents(&pc) : trim_pcurve_to_extents2(&pc);
    }
    default:
      return -1;
  }
}

// Trim classes of an end: 0 leave, 1 cut, 2 nudge.
int end_class(double offset, double d, double end_span, int p) {
  // d is a millionth of the knot range. On a range of 10 it is 1e-5: an end more than 1e-6 off its
  // knot is cut, one between 1e-9 and 1e-6 is nudged, a closer one is left. The span test keeps a
  // nudge shorter than the control leg it moves along.
  if (offset > 0.1 * d) return 1;
  if (offset > 1e-4 * d && end_span > p * offset) return 2;
  return 0;
}

void report_too_small(const gco::pcurve* pc) {
  progress_error("Error in trim - parametric extent too small\n");
  progress_error("Extent from %f to %f\n", pc->extents[0], pc->extents[1]);
}

// Is the piece from the cut to the knot end long enough? leg: the length of the control
// leg at that end; span: the knot span there; piece: the parameter length left.
bool piece_long_enough(double piece, double leg, double span) {
  const double f = run_options.units_factor;
  // In effect the piece's share of the span, times the leg and the units factor, must exceed
  // 0.001. With leg 10, factor 1 and span 2 the fraction is 1e-4 and the piece must be longer than
  // 2e-4. A zero leg gives no length to compare and is refused.
  if (!(leg > 0.0)) return false;
  const double fraction = (f > 0.0) ? 0.001 / (leg * f) : 0.001 / leg;
  return piece > fraction * span;
}

double leg_length(const double* xyz_a, const double* xyz_b) {
  double d;
  vec_distance(xyz_a, xyz_b, &d);
  return d;
}

int trim_pcurve_impl(gco::pcurve** pcp, bool rebase) {
  if (!pcp || !*pcp) return -1;
  gco::pcurve* pc = *pcp;
  if (pc->trim_flag == 0) return 0;
  const int p = pc->degree;
  const int n0 = pc->npoints;
  const int m0 = pcurve_knot_count(p, n0);
  // The indices K[p] and K[n0 - 2] used below need at least degree + 1 points.
  if (p < 1 || n0 < p + 1 || !pc->points || m0 < 2) return -1;

  // Work on copies: the record is changed only when everything succeeded.
  std::vector<double> K(m0);
  // Stored knots count only for kind 'n'. Other kinds get uniform knots here, and on success these
  // become the record's explicit knots.
  if (pc->knots && pc->kind == 'n') {
    for (int i = 0; i < m0; ++i) K[i] = pc->knots[i];
  } else {
    util_uniform_knots(p, m0, K.data());
  }
  const double k0 = K[0];
  const double k1 = K[m0 - 1];
  const double d = 1e-6 * (k1 - k0);
  const double start = pc->extents[0];
  const double end = pc->extents[1];
  // With n + p - 1 knots and each end knot repeated p times, these differences are the first and
  // last spans. For a cubic with 4 points and knots 0 0 0 1 1 1 they are K[3] - K[0] and K[5] -
  // K[2].
  const int cs = end_class(std::fabs(start - k0), d, K[p] - k0, p);
  const int ce = end_class(std::fabs(end - k1), d, k1 - K[n0 - 2], p);

  // Neither end moves, so points and cache stay valid. The new knot array is filled before the old
  // one is freed, so a failed allocation changes nothing.
  if (cs == 0 && ce == 0) {
    if (pc->kind != 'n') {
      double* knots = new (std::nothrow) double[m0];
      if (!knots) return -1;
      for (int i = 0; i < m0; ++i) knots[i] = K[i];
      delete[] pc->knots;
      pc->knots = knots;
      pc->kind = 'n';
    }
    // Without rebase the flag stays set, and the stored extents go on giving the range.
    if (rebase) pc->trim_flag = 0;
    return 0;
  }

  std::vector<double> P(3 * (size_t)n0), W(n0);
  for (int i = 0; i < n0; ++i) {
    for (int k = 0; k < 3; ++k) P[3 * i + k] = pc->points[4 * i + k];
    W[i] = pc->points[4 * i + 3];
  }
  // Both legs are measured before any cut, so the check on the end uses the original first leg
  // even when the start was cut.
  const double first_leg = leg_length(&P[0], &P[3]);
  const double last_leg = leg_length(&P[3 * (n0 - 2)], &P[3 * (n0 - 1)]);
  int n = n0;

  if (cs == 1) {
    // A start at or near the last knot would leave next to nothing. It passes only when it is
    // still before k1 and the remaining piece is long enough.
    if (start > k1 - d &&
        !(start < k1 && piece_long_enough(k1 - start, last_leg, k1 - K[n0 - 2]))) {
      report_too_small(pc);
      return -1;
    }
    if (cut_bspline_at_param(P.data(), &n, p, K.data(), pc->rational, W.data(), 3, start, 2) !=
        0) {
      progress_error("Error in curve definition - trim value outside curve range\n");
      return -1;
    }
  } else if (cs == 2) {
    // The first control point moves along its leg by the offset times the start derivative, p *
    // (P1 - P0) / span. With p = 3, span 1 and offset 5e-8 it goes 1.5e-7 of the leg. The first p
    // knots move with it, so no minute span is created.
    const double w = (start - k0) * p / (K[p] - k0);
    for (int k = 0; k < 3; ++k) P[k] += w * (P[3 + k] - P[k]);
    for (int i = 0; i < p; ++i) K[i] += start - k0;
  }

  if (ce == 1) {
    // A start cut before the first knot moved K[0] there: extents wholly before the curve
    // would give a curve of nothing but its extended end piece, which the mirror case, a
    // start beyond the last knot, is refused for.
    if (cs == 1 && start < k0 && end <= k0) {
      report_too_small(pc);
      return -1;
    }
    // K[0] is read again because a cut or nudged start has moved it.
    if (end < K[0] + d &&
        !(end > K[0] && piece_long_enough(end - K[0], first_leg, K[p] - K[0]))) {
      report_too_small(pc);
      return -1;
    }
    if (cut_bspline_at_param(P.data(), &n, p, K.data(), pc->rational, W.data(), 3, end, 1) !=
        0) {
      progress_error("Error in curve definition - trim value outside curve range\n");
      return -1;
    }
  } else if (ce == 2) {
    // The start cut may have changed n, so the knot count is worked out anew. span is read before
    // the last p knots move, since it scales the shift of the last point: a positive diff
    // lengthens the last leg, a negative one shortens it.
    const int m = n + p - 1;
    const double kend = K[m - 1];
    const double span = kend - K[n - 2];
    const double diff = end - kend;
    for (int i = m - p; i < m; ++i) K[i] += diff;
    if (span > 0.0) {
      for (int k = 0; k < 3; ++k)
        P[3 * (n - 1) + k] += (p * diff / span) * (P[3 * (n - 1) + k] - P[3 * (n - 2) + k]);
    }
  }

  const int m = n + p - 1;
  // This allocation is the last step that can fail, so it comes before the record is touched.
  // Points go back into the record's own array and knots into room for m0, so the cuts must not
  // raise the count above n0.
  double* knots = pc->knots;
  if (!knots || pc->kind != 'n') {
    knots = new (std::nothrow) double[m0];
    if (!knots) return -1;
  }
  // Commit.
  free_pcurve_data(&pc->cache);
  for (int i = 0; i < n; ++i) {
    for (int k = 0; k < 3; ++k) pc->points[4 * i + k] = P[3 * i + k];
    pc->points[4 * i + 3] = W[i];
  }
  // A curve on 0 to 10 trimmed to 2 to 5 gets knots and extents 0 to 3 with rebase, and keeps 2 to
  // 5 without.
  const double shift = rebase ? K[0] : 0.0;
  for (int i = 0; i < m; ++i) knots[i] = K[i] - shift;
  if (knots != pc->knots) {
    delete[] pc->knots;
    pc->knots = knots;
  }
  pc->kind = 'n';
  pc->npoints = (int16_t)n;
  // The trim is now part of the geometry, so with the flag cleared another call returns at once.
  pc->trim_flag = 0;
  pc->extents[0] = knots[0];
  pc->extents[1] = knots[m - 1];
  return 0;
}

// Declared ahead because it and end_points_by_id call each other for nested composites.
int comp_end_points(gco_block* block, int gco_id, double ends[6], int depth);

int end_points_by_id(gco_block* block, int gco_id, double ends[6], int depth) {
  gco_slot* slot = curve_slot(block, gco_id);
  if (!slot) return -1;
  const double params[2] = {0.0, 1.0};
  switch (slot->header->type) {
    case GCO_CONIC:
      return eval_conic_points(static_cast<gco::conic*>(slot->record), 2, params, 1, ends);
    case GCO_STRING:
      return eval_string_params(static_cast<gco::string*>(slot->record), 2, params, 1, ends);
    case GCO_PCURVE:
      return get_pcurve_end_points(static_cast<gco::pcurve*>(slot->record), ends);
    case GCO_COMP_CRV:
      return comp_end_points(block, gco_id, ends, depth + 1);
    default:
      return -1;
  }
}

int comp_end_points(gco_block* block, int gco_id, double ends[6], int depth) {
  if (depth > kMaxCompDepth) return -1;
  gco_slot* slot = curve_slot(block, gco_id);
  if (!slot || slot->header->type != GCO_COMP_CRV) return -1;
  auto* cc = static_cast<gco::comp_crv*>(slot->record);
  if (cc->ncurves <= 0 || !cc->curve_ids) return -1;
  double a[6], b[6];
  if (end_points_by_id(block, cc->curve_ids[0], a, depth) != 0) return -1;
  if (end_points_by_id(block, cc->curve_ids[cc->ncurves - 1], b, depth) != 0) return -1;
  // A member with direction -1 is run backwards, so the composite starts at that member's end, the
  // last three doubles of a. Without a directions array both members count as forward.
  const bool first_back = cc->directions && cc->directions[0] == -1;
  const bool last_back = cc->directions && cc->directions[cc->ncurves - 1] == -1;
  for (int k = 0; k < 3; ++k) {
    ends[k] = first_back ? a[3 + k] : a[k];
    ends[3 + k] = last_back ? b[k] : b[3 + k];
  }
  return 0;
}

}  // namespace

void get_pcurve_extents(const gco::pcurve* pc, double* start, double* end) {
  if (pc->trim_flag) {
    *start = pc->extents[0];
    *end = pc->extents[1];
    return;
  }
  // Untrimmed, the knots give the range. Without stored knots it is 0 to the number of spans: 7
  // points of degree 3 give 0 to 4.
  const int m = pcurve_knot_count(pc->degree, pc->npoints);
  if (pc->knots && m > 0) {
    *start = pc->knots[0];
    *end = pc->knots[m - 1];
  } else {
    *start = 0.0;
    *end = pc->npoints - pc->degree;
  }
}

int get_curve_extents(gco_block* block, int gco_id, double* start, double* end) {
  gco_slot* slot = curve_slot(block, gco_id);
  // A missing slot, header or record becomes type -1 and ends in the same message as an
  // unsupported type.
  const int type = slot ? slot->header->type : -1;
  switch (type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(slot->record);
      *start = c->start_angle;
      *end = c->end_angle;
      return 0;
    }
    // A string's range is the fraction 0 to 1 whatever its number of points, while
    // project_point_to_string returns segment numbers; the two must not be mixed.
    case GCO_STRING:
      *start = 0.0;
      *end = 1.0;
      return 0;
    case GCO_PCURVE:
      get_pcurve_extents(static_cast<gco::pcurve*>(slot->record), start, end);
      return 0;
    default:
      progress_error("Error in definition of curve extents");
      progress_error("- unsupported curve type %d\n", type);
      return -1;
  }
}

int set_curve_trim(gco_block* block, int gco_id, double start, double end) {
  gco_slot* slot = curve_slot(block, gco_id);
  if (!slot) return -1;
  // Uses the rebasing trim: once a pcurve has been cut here its knots start at zero, so parameters
  // taken earlier no longer fit it.
  return set_extents_by_type(slot->header->type, slot->record, start, end, true);
}

int set_gco_curve_extents(gco_block* block, int gco_id, double start, double end) {
  gco_slot* slot = curve_slot(block, gco_id);
  if (!slot) return -1;
  // Uses the trim that keeps parameter values, so parameters inside the new range still mean the
  // same points.
  return set_extents_by_type(slot->header->type, slot->record, start, end, false);
}

int set_curve_extents(gco::generator* gen, double start, double end) {
  if (!gen || !gen->curve) return -1;
  return set_extents_by_type(gen->curve_type, gen->curve, start, end, false);
}

int trim_pcurve_to_extents(gco::pcurve** pc) { return trim_pcurve_impl(pc, true); }
int trim_pcurve_to_extents2(gco::pcurve** pc) { return trim_pcurve_impl(pc, false); }

int curve_end_points_by_id(gco_block* block, int gco_id, double ends[6]) {
  return end_points_by_id(block, gco_id, ends, 0);
}

int get_comp_crv_end_points(gco_block* block, int gco_id, double ends[6]) {
  return comp_end_points(block, gco_id, ends, 0);
}

int get_pcurve_end_points(gco::pcurve* pc, double ends[6]) {
  if (!pc || !pc->points || pc->npoints < 1) return -1;
  if (pc->kind == 'n' && pc->trim_flag) {
    return eval_nurbs_pcurve_points(pc, 2, pc->extents, 0, ends);
  }
  if (pc->kind != 'n' && pc->kind != 's' && pc->kind != 'z') return -1;
  // The first and last control points serve as the ends, which rests on end knots repeated degree
  // times. Control points are stored relative to origin, so it is added back.
  const double* a = pc->points;
  const double* b = pc->points + 4 * (pc->npoints - 1);
  for (int k = 0; k < 3; ++k) {
    ends[k] = a[k] + pc->origin[k];
    ends[3 + k] = b[k] + pc->origin[k];
  }
  return 0;
}

int set_curve_end_point(gco_block* block, int gco_id, const double point[3], int end) {
  gco_slot* slot = curve_slot(block, gco_id);
  if (!slot) return -1;
  switch (slot->header->type) {
    case GCO_CONIC:
      return set_conic_end_point(static_cast<gco::conic*>(slot->record), point, end);
    case GCO_STRING:
      return set_string_end_point(static_cast<gco::string*>(slot->record), point, end);
    case GCO_PCURVE:
      return set_pcurve_end_control_point(static_cast<gco::pcurve*>(slot->record), point, end);
    default:
      return -1;
  }
}

int set_conic_end_point(gco::conic* c, const double point[3], int end) {
  if (!c || (end != 0 && end != 1)) return -1;
  // An arc is rebuilt through three points: its old middle and one old end stay, the other end is
  // replaced. c is written only after the new arc exists, so a failure leaves it unchanged.
  if (c->type == 'a') {
    const double params[3] = {0.0, 0.5, 1.0};
    double pts[9];
    if (eval_conic_points(c, 3, params, 1, pts) != 0) return -1;
    for (int k = 0; k < 3; ++k) pts[(end == 0 ? 0 : 6) + k] = point[k];
    gco::conic* arc = nullptr;
    const int rc = create_arc_3points(pts, &arc);
    if (rc != 0 || !arc) return rc != 0 ? rc : -1;
    for (int k = 0; k < 3; ++k) c->vertex[k] = arc->vertex[k];
    c->hmajor = arc->hmajor;
    c->start_angle = arc->start_angle;
    c->end_angle = arc->end_angle;
    // The new end may lie off the old plane, so the axes are taken over with the centre and the
    // angles.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) c->orient[i][j] = arc->orient[i][j];
    c->theta = 0.0;
    c->hminor = 0.0;
    free_conic(&arc);
    return 0;
  }
  // Other conics are not reshaped. The call succeeds when the point already lies at that end,
  // within the square root of 1e-7, about 0.0003.
  const double u = end;
  double q[3];
  if (eval_conic_points(c, 1, &u, 1, q) != 0) return -1;
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += (q[k] - point[k]) * (q[k] - point[k]);
  return d2 < 1e-7 ? 0 : -1;
}

int set_string_end_point(gco::string* s, const double point[3], int end) {
  if (!s || (end != 0 && end != 1) || s->nsections < 1 || !s->sections) return -1;
  gco::string_section& sec = s->sections[end == 0 ? 0 : s->nsections - 1];
  if (sec.npoints < 1 || !sec.points) return -1;
  double* target = sec.points + (end == 0 ? 0 : 3 * (sec.npoints - 1));
  for (int k = 0; k < 3; ++k) target[k] = point[k];
  return 0;
}

int set_pcurve_end_control_point(gco::pcurve* pc, const double point[3], int end) {
  if (!pc || (end != 0 && end != 1) || !pc->points || pc->npoints < 1) return -1;
  double* target = pc->points + (end == 0 ? 0 : 4 * (pc->npoints - 1));
  // Evaluation adds origin back, so it is taken off here. The point's weight stays as it was.
  for (int k = 0; k < 3; ++k) target[k] = point[k] - pc->origin[k];
  // Moving a control point changes every sample of the spans it supports, not only the
  // end sample, so the table is rebuilt on its next use.
  free_pcurve_data(&pc->cache);
  return 0;
}

int check_curve_closed(gco_slot* slot, int* closed, double range[2]) {
  const int type = (slot && slot->header && slot->record) ? slot->header->type : -1;
  switch (type) {
    case GCO_CONIC:
      check_conic_closed(static_cast<gco::conic*>(slot->record), closed, range);
      return 0;
    // A string is reported open even when its first and last points coincide.
    case GCO_STRING:
      *closed = 0;
      range[0] = 0.0;
      range[1] = 1.0;
      return 0;
    case GCO_PCURVE:
      check_pcurve_closed(static_cast<gco::pcurve*>(slot->record), closed, range);
      return 0;
    default:
      progress_error("Error in checking of curve for closed condition\n");
      return -1;
  }
}

void check_conic_closed(const gco::conic* c, int* closed, double range[2]) {
  range[0] = c->start_angle;
  range[1] = c->end_angle;
  // The absolute span makes the test independent of the angles' order. Arcs and ellipses count as
  // closed within 1e-5 of one full turn.
  const double span = std::fabs(c->end_angle - c->start_angle);
  *closed = ((c->type == 'a' || c->type == 'e') && std::fabs(span - kTwoPi) < 1e-5) ? 1 : 0;
}

void check_pcurve_closed(gco::pcurve* pc, int* closed, double range[2]) {
  *closed = 0;
  get_pcurve_extents(pc, &range[0], &range[1]);
  const int n = pc->npoints;
  // Two points or fewer cannot form a loop; range has already been filled in, with closed left at
  // 0.
  if (n <= 2 || !pc->points) return;
  auto differ = [](const double* a, const double* b, double t) {
    return std::fabs(a[0] - b[0]) > t || std::fabs(a[1] - b[1]) > t || std::fabs(a[2] - b[2]) > t;
  };
  // Closed means the ends agree within t on each axis while some other point does not. t runs from
  // 1e-3 down to 1e-6 so that small loops are recognised: a loop 0.0005 across with equal ends
  // shows no difference at 1e-3 but is found at 1e-4. A curve smaller than that counts as open.
  double t = 0.001;
  if (pc->trim_flag) {
    // A trimmed curve need not end on its control points, so the ends are evaluated and its middle
    // stands in for the other points.
    const double params[3] = {0.0, 0.5, 1.0};
    double pts[9];
    if (eval_pcurve_points(pc, 3, params, 1, pts) != 0) return;
    for (int pass = 0; pass < 4; ++pass, t /= 10.0) {
      if (differ(pts, pts + 6, t)) return;
      if (differ(pts, pts + 3, t)) {
        *closed = 1;
        return;
      }
    }
    return;
  }
  const double* first = pc->points;
  const double* last = pc->points + 4 * (n - 1);
  for (int pass = 0; pass < 4; ++pass, t /= 10.0) {
    if (differ(first, last, t)) return;
    // Any inner control point away from the shared end is enough. origin can be left out, as it
    // cancels in the differences.
    for (int i = 1; i < n - 1; ++i) {
      if (differ(pc->points + 4 * i, last, t)) {
        *closed = 1;
        return;
      }
    }
  }
}
