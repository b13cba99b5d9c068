#include "brep/check/thin_face.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "brep/check/short_edge.h"
#include "brep/check/topology_edit.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/pcurve.h"
#include "gco/records/vertex.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

template <class T>
T* typed_record(gco_block* block, long long id, int type) {
  if (!block || id < 0 || id >= block->count) return nullptr;
  gco_slot* s = gco_slot_at(block, (int)id);
  if (!s || !s->header || !s->record || s->header->type != type) return nullptr;
  return static_cast<T*>(s->record);
}

int slot_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header && s->record ? s->header->type : 0;
}

// Use count of a face whose arrays back its counts, else -1.
int use_count(const gco::face* f) {
  const int n = face_edge_use_count(f);
  if (n < 0 || (n > 0 && (!f->edgeptr || !f->direction))) return -1;
  return n;
}

gco::face* face_of(gco_block* block, int id) {
  gco::face* f = typed_record<gco::face>(block, id, GCO_FACE);
  return f && use_count(f) >= 0 ? f : nullptr;
}

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// The edge of a use (its id positive and naming an edge), else null.
gco::edge* use_edge(gco_block* block, const gco::face* f, int use) {
  const int id = f->edgeptr[use];
  return id > 0 ? typed_record<gco::edge>(block, id, GCO_EDGE) : nullptr;
}

const double* vertex_org(gco_block* block, long long id) {
  const gco::vertex* v = typed_record<gco::vertex>(block, id, GCO_VERTEX);
  return v ? v->org : nullptr;
}

// First and last list position of domain d, or false when the face has no such domain.
bool domain_span(const gco::face* f, int d, int* a, int* e) {
  if (d < 0 || d >= f->ndom) return false;
  int first = 0;
  for (int k = 0; k < d; ++k) first += f->nedges[k];
  if (f->nedges[d] <= 0) return false;
  *a = first;
  *e = first + f->nedges[d] - 1;
  return true;
}

// Domain holding list position `use`.
int domain_of_use(const gco::face* f, int use, int* a, int* e) {
  int first = 0;
  for (int d = 0; d < f->ndom; ++d) {
    const int last = first + f->nedges[d] - 1;
    if (use >= first && use <= last) {
      *a = first;
      *e = last;
      return d;
    }
    first = last + 1;
  }
  return -1;
}

bool loop_ok(const gco::face* f, int use, int dom, int a, int e) {
  const int n = use_count(f);
  return n > 0 && dom >= 0 && dom < f->ndom && a >= 0 && a <= e && e < n && use >= a &&
         use <= e;
}

int sign_of(int direction) { return direction > 0 ? 1 : -1; }

int eval_point(gco_block* block, int curve, double t, double p[3]) {
  return eval_gco_curve(block, curve, 1, &t, 0, p);
}

bool within(double t, const double r[2]) { return t >= r[0] && t <= r[1]; }
double clamp_to(double t, const double r[2]) { return std::min(std::max(t, r[0]), r[1]); }

// One way of the wide test: from V move `step` along `from` (parameter tf at V), project
// onto `to`, and when that foot misses the range of `to`, come back from its nearest end.
int wide_one_way(gco_block* block, int from_edge, int from_curve, double tf, double step,
                 int to_edge, int to_curve, double tol, int* wide) {
  double rf[2], rt[2];
  double t = tf + step;
  const bool rf_ok = get_edge_param_range(block, from_edge, rf) == 0;
  if (rf_ok) t = clamp_to(t, rf);
  double q[3], foot[3], tq = 0, d = 0;
  if (eval_point(block, from_curve, t, q) != 0) return 0;
  if (project_point_to_curve(block, to_curve, q, foot, &tq, &d) != 0) return 0;
  if (d <= tol) return 0;
  if (get_edge_param_range(block, to_edge, rt) != 0) return 0;
  if (within(tq, rt)) {
    *wide = 1;
    return 0;
  }
  double r[3], t2 = 0, d2 = 0;
  if (!rf_ok || eval_point(block, to_curve, clamp_to(tq, rt), r) != 0) return 0;
  if (project_point_to_curve(block, from_curve, r, foot, &t2, &d2) != 0) return 0;
  if (d2 > tol && within(t2, rf)) *wide = 1;
  return 0;
}

// Sample count along an edge of that curve over a parameter span.
int sample_count(gco_block* block, int curve, double span) {
  switch (slot_type(block, curve)) {
    case GCO_CONIC:
      return std::min(100, 5 + (int)(5.0 * std::fabs(span)));
    case GCO_STRING:
      return 5;
    case GCO_PCURVE: {
      const auto* pc = static_cast<const gco::pcurve*>(gco_slot_at(block, curve)->record);
      return std::min(100, std::max(0, (int)pc->npoints) + 3);
    }
    default:
      return 10;
  }
}

// The edge use before the corner where `use` starts, as the corner angle takes it: the use
// before, or the one before that across a pole use; from a loop's first use, its last (or
// the one before when the last is a pole use and the loop has three uses or more). -1 when
// there is none. A loop of one edge meets itself: the use is its own predecessor.
int corner_prev_use(const gco::face* f, int use) {
  int a = 0, e = 0;
  if (domain_of_use(f, use, &a, &e) < 0) return -1;
  auto is_edge = [&](int k) { return f->edgeptr[k] > 0; };
  if (use > a) {
    if (is_edge(use - 1)) return use - 1;
    if (use - 2 >= a && is_edge(use - 2)) return use - 2;
    return -1;
  }
  if (is_edge(e)) return e;
  if (e - a + 1 >= 3 && is_edge(e - 1)) return e - 1;
  return -1;
}

}  // namespace

int prev_edge_use(const gco::face* f, int use, int dom, int a, int e, int* out) {
  if (!out || !loop_ok(f, use, dom, a, e)) return -1;
  auto edge = [&](int k) { return f->edgeptr[k] > 0; };
  const int count = e - a + 1;
  int r = -1;
  if (use == a) {
    if (edge(e))
      r = e;
    else if (count > 2 && edge(e - 1))
      r = e - 1;
  } else {
    const int nb = use - 1;
    if (edge(nb))
      r = nb;
    else if (nb - 1 >= a && edge(nb - 1))
      r = nb - 1;
    else if (nb == a && count > 2 && edge(e))
      r = e;
  }
  if (r < 0) return -1;
  *out = r;
  return 0;
}

int next_edge_use(const gco::face* f, int use, int dom, int a, int e, int* out) {
  if (!out || !loop_ok(f, use, dom, a, e)) return -1;
  auto edge = [&](int k) { return f->edgeptr[k] > 0; };
  const int count = e - a + 1;
  int r = -1;
  if (use == e) {
    if (edge(a))
      r = a;
    else if (count > 2 && edge(a + 1))
      r = a + 1;
  } else {
    const int nb = use + 1;
    if (edge(nb))
      r = nb;
    else if (nb + 1 <= e && edge(nb + 1))
      r = nb + 1;
    else if (nb == e && edge(a))
      r = a;
  }
  if (r < 0) return -1;
  *out = r;
  return 0;
}

int project_point_to_curve_arc(gco_block* block, int curve_id, const double point[3],
                               double foot[3], double* param, double* dist) {
  const int rc = project_point_to_curve(block, curve_id, point, foot, param, dist);
  if (rc != 0) return rc;
  const gco::conic* c = typed_record<gco::conic>(block, curve_id, GCO_CONIC);
  if (!c || c->type != 'a') return rc;
  const double t = *param;
  if (t >= c->start_angle && t <= c->end_angle) return rc;
  const double alt = t > c->end_angle ? t - kPi : t + kPi;
  if (alt < c->start_angle || alt > c->end_angle) return rc;
  double p[3];
  if (eval_point(block, curve_id, alt, p) != 0) return rc;
  for (int k = 0; k < 3; ++k) foot[k] = p[k];
  *param = alt;
  *dist = dist3(point, p);
  return rc;
}

int face_corner_angle(gco_block* block, int face_id, int use, double tol, double* angle,
                      int* wide) {
  const gco::face* f = face_of(block, face_id);
  if (!f || !angle || !wide || use < 0 || use >= use_count(f)) return -1;
  const gco::edge* E = use_edge(block, f, use);
  if (!E) return -1;
  const int p = corner_prev_use(f, use);
  if (p < 0) return -1;  // a loop of one edge meets itself: p is that edge
  const gco::edge* P = use_edge(block, f, p);
  if (!P) return -1;
  const int dE = sign_of(f->direction[use]), dP = sign_of(f->direction[p]);
  const double* V = vertex_org(block, dE > 0 ? E->vertid[0] : E->vertid[1]);
  if (!V) return -1;
  double foot[3], tE = 0, tP = 0, d = 0;
  if (project_point_to_curve(block, E->curvid, V, foot, &tE, &d) != 0) return -1;
  if (project_point_to_curve(block, P->curvid, V, foot, &tP, &d) != 0) return -1;
  double t1[6], t2[6];
  if (eval_gco_curve_tangents(block, E->curvid, 1, &tE, 0, t1) != 0) return -1;
  if (eval_gco_curve_tangents(block, P->curvid, 1, &tP, 0, t2) != 0) return -1;
  const double l1 = dot3(t1 + 3, t1 + 3), l2 = dot3(t2 + 3, t2 + 3);
  if (l1 < 1e-12 || l2 < 1e-12) return -1;
  const double c = dE * dP * dot3(t1 + 3, t2 + 3) / (std::sqrt(l1) * std::sqrt(l2));
  double ang;
  if (c < -1)
    ang = 0.0;
  else if (c > 1)
    ang = kPi;
  else if (std::fabs(c + 1) < 1e-6)
    ang = std::sqrt(2 * (c + 1));
  else
    ang = kPi - std::acos(c);
  int w = 0;
  if (tol > 0 && ang > 1e-5 && ang < kPi / 2 && std::sin(ang) > 1e-6) {
    const double s = 1.5 * tol / std::sin(ang);
    const int eid = f->edgeptr[use], pid = f->edgeptr[p];
    if (l1 > 1e-5) {
      wide_one_way(block, eid, E->curvid, tE, dE * s / std::sqrt(l1), pid, P->curvid, tol, &w);
    } else if (l2 > 1e-5) {
      // P runs into V: going back along P is against its own sense.
      wide_one_way(block, pid, P->curvid, tP, -dP * s / std::sqrt(l2), eid, E->curvid, tol,
                   &w);
    }
  }
  *angle = ang;
  *wide = w;
  return 0;
}

int find_opposite_edge(gco_block* block, int face_id, int sampled, int dom, int current,
                       const double point[3], const int* flags, double tol, double* best,
                       int* found) {
  const gco::face* f = face_of(block, face_id);
  int a = 0, e = 0;
  if (!f || !flags || !best || !found || !domain_span(f, dom, &a, &e)) return 0;
  const int n = use_count(f);
  if (sampled < 0 || sampled >= n) return 0;
  const gco::edge* S = use_edge(block, f, sampled);
  const int own_curve = S ? S->curvid : -1;
  int result = 0, k = current;
  for (int step = 0; step <= e - a; ++step) {
    if (prev_edge_use(f, k, dom, a, e, &k) != 0 || flags[k]) break;
    const gco::edge* X = use_edge(block, f, k);
    if (!X || X->curvid == own_curve) continue;
    double r[2], foot[3], t = 0, d = 0;
    if (get_edge_param_range(block, f->edgeptr[k], r) != 0) continue;
    if (project_point_to_curve_arc(block, X->curvid, point, foot, &t, &d) != 0) continue;
    if (t > r[0] && t < r[1] && d < *best) {
      *best = d;
      *found = k;
      result = 1;
      if (d < tol) break;
    }
  }
  return result;
}

int check_thin_face(gco_block* block, int face_id, int start, double tol, double* width) {
  const gco::face* f = face_of(block, face_id);
  if (!f || !width || f->ndom < 1 || f->nedges[0] < 1) return -1;
  *width = 0.0;
  const int n = use_count(f);
  const int n0 = f->nedges[0];
  std::vector<int> flags((size_t)n, 0);
  int short_edges = 0;
  for (int i = 0; i < n; ++i) {
    if (f->edgeptr[i] <= 0) {
      flags[(size_t)i] = 1;
      continue;
    }
    const int s = is_short_edge(block, f->edgeptr[i], tol);
    flags[(size_t)i] = s == 0 ? 0 : 1;
    if (s == 1) ++short_edges;
  }
  // A face of short edges only is measured on all of them.
  if (short_edges == n) std::fill(flags.begin(), flags.end(), 0);

  // Only a use of the outer loop can start the walk.
  if (start >= n0) start = -1;
  if (start < 0) {
    double best = 1.57;
    for (int i = 0; i < n0; ++i) {
      if (flags[(size_t)i]) continue;
      double ang = 0;
      int wide = 0;
      if (face_corner_angle(block, face_id, i, tol, &ang, &wide) != 0) continue;
      // Beside a short side the wide test measures the distance to that short side, not
      // across the face: a sliver whose ends meet its long sides a little under a right
      // angle would be called wide.
      const int p = corner_prev_use(f, i);
      if (wide && p >= 0 && !flags[(size_t)p]) {
        *width = 2 * tol;
        return 0;
      }
      if (ang < best) {
        best = ang;
        start = i;
      }
    }
    if (start < 0) start = f->edgeptr[0] <= 0 ? 1 : 0;
  }
  if (start >= n0 || !use_edge(block, f, start)) return -1;

  const int a0 = 0, e0 = n0 - 1;
  int opp = -1;
  if (prev_edge_use(f, start, 0, a0, e0, &opp) != 0) return -1;
  if (n0 > 2) {
    if (flags[(size_t)start] && next_edge_use(f, start, 0, a0, e0, &start) != 0) return -1;
    if (flags[(size_t)opp] && prev_edge_use(f, opp, 0, a0, e0, &opp) != 0) return -1;
  }
  int opp_dom = 0;
  if (n0 == 1) {
    if (f->ndom < 2) {
      *width = 2 * tol;
      return 0;
    }
    const int b = n0, nb = f->nedges[1];
    if (nb < 1) return -1;
    if (f->edgeptr[b] == 0) {
      if (nb < 2 || f->edgeptr[b + 1] <= 0) return -1;
      opp = b + 1;
    } else if (f->edgeptr[b] < 0) {
      const double* V = vertex_org(block, -(long long)f->edgeptr[b]);
      if (!V) return -1;
      const gco::edge* S = use_edge(block, f, start);
      double foot[3], t = 0, d = 0;
      if (project_point_to_curve_arc(block, S->curvid, V, foot, &t, &d) != 0) d = 2 * tol;
      *width = d;
      return 0;
    } else {
      opp = b;
    }
    opp_dom = 1;
  }
  if (!use_edge(block, f, opp)) return -1;

  bool counted = false;
  int sampled = start;
  std::vector<double> params, pts;
  for (int step = 0; step < n0; ++step) {
    const gco::edge* S = use_edge(block, f, sampled);
    if (!S) return -1;
    double sr[2], orr[2];
    if (get_edge_param_range(block, f->edgeptr[sampled], sr) != 0) return -1;
    if (get_edge_param_range(block, f->edgeptr[opp], orr) != 0) return -1;
    if (f->direction[sampled] < 0) std::swap(sr[0], sr[1]);
    int range_use = opp;
    const int o = std::max(2, sample_count(block, S->curvid, sr[1] - sr[0]));
    const double lo = sr[0] + 0.001 * (sr[1] - sr[0]), hi = sr[1] - 0.001 * (sr[1] - sr[0]);
    params.resize((size_t)o);
    pts.resize(3 * (size_t)o);
    for (int k = 0; k < o; ++k) params[(size_t)k] = lo + (hi - lo) * k / (o - 1);
    if (eval_gco_curve(block, S->curvid, o, params.data(), 0, pts.data()) != 0) return -1;
    for (int k = 0; k < o; ++k) {
      const double* q = &pts[3 * (size_t)k];
      // A parameter of the opposite edge is only comparable with that edge's own range.
      if (opp != range_use) {
        if (get_edge_param_range(block, f->edgeptr[opp], orr) != 0) return -1;
        range_use = opp;
      }
      const gco::edge* O = use_edge(block, f, opp);
      double foot[3], t = 0, d = 0;
      bool counts = false;
      // A seam's other use lies on the sampled curve itself (across a closed surface, or
      // back from a pole): it is no opposite side, so the search looks past it instead.
      const bool inside = O && O->curvid != S->curvid &&
                          project_point_to_curve_arc(block, O->curvid, q, foot, &t, &d) == 0 &&
                          t > orr[0] && t < orr[1];
      if (inside) {
        counts = true;
        if (d > tol) {
          double best = d;
          int found = -1;
          if (find_opposite_edge(block, face_id, sampled, opp_dom, opp, q, flags.data(), tol,
                                 &best, &found)) {
            opp = found;
            d = best;
          }
        }
      } else {
        double best = 100000.0;
        int found = -1;
        if (find_opposite_edge(block, face_id, sampled, opp_dom, opp, q, flags.data(), tol,
                               &best, &found)) {
          opp = found;
          d = best;
          counts = true;
        }
      }
      if (!counts) continue;
      counted = true;
      if (d > tol) {
        *width = 2 * tol;
        return 0;
      }
      *width = std::max(*width, d);
    }
    if (n0 == 1) break;
    bool met = false;
    for (int k = 0; k < n0; ++k) {
      if (next_edge_use(f, sampled, 0, a0, e0, &sampled) != 0) return -1;
      if (sampled == opp) {
        met = true;
        break;
      }
      if (!flags[(size_t)sampled]) break;
    }
    if (met) break;
  }
  if (!counted) *width = 2 * tol;
  return 0;
}

