// Face width, self-intersection and split-domain checks, and the clean-up of their findings.

#include "brep/check/face_width.h"
#include "gco/slot_access.h"

#include <algorithm>
#include <cmath>

#include "brep/check/check_values.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/edge_departure.h"
#include "brep/faces/face_boundary.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// A slot without an edge record gives -1, which callers pass on or compare as a curve id.
int edge_curve(gco_block* block, int edge) {
  gco::edge* e = gco_record_of<gco::edge>(block, edge, GCO_EDGE);
  return e ? e->curvid : -1;
}

// The doubles of the attribute at index. false when it is not a 'd' attribute of n values.
bool read_doubles(gco_block* block, int id, int index, int n, double* out) {
  // count goes in as n and is compared afterwards, so an attribute whose reported length differs
  // is refused as well as a read that fails.
  int count = n;
  return get_attr_doubles(block, id, index, &count, out) == 0 && count == n;
}

// Index of the first attribute with the code whose values satisfy pred, else -1.
template <class Pred>
int find_attr_where(gco_block* block, int id, int code, int n, Pred pred) {
  // The search starts before the first attribute and goes on from each match. An attribute with
  // the right code but the wrong length is passed over and does not end the search.
  int index = -1;
  while (find_next_attribute(block, id, code, &index) == 0) {
    std::vector<double> v(n);
    if (read_doubles(block, id, index, n, v.data()) && pred(v)) return index;
  }
  return -1;
}

// Gives 1 when an attribute went and 0 both when none has the code and when the deletion fails, so
// a loop that runs until nothing more goes cannot hang on a failing deletion.
int delete_first(gco_block* block, int id, int code) {
  int index = -1;
  if (find_attr_by_code(block, id, code, &index) != 0) return 0;
  return delete_attribute(block, id, index) == 0 ? 1 : 0;
}

// A real edge use of a face: its edge, curve and end vertices.
struct real_use {
  int edge, curve, v0, v1;
};

// Uses with an id of 0 or less are left out, but a positive id without an edge record keeps its
// place with -1 entries. The list must stay in step with the box trees, which are matched to it by
// position.
std::vector<real_use> real_uses(gco_block* block, const gco::face* f) {
  std::vector<real_use> out;
  const int n = face_edge_use_count(f);
  for (int u = 0; u < n; ++u) {
    const int id = f->edgeptr[u];
    if (id <= 0) continue;
    gco::edge* e = gco_record_of<gco::edge>(block, id, GCO_EDGE);
    out.push_back(e ? real_use{id, e->curvid, e->vertid[0], e->vertid[1]}
                    : real_use{id, -1, -1, -1});
  }
  return out;
}

// The window of a use: its vertices projected onto the curve, else the tree's own range.
void use_window(gco_block* block, const curve_box_tree* t, const real_use& ru, double w[2]) {
  // Each end falls back on its own: if one vertex is missing or cannot be projected, that side
  // keeps the tree's limit. With a tree over 0..10, feet at 2 and 8 give the window 2..8, while
  // two feet at 0 leave 0..10.
  w[0] = t->segments[0].t0;
  w[1] = t->segments[t->count - 1].t1;
  double lo = w[0], hi = w[1];
  const int vs[2] = {ru.v0, ru.v1};
  double* out[2] = {&lo, &hi};
  for (int k = 0; k < 2; ++k) {
    gco::vertex* v = gco_record_of<gco::vertex>(block, vs[k], GCO_VERTEX);
    double foot[3], p = 0, d = 0;
    if (v && project_point_to_curve_record(t->curve, t->type, v->org, foot, &p, &d) == 0)
      *out[k] = p;
  }
  // A closed edge projects both ends to one parameter: keep the whole curve.
  if (hi > lo) {
    w[0] = lo;
    w[1] = hi;
  }
}

// A positive end means the low-parameter end of the curve, otherwise the high one. The end record
// holds the point in its first three values and the tangent in the next three. The pointers lead
// into the tree, so they live no longer than it does.
void end_data(const curve_box_tree* t, int end, const double** p, const double** d) {
  const curve_box_segment& s = end > 0 ? t->segments[0] : t->segments[t->count - 1];
  const double* base = end > 0 ? s.start : s.end;
  *p = base;
  *d = base + 3;
}

// The first segment end of a, from its end `end` inward, farther than tol from b.
bool walk_segment_ends(const curve_box_tree* a, const curve_box_tree* b, int end, double tol,
                       double* pa, double* pb) {
  // Segment 0 is tested at its far end, not at the shared end, where the distance to b would be
  // about zero. Coming from the high end, the same holds for the last segment and its start. A
  // point that cannot be projected is passed over.
  for (int i = 0; i < a->count; ++i) {
    const int k = end > 0 ? i : a->count - 1 - i;
    const curve_box_segment& s = a->segments[k];
    const double* pt = end > 0 ? s.end : s.start;
    double foot[3], t = 0, d = 0;
    if (project_point_curve_data(b->curve, b->type, pt, 1e-5 * tol, foot, &t, &d) != 0) continue;
    if (d > tol) {
      *pa = end > 0 ? s.t1 : s.t0;
      *pb = t;
      return true;
    }
  }
  return false;
}

// Gathers hits from all levels of the tree whose marker is still -1. record_face_hits overwrites
// the marker, so a hit found against one curve is not gathered again when the same tree meets the
// next. The pointers refer to hits held in the tree.
void walk_hits(curve_box_tree* t, std::vector<segment_hit*>* out) {
  if (!t) return;
  for (int i = 0; i < t->count; ++i) {
    curve_box_segment& s = t->segments[i];
    if (s.hit && s.hit->marker == -1) out->push_back(s.hit);
    walk_hits(s.child, out);
  }
}

}  // namespace

// Judges how two curves part at a common end. A result of 0 with code 2 means that pa and pb are
// the parameters where the search may begin; the caller drops the pair on code 3 and trims by a
// fixed share on lower codes. The result -1 means undecided, and pa and pb must not be used then.
int check_shared_end(const curve_box_tree* a, const curve_box_tree* b, int end_a, int end_b,
                     double tol, const double wa[2], const double wb[2], double* pa, double* pb,
                     int* code) {
  if (!a || !b || a->count < 1 || b->count < 1) return -1;
  const double *pA, *tA, *pB, *tB;
  end_data(a, end_a, &pA, &tA);
  end_data(b, end_b, &pB, &tB);
  // A tangent points into the curve at its low end and out of it at its high end. The product of
  // the signs makes the dot product below compare inward directions: ends 1 and -1 with both
  // tangents (1,0,0) give -1, so the curves leave in opposite directions.
  const double d = (end_a > 0 ? 1.0 : -1.0) * (end_b > 0 ? 1.0 : -1.0);
  *code = 0;
  if (vec_dot(tA, tB) * d <= 0) {
    double ab[3], ba[3];
    vec_sub(pB, pA, ab);
    vec_sub(pA, pB, ba);
    // When the two end points coincide, both difference vectors are zero, the test fails and the
    // pair ends with code 0. Only ends lying apart can get to the crossing test.
    if (vec_dot(ab, tA) * d > 1e-6 && vec_dot(ba, tB) * d > 1e-6) {
      double dA[3], dB[3];
      for (int i = 0; i < 3; ++i) {
        dA[i] = (end_a > 0 ? 1 : -1) * tA[i];
        dB[i] = (end_b > 0 ? 1 : -1) * tB[i];
      }
      return end_tangents_crossing(pA, dA, pB, dB, tol, a, b, pa, pb, code);
    }
    return 0;
  }
  if (a->type == GCO_STRING && b->type == GCO_STRING) {
    // Each curve is tried against the window of the other. The second call swaps the two outputs
    // too, so pa stays a parameter of a and pb one of b.
    if (string_end_departure(a, b, end_a, tol, wb, pa, pb, code) == 0) return 0;
    if (string_end_departure(b, a, end_b, tol, wa, pb, pa, code) == 0) return 0;
  }
  // The codes are kept apart because a call that fails can still leave a 1 here, and that 1
  // decides below from which curve the segment ends are walked.
  int c1 = 0, c2 = 0;
  if (curve_end_departure(a, b, end_a, tol, wb, pa, pb, &c1) == 0) {
    *code = c1;
    return 0;
  }
  if (curve_end_departure(b, a, end_b, tol, wa, pb, pa, &c2) == 0) {
    *code = c2;
    return 0;
  }
  // The walk from a has precedence: b is walked only if a's code was not 1, even when the walk
  // from a finds no end beyond tol.
  if (c1 == 1 && walk_segment_ends(a, b, end_a, tol, pa, pb)) {
    *code = 2;
    return 0;
  }
  if (c1 != 1 && c2 == 1 && walk_segment_ends(b, a, end_b, tol, pb, pa)) {
    *code = 2;
    return 0;
  }
  *code = 0;
  return -1;
}

// Turns the new hits of one curve pair into face attributes: kind 1 becomes a self-intersection,
// kind 2 a minimum width, and kind 3 is marked but not written.
int record_face_hits(curve_box_tree* a, const int shared[4], const double wa[2],
                     const double wb[2], gco_block* block, int face, int a_curve, int b_curve,
                     double tol) {
  std::vector<segment_hit*> hits;
  walk_hits(a, &hits);
  int status = 0;
  // Hits within 2 percent of the window from a shared end belong to the common vertex and are not
  // findings. For a window 0..10 with its start shared, a hit at 0.15 becomes kind 3 and one at
  // 0.25 keeps its kind.
  const double ea = 0.02 * (wa[1] - wa[0]), eb = 0.02 * (wb[1] - wb[0]);
  for (segment_hit* h : hits) {
    h->marker = b_curve;
    if ((shared[0] && std::fabs(h->param - wa[0]) <= ea) ||
        (shared[1] && std::fabs(h->param - wa[1]) <= ea) ||
        (shared[2] && std::fabs(h->other_param - wb[0]) <= eb) ||
        (shared[3] && std::fabs(h->other_param - wb[1]) <= eb))
      h->kind = 3;
    if (h->kind == 1) {
      // Duplicates are judged by place alone: a point within tol of one already recorded is
      // dropped, even if that one came from other curves. Values 0 and 1 are the curve ids, 2 to 4
      // the point.
      const int dup = find_attr_where(block, face, CHECK_FACE_SELF_INTERSECT, 5,
                                      [&](const std::vector<double>& v) {
                                        double dd;
                                        vec_distance(&v[2], h->point, &dd);
                                        return dd <= tol;
                                      });
      if (dup >= 0) continue;
      const double v[5] = {(double)a_curve, (double)b_curve, h->point[0], h->point[1],
                           h->point[2]};
      status = attach_check_doubles(block, face, CHECK_FACE_SELF_INTERSECT, 5, v);
    } else if (h->kind == 2) {
      // A curve pair has one width record whatever order its ids come in, and that record keeps
      // the smallest distance met.
      const int idx = find_attr_where(block, face, CHECK_FACE_MIN_WIDTH, 9,
                                      [&](const std::vector<double>& v) {
                                        return (v[0] == a_curve && v[1] == b_curve) ||
                                               (v[0] == b_curve && v[1] == a_curve);
                                      });
      if (idx < 0) {
        const double v[9] = {(double)a_curve, (double)b_curve, h->distance,
                             h->point[0], h->point[1], h->point[2],
                             h->other_point[0], h->other_point[1], h->other_point[2]};
        status = attach_check_doubles(block, face, CHECK_FACE_MIN_WIDTH, 9, v);
      } else {
        double v[9];
        read_doubles(block, face, idx, 9, v);
        if (h->distance < v[2]) {
          // Points follow the order of the curves already recorded.
          const bool same = v[0] == a_curve;
          // If curves 7 and 9 are recorded at distance 0.03 and a hit with a = 9, b = 7 comes at
          // 0.01, same is false. The point on 7 is then other_point and goes first, so the points
          // still match the ids in v[0] and v[1].
          const double* p1 = same ? h->point : h->other_point;
          const double* p2 = same ? h->other_point : h->point;
          v[2] = h->distance;
          for (int k = 0; k < 3; ++k) v[3 + k] = p1[k], v[6 + k] = p2[k];
          status = set_attribute_doubles(block, face, idx, 9, v) == 0 ? 0 : -1;
        }
      }
    }
  }
  return status;
}

// Needs one tree per real edge use, in the order real_uses gives, and returns -1 when the counts
// differ. A null or empty tree leaves its pairs out without failing the check.
int check_face_self_intersect(gco_block* block, int face, const std::vector<curve_box_tree*>& trees,
                              double tol) {
  gco::face* f = gco_record_of<gco::face>(block, face, GCO_FACE);
  if (!f) return -1;
  const std::vector<real_use> uses = real_uses(block, f);
  if (uses.size() != trees.size()) return -1;
  int status = 0;
  for (size_t i = 0; i < uses.size(); ++i) {
    for (size_t j = i + 1; j < uses.size(); ++j) {
      curve_box_tree* A = trees[i];
      curve_box_tree* B = trees[j];
      if (!A || !B || A->count < 1 || B->count < 1) continue;
      const real_use &ua = uses[i], &ub = uses[j];
      double WA[2], WB[2];
      // The windows are made afresh for each pair, because the trimming below depends on which
      // vertices the two uses share.
      use_window(block, A, ua, WA);
      use_window(block, B, ub, WB);
      // The trim steps are 5 percent of the full windows and are fixed before any cut, so a cut at
      // the start does not alter the step used at the end.
      const double M = 0.05 * (WA[1] - WA[0]), N = 0.05 * (WB[1] - WB[0]);
      int shared[4] = {0, 0, 0, 0};
      bool skip = false;
      double pa = 0, pb = 0;
      int code = 0;
      if (ua.v0 == ub.v0 || ua.v0 == ub.v1) {
        const bool bstart = ua.v0 == ub.v0;
        shared[0] = 1;
        shared[bstart ? 2 : 3] = 1;
        // The third and fourth arguments name the ends that meet: 1 for a start vertex, -1 for an
        // end vertex. Without a usable departure point a window 0..10 starts at 0.5, so that the
        // contact at the vertex itself is not searched.
        const int rc = check_shared_end(A, B, 1, bstart ? 1 : -1, tol, WA, WB, &pa, &pb, &code);
        if (rc != 0 || code < 2) {
          WA[0] += M;
          if (bstart) WB[0] += N;
          else WB[1] -= N;
        } else if (code == 3) {
          skip = true;
        } else {
          WA[0] = pa;
          (bstart ? WB[0] : WB[1]) = pb;
        }
      }
      if (skip || WB[0] > WB[1]) continue;
      if (ua.v1 == ub.v1) {
        shared[1] = 1;
        shared[3] = 1;
        const int rc = check_shared_end(A, B, -1, -1, tol, WA, WB, &pa, &pb, &code);
        if (rc != 0 || code < 2) {
          WA[1] -= M;
          WB[1] -= N;
        } else if (code == 3) {
          skip = true;
        } else {
          WA[1] = pa;
          WB[1] = pb;
        }
      } else if (ua.v1 == ub.v0) {
        shared[1] = 1;
        shared[2] = 1;
        WA[1] -= M;
        WB[0] += N;
        const int rc = check_shared_end(A, B, -1, 1, tol, WA, WB, &pa, &pb, &code);
        if (rc != 0 || code < 2) {
          WA[1] -= M;
          WB[0] += N;
        } else if (code == 3) {
          skip = true;
        } else {
          WA[1] = pa;
          WB[0] = pb;
        }
      }
      if (skip || WB[0] > WB[1]) continue;
      // The hits end up on the segments of A, so they are recorded from A straight away, with the
      // same trimmed windows.
      search_tree_pair(A, B, WA, WB, tol);
      status = record_face_hits(A, shared, WA, WB, block, face, ua.curve, ub.curve, tol);
    }
  }
  return status;
}

// Measures how closely an edge use runs along its loop neighbours. For each end vertex it takes
// the largest sample distance to the neighbour there, and the smaller of the two is the width. The
// value 2 * tol stands for not narrow, and a negative l gives 0.
int edge_edge_width(gco_block* block, int face, int l, double tol, double* width) {
  if (l < 0) {
    *width = 0.0;
    return 0;
  }
  gco::face* f = gco_record_of<gco::face>(block, face, GCO_FACE);
  if (!f || l >= face_edge_use_count(f)) return -1;
  const int eid = f->edgeptr[l];
  gco::edge* e = gco_record_of<gco::edge>(block, eid, GCO_EDGE);
  if (eid <= 0 || !e) return -1;
  double r[2];
  if (get_edge_param_range(block, eid, r) != 0) return -1;
  const int dirn = f->direction[l] > 0 ? 1 : -1;
  // For a reversed use the range runs downwards, so the samples follow the loop. eps takes the
  // same sign and still moves both ends inward.
  if (dirn < 0) std::swap(r[0], r[1]);
  int n = 10;
  switch (gco_slot_type(block, e->curvid)) {
    // dirn cancels the swapped range, so both directions give the same count: a span of 1.5 gives
    // 1.5 * 10 + 2 = 17 samples, and a span of 0.2 gives 4, raised to 5.
    case GCO_CONIC: n = std::max(5, (int)((r[1] - r[0]) * 2 * dirn * 5 + 2)); break;
    case GCO_STRING: n = 5; break;
    case GCO_PCURVE:
      n = std::min(100, static_cast<gco::pcurve*>(gco_slot_at(block, e->curvid)->record)->npoints + 3);
      break;
    default: break;
  }
  // The samples stay 0.1 percent away from both ends, so none is taken at an end vertex, where the
  // neighbour touches anyway. A range 0..10 is sampled from 0.01 to 9.99.
  const double eps = 0.001 * (r[1] - r[0]);
  std::vector<double> t(n), pts(3 * n);
  for (int i = 0; i < n; ++i) t[i] = r[0] + eps + (r[1] - r[0] - 2 * eps) * i / (n - 1);
  if (eval_gco_curve(block, e->curvid, n, t.data(), 0, pts.data()) != 0) return -1;

  const int total = face_edge_use_count(f);
  double result = 2 * tol;
  for (int k = 0; k < 2; ++k) {
    double w = 2 * tol;
    int nb = -1;
    double nr[2];
    // Without a different neighbour that has a usable range, this end counts as wide.
    if (find_adjacent_loop_edge(block, face, eid, e->vertid[k], &nb) != 0 || nb < 0 ||
        nb == eid || get_edge_param_range(block, nb, nr) != 0) {
      result = std::min(result, w);
      continue;
    }
    const int ncurve = edge_curve(block, nb);
    const double widen = 0.001 * (nr[1] - nr[0]);
    std::vector<double> feet(3 * n), dists(n);
    double largest = 0;
    bool all = true, inside = false;
    for (int i = 0; i < n && all; ++i) {
      double p = 0;
      // One sample that fails to project, lies beyond tol or has its foot outside the slightly
      // widened range is enough to make this end wide.
      if (project_point_to_curve(block, ncurve, &pts[3 * i], &feet[3 * i], &p, &dists[i]) != 0 ||
          dists[i] > tol || p < nr[0] - widen || p > nr[1] + widen) {
        all = false;
        break;
      }
      largest = std::max(largest, dists[i]);
      // At least one foot must lie strictly within the neighbour's range. An edge whose feet all
      // gather at or just past its ends does not run along it.
      if (p > nr[0] && p < nr[1]) inside = true;
    }
    if (all && inside) w = largest;
    // w can be below tol only if every sample passed, so feet and dists are completely filled
    // here.
    if (w < tol) {
      // Another edge of the face nearer to the samples than the neighbour closes the gap.
      for (int u = 0; u < total && w < tol; ++u) {
        const int oid = f->edgeptr[u];
        double orr[2];
        if (oid <= 0 || u == l || oid == nb || get_edge_param_range(block, oid, orr) != 0) continue;
        const int oc = edge_curve(block, oid);
        for (int i = 0; i < n; ++i) {
          double foot[3], p = 0, d = 0;
          if (project_point_to_curve(block, oc, &pts[3 * i], foot, &p, &d) != 0) continue;
          if (p < orr[0] || p > orr[1] || d >= dists[i]) continue;
          double df;
          vec_distance(foot, &feet[3 * i], &df);
          // The other edge counts only if its foot lies towards the neighbour. With the
          // neighbour's foot at 0.010 and the other foot at 0.004 on the same side, df is 0.006
          // and the width is reset; at 0.004 on the opposite side df is 0.014 and it stays.
          if (df < dists[i]) {
            w = 2 * tol;
            break;
          }
        }
      }
    }
    result = std::min(result, w);
  }
  *width = result;
  return 0;
}

// Looks in the first domain for a vertex that the boundary leaves twice and tests by uv area
// whether the two parts are separate loops. Returns 1 with the vertex and the edges that leave it,
// 0 when there is none, and -1 when the uv curves or the surface closure cannot be had.
int check_split_domains(gco_block* block, int face, int* edge_a, int* edge_b, int* vertex) {
  gco::face* f = gco_record_of<gco::face>(block, face, GCO_FACE);
  if (!f || f->ndom < 1 || !f->nedges) return 0;
  const int n = f->nedges[0];
  if (n < 2) return 0;
  std::vector<int> pos;  // positions of the real uses in the first domain
  for (int k = 0; k < n; ++k)
    if (f->edgeptr[k] > 0) pos.push_back(k);
  const int nr = (int)pos.size();
  if (nr < 2) return 0;
  std::vector<int> start(nr, -1);
  for (int r = 0; r < nr; ++r) {
    gco::edge* e = gco_record_of<gco::edge>(block, f->edgeptr[pos[r]], GCO_EDGE);
    // The start is taken in the loop's sense, so a reversed use starts at its edge's second
    // vertex.
    if (e) start[r] = f->direction[pos[r]] > 0 ? e->vertid[0] : e->vertid[1];
  }
  bool made = false;
  int uc = 0, vc = 0, ud = 0, vd = 0;
  double cbox[4] = {0, 0, 1, 1}, box[4] = {0, 0, 1, 1};
  bool ready = false;
  int result = 0;
  for (int u = 0; u < nr && result == 0; ++u) {
    for (int h = u + 1; h < nr && result == 0; ++h) {
      if (start[u] < 0 || start[u] != start[h]) continue;
      const int enter_u = f->edgeptr[pos[(u + nr - 1) % nr]], leave_u = f->edgeptr[pos[u]];
      const int enter_h = f->edgeptr[pos[h - 1]], leave_h = f->edgeptr[pos[h]];
      // If one edge appears twice among the four uses at the vertex, as a seam does, the boundary
      // runs back along itself there and the place is no candidate.
      if (enter_u == enter_h || leave_u == leave_h || enter_u == leave_h || enter_h == leave_u)
        continue;
      if (!ready) {
        // Only a face without any uv curve gets them made (and loses them again).
        bool none = true;
        const int total = face_edge_use_count(f);
        for (int k = 0; k < total && f->edgecurve && none; ++k)
          if (f->edgecurve[k]) none = false;
        if (none) {
          if (regen_face_uv_data(block, face) != 0) {
            f = gco_record_of<gco::face>(block, face, GCO_FACE);
            if (f) free_face_uv_curves(f);
            return -1;
          }
          f = gco_record_of<gco::face>(block, face, GCO_FACE);
          made = true;
        }
        // The uv data and surface closure are fetched at the first candidate and kept for later
        // ones, so a face without a repeated vertex costs no surface work.
        if (check_surface_closed(block, f->surfid, &uc, &vc, cbox) != 0) {
          if (made) free_face_uv_curves(f);
          return -1;
        }
        get_surface_range(block, f->surfid, &ud, &vd, box);
        ready = true;
      }
      int mode = 1;
      double sign = 1.0;
      // This must come before the areas, as it shifts the curves by whole periods until they join.
      // A loop round v needs the v form, whose sign is opposite: a counter-clockwise unit square
      // gives -2 in the u form and +2 in the v form, so sign turns both to -2.
      if ((uc || vc) && face_loop_winding(f, 0, uc, vc, ud, vd, cbox) == 2) {
        mode = 2;
        sign = -1.0;
      }
      // Signed area of the uses from position a for count uses (wrapping in the domain).
      auto part = [&](int first, int count, double* area, bool* wraps, int* first_edge) {
        double sum = 0, fu = 0, fv = 0, pu = 0, pv = 0;
        bool met = false;
        *first_edge = 0;
        for (int k = 0; k < count; ++k) {
          const int p = (first + k) % n;
          if (f->edgeptr[p] > 0 && *first_edge == 0) *first_edge = f->edgeptr[p];
          gco::pcurve* pc = f->edgecurve ? f->edgecurve[p] : nullptr;
          // A missing curve adds no area of its own; the straight gap from the last end to the
          // next start bridges it.
          if (!pc || !pc->points || pc->npoints < 1) continue;
          double a = 0;
          if (pcurve_area_integral(pc, mode == 1 ? 1 : 2, &a) == 0) sum += a;
          // Control points take four values each, u and v first, and the origin has to be added
          // because period shifts are kept there alone.
          const double su = pc->points[0] + pc->origin[0], sv = pc->points[1] + pc->origin[1];
          if (met) sum += mode == 1 ? (su - pu) * (pv + sv) : (pu + su) * (sv - pv);
          else fu = su, fv = sv;
          met = true;
          const int last = pc->npoints - 1;
          pu = pc->points[4 * last] + pc->origin[0];
          pv = pc->points[4 * last + 1] + pc->origin[1];
        }
        *wraps = met && ((uc && std::fabs(fu - pu) > 0.5 * (cbox[2] - cbox[0])) ||
                         (vc && std::fabs(fv - pv) > 0.5 * (cbox[3] - cbox[1])));
        // A part whose ends lie more than half a period apart runs round the surface and is not
        // closed, since a straight line back would add a false area. With a u period of 1, ends at
        // 0.02 and 0.98 count as wrapping.
        if (met && !*wraps) sum += mode == 1 ? (fu - pu) * (fv + pv) : (fu + pu) * (fv - pv);
        *area = sign * sum;
      };
      double a1, a2;
      bool w1, w2;
      int e1, e2;
      // The two parts cover the domain without overlap. With n = 6 and positions 1 and 4, the
      // first takes 1, 2, 3 and the second 4, 5, 0.
      part(pos[u], pos[h] - pos[u], &a1, &w1, &e1);
      part(pos[h], n - (pos[h] - pos[u]), &a2, &w2, &e2);
      if (e1 == 0 || e2 == 0) continue;
      // Two closed parts with the same sense are two outer boundaries that touch at the vertex,
      // while a hole touching the outline has the opposite sign and is left alone. If one part
      // wraps, the other has to be counter-clockwise, thus negative. A zero area does not count.
      if ((w2 && a1 < 0) || (w1 && a2 < 0) || (!w1 && !w2 && a1 * a2 > 0)) {
        *edge_a = e2;
        *edge_b = e1;
        *vertex = start[u];
        result = 1;
      }
    }
  }
  // Curves built just for this question are released again; curves the face already had remain.
  if (made && f) free_face_uv_curves(f);
  return result;
}

// Removes findings that are explained by others: all three kinds when the sliver-width query
// answers -2, then those width and intersection records that name a narrow edge or its neighbours.
int clean_face_findings(gco_block* block, int face, double tol) {
  gco::face* f = gco_record_of<gco::face>(block, face, GCO_FACE);
  if (!f) return 0;
  if (has_attr_code(block, face, CHECK_FACE_SLIVER_WIDTH) == -2) {
    for (int pass = 0; pass < 100; ++pass) {
      int gone = delete_first(block, face, CHECK_FACE_SELF_INTERSECT);
      gone += delete_first(block, face, CHECK_FACE_MIN_WIDTH);
      gone += delete_first(block, face, CHECK_FACE_EDGE_EDGE_WIDTH);
      if (!gone) break;
    }
  }
  const int total = face_edge_use_count(f);
  bool deleted = true;
  // Each pass reads the width list again and stops at its first deletion, since attribute indexes
  // may have moved by then. The passes end when nothing was deleted, or after 50.
  for (int pass = 0; pass < 50 && deleted; ++pass) {
    deleted = false;
    int idx = -1;
    if (find_attr_by_code(block, face, CHECK_FACE_EDGE_EDGE_WIDTH, &idx) != 0) break;
    int count = 0;
    if (get_attribute_length(block, face, idx, &count) != 0 || count < 1) break;
    std::vector<double> w(count);
    if (!read_doubles(block, face, idx, count, w.data())) break;
    // With tol 0.01 the band runs from 1e-7 to 0.0101, so both a width of 0 and the 2 * tol of a
    // wide edge fall outside. Entry h of the list belongs to edge use h of the face.
    auto in_band = [&](double x) { return x > tol * 1e-5 && x < tol * 1.01; };
    for (int h = 0; h < count && h < total && !deleted; ++h) {
      if (!in_band(w[h])) continue;
      const int eid = f->edgeptr[h];
      gco::edge* e = gco_record_of<gco::edge>(block, eid, GCO_EDGE);
      if (eid <= 0 || !e) continue;
      std::vector<double> ids = {(double)e->curvid};
      for (int k = 0; k < 2; ++k) {
        int nb = -1;
        if (find_adjacent_loop_edge(block, face, eid, e->vertid[k], &nb) == 0 && nb > 0)
          ids.push_back(edge_curve(block, nb));
      }
      // Both kinds of finding hold their two curve ids in the first two values, so one test serves
      // for both.
      auto names = [&](const std::vector<double>& v) {
        return std::find(ids.begin(), ids.end(), v[0]) != ids.end() ||
               std::find(ids.begin(), ids.end(), v[1]) != ids.end();
      };
      int mi = find_attr_where(block, face, CHECK_FACE_MIN_WIDTH, 9, names);
      if (mi >= 0 && delete_attribute(block, face, mi) == 0) {
        deleted = true;
      } else {
        const int si = find_attr_where(block, face, CHECK_FACE_SELF_INTERSECT, 5, names);
        if (si >= 0 && delete_attribute(block, face, si) == 0) deleted = true;
      }
      // A short edge explains its own small width.
      int li = -1;
      double len = 0;
      if (find_attr_by_code(block, eid, CHECK_EDGE_CURVE_LENGTH, &li) == 0 &&
          read_doubles(block, eid, li, 1, &len) && len < tol * 1.01) {
        // Puts the entry out of the band, so that later passes do not use this edge to remove
        // further findings.
        w[h] = 10 * tol;
        bool more = false;
        for (int k = 0; k < count && k < total; ++k)
          if (in_band(w[k])) more = true;
        // The index is looked up again because a deletion above may have moved the attribute.
        if (find_attr_by_code(block, face, CHECK_FACE_EDGE_EDGE_WIDTH, &idx) != 0) break;
        // While other entries are still in the band, the changed list is written back; once the
        // last one is explained, the whole attribute goes.
        if (more) {
          set_attribute_doubles(block, face, idx, count, w.data());
        } else {
          if (delete_attribute(block, face, idx) == 0) deleted = true;
          break;
        }
      }
    }
  }
  return 0;
}
