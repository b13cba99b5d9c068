/*
 * Works out the uv box of a surface record, which of its sides shrink to a point and in which
 * directions it closes. The dispatchers look up a slot, switch on its header type and cast the
 * record for the matching per-type function. Those functions take the box from stored angles,
 * knots or bounds and judge sides by comparing points with a tolerance or, for cones and tori, by
 * formula. Results for psurfaces are stored in the record and reused by later calls.
 * get_srev_range_tol also edits the generator, moving its ends onto the axis.
 */
#include "geometry/surfaces/surface_range.h"

#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/cylinder.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_length.h"
#include "geometry/surfaces/cone_angle.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

void set_box(double* box, double umin, double vmin, double umax, double vmax) {
  box[0] = umin;
  box[1] = vmin;
  box[2] = umax;
  box[3] = vmax;
}

gco_slot* surface_slot(gco_block* block, int gco_id) {
  gco_slot* slot = gco_slot_at(block, gco_id);
  return (slot && slot->header && slot->record) ? slot : nullptr;
}

// Distance from p to the infinite line through the axis string's first two points;
// negative when the axis has no such points.
double axis_distance(const gco::string* axis, const double* p) {
  // Real distances are 0 or more, so -1 cannot be taken for one as long as callers test d >= 0
  // before d < tol.
  if (!axis || axis->nsections < 1 || !axis->sections || axis->sections[0].npoints < 2 ||
      !axis->sections[0].points)
    return -1.0;
  const double* A = axis->sections[0].points;
  double foot[3], t, d;
  vec_project_point_to_line(A, A + 3, p, 3, foot, &t, &d);
  return d;
}

// Each coordinate is tested alone, so the distance may exceed tol: an offset of 0.0009 in x, y and
// z passes at 0.001 although the points lie about 0.00156 apart.
bool coords_equal(const double* a, const double* b, double tol) {
  return std::fabs(a[0] - b[0]) <= tol && std::fabs(a[1] - b[1]) <= tol &&
         std::fabs(a[2] - b[2]) <= tol;
}

// A net point takes four doubles, of which the tests here compare the first three; u runs along a
// row and v from row to row.
const double* net_point(const gco::psurface* s, int row, int col) {
  return s->rows[row] + 4 * col;
}

bool net_present(const gco::psurface* s) {
  if (!s->rows || s->ncols < 1 || s->nrows < 1) return false;
  for (int r = 0; r < s->nrows; ++r)
    if (!s->rows[r]) return false;
  return true;
}

// Closure of a generator curve at tolerance e (conic arcs and ellipses by their span,
// untrimmed pcurves by their end control points).
bool generator_closed(const gco::generator* g, double e) {
  if (!g || !g->curve) return false;
  if (g->curve_type == GCO_CONIC) {
    // The span is signed: 0.5 to 0.5 + 2 pi is closed, pi to -pi is not, as its difference of -2
    // pi misses by 4 pi.
    const auto* c = static_cast<const gco::conic*>(g->curve);
    return (c->type == 'a' || c->type == 'e') &&
           std::fabs(c->end_angle - c->start_angle - kTwoPi) < e;
  }
  if (g->curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(g->curve);
    // End control points tell nothing about where a trimmed piece begins and ends, so a trimmed
    // pcurve counts as open.
    if (pc->trim_flag != 0 || !pc->points || pc->npoints < 1) return false;
    return coords_equal(pc->points, pc->points + 4 * (pc->npoints - 1), e);
  }
  return false;
}

// u box of the closure tests: conic angles, the pcurve's extents, else 0..1.
void generator_closure_range(const gco::generator* g, double* lo, double* hi) {
  *lo = 0.0;
  *hi = 1.0;
  if (!g || !g->curve) return;
  if (g->curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(g->curve);
    *lo = c->start_angle;
    *hi = c->end_angle;
  } else if (g->curve_type == GCO_PCURVE) {
    // Extents are taken whatever the kind and trim flag, unlike in generator_param_range, so a
    // closure box can differ from the param box of the same surface.
    const auto* pc = static_cast<const gco::pcurve*>(g->curve);
    *lo = pc->extents[0];
    *hi = pc->extents[1];
  }
}

// Interior-point test of the closure rule: some point of the line lies farther from its
// first point than ten times the gap between the line's ends.
bool line_has_spread(const double* first, const double* last, const double* const* inner,
                     int ninner) {
  const double gap = std::fabs(first[0] - last[0]) + std::fabs(first[1] - last[1]) +
                     std::fabs(first[2] - last[2]);
  for (int k = 0; k < ninner; ++k) {
    const double* p = inner[k];
    const double d = std::fabs(p[0] - first[0]) + std::fabs(p[1] - first[1]) +
                     std::fabs(p[2] - first[2]);
    // With a gap of 0.0005 some inner point must lie more than 0.005 away; with a gap of 0 any
    // point off the first will do.
    if (d > 10.0 * gap) return true;
  }
  return false;
}

// The caller must have checked the net. Every row has to close, but one row with spread is enough,
// so a row shrunk to a pole does not hide closure.
int psurface_u_closed(const gco::psurface* s, double tol) {
  // Two columns leave no inner point, so there would be nothing to tell a closed row from a
  // collapsed one.
  if (s->ncols < 3) return 0;
  // Most nets are open at their first row: told before any room is taken.
  if (!coords_equal(net_point(s, 0, 0), net_point(s, 0, s->ncols - 1), tol)) return 0;
  bool spread = false;
  std::vector<const double*> inner((size_t)s->ncols);
  for (int r = 0; r < s->nrows; ++r) {
    const double* first = net_point(s, r, 0);
    const double* last = net_point(s, r, s->ncols - 1);
    if (!coords_equal(first, last, tol)) return 0;
    for (int c = 1; c + 1 < s->ncols; ++c) inner[(size_t)c - 1] = net_point(s, r, c);
    if (!spread) spread = line_has_spread(first, last, inner.data(), s->ncols - 2);
  }
  return spread ? 1 : 0;
}

int psurface_v_closed(const gco::psurface* s, double tol) {
  if (s->nrows < 3) return 0;
  if (!coords_equal(net_point(s, 0, 0), net_point(s, s->nrows - 1, 0), tol)) return 0;
  bool spread = false;
  std::vector<const double*> inner((size_t)s->nrows);
  for (int c = 0; c < s->ncols; ++c) {
    const double* first = net_point(s, 0, c);
    const double* last = net_point(s, s->nrows - 1, c);
    if (!coords_equal(first, last, tol)) return 0;
    for (int r = 1; r + 1 < s->nrows; ++r) inner[(size_t)r - 1] = net_point(s, r, c);
    if (!spread) spread = line_has_spread(first, last, inner.data(), s->nrows - 2);
  }
  return spread ? 1 : 0;
}

// Moves one generator end onto the axis (get_srev_range_tol step 4). end 0 start, 1 end.
int move_generator_end(gco::srevolution* s, const double* found, double p, int end,
                       const double* box) {
  // An axis point farther than a tenth of the u range from this end is refused, as moving there
  // would cut off or add a large piece of the generator. For a conic from 0 to pi, d is about
  // 0.314. On -1 nothing has been changed.
  const double d = 0.1 * (box[2] - box[0]);
  gco::generator* g = s->curve;
  switch (g->curve_type) {
    case GCO_CONIC: {
      auto* c = static_cast<gco::conic*>(g->curve);
      double& angle = end == 0 ? c->start_angle : c->end_angle;
      if (std::fabs(angle - p) < d) {
        angle = p;
        return 0;
      }
      return -1;
    }
    case GCO_STRING: {
      auto* st = static_cast<gco::string*>(g->curve);
      if (st->nsections < 1 || !st->sections || st->sections[0].npoints < 2) return -1;
      // A string's u range is 0 to 1, so d is 0.1 and the ends are tested against 0 and 1. Offset
      // 3 is the section's second point.
      if (std::fabs(end == 0 ? p : p - 1.0) < d) {
        double* q = st->sections[0].points + (end == 0 ? 0 : 3);
        for (int i = 0; i < 3; ++i) q[i] = found[i];
        return 0;
      }
      return -1;
    }
    case GCO_PCURVE: {
      auto* pc = static_cast<gco::pcurve*>(g->curve);
      if (!pc->points || pc->npoints < 1) return -1;
      if (std::fabs(p - (end == 0 ? box[0] : box[2])) < d) {
        double* q = pc->points + (end == 0 ? 0 : 4 * (pc->npoints - 1));
        // Control points are stored relative to origin, so it comes off the point found; the
        // fourth value of the control point stays as it was.
        for (int i = 0; i < 3; ++i) q[i] = found[i] - pc->origin[i];
        if (pc->cache) free_pcurve_data(&pc->cache);
        return 0;
      }
      return -1;
    }
    default:
      return -1;
  }
}

// Length of a generator curve for the ruled-surface side tests; a curve that has no length
// counts as 1.
double generator_length(const gco::generator* g) {
  if (!g || !g->curve) return 1.0;
  // 1 is far above the 0.001 of rsurface_degenerate_sides, so a curve whose length cannot be had
  // is not reported as collapsed.
  double len = 1.0;
  switch (g->curve_type) {
    case GCO_CONIC:
      get_conic_length(static_cast<const gco::conic*>(g->curve), &len);
      return len;
    case GCO_STRING:
      get_string_length(static_cast<const gco::string*>(g->curve), &len);
      return len;
    case GCO_PCURVE:
      return pcurve_length(static_cast<gco::pcurve*>(g->curve), &len) == 0 ? len : 1.0;
    default: return 1.0;
  }
}

}  // namespace

void psurface_param_box(const gco::psurface* s, double* box) {
  if (s->kind == 'n' && s->uknots && s->vknots) {
    // Knot arrays hold points + degree - 1 values: 4 columns of degree 3 give mu = 6, and u runs
    // from uknots[0] to uknots[5].
    const int mu = s->ncols + s->degree_u - 1, mv = s->nrows + s->degree_v - 1;
    if (mu > 0 && mv > 0) {
      set_box(box, s->uknots[0], s->vknots[0], s->uknots[mu - 1], s->vknots[mv - 1]);
      return;
    }
  }
  // One unit per span: 7 columns of degree 3 give u from 0 to 4. An 'n' surface without both knot
  // arrays lands here too.
  set_box(box, 0.0, 0.0, s->ncols - s->degree_u, s->nrows - s->degree_v);
}

void psurface_closed(gco::psurface* s, int* uclosed, int* vclosed, double* box) {
  psurface_closed_tol(s, 0.001, uclosed, vclosed, box);
}

void psurface_closed_tol(gco::psurface* s, double tol, int* uclosed, int* vclosed, double* box) {
  psurface_param_box(s, box);
  // Stored flags win whatever tol is passed. Both at 0 look the same as never tested, so an open
  // net goes through the tests on each call.
  if (s->uclosed + s->vclosed > 0) {
    *uclosed = s->uclosed;
    *vclosed = s->vclosed;
    return;
  }
  int uc = 0, vc = 0;
  // Open at the first row and the first column: neither test can find closure, and a net
  // not all there is open too; the common case, asked on every projection.
  const bool open = s->rows && s->nrows >= 1 && s->ncols >= 1 && s->rows[0] &&
                    s->rows[s->nrows - 1] &&
                    (s->ncols < 3 || !coords_equal(net_point(s, 0, 0),
                                                   net_point(s, 0, s->ncols - 1), tol)) &&
                    (s->nrows < 3 || !coords_equal(net_point(s, 0, 0),
                                                   net_point(s, s->nrows - 1, 0), tol));
  if (!open && net_present(s)) {
    uc = psurface_u_closed(s, tol);
    vc = psurface_v_closed(s, tol);
  }
  // A set flag outlives later edits of the net; code that moves control points has to zero both
  // flags to get a new test.
  s->uclosed = (int16_t)uc;
  s->vclosed = (int16_t)vc;
  *uclosed = uc;
  *vclosed = vc;
}

void psurface_degenerate_ends_tol(gco::psurface* s, double tol, int* ucode, int* vcode,
                                  double* box) {
  psurface_param_box(s, box);
  // Codes stored by an earlier call are returned whatever tolerance that call used.
  if (s->closure_cache > 0) {
    // Undoes the packing at the end of this function: a stored 8 gives code 7, hence v code 1 and
    // u code 3.
    const int code = s->closure_cache - 1;
    *vcode = code / 4;
    *ucode = code - 4 * (code / 4);
    return;
  }
  int uc = 0, vc = 0;
  if (net_present(s)) {
    const int nr = s->nrows, nc = s->ncols;
    // u sides: the first (last) point of every row is one point.
    bool low = true, high = true;
    for (int r = 0; r < nr; ++r) {
      low = low && coords_equal(net_point(s, r, 0), net_point(s, 0, 0), tol);
      high = high && coords_equal(net_point(s, r, nc - 1), net_point(s, 0, nc - 1), tol);
    }
    uc = (low ? 1 : 0) + (high ? 2 : 0);
    // When each column is one point over all rows, the net is just a curve along u and its u sides
    // look collapsed without being poles. The code is cleared then; a net of one row ends the same
    // way.
    if (uc) {
      bool all = true;
      for (int c = 0; c < nc && all; ++c)
        for (int r = 0; r < nr && all; ++r)
          all = coords_equal(net_point(s, r, c), net_point(s, 0, c), 5.0 * tol);
      if (all) uc = 0;
    }
    low = high = true;
    for (int c = 0; c < nc; ++c) {
      low = low && coords_equal(net_point(s, 0, c), net_point(s, 0, 0), tol);
      high = high && coords_equal(net_point(s, nr - 1, c), net_point(s, nr - 1, 0), tol);
    }
    vc = (low ? 1 : 0) + (high ? 2 : 0);
    // Likewise, if every row is one point the net is a curve along v.
    if (vc) {
      bool all = true;
      for (int r = 0; r < nr && all; ++r)
        for (int c = 0; c < nc && all; ++c)
          all = coords_equal(net_point(s, r, c), net_point(s, r, 0), 5.0 * tol);
      if (all) vc = 0;
    }
  }
  s->closure_cache = (int16_t)(1 + uc + 4 * vc);
  *ucode = uc;
  *vcode = vc;
}

void psurface_degenerate_ends(gco::psurface* s, int* ucode, int* vcode, double* box) {
  psurface_degenerate_ends_tol(s, 1e-6, ucode, vcode, box);
}

void generator_param_range(const gco::generator* g, double* lo, double* hi) {
  *lo = 0.0;
  *hi = 1.0;
  if (!g || !g->curve) return;
  if (g->curve_type == GCO_CONIC) {
    const auto* c = static_cast<const gco::conic*>(g->curve);
    *lo = c->start_angle;
    *hi = c->end_angle;
  } else if (g->curve_type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(g->curve);
    // Kinds other than 'n' run from 0 to npoints - degree, 3 for 6 points of degree 3. For 'n' the
    // extents of a trim win over the knots, and without knots the range stays 0 to 1.
    if (pc->kind != 'n') {
      *hi = pc->npoints - pc->degree;
    } else if (pc->trim_flag == 1) {
      *lo = pc->extents[0];
      *hi = pc->extents[1];
    } else if (pc->knots && pc->npoints >= 1 && pc->degree >= 1) {
      *lo = pc->knots[0];
      *hi = pc->knots[pc->npoints - 1];
    }
  }
}

void tcyl_param_box(const gco::tcylinder* t, double* box) {
  double lo, hi;
  generator_param_range(t->curve, &lo, &hi);
  set_box(box, lo, t->low_bound, hi, t->high_bound);
}

void srev_param_box(const gco::srevolution* s, double* box) {
  double lo, hi;
  generator_param_range(s->curve, &lo, &hi);
  set_box(box, lo, s->start_angle, hi, s->end_angle);
}

void srev_axis_poles(const gco::srevolution* s, double tol, int* ucode, int* vcode,
                     double* box) {
  srev_param_box(s, box);
  *ucode = 0;
  *vcode = 0;
  double params[2] = {box[0], box[2]}, pts[6];
  // Turning about the axis keeps the distance to it, so the generator's two ends stand for whole u
  // sides. On failure the box is set and both codes are 0.
  if (eval_generator_curve(s->curve, 2, params, 0, pts) != 0) return;
  const double d0 = axis_distance(s->axis, pts), d1 = axis_distance(s->axis, pts + 3);
  if (d0 >= 0.0 && d0 < tol) *ucode += 1;
  if (d1 >= 0.0 && d1 < tol) *ucode += 2;
}

void srev_degenerate_ends(const gco::srevolution* s, int* ucode, int* vcode, double* box) {
  srev_param_box(s, box);
  *ucode = 0;
  *vcode = 0;
  double uv[4] = {box[0], box[1], box[2], box[3]}, p[3];
  if (eval_srev_points(s, 1, uv, p) == 0) {
    const double d = axis_distance(s->axis, p);
    if (d >= 0.0 && d < 1e-5) *ucode += 1;
  }
  if (eval_srev_points(s, 1, uv + 2, p) == 0) {
    const double d = axis_distance(s->axis, p);
    if (d >= 0.0 && d < 1e-5) *ucode += 2;
  }
}

int get_srev_range_tol(gco::srevolution* s, double tol, int* ucode, int* vcode, double* box) {
  *ucode = 0;
  *vcode = 0;
  srev_param_box(s, box);
  // With tol 0.01, ends within 1e-6 of the axis count as on it, and those between 1e-6 and 0.01
  // are moved.
  const double small = tol * 1e-4;
  int result = 0;
  bool tried = false;
  for (int end = 0; end < 2; ++end) {
    double uv[2] = {box[2 * end], box[2 * end + 1]}, p[3];
    const int rc = eval_srev_points(s, 1, uv, p);
    if (rc != 0) {
      result += rc;
      continue;
    }
    // After trouble at the start, the end point is still evaluated so that its result is summed,
    // but it gets no code and is not moved.
    if (result != 0) continue;
    const double d = axis_distance(s->axis, p);
    // The negated form skips the end for -1 from axis_distance and for a NaN alike.
    if (!(d >= 0.0 && d < tol)) continue;
    *ucode += end == 0 ? 1 : 2;
    if (d <= small) continue;
    tried = true;
    double found[3] = {p[0], p[1], p[2]}, param = 0.0;
    if (!s->curve || !s->curve->curve ||
        (s->curve->curve_type != GCO_CONIC && s->curve->curve_type != GCO_STRING &&
         s->curve->curve_type != GCO_PCURVE)) {
      result = -1;
      continue;
    }
    // A nonzero result leaves the end where it is, with its code set and the return value
    // unchanged.
    if (closest_point_string_curve(s->curve->curve, s->curve->curve_type, s->axis, found, small,
                                   &param) != 0)
      continue;
    if (move_generator_end(s, found, param, end, box) != 0) {
      result = -1;
    } else if (s->cache) {
      // The circles were taken from the old generator.
      free_srevolution_cache(&s->cache);
    }
  }
  // A moved conic end changes the u range, so the box is read again. Doing it after the loop lets
  // both ends be judged against the range before any move.
  if (tried) srev_param_box(s, box);
  return result;
}

void rsurface_degenerate_sides_tol(const gco::rsurface* r, double tol, int* ucode, int* vcode,
                                   double* box) {
  set_box(box, 0.0, 0.0, 1.0, 1.0);
  *ucode = 0;
  *vcode = 0;
  if (!r->generators) return;
  // Curve lengths decide the v codes, since a closed curve has coinciding ends but does not
  // collapse.
  const double len1 = generator_length(r->generators[0]);
  const double len2 = generator_length(r->generators[1]);
  // Corner order is (0,0), (1,0), (0,1), (1,1): p and p + 6 are the ends of the ruling at u = 0, p
  // + 3 and p + 9 those at u = 1.
  const double uv[8] = {0, 0, 1, 0, 0, 1, 1, 1};
  double p[12];
  if (eval_rsurface_points(r, 4, uv, p) != 0) return;
  double d;
  vec_distance(p, p + 6, &d);
  if (d < tol) *ucode += 1;
  vec_distance(p + 3, p + 9, &d);
  if (d < tol) *ucode += 2;
  if (len1 < tol) *vcode += 1;
  if (len2 < tol) *vcode += 2;
}

void rsurface_degenerate_sides(const gco::rsurface* r, int* ucode, int* vcode, double* box) {
  set_box(box, 0.0, 0.0, 1.0, 1.0);
  *ucode = 0;
  *vcode = 0;
  if (!r->generators) return;
  const double t[3] = {0.0, 0.5, 1.0};
  double c[2][9];
  for (int k = 0; k < 2; ++k)
    if (eval_generator_curve(r->generators[k], 3, t, 1, c[k]) != 0) return;
  for (int k = 0; k < 2; ++k) {
    double h0, h1;
    vec_distance(c[k], c[k] + 3, &h0);
    vec_distance(c[k] + 3, c[k] + 6, &h1);
    // The chords over the midpoint are a quick filter: a full circle of radius 1 has equal ends
    // but gives h0 + h1 = 4. Only a curve short by both measures counts, and k + 1 gives code 1 or
    // 2.
    if (h0 + h1 < 0.001 && generator_length(r->generators[k]) < 0.001) *vcode += k + 1;
  }
  // The ruling at u = 0 joins curve 1 at 0 (1 when jdir is 1) to curve 2 at 0.
  const double* a0 = r->jdir == 1 ? c[0] + 6 : c[0];
  const double* a1 = r->jdir == 1 ? c[0] : c[0] + 6;
  double d;
  vec_distance(a0, c[1], &d);
  if (d < 0.001) *ucode += 1;
  vec_distance(a1, c[1] + 6, &d);
  if (d < 0.001) *ucode += 2;
}

void cone_param_range(const gco::cone* c, int* ucode, int* vcode, double* box) {
  const double r = c->radius, alpha = c->angle;
  *vcode = 0;
  // Close to 0 the sine would send the apex towards infinity, so the cone is treated as a cylinder
  // without a pole.
  if (std::fabs(alpha) < 1e-7) {
    *ucode = 0;
    set_box(box, -10000.0, 0.0, 10000.0, kTwoPi);
    return;
  }
  // Radius 1 and angle pi/6 put the apex at u = -2, giving u from -2 to 10000 and code 1; angle
  // -pi/6 puts it at 2, giving -10000 to 2 and code 2.
  const double a = -r / cone_angle_sin(alpha);
  // With the apex at 0 the sign of a says nothing, so the sign of the angle picks the side.
  if (std::fabs(a) < 1e-11) {
    if (alpha < 0.0) {
      *ucode = 2;
      set_box(box, -10000.0, 0.0, 0.0, kTwoPi);
    } else {
      *ucode = 1;
      set_box(box, 0.0, 0.0, 10000.0, kTwoPi);
    }
  } else if (a < 0.0) {
    *ucode = 1;
    set_box(box, a, 0.0, 10000.0, kTwoPi);
  } else {
    *ucode = 2;
    set_box(box, -10000.0, 0.0, a, kTwoPi);
  }
}

void cone_param_box(const gco::cone* c, double* box) {
  int uc, vc;
  cone_param_range(c, &uc, &vc, box);
}

void torus_param_range_tol(const gco::torus* t, double tol, int* ucode, int* vcode,
                           double* box) {
  const double R = t->major_radius, r = t->minor_radius;
  *vcode = 0;
  if (R > r) {
    *ucode = 0;
    set_box(box, 0.0, 0.0, kTwoPi, kTwoPi);
  } else if (std::fabs(R - r) < tol * R) {
    *ucode = 3;
    set_box(box, -kPi, 0.0, kPi, kTwoPi);
  } else {
    *ucode = 3;
    double w = 0.0;
    // w is where R + r cos(u) reaches 0, on the axis. R = 1, r = 2 gives pi - acos(0.5) = 2.094; R
    // = -1, r = 2 gives acos(0.5) = 1.047, the inner part. r = 0 would divide by zero and keeps w
    // at 0.
    if (r != 0.0) w = R > 0.0 ? kPi - std::acos(R / r) : std::acos(-R / r);
    set_box(box, -w, 0.0, w, kTwoPi);
  }
}

void torus_param_range(const gco::torus* t, int* ucode, int* vcode, double* box) {
  torus_param_range_tol(t, 1e-6, ucode, vcode, box);
}

void torus_param_box(const gco::torus* t, double* box) {
  int uc, vc;
  torus_param_range_tol(t, 1e-6, &uc, &vc, box);
}

void tcyl_closed(const gco::tcylinder* t, int* uclosed, int* vclosed, double* box) {
  double lo, hi;
  generator_closure_range(t->curve, &lo, &hi);
  set_box(box, lo, t->low_bound, hi, t->high_bound);
  *uclosed = generator_closed(t->curve, 0.001) ? 1 : 0;
  *vclosed = 0;
}

void srev_closed(const gco::srevolution* s, int* uclosed, int* vclosed, double* box) {
  double lo, hi;
  generator_closure_range(s->curve, &lo, &hi);
  set_box(box, lo, s->start_angle, hi, s->end_angle);
  *uclosed = generator_closed(s->curve, 1e-4) ? 1 : 0;
  *vclosed = std::fabs(s->end_angle - s->start_angle - kTwoPi) < 1e-4 ? 1 : 0;
}

// Both curves have to close: with only one closed, the rulings at u = 0 and u = 1 share just one
// end.
void rsurface_closed(const gco::rsurface* r, int* uclosed, int* vclosed, double* box) {
  set_box(box, 0.0, 0.0, 1.0, 1.0);
  *uclosed = (r->generators && generator_closed(r->generators[0], 0.001) &&
              generator_closed(r->generators[1], 0.001))
                 ? 1
                 : 0;
  *vclosed = 0;
}

void torus_closed(const gco::torus* t, int* uclosed, int* vclosed, double* box) {
  torus_param_box(t, box);
  // The horn test repeats the 1e-6 that torus_param_box uses, so flag and box agree. A spindle's
  // profile stops at the axis on both sides and is open in u.
  const double R = t->major_radius, r = t->minor_radius;
  *uclosed = (R > r || std::fabs(R - r) < 1e-6 * R) ? 1 : 0;
  *vclosed = 1;
}

void get_surface_range(gco_block* block, int gco_id, int* ucode, int* vcode, double* box) {
  *ucode = 0;
  *vcode = 0;
  gco_slot* slot = surface_slot(block, gco_id);
  if (!slot) return;
  void* rec = slot->record;
  switch (slot->header->type) {
    case GCO_PSURFACE: psurface_degenerate_ends(static_cast<gco::psurface*>(rec), ucode, vcode, box); break;
    case GCO_TCYLINDER: tcyl_param_box(static_cast<gco::tcylinder*>(rec), box); break;
    case GCO_SREVOLUTION: srev_degenerate_ends(static_cast<gco::srevolution*>(rec), ucode, vcode, box); break;
    case GCO_RSURFACE: rsurface_degenerate_sides(static_cast<gco::rsurface*>(rec), ucode, vcode, box); break;
    case GCO_PLANE: set_box(box, -10000.0, -10000.0, 10000.0, 10000.0); break;
    case GCO_CYLINDER: set_box(box, -10000.0, 0.0, 10000.0, kTwoPi); break;
    case GCO_CONE: cone_param_range(static_cast<gco::cone*>(rec), ucode, vcode, box); break;
    case GCO_SPHERE:
      *ucode = 3;
      set_box(box, -kPi / 2, 0.0, kPi / 2, kTwoPi);
      break;
    case GCO_TORUS: torus_param_range(static_cast<gco::torus*>(rec), ucode, vcode, box); break;
    default: break;
  }
}

void get_surface_range_tol(gco_block* block, int gco_id, double tol, int* ucode, int* vcode,
                           double* box) {
  *ucode = 0;
  *vcode = 0;
  gco_slot* slot = surface_slot(block, gco_id);
  if (!slot) return;
  void* rec = slot->record;
  switch (slot->header->type) {
    case GCO_PSURFACE:
      psurface_degenerate_ends_tol(static_cast<gco::psurface*>(rec), tol, ucode, vcode, box);
      break;
    case GCO_SREVOLUTION: srev_axis_poles(static_cast<gco::srevolution*>(rec), tol, ucode, vcode, box); break;
    case GCO_RSURFACE:
      rsurface_degenerate_sides_tol(static_cast<gco::rsurface*>(rec), tol, ucode, vcode, box);
      break;
    case GCO_TORUS: torus_param_range_tol(static_cast<gco::torus*>(rec), tol, ucode, vcode, box); break;
    // Types without a tolerance of their own share the fixed rules; anything that is not a surface
    // ends up there with both codes 0.
    default: get_surface_range(block, gco_id, ucode, vcode, box); break;
  }
}

int check_surface_closed(gco_block* block, int gco_id, int* uclosed, int* vclosed, double* box) {
  gco_slot* slot = surface_slot(block, gco_id);
  const int type = slot ? slot->header->type : -1;
  void* rec = slot ? slot->record : nullptr;
  switch (type) {
    case GCO_PSURFACE: psurface_closed(static_cast<gco::psurface*>(rec), uclosed, vclosed, box); return 0;
    case GCO_TCYLINDER: tcyl_closed(static_cast<gco::tcylinder*>(rec), uclosed, vclosed, box); return 0;
    case GCO_SREVOLUTION: srev_closed(static_cast<gco::srevolution*>(rec), uclosed, vclosed, box); return 0;
    case GCO_RSURFACE: rsurface_closed(static_cast<gco::rsurface*>(rec), uclosed, vclosed, box); return 0;
    case GCO_PLANE:
      *uclosed = *vclosed = 0;
      // The box is set here because get_surface_param_box gives a plane 0 to 1.
      set_box(box, -10000.0, -10000.0, 10000.0, 10000.0);
      return 0;
    case GCO_CYLINDER:
    case GCO_SPHERE:
      *uclosed = 0;
      *vclosed = 1;
      get_surface_param_box(block, gco_id, box);
      return 0;
    case GCO_CONE:
      *uclosed = 0;
      *vclosed = 1;
      cone_param_box(static_cast<gco::cone*>(rec), box);
      return 0;
    case GCO_TORUS: torus_closed(static_cast<gco::torus*>(rec), uclosed, vclosed, box); return 0;
    default:
      progress_error("Error in checking of surface for closed condition\n");
      return -1;
  }
}

bool closure_is_range_box(int type, const void* record, int* uclosed, int* vclosed) {
  if (!record) return false;
  switch (type) {
    case GCO_CYLINDER:
    case GCO_SPHERE:
    case GCO_CONE:
      *uclosed = 0;
      *vclosed = 1;
      return true;
    case GCO_TORUS: {
      // A spindle's or horn's box depends on the range's tolerance.
      const auto* t = static_cast<const gco::torus*>(record);
      if (!(t->major_radius > t->minor_radius)) return false;
      *uclosed = *vclosed = 1;
      return true;
    }
    default:
      // false need not mean that the boxes differ, as a plane gets it too; the caller then has to
      // ask check_surface_closed.
      return false;
  }
}

void get_surface_param_box(gco_block* block, int gco_id, double* box) {
  gco_slot* slot = surface_slot(block, gco_id);
  // A missing slot falls to the default, so unlike in get_surface_range the box is written in
  // every case.
  const int type = slot ? slot->header->type : -1;
  void* rec = slot ? slot->record : nullptr;
  switch (type) {
    case GCO_PSURFACE: psurface_param_box(static_cast<gco::psurface*>(rec), box); break;
    case GCO_TCYLINDER: tcyl_param_box(static_cast<gco::tcylinder*>(rec), box); break;
    case GCO_SREVOLUTION: srev_param_box(static_cast<gco::srevolution*>(rec), box); break;
    case GCO_CYLINDER: set_box(box, -10000.0, 0.0, 10000.0, kTwoPi); break;
    case GCO_CONE: cone_param_box(static_cast<gco::cone*>(rec), box); break;
    case GCO_SPHERE: set_box(box, -kPi / 2, 0.0, kPi / 2, kTwoPi); break;
    case GCO_TORUS: torus_param_box(static_cast<gco::torus*>(rec), box); break;
    default: set_box(box, 0.0, 0.0, 1.0, 1.0); break;
  }
}
