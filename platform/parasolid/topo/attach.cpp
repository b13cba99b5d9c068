// Geometry on topology (ATTGEO with its checks, DETGEO) and face removal (PIERCE).

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

constexpr double kSessionPrecision = 1e-8;  // metres
constexpr int kSamples = 9;

double dot3(const double a[3], const double b[3]) {
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
double norm3(const double a[3]) { return std::sqrt(dot3(a, a)); }

double tol_of(int tag) {
  const psk_entity* e = psk_get(tag);
  return e ? std::max(e->tolerance, kSessionPrecision) : kSessionPrecision;
}

// Faces of an edge (through its fins), in fin order, each once.
std::vector<int> faces_of_edge(int edge) {
  std::vector<int> out;
  for (int f : psk_get(edge)->kids) {
    const psk_entity* fin = psk_get(f);
    const psk_entity* loop = fin ? psk_get(fin->owner) : nullptr;
    if (loop && std::find(out.begin(), out.end(), loop->owner) == out.end())
      out.push_back(loop->owner);
  }
  return out;
}

// Edges and lone-vertex loops of every vertex, in tag order. Kept up to date from the
// session's change feed (points are attached vertex after vertex, body after body, and a
// pass over the session per body would cost in proportion to every body made before).
struct vertex_uses_cache {
  int tag_base = 0;
  size_t read = 0;     // changes read up to here
  size_t scanned = 0;  // ents[0, scanned) listed
  std::vector<std::array<int, 2>> listed;  // per ents index: the vertices it is listed under
  std::unordered_map<int, std::vector<size_t>> uses;  // vertex -> ents indices (may be stale)
};

std::array<int, 2> used_vertices(const psk_entity& e) {
  if (e.cls == PSK_CLASS_EDGE) return {e.link[0], e.link[1] != e.link[0] ? e.link[1] : 0};
  if (e.cls == PSK_CLASS_LOOP) return {e.link[0], 0};
  return {0, 0};
}

std::vector<int> vertex_uses(int vertex) {
  static vertex_uses_cache cache;
  psk_session_state& s = psk_state();
  const size_t end = s.change_base + s.changed.size();
  if (cache.tag_base != s.tag_base || cache.read < s.change_base ||
      cache.scanned > s.ents.size()) {
    cache = vertex_uses_cache{};
    cache.tag_base = s.tag_base;
    cache.read = end;  // a full scan reads every entity as it is now
  }
  auto relist = [&](size_t i) {
    const std::array<int, 2> v = used_vertices(s.ents[i]);
    if (v == cache.listed[i]) return;
    cache.listed[i] = v;
    for (int x : v)
      if (x) cache.uses[x].push_back(i);
  };
  for (size_t k = cache.read; k < end; ++k) {
    const size_t i = s.changed[k - s.change_base];
    if (i < cache.scanned) relist(i);
  }
  cache.read = end;
  cache.listed.resize(s.ents.size(), {0, 0});
  for (size_t i = cache.scanned; i < s.ents.size(); ++i) relist(i);
  cache.scanned = s.ents.size();
  std::vector<int> out;
  auto it = cache.uses.find(vertex);
  if (it == cache.uses.end()) return out;
  std::vector<size_t>& m = it->second;
  m.erase(std::remove_if(m.begin(), m.end(),
                         [&](size_t i) {
                           return cache.listed[i][0] != vertex && cache.listed[i][1] != vertex;
                         }),
          m.end());
  std::sort(m.begin(), m.end());
  m.erase(std::unique(m.begin(), m.end()), m.end());
  for (size_t i : m) out.push_back(s.tag_base + static_cast<int>(i));
#ifndef NDEBUG
  // The cache must answer what a pass over the session does (checked on sessions of a
  // size tests make).
  std::vector<int> scan;
  if (s.ents.size() > 50000) return out;
  for (size_t i = 0; i < s.ents.size(); ++i) {
    const std::array<int, 2> v = used_vertices(s.ents[i]);
    if (v[0] == vertex || v[1] == vertex) scan.push_back(s.tag_base + static_cast<int>(i));
  }
  if (scan != out) {
    std::fprintf(stderr, "psk: vertex uses of %d out of step\n", vertex);
    std::abort();
  }
#endif
  return out;
}

// Edges at a vertex and faces of its vertex loops.
void around_vertex(int vertex, std::vector<int>* edges, std::vector<int>* faces) {
  for (int t : vertex_uses(vertex)) {
    const psk_entity* e = psk_get(t);
    if (e->cls == PSK_CLASS_EDGE) {
      edges->push_back(t);
      for (int f : faces_of_edge(t))
        if (std::find(faces->begin(), faces->end(), f) == faces->end()) faces->push_back(f);
    } else if (std::find(faces->begin(), faces->end(), e->owner) == faces->end()) {
      faces->push_back(e->owner);
    }
  }
}

// Parameter range of an edge on curve `curve`: between its vertex points where both are
// set (a closed curve wraps), the curve's interval for a ring edge. *known 0 when the
// vertices have no points yet (the interval then stands in). 0 or a store code.
int edge_range(int edge, int curve, double* t0, double* t1, bool* known) {
  double a, b;
  if (int err = psk_curve_interval(curve, &a, &b)) return err;
  *t0 = a;
  *t1 = b;
  *known = true;
  const psk_entity* e = psk_get(edge);
  if (!e->link[0] || e->link[0] == e->link[1]) return 0;
  const psk_entity* v0 = psk_get(e->link[0]);
  const psk_entity* v1 = psk_get(e->link[1]);
  if (!v0->geom || !v1->geom) {
    *known = false;
    return 0;
  }
  double p[3], foot[3], d, s0, s1;
  if (int err = psk_point_coords(v0->geom, p)) return err;
  if (int err = psk_curve_project(curve, p, &s0, foot, &d)) return err;
  if (int err = psk_point_coords(v1->geom, p)) return err;
  if (int err = psk_curve_project(curve, p, &s1, foot, &d)) return err;
  double pa[3], pb[3];
  if (s1 <= s0 && psk_curve_eval(curve, a, pa, nullptr) == 0 &&
      psk_curve_eval(curve, b, pb, nullptr) == 0) {
    double gap[3] = {pa[0] - pb[0], pa[1] - pb[1], pa[2] - pb[2]};
    if (norm3(gap) <= kSessionPrecision) s1 += b - a;  // closed: run on through the seam
  }
  *t0 = std::min(s0, s1);
  *t1 = std::max(s0, s1);
  return 0;
}

// Points of an edge's curve over its range, with a vanishing derivative flagged. No points
// while the range is not known (the derivative is still sampled over the interval).
int edge_samples(int edge, int curve, std::vector<std::array<double, 3>>* pts, bool* degenerate) {
  double t0, t1;
  bool known = false;
  if (int err = edge_range(edge, curve, &t0, &t1, &known)) return err;
  *degenerate = false;
  for (int i = 0; i <= kSamples; ++i) {
    double t = t0 + (t1 - t0) * i / kSamples;
    std::array<double, 3> p;
    double d1[3];
    if (int err = psk_curve_eval(curve, t, p.data(), d1)) return err;
    if (norm3(d1) < 1e-12) *degenerate = true;
    if (known) pts->push_back(p);
  }
  return 0;
}

bool off_curve(int curve, const double p[3], double tol) {
  double t, foot[3], d;
  return psk_curve_project(curve, p, &t, foot, &d) != 0 || d > tol;
}

bool off_surface(int surface, const double p[3], double tol) {
  double uv[2], foot[3], d;
  return psk_surface_project(surface, p, uv, foot, &d) != 0 || d > tol;
}

// The uv box of a face's attached boundary on `surface`, sampled inside: a normal that
// vanishes there is a fault. No boundary geometry: nothing to sample.
bool face_normal_vanishes(int face, int surface) {
  std::vector<std::array<double, 3>> pts;
  for (int l : psk_get(face)->kids) {
    const psk_entity* le = psk_get(l);
    if (le->link[0]) {
      const psk_entity* v = psk_get(le->link[0]);
      std::array<double, 3> p;
      if (v->geom && psk_point_coords(v->geom, p.data()) == 0) pts.push_back(p);
    }
    for (int f : le->kids) {
      int edge = psk_get(f)->link[0];
      const psk_entity* e = psk_get(edge);
      bool degenerate;
      if (e->geom) edge_samples(edge, e->geom, &pts, &degenerate);
      for (int v : {e->link[0], e->link[1]}) {
        std::array<double, 3> p;
        if (v && psk_get(v)->geom && psk_point_coords(psk_get(v)->geom, p.data()) == 0)
          pts.push_back(p);
      }
    }
  }
  if (pts.empty()) return false;
  double box[4] = {1e300, -1e300, 1e300, -1e300};
  for (auto& p : pts) {
    double uv[2], foot[3], d;
    if (psk_surface_project(surface, p.data(), uv, foot, &d)) return true;
    box[0] = std::min(box[0], uv[0]);
    box[1] = std::max(box[1], uv[0]);
    box[2] = std::min(box[2], uv[1]);
    box[3] = std::max(box[3], uv[1]);
  }
  for (int i = 1; i < 6; ++i)
    for (int j = 1; j < 6; ++j) {
      double u = box[0] + (box[1] - box[0]) * i / 6.0;
      double v = box[2] + (box[3] - box[2]) * j / 6.0;
      double p[3], du[3], dv[3];
      if (psk_surface_eval(surface, u, v, p, du, dv, nullptr)) return true;
      double n[3] = {du[1] * dv[2] - du[2] * dv[1], du[2] * dv[0] - du[0] * dv[2],
                     du[0] * dv[1] - du[1] * dv[0]};
      if (norm3(n) <= 1e-12 * norm3(du) * norm3(dv) || norm3(du) < 1e-14 || norm3(dv) < 1e-14)
        return true;
    }
  return false;
}

// The attach checks of a face, edge or vertex with its new geometry: true when it fails.
bool fails_checks(const psk_entity& ent, int tag, int geom) {
  if (ent.cls == PSK_CLASS_FACE) {
    if (face_normal_vanishes(tag, geom)) return true;
    // The face's vertex points must lie on the surface.
    double tol = tol_of(tag);
    for (int l : ent.kids) {
      const psk_entity* le = psk_get(l);
      std::vector<int> verts;
      if (le->link[0]) verts.push_back(le->link[0]);
      for (int f : le->kids) verts.push_back(psk_get(psk_get(f)->link[0])->link[0]);
      for (int v : verts) {
        double p[3];
        if (v && psk_get(v)->geom && psk_point_coords(psk_get(v)->geom, p) == 0 &&
            off_surface(geom, p, std::max(tol, tol_of(v))))
          return true;
      }
    }
    return false;
  }
  if (ent.cls == PSK_CLASS_EDGE) {
    // A tangent over the edge's range, and the edge's vertex points on the curve.
    std::vector<std::array<double, 3>> pts;
    bool degenerate = false;
    if (edge_samples(tag, geom, &pts, &degenerate) || degenerate) return true;
    double tol = tol_of(tag);
    for (int v : {ent.link[0], ent.link[1]}) {
      double p[3];
      if (v && psk_get(v)->geom && psk_point_coords(psk_get(v)->geom, p) == 0 &&
          off_curve(geom, p, std::max(tol, tol_of(v))))
        return true;
    }
    return false;
  }
  // A vertex: on the curves of its edges and the surfaces around it.
  double p[3];
  if (psk_point_coords(geom, p)) return true;
  std::vector<int> edges, faces;
  around_vertex(tag, &edges, &faces);
  double tol = tol_of(tag);
  for (int e : edges) {
    int curve = psk_get(e)->geom;
    if (curve && off_curve(curve, p, std::max(tol, tol_of(e)))) return true;
  }
  for (int f : faces) {
    int surface = psk_get(f)->geom;
    if (surface && off_surface(surface, p, std::max(tol, tol_of(f)))) return true;
  }
  return false;
}

int want_geometry_class(int cls) {
  switch (cls) {
    case PSK_CLASS_FACE: return PSK_CLASS_SURFACE;
    case PSK_CLASS_EDGE: return PSK_CLASS_CURVE;
    case PSK_CLASS_VERTEX: return PSK_CLASS_POINT;
    default: return 0;
  }
}

}  // namespace

void ATTGEO(const int* entity, const int* geometry, const int* sense, int* ifail) {
  psk_call_ctx c =
      psk_enter("ATTGEO", "entity %d geometry %d sense %d", *entity, *geometry, *sense);
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  const psk_entity* g = psk_get(*geometry);
  if (!e || !g) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  int want = want_geometry_class(e->cls);
  if (!want || g->cls != want) {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  }
  // Faces take either sense; edges and vertices only the sense of their own direction.
  if ((e->cls == PSK_CLASS_FACE && *sense != 0 && *sense != 1) ||
      (e->cls != PSK_CLASS_FACE && *sense != 1)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TOKEN);
    return;
  }
  if (e->geom) {
    *ifail = psk_leave(c, PSK_ERR_GEOMETRY_ATTACHED);
    return;
  }
  // Parameter 12 at 1 checks nothing; so does parameter 10 at 0 (both are set so while
  // the bridge attaches without checks).
  int no_check = 0, check = 1;
  double unused = 0;
  psk_param_get(PSK_PARAM_NO_CHECK, &no_check, &unused);
  psk_param_get(PSK_PARAM_CHECK_GEOMETRY, &check, &unused);
  if (no_check == 0 && check != 0 && fails_checks(*e, *entity, *geometry)) {
    *ifail = psk_leave(c, PSK_ERR_BAD_GEOMETRY);
    return;
  }
  psk_entity* w = psk_modify(*entity);
  w->geom = *geometry;
  if (w->cls == PSK_CLASS_FACE) w->sense = *sense;
  *ifail = psk_leave(c, 0);
}

void DETGEO(const int* entity, int* ifail) {
  psk_call_ctx c = psk_enter("DETGEO", "entity %d", *entity);
  if (psk_fired(c, ifail)) return;
  const psk_entity* e = psk_get(*entity);
  if (!e) {
    *ifail = psk_leave(c, PSK_ERR_BAD_TAG);
    return;
  }
  if (!want_geometry_class(e->cls)) {
    *ifail = psk_leave(c, PSK_ERR_WRONG_CLASS);
    return;
  }
  if (!e->geom) {
    *ifail = psk_leave(c, PSK_ERR_NO_CURVE);
    return;
  }
  psk_entity* w = psk_modify(*entity);
  w->geom = 0;
  w->sense = 1;
  *ifail = psk_leave(c, 0);
}

void PIERCE(const int* face, int* ifail) {
  psk_call_ctx c = psk_enter("PIERCE", "face %d", *face);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* f = psk_get_class(*face, PSK_CLASS_FACE, &err);
  if (!f) {
    *ifail = psk_leave(c, err);
    return;
  }
  const int body = f->body;
  const int shell = f->owner;
  int faces_in_shell = 0;
  for (int k : psk_get(shell)->kids)
    if (psk_get(k)->cls == PSK_CLASS_FACE) ++faces_in_shell;
  if (faces_in_shell < 2) {
    *ifail = psk_leave(c, PSK_ERR_ALL_FACES_IN_BODY);
    return;
  }
  // Loops and fins go; an edge left without fins goes, and a vertex left unused.
  std::vector<int> loops = f->kids;
  std::set<int> touched_edges, touched_vertices;
  for (int l : loops) {
    const psk_entity* le = psk_get(l);
    if (le->link[0]) touched_vertices.insert(le->link[0]);
    std::vector<int> fins = le->kids;
    for (int fin : fins) {
      int edge = psk_get(fin)->link[0];
      psk_entity* ed = psk_modify(edge);
      ed->kids.erase(std::remove(ed->kids.begin(), ed->kids.end(), fin), ed->kids.end());
      touched_edges.insert(edge);
      psk_remove(fin);
    }
    psk_remove(l);
  }
  psk_entity* s = psk_modify(shell);
  s->kids.erase(std::remove(s->kids.begin(), s->kids.end(), *face), s->kids.end());
  psk_remove(*face);
  for (int edge : touched_edges) {
    const psk_entity* ed = psk_get(edge);
    if (!ed->kids.empty()) continue;
    touched_vertices.insert(ed->link[0]);
    touched_vertices.insert(ed->link[1]);
    psk_remove(edge);
  }
  std::vector<int> rest = psk_body_members(body);
  for (int v : touched_vertices) {
    if (!v || !psk_get(v)) continue;
    bool used = false;
    for (int t : rest) {
      const psk_entity* x = psk_get(t);
      if (x && (x->cls == PSK_CLASS_EDGE || x->cls == PSK_CLASS_LOOP) &&
          (x->link[0] == v || (x->cls == PSK_CLASS_EDGE && x->link[1] == v)))
        used = true;
    }
    if (!used) psk_remove(v);
  }
  if (psk_get(body)->type == PSK_BODY_SOLID) psk_set_body_type(body, PSK_BODY_SHEET);
  psk_topology_debug_check(body);
  *ifail = psk_leave(c, 0);
}
