// Finding a feature's GCO references on an NX body by geometry.

#include "dbio/src/UG/features/feature_refs_ug.h"

#include <cmath>
#include <cstdio>
#include <set>

#include "dbio/src/UG/features/feature_common.h"
#include "dbio/src/UG/entities/ug_faces.h"
#include "dbio/src/UG/session/ug_report.h"
#include "framework/run_log.h"
#include "gco/entity_header.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/fillet.h"
#include "gco/records/psol_subrecords.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/vector_algebra.h"
#include "geometry/blocks/extents.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/surfaces/surface_projection.h"
#include "platform/nxopen/uf_bodies.h"
#include "platform/nxopen/uf_features.h"
#include "platform/nxopen/uf_geometry.h"
#include "platform/nxopen/uf_objects.h"

using ugfeat::dist3;
using ugfeat::mm;

namespace {

// The psol kind whose prim find_feature_edges_ug reads as a gco::pvfll. The cast rests on this
// value alone, so the two have to stay in step.
constexpr int kVariableFillet = 30;

// A parent edge as the search uses it: checked ids and the curve's range.
struct candidate {
  // The first four fields keep these values until load_candidate fills them; a curve of -1 is what
  // the error line prints when the edge itself could not be read.
  int id = -1;
  const gco::edge* edge = nullptr;
  int curve = -1;
  int curve_type = 0;
  // Borrowed from the block's slot, not owned. It stays usable while the block keeps that record
  // in place.
  void* curve_rec = nullptr;
  // The passes measure nearness to an end as 0.001 of t1 - t0, so the slack grows with the curve's
  // parameter range and is not a length.
  double t0 = 0, t1 = 0;
};

bool is_curve_type(int t) { return t == GCO_CONIC || t == GCO_STRING || t == GCO_PCURVE; }

// The edge and its curve, checked. -1 after the evaluation error line for a bad one.
int load_candidate(gco_block* block, int id, candidate* c) {
  c->id = id;
  c->edge = gco_record_of<gco::edge>(block, id, GCO_EDGE);
  c->curve = c->edge ? c->edge->curvid : -1;
  c->curve_type = ugfeat::type_at(block, c->curve);
  if (!c->edge || !is_curve_type(c->curve_type)) {
    progress_error("Error evaluating GCO edge %d curve %d\n", id, c->curve);
    return -1;
  }
  // The slot is indexed directly because the type test above has already accepted this curve id.
  c->curve_rec = block->slots[c->curve].record;
  if (get_curve_extents(block, c->curve, &c->t0, &c->t1) != 0) return -1;
  return 0;
}

// The candidate edges of the search, in order: all parent edges, or the ribbon from
// *ribbon_start.
int candidates_of(gco_block* block, const gco::feature_info* f, int mode, int* ribbon_start,
                  std::vector<candidate>* out) {
  // Without edge ids n is 0: a whole search then has no candidates and succeeds, while a ribbon
  // search fails on the range test below.
  const int n = f->edge_ids ? f->n_edges : 0;
  std::vector<int> ids;
  if (mode == 0) {
    for (int i = 0; i < n; ++i) ids.push_back(f->edge_ids[i]);
  } else {
    const int s = *ribbon_start;
    if (s < 0 || s >= n) {
      progress_error("Error evaluating GCO edge %d curve %d\n", -1, -1);
      return -1;
    }
    const auto* first = gco_record_of<gco::edge>(block, f->edge_ids[s], GCO_EDGE);
    if (!first) {
      progress_error("Error evaluating GCO edge %d curve %d\n", f->edge_ids[s], -1);
      return -1;
    }
    // Marks parent edges by position, not by id, so that one position enters the ribbon once and
    // the growing loop must end.
    std::vector<char> in(static_cast<size_t>(n), 0);
    in[static_cast<size_t>(s)] = 1;
    ids.push_back(f->edge_ids[s]);
    // The two open vertices of the chain. Growth happens at either one, and edges in the middle of
    // the chain are not looked at again.
    int a = first->vertid[0], b = first->vertid[1];
    // Sweeps the parent edges until a sweep adds nothing. With edges (1,2), (2,3), (3,4) and the
    // first as start, a is 1 and b is 2. Sweep one takes (2,3) and moves b to 3, sweep two takes
    // (3,4) and moves b to 4, sweep three adds nothing. Three ids result, so a start of 0 moves on
    // to 3.
    for (bool added = true; added;) {
      added = false;
      bool at_a = false, at_b = false;
      for (int i = 0; i < n; ++i) {
        if (in[static_cast<size_t>(i)]) continue;
        const auto* e = gco_record_of<gco::edge>(block, f->edge_ids[i], GCO_EDGE);
        if (!e) continue;
        for (int end = 0; end < 2; ++end) {
          // At most one edge is taken at each open end per sweep. At a vertex where several parent
          // edges meet, the first in array order is followed.
          bool& done = end == 0 ? at_a : at_b;
          int& open = end == 0 ? a : b;
          // The second test matters for the edge that closes a loop: taken at a, it also touches b
          // and would otherwise be listed twice.
          if (done || in[static_cast<size_t>(i)]) continue;
          if (e->vertid[0] == open || e->vertid[1] == open) {
            // The open vertex becomes the far end of the edge just added, which is where the next
            // one has to connect.
            open = e->vertid[0] == open ? e->vertid[1] : e->vertid[0];
            in[static_cast<size_t>(i)] = 1;
            ids.push_back(f->edge_ids[i]);
            done = added = true;
          }
        }
      }
    }
    *ribbon_start = s + static_cast<int>(ids.size());
  }
  // One edge that cannot be loaded fails the whole search, so in a whole search candidate k is
  // parent edge k. The fillet step in find_feature_edges_ug relies on that.
  for (int id : ids) {
    candidate c;
    if (load_candidate(block, id, &c)) return -1;
    out->push_back(c);
  }
  return 0;
}

// The NX points at the parent edges' vertices, named "F%dE%dV%d".
int write_vertex_points(gco_block* block, int prim_id, const gco::feature_info* f) {
  // A vertex shared by two edges gets one point, named after the first edge that reaches it. For
  // primitive 4 with edge 12 (5,6) and edge 13 (6,7) the names are F4E12V5, F4E12V6 and F4E13V7.
  std::set<int> done;
  for (int i = 0; f->edge_ids && i < f->n_edges; ++i) {
    const auto* e = gco_record_of<gco::edge>(block, f->edge_ids[i], GCO_EDGE);
    if (!e) continue;
    for (int v : e->vertid) {
      const auto* vx = gco_record_of<gco::vertex>(block, v, GCO_VERTEX);
      if (!vx || !done.insert(v).second) continue;
      tag_t pt = 0;
      if (int s = UF_CURVE_create_point(vx->org, &pt)) return report_uf_error("UF_CURVE_create_point", s);
      char name[64];
      std::snprintf(name, sizeof name, "F%dE%dV%d", prim_id, f->edge_ids[i], v);
      if (int s = UF_OBJ_set_name(pt, name)) return report_uf_error("UF_OBJ_set_name", s);
    }
  }
  return 0;
}

// The foot of a point on a candidate curve: p is its parameter, and counts tells whether it lies
// near enough and inside the curve's range. A failed projection leaves counts false.
struct projection {
  bool counts = false;
  double p = 0;
};

projection project(const candidate& c, const double pt[3], double tol) {
  projection r;
  double foot[3], dist = 0;
  // Slack past both ends of the range, for feet that land just outside through rounding. On a
  // range 0 to 2 it is 0.002, so a foot at -0.001 still counts.
  const double eps = 0.001 * (c.t1 - c.t0);
  if (project_point_to_curve_record(c.curve_rec, c.curve_type, pt, foot, &r.p, &dist) == 0)
    r.counts = dist < tol && r.p > c.t0 - eps && r.p < c.t1 + eps;
  return r;
}

// Pass 1 for one body edge over the candidates.
void first_pass(ug_body_edge& e, const std::vector<candidate>& cands, double tol) {
  // Candidates are tried in order and the first to complete a match wins. Marks are not reset
  // between candidates, and they remain on an edge that stays unmatched, where second_pass and
  // bridge_pass read them.
  for (const candidate& c : cands) {
    if (e.matched >= 0) return;
    const double eps = 0.001 * (c.t1 - c.t0);
    const projection s = project(c, e.start, tol), n = project(c, e.end, tol),
                     m = project(c, e.mid, tol);
    // On a range 0 to 1, a body edge running from parameter 1 back to 0.4 gets start mark 3 and
    // end mark 1, and so orientation -1 below.
    if (s.counts)
      e.start_mark = std::fabs(s.p - c.t0) < eps ? 2 : std::fabs(s.p - c.t1) < eps ? 3 : 1;
    if (n.counts)
      e.end_mark = std::fabs(n.p - c.t1) < eps ? 2 : std::fabs(n.p - c.t0) < eps ? 3 : 1;
    if (m.counts) e.mid_mark = 1;
    // The middle is needed as well as the ends, since two different curves, such as an arc and its
    // chord, can share both end points.
    if (e.start_mark && e.end_mark && e.mid_mark) {
      e.matched = c.id;
      // A mark at a curve end settles the direction, and 2 is tested before 3. A closed curve
      // whose two ends both project to t0 gets start mark 2 and end mark 3 and counts as +1. With
      // both ends inside the range the parameters are compared instead.
      if (e.end_mark == 2 || e.start_mark == 2)
        e.orient = 1;
      else if (e.end_mark == 3 || e.start_mark == 3)
        e.orient = -1;
      else
        e.orient = n.p > s.p ? 1 : -1;
    }
  }
}

// Everything the search made, released on every exit.
struct search_state {
  nx_list_p body_edges = nullptr;
  // The result list while it is being built. It is set to null once handed to the caller, which
  // keeps the destructor from deleting it.
  nx_list_p found = nullptr;
  // One evaluator per body edge, at the same index. Entries not yet initialised are null and are
  // skipped on release.
  std::vector<nx_eval_p> evals;
  ~search_state() {
    for (nx_eval_p ev : evals)
      if (ev) UF_EVAL_free(ev);
    ugfeat::delete_list_reported(&body_edges, "Failure to delete to feat edge list");
    if (found) UF_MODL_delete_list(&found);
  }
};

// Distance from pt to the closest point NX gives for the evaluator. *d is left alone when NX
// fails, so the callers return on the status before they use it.
int closest_distance(nx_eval_p ev, const double pt[3], double* d) {
  double parm = 0, closest[3];
  if (int s = UF_EVAL_evaluate_closest_point(ev, pt, &parm, closest))
    return report_uf_error("Failure to evaluate closest pt to curve", s);
  *d = dist3(pt, closest);
  return 0;
}

// Pass 2 for one body edge still unmatched.
int second_pass(gco_block* block, ug_body_edge& e, nx_eval_p ev,
                const std::vector<candidate>& cands, double tol) {
  // Turns the test of first_pass round: here the ends of the parent curve are looked for on the
  // body edge. That finds body edges that run past a parent edge or overlap just part of it.
  for (const candidate& c : cands) {
    if (e.matched >= 0) return 0;
    double ends[6];
    if (curve_end_points_by_id(block, c.curve, ends) != 0) {
      progress_error("Error evaluating GCO edge %d curve %d ends\n", c.id, c.curve);
      return -1;
    }
    double d0 = 0, d1 = 0;
    if (int s = closest_distance(ev, ends, &d0)) return s;
    if (int s = closest_distance(ev, ends + 3, &d1)) return s;
    const projection ps = project(c, e.start, tol), pe = project(c, e.end, tol);
    // n0 belongs to the t0 end of the candidate and n1 to the t1 end; the choice of interval below
    // depends on this pairing.
    const bool n0 = d0 < tol, n1 = d1 < tol;
    double a = 0, b = -1;
    bool have = false;
    // a to b is the stretch of the candidate that the body edge may share. have stays false when
    // the needed curve end is not on the body edge.
    auto set = [&](double from, bool ok, double to) {
      if (ok) a = from, b = to, have = true;
    };
    // The marked end of the body edge is one limit of the overlap, and a candidate end lying on
    // the body edge is the other. On a range 0 to 10, a start at 4 with the t1 end on the body
    // edge gives 4 to 10. Without marks, both candidate ends must lie on the body edge, and the
    // overlap is the whole range.
    if (e.start_mark == 1) {
      if (n1) set(ps.p, true, c.t1);
      else set(ps.p, n0, c.t0);
    } else if (e.start_mark == 2) {
      set(ps.p, n1, c.t1);
    } else if (e.start_mark == 3) {
      set(ps.p, n0, c.t0);
    } else if (e.end_mark == 1) {
      // Mirrors the start case: an end inside the range looks back to t0 first, and to t1 when t0
      // is not on the body edge.
      if (n0) set(pe.p, true, c.t0);
      else set(pe.p, n1, c.t1);
    } else if (e.end_mark == 2) {
      set(pe.p, n0, c.t0);
    } else if (e.end_mark == 3) {
      set(pe.p, n1, c.t1);
    } else {
      set(c.t0, n0 && n1, c.t1);
    }
    if (!have) continue;
    if (b < a) std::swap(a, b);
    const double span = c.t1 - c.t0;
    // Passes over an overlap of a thousandth of the range or less, which is a mere touch: 9.995 to
    // 10 on a range 0 to 10 gives 0.0005. The zero test comes first because the span is the
    // divisor.
    if (!(span != 0) || std::fabs(b - a) / span <= 0.001) continue;
    const double t = (a + b) / 2;
    double pt[3];
    if (eval_gco_curve(block, c.curve, 1, &t, 0, pt) != 0) {
      progress_error("Error evaluating GCO edge %d curve %d\n", c.id, c.curve);
      return -1;
    }
    double d = 0;
    if (int s = closest_distance(ev, pt, &d)) return s;
    // The middle of the overlap must lie on the body edge too, so curves that meet at both limits
    // but part between them are not taken. For 4 to 10 the point tested is at 7.
    if (d < tol) {
      e.matched = c.id;
      e.orient = 1;
    }
  }
  return 0;
}

// Returns a reference because bridge_pass both tests a mark and overwrites it.
int& mark_at(ug_body_edge& e, bool start) { return start ? e.start_mark : e.end_mark; }

// Pass 3: unmatched edges that join two matched ones at their inner ends.
int bridge_pass(std::vector<ug_body_edge>& edges, nx_list_p list, std::vector<int>* orient) {
  // Joints between edges of one body are compared at 0.001 mm, much tighter than the 0.02 mm used
  // against the parent curves.
  const double near = mm(0.001);
  for (ug_body_edge& e : edges) {
    if (e.matched >= 0 || e.bridged) continue;
    bool done = false;
    for (size_t pi = 0; pi < edges.size() && !done; ++pi) {
      ug_body_edge& p = edges[pi];
      // An edge bridged earlier in this loop may serve as a neighbour, just as a matched one may.
      if (&p == &e || (p.matched < 0 && !p.bridged)) continue;
      // n runs through the pairings of ends: 0 start to start, 1 e's start to p's end, 2 e's end
      // to p's start, 3 end to end. The mark table below is indexed by the same number.
      for (int n = 0; n < 4 && !done; ++n) {
        const double* eend = n < 2 ? e.start : e.end;
        const bool p_start = n == 0 || n == 2;
        const double* pend = p_start ? p.start : p.end;
        // Mark 1 means the neighbour stops inside a parent curve, not at its end, which is the
        // sign of a gap that e may fill.
        if (!(dist3(eend, pend) < near) || mark_at(p, p_start) != 1) continue;
        const double* other = n < 2 ? e.end : e.start;
        for (size_t qi = 0; qi < edges.size() && !done; ++qi) {
          ug_body_edge& q = edges[qi];
          // The second neighbour must be a different edge from p, so an edge that meets the same
          // neighbour at both ends is not bridged by it alone.
          if (qi == pi || &q == &e || (q.matched < 0 && !q.bridged)) continue;
          for (int qe = 0; qe < 2 && !done; ++qe) {
            const bool q_start = qe == 0;
            if (!(dist3(other, q_start ? q.start : q.end) < near) || mark_at(q, q_start) != 1)
              continue;
            if (int s = UF_MODL_put_list_item(list, e.edge))
              return report_uf_error("Failure to add to feature edge list", s);
            // Pushed right after the list item, because the caller reads the list and the
            // orientations by the same position.
            orient->push_back(p.orient);
            e.bridged = 1;
            e.orient = p.orient;
            // Overwriting the marks with 2 or 3 takes the joint out of use, as the tests above ask
            // for 1. If p's end meets e's start and e's end meets q's start, n is 1 and both joint
            // marks become 3.
            static const int p_marks[4] = {2, 3, 3, 2};
            mark_at(p, p_start) = p_marks[n];
            if (n < 2)
              mark_at(q, q_start) = q_start ? 3 : 2;
            else
              mark_at(q, q_start) = q_start ? 2 : 3;
            done = true;
          }
        }
      }
    }
  }
  return 0;
}

}  // namespace

// Samples the body edges and matches them in first_pass, tries the rest in second_pass, lists the
// matches in parent-edge order, and lets bridge_pass append the gap fillers. The passes must run
// in this order, since the later ones read the matches and marks left by the earlier ones.
int find_feature_edges_ug(gco_block* block, int /*count*/, int prim_id, tag_t body, int body_pos,
                          int mode, int* ribbon_start, int* n_found, nx_list_p* list,
                          std::vector<int>* orient, std::vector<ug_body_edge>* records) {
  *n_found = 0;
  *list = nullptr;
  orient->clear();
  if (records) records->clear();
  gco::psol* p = ugfeat::psol_at(block, prim_id);
  gco::feature_info* f = ugfeat::feature_of(p);
  if (!f) {
    progress_error("Error evaluating GCO edge %d curve %d\n", -1, -1);
    return -1;
  }
  const double tol = mm(0.02);
  std::vector<candidate> cands;
  if (int s = candidates_of(block, f, mode, ribbon_start, &cands)) return s;
  if (ugfeat::diags() && mode == 0 && body_pos == 0)
    if (int s = write_vertex_points(block, prim_id, f)) return s;

  search_state st;
  if (int s = UF_MODL_ask_body_edges(body, &st.body_edges))
    return report_uf_error("Failure to ask body edges", s);
  int n = 0;
  if (int s = UF_MODL_ask_list_count(st.body_edges, &n))
    return report_uf_error("Failure to ask body edge count", s);
  std::vector<ug_body_edge> edges(static_cast<size_t>(n > 0 ? n : 0));
  // Sized and nulled before the loop, so an early return releases exactly the evaluators that were
  // made.
  st.evals.assign(edges.size(), nullptr);
  for (int i = 0; i < n; ++i) {
    ug_body_edge& e = edges[static_cast<size_t>(i)];
    nx_eval_p& ev = st.evals[static_cast<size_t>(i)];
    if (int s = UF_MODL_ask_list_item(st.body_edges, i, &e.edge))
      return report_uf_error("Failure to ask body edge list item", s);
    if (int s = UF_EVAL_initialize(e.edge, &ev)) return report_uf_error("Failure to ask body edge evaluator", s);
    if (int s = UF_EVAL_ask_limits(ev, e.limits)) return report_uf_error("Failure to ask body edge limits", s);
    double d[3];
    if (int s = UF_EVAL_evaluate(ev, 0, e.limits[0], e.start, d))
      return report_uf_error("Failure to ask body edge start point", s);
    if (int s = UF_EVAL_evaluate(ev, 0, e.limits[1], e.end, d))
      return report_uf_error("Failure to ask body edge end point", s);
    // The middle of the parameter range, which need not be half way along the length.
    if (int s = UF_EVAL_evaluate(ev, 0, (e.limits[0] + e.limits[1]) / 2, e.mid, d))
      return report_uf_error("Failure to ask body edge middle point", s);
    first_pass(e, cands, tol);
  }
  for (size_t i = 0; i < edges.size(); ++i)
    if (edges[i].matched < 0)
      if (int s = second_pass(block, edges[i], st.evals[i], cands, tol)) return s;

  if (int s = UF_MODL_create_list(&st.found)) return report_uf_error("Failure to create feature edge list", s);
  std::vector<int> out;
  auto* fillet = p->kind == kVariableFillet ? static_cast<gco::pvfll*>(p->prim) : nullptr;
  // Going by candidate first puts the list in parent-edge order, with the pieces of a split edge
  // in body order. It also makes k the index into the fillet's edges, which holds in a whole
  // search but not for a ribbon.
  for (size_t k = 0; k < cands.size(); ++k) {
    bool first = true;
    for (ug_body_edge& e : edges) {
      if (e.matched != cands[k].id) continue;
      if (int s = UF_MODL_put_list_item(st.found, e.edge))
        return report_uf_error("Failure to add to feature edge list", s);
      out.push_back(e.orient);
      // The first body edge on a parent edge alone decides, because a second reversed piece would
      // turn the positions back again.
      if (first && fillet && mode == 0 && (e.start_mark == 3 || e.end_mark == 3) &&
          static_cast<int>(k) < fillet->n_edges && fillet->edges && fillet->edges[k]) {
        // A radius point at 0.25 moves to 0.75. The block's own records are changed, so later
        // readers see the new positions, and repeating the search with the same match would
        // reverse them again.
        gco::fillet_edge* fe = fillet->edges[k];
        for (int r = 0; fe->points && r < fe->npoints; ++r)
          if (fe->points[r]) fe->points[r]->parameter = 1.0 - fe->points[r]->parameter;
      }
      first = false;
    }
  }
  // Runs after the matches are listed, so bridged edges and their orientations come last.
  if (int s = bridge_pass(edges, st.found, &out)) return s;
  int found = 0;
  if (int s = UF_MODL_ask_list_count(st.found, &found))
    return report_uf_error("Failure to ask feature edge count", s);
  if (records) *records = edges;
  // An empty list is not handed over: *list stays null and the search state deletes it.
  if (found > 0) {
    *n_found = found;
    *list = st.found;
    st.found = nullptr;
    *orient = std::move(out);
  }
  return 0;
}

int file_reference_edges_ug(gco_block* block, int /*count*/, int prim_id) {
  gco::feature_info* f = ugfeat::feature_of(ugfeat::psol_at(block, prim_id));
  // Stays 0 when no curve is filed. Otherwise the colour call of the last filed curve decides,
  // since it overwrites the status of the naming call.
  int last = 0;
  for (int i = 0; f && f->edge_ids && i < f->n_edges; ++i) {
    const auto* e = gco_record_of<gco::edge>(block, f->edge_ids[i], GCO_EDGE);
    gco_slot* cs = e ? gco_slot_at(block, e->curvid) : nullptr;
    tag_t curve = 0;
    // The type is checked before the curve is written, so a slot that holds no curve does not
    // reach the writer.
    if (!cs || !is_curve_type(ugfeat::type_at(block, e->curvid)) || wr_edge_curve_ug(cs, &curve) != 0 ||
        curve == 0)
      continue;
    char name[64];
    std::snprintf(name, sizeof name, "F%dE%d", prim_id, f->edge_ids[i]);
    last = report_uf_error("UF_OBJ_set_name", UF_OBJ_set_name(curve, name));
    progress_debug("<FEAT> : Reference Edge Curve tag %d name %s stored in part\n",
                   static_cast<int>(curve), name);
    last = report_uf_error("UF_OBJ_set_color", UF_OBJ_set_color(curve, 4));
  }
  return last;
}

namespace {

// Faces of a body with their distance from a point object, for the kinds `keep` accepts.
struct face_pick {
  nx_list_p faces = nullptr;
  nx_list_p kept = nullptr;
  // The construction object the faces are intersected with: a point, or the line of
  // find_slot_thru_faces_ug. It is deleted on exit unless keep_point is set.
  tag_t point = 0;
  bool keep_point = false;
  ~face_pick() {
    if (point && !keep_point) UF_OBJ_delete_object(point);
    ugfeat::delete_list_reported(&kept, "Failure to delete to feat face list");
    ugfeat::delete_list_reported(&faces, "Failure to delete to feat face list");
  }
};

// The faces of types `types` (all when empty), each with the distance from `at` to where
// `probe` meets it within tol (`none` when it does not), in face order.
int distances_to(tag_t body, tag_t probe, const double at[3], double tol, double none,
                 const std::vector<int>& types, const char* type_text, face_pick* fp,
                 std::vector<std::pair<tag_t, double>>* out) {
  if (int s = UF_MODL_ask_body_faces(body, &fp->faces)) return report_uf_error("Failure to ask body faces", s);
  int n = 0;
  if (int s = UF_MODL_ask_list_count(fp->faces, &n)) return report_uf_error("Failure to ask body face count", s);
  // An empty type list means no filter, so the second list is not made and the face type is not
  // asked.
  if (!types.empty())
    if (int s = UF_MODL_create_list(&fp->kept)) return report_uf_error("Failure to create feature face list", s);
  for (int i = 0; i < n; ++i) {
    tag_t face = 0;
    if (int s = UF_MODL_ask_list_item(fp->faces, i, &face))
      return report_uf_error("Failure to ask body face list item", s);
    if (!types.empty()) {
      int type = 0;
      if (int s = UF_MODL_ask_face_type(face, &type)) return report_uf_error(type_text, s);
      bool ok = false;
      for (int t : types) ok = ok || t == type;
      if (!ok) continue;
      if (int s = UF_MODL_put_list_item(fp->kept, face))
        return report_uf_error("Failure to add to feature face list", s);
    }
    int k = 0;
    nx_intersect_info* info = nullptr;
    if (int s = UF_MODL_intersect_objects(probe, face, tol, &k, &info))
      return report_uf_error("Failure to intersect face with feature position", s);
    // A face the probe does not meet stays in the result with the distance none, chosen large so
    // that it sorts behind the faces that were met.
    out->emplace_back(face, ugfeat::nearest_intersection(at, k, info, none));
  }
  return 0;
}

}  // namespace

int find_placement_face_ug(gco_block* block, int /*count*/, int prim_id, tag_t body_tag,
                           tag_t* face) {
  gco::feature_info* f = ugfeat::feature_of(ugfeat::psol_at(block, prim_id));
  if (!f) return -1;
  tag_t body = 0;
  if (int s = ugfeat::solid_of(body_tag, &body)) return s;
  face_pick fp;
  if (int s = UF_CURVE_create_point(f->location, &fp.point))
    return report_uf_error("Failure to create point at feature location", s);
  std::vector<std::pair<tag_t, double>> d;
  if (int s = distances_to(body, fp.point, f->location, mm(1), mm(1000), {22},
                           "Failure asking face type", &fp, &d))
    return s;
  ugfeat::exchange_sort(d);
  // Intersections are sought within 1 mm but accepted up to 0.1 mm: 0.05 mm passes and 0.4 mm
  // gives -9999. A face not met carries 1000 mm and fails the same test. *face is not written on
  // failure.
  if (d.empty() || d[0].second > mm(0.1)) return -9999;
  *face = d[0].first;
  return 0;
}

int find_feature_faces_ug(gco_block* block, int /*count*/, int prim_id, tag_t body, int* flag,
                          nx_list_p* faces) {
  *flag = 0;
  *faces = nullptr;
  gco::feature_info* f = ugfeat::feature_of(ugfeat::psol_at(block, prim_id));
  if (!f) return -1;
  nx_list_p all = nullptr;
  if (int s = UF_MODL_ask_body_faces(body, &all)) return report_uf_error("Failure to ask body faces", s);
  // Releases the list of all body faces on each return below; the result list is a separate one.
  struct guard {
    nx_list_p* l;
    ~guard() { ugfeat::delete_list_reported(l, "Failure to delete to feat face list"); }
  } g{&all};
  int n = 0;
  if (int s = UF_MODL_ask_list_count(all, &n)) return report_uf_error("Failure to ask body face count", s);
  int nref = 0;
  const int32_t* refs = nullptr;
  ugfeat::reference_ids(f, &nref, &refs);
  std::vector<std::vector<double>> centres;
  for (int r = 0; r < nref; ++r) {
    if (ugfeat::type_at(block, refs[r]) == GCO_PLANE) continue;
    // Starts inside out, minimum above maximum, so that the first real extents replace it.
    double box[6] = {100000, 100000, 100000, -100000, -100000, -100000};
    extent_face(block, refs[r], box);
    // The middle of the bounding box stands for the face: a box from 0,0,0 to 10,20,4 gives
    // 5,10,2. This point need not lie on the face itself.
    const std::vector<double> c = {(box[0] + box[3]) / 2, (box[1] + box[4]) / 2, (box[2] + box[5]) / 2};
    if (ugfeat::diags()) {
      tag_t pt = 0;
      if (UF_CURVE_create_point(c.data(), &pt) == 0) {
        char name[64];
        std::snprintf(name, sizeof name, "F%dFACE%d", prim_id, r);
        UF_OBJ_set_name(pt, name);
      }
    }
    // The number of centres sets how many body faces are taken, so a repeated centre would pull in
    // one face too many.
    bool dup = false;
    for (const auto& k : centres) dup = dup || dist3(k.data(), c.data()) < mm(0.01);
    if (!dup)
      centres.push_back(c);
    else if (ugfeat::diags())
      progress_debug("<FEAT> : Duplicate face %d ignored\n", refs[r]);
  }
  const int k = static_cast<int>(centres.size());
  std::vector<std::pair<tag_t, double>> d;
  if (int s = ugfeat::faces_by_centre_distance(all, n, centres, &d)) return s;
  nx_list_p out = nullptr;
  if (int s = UF_MODL_create_list(&out)) return report_uf_error("Failure to create feature face list", s);
  const int take = std::min(k, static_cast<int>(d.size()));
  for (int i = 0; i < take; ++i) {
    if (int s = UF_MODL_put_list_item(out, d[static_cast<size_t>(i)].first)) {
      // The guard above does not cover this list, so error returns from here on must delete it by
      // hand until it is passed to *faces.
      UF_MODL_delete_list(&out);
      return report_uf_error("Failure to add to feature face list", s);
    }
    if (d[static_cast<size_t>(i)].second > mm(10)) *flag = 1;
  }
  int got = 0;
  if (int s = UF_MODL_ask_list_count(out, &got)) {
    UF_MODL_delete_list(&out);
    return report_uf_error("Failure to ask feature face count", s);
  }
  // With 4 centres and 3 faces listed, the caller still gets the 3 faces and status 0; *flag is
  // what tells it of the shortfall.
  if (got < k) {
    progress_warn("WARNING : Mismatch in the number of faces selected for feature \n");
    progress_warn("WARNING : This may cause a modelling error - check output part \n");
    *flag = 1;
  }
  *faces = out;
  return 0;
}

int find_groove_face_ug(gco_block* block, int /*count*/, int prim_id, tag_t body_tag, tag_t* face) {
  gco::feature_info* f = ugfeat::feature_of(ugfeat::psol_at(block, prim_id));
  if (!f) return -1;
  tag_t body = 0;
  if (int s = ugfeat::solid_of(body_tag, &body)) return s;
  double r[3];
  // A helper axis that cannot be parallel to a unit direction: x when the direction has little x
  // in it, otherwise z. The cross product then gives a radial vector; a direction along z yields
  // one along y. A zero direction fails at the normalising step.
  const double R[3] = {std::fabs(f->direction[0]) < 0.1 ? 1.0 : 0.0, 0.0,
                       std::fabs(f->direction[0]) < 0.1 ? 0.0 : 1.0};
  vec_cross(f->direction, R, r);
  if (vec_normalize(r) != 0) return -1;
  int limit = -1;
  if (f->n_faces >= 1 && f->face_ids) limit = f->face_ids[0];
  const auto* gface = gco_record_of<gco::face>(block, limit, GCO_FACE);
  const int surf = gface ? gface->surfid : -1;
  const int st = ugfeat::type_at(block, surf);
  double D = 0;
  if (st == GCO_CYLINDER) {
    D = 2 * static_cast<gco::cylinder*>(block->slots[surf].record)->radius;
  } else if (st == GCO_CONE) {
    const auto* c = static_cast<gco::cone*>(block->slots[surf].record);
    // D0 is the diameter at the cone's own point. With the location on the axis, L is the axial
    // distance and s gives its side. Radius 5, a 45 degree angle and a location 3 along the axis
    // give 10 + 6 = 16, and 3 the other way gives 4. The absolute value covers locations beyond
    // the apex.
    const double D0 = 2 * c->radius;
    const double v[3] = {f->location[0] - c->point[0], f->location[1] - c->point[1],
                         f->location[2] - c->point[2]};
    const double L = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double s = v[0] * c->axis[0] + v[1] * c->axis[1] + v[2] * c->axis[2];
    D = s < 0 ? std::fabs(D0 - 2 * L * std::tan(c->angle)) : std::fabs(D0 + 2 * L * std::tan(c->angle));
  } else {
    progress_error("ERROR : Groove surface type %d is invalid\n", st);
    progress_error("ERROR : Must be CONE or CYLINDER\n");
    return -1;
  }
  // A point on the groove surface, half the diameter out from the location, so the wanted face
  // should pass through it.
  const double P[3] = {f->location[0] + D / 2 * r[0], f->location[1] + D / 2 * r[1],
                       f->location[2] + D / 2 * r[2]};
  face_pick fp;
  if (int s = UF_CURVE_create_point(P, &fp.point)) return report_uf_error("Failure to create point", s);
  fp.keep_point = ugfeat::diags();
  std::vector<std::pair<tag_t, double>> d;
  if (int s = distances_to(body, fp.point, P, mm(1), mm(1000), {16, 17}, "Failure asking face type",
                           &fp, &d))
    return s;
  // The nearest face is taken with no distance limit, unlike in find_placement_face_ug. Face 0
  // results when the body has no face of the two types.
  ugfeat::exchange_sort(d);
  *face = d.empty() ? 0 : d[0].first;
  return 0;
}

int find_slot_thru_faces_ug(gco_block* block, int /*count*/, int prim_id, tag_t body_tag,
                            tag_t* face1, tag_t* face2) {
  gco::psol* p = ugfeat::psol_at(block, prim_id);
  gco::feature_info* f = ugfeat::feature_of(p);
  // The kind has to be tested before prim is read as a gco::pslot below.
  if (!f || p->kind != 17) return -1;
  tag_t body = 0;
  if (int s = ugfeat::solid_of(body_tag, &body)) return s;
  const double depth = static_cast<gco::pslot*>(p->prim)->depth;
  double C[3];
  // Half the depth back against the direction: a location at the origin, direction z and depth 10
  // give 0,0,-5.
  for (int i = 0; i < 3; ++i) C[i] = f->location[i] - depth / 2 * f->direction[i];
  nx_curve_line line;
  for (int i = 0; i < 3; ++i) {
    // Reaches 5000 mm to either side of the middle, so that the line passes through the walls at
    // both ends of the slot.
    line.start_point[i] = C[i] + mm(5000) * f->ref_direction[i];
    line.end_point[i] = C[i] - mm(5000) * f->ref_direction[i];
  }
  face_pick fp;
  if (int s = UF_CURVE_create_line(&line, &fp.point)) return report_uf_error("Failure to create construction line", s);
  std::vector<std::pair<tag_t, double>> d;
  if (int s = distances_to(body, fp.point, C, mm(0.001), 1e20, {}, "", &fp, &d)) return s;
  ugfeat::exchange_sort(d);
  if (d.empty()) return report_uf_error("Failure to ask cyl/conic body face list sort item", -1);
  *face1 = d[0].first;
  // With a single face *face2 keeps the caller's value and the status is still 0, so a caller
  // should set it beforehand.
  if (d.size() < 2)
    report_uf_error("Failure to ask cyl/conic body face list sort item", -1);
  else
    *face2 = d[1].first;
  return 0;
}

int check_chamfer_flip_ug(gco_block* block, int /*count*/, int prim_id, int ribbon_start,
                          int ribbon_count, int* flip) {
  *flip = 0;
  gco::feature_info* f = ugfeat::feature_of(ugfeat::psol_at(block, prim_id));
  if (!f) return -1;
  const int nfaces = f->base_face_ids ? f->n_base_faces : 0;
  if (nfaces < ribbon_start + ribbon_count) {
    *flip = 1;
    return 0;
  }
  // The base face count was tested above; these tests cover a negative start and the edge array,
  // which the loop indexes with the same offsets.
  if (ribbon_start < 0 || !f->edge_ids || f->n_edges < ribbon_start + ribbon_count) return -1;
  const tag_t chamfer = block->slots[prim_id].second_id;
  nx_list_p faces = nullptr;
  if (int s = UF_MODL_ask_feat_faces(chamfer, &faces)) return report_uf_error("Failure to ask feature faces", s);
  struct guard {
    nx_list_p* l;
    ~guard() {
      if (*l) UF_MODL_delete_list(l);
    }
  } g{&faces};
  int n = 0;
  if (int s = UF_MODL_ask_list_count(faces, &n)) return report_uf_error("Failure to ask feature faces count", s);
  if (n <= 0) return 0;  // nothing to compare with: the chamfer stays as made
  for (int i = 0; i < ribbon_count; ++i) {
    const int eid = f->edge_ids[ribbon_start + i];
    const auto* e = gco_record_of<gco::edge>(block, eid, GCO_EDGE);
    const int curve = e ? e->curvid : -1;
    double M[3];
    const double half = 0.5;
    if (!e || !is_curve_type(ugfeat::type_at(block, curve)) || eval_gco_curve(block, curve, 1, &half, 1, M) != 0) {
      progress_error("ERROR : evaluating GCO edge %d curve %d\n", eid, curve);
      return -1;
    }
    const auto* gface = gco_record_of<gco::face>(block, f->base_face_ids[ribbon_start + i], GCO_FACE);
    const int surf = gface ? gface->surfid : -1;
    double res[9], uv[2] = {0, 0};
    if (!gface || ugfeat::type_at(block, surf) < 0 ||
        project_point_to_surface(M, block, surf, mm(0.001), 0, 1, res, uv) != 0) {
      progress_error("ERROR : calculating normal for surface %d\n", surf);
      return -1;
    }
    // From the foot on the source face's surface to the middle of the edge. When the two coincide
    // there is no direction to compare, and the check ends with *flip as it stands.
    double V[3] = {M[0] - res[0], M[1] - res[1], M[2] - res[2]};
    if (vec_normalize(V) != 0) return 0;
    tag_t best = 0;
    // Larger than real distances, so the first face measured becomes the best; n is above 0 here,
    // so there is one.
    double bestd = 1e20;
    for (int j = 0; j < n; ++j) {
      tag_t face = 0;
      if (int s = UF_MODL_ask_list_item(faces, j, &face)) return report_uf_error("Failure to ask feature face tag", s);
      double parm[2], foot[3];
      if (int s = UF_MODL_ask_face_parm(face, M, parm, foot)) return report_uf_error("Failure to ask face 1 point", s);
      const double d = dist3(M, foot);
      if (d < bestd) bestd = d, best = face;
    }
    double parm[2], foot[3], pt[3], du[3], dv[3], duu[3], dvv[3], N[3], radii[2];
    // Asked again because the loop's parameters belong to whichever face was measured last, not to
    // the nearest one.
    if (int s = UF_MODL_ask_face_parm(best, M, parm, foot)) return report_uf_error("Failure to ask face 1 point", s);
    if (int s = UF_MODL_ask_face_props(best, parm, pt, du, dv, duu, dvv, N, radii))
      return report_uf_error("Failure to ask face properties", s);
    // The cosine between two unit vectors. Within a millionth of 1 or -1 the normal is parallel to
    // V, either way round, and the chamfer is kept; at 45 degrees it is about 0.707 and the result
    // is -1.
    const double d = V[0] * N[0] + V[1] * N[1] + V[2] * N[2];
    *flip = ((d > 0.999999 && d < 1.000001) || (d > -1.000001 && d < -0.999999)) ? 1 : -1;
  }
  return 0;
}
