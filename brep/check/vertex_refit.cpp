// Vertex refit to edge curves.

#include "brep/check/vertex_refit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/topo_records.h"
#include "gco/attributes.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/string.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

constexpr int32_t kVertexTolCode = 5002;

double dot3(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The knot span next to the last (last 1) or first distinct knot; 1 for uniform curves
// without stored knots.
double end_knot_span(const gco::pcurve* pc, int last) {
  // Repeated knots are stepped over to find a span of real length: for 0,0,0,0,1,3,3,3,3 the
  // result is 2 at the end and 1 at the start. If all knots are equal, 1 is returned.
  const int n = pcurve_knot_count(pc->degree, pc->npoints);
  if (!pc->knots || n < 2) return 1.0;
  if (last) {
    const double b = pc->knots[n - 1];
    for (int i = n - 2; i >= 0; --i)
      if (pc->knots[i] < b) return b - pc->knots[i];
  } else {
    const double a = pc->knots[0];
    for (int i = 1; i < n; ++i)
      if (pc->knots[i] > a) return pc->knots[i] - a;
  }
  return 1.0;
}

// The curves of the vertex's edges are edited on copies; the originals go back on failure.
class curve_guard {
 public:
  explicit curve_guard(gco_block* b) : block_(b) {}
  // Every early return in refit_vertex_edges therefore puts the original curves back, unless
  // commit ran first.
  ~curve_guard() { rollback(); }
  // The kinds of curve record the guard can copy.
  static bool copyable(gco_slot* s) {
    if (!s || !s->record) return false;
    const int t = topo::slot_type(s);
    return t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE;
  }
  // Swaps a copy into the slot and keeps the original. Taking an id again does nothing, so two
  // edges on one curve, or both entries of a closed edge, still roll back to the first state.
  bool take(int id) {
    for (const held& h : held_)
      if (h.id == id) return true;
    gco_slot* s = gco_slot_at(block_, id);
    if (!s || !s->record) return false;
    void* copy = topo::copy_curve_record(s->record, topo::slot_type(s));
    if (!copy) return false;
    held_.push_back({id, s->record});
    s->record = copy;
    return true;
  }
  // Keeps what the slots hold now and frees the originals; later calls of rollback then find
  // nothing to undo.
  void commit() {
    for (held& h : held_) topo::free_curve_record(h.original, type_of(h.id));
    held_.clear();
  }
  void rollback() {
    for (held& h : held_) {
      gco_slot* s = gco_slot_at(block_, h.id);
      // Frees whatever record the slot holds at this moment, not the copy made by take, because
      // extend_pcurve_to_point may have replaced that copy with a lengthened one.
      topo::free_curve_record(s->record, type_of(h.id));
      s->record = h.original;
    }
    held_.clear();
  }

 private:
  struct held {
    int id;
    void* original;
  };
  int type_of(int id) { return topo::slot_type(gco_slot_at(block_, id)); }
  gco_block* block_;
  std::vector<held> held_;
};

// One entry of the vertex's edge list, with the vertex's projection onto the edge's curve: foot,
// parameter and distance.
struct edge_at_vertex {
  int edge_id = -1;
  int curve_id = -1;
  int side = 0;         // 0 the vertex is the edge's start, 1 its end
  bool closed = false;  // both ends at the vertex
  bool first = true;    // first listing of the edge at the vertex
  double foot[3] = {0, 0, 0};
  double param = 0.0;
  double dist = 0.0;
};

// Whether set_curve_end_param would change the curve.
bool end_param_changes(gco_block* block, int curve_id, double t, int side) {
  // Must use the same limits as set_curve_end_param. If it answered no where that function would
  // trim, the curve would be left untrimmed; the guard copy is made only on a yes.
  double s = 0.0, e = 0.0;
  if (get_curve_extents(block, curve_id, &s, &e) != 0) return false;
  const double h = 0.5 * (e - s);
  const double eps = 1e-6 * (e - s);
  if (side == 0) return t < s + h && std::fabs(s - t) > eps;
  return side == 1 && t > e - h && std::fabs(e - t) > eps;
}

// Re-trims every curve at the vertex to the given parameters (use[i] false: left out).
// A curve is handed to the guard only when it is about to change. -1 when its copy fails.
int retrim_at_vertex(gco_block* block, const std::vector<edge_at_vertex>& es,
                     const std::vector<double>& p, const std::vector<char>& use,
                     curve_guard* guard) {
  // Adds up the results of the trims. The caller takes a negative sum as failure and 0 as no trim
  // having counted.
  int sum = 0;
  for (size_t i = 0; i < es.size(); ++i) {
    if (!use[i]) continue;
    const edge_at_vertex& ev = es[i];
    if (!ev.closed) {
      if (!end_param_changes(block, ev.curve_id, p[i], ev.side)) continue;
      if (!guard->take(ev.curve_id)) return -1;
      sum += set_curve_end_param(block, ev.curve_id, p[i], ev.side);
      continue;
    }
    // A closed edge is listed twice but moves both of its ends at once, so the second entry is
    // passed over.
    if (!ev.first) continue;
    if (!guard->take(ev.curve_id)) return -1;
    double s = 0.0, e = 0.0;
    if (get_curve_extents(block, ev.curve_id, &s, &e) != 0) continue;
    // The whole range is shifted, keeping its length, so that start and end both fall on the
    // vertex. For a circle from 0 to 6.28, a foot at 5 gives -1.28 to 5, and a foot at 1 gives 1
    // to 7.28; the shift is never more than half the range.
    const double r = e - s;
    const double a = p[i] > 0.5 * (s + e) ? p[i] - r : p[i];
    const double b = a + r;
    gco_slot* cs = gco_slot_at(block, ev.curve_id);
    // A conic's angles can be shifted directly, which adds nothing to sum; other curves go through
    // set_curve_end_param and its limits for each end.
    if (topo::slot_type(cs) == GCO_CONIC) {
      auto* c = static_cast<gco::conic*>(cs->record);
      c->start_angle = a;
      c->end_angle = b;
    } else {
      sum += set_curve_end_param(block, ev.curve_id, a, 0);
      sum += set_curve_end_param(block, ev.curve_id, b, 1);
    }
  }
  return sum;
}

// A proposed vertex position with its parameter on each curve; ok marks the curves it could be
// projected onto, and max_dist covers only those.
struct candidate {
  double point[3];
  std::vector<double> params;
  std::vector<char> ok;
  double max_dist = 0.0;
  bool any = false;
};

// Projects the candidate onto every curve; one that fails is left out of max_dist and later of the
// trimming. If feet is given, the foot points are appended to it.
void measure(gco_block* block, const std::vector<edge_at_vertex>& es, candidate* c,
             std::vector<double>* feet) {
  c->params.assign(es.size(), 0.0);
  c->ok.assign(es.size(), 0);
  c->max_dist = 0.0;
  c->any = false;
  for (size_t i = 0; i < es.size(); ++i) {
    double foot[3], t, d;
    if (project_point_to_curve(block, es[i].curve_id, c->point, foot, &t, &d) != 0) continue;
    c->params[i] = t;
    c->ok[i] = 1;
    c->max_dist = c->any ? std::max(c->max_dist, d) : d;
    c->any = true;
    if (feet) feet->insert(feet->end(), foot, foot + 3);
  }
}

bool exceeds(const candidate& c, double limit) { return c.any && c.max_dist > limit; }

// Needs at least one point. The middle of the box balances the extremes, however many points crowd
// at one side: x values 0, 0, 0, 4 give 2, where the mean would be 1.
void box_centre(const std::vector<double>& pts, double out[3]) {
  double lo[3] = {pts[0], pts[1], pts[2]}, hi[3] = {pts[0], pts[1], pts[2]};
  for (size_t k = 3; k + 2 < pts.size(); k += 3)
    for (int a = 0; a < 3; ++a) {
      lo[a] = std::min(lo[a], pts[k + a]);
      hi[a] = std::max(hi[a], pts[k + a]);
    }
  for (int a = 0; a < 3; ++a) out[a] = 0.5 * (lo[a] + hi[a]);
}

// The half of the curve's extents at the vertex's end of the edge.
bool on_vertex_half(gco_block* block, const edge_at_vertex& ev, double t) {
  double s = 0.0, e = 0.0;
  if (get_curve_extents(block, ev.curve_id, &s, &e) != 0) return true;
  // For a range of 0 to 10 and an edge ending at the vertex, t = 7 passes and t = 3 does not. The
  // midpoint itself counts as the vertex's half.
  const double mid = 0.5 * (s + e);
  const double at_v = ev.side == 0 ? s : e;
  return (t - mid) * (at_v - mid) >= 0.0;
}

bool has_face(const gco::edge* e, int f) {
  return f >= 0 && (e->faceid[0] == f || e->faceid[1] == f);
}

// One estimate of where curves i and j meet; false when curve j cannot be evaluated.
bool meeting_estimate(gco_block* block, const std::vector<edge_at_vertex>& es, size_t i,
                      size_t j, const double pi[6], double tol, double est[3]) {
  double qj[6];
  if (eval_gco_curve_tangents(block, es[j].curve_id, 1, &es[j].param, 0, qj) != 0) return false;
  double m[3];
  // The midpoint of the two curve points is the fallback for each case below in which no usable
  // meeting point is found.
  for (int a = 0; a < 3; ++a) m[a] = 0.5 * (pi[a] + qj[a]);
  const double dd = dot3(pi + 3, pi + 3) * dot3(qj + 3, qj + 3);
  // A tangent of nearly zero length gives 1, so the pair is treated as parallel and the midpoint
  // is used.
  const double cosang = dd > 1e-13 ? dot3(pi + 3, qj + 3) / std::sqrt(dd) : 1.0;
  topo::copy3(m, est);
  // Below roughly 2.6 degrees between the tangents, the meeting point slides far along the curves
  // for tiny changes, so it is not looked for.
  if (std::fabs(cosang) >= 0.999) return true;
  gco_slot* ci = gco_slot_at(block, es[i].curve_id);
  gco_slot* cj = gco_slot_at(block, es[j].curve_id);
  double x[3] = {m[0], m[1], m[2]}, t = 0.0;
  if (closest_point_curve_curve(ci->record, topo::slot_type(ci), cj->record, topo::slot_type(cj),
                                x, tol, &t) != 0)
    return true;
  // Two edges of a face may also meet at their other ends; a meeting point on the far half belongs
  // to that other vertex and is not used.
  if (!on_vertex_half(block, es[i], t)) return true;
  double y[3], u, d;
  if (project_point_to_curve(block, es[j].curve_id, x, y, &u, &d) != 0) {
    topo::copy3(x, est);
    return true;
  }
  if (!on_vertex_half(block, es[j], u)) return true;
  // The curves may pass each other without touching, so the estimate lies halfway between the
  // point on curve i and its foot on curve j.
  for (int a = 0; a < 3; ++a) est[a] = 0.5 * (x[a] + y[a]);
  return true;
}

void raise_vertex_tol(gco_block* block, int vertex_id, double gap) {
  int index = -1;
  if (find_attr_by_code(block, vertex_id, kVertexTolCode, &index) != 0) return;
  // The stored tolerance is only ever raised, and only where the vertex already carries such an
  // attribute with a double value; none is added.
  attribute& a = gco_slot_at(block, vertex_id)->attrs->items[index];
  if (a.kind == 'd' && a.count >= 1 && a.values && a.values[0].d < gap) a.values[0].d = gap;
}

}  // namespace

int set_curve_end_param(gco_block* block, int curve_id, double t, int side) {
  double s = 0.0, e = 0.0;
  if (get_curve_extents(block, curve_id, &s, &e) != 0) return 0;
  // An end may move inward by less than half the range, or outward. For 0 to 10, side 0 takes t =
  // 2 or t = -1, but t = 6 is ignored, as is a change of up to 1e-5.
  const double h = 0.5 * (e - s);
  const double eps = 1e-6 * (e - s);
  if (side == 0 && t < s + h && std::fabs(s - t) > eps)
    return set_gco_curve_extents(block, curve_id, t, e);
  if (side == 1 && t > e - h && std::fabs(e - t) > eps)
    return set_gco_curve_extents(block, curve_id, s, t);
  return 0;
}

int extend_pcurve_to_point(gco_block* block, int curve_id, const double point[3], double* param,
                           double* dist) {
  gco_slot* slot = gco_slot_at(block, curve_id);
  if (!slot || !slot->record || topo::slot_type(slot) != GCO_PCURVE) return -1;
  auto* pc = static_cast<gco::pcurve*>(slot->record);
  double t0 = 0.0, t1 = 0.0;
  get_pcurve_extents(pc, &t0, &t1);
  const double ts[2] = {t0, t1};
  double ev[12];
  // Fills ev with point and tangent at the start (0 to 5) and at the end (6 to 11).
  if (eval_pcurve_tangents(pc, 2, ts, 0, ev) != 0) return -1;
  double r0[3], r1[3];
  for (int a = 0; a < 3; ++a) {
    r0[a] = point[a] - ev[a];
    r1[a] = point[a] - ev[6 + a];
  }
  // The signs tell on which side the point lies: ahead of both tangents means past the end, behind
  // both means before the start. Mixed signs mean it is not clearly beyond either end, and the
  // curve is left alone.
  const double a0 = dot3(r0, ev + 3), a1 = dot3(r1, ev + 9);
  const double n0 = dot3(ev + 3, ev + 3), n1 = dot3(ev + 9, ev + 9);
  int side = -1;
  double k = 0.0, beyond = 0.0;
  if (a0 > 0 && a1 > 0 && n1 > 1e-5) {
    side = 1;
    k = end_knot_span(pc, 1);
    // Distance beyond the end in parameter units, as if the curve went on straight: with a tangent
    // of length 2 and a point 3 ahead, 6 / 4 gives 1.5. More than three end knot spans is refused.
    beyond = a1 / n1;
  } else if (a0 < 0 && a1 < 0 && n0 > 1e-5) {
    side = 0;
    k = end_knot_span(pc, 0);
    beyond = std::fabs(a0) / n0;
  }
  if (side < 0 || beyond > 3.0 * k) return -1;
  double lo = t0, hi = t1;
  for (int attempt = 0; attempt < 3; ++attempt) {
    gco::pcurve* copy = topo::copy_curve_pcurve(pc);
    if (!copy) return -1;
    // The extension adds up over the attempts by 0.5, 0.75 and 1.125 of the first span. With a
    // span of 2 and an end at 10, the ends tried are 11, 12.5 and 14.75. Each attempt starts from
    // a fresh copy of the unextended curve.
    if (side == 1) hi += 0.5 * k; else lo -= 0.5 * k;
    copy->trim_flag = 1;
    copy->extents[0] = lo;
    copy->extents[1] = hi;
    double foot[3], t = 0.0, d = 0.0;
    if (trim_pcurve_to_extents2(&copy) != 0) {
      free_pcurve(&copy);
      return -1;
    }
    if (project_point_to_pcurve(copy, point, foot, &t, &d) == 0) {
      // The old record is given up only when the point projects onto the lengthened copy; until
      // then a failure leaves slot, *param and *dist untouched.
      free_pcurve(&pc);
      slot->record = copy;
      *param = t;
      *dist = d;
      return 0;
    }
    free_pcurve(&copy);
    k *= 1.5;
  }
  return -1;
}

int refit_vertex_edges(gco_block* block, int vertex_id, double tol) {
  gco::vertex* v = topo::vertex_at(block, vertex_id);
  if (!v || v->ncurves < 0 || (v->ncurves > 0 && !v->edgelist)) return -1;
  std::vector<edge_at_vertex> es;
  for (int i = 0; i < v->ncurves; ++i) {
    const int eid = v->edgelist[i];
    const gco::edge* e = topo::edge_at(block, eid);
    if (eid < 0 || !e || e->curvid < 0 || !gco_slot_at(block, e->curvid)) return -1;
    edge_at_vertex ev;
    ev.edge_id = eid;
    ev.curve_id = e->curvid;
    // A closed edge gets side 0 at both entries; retrim_at_vertex treats it by the closed flag
    // instead.
    ev.side = e->vertid[0] == vertex_id ? 0 : 1;
    ev.closed = e->vertid[0] == vertex_id && e->vertid[1] == vertex_id;
    for (const edge_at_vertex& o : es)
      if (o.edge_id == eid) ev.first = false;
    es.push_back(ev);
  }

  // The curves are copied for the rollback only where they change: projecting onto the
  // originals keeps their sample tables for the vertex at the other end and later steps.
  curve_guard guard(block);
  // Settled before anything changes, so that the guard is not asked midway for a copy of a curve
  // type it cannot handle.
  for (const edge_at_vertex& ev : es)
    if (!curve_guard::copyable(gco_slot_at(block, ev.curve_id))) return -1;
  const double old_org[3] = {v->org[0], v->org[1], v->org[2]};

  // Projection of the vertex onto every curve (a pcurve that stops short is lengthened).
  bool far = false;
  std::vector<double> feet;
  for (edge_at_vertex& ev : es) {
    if (project_point_to_curve(block, ev.curve_id, v->org, ev.foot, &ev.param, &ev.dist) != 0) {
      // The curve is taken before it is lengthened, so the extension replaces the guard's copy and
      // the original can still come back.
      if (!guard.take(ev.curve_id) ||
          extend_pcurve_to_point(block, ev.curve_id, v->org, &ev.param, &ev.dist) != 0)
        return -1;
      double p6[3];
      if (eval_gco_curve(block, ev.curve_id, 1, &ev.param, 0, p6) == 0) topo::copy3(p6, ev.foot);
    }
    // A tenth of the tolerance is held back: at 0.001, the vertex itself is moved only if some
    // curve lies more than 0.0009 away.
    if (ev.dist > 0.9 * tol) far = true;
    feet.insert(feet.end(), ev.foot, ev.foot + 3);
  }
  std::vector<double> p(es.size());
  for (size_t i = 0; i < es.size(); ++i) p[i] = es[i].param;
  const std::vector<char> all(es.size(), 1);

  int sum = 0;
  if (!far || es.empty()) {
    sum = retrim_at_vertex(block, es, p, all, &guard);
  } else {
    candidate t0;
    box_centre(feet, t0.point);
    std::vector<double> estimates;
    double dmax = 0.0;
    bool any_eval = false;
    for (size_t i = 0; i < es.size(); ++i) {
      double pi[6];
      if (eval_gco_curve_tangents(block, es[i].curve_id, 1, &es[i].param, 0, pi) != 0) continue;
      // The worst distance at the old position, over the curves that can be evaluated; each new
      // position has to do at least as well.
      dmax = any_eval ? std::max(dmax, es[i].dist) : es[i].dist;
      any_eval = true;
      const gco::edge* ei = topo::edge_at(block, es[i].edge_id);
      for (int k = 0; k < 2; ++k) {
        const int f = ei->faceid[k];
        if (f < 0) continue;
        // For each face of edge i, only the first later edge in the same face is paired with it.
        // Two edges that share both faces give their estimate twice and so weigh double in the
        // mean.
        for (size_t j = i + 1; j < es.size(); ++j) {
          if (!has_face(topo::edge_at(block, es[j].edge_id), f)) continue;
          double est[3];
          if (meeting_estimate(block, es, i, j, pi, tol, est))
            estimates.insert(estimates.end(), est, est + 3);
          break;
        }
      }
    }
    // With no pair to estimate from, the vertex stays where it is; committing keeps curves that
    // were lengthened above.
    if (estimates.empty()) {
      guard.commit();
      return 0;
    }
    candidate t1;
    for (int a = 0; a < 3; ++a) {
      double s = 0.0;
      for (size_t k = 0; k < estimates.size(); k += 3) s += estimates[k + a];
      t1.point[a] = s / (double)(estimates.size() / 3);
    }
    // The first entry is t1 itself, followed by its feet on the curves; t2 is the centre of the
    // box around them all.
    std::vector<double> t1_pts(t1.point, t1.point + 3);
    measure(block, es, &t1, &t1_pts);
    const bool t1_worse = exceeds(t1, dmax);
    candidate t2;
    box_centre(t1_pts, t2.point);
    measure(block, es, &t2, nullptr);
    const bool t2_worse = exceeds(t2, t1.max_dist) || exceeds(t2, dmax);
    measure(block, es, &t0, nullptr);
    const bool t0_worse =
        exceeds(t0, t1.max_dist) || exceeds(t0, t2.max_dist) || exceeds(t0, dmax);
    // Taken in the order t0, t2, t1, each only if no rival still in question and not dmax is
    // smaller. With dmax 0.004 and distances of 0.003 for t0, 0.002 for t1 and 0.0015 for t2, t2
    // is chosen. If all are worse than dmax, the vertex keeps its place.
    const candidate* chosen = !t0_worse ? &t0 : !t2_worse ? &t2 : !t1_worse ? &t1 : nullptr;
    double gap = dmax;
    if (chosen) {
      topo::copy3(chosen->point, v->org);
      sum = retrim_at_vertex(block, es, chosen->params, chosen->ok, &guard);
      gap = chosen->max_dist;
    } else {
      sum = retrim_at_vertex(block, es, p, all, &guard);
    }
    // When no trim counted, the remaining gap is recorded in the vertex tolerance instead.
    if (sum == 0) raise_vertex_tol(block, vertex_id, gap);
  }
  if (sum < 0) {
    // The guard covers only curves, so the vertex position has to be put back by hand.
    topo::copy3(old_org, v->org);
    guard.rollback();
    return sum;
  }
  guard.commit();
  return sum;
}
