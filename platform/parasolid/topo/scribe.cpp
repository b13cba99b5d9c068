// SCRIBE: edges added to a minimum or wire body, one closed planar loop making a sheet.

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "platform/parasolid/core/session.h"
#include "platform/parasolid/geom/curve_math.h"
#include "platform/parasolid/geom/store.h"
#include "platform/parasolid/ki.h"
#include "platform/parasolid/tokens.h"
#include "platform/parasolid/topo/topo.h"

namespace {

constexpr int kSegments = 128;  // polyline segments per edge for the crossing search
constexpr double kOn = PSK_SCRIBE_ON_CURVE;

using vec3 = std::array<double, 3>;

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

// A stretch of a curve: t from a to b (a < b) on `curve`.
struct stretch {
  int curve = 0;
  double a = 0, b = 0;
  bool wraps = false;  // the curve closes: parameters a turn apart are one point
};

int point_of(int vertex, double p[3]) {
  const psk_entity* v = psk_get(vertex);
  if (!v || !v->geom) return PSK_ERR_NO_CURVE;
  return psk_point_coords(v->geom, p);
}

// The stretch an existing wire edge covers.
int edge_stretch(const psk_entity& e, stretch* s) {
  int err = 0;
  const psk_geom* g = psk_geom_of(e.geom, &err);
  if (!g) return err;
  s->curve = e.geom;
  s->wraps = psk_curve_periodic(*g);
  double lo, hi;
  psk_geom_interval(*g, &lo, &hi);
  if (!e.link[0]) {
    s->a = lo, s->b = hi;
    return 0;
  }
  double p0[3], p1[3], f[3], d, t0, t1;
  if ((err = point_of(e.link[0], p0)) || (err = point_of(e.link[1], p1))) return err;
  if ((err = psk_geom_project(*g, p0, &t0, f, &d)) || (err = psk_geom_project(*g, p1, &t1, f, &d)))
    return err;
  if (s->wraps) {
    if (!e.sense) std::swap(t0, t1);
    if (t1 <= t0) t1 += PSK_TWO_PI;
  } else if (t1 < t0) {
    std::swap(t0, t1);
  }
  s->a = t0, s->b = t1;
  return 0;
}

// Samples of a stretch: kSegments + 1 points and their parameters.
int sample(const stretch& s, std::vector<vec3>* pts, std::vector<double>* ts) {
  for (int i = 0; i <= kSegments; ++i) {
    const double t = s.a + (s.b - s.a) * i / kSegments;
    vec3 p;
    if (int err = psk_curve_eval(s.curve, t, p.data(), nullptr)) return err;
    pts->push_back(p);
    ts->push_back(t);
  }
  return 0;
}

// Closest points of segments [p0, p1] and [q0, q1]: fractions s, t; returns the distance.
double segment_distance(const vec3& p0, const vec3& p1, const vec3& q0, const vec3& q1, double* s,
                        double* t) {
  double d1[3], d2[3], r[3];
  for (int k = 0; k < 3; ++k) d1[k] = p1[k] - p0[k], d2[k] = q1[k] - q0[k], r[k] = p0[k] - q0[k];
  const double a = psk_dot(d1, d1), e = psk_dot(d2, d2), f = psk_dot(d2, r);
  double sc = 0, tc = 0;
  if (a <= 1e-300 && e <= 1e-300) {
    sc = tc = 0;
  } else if (a <= 1e-300) {
    tc = std::clamp(f / e, 0.0, 1.0);
  } else {
    const double c = psk_dot(d1, r);
    if (e <= 1e-300) {
      sc = std::clamp(-c / a, 0.0, 1.0);
    } else {
      const double b = psk_dot(d1, d2), den = a * e - b * b;
      sc = den > 1e-300 ? std::clamp((b * f - c * e) / den, 0.0, 1.0) : 0.0;
      tc = (b * sc + f) / e;
      if (tc < 0) {
        tc = 0, sc = std::clamp(-c / a, 0.0, 1.0);
      } else if (tc > 1) {
        tc = 1, sc = std::clamp((b - c) / a, 0.0, 1.0);
      }
    }
  }
  *s = sc, *t = tc;
  double x[3];
  for (int k = 0; k < 3; ++k) x[k] = r[k] + sc * d1[k] - tc * d2[k];
  return psk_norm(x);
}

// Nearest point of a stretch to p: parameter within [a, b] and distance. 0 or a code.
int project_on(const stretch& s, const double p[3], double* t, double foot[3], double* d) {
  if (int err = psk_curve_project(s.curve, p, t, foot, d)) return err;
  if (s.wraps) {
    while (*t < s.a - 1e-12) *t += PSK_TWO_PI;
    while (*t > s.b + 1e-12) *t -= PSK_TWO_PI;
  }
  if (*t < s.a || *t > s.b) {
    // Beyond the stretch: its nearer end.
    double pa[3], pb[3];
    psk_curve_eval(s.curve, s.a, pa, nullptr);
    psk_curve_eval(s.curve, s.b, pb, nullptr);
    const double da = dist3(p, pa), db = dist3(p, pb);
    *t = da <= db ? s.a : s.b;
    for (int k = 0; k < 3; ++k) foot[k] = da <= db ? pa[k] : pb[k];
    *d = std::min(da, db);
  }
  return 0;
}

// Where the new stretch meets an old one (away from the shared vertex points `shared`):
// 1 when they meet, 0 when not; a code as a negative number.
int meets(const stretch& nw, const stretch& old, const std::vector<vec3>& shared, double len) {
  std::vector<vec3> P, Q;
  std::vector<double> tp, tq;
  if (int err = sample(nw, &P, &tp)) return -err;
  if (int err = sample(old, &Q, &tq)) return -err;
  // A segment pair nearer than the curves' sag plus the tolerance is refined on the curves.
  auto sag = [](const stretch& s, const std::vector<vec3>& pts, const std::vector<double>& ts,
                int i) {
    double m[3];
    psk_curve_eval(s.curve, 0.5 * (ts[i] + ts[i + 1]), m, nullptr);
    double c[3];
    for (int k = 0; k < 3; ++k) c[k] = 0.5 * (pts[i][k] + pts[i + 1][k]);
    return 2.0 * dist3(m, c);
  };
  std::vector<double> sp(kSegments), sq(kSegments);
  for (int i = 0; i < kSegments; ++i) sp[i] = sag(nw, P, tp, i), sq[i] = sag(old, Q, tq, i);
  const double near_shared = std::max(10.0 * kOn, 0.01 * len);
  for (int i = 0; i < kSegments; ++i)
    for (int j = 0; j < kSegments; ++j) {
      double s, t;
      const double d = segment_distance(P[i], P[i + 1], Q[j], Q[j + 1], &s, &t);
      if (d > kOn + sp[i] + sq[j]) continue;
      double x[3], y[3], tn = tp[i] + s * (tp[i + 1] - tp[i]), to, dd = 0;
      psk_curve_eval(nw.curve, tn, x, nullptr);
      for (int it = 0; it < 8; ++it) {
        if (project_on(old, x, &to, y, &dd)) break;
        if (project_on(nw, y, &tn, x, &dd)) break;
      }
      if (dd > kOn) continue;
      bool at_shared = false;
      for (const vec3& v : shared)
        if (dist3(x, v.data()) < near_shared) at_shared = true;
      if (!at_shared) return 1;
    }
  return 0;
}

// Edges of a loop in order with their senses, when the wire's edges form one closed loop.
bool one_loop(const std::vector<int>& edges, std::vector<std::pair<int, int>>* fins) {
  std::map<int, std::vector<int>> at;  // vertex -> edges (a ring edge twice)
  for (int e : edges) {
    const psk_entity* ed = psk_get(e);
    if (!ed->link[0]) return false;
    at[ed->link[0]].push_back(e);
    at[ed->link[1]].push_back(e);
  }
  for (const auto& [v, es] : at)
    if (es.size() != 2) return false;
  int edge = edges.front(), sense = 1;
  for (size_t n = 0; n < edges.size(); ++n) {
    fins->push_back({edge, sense});
    const psk_entity* ed = psk_get(edge);
    const int end = sense ? ed->link[1] : ed->link[0];
    const std::vector<int>& es = at[end];
    const int next = es[0] == edge ? es[1] : es[0];
    // Back at the first edge exactly when every edge has been used: one loop.
    if (n + 1 == edges.size()) return next == edges.front();
    if (next == edges.front()) return false;
    edge = next;
    sense = psk_get(edge)->link[0] == end ? 1 : 0;
  }
  return false;
}

// True when the loop's samples lie within the tolerance of one plane.
bool planar(const std::vector<std::pair<int, int>>& fins) {
  std::vector<vec3> pts;
  for (const auto& [e, sense] : fins) {
    stretch s;
    if (edge_stretch(*psk_get(e), &s)) return false;
    std::vector<vec3> p;
    std::vector<double> t;
    if (sample(s, &p, &t)) return false;
    if (!sense) std::reverse(p.begin(), p.end());
    pts.insert(pts.end(), p.begin(), p.end() - 1);
  }
  double n[3] = {0, 0, 0}, c[3] = {0, 0, 0};
  const size_t m = pts.size();
  for (size_t i = 0; i < m; ++i) {
    const vec3& a = pts[i];
    const vec3& b = pts[(i + 1) % m];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
    for (int k = 0; k < 3; ++k) c[k] += a[k] / static_cast<double>(m);
  }
  const double nn = psk_norm(n);
  if (!(nn > 1e-20)) return false;
  for (double& x : n) x /= nn;
  for (const vec3& p : pts) {
    const double r[3] = {p[0] - c[0], p[1] - c[1], p[2] - c[2]};
    if (std::fabs(psk_dot(r, n)) > kOn) return false;
  }
  return true;
}

// A face without a surface on a loop of (edge, sense) uses.
void rubber_face(int body, int shell, const std::vector<std::pair<int, int>>& uses) {
  const int face = psk_new(PSK_CLASS_FACE);
  const int loop = psk_new(PSK_CLASS_LOOP);
  psk_entity* f = psk_modify(face);
  f->body = body, f->owner = shell, f->sense = 1, f->kids = {loop};
  psk_modify(shell)->kids.push_back(face);
  psk_modify(loop)->body = body;
  psk_modify(loop)->owner = face;
  for (const auto& [e, sense] : uses) {
    const int fin = psk_new(PSK_CLASS_FIN);
    psk_entity* fe = psk_modify(fin);
    fe->body = body, fe->owner = loop, fe->link[0] = e, fe->sense = sense;
    psk_modify(loop)->kids.push_back(fin);
    psk_entity* ed = psk_modify(e);
    if (sense)
      ed->kids.insert(ed->kids.begin(), fin);
    else
      ed->kids.push_back(fin);
  }
}

}  // namespace

void SCRIBE(const int* body, const int* curve, const double start[3], const double end[3],
            int* ifail) {
  psk_call_ctx c = psk_enter("SCRIBE", "body %d curve %d", *body, *curve);
  if (psk_fired(c, ifail)) return;
  int err = 0;
  const psk_entity* b = psk_get_class(*body, PSK_CLASS_BODY, &err);
  if (b && b->type != PSK_BODY_MINIMUM && b->type != PSK_BODY_WIRE) err = PSK_ERR_WRONG_CLASS;
  const psk_geom* g = err ? nullptr : psk_geom_of(*curve, &err);
  if (g && g->cls != PSK_CLASS_CURVE) err = PSK_ERR_WRONG_CLASS;
  for (int k = 0; k < 3 && !err; ++k)
    if (!std::isfinite(start[k]) || !std::isfinite(end[k])) err = PSK_ERR_BAD_VALUE;
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // The new edge's stretch from start to end along the curve.
  double ts = 0, tt = 0, ps[3], pt[3], d0 = 0, d1 = 0;
  err = psk_geom_project(*g, start, &ts, ps, &d0);
  if (!err) err = psk_geom_project(*g, end, &tt, pt, &d1);
  if (!err && (d0 > kOn || d1 > kOn)) err = PSK_ERR_BAD_END_POINTS;
  stretch nw;
  nw.curve = *curve;
  nw.wraps = psk_curve_periodic(*g);
  int sense = 1;
  const bool ring = !err && dist3(ps, pt) <= kOn;
  if (!err && ring && !nw.wraps) err = PSK_ERR_BAD_END_POINTS;
  if (!err) {
    if (nw.wraps) {
      if (tt <= ts) tt += PSK_TWO_PI;
      if (ring) tt = ts + PSK_TWO_PI;
      nw.a = ts, nw.b = tt;
    } else {
      sense = ts < tt ? 1 : 0;
      nw.a = std::min(ts, tt), nw.b = std::max(ts, tt);
    }
  }
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Vertices of the body met by the ends; the wire's edges.
  const int shell = psk_body_shells(*body).front();
  int va = 0, vb = 0, acorn = 0;
  std::vector<int> vertices, edges;
  for (int t : psk_body_members(*body)) {
    const psk_entity* e = psk_get(t);
    if (e->cls == PSK_CLASS_VERTEX) vertices.push_back(t);
    if (e->cls == PSK_CLASS_EDGE) edges.push_back(t);
  }
  if (b->type == PSK_BODY_MINIMUM) acorn = vertices.front();
  for (int v : vertices) {
    double p[3];
    if (point_of(v, p)) continue;
    if (!va && dist3(p, ps) <= kOn) va = v;
    if (!vb && dist3(p, pt) <= kOn) vb = v;
  }
  if (ring) vb = va;
  double len = 0;
  {
    std::vector<vec3> P;
    std::vector<double> tp;
    if ((err = sample(nw, &P, &tp))) {
      *ifail = psk_leave(c, err);
      return;
    }
    for (int i = 0; i < kSegments; ++i) len += dist3(P[i].data(), P[i + 1].data());
  }
  // An edge through another vertex, then one crossing an edge.
  for (int v : vertices) {
    if (v == va || v == vb || v == acorn) continue;
    double p[3], t, f[3], d;
    if (point_of(v, p) || project_on(nw, p, &t, f, &d)) continue;
    if (d <= kOn) err = PSK_ERR_CROSSING_VERTEX;
  }
  for (int e : edges) {
    if (err) break;
    const psk_entity* ed = psk_get(e);
    stretch old;
    if ((err = edge_stretch(*ed, &old))) break;
    std::vector<vec3> shared;
    for (int v : {ed->link[0], ed->link[1]}) {
      double p[3];
      if ((v == va || v == vb) && v && !point_of(v, p)) shared.push_back({p[0], p[1], p[2]});
    }
    const int m = meets(nw, old, shared, len);
    if (m < 0) err = -m;
    if (m > 0) err = PSK_ERR_CROSSING_EDGE;
  }
  if (err) {
    *ifail = psk_leave(c, err);
    return;
  }
  // Sure to succeed: the edge, its new vertices, the acorn dropped when unused.
  auto new_vertex = [&](const double p[3]) {
    int pt_tag = 0;
    psk_make_point(p, &pt_tag);
    const int v = psk_new(PSK_CLASS_VERTEX);
    psk_entity* ve = psk_modify(v);
    ve->body = *body, ve->geom = pt_tag;
    return v;
  };
  double qa[3], qb[3];
  psk_curve_eval(*curve, ts, qa, nullptr);
  psk_curve_eval(*curve, ring ? ts : tt, qb, nullptr);
  if (acorn) {
    psk_entity* sh = psk_modify(shell);
    sh->kids.erase(std::remove(sh->kids.begin(), sh->kids.end(), acorn), sh->kids.end());
    if (va == acorn || vb == acorn)
      psk_modify(acorn)->owner = 0;
    else
      psk_remove(acorn);
  }
  if (!va) va = new_vertex(qa);
  if (ring) vb = va;
  if (!vb) vb = new_vertex(qb);
  const int edge = psk_new(PSK_CLASS_EDGE);
  psk_entity* ne = psk_modify(edge);
  ne->body = *body, ne->owner = shell, ne->geom = *curve, ne->sense = sense;
  ne->link[0] = va, ne->link[1] = vb;
  psk_modify(shell)->kids.push_back(edge);
  if (b->type == PSK_BODY_MINIMUM) psk_set_body_type(*body, PSK_BODY_WIRE);
  // One closed planar loop: a sheet of two faces on it.
  edges.push_back(edge);
  std::vector<std::pair<int, int>> fins;
  if (one_loop(edges, &fins) && planar(fins)) {
    psk_entity* sh = psk_modify(shell);
    sh->kids.clear();
    for (int e : edges) psk_modify(e)->owner = 0;
    rubber_face(*body, shell, fins);
    std::vector<std::pair<int, int>> back(fins.rbegin(), fins.rend());
    for (auto& f : back) f.second = !f.second;
    rubber_face(*body, shell, back);
    psk_set_body_type(*body, PSK_BODY_SHEET);
  }
  psk_topology_debug_check(*body);
  *ifail = psk_leave(c, 0);
}
