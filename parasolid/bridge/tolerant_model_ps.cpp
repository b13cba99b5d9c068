/*
 * Widens, cleans up and applies the edge and vertex tolerances of a solid, first in the GCO block
 * and then on the kernel entities built from it. On the block side one pass raises vertex
 * tolerances where neighbouring edge curves cross short of their shared vertex, and another merges
 * away short edges and collapses the two-edge faces this leaves. On the kernel side the stored
 * values, divided by ps_length_scale, are set with SETLEN through a series of fallback values, and
 * a retry sets them again or raises them after check faults. The two sides meet in the slot
 * attributes PS_ATTR_EDGE_TOL and PS_ATTR_VERTEX_TOL, which the passes write and the setters read,
 * so block edits only count if they are made before the setters run. Block lengths are in model
 * units and SETLEN lengths in kernel units.
 */
#include "parasolid/bridge/tolerant_model_ps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "brep/check/edge_tolerance.h"
#include "brep/check/thin_face.h"
#include "brep/check/topology_edit.h"
#include "brep/check/vertex_refit.h"
#include "brep/faces/face_boundary.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "gco/slot_access.h"
#include "gco/typed_attributes.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_intersect.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/planes_lines.h"
#include "parasolid/bridge/ps_interface.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"

namespace {

// Passed to each lookup of the multiplier, so an attribute with the same code but another name is
// not taken for it.
constexpr const char* VERTEX_TOL_MULT_NAME = "VERTEX_TOL_MULT";

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Index of the first single-double attribute of the code (and name when given); -1 if none.
int find_double_attr(gco_block* b, int id, int code, const char* name) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->attrs) return -1;
  for (int i = 0; i < s->attrs->count; ++i) {
    const attribute& a = s->attrs->items[i];
    // Kind and count are tested before the name so that callers may read values[0].d without a
    // check of their own.
    if (a.code != code || a.kind != 'd' || a.count < 1) continue;
    if (name && std::strcmp(a.name, name) != 0) continue;
    return i;
  }
  return -1;
}

// Callers mostly pass -1 as absent, which keeps a vertex or edge with no tolerance apart from one
// whose stored tolerance is zero.
double attr_or(gco_block* b, int id, int code, const char* name, double absent) {
  const int i = find_double_attr(b, id, code, name);
  return i < 0 ? absent : b->slots[id].attrs->items[i].values[0].d;
}

// Rewrites only the first match, where set_all_vertex_tols rewrites them all. A new attribute is
// attached when none matches, so the slot's attribute list may change and pointers into it should
// not be held across the call.
void set_attr(gco_block* b, int id, int code, const char* name, double value) {
  const int i = find_double_attr(b, id, code, name);
  if (i >= 0)
    b->slots[id].attrs->items[i].values[0].d = value;
  else
    attach_double_attr(b, id, code, name, value);
}

// Every VERTEX_TOL entry of the vertex set to value, or one attached when it has none.
void set_all_vertex_tols(gco_block* b, int id, double value) {
  gco_slot* s = gco_slot_at(b, id);
  bool any = false;
  if (s && s->attrs)
    for (int i = 0; i < s->attrs->count; ++i) {
      attribute& a = s->attrs->items[i];
      if (a.code == PS_ATTR_VERTEX_TOL && a.kind == 'd' && a.count >= 1) a.values[0].d = value, any = true;
    }
  if (!any) attach_double_attr(b, id, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", value);
}

// Upper limit, in model units, for a curve gap that a vertex tolerance may cover: 0.1 when
// units_factor is 1, 0.01 when it is 10.
double a_tol() { return 0.1 / run_options.units_factor; }

// Directions and senses are used by their signs: the ints are the file's and may be large,
// so a product of them may overflow.
int sign_of(int v) { return (v > 0) - (v < 0); }
// False when either value is zero, since the product of the signs is then 0.
bool same_sign(int a, int b) { return sign_of(a) * sign_of(b) > 0; }

// Record and type as the curve routines take them. The defaults, a null record and type -1, are
// what curve_of returns for a slot with no header or record.
struct curve_ref {
  void* record = nullptr;
  int type = -1;
};
curve_ref curve_of(gco_block* b, int id) {
  gco_slot* s = gco_slot_at(b, id);
  if (!s || !s->header || !s->record) return {};
  return {s->record, s->header->type};
}

// Largest distance from the vertex to the curves of its edges; -1 when one fails.
double vertex_curve_distance(gco_block* b, int vid) {
  const gco::vertex* v = gco_record_of<gco::vertex>(b, vid, GCO_VERTEX);
  if (!v) return -1.0;
  double worst = 0.0;
  for (int i = 0; i < v->ncurves; ++i) {
    const gco::edge* e = gco_record_of<gco::edge>(b, v->edgelist[i], GCO_EDGE);
    // An edge that cannot be read is passed over, but a failed projection gives -1 for the whole
    // vertex. A vertex with no edges gives 0, so callers test for d >= 0 before they store the
    // result.
    if (!e) continue;
    double foot[3], t = 0.0, d = 0.0;
    if (project_point_to_curve(b, e->curvid, v->org, foot, &t, &d) != 0) return -1.0;
    worst = std::max(worst, d);
  }
  return worst;
}

// The loop bounds [a, e] of each domain of a face.
std::vector<std::pair<int, int>> loop_bounds(const gco::face* f) {
  std::vector<std::pair<int, int>> out;
  int a = 0;
  for (int d = 0; d < f->ndom; ++d) {
    // Both bounds are inclusive: nedges of 4 and 3 give [0, 3] and [4, 6]. An empty loop gives an
    // end one below its start, so a loop over it does nothing.
    out.push_back({a, a + f->nedges[d] - 1});
    a += f->nedges[d];
  }
  return out;
}

// List positions in the kernel count from 1. *tag keeps its old value when the read fails.
int first_list_tag(int list, int* tag) {
  const int one = 1;
  int t = 0, ifail = 0;
  GTTGLI(&list, &one, &one, &t, &ifail);
  if (ifail != 0) return -1;
  *tag = t;
  return 0;
}

// Takes t in kernel units and returns the kernel's failure code, 0 for success, so callers can go
// on to another value.
int try_setlen(int tag, double t, int* list) {
  int ifail = 0;
  SETLEN(&tag, &t, list, &ifail);
  return ifail;
}

// The format has to take t, tag and identifier in that order as %g %d %d. The identifier is asked
// from the kernel only when diagnostics are on.
void identify_and_log(const char* fmt, double t, int tag) {
  if (!ps_bridge_options.tolm_diags) return;
  int ident = 0, ifail = 0;
  OUIDEN(&tag, &ident, &ifail);
  progress_info(fmt, t, tag, ident);
}

}  // namespace

// Levels 0 and 1 both give 1.5, level 2 gives 2 and level 3 gives 3, so the factor never falls
// below 1.5.
double tolerant_model_factor_of(int level) { return level < 2 ? 1.5 : static_cast<double>(level); }

// Looks at the vertex where one edge use ends and the next begins, and measures how far from it
// the two curves really cross. The gap goes into the vertex's attributes as a tolerance or as a
// multiplier on the one it has. Returns -1 only when a record, projection or tangent is not
// available; 0 covers both a raised tolerance and no need for one.
int raise_vertex_tol_for_curve_gap(gco_block* block, const gco::face* f, int use, int next) {
  const gco::edge* eu = gco_record_of<gco::edge>(block, f->edgeptr[use], GCO_EDGE);
  const gco::edge* ew = gco_record_of<gco::edge>(block, f->edgeptr[next], GCO_EDGE);
  if (!eu || !ew) return -1;
  const int du = f->direction[use], dw = f->direction[next];
  // A use that runs forward ends at vertid[1], a reversed one at vertid[0].
  const int vid = du > 0 ? eu->vertid[1] : eu->vertid[0];
  const gco::vertex* v = gco_record_of<gco::vertex>(block, vid, GCO_VERTEX);
  if (!v) return -1;
  const int c = eu->curvid, d = ew->curvid;
  const double a = a_tol();
  double qd[3], qc[3], sd = 0.0, sc = 0.0, dist = 0.0;
  if (project_point_to_curve(block, d, v->org, qd, &sd, &dist) != 0) return -1;
  if (project_point_to_curve(block, c, v->org, qc, &sc, &dist) != 0) return -1;
  double rc[6], rd[6];
  if (eval_gco_curve_tangents(block, c, 1, &sc, 0, rc) != 0) return -1;
  if (eval_gco_curve_tangents(block, d, 1, &sd, 0, rd) != 0) return -1;
  double tc = 0.0, td = 0.0, x[3];
  const curve_ref cc = curve_of(block, c), cd = curve_of(block, d);
  double g = 0.0;
  // The curves are first replaced by their tangent lines at the feet of the vertex, rc and rd each
  // holding a point followed by a tangent. tc and td then tell on which side of the vertex the
  // lines meet.
  if (intersect_lines_3d(rc, rc + 3, rd, rd + 3, &tc, &td, x) == 1) {
    // Goes on only when the meeting point lies back along the first use and ahead along the
    // second, so that both curves overrun the crossing. With du > 0 and dw > 0 that means tc < 0
    // and td > 0.
    if ((tc >= 0.0 && du > 0) || (tc <= 0.0 && du < 0) || (td <= 0.0 && dw > 0) ||
        (td >= 0.0 && dw < 0))
      return 0;
    g = dist3(v->org, x);
    // Close to the vertex the tangent lines are near enough to the curves. Beyond a tenth of the
    // limit the crossing is searched on the curves themselves, starting at the vertex.
    if (g > 0.1 * a) {
      double p = 0.0, range[2];
      x[0] = v->org[0], x[1] = v->org[1], x[2] = v->org[2];
      if (closest_point_curve_curve(cc.record, cc.type, cd.record, cd.type, x, a * 1e-6, &p) != 0)
        return 0;
      if (get_edge_param_range(block, f->edgeptr[use], range) != 0) return 0;
      const double m = 0.5 * (range[0] + range[1]);
      // The crossing must lie between the middle of the edge and the vertex's foot. With a range
      // of 0 to 1 and the foot at 1, p = 0.9 gives 0.4 * -0.1 < 0 and passes, while p = 0.3 gives
      // a positive product and is refused.
      if (!((p - m) * (p - sc) < 0.0)) return 0;
      g = dist3(v->org, x);
    }
  } else {
    // No single meeting point of the tangents. When both uses run on in the same direction the
    // join is smooth and there is nothing to cover; only a use that doubles back on the one before
    // can hide a crossing here.
    const double dot = rc[3] * rd[3] + rc[4] * rd[4] + rc[5] * rd[5];
    if (sign_of(du) * sign_of(dw) * dot > 0.0 || dist3(v->org, qc) < 1e-11) return 0;
    double range[2];
    if (get_edge_param_range(block, f->edgeptr[use], range) != 0) return 0;
    // Puts the end at the vertex in range[0], so the samples below start there and move into the
    // edge.
    if (du > 0) std::swap(range[0], range[1]);
    bool found = false;
    for (int i = 0; i < 10 && !found; ++i) {
      // Ten samples at 5% steps reach 45% of the range, so the search stays in the half of the
      // edge next to the vertex. The first sample more than a away from the other curve is the
      // start point of the closest-point search.
      const double s = range[0] + 0.05 * i * (range[1] - range[0]);
      double pt[3], foot[3], t = 0.0, dd = 0.0;
      if (eval_gco_curve(block, c, 1, &s, 0, pt) != 0) return 0;
      if (project_point_to_curve(block, d, pt, foot, &t, &dd) != 0) return 0;
      if (dd <= a) continue;
      double p = 0.0;
      x[0] = pt[0], x[1] = pt[1], x[2] = pt[2];
      if (closest_point_curve_curve(cc.record, cc.type, cd.record, cd.type, x, a * 1e-6, &p) != 0)
        return 0;
      // The crossing has to lie between this sample and the vertex's foot; one further into the
      // edge belongs to another meeting of the curves.
      if (!((p - s) * (p - sc) < 0.0)) return 0;
      g = dist3(v->org, x);
      found = true;
    }
    if (!found) return 0;
  }
  // Below 1e-5 of the limit the gap is negligible, and from the limit upwards it is too large to
  // be bridged by a tolerance. With a limit of 0.1 only gaps between 1e-6 and 0.1 go on.
  if (!(g > 1e-5 * a && g < a)) return 0;
  double F = attr_or(block, vid, PS_ATTR_VERTEX_TOL, nullptr, -1.0);
  // F divides g1 below, so a stored zero or tiny value is lifted to 1e-9 first.
  if (F >= 0.0 && F < 1e-9) {
    F = 1e-9;
    set_attr(block, vid, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", F);
  }
  const double G = attr_or(block, vid, PS_ATTR_VERTEX_CURVE_TOL, nullptr, -1.0);
  const double E = attr_or(block, vid, PS_ATTR_VERTEX_TOL_MULT, VERTEX_TOL_MULT_NAME, -1.0);
  if (F > 0.0) {
    // The tolerance must not be smaller than the vertex's own curve tolerance, whatever the gap
    // found here.
    if (F < G) {
      set_attr(block, vid, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", G);
      F = G;
    }
    // Nothing to do when the tolerance, with its multiplier if there is one, already covers the
    // gap.
    if ((E < 0.0 && F > g) || (E > 0.0 && E * F > g)) return 0;
  }
  // The 1% margin keeps the crossing strictly inside the tolerance. With F = 0.001 and g = 0.004,
  // g1 is 0.00404 and the multiplier becomes 4.04. An existing multiplier is only replaced by a
  // larger one, so the widest gap among the uses at the vertex decides.
  const double g1 = 1.01 * g;
  if (F < 0.0)
    attach_double_attr(block, vid, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", g1);
  else if (E < 0.0)
    attach_double_attr(block, vid, PS_ATTR_VERTEX_TOL_MULT, VERTEX_TOL_MULT_NAME, g1 / F);
  else if (E < g1 / F)
    set_attr(block, vid, PS_ATTR_VERTEX_TOL_MULT, VERTEX_TOL_MULT_NAME, g1 / F);
  return 0;
}

// Runs raise_vertex_tol_for_curve_gap over each edge use of each face, then turns the multipliers
// into tolerances. A failed use makes the result -1 but does not stop the walk, so the other
// vertices still get their values.
int check_vertex_edge_curve_tols(gco_block* block, int solid_id) {
  const gco::bsolid* s = gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID);
  if (!s) s = gco_record_of<gco::bsolid>(block, solid_id, GCO_OSOLID);
  if (!s) return -1;
  int rc = 0, lo = -1, hi = -1, k = 0;
  // k runs on from shell to shell, because faceid is one flat list for the whole solid.
  for (int sh = 0; sh < s->nshells; ++sh)
    for (int i = 0; i < s->nfaces[sh]; ++i, ++k) {
      const gco::face* f = gco_record_of<gco::face>(block, s->faceid[k], GCO_FACE);
      if (!f) continue;
      const auto bounds = loop_bounds(f);
      for (int dom = 0; dom < f->ndom; ++dom)
        for (int u = bounds[dom].first; u <= bounds[dom].second; ++u) {
          if (f->edgeptr[u] <= 0) continue;
          int w = -1;
          if (next_edge_use(f, u, dom, bounds[dom].first, bounds[dom].second, &w) != 0) continue;
          if (raise_vertex_tol_for_curve_gap(block, f, u, w) != 0) rc = -1;
          const gco::edge* e = gco_record_of<gco::edge>(block, f->edgeptr[u], GCO_EDGE);
          if (!e) continue;
          for (int vid : e->vertid) {
            // Only the lowest and highest vertex ids are kept. Other kinds of record may lie
            // between them, which is why the loop below tests each slot.
            if (lo < 0 || vid < lo) lo = vid;
            if (vid > hi) hi = vid;
          }
        }
    }
  for (int id = std::max(lo, 0); id <= hi && id < block->count; ++id) {
    if (!gco_record_of<gco::vertex>(block, id, GCO_VERTEX) || !block->slots[id].attrs) continue;
    const double F = attr_or(block, id, PS_ATTR_VERTEX_TOL, nullptr, -1.0);
    const double E = attr_or(block, id, PS_ATTR_VERTEX_TOL_MULT, VERTEX_TOL_MULT_NAME, -1.0);
    // Multiplied only after the last face: a vertex is met in several uses, and each of them has
    // to compare its gap with the same unscaled tolerance.
    if (F > 0.0 && E > 0.0) set_attr(block, id, PS_ATTR_VERTEX_TOL, "VERTEX_TOL", F * E);
  }
  return rc;
}

// Tells whether the far end of a short edge lies on the curve of the long edge that meets it at
// vertex, in which case the short edge only doubles back along its neighbour. Returns 1 for yes, 0
// for no or undecided, and -1 when the edge is missing or does not have the vertex at a usable
// end. use indexes the face's whole use list, not the loop.
int short_edge_end_on_neighbour(gco_block* block, const gco::face* f, int loop, int pos, int use,
                                int vertex, double length) {
  (void)pos;
  const gco::edge* e = gco_record_of<gco::edge>(block, f->edgeptr[use], GCO_EDGE);
  if (!e) return -1;
  const auto bounds = loop_bounds(f);
  const int a = bounds[loop].first, z = bounds[loop].second;
  const int dir = f->direction[use];
  int nb = -1, other = -1;
  // The vertex is at the end of the use, so the neighbour is the next one, wrapping inside the
  // loop: in a loop of uses 4 to 7, use 7 is followed by 4. The other branch is the start of the
  // use and steps back in the same way.
  if ((e->vertid[1] == vertex && dir > 0) || (e->vertid[0] == vertex && dir < 0)) {
    nb = use == z ? a : use + 1;
    other = e->vertid[0] == vertex ? e->vertid[1] : e->vertid[0];
  } else if ((e->vertid[0] == vertex && dir > 0) || (e->vertid[1] == vertex && dir < 0)) {
    nb = use == a ? z : use - 1;
    other = e->vertid[0] == vertex ? e->vertid[1] : e->vertid[0];
  } else {
    return -1;
  }
  const gco::edge* n = gco_record_of<gco::edge>(block, f->edgeptr[nb], GCO_EDGE);
  if (!n) return 0;
  const gco::vertex* n0 = gco_record_of<gco::vertex>(block, n->vertid[0], GCO_VERTEX);
  const gco::vertex* n1 = gco_record_of<gco::vertex>(block, n->vertid[1], GCO_VERTEX);
  const gco::vertex* ov = gco_record_of<gco::vertex>(block, other, GCO_VERTEX);
  // The neighbour's ends must be at least 20 times the short length apart. A closed neighbour has
  // both ends at one vertex and a distance of 0, so it is refused here.
  if (!n0 || !n1 || !ov || dist3(n0->org, n1->org) < 20.0 * length) return 0;
  double foot[3], t = 0.0, d = 0.0;
  if (project_point_to_curve(block, n->curvid, ov->org, foot, &t, &d) != 0) return 0;
  return d < 0.01 * length ? 1 : 0;
}

namespace {

// Curve samples between the projections of the edge's vertices, as the collapse test takes
// them. [out] params and points.
int sample_edge_for_collapse(gco_block* b, int edge_id, std::vector<double>* ts,
                             std::vector<double>* pts, double* lo, double* hi) {
  const gco::edge* e = gco_record_of<gco::edge>(b, edge_id, GCO_EDGE);
  if (!e) return -1;
  double range[2] = {0.0, 1.0};
  if (get_edge_param_range(b, edge_id, range) != 0) return -1;
  // The range ends stand in for a vertex that is missing or cannot be projected. A curve running
  // against the vertex order gives q > s, which is why the bounds are sorted afterwards.
  double q = range[0], s = range[1];
  for (int k = 0; k < 2; ++k) {
    const gco::vertex* v = gco_record_of<gco::vertex>(b, e->vertid[k], GCO_VERTEX);
    double foot[3], t = 0.0, d = 0.0;
    if (v && project_point_to_curve(b, e->curvid, v->org, foot, &t, &d) == 0) (k == 0 ? q : s) = t;
  }
  *lo = std::min(q, s), *hi = std::max(q, s);
  std::vector<double> breaks;
  int per_span = 10;
  gco::pcurve* pc = gco_record_of<gco::pcurve>(b, e->curvid, GCO_PCURVE);
  if (pc && pc->knots) {
    int n = 0;
    double* vals = nullptr;
    // The knot values come back in an array that this function has to free.
    get_distinct_knots(pc->knots, pc->npoints + pc->degree - 1, pc->degree, &n, &vals);
    for (int i = 0; i < n; ++i)
      if (vals[i] > *lo - 1e-12 && vals[i] < *hi + 1e-12) breaks.push_back(vals[i]);
    delete[] vals;
    // A spline gets degree + 1 steps in each knot span, so its shape is seen between all knots;
    // other curves form one span of 10 steps.
    per_span = pc->degree + 1;
  }
  if (breaks.size() < 2 || breaks.front() > *lo) breaks.insert(breaks.begin(), *lo);
  if (breaks.back() < *hi) breaks.push_back(*hi);
  const size_t spans = breaks.size() - 1;
  for (size_t sp = 0; sp < spans; ++sp) {
    const double w = breaks[sp + 1] - breaks[sp], step = w / per_span;
    for (int j = 0; j <= per_span; ++j) {
      // The first point of a later span is the last point of the span before it.
      if (sp > 0 && j == 0) continue;
      double t = breaks[sp] + j * step;
      // End samples are moved inward so that they do not sit right on the vertices, and their
      // neighbours are drawn towards them. One span from 0 to 1 with 10 steps gives 0.0001,
      // 0.0334, 0.2, ... 0.8, 0.8666, 0.9999.
      if (sp == 0 && j == 0) t = breaks[0] + 1e-4 * w;
      else if (sp == 0 && j == 1) t = breaks[0] + 1e-4 * w + step / 3.0;
      if (sp == spans - 1 && j == per_span - 1) t = breaks[sp] + (j - 1) * step + 0.666 * step;
      if (sp == spans - 1 && j == per_span) t = breaks[sp + 1] - 1e-4 * w;
      ts->push_back(t);
    }
  }
  pts->resize(ts->size() * 3);
  return eval_gco_curve(b, e->curvid, static_cast<int>(ts->size()), ts->data(), 0, pts->data());
}

// Replaces the solid's face_id entry: takes it out of the face list and its shell's count.
void take_face_out_of_solid(gco_block* b, int solid_id, int face_id) {
  gco::bsolid* s = gco_record_of<gco::bsolid>(b, solid_id, GCO_BSOLID);
  if (!s) s = gco_record_of<gco::bsolid>(b, solid_id, GCO_OSOLID);
  if (!s) return;
  int k = 0;
  for (int sh = 0; sh < s->nshells; ++sh)
    for (int i = 0; i < s->nfaces[sh]; ++i, ++k)
      if (s->faceid[k] == face_id) {
        // The total is taken before the shell's count drops, since the shift has to cover the
        // faces of later shells as well. With shells of 3 and 2 faces and the face at position 1,
        // entries 2 to 4 move down by one and the counts become 2 and 2.
        int total = 0;
        for (int j = 0; j < s->nshells; ++j) total += s->nfaces[j];
        for (int j = k; j + 1 < total; ++j) s->faceid[j] = s->faceid[j + 1];
        --s->nfaces[sh];
        return;
      }
}

// Packs the edge list in place and keeps its order; each entry equal to edge_id goes, and a vertex
// without one is left as it was.
void drop_vertex_edge(gco_block* b, int vid, int edge_id) {
  gco::vertex* v = gco_record_of<gco::vertex>(b, vid, GCO_VERTEX);
  if (!v) return;
  int n = 0;
  for (int i = 0; i < v->ncurves; ++i)
    if (v->edgelist[i] != edge_id) v->edgelist[n++] = v->edgelist[i];
  v->ncurves = n;
}

}  // namespace

// Removes a face bounded by two edges that coincide within tolerance, leaving the second edge
// between the second edge's other face and the first edge's other face. All tests come before the
// first write at K->direction, so each early return leaves the block as it was. A caller cannot
// tell from the call whether the face went.
void collapse_two_edge_face(gco_block* block, int solid_id, int face_id, int level) {
  const double c = tolerant_model_factor_of(level);
  gco::face* A = gco_record_of<gco::face>(block, face_id, GCO_FACE);
  if (!A || A->ndom != 1 || A->nedges[0] != 2) return;
  const int e1 = A->edgeptr[0], e2 = A->edgeptr[1];
  const int d1 = A->direction[0], d2 = A->direction[1];
  gco::edge* E1 = gco_record_of<gco::edge>(block, e1, GCO_EDGE);
  gco::edge* E2 = gco_record_of<gco::edge>(block, e2, GCO_EDGE);
  if (!E1 || !E2) return;
  const double floor_tol = ps_length_scale * 1e-8;
  // The allowed distance is the sum of both scaled edge tolerances, or a scaled vertex tolerance
  // if that is larger. An edge with no tolerance yields -1 times the factor, which the floor
  // replaces.
  double G = std::max(c * attr_or(block, e1, PS_ATTR_EDGE_TOL, nullptr, -1.0), floor_tol) +
             std::max(c * attr_or(block, e2, PS_ATTR_EDGE_TOL, nullptr, -1.0), floor_tol);
  for (int vid : E2->vertid) G = std::max(G, c * attr_or(block, vid, PS_ATTR_VERTEX_TOL, nullptr, -1.0));
  // Both curves are sampled against each other, because a short curve may lie wholly along a
  // longer one that then leaves it.
  for (int k = 0; k < 2; ++k) {
    const int mine = k == 0 ? e1 : e2;
    const gco::edge* other = gco_record_of<gco::edge>(block, k == 0 ? e2 : e1, GCO_EDGE);
    std::vector<double> ts, pts;
    double lo = 0.0, hi = 0.0;
    if (sample_edge_for_collapse(block, mine, &ts, &pts, &lo, &hi) != 0) return;
    const curve_ref oc = curve_of(block, other->curvid);
    for (size_t i = 0; i < ts.size(); ++i) {
      if (ts[i] < lo || ts[i] > hi) continue;
      double foot[3], t = 0.0, d = 0.0;
      if (project_point_curve_data(oc.record, oc.type, &pts[3 * i], ps_length_scale * 1e-9, foot,
                                   &t, &d) != 0 ||
          d > G)
        return;
    }
  }
  // The face on the other side of the first edge takes over the second edge. With no such face
  // there is nothing to join, and the function returns.
  int kf = -1;
  for (int i = 0; i < E1->nface && i < 2; ++i)
    if (E1->faceid[i] != face_id) kf = E1->faceid[i];
  gco::face* K = gco_record_of<gco::face>(block, kf, GCO_FACE);
  if (!K) return;
  const int uses = face_edge_use_count(K);
  int at = -1;
  for (int i = 0; i < uses; ++i)
    if (K->edgeptr[i] == e1) at = i;
  if (at < 0) return;
  // Keeps the neighbour's loop running the same way round. If both uses in the removed face are
  // positive, the edges run opposite ways between their vertices, so a neighbour's use of +1
  // becomes -1; if their signs differ, the edges run alike and the sign stays.
  K->direction[at] = -(sign_of(d2) * sign_of(K->direction[at]) * sign_of(d1));
  K->edgeptr[at] = e2;
  for (int i = 0; i < 2; ++i)
    if (E2->faceid[i] == face_id) E2->faceid[i] = kf;
  const gco::face* Af = A;
  // The reversed range 0 to -1 goes to the gap routine when the edge has no parameter range of its
  // own.
  double range[2] = {0.0, -1.0};
  if (get_edge_param_range(block, e2, range) != 0) range[0] = 0.0, range[1] = -1.0;
  int type = 0, f1 = 0, f2 = 0;
  double iso1 = 0, iso2 = 0, fg = 0, g1 = -1, g2 = -1, box[8];
  if (edge_surface_gap(block, E2->curvid, Af->surfid, K->surfid, range, &type, &f1, &f2, &iso1,
                       &iso2, &fg, &g1, &g2, box) == 0) {
    // The edge now lies between two other surfaces, so its stored tolerance is measured again on
    // both with 10% to spare. Only entries already there are rewritten; an edge without a
    // tolerance gets none.
    const double tol = 1.1 * std::max(g1, g2);
    gco_slot* s = &block->slots[e2];
    if (s->attrs)
      for (int i = 0; i < s->attrs->count; ++i)
        if (s->attrs->items[i].code == PS_ATTR_EDGE_TOL && s->attrs->items[i].kind == 'd' &&
            s->attrs->items[i].count >= 1)
          s->attrs->items[i].values[0].d = tol;
  }
  // The neighbour's boundary has changed, so its edge data are rebuilt, and only if that works is
  // the surface range fitted to them.
  if (generate_face_edge_data_unit(block, kf) == 0) fit_face_surface_range(block, kf);
  for (int vid : {E2->vertid[0], E2->vertid[1]}) {
    drop_vertex_edge(block, vid, e1);
    const double vt = attr_or(block, vid, PS_ATTR_VERTEX_TOL, nullptr, -1.0);
    if (refit_vertex_edges(block, vid, vt > 0.0 ? 0.01 * vt : 1e-6) == 0 && vt > 0.0) {
      const double d = vertex_curve_distance(block, vid);
      // The measured distance replaces the old tolerance, which may therefore shrink as well as
      // grow.
      if (d >= 0.0) set_all_vertex_tols(block, vid, 1.1 * d);
    }
  }
  take_face_out_of_solid(block, solid_id, face_id);
}

// Walks the faces, merges the ends of edges judged too short to keep, and collapses faces that are
// down to two edges. Returns -1 when the solid cannot be read any longer, else 0, even if single
// edges could not be merged.
int remove_short_edges(gco_block* block, int solid_id, int level) {
  const double c = tolerant_model_factor_of(level);
  const double lo_tol = ps_length_scale * 5e-9, min_tol = ps_bridge_options.pstolmin * ps_length_scale;
  auto vtol = [&](int vid) {
    double t = c * std::max(attr_or(block, vid, PS_ATTR_VERTEX_TOL, nullptr, 0.0), 0.0);
    // A tolerance the kernel setters would use but that lies under pstolmin counts as pstolmin,
    // which is also the first value those setters try. At or below lo_tol it is left as it is.
    if (t > lo_tol && t < min_tol) t = min_tol;
    return t;
  };
  // Looked up afresh after each edit, as a merge or collapse may alter or remove the solid's
  // record.
  auto solid = [&]() {
    gco::bsolid* s = gco_record_of<gco::bsolid>(block, solid_id, GCO_BSOLID);
    return s ? s : gco_record_of<gco::bsolid>(block, solid_id, GCO_OSOLID);
  };
  auto edge_count = [](const gco::vertex* v) { return v ? v->ncurves : -1; };
  // The faces as they stand now: a collapse takes faces out of the solid's list, and a walk
  // by position would then pass over the face that moves up into the freed place.
  auto face_list = [&]() {
    std::vector<int> ids;
    const gco::bsolid* s = solid();
    if (!s || !s->nfaces || !s->faceid) return ids;
    int n = 0;
    for (int sh = 0; sh < s->nshells; ++sh) n += s->nfaces[sh];
    ids.assign(s->faceid, s->faceid + n);
    return ids;
  };
  // The order is fixed at the start, and in_solid tells which of these faces are still there. The
  // flags are rebuilt only after a collapse has been tried, since that is when the list can
  // change.
  const std::vector<int> order = face_list();
  std::vector<char> in_solid;
  bool changed = true;
  for (const int face_id : order) {
    if (!solid()) return -1;
    if (changed) {
      in_solid.assign(static_cast<size_t>(block->count), 0);
      for (int id : face_list())
        if (id >= 0 && id < block->count) in_solid[static_cast<size_t>(id)] = 1;
      changed = false;
    }
    if (face_id < 0 || face_id >= block->count || !in_solid[static_cast<size_t>(face_id)]) continue;
    gco::face* f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
    if (!f) continue;
    int loop = 0, loop_start = 0;
    for (int u = 0; f && u < face_edge_use_count(f); ++u) {
      while (loop < f->ndom && u >= loop_start + f->nedges[loop]) loop_start += f->nedges[loop++];
      const int eid = f->edgeptr[u];
      const gco_slot* es = gco_slot_at(block, eid);
      // An edge is taken only from a use whose sign agrees with the face's dirn; uses of the other
      // sign, empty uses and slots with a negative id are passed over.
      if (eid <= 0 || !same_sign(f->direction[u], f->dirn) || !es || es->id < 0) continue;
      gco::edge* e = gco_record_of<gco::edge>(block, eid, GCO_EDGE);
      if (!e) continue;
      const int v0 = e->vertid[0], v1 = e->vertid[1];
      const gco::vertex* p0 = gco_record_of<gco::vertex>(block, v0, GCO_VERTEX);
      const gco::vertex* p1 = gco_record_of<gco::vertex>(block, v1, GCO_VERTEX);
      if (!p0 || !p1) continue;
      const double L = dist3(p0->org, p1->org);
      const double B = vtol(v0), D = vtol(v1), F = B + D;
      // A candidate is shorter than the sum of its ends' tolerances or than 0.1 model units; the
      // tests below decide whether it goes.
      if (!(L < F || L < 0.1)) continue;
      double half = 0.5, M[3];
      if (eval_gco_curve(block, e->curvid, 1, &half, 1, M) != 0) continue;
      const double J = dist3(M, p0->org);
      bool del = false;
      // The ends' tolerances overlap and the middle of the curve stays close to them. With scaled
      // tolerances of 0.015 each, F is 0.03, so an edge of length 0.02 whose middle is 0.01 from
      // its start is deleted.
      if (F > L && J < L + 1e-10) {
        del = true;
      } else if (L < 0.1 && J < L) {
        int vtx = -1;
        if (edge_count(p0) == 2) vtx = v0;
        else if (edge_count(p1) == 2) vtx = v1;
        if (vtx >= 0 && short_edge_end_on_neighbour(block, f, loop, u - loop_start, u, vtx, L) == 1)
          del = true;
      } else if (J > L && F > L) {
        int closed = 1;
        double cr[2];
        gco_slot* cs = gco_slot_at(block, e->curvid);
        if (cs && check_curve_closed(cs, &closed, cr) == 0 && !closed) {
          double f0[3], f1[3], t0 = 0, t1 = 0, dd = 0;
          if (project_point_to_curve(block, e->curvid, p0->org, f0, &t0, &dd) == 0 &&
              project_point_to_curve(block, e->curvid, p1->org, f1, &t1, &dd) == 0) {
            double mean = 0.5 * (t0 + t1), pm[3];
            if (eval_gco_curve(block, e->curvid, 1, &mean, 0, pm) == 0 && dist3(pm, M) < F)
              del = true;
          }
        }
      }
      if (!del) continue;
      // A vertex with only two edges is the one to go, as fewest other edges are moved by it.
      // Otherwise the vertex with the smaller tolerance goes.
      int gone = -1;
      if (edge_count(p0) == 2) gone = v0;
      else if (edge_count(p1) == 2) gone = v1;
      else gone = B < D ? v0 : v1;
      const int kept = gone == v0 ? v1 : v0;
      // Face ids and the kept vertex are copied before the merge, because e, p0 and p1 may no
      // longer be valid after it.
      const int faces[2] = {e->faceid[0], e->nface > 1 ? e->faceid[1] : -1};
      if (merge_edge_vertices(block, eid, gone) != 0) {
        progress_error("Error in deletion of short edge %d\n", eid);
        continue;
      }
      if (!solid()) return -1;
      // The edges at the kept vertex are fitted to it within 1% of F, and its tolerance then comes
      // from the distance still left.
      if (refit_vertex_edges(block, kept, 0.01 * F) == 0) {
        const double d = vertex_curve_distance(block, kept);
        if (d >= 0.0) set_all_vertex_tols(block, kept, 1.1 * d);
      }
      for (int fid : faces) {
        const gco::face* ff = gco_record_of<gco::face>(block, fid, GCO_FACE);
        if (ff && ff->ndom == 1 && ff->nedges[0] == 2) {
          collapse_two_edge_face(block, solid_id, fid, level);
          changed = true;
        }
      }
      if (!solid()) return -1;
      // The walk goes on at the use that now follows.
      f = gco_record_of<gco::face>(block, face_id, GCO_FACE);
      loop = 0, loop_start = 0;
      --u;
      if (u < -1) u = -1;
    }
  }
  return solid() ? 0 : -1;
}

// Sets the edge's stored tolerance on the kernel edge *tag, trying other values when the kernel
// refuses. Returns 0 also when there is nothing to set, and -1 when each value was refused. *tag
// may change, so callers have to use it afterwards and not a copy.
int set_edge_tolerance_ps(gco_block* block, int edge_id, int* tag, int level) {
  const double b = tolerant_model_factor_of(level);
  const double value = attr_or(block, edge_id, PS_ATTR_EDGE_TOL, nullptr, -1.0);
  if (value < 0.0) return 0;
  const double c = value / ps_length_scale;
  if (c <= 5e-9) return 0;
  const double cb = c * b, pmin = ps_bridge_options.pstolmin;
  double t = std::max(cb, pmin);
  int list = 0;
  int err = try_setlen(*tag, t, &list);
  identify_and_log("TOL_MOD : Tolerance %g applied to PS EDGE tag %d id %d\n", t, *tag);
  // Each step goes a quarter of the way down from pstolmin to the scaled value. With cb = 1e-6 and
  // pstolmin = 1e-5 the tries are 1e-5, 7.75e-6, 6.06e-6, 4.80e-6 and 3.85e-6. When cb is the
  // larger one, t equals cb and the loop is not entered.
  for (int i = 0; err != 0 && i < 4 && t > 1.05 * cb; ++i) {
    t = 0.25 * cb + 0.75 * t;
    err = try_setlen(*tag, t, &list);
    identify_and_log("TOL_MOD : Tolerance %g applied to EDGE PS tag %d id %d\n", t, *tag);
  }
  if (err != 0) err = try_setlen(*tag, c, &list);
  // Needed only when pstolmin was the larger, as cb has otherwise been tried first.
  if (err != 0 && pmin > cb) err = try_setlen(*tag, cb, &list);
  // The last tries rise from c in steps of 5% and stay below 1.2 * b * c, which is 1.8 * c for a
  // factor of 1.5.
  const int limit = static_cast<int>((b * 1.2 - 1.0) * 20.0);
  for (int k = 1; err != 0 && k < limit; ++k) err = try_setlen(*tag, (1.0 + 0.05 * k) * c, &list);
  int rc = err != 0 ? -1 : 0;
  int first = 0;
  // When the kernel hands back a list, its first entity takes the place of the tag passed in.
  if (list != 0 && first_list_tag(list, &first) == 0) *tag = first;
  return rc;
}

// Same return values and tag handling as for edges, but the stored tolerance is used without a
// level factor, and the kernel's present value is never lowered.
int set_vertex_tolerance_ps(gco_block* block, int vertex_id, int* tag) {
  const double value = attr_or(block, vertex_id, PS_ATTR_VERTEX_TOL, nullptr, -1.0);
  if (value < 0.0) return 0;
  const double a = value / ps_length_scale;
  if (a <= 5e-9) return 0;
  const double pmin = ps_bridge_options.pstolmin;
  double t = std::max(a, pmin);
  const double low = std::min(a, pmin);
  double current = 0.0;
  int ifail = 0;
  OUTLEN(tag, &current, &ifail);
  if (ifail != 0) current = 0.0;
  // A vertex that already has this precision or more is left alone. An unreadable precision counts
  // as 0, so the new one is then set.
  if (!(t > current)) return 0;
  int list = 0;
  int err = try_setlen(*tag, t, &list);
  identify_and_log("TOL_MOD : Tolerance %g applied to PS VERTEX tag %d id %d\n", t, *tag);
  for (int i = 0; err != 0 && i < 4; ++i) {
    if (t <= 1.05 * low || t <= current) break;
    // Moves a quarter of the way towards the smaller of the stored value and pstolmin, and stops
    // once it would no longer exceed the present precision. With a = 2e-6 and pstolmin = 1e-5 the
    // tries are 1e-5, 8e-6, 6.5e-6, 5.375e-6 and 4.53e-6.
    t = 0.25 * low + 0.75 * t;
    if (t > current) {
      err = try_setlen(*tag, t, &list);
      identify_and_log("TOL_MOD : Tolerance %g applied to PS VERTEX tag %d id %d\n", t, *tag);
    }
  }
  const int rc = err != 0 ? -1 : 0;
  int first = 0;
  if (list != 0 && first_list_tag(list, &first) == 0) *tag = first;
  return rc;
}

namespace {

// The tolerance a retry gives an entity at fault: pstolmin when it is below that, else its
// current one times the factor.
void raise_fault_tolerance(int entity, double x) {
  double cur = 0.0;
  int ifail = 0;
  OUTLEN(&entity, &cur, &ifail);
  const double pmin = ps_bridge_options.pstolmin;
  // In kernel units throughout. With pstolmin at 1e-5, a present 4e-6 becomes 1e-5, and 2e-5 with
  // a factor of 3 becomes 6e-5. A precision that could not be read stays 0 and so gives pstolmin.
  const double t = cur < pmin ? pmin : cur * x;
  int list = 0;
  SETLEN(&entity, &t, &list, &ifail);
  identify_and_log("TOL_MOD : Tolerance %g applied to PS tag %d id %d\n", t, entity);
}

}  // namespace

// Takes the fault states and entities of a kernel check and prepares another try. If the session
// can be rolled back, the tolerances are set anew on all listed edges and vertices with the level
// from factor; if not, only the entities at fault are raised. Returns 0 when the caller may check
// again, -1 when the faults cannot be cured by tolerances. tags holds the edges from first_edge
// and the vertices from first_vertex, in the order of their ids.
int retry_tolerant_model_ps(int state_list, int entity_list, int fault_count, double factor,
                            gco_block* block, int edge_count, int vertex_count, int first_edge,
                            int first_vertex, const std::vector<int>& edge_ids,
                            const std::vector<int>& vertex_ids, std::vector<int>* tags) {
  if (fault_count < 1) return 0;
  std::vector<int> states(fault_count), entities(fault_count);
  const int one = 1;
  int ifail = 0;
  GTINLI(&state_list, &one, &fault_count, states.data(), &ifail);
  if (ifail != 0) return -1;
  GTTGLI(&entity_list, &one, &fault_count, entities.data(), &ifail);
  if (ifail != 0) return -1;
  // One fault of another kind is enough to refuse, before anything in the session is touched.
  for (int s : states)
    if (s != PSK_CHECK_VERTEX_NOT_ON_CURVE && s != PSK_CHECK_VERTEX_NOT_ON_SURFACE &&
        s != PSK_CHECK_EDGE_NOT_ON_SURFACE)
      return -1;
  ROLBLM(&ifail);
  if (ifail == 0) {
    // The level is the whole part of factor: 2.7 gives level 2 and factor 2, while 1.5 gives level
    // 1 and so 1.5 again.
    const int level = static_cast<int>(std::floor(factor));
    // Edges come first, so that the vertex step, which compares with the kernel's present
    // precision, sees any value the edges have left there. Entries beyond the end of tags are
    // skipped.
    for (int k = 0; k < edge_count && first_edge + k < static_cast<int>(tags->size()); ++k)
      set_edge_tolerance_ps(block, edge_ids[k], &(*tags)[first_edge + k], level);
    for (int k = 0; k < vertex_count && first_vertex + k < static_cast<int>(tags->size()); ++k)
      set_vertex_tolerance_ps(block, vertex_ids[k], &(*tags)[first_vertex + k]);
    return 0;
  }
  report_ps_error("Error %d in roll back for tolerant model processing\n", ifail);
  for (int i = 0; i < fault_count; ++i) {
    // For a vertex off its curve the vertices connected to the reported entity are raised; for the
    // other two faults it is the entity itself.
    if (states[i] != PSK_CHECK_VERTEX_NOT_ON_CURVE) {
      raise_fault_tolerance(entities[i], factor);
      continue;
    }
    const int cls = PSK_CLASS_VERTEX;
    int list = 0, count = 0;
    IDCOEN(&entities[i], &cls, &list, &count, &ifail);
    if (ifail != 0) {
      progress_error("Edge trace error for vertices\n");
      continue;
    }
    // With no vertices the list read is skipped, ifail is still 0 and the loop below does nothing.
    std::vector<int> verts(std::max(count, 0));
    if (count > 0) GTTGLI(&list, &one, &count, verts.data(), &ifail);
    if (ifail != 0) {
      progress_error("Vertex trace error for vertex list\n");
      continue;
    }
    for (int v : verts) {
      int point = 0;
      double xyz[3];
      IDPOFV(&v, &point, &ifail);
      if (ifail != 0) {
        progress_error("Point trace error for vertex\n");
        continue;
      }
      OUTPOI(&point, xyz, &ifail);
      if (ifail != 0) {
        progress_error("Point coords read error for vertex\n");
        continue;
      }
      // Kernel coordinates are multiplied back by ps_length_scale so that the log shows model
      // units.
      progress_info("Vertex coords %.8f %.8f %.8f\n", xyz[0] * ps_length_scale,
                    xyz[1] * ps_length_scale, xyz[2] * ps_length_scale);
      raise_fault_tolerance(v, factor);
    }
  }
  return 0;
}
