/*
 * Reworks whole curves held as GCO records: recognises pcurves as arcs or segments, reverses,
 * joins and splits curves, and moves a closed pcurve's seam. The reversals rewrite the record in
 * place, while joins and pcurve splits trim copies first, so a failed trim leaves the source as it
 * was. reverse_curve and split_curve only choose by slot type, and restart_closed_pcurve_at_point
 * joins a curve to itself and trims one turn out of the result. Pcurve code here relies on one
 * layout: four doubles per control point, the first three relative to origin, and npoints + degree
 * - 1 knots.
 */
#include "geometry/curves/curve_edit.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/curves/planes_lines.h"

namespace {

// The arc's centre in model coordinates: orient applied to the local vertex.
void arc_centre(const gco::conic* c, double* centre) {
  for (int i = 0; i < 3; ++i) {
    centre[i] = 0.0;
    for (int j = 0; j < 3; ++j) centre[i] += c->orient[i][j] * c->vertex[j];
  }
}

// Mirrors an ascending array about b in place: v[i] = b - v[N-1-i].
void mirror_values(double* v, int count, double b) {
  // The loop runs to i == j so that the middle value of an odd count is mirrored too: {0, 1, 3}
  // about 3 becomes {0, 2, 3}. Both new values are computed before either is stored, and the
  // result is ascending again.
  for (int i = 0, j = count - 1; i <= j; ++i, --j) {
    const double a = b - v[j];
    const double c = b - v[i];
    v[i] = a;
    v[j] = c;
  }
}

// The empty destination slot of a split, or null.
gco_slot* empty_slot(gco_block* block, int new_id) {
  gco_slot* dst = gco_slot_at(block, new_id);
  // A slot that has lost only its header or only its record does not count as empty.
  if (!dst || dst->header || dst->record) return nullptr;
  return dst;
}

// Returns null unless header, record and type all match, so callers may cast the record without
// further tests.
gco_slot* typed_slot(gco_block* block, int gco_id, int type) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record || s->header->type != type) return nullptr;
  return s;
}

// Copies the whole entity into the empty slot new_id (ids included). 0 or -1.
int copy_entity(gco_block* block, int gco_id, int new_id) {
  // Tested before the copy, so an occupied destination is refused rather than overwritten.
  if (!empty_slot(block, new_id) || gco_id == new_id) return -1;
  return copy_gco_data(block->slots, gco_id, block->slots, new_id);
}

// Undoes copy_entity.
void drop_copy(gco_block* block, int new_id) {
  gco_slot* dst = gco_slot_at(block, new_id);
  if (!dst) return;
  // Both ids are read before the delete and written back after it, so the emptied slot keeps the
  // ids it had on entry.
  const int id = dst->id, second = dst->second_id;
  delete_gco_entity(block->slots, new_id);
  dst->id = id;
  dst->second_id = second;
}

}  // namespace

// Lays a circle through three points of the curve, then samples the curve densely and compares
// each sample's distance from the centre with the radius.
int pcurve_to_arc(gco::pcurve* pc, double tol, gco::conic** arc) {
  if (!arc) return -1;
  *arc = nullptr;
  if (!pc || pc->degree < 2) return -1;
  double params[3] = {0.0, 0.5, 1.0}, pts[9];
  if (eval_pcurve_points(pc, 3, params, 1, pts) != 0) return -1;
  // Squared gap between the two ends, hence the comparison with tol * tol.
  double d2 = 0.0;
  for (int k = 0; k < 3; ++k) d2 += (pts[k] - pts[6 + k]) * (pts[k] - pts[6 + k]);
  // Kept apart because the closed case overwrites pts, and the refit below may still need the true
  // end.
  const double ends[6] = {pts[0], pts[1], pts[2], pts[6], pts[7], pts[8]};
  bool closed = d2 < tol * tol;
  if (closed) {
    // On a closed curve the points at 0 and 1 coincide and fix no circle, so the third point is
    // taken at three quarters.
    params[2] = 0.75;
    if (eval_pcurve_points(pc, 3, params, 1, pts) != 0) return -1;
  }
  gco::conic* c = nullptr;
  if (create_arc_3points(pts, &c) != 0 || !c) return -1;
  // On a circle this small the gap may pass as closed only because tol is large beside the radius.
  // With tol 0.01 and radius 0.05, tol becomes 0.005, and a gap of 0.008 that counted as closed
  // now makes an open arc. The tighter tol also holds for the radius test below.
  if (closed && c->hmajor < 10.0 * tol) {
    tol = c->hmajor / 10.0;
    if (d2 > tol * tol) {
      closed = false;
      free_conic(&c);
      // Refit as an open arc through start, middle and the saved end; the three zeros are replaced
      // by the point at 0.5.
      const double p3[9] = {pts[0], pts[1], pts[2], 0, 0, 0, ends[3], ends[4], ends[5]};
      double mid[3];
      const double half = 0.5;
      if (eval_pcurve_points(pc, 1, &half, 1, mid) != 0) return -1;
      double q[9];
      std::copy(p3, p3 + 9, q);
      for (int k = 0; k < 3; ++k) q[3 + k] = mid[k];
      if (create_arc_3points(q, &c) != 0 || !c) return -1;
    }
  }
  // The three points only reach the point at 0.75, so the end angle is extended to a full turn (8
  // atan 1 = 2 pi).
  if (closed) c->end_angle = c->start_angle + 8.0 * std::atan(1.0);
  const double sweep = c->end_angle - c->start_angle;
  // Ten steps for each started 1.58 radians, just above a quarter turn: a quarter gives
  // trunc(1.99) = 1 and N = 10, a full turn trunc(4.98) = 4 and N = 40.
  const int N = 10 * (int)std::trunc(sweep / 1.58 + 1.0);
  std::vector<double> u(N - 1), s(3 * (size_t)(N - 1));
  // Interior parameters only, 1/N to (N-1)/N.
  for (int i = 1; i < N; ++i) u[i - 1] = double(i) / N;
  if (N < 2 || eval_pcurve_points(pc, N - 1, u.data(), 1, s.data()) != 0) {
    free_conic(&c);
    return -1;
  }
  double centre[3];
  arc_centre(c, centre);
  for (int i = 0; i < N - 1; ++i) {
    double r;
    vec_distance(&s[3 * i], centre, &r);
    if (std::fabs(r - c->hmajor) > tol) {
      free_conic(&c);
      return -1;
    }
  }
  // Coinciding ends do not prove a full turn. The polyline through the samples must be at least
  // one radius long; a true circle of radius 5 gives nearly 30, so a curve that hardly leaves its
  // start is refused.
  if (closed) {
    double len = 0.0;
    for (int i = 1; i < N - 1; ++i) {
      double d;
      vec_distance(&s[3 * (i - 1)], &s[3 * i], &d);
      len += d;
    }
    if (len < c->hmajor) {
      free_conic(&c);
      return -1;
    }
  }
  *arc = c;
  return 0;
}

int pcurve_to_line(gco::pcurve* pc, double tol, gco::string** line) {
  if (!line || !pc || !pc->points || pc->npoints < 2) return -1;
  const int n = pc->npoints;
  double A[3], B[3];
  // Stored points are offsets from origin with the weight in the fourth place, hence the stride of
  // 4 and the added origin.
  for (int k = 0; k < 3; ++k) {
    A[k] = pc->points[k] + pc->origin[k];
    B[k] = pc->points[4 * (n - 1) + k] + pc->origin[k];
  }
  for (int i = 1; i < n - 1; ++i) {
    double Q[3], foot[3], u, d;
    for (int k = 0; k < 3; ++k) Q[k] = pc->points[4 * i + k] + pc->origin[k];
    vec_project_point_to_line(A, B, Q, 3, foot, &u, &d);
    // u is the foot's fraction along AB. A control point beyond either end is refused even when it
    // lies on the line, because the curve could then run past its end point.
    if (u < 0.0 || u > 1.0 || d > tol) return -1;
  }
  double ends[6];
  // The string takes the curve's own ends rather than A and B, since a trimmed curve may stop
  // short of its end control points.
  if (get_pcurve_end_points(pc, ends) != 0) return -1;
  gco::string* s = create_string({gco::string_item{303, 2, ends}});
  if (!s) return -1;
  *line = s;
  return 0;
}

int join_pcurves(gco::pcurve* first, gco::pcurve* second, gco::pcurve** out) {
  if (!out || !first || !second || first->degree != second->degree) return -1;
  // Trimming rewrites a pcurve, so it is done on copies and the inputs stay as they are. Passing
  // the same curve twice is fine for the same reason.
  gco::pcurve* P = copy_pcurve(&first);
  gco::pcurve* Q = copy_pcurve(&second);
  int rc = -1;
  if (P && Q && P->points && Q->points && trim_pcurve_to_extents(&P) == 0 &&
      trim_pcurve_to_extents(&Q) == 0 && P->knots && Q->knots) {
    const int p = P->degree, nP = P->npoints, nQ = Q->npoints;
    const double* pe = P->points + 4 * (nP - 1);
    const double* qs = Q->points;
    // The joined curve keeps a single control point at the join, so the weights have to agree as
    // well as the positions.
    bool meet = std::fabs(pe[3] - qs[3]) <= 1e-4;
    for (int k = 0; k < 3; ++k)
      if (std::fabs(pe[k] + P->origin[k] - qs[k] - Q->origin[k]) > 1e-4) meet = false;
    if (meet) {
      // The shared point is counted once: 4 + 4 points give 7.
      const int n = nP + nQ - 1;
      std::vector<double> pts(4 * (size_t)n);
      for (int i = 0; i < nP; ++i)
        for (int k = 0; k < 4; ++k) pts[4 * i + k] = P->points[4 * i + k];
      for (int i = 1; i < nQ; ++i) {
        // Q's offsets are rebased from its own origin to P's, which the result takes over.
        for (int k = 0; k < 3; ++k)
          pts[4 * (nP + i - 1) + k] = Q->points[4 * i + k] + Q->origin[k] - P->origin[k];
        pts[4 * (nP + i - 1) + 3] = Q->points[4 * i + 3];
      }
      // All of P's knots are kept and Q's first p are dropped, because P's end already supplies
      // the join knot. For degree 3 with 4 points each, 6 + 3 = 9 knots, which matches 7 + 3 - 1.
      const int mP = nP + p - 1, mQ = nQ + p - 1;
      std::vector<double> knots;
      knots.reserve(mP + mQ - p);
      for (int i = 0; i < mP; ++i) knots.push_back(P->knots[i]);
      // Slides Q's knots so that its first falls on P's last: with P ending at 2 and Q starting at
      // 5, the shift is -3.
      const double shift = P->knots[mP - 1] - Q->knots[0];
      for (int i = p; i < mQ; ++i) knots.push_back(Q->knots[i] + shift);
      const double ext[2] = {knots.front(), knots.back()};
      // One rational input is enough to make the result rational.
      const int rational = (first->rational || second->rational) ? 1 : 0;
      gco::pcurve* j = create_pcurve(702, p, n, pts.data(), knots.data(), P->origin, 0, ext, 0,
                                     rational, 0, 0, 0);
      if (j) {
        *out = j;
        rc = 0;
      }
    }
  }
  if (P) free_pcurve(&P);
  if (Q) free_pcurve(&Q);
  return rc;
}

void reverse_pcurve_with_cache(gco::pcurve** pcp) {
  if (!pcp || !*pcp) return;
  gco::pcurve* pc = *pcp;
  const int n = pc->npoints;
  // Whole groups of four are swapped, so each weight travels with its point.
  if (pc->points) {
    for (int i = 0, j = n - 1; i < j; ++i, --j)
      for (int k = 0; k < 4; ++k) std::swap(pc->points[4 * i + k], pc->points[4 * j + k]);
  }
  const int m = pcurve_knot_count(pc->degree, n);
  if (!pc->knots || m <= 0) {
    free_pcurve_data(&pc->cache);  // no knot to mirror about
    return;
  }
  const double b = pc->knots[m - 1];
  // Only kind 'n' has its stored knots and extents mirrored. Knots {0, 0, 1, 3, 3} become {0, 0,
  // 2, 3, 3}, and extents 1..3 become 0..2.
  if (pc->kind == 'n') {
    mirror_values(pc->knots, m, b);
    const double s = pc->extents[0], e = pc->extents[1];
    pc->extents[0] = b - e;
    pc->extents[1] = b - s;
  }
  gco::pcurve_cache* c = pc->cache;
  if (!c) return;
  // Span polynomials are rebuilt on use rather than mirrored.
  delete[] c->span_polys;
  c->span_polys = nullptr;
  c->span_count = c->span_stride = 0;
  const int S = c->sample_count;
  // The sample parameters and distinct knots may be one array. Mirroring it a second time would
  // undo the first, so the sharing is noted before either is touched.
  const bool shared = c->params_shared || c->sample_params == c->distinct_knots;
  if (c->sample_params && c->samples) {
    mirror_values(c->sample_params, S, b);
    for (int i = 0, j = S - 1; i < j; ++i, --j)
      for (int k = 0; k < 6; ++k) std::swap(c->samples[6 * i + k], c->samples[6 * j + k]);
    // The last three values of a sample are its derivative, which changes sign because C(b - s)
    // runs the other way.
    for (int i = 0; i < S; ++i)
      for (int k = 3; k < 6; ++k) c->samples[6 * i + k] = -c->samples[6 * i + k];
  }
  if (c->distinct_knots && !shared) mirror_values(c->distinct_knots, c->distinct_count, b);
  // Multiplicities pair with distinct knots by index, so they follow the reversed order.
  if (c->multiplicities) std::reverse(c->multiplicities, c->multiplicities + c->distinct_count);
}

void reverse_string(gco::string** sp) {
  if (!sp || !*sp) return;
  gco::string* s = *sp;
  if (s->nsections < 1 || !s->sections || !s->sections[0].points) return;
  double* p = s->sections[0].points;
  for (int i = 0, j = s->sections[0].npoints - 1; i < j; ++i, --j)
    for (int k = 0; k < 3; ++k) std::swap(p[3 * i + k], p[3 * j + k]);
}

void reverse_conic(gco::conic** cp) {
  if (!cp || !*cp) return;
  gco::conic* c = *cp;
  // Negating the local y and z axes together with the same two vertex coordinates leaves the model
  // position unchanged, since the signs cancel in orient times vertex.
  for (int i = 0; i < 3; ++i) {
    c->orient[i][1] = -c->orient[i][1];
    c->orient[i][2] = -c->orient[i][2];
  }
  c->vertex[1] = -c->vertex[1];
  c->vertex[2] = -c->vertex[2];
  c->theta = -c->theta;
  // Swapping and negating keeps the range ascending: 0.5..2 becomes -2..-0.5.
  const double s = c->start_angle;
  c->start_angle = -c->end_angle;
  c->end_angle = -s;
}

void reverse_curve(gco_slot* slot) {
  if (!slot || !slot->header || !slot->record) return;
  switch (slot->header->type) {
    case GCO_CONIC: {
      // The reversals take a pointer to a pointer but keep the record, so a local variable will do
      // and the slot needs no update.
      auto* c = static_cast<gco::conic*>(slot->record);
      reverse_conic(&c);
      break;
    }
    case GCO_STRING: {
      auto* s = static_cast<gco::string*>(slot->record);
      reverse_string(&s);
      break;
    }
    case GCO_PCURVE: {
      auto* p = static_cast<gco::pcurve*>(slot->record);
      reverse_pcurve_with_cache(&p);
      break;
    }
    default:
      break;
  }
}

void reverse_psurface_u(gco::psurface* s) {
  if (!s) return;
  const int nc = s->ncols;
  if (s->kind == 'n' && s->uknots) {
    const int m = nc + s->degree_u - 1;
    if (m > 0) mirror_values(s->uknots, m, s->uknots[m - 1]);
  }
  if (s->rows) {
    // Each row gets the same reversal, so the v direction and the pairing between rows are
    // unaffected.
    for (int r = 0; r < s->nrows; ++r) {
      double* row = s->rows[r];
      if (!row) continue;
      for (int i = 0, j = nc - 1; i < j; ++i, --j)
        for (int k = 0; k < 4; ++k) std::swap(row[4 * i + k], row[4 * j + k]);
    }
  }
  // The cached iso data was made for the old u direction.
  free_psurface_iso_cache(&s->cache);
}

int split_pcurve_copy_part(gco_block* block, int gco_id, int new_id, double param) {
  gco_slot* src = typed_slot(block, gco_id, GCO_PCURVE);
  if (!src || copy_entity(block, gco_id, new_id) != 0) return -1;
  auto* orig = static_cast<gco::pcurve*>(src->record);
  auto* second = static_cast<gco::pcurve*>(block->slots[new_id].record);
  // The first part is trimmed on a copy, so that a failure leaves the entity as it was.
  gco::pcurve* first = copy_pcurve(&orig);
  if (!first) {
    drop_copy(block, new_id);
    return -1;
  }
  // Without a trim flag the extents fields cannot be relied on, so the full range is filled in
  // before one end is moved. Splitting 0..5 at 2 gives 0..2 and 2..5.
  if (!orig->trim_flag) get_pcurve_extents(orig, &first->extents[0], &first->extents[1]);
  first->trim_flag = 1;
  first->extents[1] = param;
  if (!second->trim_flag) get_pcurve_extents(second, &second->extents[0], &second->extents[1]);
  second->trim_flag = 1;
  second->extents[0] = param;
  // Both trims must succeed before the entity itself is changed; on failure the copies are dropped
  // and the original is intact.
  if (trim_pcurve_to_extents(&first) != 0 || trim_pcurve_to_extents(&second) != 0) {
    free_pcurve(&first);
    drop_copy(block, new_id);
    return -1;
  }
  // Contents are exchanged rather than pointers, so slot->record stays valid and freeing first
  // releases the old curve data.
  std::swap(*orig, *first);  // the entity keeps its record
  free_pcurve(&first);
  return 0;
}

int split_conic_copy_part(gco_block* block, int gco_id, int new_id, double param) {
  gco_slot* src = typed_slot(block, gco_id, GCO_CONIC);
  if (!src || copy_entity(block, gco_id, new_id) != 0) return -1;
  // param is an angle expected between start_angle and end_angle; both parts keep the same frame
  // and differ only in their range.
  static_cast<gco::conic*>(src->record)->end_angle = param;
  static_cast<gco::conic*>(block->slots[new_id].record)->start_angle = param;
  return 0;
}

int split_line_copy_part(gco_block* block, int gco_id, int new_id, double param) {
  gco_slot* src = typed_slot(block, gco_id, GCO_STRING);
  if (!src) return -1;
  auto* s = static_cast<gco::string*>(src->record);
  // Checked before the copy, so a string of another shape leaves new_id empty.
  if (s->nsections != 1 || !s->sections || s->sections[0].npoints != 2 ||
      !s->sections[0].points)
    return -1;
  if (copy_entity(block, gco_id, new_id) != 0) return -1;
  auto* c = static_cast<gco::string*>(block->slots[new_id].record);
  double* a = s->sections[0].points;
  double* b = c->sections[0].points;
  for (int k = 0; k < 3; ++k) {
    // Computed before a[3 + k] is overwritten, since it reads that value. From 0 to 8 at 0.25, x =
    // 2: the first part is 0..2 and the second 2..8.
    const double x = (1.0 - param) * a[k] + param * a[3 + k];
    a[3 + k] = x;
    b[k] = x;
  }
  return 0;
}

int split_curve(gco_block* block, int gco_id, int new_id, double param) {
  gco_slot* s = gco_slot_at(block, gco_id);
  if (!s || !s->header || !s->record) return -1;
  switch (s->header->type) {
    case GCO_CONIC:
      return split_conic_copy_part(block, gco_id, new_id, param);
    case GCO_STRING:
      return split_line_copy_part(block, gco_id, new_id, param);
    case GCO_PCURVE:
      return split_pcurve_copy_part(block, gco_id, new_id, param);
    default:
      return -1;
  }
}

int restart_closed_pcurve_at_point(gco::pcurve* pc, const double point[3], gco::pcurve** out) {
  if (!pc || !out) return -1;
  int closed = 0;
  double range[2];
  check_pcurve_closed(pc, &closed, range);
  if (!closed) return -1;
  *out = nullptr;
  double foot[3], q, d;
  if (pcurve_point_inversion(pc, point, 1e-5, foot, &q, &d) != 0) return -1;
  const double s = range[0], e = range[1];
  // A foot within a thousandth of the range from either end counts as the seam: on 0..10 that is
  // less than 0.01 away. The call then succeeds with *out null, so callers must test the pointer
  // as well as the result.
  if (std::fabs(q - s) < 0.001 * (e - s) || std::fabs(q - e) < 0.001 * (e - s)) return 0;
  gco::pcurve* joined = nullptr;
  // Two copies end to end let one full turn start anywhere: for a range of 0..4 and q = 1, the
  // joined curve covers 0..8 and is trimmed to 1..5, across the old seam.
  if (join_pcurves(pc, pc, &joined) != 0) return -1;
  joined->trim_flag = 1;
  joined->extents[0] = q;
  joined->extents[1] = q + e - s;
  if (trim_pcurve_to_extents(&joined) != 0) {
    free_pcurve(&joined);
    return 0;
  }
  *out = joined;
  return 0;
}
