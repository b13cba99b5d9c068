/*
 * Measures axis-aligned boxes of block entities by feeding points into six doubles, minima first
 * and maxima last. Two type switches, one for entities met in a block and one for members of
 * details and groups, send each slot to a function that reads its record and widens the box it is
 * given. Details, groups and dittos recurse through mutually calling walks that share one path of
 * open ids, which is how a cycle is caught and turned into -1. Most entry points only widen, so
 * the caller empties the box first; the range and block functions start from an empty box
 * themselves. The one piece of global state is the optional edge range service used when an edge
 * is measured.
 */
#include "geometry/blocks/extents.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/comp_crv.h"
#include "gco/records/conic.h"
#include "gco/records/cst.h"
#include "gco/records/detail.h"
#include "gco/records/dimension.h"
#include "gco/records/dimension2.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fsol.h"
#include "gco/records/fsol2.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/text.h"
#include "gco/records/vertex.h"
#include "gco/records/xhatch.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/knots.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// Nesting deeper than this is treated as a cycle even without a repeated id.
constexpr size_t kMaxDepth = 4096;
// Points a sampled pcurve is measured by: normalised parameters 0, 0.004, ..., 1.
constexpr int kPcurveSamples = 251;

// Null until install_edge_param_range is called; extent_edge then measures the whole curve under
// an edge instead of the trimmed part.
edge_param_range_fn edge_range_service = nullptr;

// Looking at x alone is enough because a point widens all three axes together: x stays inverted
// (DBL_MAX above -DBL_MAX) until the first point arrives.
bool is_empty(const double* box) { return box[0] > box[3]; }

// The typed view of a slot's record, or null when the slot, record or header is absent or the
// header names another type. Callers rely on this to skip a mismatched slot quietly, so T and type
// must be given as a matching pair.
template <typename T>
const T* record_of(const gco_slot* slot, int type) {
  if (!slot || !slot->record || !slot->header || slot->header->type != type) return nullptr;
  return static_cast<const T*>(slot->record);
}

// A slot with a negative id or no header counts as absent, so the walks pass over it without an
// error.
gco_slot* live_slot(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || s->id < 0 || !s->header) return nullptr;
  return s;
}

// Only the attribute's code and kind decide; its value is not read.
bool has_marker(const gco_slot* s) {
  if (!s->attrs || !s->attrs->items) return false;
  for (int i = 0; i < s->attrs->count; ++i)
    if (s->attrs->items[i].code == EXTENTS_MARKER_CODE && s->attrs->items[i].kind == 'i')
      return true;
  return false;
}

// The ids on the current path through details, groups and dittos.
struct walk {
  gco_block* block;
  // Holds only the ids currently open, not every id seen. A detail placed by two sibling dittos is
  // therefore no cycle, since the first visit has popped it before the second begins.
  std::vector<int> path;
  // Stays set once raised, so the walk carries on with the other members and still ends in -1.
  bool cycle = false;

  // Pushes id and returns true, or returns false with the path unchanged. Call leave exactly once
  // for each true and never after a false, or an outer id is popped and the cycle test goes blind
  // to it.
  bool enter(int id) {
    if (path.size() >= kMaxDepth || std::find(path.begin(), path.end(), id) != path.end()) {
      // Reported once per walk: one cycle can be met many times through different members.
      if (!cycle)
        progress_error("ERROR: entity %d contains itself through its members; left out of "
                       "the extents\n",
                       id);
      cycle = true;
      return false;
    }
    path.push_back(id);
    return true;
  }
  void leave() { path.pop_back(); }
  int result() const { return cycle ? -1 : 0; }
};

// p M + T.
void map_point(const gco_transform& T, const double* p, double* out) {
  // Points are row vectors, so the matrix columns give the output coordinates. out must not be the
  // same array as p, because p is read again after out[0] is written.
  for (int j = 0; j < 3; ++j)
    out[j] = p[0] * T.m[0][j] + p[1] * T.m[1][j] + p[2] * T.m[2][j] + T.t[j];
}

// Widens box by the eight corners of src under T.
void add_mapped_box(const double* src, const gco_transform& T, double* box) {
  // The corners of an empty box are at plus and minus DBL_MAX; mapping them would blow the target
  // up instead of leaving it alone.
  if (is_empty(src)) return;
  for (int k = 0; k < 8; ++k) {
    // The three bits of k choose minimum or maximum per axis: k = 5 takes maximum x, minimum y,
    // maximum z. An affine map has its extremes over a box at corners, so the result encloses the
    // mapped contents, though a turn can loosen it: a unit square turned by 45 degrees gets a box
    // about 1.414 wide.
    const double p[3] = {src[(k & 1) ? 3 : 0], src[(k & 2) ? 4 : 1], src[(k & 4) ? 5 : 2]};
    double q[3];
    map_point(T, p, q);
    extents_add_point_v(q, box);
  }
}

// The ditto's own placement: p (scale D) + o.
gco_transform ditto_placement(const gco::ditto* d) {
  gco_transform P;
  for (int i = 0; i < 3; ++i) {
    // The record holds the 3x3 matrix row by row in transform[0..8] and the translation in
    // transform[9..11]. The scale multiplies the matrix only; scaling the translation too would
    // move the placed detail.
    for (int j = 0; j < 3; ++j) P.m[i][j] = d->scale * d->transform[3 * i + j];
    P.t[i] = d->transform[9 + i];
  }
  return P;
}

// First then second: p A B + (a B + b).
gco_transform compose(const gco_transform& A, const gco_transform& B) {
  gco_transform C;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      C.m[i][j] = 0.0;
      for (int k = 0; k < 3; ++k) C.m[i][j] += A.m[i][k] * B.m[k][j];
    }
  }
  // A's translation is a point in B's input space, so it goes through all of B. With a = (1, 0, 0)
  // and B a scale by 3 plus (0, 5, 0), the combined translation is (3, 5, 0).
  map_point(B, A.t, C.t);
  return C;
}

// ---- conics ----------------------------------------------------------------------

// The first value c + 2 pi k strictly inside (a, b); false when there is none.
bool angle_inside(double c, double a, double b, double* out) {
  // The ceiling gives the first repeat of c at or above a. For c = 0 and a = 1 that is 2 pi, about
  // 6.283: inside when b is 7, rejected when b is 6.
  double v = c + kTwoPi * std::ceil((a - c) / kTwoPi);
  // A hit on a itself moves on one turn, since the callers' lists already hold both ends. One
  // value is enough even for ranges over a full turn, because the point repeats.
  if (v <= a) v += kTwoPi;
  if (v >= b) return false;
  *out = v;
  return true;
}

void add_conic_points(const gco::conic* c, const std::vector<double>& params, double* box) {
  std::vector<double> pts(3 * params.size());
  // Parameters are evaluated one by one so that a failing one loses only its own point.
  for (size_t k = 0; k < params.size(); ++k)
    if (eval_conic_points(c, 1, &params[k], 0, &pts[3 * k]) == 0) extents_add_point_v(&pts[3 * k], box);
}

void conic_range_box(const gco::conic* c, double a, double b, double* box) {
  if (!c) return;
  // A range given backwards covers the same piece of curve, and both angle_inside and the sampling
  // below expect a to be the lower end.
  if (a > b) std::swap(a, b);
  // The ends are always candidates; what follows adds the interior parameters where some
  // coordinate may peak.
  std::vector<double> params = {a, b};
  if (c->type == 'a' || c->type == 'e') {
    // Each world coordinate is A cos f + B sin f about the centre; A and B come from the
    // evaluator itself, so the in-plane turn is honoured as the curve is drawn.
    double C[3], X[3], Y[3], Z[3], P0[3], P1[3];
    mat3_mult_vec_axes(c->vertex, &c->orient[0][0], C, X, Y, Z);
    const double f0 = 0.0, f1 = kPi / 2.0;
    if (eval_conic_points(c, 1, &f0, 0, P0) != 0 || eval_conic_points(c, 1, &f1, 0, P1) != 0)
      return;
    for (int i = 0; i < 3; ++i) {
      // A cos f + B sin f is extreme where tan f = B / A, and again half a turn later. For a
      // circle of radius 2 about the origin in the xy plane, y has A = 0 and B = 2, so t is 90
      // degrees; an arc from 45 to 135 degrees thus gets y = 2, which its ends alone (about 1.414)
      // would miss. A coordinate that does not vary gives t = 0, which only adds another point of
      // the arc.
      const double t = std::atan2(P1[i] - C[i], P0[i] - C[i]);
      for (double cand : {t, t + kPi}) {
        double v;
        if (angle_inside(cand, a, b, &v)) params.push_back(v);
      }
    }
    add_conic_points(c, params, box);
    return;
  }
  // Hyperbola and parabola: nine samples, and every coordinate's turning point found where
  // its derivative changes sign between two samples.
  constexpr int kIntervals = 8;
  double samples[kIntervals + 1], tan[6 * (kIntervals + 1)];
  bool ok[kIntervals + 1];
  for (int k = 0; k <= kIntervals; ++k) {
    samples[k] = a + (b - a) * k / kIntervals;
    // Each result is six doubles, the point and then the tangent, hence the 3 + i when a
    // derivative is read.
    ok[k] = eval_conic_tangents(c, 1, &samples[k], 0, &tan[6 * k]) == 0;
    if (ok[k]) params.push_back(samples[k]);
  }
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < kIntervals; ++k) {
      if (!ok[k] || !ok[k + 1]) continue;
      double lo = samples[k], hi = samples[k + 1];
      double dlo = tan[6 * k + 3 + i];
      // No sign change means nothing to search for. A derivative that is exactly zero at a sample
      // also lands here, and that sample is already in params.
      if (dlo * tan[6 * (k + 1) + 3 + i] >= 0.0) continue;
      // Bisection keeps the turning point between lo and hi; 60 halvings shrink the bracket to
      // rounding level. If an evaluation fails, the bracket reached so far is used.
      for (int it = 0; it < 60; ++it) {
        const double mid = 0.5 * (lo + hi);
        double t6[6];
        if (eval_conic_tangents(c, 1, &mid, 0, t6) != 0) break;
        // Same sign as at lo: the turn lies above mid. A zero derivative goes to the other branch,
        // so mid survives as hi.
        if (t6[3 + i] * dlo > 0.0) {
          lo = mid;
          dlo = t6[3 + i];
        } else {
          hi = mid;
        }
      }
      // Both ends of the bracket are added, so it does not matter on which side of the turn
      // rounding left them.
      params.push_back(lo);
      params.push_back(hi);
    }
  add_conic_points(c, params, box);
}

// ---- pcurves -----------------------------------------------------------------------

void pcurve_net_box(const gco::pcurve* pc, double* box) {
  if (!pc || !pc->points) return;
  // Control points are stored as x, y, z, weight relative to the origin. With positive weights the
  // curve stays within the hull of its control points, so this box encloses the curve but may be
  // larger.
  for (int i = 0; i < pc->npoints; ++i)
    extents_add_point(pc->points[4 * i] + pc->origin[0], pc->points[4 * i + 1] + pc->origin[1],
                      pc->points[4 * i + 2] + pc->origin[2], box);
  // The origin counts as a point of its own, so the box reaches it even when the curve lies
  // elsewhere. pcurve_piece_box does not add it.
  extents_add_point_v(pc->origin, box);
}

// The control points of the piece over [a, b] of a kind 'n' pcurve; false when it cannot
// be cut (the caller falls back to the whole net).
bool pcurve_piece_box(const gco::pcurve* pc, double a, double b, double* box) {
  if (!pc || pc->kind != 'n' || !pc->points || !pc->knots) return false;
  const int p = pc->degree, n = pc->npoints;
  if (p < 1 || n < p + 1) return false;
  if (a > b) std::swap(a, b);
  // The knot list has n + p - 1 entries, without the extra knot that other conventions keep at
  // each end: a cubic with 4 points has 6 knots.
  const int m = n + p - 1;
  // Room for two cuts, each inserting up to p knots and points.
  std::vector<double> pts(3 * (n + 2 * p + 2)), w(n + 2 * p + 2), knots(m + 2 * p + 2);
  for (int i = 0; i < n; ++i) {
    for (int c = 0; c < 3; ++c) pts[3 * i + c] = pc->points[4 * i + c];
    w[i] = pc->points[4 * i + 3];
  }
  // The cuts rewrite points, weights, knots and count in place, so they work on copies and the
  // record keeps its curve.
  std::copy(pc->knots, pc->knots + m, knots.begin());
  int count = n;
  const int rational = pc->rational > 0 ? 1 : 0;
  // An end at or outside the curve's own start or finish needs no cut, so a range reaching beyond
  // the curve is simply clamped.
  if (a > knots[0] &&
      cut_bspline_at_param(pts.data(), &count, p, knots.data(), rational, w.data(), 3, a, 2) != 0)
    return false;
  // count may have changed in the first cut, so the last knot is looked up afresh: with 4 points
  // and degree 3 it is knots[5].
  if (b < knots[count + p - 2] &&
      cut_bspline_at_param(pts.data(), &count, p, knots.data(), rational, w.data(), 3, b, 1) != 0)
    return false;
  // Points are added only after both cuts have succeeded, so box is untouched whenever false is
  // returned.
  for (int i = 0; i < count; ++i)
    extents_add_point(pts[3 * i] + pc->origin[0], pts[3 * i + 1] + pc->origin[1],
                      pts[3 * i + 2] + pc->origin[2], box);
  return true;
}

// ---- drafting ----------------------------------------------------------------------

void add_arc_2d(double cx, double cy, double r, double s, double e, double z, double* box) {
  // 21 points with both ends included. A full circle starting at angle 0 hits its four extremes at
  // k = 0, 5, 10 and 15.
  for (int k = 0; k <= 20; ++k) {
    const double t = s + k * (e - s) / 20.0;
    extents_add_point(cx + r * std::cos(t), cy + r * std::sin(t), z, box);
  }
}

// The two opposite corners of a sub-text's line rectangle.
void text_line_corners(const gco::Gco_char_block2* tb, const gco::stxt* st, double z,
                       double* box) {
  // B runs along the line for its full length, U across it for its height. With 10 characters of
  // width 2, height 3, angle 0 and origin (5, 5), left and bottom give the corners (5, 5) and (25,
  // 8); right and top give (5, 5) and (-15, 2); centre and middle give (-5, 3.5) and (15, 6.5).
  const double ang = tb->params.base_angle;
  // A sub-text without a string has length 0 and contributes only its height.
  const double len = (st->string ? st->string->nchars : 0) * st->params.width;
  const double B[2] = {len * std::cos(ang), len * std::sin(ang)};
  const double U[2] = {-st->params.height * std::sin(ang), st->params.height * std::cos(ang)};
  const double A[2] = {st->origin.x, st->origin.y};
  double b1 = 0, u1 = 0, b2 = 0, u2 = 0;  // corner = A + b B + u U
  const char h = tb->params.justification, v = tb->params.vjustification;
  const double hb = h == 'l' ? 1.0 : h == 'c' ? 0.5 : h == 'r' ? -1.0 : 0.0;
  // With an unknown justification letter all four factors stay 0 and both corners fall on the
  // sub-text's origin.
  if ((h == 'l' || h == 'c' || h == 'r') && (v == 'b' || v == 'm' || v == 't')) {
    b1 = h == 'c' ? -0.5 : 0.0;
    b2 = hb;
    if (v == 'b') u1 = 0.0, u2 = 1.0;
    if (v == 'm') u1 = -0.5, u2 = 0.5;
    if (v == 't') u1 = 0.0, u2 = -1.0;
  }
  extents_add_point(A[0] + b1 * B[0] + u1 * U[0], A[1] + b1 * B[1] + u1 * U[1], z, box);
  extents_add_point(A[0] + b2 * B[0] + u2 * U[0], A[1] + b2 * B[1] + u2 * U[1], z, box);
}

// Visible line and arc graphics, each 2D point (x, y) passed through put.
template <typename Put>
void add_graphics(gco::graphics** list, int n, Put put) {
  if (!list) return;
  for (int i = 0; i < n; ++i) {
    const gco::graphics* g = list[i];
    if (!g || g->visible != 'y') continue;
    // sub_type tells whether dim_line or dim_arc is to be read; other values add nothing. The put
    // callback lets the same loop serve flat drawings and dimensions placed in space.
    if (g->sub_type == 0) {
      put(g->dim_graphics.dim_line.start.x, g->dim_graphics.dim_line.start.y);
      put(g->dim_graphics.dim_line.end.x, g->dim_graphics.dim_line.end.y);
    } else if (g->sub_type == 1) {
      const gco::graphics_arc& a = g->dim_graphics.dim_arc;
      for (int k = 0; k <= 20; ++k) {
        const double t = a.start_angle + k * (a.end_angle - a.start_angle) / 20.0;
        put(a.origin.x + a.radius * std::cos(t), a.origin.y + a.radius * std::sin(t));
      }
    }
  }
}

// ---- dispatch ----------------------------------------------------------------------

void curve_box(gco_block* block, int id, double* box) {
  gco_slot* s = gco_slot_at(block, id);
  if (!s || !s->header) return;
  // Only these three curve types are measured. A composite curve listed inside another is not
  // followed, so this path cannot recurse.
  switch (s->header->type) {
    case GCO_CONIC: extent_conic(s, box); break;
    case GCO_STRING: extent_string(s, box); break;
    case GCO_PCURVE: extent_pcurve(s, box); break;
    default: break;
  }
}

// Declared ahead because the walks call each other: a detail reaches a ditto, which reaches
// another detail.
void detail_walk(walk& w, int id, int skip, double* box);
void ditto_walk(walk& w, int id, const gco_transform& T, int skip, double* box);
void detail_transformed_walk(walk& w, int id, const gco_transform& T, int skip, double* box);
int detail_transformed2_walk(walk& w, int id, const gco_transform& T, int skip, double* box);

// One member (gco id `id`, slot s) of a detail or group by its type (dittos and groups
// excepted); dimension2 in model space when in3d.
void member_box(gco_block* block, int id, gco_slot* s, bool in3d, double* box) {
  // The record's own kind decides where there is a record, the header's type otherwise. In the
  // latter case the chosen function finds no record and adds nothing.
  switch (s->record ? gco_slot_record_kind(s) : (int)s->header->type) {
    case GCO_POINT: extent_point(s, box); break;
    case GCO_CONIC: extent_conic(s, box); break;
    case GCO_STRING: extent_string(s, box); break;
    case GCO_PCURVE: extent_pcurve(s, box); break;
    case GCO_PSURFACE: extent_psurface(s, box); break;
    case GCO_BSOLID:
    case GCO_OSOLID: get_bsolid_extents(block, id, box); break;
    case GCO_FSOL: extent_fsol(s, box); break;
    case GCO_DIMENSION2:
      // The untransformed walk passes in3d as false, so a dimension2 counts only when its detail
      // is being placed.
      if (in3d) extents_dimension2_3d(s, box);
      break;
    case GCO_CST: extents_cst(s, box); break;
    case GCO_COMP_CRV: extents_comp_crv(block, id, box); break;
    case GCO_FSOL2: extents_fsol2(s, box); break;
    default: break;
  }
}

const gco::detail* detail_of(gco_block* block, int id) {
  gco_slot* s = live_slot(block, id);
  // Groups and details share one record layout, which is why a group can be walked as a detail.
  if (!s || !s->record || (s->header->type != GCO_DETAIL && s->header->type != GCO_GROUP))
    return nullptr;
  return static_cast<const gco::detail*>(s->record);
}

const gco::ditto* ditto_of(gco_block* block, int id) {
  gco_slot* s = live_slot(block, id);
  if (!s || !s->record || s->header->type != GCO_DITTO) return nullptr;
  return static_cast<const gco::ditto*>(s->record);
}

// A member slot that passes the detail tests, or null.
gco_slot* member_slot(gco_block* block, int id, int skip) {
  gco_slot* s = live_slot(block, id);
  if (!s) return nullptr;
  // skip set to 0 turns the marker test off, so marked members count as well.
  if (skip && has_marker(s)) return nullptr;
  return s;
}

void detail_walk(walk& w, int id, int skip, double* box) {
  const gco::detail* d = detail_of(w.block, id);
  // enter stands last in the test, so an early return has pushed nothing and leave below stays
  // paired.
  if (!d || !d->ent_ids || !w.enter(id)) return;
  for (int i = 0; i < d->num_ents; ++i) {
    const int m = d->ent_ids[i];
    gco_slot* s = member_slot(w.block, m, skip);
    if (!s) continue;
    if (s->header->type == GCO_DITTO)
      ditto_walk(w, m, gco_transform{}, 0, box);
    else if (s->header->type == GCO_GROUP)
      detail_walk(w, m, skip, box);
    else
      member_box(w.block, m, s, false, box);
  }
  w.leave();
}

// A ditto's detail placed by the ditto and then by T.
void ditto_walk(walk& w, int id, const gco_transform& T, int skip, double* box) {
  const gco::ditto* d = ditto_of(w.block, id);
  if (!d || !w.enter(id)) return;
  // The ditto's own placement comes first and T after it, so nested placements build up from the
  // inside out as the walk descends.
  detail_transformed_walk(w, d->detail_id, compose(ditto_placement(d), T), skip, box);
  w.leave();
}

// Placements are multiplied together on the way down and each member's own box is mapped once by
// the total. That is tighter than boxing a whole detail and mapping that box, which is how
// detail_transformed2_walk treats a ditto.
void detail_transformed_walk(walk& w, int id, const gco_transform& T, int skip, double* box) {
  const gco::detail* d = detail_of(w.block, id);
  if (!d || !d->ent_ids || !w.enter(id)) return;
  for (int i = 0; i < d->num_ents; ++i) {
    const int m = d->ent_ids[i];
    gco_slot* s = member_slot(w.block, m, skip);
    if (!s) continue;
    if (s->header->type == GCO_DITTO) {
      ditto_walk(w, m, T, 0, box);
    } else if (s->header->type == GCO_GROUP) {
      detail_transformed_walk(w, m, T, skip, box);
    } else {
      // Each member gets its own box because its corners have to be mapped; measured straight into
      // box, its points would be in the detail's coordinates.
      double own[6];
      extents_set_empty(own);
      member_box(w.block, m, s, true, own);
      add_mapped_box(own, T, box);
    }
  }
  w.leave();
}

// Works from the bottom up: a nested detail is measured into a box, and the ditto maps that box as
// a whole, so boxes are boxed again at each ditto level. Returns 1 when something was merged into
// box and 0 otherwise; a cycle shows only in w.cycle, which the callers check.
int detail_transformed2_walk(walk& w, int id, const gco_transform& T, int skip, double* box) {
  const gco::detail* d = detail_of(w.block, id);
  if (!d || !d->ent_ids || !w.enter(id)) return 0;
  int merged = 0;
  for (int i = 0; i < d->num_ents; ++i) {
    const int m = d->ent_ids[i];
    gco_slot* s = member_slot(w.block, m, skip);
    if (!s) continue;
    double own[6];
    extents_set_empty(own);
    if (s->header->type == GCO_DITTO) {
      const gco::ditto* dd = ditto_of(w.block, m);
      // This branch opens the ditto's id itself because it does not go through ditto_walk. When
      // enter refuses, nothing was pushed, so continue is correct without leave.
      if (!dd || !w.enter(m)) continue;
      double inner[6];
      extents_set_empty(inner);
      const int r = detail_transformed2_walk(w, dd->detail_id, T, 0, inner);
      // Closed before r is tested, so that the path is balanced on the empty result too.
      w.leave();
      if (r <= 0) continue;
      add_mapped_box(inner, ditto_placement(dd), own);
    } else if (s->header->type == GCO_GROUP) {
      // A group has no placement of its own, so its members are measured directly into own.
      if (detail_transformed2_walk(w, m, T, skip, own) <= 0) continue;
    } else {
      member_box(w.block, m, s, true, own);
    }
    if (is_empty(own)) continue;
    extents_merge(own, box);
    merged = 1;
  }
  w.leave();
  return merged;
}

// The entity of gco id `id` (slot s) of a block visit.
void block_entity_box(walk& w, int id, gco_slot* s, int skip, double* box) {
  // Compared with member_box this adds text, dimensions, faces, hatches and dittos, and takes a
  // dimension2 in the flat drawing plane. A detail slot adds nothing by itself; dittos bring its
  // members in.
  switch (s->record ? gco_slot_record_kind(s) : (int)s->header->type) {
    case GCO_POINT: extent_point(s, box); break;
    case GCO_CONIC: extent_conic(s, box); break;
    case GCO_STRING: extent_string(s, box); break;
    case GCO_TEXT: extents_text(s, box); break;
    case GCO_PCURVE: extent_pcurve(s, box); break;
    case GCO_PSURFACE: extent_psurface(s, box); break;
    case GCO_DIMENSION: extents_dimension(s, box); break;
    case GCO_FACE: extent_face(w.block, id, box); break;
    case GCO_BSOLID:
    case GCO_OSOLID: get_bsolid_extents(w.block, id, box); break;
    case GCO_FSOL: extent_fsol(s, box); break;
    case GCO_DITTO: ditto_walk(w, id, gco_transform{}, 0, box); break;
    case GCO_DIMENSION2: extents_dimension2(s, box); break;
    case GCO_XHATCH: extents_xhatch(s, box); break;
    case GCO_CST: extents_cst(s, box); break;
    case GCO_COMP_CRV: extents_comp_crv(w.block, id, box); break;
    case GCO_GROUP: detail_walk(w, id, skip, box); break;
    case GCO_FSOL2: extents_fsol2(s, box); break;
    default: break;
  }
}

}  // namespace

void extents_set_empty(double box[6]) {
  // Minima above maxima, so the first point replaces both: adding (1, 2, 3) gives the box 1, 2, 3,
  // 1, 2, 3.
  box[0] = box[1] = box[2] = DBL_MAX;
  box[3] = box[4] = box[5] = -DBL_MAX;
}

void extents_add_point(double x, double y, double z, double box[6]) {
  const double p[3] = {x, y, z};
  extents_add_point_v(p, box);
}

void extents_add_point_v(const double p[3], double box[6]) {
  for (int i = 0; i < 3; ++i) {
    // Two separate tests rather than an else, because the first point has to set both the minimum
    // and the maximum.
    if (p[i] < box[i]) box[i] = p[i];
    if (p[i] > box[3 + i]) box[3 + i] = p[i];
  }
}

void extents_merge(const double other[6], double box[6]) {
  // Without this test the DBL_MAX corners of an empty box would stretch box over the whole number
  // range.
  if (is_empty(other)) return;
  extents_add_point_v(other, box);
  extents_add_point_v(other + 3, box);
}

namespace {

int range_extents(gco_block* block, int first, int end, char cls, int owner, int skip,
                  bool sample_pcurves, double box[6]) {
  extents_set_empty(box);
  walk w{block, {}};
  if (block && block->slots) {
    first = std::max(first, 0);
    end = std::min(end, block->count);
    for (int i = first; i < end; ++i) {
      gco_slot* s = &block->slots[i];
      // Slots with subordinate 'g' are left out here.
      if (s->id < 0 || !s->header || s->header->subordinate == 'g') continue;
      // Class 'm' takes every entity of that realm whatever its owner; for other classes the realm
      // id must equal owner too.
      if (s->header->realm != cls || (cls != 'm' && s->header->realm_id != owner)) continue;
      if (skip && has_marker(s)) continue;
      // Sampling reaches only pcurves that stand directly in the range. Those inside composite
      // curves, faces, groups or dittos are still measured by their control nets.
      if (sample_pcurves && s->header->type == GCO_PCURVE)
        extent_pcurve_sampled(s, box);
      else
        block_entity_box(w, i, s, skip, box);
    }
  }
  // Nothing measurable yields the cube from -1 to 1, so callers never receive an inverted box. A
  // null block ends here as well, with result 0.
  if (is_empty(box)) {
    box[0] = box[1] = box[2] = -1.0;
    box[3] = box[4] = box[5] = 1.0;
  }
  // After a cycle the box still holds everything else that was measured.
  return w.result();
}

int block_extents(gco_slot* slots, int count, char cls, int owner, bool sample_pcurves,
                  double box[6]) {
  if (!slots || !box) return -1;
  // A temporary block around the caller's slots lets the id lookups work on a bare array, so ids
  // inside the entities must be indexes into that same array.
  gco_block view;
  view.slots = slots;
  view.count = count;
  view.capacity = count;
  double b[6];
  const int rc = range_extents(&view, 0, count, cls, owner, 0, sample_pcurves, b);
  view.slots = nullptr;  // the view owns nothing
  if (rc != 0) return -1;
  // The caller's box is written only on success; after -1 it is as it was.
  std::copy(b, b + 6, box);
  return 0;
}

}  // namespace

int get_range_extents(gco_block* block, int first, int end, char cls, int owner, int skip,
                      double box[6]) {
  return range_extents(block, first, end, cls, owner, skip, false, box);
}

int compute_block_extents(gco_slot* slots, int count, char cls, int owner, double box[6]) {
  return block_extents(slots, count, cls, owner, false, box);
}

int compute_block_extents_sampled(gco_slot* slots, int count, char cls, int owner,
                                  double box[6]) {
  return block_extents(slots, count, cls, owner, true, box);
}

void extent_point(const gco_slot* slot, double box[6]) {
  if (const auto* p = record_of<gco::point>(slot, GCO_POINT)) extents_add_point(p->x, p->y, p->z, box);
}

void extent_string(const gco_slot* slot, double box[6]) {
  const auto* s = record_of<gco::string>(slot, GCO_STRING);
  if (!s || !s->sections) return;
  for (int k = 0; k < s->nsections; ++k) {
    const gco::string_section& sec = s->sections[k];
    if (!sec.points) continue;
    for (int i = 0; i < sec.npoints; ++i) extents_add_point_v(&sec.points[3 * i], box);
  }
}

void extent_conic(const gco_slot* slot, double box[6]) {
  const auto* c = record_of<gco::conic>(slot, GCO_CONIC);
  if (c) conic_range_box(c, c->start_angle, c->end_angle, box);
}

void extent_conic_range(const gco_slot* slot, const double range[2], double box[6]) {
  const auto* c = record_of<gco::conic>(slot, GCO_CONIC);
  if (c) conic_range_box(c, range[0], range[1], box);
}

void extent_pcurve(const gco_slot* slot, double box[6]) {
  pcurve_net_box(record_of<gco::pcurve>(slot, GCO_PCURVE), box);
}

void extent_pcurve_sampled(gco_slot* slot, double box[6]) {
  if (!slot || !slot->record || !slot->header || slot->header->type != GCO_PCURVE) return;
  auto* pc = static_cast<gco::pcurve*>(slot->record);
  double params[kPcurveSamples];
  // Dividing by 250 makes the last parameter exactly 1, so both ends of the curve are sampled.
  for (int k = 0; k < kPcurveSamples; ++k) params[k] = k / double(kPcurveSamples - 1);
  std::vector<double> pts(3 * kPcurveSamples);
  // Points of a list that fails part-way are dropped: the net stands for the whole curve.
  if (eval_pcurve_points(pc, kPcurveSamples, params, 1, pts.data()) != 0) {
    pcurve_net_box(pc, box);
    return;
  }
  for (int k = 0; k < kPcurveSamples; ++k) extents_add_point_v(&pts[3 * k], box);
}

void extent_pcurve_range(const gco_slot* slot, const double range[2], double box[6]) {
  const auto* pc = record_of<gco::pcurve>(slot, GCO_PCURVE);
  if (!pc) return;
  double piece[6];
  // The piece is built apart from box, and if it cannot be cut the whole net is added instead,
  // which is larger but still covers the range.
  extents_set_empty(piece);
  if (pcurve_piece_box(pc, range[0], range[1], piece))
    extents_merge(piece, box);
  else
    pcurve_net_box(pc, box);
}

void extent_psurface(const gco_slot* slot, double box[6]) {
  const auto* s = record_of<gco::psurface>(slot, GCO_PSURFACE);
  if (!s || !s->rows) return;
  for (int r = 0; r < s->nrows; ++r) {
    if (!s->rows[r]) continue;
    for (int c = 0; c < s->ncols; ++c) {
      // Each row is a separate array of x, y, z, weight groups relative to the origin; a missing
      // row is skipped. As with pcurves, the origin itself is added at the end.
      const double* q = s->rows[r] + 4 * c;
      extents_add_point(q[0] + s->origin[0], q[1] + s->origin[1], q[2] + s->origin[2], box);
    }
  }
  extents_add_point_v(s->origin, box);
}

void extent_fsol(const gco_slot* slot, double box[6]) {
  const auto* f = record_of<gco::fsol>(slot, GCO_FSOL);
  if (!f || f->rec_type != GCO_FSOL || !f->points) return;
  // The vertex layout decides how many of the stored points are positions. The extra bound in the
  // loop keeps it within npts should that count come out higher.
  const int n = fsol_position_count(get_fsol_vertex_layout(slot), f->npts);
  for (int i = 0; i < n && i < f->npts; ++i) extents_add_point_v(&f->points[3 * i], box);
}

void extent_plane(const gco_slot* slot, double box[6]) {
  if (const auto* p = record_of<gco::plane>(slot, GCO_PLANE)) extents_add_point_v(p->org, box);
}

void extents_text(const gco_slot* slot, double box[6]) {
  // Only the origin is added; the characters themselves are not measured.
  if (const auto* t = record_of<gco::text>(slot, GCO_TEXT)) extents_add_point_v(t->origin, box);
}

void extents_fsol2(const gco_slot* slot, double box[6]) {
  const auto* f = record_of<gco::fsol2>(slot, GCO_FSOL2);
  if (!f || !f->points) return;
  for (int i = 0; i < f->npts; ++i) extents_add_point_v(&f->points[3 * i], box);
}

void extents_cst(const gco_slot* slot, double box[6]) {
  const auto* c = record_of<gco::cst>(slot, GCO_CST);
  if (!c || !c->cst_pt_blk) return;
  for (int i = 0; i < c->num_points; ++i) extents_add_point_v(c->cst_pt_blk[i].cst_pt, box);
}

void extents_dimension(const gco_slot* slot, double box[6]) {
  const auto* d = record_of<gco::dimension>(slot, GCO_DIMENSION);
  if (!d) return;
  gco::text** const lists[5] = {d->value_text, d->upper_tol_text, d->lower_tol_text, d->prefix,
                                d->suffix};
  // The text lists have their own length, derived from nvals, and the free texts have a fixed one.
  // Both are checked separately in the loop so that a large nvals does not read past either.
  const int value_entries = dimension_text_list_size(d->nvals);
  for (int i = 0; i < d->nvals; ++i) {
    for (gco::text** list : lists)
      if (list && i < value_entries && list[i]) extents_add_point_v(list[i]->origin, box);
    if (d->text && i < DIMENSION_FREE_TEXTS && d->text[i]) extents_add_point_v(d->text[i]->origin, box);
  }
  auto lines = [&](gco::dimension_line** l, int n) {
    if (!l) return;
    for (int i = 0; i < n; ++i)
      if (l[i] && l[i]->visible == 'y') {
        // Lines and arcs are flat and go in at z = 0, while the texts above keep the z of their
        // own origin.
        extents_add_point(l[i]->start.x, l[i]->start.y, 0.0, box);
        extents_add_point(l[i]->end.x, l[i]->end.y, 0.0, box);
      }
  };
  lines(d->dimline, d->ndimline);
  lines(d->extline, d->nextline);
  if (d->dimarc)
    for (int i = 0; i < d->ndimarc; ++i)
      if (d->dimarc[i] && d->dimarc[i]->visible == 'y')
        add_arc_2d(d->dimarc[i]->origin.x, d->dimarc[i]->origin.y, d->dimarc[i]->radius,
                   d->dimarc[i]->start_angle, d->dimarc[i]->end_angle, 0.0, box);
}

void extents_dimension2(const gco_slot* slot, double box[6]) {
  const auto* d = record_of<gco::dimension2>(slot, GCO_DIMENSION2);
  if (!d) return;
  if (d->text)
    for (int i = 0; i < d->ntext; ++i) {
      const gco::Gco_char_block2* tb = d->text[i];
      if (!tb) continue;
      // The block's origin counts even when it has no sub-texts. The 3D variant leaves it out.
      extents_add_point_v(tb->origin, box);
      if (!tb->stxt) continue;
      for (int k = 0; k < tb->nstxt; ++k)
        if (tb->stxt[k] && tb->stxt[k]->origin_in_use == 1) text_line_corners(tb, tb->stxt[k], 0.0, box);
    }
  add_graphics(d->graphics, d->ngraphics, [&](double x, double y) { extents_add_point(x, y, 0.0, box); });
  if (d->term_symbols)
    for (int i = 0; i < d->nsymbols; ++i)
      if (d->term_symbols[i] && d->term_symbols[i]->visible == 'y')
        extents_add_point(d->term_symbols[i]->position.x, d->term_symbols[i]->position.y, 0.0, box);
}

void extents_dimension2_3d(const gco_slot* slot, double box[6]) {
  const auto* d = record_of<gco::dimension2>(slot, GCO_DIMENSION2);
  if (!d) return;
  // Graphics lie in the plane of the first text; without a text, the drawing plane itself.
  double O[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double z0 = 0.0;
  if (d->text && d->ntext > 0 && d->text[0]) {
    z0 = d->text[0]->origin[2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) O[i][j] = d->text[0]->orient[i][j];
  }
  // For sub_type 99 only the graphics are measured; texts and terminal symbols are left out.
  if (d->sub_type != 99) {
    if (d->text)
      for (int i = 0; i < d->ntext; ++i) {
        const gco::Gco_char_block2* tb = d->text[i];
        if (!tb || !tb->stxt) continue;
        for (int k = 0; k < tb->nstxt; ++k)
          if (tb->stxt[k] && tb->stxt[k]->origin_in_use == 1)
            text_line_corners(tb, tb->stxt[k], tb->origin[2], box);
      }
    if (d->term_symbols)
      for (int i = 0; i < d->nsymbols; ++i)
        if (d->term_symbols[i] && d->term_symbols[i]->visible == 'y')
          extents_add_point(d->term_symbols[i]->position.x, d->term_symbols[i]->position.y, z0, box);
  }
  add_graphics(d->graphics, d->ngraphics, [&](double x, double y) {
    double p[3];
    // The drawing point is raised to z0 before the matrix is applied. With the identity and z0 =
    // 5, the point (1, 2) becomes (1, 2, 5).
    for (int j = 0; j < 3; ++j) p[j] = O[j][0] * x + O[j][1] * y + O[j][2] * z0;
    extents_add_point_v(p, box);
  });
}

void extents_xhatch(const gco_slot* slot, double box[6]) {
  const auto* x = record_of<gco::xhatch>(slot, GCO_XHATCH);
  if (!x) return;
  add_graphics(x->graphics, x->ngraphics, [&](double px, double py) { extents_add_point(px, py, 0.0, box); });
  // Hatch lines are taken without a visibility test, unlike the graphics above.
  if (x->lines)
    for (int i = 0; i < x->nlines; ++i)
      if (x->lines[i]) {
        extents_add_point(x->lines[i]->start.x, x->lines[i]->start.y, 0.0, box);
        extents_add_point(x->lines[i]->end.x, x->lines[i]->end.y, 0.0, box);
      }
}

void extent_face(gco_block* block, int face_id, double box[6]) {
  const auto* f = record_of<gco::face>(gco_slot_at(block, face_id), GCO_FACE);
  if (!f || !f->edgeptr || !f->nedges) return;
  // The box rests on the curves under the face's edges, each taken whole rather than trimmed to
  // its edge; the surface is not read. Edge ids of 0 or below are passed over.
  const int uses = face_edge_use_count(f);
  for (int k = 0; k < uses; ++k) {
    if (f->edgeptr[k] <= 0) continue;
    const auto* e = record_of<gco::edge>(gco_slot_at(block, f->edgeptr[k]), GCO_EDGE);
    if (e) curve_box(block, e->curvid, box);
  }
}

void extent_edge(gco_block* block, int edge_id, double box[6]) {
  const auto* e = record_of<gco::edge>(gco_slot_at(block, edge_id), GCO_EDGE);
  if (!e) return;
  gco_slot* c = gco_slot_at(block, e->curvid);
  if (!c || !c->header) return;
  // An edge on a string is measured by its end vertices alone, not by the string's inner points.
  if (c->header->type == GCO_STRING) {
    for (int v : e->vertid)
      if (const auto* vx = record_of<gco::vertex>(gco_slot_at(block, v), GCO_VERTEX))
        extents_add_point_v(vx->org, box);
    return;
  }
  double range[2];
  // The range is used only when a service is installed and returns 0; otherwise the whole curve is
  // measured, which covers the edge but may exceed it.
  const bool ranged = edge_range_service && edge_range_service(block, edge_id, range) == 0;
  if (c->header->type == GCO_CONIC) {
    ranged ? extent_conic_range(c, range, box) : extent_conic(c, box);
  } else if (c->header->type == GCO_PCURVE) {
    ranged ? extent_pcurve_range(c, range, box) : extent_pcurve(c, box);
  }
}

void extents_comp_crv(gco_block* block, int comp_crv_id, double box[6]) {
  const auto* cc = record_of<gco::comp_crv>(gco_slot_at(block, comp_crv_id), GCO_COMP_CRV);
  if (!cc || !cc->curve_ids) return;
  for (int i = 0; i < cc->ncurves; ++i) {
    double own[6];
    extents_set_empty(own);
    curve_box(block, cc->curve_ids[i], own);
    extents_merge(own, box);
  }
}

void get_bsolid_extents(gco_block* block, int solid_id, double box[6]) {
  gco_slot* s = gco_slot_at(block, solid_id);
  if (!s || !s->header || !s->record) return;
  // The record kind is asked instead of using record_of, because two solid types share the bsolid
  // record.
  const int kind = gco_slot_record_kind(s);
  if (kind != GCO_BSOLID && kind != GCO_OSOLID) return;
  const auto* b = static_cast<const gco::bsolid*>(s->record);
  if (!b->nfaces || !b->faceid) return;
  // faceid is one flat list over all shells, so k must not restart: with 6 and 4 faces, the second
  // shell reads entries 6 to 9.
  int k = 0;
  for (int sh = 0; sh < b->nshells; ++sh)
    for (int i = 0; i < b->nfaces[sh]; ++i) extent_face(block, b->faceid[k++], box);
}

int extents_detail(gco_block* block, int detail_id, int skip, double box[6]) {
  // A fresh walk per call starts with an empty path. The box is widened, not reset, and after -1
  // it still holds the members outside the cycle.
  walk w{block, {}};
  detail_walk(w, detail_id, skip, box);
  return w.result();
}

int extents_detail_all(gco_block* block, int detail_id, double box[6]) {
  return extents_detail(block, detail_id, 0, box);
}

int extents_ditto(gco_block* block, int ditto_id, double box[6]) {
  return extents_ditto_filtered(block, ditto_id, 0, box);
}

int extents_ditto_filtered(gco_block* block, int ditto_id, int skip, double box[6]) {
  walk w{block, {}};
  // skip applies to the members of this ditto's detail and to groups among them, but not to the
  // ditto itself.
  ditto_walk(w, ditto_id, gco_transform{}, skip, box);
  return w.result();
}

int extents_detail_transformed(gco_block* block, int detail_id, const gco_transform& T,
                               int skip, double box[6]) {
  walk w{block, {}};
  detail_transformed_walk(w, detail_id, T, skip, box);
  return w.result();
}

int extents_detail_transformed_all(gco_block* block, int detail_id, const gco_transform& T,
                                   double box[6]) {
  return extents_detail_transformed(block, detail_id, T, 0, box);
}

int extents_detail_transformed2(gco_block* block, int detail_id, const gco_transform& T,
                                int skip, double box[6]) {
  walk w{block, {}};
  const int merged = detail_transformed2_walk(w, detail_id, T, skip, box);
  // Three results: -1 for a cycle, 1 when something was added, 0 when there was nothing to
  // measure.
  return w.cycle ? -1 : merged;
}

int extents_detail_transformed2_all(gco_block* block, int detail_id, const gco_transform& T,
                                    double box[6]) {
  return extents_detail_transformed2(block, detail_id, T, 0, box);
}

int get_ditto_extents(gco_block* block, int ditto_id, const gco_transform& T, double box[6]) {
  walk w{block, {}};
  // T acts after the ditto's own placement.
  ditto_walk(w, ditto_id, T, 0, box);
  return w.result();
}

int get_ditto_extents2(gco_block* block, int ditto_id, const gco_transform& T, double box[6]) {
  const gco::ditto* d = ditto_of(block, ditto_id);
  if (!d) return 0;
  walk w{block, {}};
  // The ditto is put on the path by hand, so a detail that contains this same ditto is recognised
  // as a cycle. The path is empty here, so no check is needed first.
  w.path.push_back(ditto_id);
  double inner[6];
  extents_set_empty(inner);
  const int r = detail_transformed2_walk(w, d->detail_id, T, 0, inner);
  // Leaves before box is touched, so unlike the other ditto functions a cycle adds nothing at all.
  if (w.cycle) return -1;
  if (r > 0) add_mapped_box(inner, ditto_placement(d), box);
  return r;
}

// One service for the whole program; a later call replaces the earlier one, and null brings back
// whole-curve measuring. The function must return 0 when it has filled the two range values.
void install_edge_param_range(edge_param_range_fn fn) { edge_range_service = fn; }
