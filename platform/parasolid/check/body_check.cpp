// The body check (CHCKEN) and mending by tolerances (MENDEN), tier 1: geometry tags,
// degenerate geometry, vertices on their curves and surfaces, edges on their surfaces,
// vertices that touch, missing vertices at surface singularities, loops and fin senses.
// Distances count as faults beyond the entity's tolerance (at least the session precision).

#include <algorithm>
#include <cmath>
#include <new>

#include "platform/parasolid/check/check.h"
#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/occt/occt.h"
#include "platform/parasolid/pk.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

// The loops run i from 1 to 9, which leaves out both ends: those belong to the vertex tests, and a
// vertex may lie off the curve within its own tolerance.
constexpr int SAMPLES = 10;           // interior samples of an edge at i / SAMPLES
constexpr double CLOSED_GAP = 1e-9;   // metres: a curve whose ends meet this close is closed
constexpr double SINGULAR_GAP = 1e-9; // metres: a box side this small is a singular point

double dist3(const double a[3], const double b[3]) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// False for a dead tag, for another class and for an entity of the right class that carries no
// geometry data, so callers can go on to evaluate once this holds.
bool geom_is(int tag, int cls) {
  const psk_entity* e = psk_get(tag);
  return e && e->cls == cls && e->g;
}

// Point of a vertex, or false when it has none (or a bad one).
bool vertex_point(int v, double p[3]) {
  const psk_entity* e = psk_get(v);
  if (!e || !e->geom || !geom_is(e->geom, PSK_CLASS_POINT)) return false;
  return psk_point_coords(e->geom, p) == 0;
}

// The part of an edge's curve between its vertices, as a parameter range; closed curves
// may run past their interval's end (wrap with `period`).
struct edge_span {
  int curve = 0;
  // a and b bound the curve's whole interval, t0 and t1 the edge's part of it. On a closed curve
  // the period is b - a, and t1 may lie up to one period past t0.
  double t0 = 0.0, t1 = 0.0, a = 0.0, b = 0.0;
  bool closed = false;
};

double wrap(const edge_span& s, double t) {
  // One subtraction is enough because a span is at most one period long. On the interval 0 to 10,
  // a parameter of 12 becomes 2; 10 itself stays as it is.
  if (s.closed && t > s.b) t -= s.b - s.a;
  return t;
}

// 0, or a code when the curve cannot be evaluated.
int span_of(int edge, edge_span* s) {
  // Callers must already know that the edge is live and that its geometry is a curve; neither is
  // tested here.
  const psk_entity* e = psk_get(edge);
  s->curve = e->geom;
  int err = psk_curve_interval(s->curve, &s->a, &s->b);
  if (err) return err;
  double pa[3], pb[3];
  if ((err = psk_curve_eval(s->curve, s->a, pa, nullptr)) != 0) return err;
  if ((err = psk_curve_eval(s->curve, s->b, pb, nullptr)) != 0) return err;
  // Closed is decided by the two ends of the interval meeting in space, so it concerns the curve
  // and not the edge: an edge covering part of a circle still has closed set.
  s->closed = dist3(pa, pb) < CLOSED_GAP;
  s->t0 = s->a;
  s->t1 = s->b;
  double p0[3], p1[3], foot[3], d = 0.0;
  // Without a start vertex that has a point, the span stays the curve's whole interval, as set
  // just above.
  if (!e->link[0] || !vertex_point(e->link[0], p0)) return 0;
  if ((err = psk_curve_project(s->curve, p0, &s->t0, foot, &d)) != 0) return err;
  if (e->link[1] == e->link[0]) {
    // With one vertex at both ends the edge is a full turn that starts there: on 0 to 10 with the
    // vertex at 3 the span is 3 to 13. On an open curve the whole interval is taken instead.
    s->t1 = s->closed ? s->t0 + (s->b - s->a) : s->b;
    if (!s->closed) s->t0 = s->a;
    return 0;
  }
  if (!vertex_point(e->link[1], p1)) {
    s->t1 = s->b;
    return 0;
  }
  if ((err = psk_curve_project(s->curve, p1, &s->t1, foot, &d)) != 0) return err;
  // The edge crosses the point where the curve closes: on 0 to 10, vertices at 8 and 2 give the
  // span 8 to 12, and wrap brings samples past 10 back to the start.
  if (s->closed && s->t1 <= s->t0) s->t1 += s->b - s->a;
  // On an open curve the vertices may project in the opposite order. Sorting them gives callers t0
  // <= t1, at the price that the span no longer tells which way the edge runs.
  if (s->t1 < s->t0) std::swap(s->t0, s->t1);
  return 0;
}

// Appends to the caller's fault list and does not clear it. vertex, edge and face expect tags of
// live entities, which psk_check_entity makes sure of before it calls them.
struct checker {
  std::vector<psk_check_fault>* out;

  void add(int state, int entity, const double* where) {
    psk_check_fault f;
    f.state = state;
    f.entity = entity;
    if (where) std::copy(where, where + 3, f.where);
    out->push_back(f);
  }

  // Each cure pairs an entity with the distance its tolerance would have to cover. MENDEN acts on
  // these pairs, so a fault added without them is one it cannot mend.
  void add_cured(int state, int entity, const double* where,
                 std::vector<std::pair<int, double>> cures) {
    add(state, entity, where);
    out->back().cures = std::move(cures);
  }

  void vertex(int v) {
    const psk_entity* e = psk_get(v);
    if (e->geom && !geom_is(e->geom, PSK_CLASS_POINT)) add(PSK_CHECK_INVALID_GEOM, v, nullptr);
  }

  void edge(int tag) {
    const psk_entity* e = psk_get(tag);
    // An edge without a curve is not a fault in itself; there is just nothing to measure.
    if (!e->geom) return;
    if (!geom_is(e->geom, PSK_CLASS_CURVE)) {
      add(PSK_CHECK_INVALID_GEOM, tag, nullptr);
      return;
    }
    edge_span s;
    if (span_of(tag, &s)) {
      add(PSK_CHECK_DEGENERATE, tag, nullptr);
      return;
    }
    for (int i = 1; i < SAMPLES; ++i) {
      // Spans are sampled evenly in parameter, not in length. For the span 8 to 12 on a curve from
      // 0 to 10, i = 1 gives 8.4, and i = 6 gives 10.4, which wraps to 0.4.
      double t = wrap(s, s.t0 + (s.t1 - s.t0) * i / SAMPLES), p[3], d1[3];
      if (psk_curve_eval(s.curve, t, p, d1) ||
          std::sqrt(d1[0] * d1[0] + d1[1] * d1[1] + d1[2] * d1[2]) < 1e-12) {
        add(PSK_CHECK_DEGENERATE, tag, p);
        return;
      }
    }
    double ends[2][3];
    bool have[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
      int v = e->link[k];
      // An edge that starts and ends at one vertex has it measured once. It also keeps have[1]
      // false, so the test below does not report the vertex as touching itself.
      if (!v || (k == 1 && v == e->link[0])) continue;
      if (!vertex_point(v, ends[k])) continue;
      have[k] = true;
      double t = 0.0, foot[3], d = 0.0;
      if (psk_curve_project(s.curve, ends[k], &t, foot, &d)) {
        add(PSK_CHECK_DEGENERATE, tag, ends[k]);
        continue;
      }
      // The looser of the two tolerances decides, but the cure names just the vertex. With 1e-5 on
      // the vertex and 1e-8 on the edge, a gap of 5e-6 passes.
      double tol = std::max(psk_tolerance_of(v), psk_tolerance_of(tag));
      if (d > tol) add_cured(PSK_CHECK_VERTEX_NOT_ON_CURVE, tag, ends[k], {{v, d}});
    }
    if (have[0] && have[1]) {
      double gap = dist3(ends[0], ends[1]);
      // The vertices touch when their tolerance spheres meet: 2e-5 and 1e-5 touch at a gap of
      // 2.5e-5. Raising vertex tolerances can bring this about, and no cure is offered for it.
      if (gap <= psk_tolerance_of(e->link[0]) + psk_tolerance_of(e->link[1])) {
        double mid[3] = {(ends[0][0] + ends[1][0]) / 2, (ends[0][1] + ends[1][1]) / 2,
                         (ends[0][2] + ends[1][2]) / 2};
        add(PSK_CHECK_VERTICES_TOUCH, tag, mid);
      }
    }
  }

  // Edges and vertices of a face in loop order, each once.
  static void face_parts(const psk_entity& f, std::vector<int>* edges, std::vector<int>* verts) {
    auto put = [](std::vector<int>* v, int t) {
      // Drops 0, which stands for no entity, and keeps the order of first appearance, so the
      // position reported for a face does not change from run to run.
      if (t && std::find(v->begin(), v->end(), t) == v->end()) v->push_back(t);
    };
    for (int l : f.kids) {
      const psk_entity* le = psk_get(l);
      if (!le) continue;
      // A loop can name a vertex directly, and it is gathered even if the loop has no fins.
      put(verts, le->link[0]);
      for (int fin : le->kids) {
        const psk_entity* fe = psk_get(fin);
        if (!fe) continue;
        put(edges, fe->link[0]);
        int a = 0, b = 0;
        psk_fin_ends(fin, &a, &b);
        put(verts, a);
        put(verts, b);
      }
    }
  }

  void face(int tag) {
    const psk_entity* f = psk_get(tag);
    // Unusable geometry ends the check of this face, loops included. A face with no surface at all
    // is not a fault and still has its loops checked.
    if (f->geom && !geom_is(f->geom, PSK_CLASS_SURFACE)) {
      add(PSK_CHECK_INVALID_GEOM, tag, nullptr);
      return;
    }
    std::vector<int> edges, verts;
    face_parts(*f, &edges, &verts);
    if (f->geom) face_geometry(tag, f->geom, edges, verts);
    loops(tag, *f);
  }

  // All vertices off the surface go into one fault and all such edges into another. Each is placed
  // at its first offender and carries one cure per offender. A failed projection ends the geometry
  // tests of this face, but face still goes on to its loops.
  void face_geometry(int tag, int surf, const std::vector<int>& edges,
                     const std::vector<int>& verts) {
    // Vertices on the surface.
    std::vector<std::pair<int, double>> cures;
    double first[3] = {0, 0, 0};
    for (int v : verts) {
      double p[3], uv[2], foot[3], d = 0.0;
      if (!vertex_point(v, p)) continue;
      if (psk_surface_project(surf, p, uv, foot, &d)) {
        add(PSK_CHECK_DEGENERATE, tag, p);
        return;
      }
      // The vertex's own tolerance decides here, unlike the test against a curve, where the edge's
      // tolerance can also allow the gap.
      if (d > psk_tolerance_of(v)) {
        if (cures.empty()) std::copy(p, p + 3, first);
        cures.push_back({v, d});
      }
    }
    if (!cures.empty()) add_cured(PSK_CHECK_VERTEX_NOT_ON_SURFACE, tag, first, cures);
    // Edges on the surface, sampled between their vertices.
    cures.clear();
    for (int e : edges) {
      const psk_entity* ee = psk_get(e);
      if (!ee || !geom_is(ee->geom, PSK_CLASS_CURVE)) continue;
      edge_span s;
      if (span_of(e, &s)) continue;  // the edge's own check reports it
      // The largest gap is kept, not the first one over tolerance, because the cure must cover the
      // whole edge: sample gaps of 1e-5 and 4e-5 have to yield 4e-5.
      double worst = 0.0, worst_p[3] = {0, 0, 0};
      for (int i = 1; i < SAMPLES; ++i) {
        double p[3], uv[2], foot[3], d = 0.0;
        if (psk_curve_eval(s.curve, wrap(s, s.t0 + (s.t1 - s.t0) * i / SAMPLES), p, nullptr))
          continue;
        // The evaluation at the foot is made for its return code alone, hence the null outputs: a
        // point that projects where the surface cannot be evaluated counts as degenerate.
        if (psk_surface_project(surf, p, uv, foot, &d) ||
            psk_surface_eval(surf, uv[0], uv[1], nullptr, nullptr, nullptr, nullptr)) {
          add(PSK_CHECK_DEGENERATE, tag, p);
          return;
        }
        if (d > worst) {
          worst = d;
          std::copy(p, p + 3, worst_p);
        }
      }
      if (worst > psk_tolerance_of(e)) {
        if (cures.empty()) std::copy(worst_p, worst_p + 3, first);
        cures.push_back({e, worst});
      }
    }
    if (!cures.empty()) add_cured(PSK_CHECK_EDGE_NOT_ON_SURFACE, tag, first, cures);
    singularities(tag, surf, edges, verts);
  }

  // A side of the surface's box that collapses to a point is a singularity; an edge of the
  // face that runs through it must have a vertex there.
  void singularities(int tag, int surf, const std::vector<int>& edges,
                     const std::vector<int>& verts) {
    double box[4];
    // A surface that gives no box has no sides to test, so it is passed over without a fault.
    if (psk_surface_box(surf, box)) return;
    for (int side = 0; side < 4; ++side) {
      double pts[5][3];
      bool ok = true;
      for (int i = 0; i < 5 && ok; ++i) {
        double s = i / 4.0;
        // Sides 0 and 1 hold u at box[0] and box[1] while v runs; sides 2 and 3 hold v at box[2]
        // and box[3] while u runs. On a sphere, a side at a pole collapses in this way.
        double u = side < 2 ? box[side] : box[0] + (box[1] - box[0]) * s;
        double v = side < 2 ? box[2] + (box[3] - box[2]) * s : box[side];
        ok = psk_surface_eval(surf, u, v, pts[i], nullptr, nullptr, nullptr) == 0;
      }
      if (!ok) continue;
      bool point = true;
      // The points between the ends matter: a side that is merely a closed curve has its first and
      // last points together but not those at a quarter, a half and three quarters.
      for (int i = 1; i < 5; ++i) point = point && dist3(pts[0], pts[i]) < SINGULAR_GAP;
      if (!point) continue;
      const double* sing = pts[0];
      bool has_vertex = false;
      for (int v : verts) {
        double p[3];
        if (vertex_point(v, p) && dist3(p, sing) <= psk_tolerance_of(v)) has_vertex = true;
      }
      if (has_vertex) continue;
      for (int e : edges) {
        const psk_entity* ee = psk_get(e);
        edge_span s;
        if (!ee || !geom_is(ee->geom, PSK_CLASS_CURVE) || span_of(e, &s)) continue;
        double t = 0.0, foot[3], d = 0.0;
        if (psk_curve_project(s.curve, sing, &t, foot, &d)) continue;
        // The foot is brought into the span's range before the comparison: for the span 8 to 12
        // with period 10, a foot at 1 becomes 11 and so lies inside.
        if (s.closed && t < s.t0) t += s.b - s.a;
        // The strict comparisons ask that the edge runs through the point and does not just end
        // there. The first such edge ends the search, so a face gets at most one fault of this
        // kind.
        if (d <= psk_tolerance_of(e) && t > s.t0 && t < s.t1) {
          add(PSK_CHECK_NO_VERTEX_AT_SINGULARITY, tag, sing);
          return;
        }
      }
    }
  }

  // Each loop chains with its fins' senses; an edge's two fins run opposite ways.
  void loops(int tag, const psk_entity& f) {
    for (int l : f.kids) {
      const psk_entity* le = psk_get(l);
      if (!le) continue;
      const std::vector<int>& fins = le->kids;
      for (size_t i = 0; i < fins.size(); ++i) {
        int s0 = 0, e0 = 0, s1 = 0, e1 = 0;
        psk_fin_ends(fins[i], &s0, &e0);
        // The remainder pairs the last fin with the first, so the loop has to close: with three
        // fins the pairs are 0-1, 1-2 and 2-0. A single fin must end where it starts, and an empty
        // loop is not entered.
        psk_fin_ends(fins[(i + 1) % fins.size()], &s1, &e1);
        if (e0 != s1) {
          double p[3] = {0, 0, 0};
          vertex_point(e0, p);
          add(PSK_CHECK_BAD_LOOPS, tag, p);
          return;
        }
      }
      for (int fin : fins) {
        const psk_entity* fe = psk_get(fin);
        const psk_entity* edge = fe ? psk_get(fe->link[0]) : nullptr;
        if (!edge) continue;
        // Each fin is compared with the others on its edge, so a bad pair is met from both sides.
        // For fins 40 and 52 with equal senses, the visit to 40 skips 52 and the visit to 52
        // reports it, which gives one fault.
        for (int other : edge->kids) {
          const psk_entity* oe = psk_get(other);
          if (other == fin || !oe || oe->sense != fe->sense) continue;
          // Reported on the face of the later fin of the pair.
          if (other > fin) continue;
          double p[3] = {0, 0, 0};
          int a = 0, b = 0;
          psk_fin_ends(fin, &a, &b);
          vertex_point(a, p);
          add(PSK_CHECK_BAD_LOOPS, tag, p);
          return;
        }
      }
    }
  }
};

int make_list(int type) {
  int t = psk_new(PSK_CLASS_LIST);
  psk_modify(t)->type = type;
  return t;
}

}  // namespace

// The return value tells whether the check could run; what it found is in *faults, which is
// emptied first. A body is expanded to its members, while a face, edge or vertex is checked alone,
// so checking a face does not run the separate checks of its edges.
int psk_check_entity(int entity, std::vector<psk_check_fault>* faults) {
  faults->clear();
  const psk_entity* e = psk_get(entity);
  if (!e) return PSK_ERR_BAD_TAG;
  std::vector<int> tags;
  switch (e->cls) {
    case PSK_CLASS_BODY: tags = psk_body_members(entity); break;
    case PSK_CLASS_FACE: case PSK_CLASS_EDGE: case PSK_CLASS_VERTEX: tags = {entity}; break;
    default: return PSK_ERR_WRONG_CLASS;
  }
  checker ck{faults};
  for (int t : tags) {
    const psk_entity* x = psk_get(t);
    if (!x) continue;
    switch (x->cls) {
      case PSK_CLASS_VERTEX: ck.vertex(t); break;
      case PSK_CLASS_EDGE: ck.edge(t); break;
      case PSK_CLASS_FACE: ck.face(t); break;
      default: break;
    }
  }
  return 0;
}

void CHCKEN(const int* entity, const int* nopts, const int* opts, int* count, int* states,
            int* entities, int* positions, int* ifail) {
  psk_call_ctx c = psk_enter("CHCKEN", "entity %d options %d", *entity, *nopts);
  *count = 0;
  *states = 0;
  *entities = 0;
  *positions = 0;
  (void)opts;
  std::vector<psk_check_fault> faults;
  int err = 0;
  if (c.fired) {
    // An armed state is one fault of that state on the entity checked.
    if (c.fault_error || !c.fault_state) {
      *ifail = psk_leave(c, c.fault_error, c.fault_state);
      return;
    }
    psk_check_fault f;
    f.state = c.fault_state;
    f.entity = *entity;
    faults.push_back(f);
  } else if (*nopts != 0) {
    err = PSK_ERR_BAD_TOKEN;
  } else {
    err = psk_check_entity(*entity, &faults);
    // Tier 2 looks at what tier 1 passed.
    if (!err && faults.empty()) err = psk_occt_check(*entity, &faults);
  }
  // With nothing to report no lists are made, and the count and the three tags keep the zeros set
  // at the start.
  if (err || faults.empty()) {
    *ifail = psk_leave(c, err);
    return;
  }
  // The three lists run in parallel: entry i of each describes fault i. A position is a list of
  // three reals whose tag goes into pl, so two faults make five lists in all.
  int sl = make_list(PSK_LIST_INT), el = make_list(PSK_LIST_TAG), pl = make_list(PSK_LIST_TAG);
  for (const psk_check_fault& f : faults) {
    int where = make_list(PSK_LIST_REAL);
    psk_modify(where)->reals.assign(f.where, f.where + 3);
    psk_modify(sl)->ints.push_back(f.state);
    psk_modify(el)->ints.push_back(f.entity);
    psk_modify(pl)->ints.push_back(where);
  }
  *count = static_cast<int>(faults.size());
  *states = sl;
  *entities = el;
  *positions = pl;
  *ifail = psk_leave(c, 0, faults.front().state);
}

namespace {

// The values each setting of PK_BODY_check takes, in the record's order (0 ends a row).
constexpr int kCheckSettings[PSK_BODY_CHECK_SETTINGS][2] = {
    {PSK_BODY_CHECK_FIRST_NORMAL, PSK_BODY_CHECK_FIRST_FULL},
    {18291, 0}, {25942, 0}, {18303, 0}, {18311, 0}, {18321, 0}, {18331, 0}, {18341, 0},
    {18351, 0}, {18361, 0}, {23651, 0}, {23661, 0},
    {PSK_BODY_CHECK_THIRTEENTH_NORMAL, PSK_BODY_CHECK_THIRTEENTH_FULL},
    {25230, 0}};

// Every setting must hold a value from its own row, so settings[1] must be 18291. The 0 that fills
// a short row is refused explicitly, or an unset field would match it.
bool check_options_ok(const PK_BODY_check_options& o) {
  if (o.version != PSK_BODY_CHECK_VERSION || o.max_faults < 1) return false;
  for (int i = 0; i < PSK_BODY_CHECK_SETTINGS; ++i) {
    const int v = o.settings[i];
    if (v == 0 || (v != kCheckSettings[i][0] && v != kCheckSettings[i][1])) return false;
  }
  return true;
}

}  // namespace

int PK_BODY_check(int body, const PK_BODY_check_options* options, int* n_faults,
                  PK_check_fault_t** faults) {
  // Null options mean the record's default values. They are copied before psk_enter because the
  // trace prints some of them.
  const PK_BODY_check_options o = options ? *options : PK_BODY_check_options{};
  psk_call_ctx c = psk_enter("PK_BODY_check", "body %d version %d max %d settings %d %d", body,
                             o.version, o.max_faults, o.settings[0], o.settings[12]);
  if (n_faults) *n_faults = 0;
  if (faults) *faults = nullptr;
  std::vector<psk_check_fault> found;
  if (c.fired) {
    if (c.fault_error || !c.fault_state) return psk_leave(c, c.fault_error, c.fault_state);
    psk_check_fault f;
    f.state = c.fault_state;
    f.entity = body;
    found.push_back(f);
  } else {
    if (!n_faults || !faults || !check_options_ok(o)) return psk_leave(c, PSK_ERR_BAD_TOKEN);
    int err = 0;
    // Only a body is accepted here, although psk_check_entity would also take a face, an edge or a
    // vertex.
    if (!psk_get_class(body, PSK_CLASS_BODY, &err)) return psk_leave(c, err);
    err = psk_check_entity(body, &found);
    if (!err && found.empty()) err = psk_occt_check(body, &found);
    if (err) return psk_leave(c, err);
  }
  // An armed state comes past the argument test above, so the output pointers are tested again
  // before they are written.
  if (!n_faults || !faults) return psk_leave(c, PSK_ERR_BAD_TOKEN);
  // Two faces come from the check as a list of both: they are answered as the fault's two
  // entities and the list goes.
  std::vector<PK_check_fault_t> out;
  for (const psk_check_fault& f : found) {
    PK_check_fault_t r;
    r.state = f.state;
    r.entity_1 = f.entity;
    const psk_entity* e = psk_get(f.entity);
    if (e && e->cls == PSK_CLASS_LIST) {
      r.entity_1 = e->ints.size() > 0 ? e->ints[0] : 0;
      r.entity_2 = e->ints.size() > 1 ? e->ints[1] : 0;
      // The list is deleted after its two tags are read and before the limit is applied, so a
      // fault dropped by max_faults does not leave its list behind. For the same reason the loop
      // does not stop at the limit.
      psk_delete_entity(f.entity);
    }
    std::copy(f.where, f.where + 3, r.point);
    // An armed fault is kept whatever the limit says, since its options were not validated and
    // max_faults may be below 1.
    if (static_cast<int>(out.size()) < o.max_faults || c.fired) out.push_back(r);
  }
  if (!out.empty()) {
    void* room = psk_pk_alloc(out.size(), sizeof(PK_check_fault_t), "PK_BODY_check faults");
    if (!room) return psk_leave(c, PSK_ERR_OUT_OF_MEMORY);
    auto* items = static_cast<PK_check_fault_t*>(room);
    // psk_pk_alloc returns raw memory, so each record is constructed in place.
    for (size_t i = 0; i < out.size(); ++i) new (&items[i]) PK_check_fault_t(out[i]);
    *faults = items;
    *n_faults = static_cast<int>(out.size());
  }
  return psk_leave(c, 0, out.empty() ? 0 : out.front().state);
}

// Mends by raising tolerances alone; no geometry or topology is moved. Faults are found, their
// cures applied, and a second check decides the return code.
void MENDEN(const int* body, const int* nopts, const int* opts, int* retcode, int* ifail) {
  psk_call_ctx c = psk_enter("MENDEN", "body %d options %d", *body, *nopts);
  *retcode = 0;
  (void)opts;
  if (c.fired) {
    if (!c.fault_error) *retcode = c.fault_state;
    *ifail = psk_leave(c, c.fault_error, c.fault_state);
    return;
  }
  int err = 0;
  // A negative count is refused, but the options themselves are not read, so any other count has
  // the same effect.
  if (*nopts < 0) err = PSK_ERR_BAD_TOKEN;
  else psk_get_class(*body, PSK_CLASS_BODY, &err);
  std::vector<psk_check_fault> faults;
  if (!err) err = psk_check_entity(*body, &faults);
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Each distance fault is covered by raising the tolerance it names a little past the gap.
  for (const psk_check_fault& f : faults) {
    for (const auto& [tag, need] : f.cures) {
      // The 1 per cent margin keeps the same gap from failing again through rounding: a gap of
      // 2e-5 gives a tolerance of 2.02e-5. The result is at least the session precision.
      double t = std::max(need * 1.01, PSK_SESSION_PRECISION);
      // Tolerances go up and not down, so when several faults name one entity the largest need
      // wins in any order: 2e-5 and 5e-5 both lead to 5.05e-5.
      if (psk_tolerance_of(tag) < t) psk_modify(tag)->tolerance = t;
    }
  }
  // This refills the list, so what is left are faults without a cure, such as bad loops, and any
  // that the larger tolerances brought about.
  psk_check_entity(*body, &faults);
  *retcode = faults.empty() ? PSK_MEND_DONE : PSK_MEND_FAULTS_REMAIN;
  *ifail = psk_leave(c, 0, *retcode);
}
