/*
 * Finds where two curves pass within a tolerance of each other, using trees of boxed parameter
 * segments. build_curve_box_tree cuts a conic, string or pcurve into segments holding end points,
 * tangents and a box. search_tree_pair then walks the segments of the first tree against the
 * second, drops pairs whose boxes or windows are apart, splits the rest on demand and measures the
 * leaves with segment_closest_approach. Searching changes both trees: children stay attached for
 * later pairs, and hits stay on the first tree's segments, which later searches then skip. The
 * trees point at the curve without freeing it.
 */
#include "brep/check/segment_tree.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brep/faces/edge_classify.h"
#include "gco/block.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/conic_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/nurbs_inversion.h"
#include "geometry/curves/pcurve_kind_eval.h"
#include "geometry/curves/pcurve_sample_cache.h"

namespace {

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot3(d, d);
}

// Segments of a new tree: null on no memory.
curve_box_tree* new_tree(void* curve, int type, int count) {
  auto* t = new (std::nothrow) curve_box_tree;
  if (!t) return nullptr;
  t->curve = curve;
  t->type = type;
  // A count of 0 gives a tree with a null array, the form handed to
  // build_long_pcurve_segment_tree.
  t->segments = count > 0 ? new (std::nothrow) curve_box_segment[count] : nullptr;
  if (count > 0 && !t->segments) {
    delete t;
    return nullptr;
  }
  t->count = count;
  return t;
}

// Point of b at parameter u clamped into the window; foot and distance measured again
// when it moved.
int clamp_to_window(const curve_box_tree* b, const double wb[2], const double* point, double* u,
                    double foot[3], double* d) {
  // The window may be given in either order here. A parameter already inside leaves foot and
  // distance untouched, so the caller must have filled them beforehand.
  const double lo = std::min(wb[0], wb[1]), hi = std::max(wb[0], wb[1]);
  if (*u >= lo && *u <= hi) return 0;
  *u = *u < lo ? lo : hi;
  if (eval_box_curve(b->curve, b->type, *u, 0, foot) != 0) return -1;
  *d = std::sqrt(dist2(point, foot));
  return 0;
}

// Foot on b at 1e-5 tol. A pcurve is inverted from `start`, a parameter known to lie
// near the answer; conics and strings are projected outright.
int project_onto(const curve_box_tree* b, const double* point, double tol, double start,
                 double foot[3], double* u, double* d) {
  // The foot is sought on the whole curve, not on one segment, so callers have to check afterwards
  // where the parameter landed. For a pcurve the start value decides which foot is found when
  // there are several.
  if (b->type == 6) {
    *u = start;
    return nurbs_point_inversion(static_cast<gco::pcurve*>(b->curve), point, 1, 1e-5 * tol, foot,
                                 u, d) == 0 ? 0 : -1;
  }
  return project_point_curve_data(b->curve, b->type, point, 1e-5 * tol, foot, u, d) == 0 ? 0
                                                                                        : -1;
}

// Both ends of the window count as inside, whichever order they come in.
bool inside(double x, const double w[2]) {
  return x >= std::min(w[0], w[1]) && x <= std::max(w[0], w[1]);
}

void set_result(double p, double q, const double* pa, const double* pb, double d, int k,
                double* out_pa, double* out_pb, double* point_a, double* point_b, double* dist,
                int* kind) {
  *out_pa = p;
  *out_pb = q;
  for (int c = 0; c < 3; ++c) {
    point_a[c] = pa[c];
    point_b[c] = pb[c];
  }
  *dist = d;
  *kind = k;
}

// Levels at which a segment is still subdivided, and a bound on the walk's depth whatever
// the levels a tree was built with.
constexpr int kLeafLevel = 2;
constexpr int kMaxDepth = 8;

int search_pair(curve_box_tree* a, int ia, curve_box_tree* b, int ib, const double wa[2],
                const double wb[2], double tol, int depth);

// Runs one segment of a against each segment of b until that segment carries a hit. A subdivided
// segment never gets one itself, so its scan runs through all of b while its finished children are
// skipped one by one.
int search_segment(curve_box_tree* a, int ia, curve_box_tree* b, const double wa[2],
                   const double wb[2], double tol, int depth) {
  if (!a || !b || ia < 0 || ia >= a->count) return -1;
  for (int ib = 0; ib < b->count && !a->segments[ia].hit; ++ib)
    if (search_pair(a, ia, b, ib, wa, wb, tol, depth) != 0) return -1;
  return 0;
}

// Works down both trees together until neither segment has children, then measures the pair.
// Returns 0 whether or not a hit was stored; -1 means a failed split, no memory or too deep a
// walk.
int search_pair(curve_box_tree* a, int ia, curve_box_tree* b, int ib, const double wa[2],
                const double wb[2], double tol, int depth) {
  if (depth > kMaxDepth) return -1;
  curve_box_segment* sa = &a->segments[ia];
  curve_box_segment* sb = &b->segments[ib];
  if (sa->hit || !segments_may_meet(sa, sb, wa, wb, tol)) return 0;
  // Splitting waits until the boxes have passed, so distant parts of the curves are never refined.
  // A segment starting at level 0 is split twice, which gives 5 * 5 = 25 leaves, each a 25th of
  // its parameter range.
  if (sa->level < kLeafLevel && subdivide_box_segment(a, ia) != 0) return -1;
  if (sb->level < kLeafLevel && subdivide_box_segment(b, ib) != 0) return -1;
  if (sa->child) {
    // Hits always land on the first tree's side, on the children of a subdivided segment.
    curve_box_tree* ca = sa->child;
    for (int c = 0; c < ca->count; ++c) {
      if (ca->segments[c].hit) continue;
      // If b's segment is already a leaf, it is kept whole and tested against each child of a.
      const int rc = sb->child ? search_segment(ca, c, sb->child, wa, wb, tol, depth + 1)
                               : search_pair(ca, c, b, ib, wa, wb, tol, depth + 1);
      if (rc != 0) return -1;
    }
    return 0;
  }
  // Reached when a's segment is a leaf but b's still has children, as happens when the two trees
  // start at different levels.
  if (sb->child) return search_segment(a, ia, sb->child, wa, wb, tol, depth + 1);
  double pa, pb, A[3], B[3], d;
  int kind = 0;
  // A pair whose evaluation or projection fails is passed over like one without an approach, so
  // the walk carries on with the next pair.
  if (segment_closest_approach(a, ia, b, ib, wa, wb, tol, &pa, &pb, A, B, &d, &kind) != 0)
    return 0;
  if (kind <= 0) return 0;
  // The 1e-6 of slack keeps hits that rounding has pushed just past a window end.
  const double ra[2] = {std::min(wa[0], wa[1]) - 1e-6, std::max(wa[0], wa[1]) + 1e-6};
  const double rb[2] = {std::min(wb[0], wb[1]) - 1e-6, std::max(wb[0], wb[1]) + 1e-6};
  if (!inside(pa, ra) || !inside(pb, rb)) return 0;
  auto* h = new (std::nothrow) segment_hit;
  if (!h) return -1;
  h->kind = kind;
  for (int c = 0; c < 3; ++c) {
    h->point[c] = A[c];
    h->other_point[c] = B[c];
  }
  h->distance = d;
  h->marker = -1;
  h->param = pa;
  h->other_param = pb;
  // The segment now owns the hit, and free_curve_box_tree deletes it. A leaf holds at most one,
  // since search_pair returns early once it is set.
  sa->hit = h;
  return 0;
}

}  // namespace

// Boxes the four Bezier control points of the cubic that has the segment's end points and end
// derivatives; that cubic lies within their hull. The tangents must therefore be true derivatives
// in t, not unit vectors.
void set_segment_box(curve_box_segment* seg, int type) {
  const double* P0 = seg->start;
  const double* P1 = seg->end;
  for (int c = 0; c < 3; ++c) {
    seg->box[c] = std::min(P0[c], P1[c]);
    seg->box[3 + c] = std::max(P0[c], P1[c]);
  }
  // A string segment is straight, so its two end points already give the exact box.
  if (type == 3) return;
  // A third of the parameter length turns a derivative into a control point offset: with t from 0
  // to 3, h is 1, and a start at x = 0 with slope 2 puts q0 at x = 2.
  const double h = (seg->t1 - seg->t0) / 3.0;
  for (int c = 0; c < 3; ++c) {
    const double q0 = P0[c] + h * P0[3 + c];
    const double q1 = P1[c] - h * P1[3 + c];
    seg->box[c] = std::min({seg->box[c], q0, q1});
    seg->box[3 + c] = std::max({seg->box[3 + c], q0, q1});
  }
}

// Common evaluator for the three curve types. With deriv nonzero, out must hold six doubles, point
// then tangent; callers asking for the point alone pass room for three.
int eval_box_curve(void* curve, int type, double t, int deriv, double* out) {
  if (!curve) return -1;
  switch (type) {
    case 2: {
      const auto* c = static_cast<const gco::conic*>(curve);
      return (deriv ? eval_conic_tangents(c, 1, &t, 0, out) : eval_conic_points(c, 1, &t, 0, out))
                 == 0 ? 0 : -1;
    }
    case 3: {
      const auto* s = static_cast<const gco::string*>(curve);
      if (!deriv) return eval_string_params(s, 1, &t, 0, out) == 0 ? 0 : -1;
      if (eval_string_tangents(s, 1, &t, 0, out) != 0) return -1;
      // String tangents are made unit length to match those build_curve_box_tree stores; a zero
      // tangent is left as zero.
      const double len = std::sqrt(dot3(out + 3, out + 3));
      if (len > 0.0)
        for (int c = 3; c < 6; ++c) out[c] /= len;
      return 0;
    }
    case 6: {
      auto* pc = static_cast<gco::pcurve*>(curve);
      if (!deriv) return eval_pcurve_points(pc, 1, &t, 0, out) == 0 ? 0 : -1;
      if (eval_pcurve_tangents(pc, 1, &t, 0, out) != 0) return -1;
      // The Bezier kind's tangent comes divided by the degree; boxes need the derivative.
      if (pc->kind == 'z')
        for (int c = 3; c < 6; ++c) out[c] *= pc->degree;
      return 0;
    }
    default:
      return -1;
  }
}

int build_curve_box_tree(void* curve, int type, curve_box_tree** out) {
  if (!curve || !out) return -1;
  curve_box_tree* t = nullptr;
  if (type == 6) {
    auto* pc = static_cast<gco::pcurve*>(curve);
    // The sample cache is built on first use and stays on the pcurve, so building a tree can
    // modify the curve.
    if (!pc->cache && build_pcurve_sample_cache(pc) != 0) return -1;
    const gco::pcurve_cache* cc = pc->cache;
    if (!cc || cc->sample_count < 2 || !cc->samples || !cc->sample_params) return -1;
    // Up to 200 samples give one segment per gap, 199 at most. Longer curves go to the separate
    // builder and return before the box loop at the end.
    if (cc->sample_count > 200) {
      t = new_tree(curve, type, 0);
      if (!t) return -1;
      if (build_long_pcurve_segment_tree(pc, t) != 0) {
        free_curve_box_tree(&t);
        return -1;
      }
      *out = t;
      return 0;
    }
    const int n = cc->sample_count - 1;
    t = new_tree(curve, type, n);
    if (!t) return -1;
    for (int i = 0; i < n; ++i) {
      curve_box_segment& s = t->segments[i];
      s.t0 = cc->sample_params[i];
      s.t1 = cc->sample_params[i + 1];
      std::copy(cc->samples + 6 * i, cc->samples + 6 * i + 6, s.start);
      std::copy(cc->samples + 6 * (i + 1), cc->samples + 6 * (i + 1) + 6, s.end);
    }
  } else if (type == 2) {
    const auto* c = static_cast<const gco::conic*>(curve);
    const double a0 = c->start_angle, a1 = c->end_angle;
    // Written as a negated comparison so that NaN angles are rejected together with empty or
    // reversed arcs.
    if (!(a1 > a0) || !std::isfinite(a1 - a0)) return -1;
    const double span = 1.0 + (a1 - a0);
    // Bounds the allocation and keeps the cast to int within range.
    if (span > 1e6) return -1;
    // Rounding down 1 + span keeps each piece under one radian: a full circle gives (int)7.28 = 7
    // pieces of about 0.898.
    const int n = (int)span;
    t = new_tree(curve, type, n);
    if (!t) return -1;
    const double h = (a1 - a0) / n;
    for (int i = 0; i < n; ++i) {
      curve_box_segment& s = t->segments[i];
      s.t0 = a0 + i * h;
      // The last piece ends on a1 itself, so rounding in i * h cannot leave a gap at the end of
      // the arc.
      s.t1 = i + 1 == n ? a1 : a0 + (i + 1) * h;
      if (eval_box_curve(curve, type, s.t0, 1, s.start) != 0 ||
          eval_box_curve(curve, type, s.t1, 1, s.end) != 0) {
        free_curve_box_tree(&t);
        return -1;
      }
    }
  } else if (type == 3) {
    const auto* str = static_cast<const gco::string*>(curve);
    // Only the first section of a string enters the tree.
    if (str->nsections < 1 || !str->sections || str->sections[0].npoints < 2 ||
        !str->sections[0].points)
      return -1;
    const int n = str->sections[0].npoints - 1;
    const double* p = str->sections[0].points;
    t = new_tree(curve, type, n);
    if (!t) return -1;
    for (int i = 0; i < n; ++i) {
      curve_box_segment& s = t->segments[i];
      // String parameters count vertices: segment i runs from i to i + 1, so 2.5 is halfway
      // between the third and fourth points.
      s.t0 = i;
      s.t1 = i + 1;
      double d[3] = {p[3 * i + 3] - p[3 * i], p[3 * i + 4] - p[3 * i + 1],
                     p[3 * i + 5] - p[3 * i + 2]};
      const double len = std::sqrt(dot3(d, d));
      // Repeated points give a zero direction instead of a division by zero.
      if (len > 0.0)
        for (double& x : d) x /= len;
      for (int c = 0; c < 3; ++c) {
        s.start[c] = p[3 * i + c];
        s.end[c] = p[3 * i + 3 + c];
        s.start[3 + c] = s.end[3 + c] = d[c];
      }
    }
  } else {
    return -1;
  }
  for (int i = 0; i < t->count; ++i) set_segment_box(&t->segments[i], type);
  *out = t;
  return 0;
}

// Frees child trees first, then hits, then the segment array, and nulls the caller's pointer. Null
// input is accepted, which ends the recursion at segments without children.
void free_curve_box_tree(curve_box_tree** tree) {
  if (!tree || !*tree) return;
  curve_box_tree* t = *tree;
  for (int i = 0; i < t->count; ++i) {
    free_curve_box_tree(&t->segments[i].child);
    delete t->segments[i].hit;
  }
  delete[] t->segments;
  delete t;
  *tree = nullptr;
}

// Cheap rejection: 0 when the boxes are more than tol apart on some axis or a segment lies outside
// its window. Both windows must be ascending here, since they are compared without sorting.
int segments_may_meet(const curve_box_segment* a, const curve_box_segment* b, const double wa[2],
                      const double wb[2], double tol) {
  for (int c = 0; c < 3; ++c) {
    if (a->box[c] > b->box[3 + c] + tol) return 0;
    if (b->box[c] - tol > a->box[3 + c]) return 0;
  }
  if (wa[0] > a->t1 || a->t0 > wa[1]) return 0;
  if (wb[0] > b->t1 || b->t0 > wb[1]) return 0;
  return 1;
}

// Splits a segment into five equal parameter pieces held in a child tree. A second call returns at
// once, so pairs sharing a segment share its children.
int subdivide_box_segment(curve_box_tree* tree, int idx) {
  if (!tree || idx < 0 || idx >= tree->count) return -1;
  curve_box_segment* seg = &tree->segments[idx];
  if (seg->child) return 0;
  double t[6];
  const double h = (seg->t1 - seg->t0) / 5.0;
  for (int k = 0; k < 5; ++k) t[k] = seg->t0 + k * h;
  t[5] = seg->t1;
  // All six evaluations come before the allocation, so a failure leaves the segment as it was and
  // nothing needs freeing.
  double data[6][6];
  for (int k = 0; k < 6; ++k)
    if (eval_box_curve(tree->curve, tree->type, t[k], 1, data[k]) != 0) return -1;
  curve_box_tree* child = new_tree(tree->curve, tree->type, 5);
  if (!child) return -1;
  for (int k = 0; k < 5; ++k) {
    curve_box_segment& s = child->segments[k];
    s.level = seg->level + 1;
    s.t0 = t[k];
    s.t1 = t[k + 1];
    s.span = seg->span;
    std::copy(data[k], data[k] + 6, s.start);
    std::copy(data[k + 1], data[k + 1] + 6, s.end);
    // t[5] falls on a vertex shared with the next leg, whose direction may differ; copying the
    // start direction keeps both ends of a straight piece equal.
    if (tree->type == 3)
      for (int c = 3; c < 6; ++c) s.end[c] = s.start[c];
    set_segment_box(&s, tree->type);
  }
  // The parent's box becomes the union of its children's, usually a closer fit, which later pairs
  // then test against.
  for (int c = 0; c < 3; ++c) {
    seg->box[c] = child->segments[0].box[c];
    seg->box[3 + c] = child->segments[0].box[3 + c];
    for (int k = 1; k < 5; ++k) {
      seg->box[c] = std::min(seg->box[c], child->segments[k].box[c]);
      seg->box[3 + c] = std::max(seg->box[3 + c], child->segments[k].box[3 + c]);
    }
  }
  seg->child = child;
  return 0;
}

// Returns 0 only when each segment lies wholly ahead of or wholly behind the other, judged along
// the other's end tangents. Pieces at x = 0..1 and x = 2..3, both running along +x, give products
// -2, -3, -1, -2 one way and all positive the other, so they are dropped.
int segments_face_each_other(const curve_box_tree* a, int i, const curve_box_tree* b, int j) {
  auto all_one_sign = [](const curve_box_segment& p, const curve_box_segment& q) {
    const double* P0 = p.start;
    const double* P1 = p.end;
    const double* Q0 = q.start;
    const double* Q1 = q.end;
    double v[4];
    const double* pts[4] = {P0, P0, P1, P1};
    const double* qs[4] = {Q0, Q1, Q0, Q1};
    for (int k = 0; k < 4; ++k) {
      const double d[3] = {pts[k][0] - qs[k][0], pts[k][1] - qs[k][1], pts[k][2] - qs[k][2]};
      v[k] = dot3(d, qs[k] + 3);
    }
    // A zero product fits neither sign, so a borderline pair is kept and measured.
    const bool neg = v[0] < 0 && v[1] < 0 && v[2] < 0 && v[3] < 0;
    const bool pos = v[0] > 0 && v[1] > 0 && v[2] > 0 && v[3] > 0;
    return neg || pos;
  };
  const curve_box_segment& sa = a->segments[i];
  const curve_box_segment& sb = b->segments[j];
  if (!all_one_sign(sa, sb)) return 1;
  return all_one_sign(sb, sa) ? 0 : 1;
}

// Walks along a's part inside wa, projecting onto b, and tracks the sign of (foot - point) dotted
// with a's tangent: positive while moving forward brings b closer. Returns 0 with kind 0 for no
// approach. Kind 1 is practically a touch, 2 an approach within tol at the start or in the
// interior, 3 one at the far end. -1 means a bad index or a failed evaluation or projection.
int segment_closest_approach(const curve_box_tree* a, int i, const curve_box_tree* b, int j,
                             const double wa[2], const double wb[2], double tol, double* pa,
                             double* pb, double point_a[3], double point_b[3], double* dist,
                             int* kind) {
  *kind = 0;
  if (!a || !b || i < 0 || i >= a->count || j < 0 || j >= b->count) return -1;
  const curve_box_segment& si = a->segments[i];
  const curve_box_segment& sj = b->segments[j];
  if (!segments_face_each_other(a, i, b, j)) return 0;
  // Stricter than segments_may_meet: a segment that merely touches the window is dropped, so the
  // stretch from s to e has length.
  if (wa[0] >= si.t1 || si.t0 >= wa[1]) return 0;
  auto set = [&](double p, double q, const double* A, const double* B, double d, int k) {
    set_result(p, q, A, B, d, k, pa, pb, point_a, point_b, dist, kind);
  };

  const double s = std::max(si.t0, wa[0]);
  double PA[6], foot[3], u, d;
  if (s == si.t0)
    std::copy(si.start, si.start + 6, PA);
  else if (eval_box_curve(a->curve, a->type, s, 1, PA) != 0)
    return -1;
  const double mid_j = 0.5 * (sj.t0 + sj.t1);
  if (project_onto(b, PA, tol, mid_j, foot, &u, &d) != 0) return -1;
  // The start point is accepted on distance alone, before looking at whether the curves are still
  // closing in.
  if (d < tol && inside(u, wb)) {
    set(s, u, PA, foot, d, d < 1e-13 ? 1 : 2);
    return 0;
  }
  double diff[3] = {foot[0] - PA[0], foot[1] - PA[1], foot[2] - PA[2]};
  double E = dot3(diff, PA + 3);
  // Already moving away from b at the start, so no approach is looked for further along.
  if (E < 0.0) return 0;
  if (clamp_to_window(b, wb, PA, &u, foot, &d) != 0) return -1;
  if (d < 1e-13) {
    set(s, u, PA, foot, d, 1);
    return 0;
  }

  const double e = std::min(si.t1, wa[1]);
  double PE[6], foot_e[3], v, q;
  if (e == si.t1)
    std::copy(si.end, si.end + 6, PE);
  else if (eval_box_curve(a->curve, a->type, e, 1, PE) != 0)
    return -1;
  if (project_onto(b, PE, tol, mid_j, foot_e, &v, &q) != 0) return -1;
  if (clamp_to_window(b, wb, PE, &v, foot_e, &q) != 0) return -1;
  if (q < 1e-13) {
    set(e, v, PE, foot_e, q, 1);
    return 0;
  }
  for (int c = 0; c < 3; ++c) diff[c] = foot_e[c] - PE[c];
  double R = dot3(diff, PE + 3);
  // Still closing in at the far end, or level at both ends: the end point is then the only
  // candidate. Past this test E >= 0 and R <= 0 with at least one nonzero, so E - R below is
  // positive.
  if (R > 0.0 || (R == 0.0 && E == 0.0)) {
    if (q < tol) set(e, v, PE, foot_e, q, 3);
    return 0;
  }
  // Both feet lie beyond the same end of b's segment, so the approach belongs to another part of
  // b.
  if ((sj.t0 > u && sj.t0 > v) || (u > sj.t1 && v > sj.t1)) return 0;

  double lo = s, hi = e;
  double prev[3] = {PA[0], PA[1], PA[2]};
  for (int pass = 1; pass <= 20; ++pass) {
    // Three quarters secant step, one quarter midpoint. With lo = 0, hi = 1, E = 3, R = -1 the
    // secant gives 0.75 and p = 0.5625 + 0.125 = 0.6875. The midpoint share keeps p at least an
    // eighth of the bracket from either end, so each pass shortens it.
    const double p = 0.75 * (lo + E / (E - R) * (hi - lo)) + 0.25 * (lo + hi) / 2.0;
    double P[6], F3[3], w, Y;
    if (eval_box_curve(a->curve, a->type, p, 1, P) != 0) return -1;
    // The mean of the feet at the bracket ends is the starting guess, and it tightens as u and v
    // follow lo and hi.
    if (project_onto(b, P, tol, 0.5 * (u + v), F3, &w, &Y) != 0) return -1;
    if (clamp_to_window(b, wb, P, &w, F3, &Y) != 0) return -1;
    if (Y < 1e-8) {
      set(p, w, P, F3, Y, 1);
      return 0;
    }
    for (int c = 0; c < 3; ++c) diff[c] = F3[c] - P[c];
    const double F = dot3(diff, P + 3);
    // Each replacement keeps the signs of E and R, so the minimum stays bracketed.
    if (F > 0.0) {
      lo = p;
      E = F;
      u = w;
    } else if (F < 0.0) {
      hi = p;
      R = F;
      v = w;
    } else {
      if (Y <= tol) set(p, w, P, F3, Y, 2);
      return 0;
    }
    // The first three passes run unchecked. From the fourth, a step shorter than 0.01 tol counts
    // as settled; from the sixth, a point still farther than tol from b ends the search.
    if (pass >= 4) {
      if (pass >= 6 && Y > tol) return 0;
      if (dist2(P, prev) < 1e-4 * tol * tol) {
        if (Y <= tol) set(p, w, P, F3, Y, 2);
        return 0;
      }
    }
    std::copy(P, P + 3, prev);
  }
  // Twenty passes without settling leave kind at 0, which search_pair treats as no hit.
  return 0;
}

int intersect_segment_with_tree(curve_box_tree* a, int ia, curve_box_tree* b, const double wa[2],
                                const double wb[2], double tol) {
  if (!a || !b || ia < 0 || ia >= a->count) return -1;
  return search_segment(a, ia, b, wa, wb, tol, 0);
}

// A failing segment does not stop the others: the remaining ones are still searched and hits
// already stored stay, so -1 can come with usable hits in a.
int search_tree_pair(curve_box_tree* a, curve_box_tree* b, const double wa[2], const double wb[2],
                     double tol) {
  if (!a || !b) return -1;
  int rc = 0;
  for (int i = 0; i < a->count; ++i)
    if (!a->segments[i].hit && intersect_segment_with_tree(a, i, b, wa, wb, tol) != 0) rc = -1;
  return rc;
}
