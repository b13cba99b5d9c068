/*
 * Fits an edge's curve to its two vertices by projecting both positions onto the curve and storing
 * the result as the curve's limits. The entry point picks the routine by the type of the curve's
 * slot: a conic gets new angles, a string new end points, and a pcurve new extents. The pcurve
 * case is the long one, since a closed curve whose ends come out in the wrong order is first
 * joined with itself so that the wanted piece can run across the seam. Its closeness limits are
 * lengths turned into parameter distances from the curve's first span.
 */
#include "brep/prep/edge_curve_trim.h"

#include <cmath>

#include "framework/run_log.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

const char* const kOrderError = "Error in vertex trimming points on edge bcurve - incorrect order\n";

// The edge's curve slot and the positions of its start and end vertex; null when any of
// them is missing.
gco_slot* edge_curve_and_ends(gco_block* block, int edge_id, const double** p0,
                              const double** p1) {
  // The positions handed back point into the vertex records and are not copies.
  auto* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  if (!e) return nullptr;
  auto* v0 = gco_record_of<gco::vertex>(block, e->vertid[0], GCO_VERTEX);
  auto* v1 = gco_record_of<gco::vertex>(block, e->vertid[1], GCO_VERTEX);
  gco_slot* cs = gco_slot_at(block, e->curvid);
  if (!v0 || !v1 || !cs || !cs->header || !cs->record) return nullptr;
  *p0 = v0->org;
  *p1 = v1->org;
  return cs;
}

double dist3(const double* a, const double* b) {
  const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct knot_span {
  double first = 0.0, last = 0.0;  // the knot range
  double lead = 0.0;               // the first span, k[p] - k[0]
  double leg = 0.0;                // |P1 - P0|
  int degree = 0;
};

bool read_knots(const gco::pcurve* pc, knot_span* k) {
  const int p = pc->degree, m = pcurve_knot_count(pc->degree, pc->npoints);
  // More than p knots are needed to read knots[p], and two points to measure the first leg.
  if (!pc->knots || !pc->points || p < 1 || pc->npoints < 2 || m <= p) return false;
  k->degree = p;
  k->first = pc->knots[0];
  k->last = pc->knots[m - 1];
  k->lead = pc->knots[p] - pc->knots[0];
  const double* a = pc->points;
  const double* b = pc->points + 4;
  k->leg = dist3(a, b);
  return true;
}

// The parameter closeness for about 1e-4 of length along the curve.
double closeness_d(const knot_span& k) {
  if (k.lead > 1e-4) {
    // Speed at the start is about degree * leg / lead, so dividing a length by it gives a
    // parameter distance. Degree 3, lead 1 and leg 10 give 1e-4 / 30, about 3.3e-6; a leg of 0.01
    // would give 0.0033 and is held to 0.001.
    if (k.leg > 1e-4) return std::fmin(0.001, k.lead * 1e-4 / (k.degree * k.leg));
    return 1e-5;
  }
  const double range = k.last - k.first;
  // A very short knot range needs a limit well below its own length: a range of 5e-5 gives 5e-6.
  if (range > 1e-13 && range < 1e-4) return 0.1 * range;
  return 1e-5;
}

// The same for about 0.001 of length.
double closeness_l(const knot_span& k) {
  if (k.leg > 1e-4 && k.lead > 1e-4) return 0.001 * k.lead / (k.degree * k.leg);
  return 0.001;
}

// The curve joined with itself, cut to [t0, t1] given in the old curve's parameters (range
// starting at cs). Null when the join or the cut fails; the old curve is not touched.
gco::pcurve* cycled_copy(gco::pcurve* pc, double cs, double t0, double t1) {
  gco::pcurve* joined = nullptr;
  if (join_pcurves(pc, pc, &joined) != 0 || !joined) return nullptr;
  // The join cuts a trimmed curve to its range first, which moves its start to 0.
  double js = 0.0, je = 0.0;
  get_pcurve_extents(joined, &js, &je);
  joined->trim_flag = 1;
  // The joined curve covers two turns, so t1 may pass the end of the first. With cs 2 and js 0,
  // the interval 5 to 7 becomes 3 to 5.
  joined->extents[0] = t0 - cs + js;
  joined->extents[1] = t1 - cs + js;
  if (trim_pcurve_to_extents(&joined) != 0) {
    free_pcurve(&joined);
    return nullptr;
  }
  return joined;
}

// The slot owns its record, so the old curve is freed here and a pointer to it held by the caller
// must be read again from the slot.
void replace_pcurve(gco_slot* slot, gco::pcurve* fresh) {
  auto* old = static_cast<gco::pcurve*>(slot->record);
  free_pcurve(&old);
  slot->record = fresh;
}

}  // namespace

int trim_edge_curve_to_vertices(gco_block* block, int edge_id) {
  if (edge_id < 0) return -1;
  auto* e = gco_record_of<gco::edge>(block, edge_id, GCO_EDGE);
  if (!e) return -1;
  switch (gco_slot_type(block, e->curvid)) {
    case GCO_CONIC:
      return trim_edge_conic_to_vertices(block, edge_id);
    case GCO_STRING:
      return trim_edge_string_to_vertices(block, edge_id);
    case GCO_PCURVE:
      return trim_edge_pcurve_to_vertices(block, edge_id);
    default:
      return -1;
  }
}

int trim_edge_conic_to_vertices(gco_block* block, int edge_id) {
  const double *p0 = nullptr, *p1 = nullptr;
  gco_slot* cs = edge_curve_and_ends(block, edge_id, &p0, &p1);
  if (!cs || cs->header->type != GCO_CONIC) return -1;
  auto* c = static_cast<gco::conic*>(cs->record);
  double foot[3], a = 0.0, b = 0.0, dist = 0.0;
  if (project_point_to_conic(c, p0, foot, &a, &dist) != 0) return -1;
  if (project_point_to_conic(c, p1, foot, &b, &dist) != 0) {
    progress_error("Error in location of vertex trimming point on edge conic\n");
    return -1;
  }
  // Coincident vertices, or an end that lands before the start, mean a whole turn.
  if (a > b - 1e-7 && (dist3(p0, p1) < 1e-5 || (b - a) * c->hmajor < 1e-7)) b += kTwoPi;
  // The angles are written only after both projections have succeeded. The end may pass a full
  // turn: angles of 6.0 and 0.5 are stored as 6.0 and about 6.78.
  c->start_angle = a;
  c->end_angle = b;
  return 0;
}

int trim_edge_string_to_vertices(gco_block* block, int edge_id) {
  const double *p0 = nullptr, *p1 = nullptr;
  gco_slot* cs = edge_curve_and_ends(block, edge_id, &p0, &p1);
  if (!cs || cs->header->type != GCO_STRING) return -1;
  auto* s = static_cast<gco::string*>(cs->record);
  if (s->nsections < 1 || !s->sections || s->sections[0].npoints < 2 || !s->sections[0].points)
    return -1;
  double f0[3], f1[3], t = 0.0, dist = 0.0;
  if (project_point_to_string(s, p0, f0, &t, &dist) != 0) return -1;
  if (project_point_to_string(s, p1, f1, &t, &dist) != 0) return -1;
  // Both feet are found before this write, because the second projection must still see the
  // unchanged string. The first two points of the first section are the ones replaced.
  double* pts = s->sections[0].points;
  for (int k = 0; k < 3; ++k) {
    pts[k] = f0[k];
    pts[3 + k] = f1[k];
  }
  return 0;
}

int trim_edge_pcurve_to_vertices(gco_block* block, int edge_id) {
  const double *p0 = nullptr, *p1 = nullptr;
  gco_slot* cs = edge_curve_and_ends(block, edge_id, &p0, &p1);
  if (!cs || cs->header->type != GCO_PCURVE) return -1;
  auto* pc = static_cast<gco::pcurve*>(cs->record);
  knot_span k;
  if (!read_knots(pc, &k)) return -1;
  double foot[3], t0 = 0.0, t1 = 0.0, dist = 0.0;
  if (project_point_to_pcurve(pc, p0, foot, &t0, &dist) != 0) return -1;
  if (project_point_to_pcurve(pc, p1, foot, &t1, &dist) != 0) return -1;
  const double d = closeness_d(k);

  // The end falls at or before the start, which makes sense only on a closed curve, where the
  // piece runs across the seam or all the way round.
  if (t0 > t1 - 1e-4 * d) {
    int closed = 0;
    double range[2] = {0.0, 0.0};
    if (check_curve_closed(cs, &closed, range) != 0 || !closed) {
      progress_error("%s", kOrderError);
      return -1;
    }
    const double c0 = range[0], c1 = range[1], period = c1 - c0;
    bool cycled = false;
    if (std::fabs(t0 - t1) < d) {
      if (std::fabs(t0 - c0) < d || std::fabs(t0 - c1) < d) {
        t0 = c0;  // both at the seam: the whole curve, as it is
        t1 = c1;
      } else {
        // Both vertices sit at one point away from the seam, so the curve is made to start there.
        // On a range of 0 to 4, a parameter of 1.5 gives the interval 1.5 to 5.5.
        if (t0 < c0) t0 += period;
        if (t0 > c1) t0 -= period;
        t1 = t0 + period;
        gco::pcurve* fresh = cycled_copy(pc, c0, t0, t1);
        if (!fresh) {
          progress_error("%s", kOrderError);
          return -1;
        }
        replace_pcurve(cs, fresh);
        progress_error("Error in vertex trimming points on edge bcurve\n");
        cycled = true;
      }
    } else {
      progress_error("%s", kOrderError);
      // The piece crosses the seam: on a range of 0 to 4, a start of 3 and an end of 1 become 3 to
      // 5, cut from the doubled curve.
      t1 += period;
      gco::pcurve* fresh = cycled_copy(pc, c0, t0, t1);
      if (!fresh) {
        progress_error("%s", kOrderError);
        return -1;
      }
      replace_pcurve(cs, fresh);
      cycled = true;
    }
    if (cycled) {
      progress_warn("Closed curve found - curve will be cycled and trimmed - WARNING only\n");
      // The old record has been freed, and the new curve has its own parameters, so the pointer,
      // the ends and the knot data are all read again.
      pc = static_cast<gco::pcurve*>(cs->record);
      get_pcurve_extents(pc, &t0, &t1);
      if (!read_knots(pc, &k)) return -1;
    }
  }

  // Nothing is written when the ends already agree with the full knot range or with the extents in
  // force.
  if ((std::fabs(t0 - k.first) < d && std::fabs(t1 - k.last) < d) ||
      (pc->trim_flag && std::fabs(t0 - pc->extents[0]) < d && std::fabs(t1 - pc->extents[1]) < d))
    return 0;

  const double l = closeness_l(k);
  if (t0 < k.first - l || t1 > k.last + l) {
    progress_error("Error in vertex trimming points on edge bcurve - not on curve\n");
    const char* warning = "   ... continuing to process - WARNING only\n";
    if (t0 < k.first - 10.0 * l || t1 > k.last + 10.0 * l) {
      // Beyond a fifth of the range the trim is refused. For knots 0 to 4, B is 0.4: an end at 4.9
      // returns -1, one at 4.5 gets the strongest warning, and one at 4.3 the middle one.
      const double B = 0.1 * (k.last - k.first);
      if (t0 < k.first - 2.0 * B || t1 > k.last + 2.0 * B) return -1;
      if (t0 < k.first - B || t1 > k.last + B)
        warning = "   ... continuing to process - VERY SEVERE WARNING!!\n";
      else
        warning = "   ... continuing to process - SEVERE WARNING\n";
    }
    progress_warn("%s", warning);
    // Both ends go back to the knot range, even when just one of them was outside it.
    t0 = k.first;
    t1 = k.last;
  }
  // Only the limits are recorded here; the knots and control points of the curve are not cut.
  pc->trim_flag = 1;
  pc->extents[0] = t0;
  pc->extents[1] = t1;
  return 0;
}
