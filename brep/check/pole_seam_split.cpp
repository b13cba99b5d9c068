/*
 * Prepares a face whose surface collapses to a point at an end of its parameter range. Edges
 * passing close to such a point are cut there, and loops wrapping round the closed direction get a
 * vertex loop that closes off the collapsed end. check_degenerate_vertex_loops drives the work on
 * one face: it makes uv curves if there are none, splits, aligns the loops and then adds vertex
 * loops. The steps share the face's use arrays, so a position into them has to be recomputed after
 * an insertion. Pieces that may fail are built first and put in place afterwards.
 */
#include "brep/check/pole_seam_split.h"

#include <cmath>
#include <new>
#include <vector>

#include "brep/check/topo_records.h"
#include "brep/check/face_uv_area.h"
#include "brep/check/topology_edit.h"
#include "brep/faces/face_domains.h"
#include "brep/faces/face_loops.h"
#include "brep/faces/pole_split.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/generator.h"
#include "gco/records/pcurve.h"
#include "gco/records/srevolution.h"
#include "gco/records/vertex.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_length.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/knots.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_projection.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/uv_lines.h"

namespace {

double dist3(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// A factor that is zero, negative or NaN counts as 1, so the divisions by it stay defined.
double unit_factor() {
  const double f = run_options.units_factor;
  return f > 0.0 ? f : 1.0;
}

using topo::slot_type;

// Whether a NURBS edge curve's length can wait until the edge is found near the pole: its
// measuring is most of this step's time, and most edges are nowhere near one. The record
// changes the measuring makes are made at once, so the projection sees the same record; a
// curve whose measuring fails for want of two distinct knots is measured at once, so that
// it still stops the step.
bool defer_pcurve_length(gco_block* block, int curve) {
  gco_slot* s = gco_slot_at(block, curve);
  // Anything but a NURBS curve record with knots and points answers false, and the caller then
  // measures it straight away.
  if (!s || !s->header || !s->record || s->header->type != GCO_PCURVE) return false;
  auto* pc = static_cast<gco::pcurve*>(s->record);
  if (!pc->knots || !pc->points || pc->npoints < 1) return false;
  int k = 0;
  double* K = nullptr;
  get_distinct_knots(pc->knots, pcurve_knot_count(pc->degree, pc->npoints), pc->degree, &k, &K);
  delete[] K;
  if (k < 2) return false;
  pcurve_length_record_checks(pc);
  return true;
}

// Whether half the chord of the curve over [a, b] makes both pieces at p longer than min.
bool pieces_long_by_chord(gco_block* block, int curve, double a, double b, double p,
                          double min) {
  const double t[2] = {a, b};
  double P[6];
  if (eval_gco_curve(block, curve, 2, t, 0, P) != 0) return false;
  // False means undecided, not too short: the caller then measures the real length. For the range
  // 0 to 1, p = 0.25 and a chord of 0.02, the pieces count as 0.0025 and 0.0075, both above a
  // minimum of 0.001. A closed curve has no chord and is left undecided.
  const double half = 0.5 * dist3(P, P + 3);
  return (p - a) * half / (b - a) > min && (b - p) * half / (b - a) > min;
}

gco::face* face_at(gco_block* block, int id) {
  return topo::face_with_uses(block, id, true);
}

using topo::edge_at;

gco::vertex* vertex_at(gco_block* block, int id) {
  return topo::vertex_with_edges(block, id);
}

// First list position of domain d; -1 when out of range.
int domain_start(const gco::face* f, int d) {
  // The uses of all domains lie in one list, one domain after the other. With nedges {4, 2, 3}
  // domain 2 starts at position 6.
  if (!f || d < 0 || d >= f->ndom || !f->nedges) return -1;
  int s = 0;
  for (int i = 0; i < d; ++i) s += f->nedges[i];
  return s;
}

// ---- uv curve sampling ----

// Distinct knots of the uv curve within its range (trim extents when trimmed).
std::vector<double> curve_breaks(const gco::pcurve* pc) {
  std::vector<double> k;
  double lo, hi;
  get_pcurve_extents(pc, &lo, &hi);
  if (pc->kind == 'n' && pc->knots) {
    int count = 0;
    double* v = nullptr;
    get_distinct_knots(pc->knots, pcurve_knot_count(pc->degree, pc->npoints), pc->degree, &count,
                       &v);
    for (int i = 0; i < count; ++i) k.push_back(v[i]);
    delete[] v;
  } else if (pc->kind == 's') {
    // Kind 's' carries breaks at the whole numbers: 6 points of degree 3 give 0, 1, 2, 3.
    for (int i = 0; i <= pc->npoints - pc->degree; ++i) k.push_back(i);
  } else {
    k = {0.0, 1.0};
  }
  // Keep the knots strictly inside the curve's range, with the range ends themselves.
  std::vector<double> out{lo};
  // The margin drops knots that coincide with a range end, which would make an empty first or last
  // span. The result has two entries at least, and eval_face_edge_points relies on that.
  const double eps = 1e-12 * (std::fabs(hi - lo) + 1.0);
  for (double x : k)
    if (x > lo + eps && x < hi - eps) out.push_back(x);
  out.push_back(hi);
  return out;
}

int uv_surface_point(gco_block* block, int surface_id, gco::pcurve* pc, double t, double P[3],
                     double uv[2]) {
  // The first two coordinates of a uv curve point are the surface's u and v; the third is ignored.
  double q[3];
  if (eval_pcurve_points(pc, 1, &t, 0, q) != 0) {
    progress_error("Error in evaluation of face edge curve points\n");
    return -1;
  }
  const double w[2] = {q[0], q[1]};
  if (eval_surface_points(block, surface_id, 1, w, P) != 0) {
    progress_error("Error in evaluation of surface points for face edge\n");
    return -1;
  }
  if (uv) uv[0] = w[0], uv[1] = w[1];
  return 0;
}

// ---- use splits prepared before anything changes ----

// The two trimmed parts of a uv curve cut at t (both null for a use without a curve).
struct uv_parts {
  gco::pcurve* first = nullptr;
  gco::pcurve* second = nullptr;
  void release() {
    if (first) free_pcurve(&first);
    if (second) free_pcurve(&second);
  }
};

// A use without a uv curve succeeds with both parts null. Otherwise two copies are trimmed to
// either side of t, which has to lie strictly inside the range, and pc itself is left for
// commit_use_split to replace.
int cut_uv_curve(gco::pcurve* pc, double t, uv_parts* parts) {
  if (!pc) return 0;
  double lo, hi;
  get_pcurve_extents(pc, &lo, &hi);
  gco::pcurve* a = copy_pcurve(&pc);
  gco::pcurve* b = copy_pcurve(&pc);
  bool ok = a && b;
  if (ok) {
    a->trim_flag = 1, a->extents[0] = lo, a->extents[1] = t;
    b->trim_flag = 1, b->extents[0] = t, b->extents[1] = hi;
    ok = t > lo && t < hi && trim_pcurve_to_extents(&b) == 0 && trim_pcurve_to_extents(&a) == 0;
  }
  if (!ok) {
    if (a) free_pcurve(&a);
    if (b) free_pcurve(&b);
    progress_error("Error in evaluation of face edge split curve\n");
    return -1;
  }
  parts->first = a;
  parts->second = b;
  return 0;
}

// Puts the prepared split into the face's arrays (the parts are taken over on success).
int commit_use_split(gco::face* f, int domain, int use, int new_edge, uv_parts* parts) {
  // Comes first because it can fail, and because it makes room at use + 1 for the second part. Up
  // to here the parts still belong to the caller.
  if (insert_edge_use(f, domain, use, new_edge) != 0) return -1;
  if (parts->first || parts->second) {
    if (f->edgecurve[use]) free_pcurve(&f->edgecurve[use]);
    f->edgecurve[use] = parts->first;
    f->edgecurve[use + 1] = parts->second;
    // Cleared to hand over ownership: a later release on the same parts then frees nothing.
    parts->first = parts->second = nullptr;
  }
  return 0;
}

// use is a position in the list of the whole face, not within the domain. With nedges {4, 2}
// domain 1 owns positions 4 and 5.
bool use_in_domain(const gco::face* f, int domain, int use) {
  const int s = domain_start(f, domain);
  return s >= 0 && use >= s && use < s + f->nedges[domain];
}

// Takes n slots from the block's count on (the array grows as needed). Returns 0; -1 with
// the count as it was.
int take_slots(gco_block* block, int n, int* ids) {
  const int old_count = block->count;
  int start = block->count;
  for (int i = 0; i < n; ++i) {
    if (find_free_slot(block, &start, &ids[i]) != 0) {
      block->count = old_count;
      return -1;
    }
  }
  return 0;
}

// Gives back slots taken by take_slots that stayed empty (they lie at the top).
void give_back_slots(gco_block* block, int old_count) {
  for (int i = old_count; i < block->count; ++i) {
    gco_slot& s = block->slots[i];
    // A filled slot ends the clean-up with the count unchanged, so no record is cut off.
    if (s.record) return;
    if (s.header) free_entity_header(&s.header);
    s.id = GCO_SLOT_UNUSED;
  }
  block->count = old_count;
}

}  // namespace

// Finds the parameter t of the uv curve whose surface point lies nearest to X. It samples the
// curve, narrows a bracket of three points round the nearest sample with chord steps, and finally
// compares the result with X's own projection onto the surface. Returns 0, or -1 without setting
// t.
int eval_face_edge_points(gco_block* block, int surface_id, gco::pcurve* pc, const double X[3],
                          double* t) {
  if (!block || !pc || !X || !t || pc->npoints < 1) return -1;
  const std::vector<double> k = curve_breaks(pc);
  const int n = (int)k.size();
  const double range = k[n - 1] - k[0];
  if (!(range > 0.0)) return -1;
  const double tol = 1e-8 * range;

  // Besides five steps per span there is a sample 0.1% inside either end, which gives the end
  // cases a short interval to start from. Knots 0 and 1 give 0, 0.001, 0.2008, 0.4006, 0.6004,
  // 0.8002, 0.999 and 1. The extra samples are left out where they would come within 1e-6 of the
  // range of the end.
  std::vector<double> s{k[0]};
  if (0.001 * (k[1] - k[0]) > 1e-6 * range) s.push_back(k[0] + 0.001 * (k[1] - k[0]));
  for (int j = 1; j < n; ++j) {
    const double last = s.back();
    for (int i = 1; i <= 5; ++i) s.push_back(last + i * (k[j] - last) / 5.0);
  }
  // The end is pushed a second time and the near sample takes the slot before it, so s stays in
  // ascending order.
  if (0.001 * (k[n - 1] - k[n - 2]) > 1e-6 * range) {
    s.push_back(s.back());
    s[s.size() - 2] = k[n - 1] - 0.001 * (k[n - 1] - k[n - 2]);
  }
  const int m = (int)s.size();
  std::vector<double> q(3 * m), uv(2 * m), P(3 * m);
  if (eval_pcurve_points(pc, m, s.data(), 0, q.data()) != 0) {
    progress_error("Error in evaluation of face edge curve points\n");
    return -1;
  }
  for (int i = 0; i < m; ++i) uv[2 * i] = q[3 * i], uv[2 * i + 1] = q[3 * i + 1];
  if (eval_surface_points(block, surface_id, m, uv.data(), P.data()) != 0) {
    progress_error("Error in evaluation of surface points for face edge\n");
    return -1;
  }

  // Nearest sample; the end samples are pulled a little toward their neighbours.
  int best = 0;
  double best_d = 0.0;
  for (int i = 0; i < m; ++i) {
    double p[3];
    for (int c = 0; c < 3; ++c) {
      p[c] = P[3 * i + c];
      // Just the local copy p is pulled, so the search below still starts from the true end
      // points.
      if (i == 0 && m > 1) p[c] = 0.99 * p[c] + 0.01 * P[3 + c];
      if (i == m - 1 && m > 1) p[c] = 0.99 * p[c] + 0.01 * P[3 * (m - 2) + c];
    }
    const double d2 = (p[0] - X[0]) * (p[0] - X[0]) + (p[1] - X[1]) * (p[1] - X[1]) +
                      (p[2] - X[2]) * (p[2] - X[2]);
    if (i == 0 || d2 < best_d) best = i, best_d = d2;
  }
  if (m < 3) {
    *t = s[best];
    return 0;
  }
  int mode = 0;  // 0 interior, 1 start, 2 end
  int i1 = best;
  // At an end the bracket moves inwards by one sample, so that i1 - 1 and i1 + 1 both exist.
  if (best == 0) mode = 1, i1 = 1;
  if (best == m - 1) mode = 2, i1 = m - 2;
  double t0 = s[i1 - 1], t1 = s[i1], t2 = s[i1 + 1];
  double P0[3], P1[3], P2[3];
  for (int c = 0; c < 3; ++c)
    P0[c] = P[3 * (i1 - 1) + c], P1[c] = P[3 * i1 + c], P2[c] = P[3 * (i1 + 1) + c];
  double cur = t1, answer = t1;
  // Each step projects X onto a chord and turns the fraction sdot / L into a parameter. Interior
  // example: samples at x = 0, 1, 2 with the same parameters and X at x = 1.2 give sdot = 0.4 and
  // L = 4, hence tn = 1 + 0.1 * 2 = 1.2. The end modes use the outermost interval and keep the
  // fraction at least 0.001 away from the end.
  for (int it = 1; it <= 15; ++it) {
    double sdot = 0.0, L = 0.0, tn;
    if (mode == 1) {
      for (int c = 0; c < 3; ++c) {
        sdot += (X[c] - P0[c]) * (P1[c] - P0[c]);
        L += (P1[c] - P0[c]) * (P1[c] - P0[c]);
      }
      if (sdot < 0.001 * L) sdot = 0.001 * L;
    } else if (mode == 2) {
      for (int c = 0; c < 3; ++c) {
        sdot += (X[c] - P1[c]) * (P2[c] - P1[c]);
        L += (P2[c] - P1[c]) * (P2[c] - P1[c]);
      }
      if (sdot > 0.999 * L) sdot = 0.999 * L;
    } else {
      for (int c = 0; c < 3; ++c) {
        sdot += (X[c] - P1[c]) * (P2[c] - P0[c]);
        L += (P2[c] - P0[c]) * (P2[c] - P0[c]);
      }
    }
    // The bracket has shrunk to a point in space, so sdot / L would carry no information.
    if (L < 1e-13 && (sdot == 0.0 || sdot / 2.0 > L)) {
      progress_error("Error in processing of coincident face edge curve points\n");
      return -1;
    }
    if (mode == 1) {
      tn = t0 + (sdot / L) * (t1 - t0);
      // Close to the end a short bracket jumps onto it; setting cur as well makes the convergence
      // test below stop at once. A longer bracket stops 15 tol short of the end and goes on. For a
      // range of 1 the limits are 1e-7 and 3.1e-7, and the stop is at 1.5e-7.
      if (tn - t0 < 10 * tol) {
        if (t1 - t0 < 31 * tol) {
          tn = t0;
          cur = t0;
        } else {
          tn = t0 + 15 * tol;
        }
      }
    } else if (mode == 2) {
      tn = t1 + (sdot / L) * (t2 - t1);
      if (t2 - tn < 10 * tol) {
        if (t2 - t1 < 31 * tol) {
          tn = t2;
          cur = t2;
        } else {
          tn = t2 - 15 * tol;
        }
      }
    } else {
      tn = t1 + (sdot / L) * (t2 - t0);
      // At most 99% of the way to a bracket end, so the middle parameter never meets an outer one.
      const double hi = cur + 0.99 * (t2 - cur), lo = cur + 0.99 * (t0 - cur);
      if (tn > hi) tn = hi;
      if (tn < lo) tn = lo;
    }
    // The fifteenth step is accepted as it is, converged or not.
    if (std::fabs(tn - cur) < tol || it == 15) {
      answer = 0.5 * (tn + cur);
      break;
    }
    cur = tn;
    double Q[3];
    if (uv_surface_point(block, surface_id, pc, tn, Q, nullptr) != 0) return -1;
    // Keeps tn as the middle of the bracket. From 0, 1, 2 a step to 0.3 gives 0, 0.3, 1, a step to
    // 1.7 gives 1, 1.7, 2, and a step to 1.2 replaces the middle alone.
    if (tn < 0.5 * (t0 + t1)) {
      t2 = t1, t1 = tn;
      for (int c = 0; c < 3; ++c) P2[c] = P1[c], P1[c] = Q[c];
    } else if (tn > 0.5 * (t1 + t2)) {
      t0 = t1, t1 = tn;
      for (int c = 0; c < 3; ++c) P0[c] = P1[c], P1[c] = Q[c];
    } else {
      t1 = tn;
      for (int c = 0; c < 3; ++c) P1[c] = Q[c];
    }
  }

  // A second look from the surface side: X's own (u, v) taken onto the uv curve.
  double res[9], w[2] = {0.0, 0.0};
  // This result is taken just when it lies strictly inside the range and is nearer to X than the
  // last point of the search. A failed projection is no error; the first answer then stands.
  if (project_point_to_surface(X, block, surface_id, 1e-7, 0, 1, res, w) == 0) {
    const double wp[3] = {w[0], w[1], 0.0};
    double foot[3], tp, dd;
    if (project_point_to_pcurve(pc, wp, foot, &tp, &dd) == 0 && tp > k[0] && tp < k[n - 1]) {
      double Q[3];
      if (uv_surface_point(block, surface_id, pc, tp, Q, nullptr) == 0 &&
          dist3(Q, X) < dist3(P1, X))
        answer = tp;
    }
  }
  *t = answer;
  return 0;
}

int split_face_edge_uv(gco_block* block, int face_id, int domain, int use, double t,
                       int new_edge) {
  gco::face* f = face_at(block, face_id);
  if (!f || !use_in_domain(f, domain, use)) return -1;
  // The cut comes before the insertion: when it fails, the face has not been touched.
  uv_parts parts;
  if (cut_uv_curve(f->edgecurve[use], t, &parts) != 0) return -1;
  if (commit_use_split(f, domain, use, new_edge, &parts) != 0) {
    parts.release();
    return -1;
  }
  return 0;
}

// A trial run of split_face_edge_uv: it makes the two parts and drops them, so 0 means that the uv
// curve can be cut at t. The face is not changed.
int check_face_edge_uv_split(gco_block* block, int face_id, int use, double t) {
  gco::face* f = face_at(block, face_id);
  if (!f || use < 0 || use >= face_edge_use_count(f)) return -1;
  uv_parts parts;
  if (cut_uv_curve(f->edgecurve[use], t, &parts) != 0) return -1;
  parts.release();
  return 0;
}

// Divides an edge whose curve has already been split. The old edge keeps its start vertex and its
// curve and now ends at the new vertex; the new edge runs from there to the old end vertex.
// Everything is allocated before the first change, so -1 leaves the block as it was.
int create_split_edge(gco_block* block, int edge_id, int new_curve_id, const double point[3],
                      int new_edge_id, int new_vertex_id) {
  if (!block || !point) return -1;
  gco::edge* e = edge_at(block, edge_id);
  if (!e) return -1;
  gco::vertex* v0 = vertex_at(block, e->vertid[0]);
  gco::vertex* v1 = vertex_at(block, e->vertid[1]);
  gco_slot* curve_slot = gco_slot_at(block, new_curve_id);
  gco_slot* es = gco_slot_at(block, new_edge_id);
  gco_slot* vs = gco_slot_at(block, new_vertex_id);
  // The curve slot has to be filled already, while the edge and vertex slots have to be two
  // different empty ones.
  if (!v0 || !v1 || !curve_slot || !curve_slot->record || !es || !vs || es == vs ||
      es->record || vs->record || new_edge_id == edge_id)
    return -1;
  int at_v1 = -1;
  for (int i = 0; i < v1->ncurves; ++i)
    if (v1->edgelist[i] == edge_id) {
      at_v1 = i;
      break;
    }
  if (at_v1 < 0) return -1;

  gco_slot* eslot = gco_slot_at(block, edge_id);
  gco_slot* v0slot = gco_slot_at(block, e->vertid[0]);
  const int32_t verts[2] = {new_vertex_id, e->vertid[1]};
  const int32_t faces[2] = {e->faceid[0], e->faceid[1]};
  gco::edge* ne = create_edge(2200, new_curve_id, e->nface, faces, verts);
  const int32_t edges[2] = {edge_id, new_edge_id};
  gco::vertex* nv = create_vertex(2300, point, v0->solid, 2, edges);
  // The new edge takes its header, relations and attributes from the old edge, the new vertex from
  // the start vertex. A null copy counts as a failure just when there was something to copy.
  entity_header* eh = eslot->header ? copy_entity_header(&eslot->header) : nullptr;
  entity_header* vh = v0slot->header ? copy_entity_header(&v0slot->header) : nullptr;
  relations* er = eslot->rels ? copy_relations(&eslot->rels) : nullptr;
  relations* vr = v0slot->rels ? copy_relations(&v0slot->rels) : nullptr;
  attributes* ea = eslot->attrs ? copy_attributes(&eslot->attrs) : nullptr;
  attributes* va = v0slot->attrs ? copy_attributes(&v0slot->attrs) : nullptr;
  if (!ne || !nv || (eslot->header && !eh) || (v0slot->header && !vh) || (eslot->rels && !er) ||
      (v0slot->rels && !vr) || (eslot->attrs && !ea) || (v0slot->attrs && !va)) {
    if (ne) free_edge(&ne);
    if (nv) free_vertex(&nv);
    if (eh) free_entity_header(&eh);
    if (vh) free_entity_header(&vh);
    if (er) free_relations(&er);
    if (vr) free_relations(&vr);
    if (ea) free_attributes(&ea);
    if (va) free_attributes(&va);
    return -1;
  }
  // A new slot may still carry the header, relations or attributes of what it held before.
  auto install = [](gco_slot* s, entity_header* h, relations* r, attributes* a, void* rec,
                    int id) {
    if (s->header) free_entity_header(&s->header);
    if (s->rels) free_relations(&s->rels);
    if (s->attrs) free_attributes(&s->attrs);
    s->header = h;
    s->rels = r;
    s->attrs = a;
    s->record = rec;
    s->id = id;
    s->second_id = -1;
  };
  const int eid = eslot->id, vid = v0slot->id;
  install(es, eh, er, ea, ne, eid);
  install(vs, vh, vr, va, nv, vid);
  // The start vertex needs no change, since it still bounds the old edge.
  e->vertid[1] = new_vertex_id;
  v1->edgelist[at_v1] = new_edge_id;
  return 0;
}

// Cuts the edges of a face that pass near a collapsed end of its surface, at their point nearest
// to it. Uses that fail a distance, length or neighbour test are passed over and the loop goes on;
// -1 stands for a failed evaluation, match or cut.
int split_edges_at_degenerate(int face_id, gco_block* block) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  const int surf = f->surfid;
  int du = 0, dv = 0;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range(block, surf, &du, &dv, box);
  if (du + dv <= 0) return 0;

  std::vector<std::vector<double>> poles;
  // Codes 1 and 2 stand for a collapsed low and high end, 3 for both. One corner of the range
  // serves either direction, because a collapsed side has the same point along its whole length.
  if (du == 1 || du == 3 || dv == 1 || dv == 3) poles.push_back({box[0], box[1]});
  if (du == 2 || du == 3 || dv == 2 || dv == 3) poles.push_back({box[2], box[3]});
  for (auto& p : poles) {
    double P[3];
    if (eval_surface_points(block, surf, 1, p.data(), P) != 0) {
      progress_error("Error in evaluation of degenerate surface %d for edge split\n", surf);
      return -1;
    }
    // The entry changes from a (u, v) pair to the point in space.
    p = {P[0], P[1], P[2]};
  }
  const bool both = du == 3 || dv == 3;
  // With a factor of 1 an edge has to come within 0.05 of the pole and leave pieces longer than
  // 0.001; a factor of 10 makes that 0.005 and 0.0001.
  const double F = 0.05 / unit_factor();
  const double min_piece = 0.001 / unit_factor();

  for (const auto& pole : poles) {
    for (int d = 0; d < f->ndom; ++d) {
      // nedges[d] is read anew each round because a split adds a use. The second piece is then
      // visited too, but its end already lies at the pole, so the tests on its ends and lengths
      // pass over it.
      for (int j = 0; j < f->nedges[d]; ++j) {
        const int first = domain_start(f, d);
        const int n = f->nedges[d];
        const int k = first + j;
        const int edge_id = f->edgeptr[k];
        // Entries of 0 or less are not edges; prepend_vertex_loops stores its vertex uses as
        // negative ids.
        gco::edge* e = edge_id > 0 ? edge_at(block, edge_id) : nullptr;
        if (!e) continue;
        const int curve = e->curvid;
        double w = 0.0;
        const bool deferred = defer_pcurve_length(block, curve);
        if (!deferred && get_curve_length(block, curve, &w) != 0) {
          progress_error("Error in evaluation of curve %d length for edge split\n", curve);
          return -1;
        }
        double Y[3], p, dist, a, b;
        // Most edges of a face with a pole are nowhere near it, and their projections were
        // most of this step's time.
        if (curve_hull_farther_than(block, curve, pole.data(), F)) continue;
        // A failed projection is treated like an edge that is too far away.
        if (project_point_to_curve(block, curve, pole.data(), Y, &p, &dist) != 0 || !(dist < F))
          continue;
        if (get_curve_extents(block, curve, &a, &b) != 0 || !(b > a)) continue;
        // An edge that already ends at the pole has nothing to cut.
        if (!(p - a > 1e-4 && b - p > 1e-4)) continue;
        // Half the chord is below any length the measuring gives: where it already makes
        // both pieces long enough, so would the length.
        const bool long_by_chord =
            deferred && pieces_long_by_chord(block, curve, a, b, p, min_piece);
        if (deferred && !long_by_chord && get_curve_length(block, curve, &w) != 0) {
          progress_error("Error in evaluation of curve %d length for edge split\n", curve);
          return -1;
        }
        // The length is shared out in proportion to the parameter. With w = 2 over 0 to 1 and p =
        // 0.0004 the first piece counts as 0.0008, below 0.001, and the edge is passed over.
        if (!long_by_chord &&
            !((p - a) * w / (b - a) > min_piece && (b - p) * w / (b - a) > min_piece))
          continue;
        if (check_pole_split_point(block, face_id, k, p, a, b, du, dv, box) != 0) continue;

        // This use's uv parameter.
        double t = 0.0;
        if (gco::pcurve* pc = f->edgecurve[k]) {
          if (eval_face_edge_points(block, surf, pc, Y, &t) != 0) {
            progress_error("Error in normal processing for edge split\n");
            return -1;
          }
          double lo, hi;
          get_pcurve_extents(pc, &lo, &hi);
          // The search ended at an end of the uv curve, where no cut is possible, so t is
          // estimated from the fraction of the edge instead. For r = 0.25 on a reversed use with a
          // uv range of 0 to 2, r becomes 0.75 and t = 1.5.
          if (std::fabs(t - lo) < 1e-6 || std::fabs(t - hi) < 1e-6) {
            // The uv curve runs with the use, so a reversed use meets the point at 1 - r.
            double r = (p - a) / (b - a);
            // Tested before the reversal, so the limits refer to the edge's own direction.
            if (r < 0.02 || r > 0.99) continue;
            if (f->direction[k] < 1) r = 1.0 - r;
            t = lo + r * (hi - lo);
          }
        }

        // The other use, settled before anything is cut.
        int other_face = -1, other_pos = -1, other_dom = -1;
        double t2 = 0.0;
        gco::face* g = nullptr;
        if (e->nface == 2) {
          if (find_other_edge_use(block, face_id, k, &other_face, &other_pos, &other_dom) != 0)
            other_pos = -1;
          g = other_pos >= 0 ? face_at(block, other_face) : nullptr;
          if (!g) {
            progress_error("Normal at split %f %f %f\n", Y[0], Y[1], Y[2]);
            progress_error("Error in processing for sphere edge split - cannot match edge %d\n",
                           edge_id);
            return -1;
          }
          if (gco::pcurve* pc2 = g->edgecurve[other_pos]) {
            if (eval_face_edge_points(block, g->surfid, pc2, Y, &t2) != 0) {
              progress_error("Error in normal processing for edge2 split\n");
              return -1;
            }
            double lo, hi;
            get_pcurve_extents(pc2, &lo, &hi);
            // For the second use there is no estimate: when its parameter falls on an end, the
            // edge is left whole.
            if (std::fabs(t2 - lo) < 1e-6 || std::fabs(t2 - hi) < 1e-6) continue;
          }
        }

        // Neighbours: a pole use next to this one is acceptable only on a surface with both
        // ends collapsed, and only when the vertex on that side stays clear of the pole.
        const int prev = j > 0 ? k - 1 : first + n - 1;
        const int next = j < n - 1 ? k + 1 : first;
        const int start_v = f->direction[k] > 0 ? e->vertid[0] : e->vertid[1];
        const int end_v = f->direction[k] > 0 ? e->vertid[1] : e->vertid[0];
        auto side_ok = [&](int nb, int vid) {
          if (f->edgeptr[nb] > 0) return true;
          if (!both) return false;
          gco::vertex* v = vertex_at(block, vid);
          return v && dist3(v->org, pole.data()) >= F;
        };
        if (!side_ok(prev, start_v) || !side_ok(next, end_v)) continue;

        // Prepare the uv cuts, then take the slots: edge, curve, vertex.
        uv_parts mine, theirs;
        // The parts are copies, so a failure here or at the second face returns with the model
        // unchanged.
        if (cut_uv_curve(f->edgecurve[k], t, &mine) != 0) return -1;
        if (g && cut_uv_curve(g->edgecurve[other_pos], t2, &theirs) != 0) {
          mine.release();
          return -1;
        }
        const int old_count = block->count;
        int ids[3];
        if (take_slots(block, 3, ids) != 0) {
          mine.release();
          theirs.release();
          progress_error("Error in edge split process\n");
          return -1;
        }
        const int new_edge = ids[0], new_curve = ids[1], new_vertex = ids[2];
        // The first step that changes the model. Until it succeeds, the slots can be given back.
        if (split_curve(block, curve, new_curve, p) != 0) {
          mine.release();
          theirs.release();
          give_back_slots(block, old_count);
          progress_error("Error in splitting of sphere edge curve\n");
          return -1;
        }
        if (create_split_edge(block, edge_id, new_curve, Y, new_edge, new_vertex) != 0 ||
            commit_use_split(f, d, k, new_edge, &mine) != 0) {
          mine.release();
          theirs.release();
          progress_error("Error in edge split process\n");
          return -1;
        }
        if (g) {
          // On a seam both uses belong to this face, and the insertion at k has moved the later
          // positions up by one: with k = 2, position 5 is now 6.
          if (other_face == face_id && other_pos > k) ++other_pos;
          if (commit_use_split(g, other_dom, other_pos, new_edge, &theirs) != 0) {
            theirs.release();
            progress_error("Error in edge split process\n");
            return -1;
          }
        }
      }
    }
  }
  return 0;
}

namespace {

bool face_has_uv(const gco::face* f) {
  // A single uv curve is enough to count, so check_degenerate_vertex_loops neither rebuilds nor
  // later drops the data of a partly filled face.
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i)
    if (f->edgecurve[i]) return true;
  return false;
}

void free_face_uv(gco::face* f) {
  const int n = face_edge_use_count(f);
  for (int i = 0; i < n; ++i)
    if (f->edgecurve[i]) free_pcurve(&f->edgecurve[i]);
}

// Limits the edge splitting to these surface types, a revolution just with a conic generator.
// Other surfaces still get their loops aligned and their vertex loops.
bool splits_at_poles(gco_block* block, int surf) {
  gco_slot* s = gco_slot_at(block, surf);
  const int type = slot_type(s);
  if (type == GCO_PSURFACE || type == GCO_SPHERE) return true;
  if (type != GCO_SREVOLUTION || !s->record) return false;
  const auto* sr = static_cast<const gco::srevolution*>(s->record);
  return sr->curve && sr->curve->curve_type == GCO_CONIC;
}

// Start and end of a domain's uv chain (first curve's start, last curve's end).
bool domain_ends(const gco::face* f, int d, double s[2], double e[2]) {
  const int first = domain_start(f, d);
  if (first < 0 || f->nedges[d] <= 0) return false;
  const gco::pcurve* a = f->edgecurve[first];
  const gco::pcurve* b = f->edgecurve[first + f->nedges[d] - 1];
  if (!a || !b || a->npoints < 1 || b->npoints < 1 || !a->points || !b->points) return false;
  // Taken from the first and last control rows, which are stored relative to the origin in steps
  // of four doubles.
  s[0] = a->points[0] + a->origin[0];
  s[1] = a->points[1] + a->origin[1];
  const double* lp = b->points + 4 * (b->npoints - 1);
  e[0] = lp[0] + b->origin[0];
  e[1] = lp[1] + b->origin[1];
  return true;
}

struct pole_loop {
  double line[4];  // uv line start (u, v), end (u, v)
  double point[3];
};

// Puts the loops before the face's domains, each one use of a new vertex with its line.
int prepend_vertex_loops(gco::face* f, gco_block* block, const std::vector<pole_loop>& loops) {
  const int k = (int)loops.size();
  if (k == 0) return 0;
  const int n = face_edge_use_count(f);
  if (n < 0) return -1;
  std::vector<gco::pcurve*> lines(k, nullptr);
  std::vector<gco::vertex*> verts(k, nullptr);
  std::vector<entity_header*> heads(k, nullptr);
  auto* nedges = new (std::nothrow) int32_t[f->ndom + k];
  auto* ep = new (std::nothrow) int32_t[n + k];
  auto* dir = new (std::nothrow) int32_t[n + k];
  auto* ec = new (std::nothrow) gco::pcurve*[n + k]();
  bool ok = nedges && ep && dir && ec;
  for (int i = 0; ok && i < k; ++i) {
    const double* L = loops[i].line;
    create_uv_line(L[0], L[1], L[2], L[3], &lines[i]);
    verts[i] = create_vertex(2300, loops[i].point, f->solid, 0, nullptr);
    heads[i] = create_entity_header(600, GCO_VERTEX, 1, 'm', 'y', 'y', 'g');
    ok = lines[i] && verts[i] && heads[i];
  }
  std::vector<int> ids(k, -1);
  // Taken last, so the failure branch has no slots to return; take_slots restores the count
  // itself.
  if (ok && take_slots(block, k, ids.data()) != 0) ok = false;
  if (!ok) {
    for (int i = 0; i < k; ++i) {
      if (lines[i]) free_pcurve(&lines[i]);
      if (verts[i]) free_vertex(&verts[i]);
      if (heads[i]) free_entity_header(&heads[i]);
    }
    delete[] nedges;
    delete[] ep;
    delete[] dir;
    delete[] ec;
    return -1;
  }
  for (int i = 0; i < k; ++i) {
    // Looked up after take_slots, because the slot array may have moved while growing.
    gco_slot& s = block->slots[ids[i]];
    if (s.header) free_entity_header(&s.header);
    s.header = heads[i];
    s.record = verts[i];
    s.id = 0;
    s.second_id = -1;
    nedges[i] = 1;
    // The minus sign marks the use as a vertex: slot 57 is stored as -57.
    ep[i] = -ids[i];
    dir[i] = 1;
    ec[i] = lines[i];
  }
  // The old domains and uses follow the new ones in unchanged order. A face with nedges {4} and
  // two loops ends up with {1, 1, 4}.
  for (int d = 0; d < f->ndom; ++d) nedges[k + d] = f->nedges[d];
  for (int i = 0; i < n; ++i) {
    ep[k + i] = f->edgeptr[i];
    dir[k + i] = f->direction[i];
    ec[k + i] = f->edgecurve[i];
  }
  // Just the arrays are deleted. The uv curves they pointed to live on in the new ones.
  delete[] f->nedges;
  delete[] f->edgeptr;
  delete[] f->direction;
  delete[] f->edgecurve;
  f->nedges = nedges;
  f->edgeptr = ep;
  f->direction = dir;
  f->edgecurve = ec;
  f->ndom += k;
  return 0;
}

// The common body of the u and v forms. along = 0: poles at u ends, loops wrapping round
// v; along = 1: poles at v ends, loops wrapping round u.
int add_pole_vertex_loops(int code, gco::face* f, gco_block* block, int along) {
  if (!f || !block || face_edge_use_count(f) < 0) return -1;
  const int surf = f->surfid;
  int uc = 0, vc = 0;
  double box[4];
  if (check_surface_closed(block, surf, &uc, &vc, box) != 0) return -1;
  const double umin = box[0], vmin = box[1], umax = box[2], vmax = box[3];

  // Pole points and the point of the warning, before the face is changed.
  const double c_hi[2] = {umax, along == 0 ? vmin : vmax};
  const double c_lo[2] = {umin, vmin};
  const double c_warn[2] = {umax, vmin};
  double P_hi[3], P_lo[3], P_warn[3];
  if (eval_surface_points(block, surf, 1, c_hi, P_hi) != 0) {
    progress_error("ERROR: Error 1 in evaluation of suface with gco id %d\n", surf);
    return -1;
  }
  if (eval_surface_points(block, surf, 1, c_lo, P_lo) != 0) {
    progress_error("ERROR: Error 2 in evaluation of suface with gco id %d\n", surf);
    return -1;
  }
  if (eval_surface_points(block, surf, 1, c_warn, P_warn) != 0) return -1;

  int reached = 0;
  const int rc = along == 0 ? process_surface_domain_u(f, box, code, vc, &reached)
                            : process_surface_domain_v(f, box, code, uc, &reached);
  if (rc != 0) {
    progress_warn("WARN : ... Problem at %f %f %f\n", P_warn[0], P_warn[1], P_warn[2]);
    return -1;
  }
  // With 2 the face is finished. With 1 the work goes on, but a face without a wrapping loop then
  // stops further down without adding one.
  if (reached > 0) {
    if (align_face_uv_loops(f, block) != 0) return -1;
    if (reached == 2) return 0;
  }
  if (process_vertex_loop_domains(block, f, box, along == 0 ? 1 : 2) != 0) return -1;

  // Loops wrapping round the closed direction: their start position across it (pos), where
  // they start along it (at), their sense.
  const int ax = along == 0 ? 1 : 0;  // the wrapped coordinate
  const int ox = 1 - ax;              // the pole coordinate
  const double wrap_ext = box[2 + ax] - box[ax];
  auto area = [&](int d) {
    double a = 0.0;
    if (along == 0)
      face_loop_u_dv_area(f, d, &a);
    else
      face_loop_v_du_area(f, d, &a);
    return a;
  };
  int first_wrap = -1, sl = 0, sh = 0;
  double pos_lo = 0.0, pos_hi = 0.0, at0 = 0.0;
  for (int d = 0; d < f->ndom; ++d) {
    double s[2], e[2];
    if (!domain_ends(f, d, s, e)) continue;
    const double travel = e[ax] - s[ax];
    // A loop wraps when it travels the full range of the closed direction to within 0.1%. For a
    // range of 6.283 a travel of 6.28 counts, being off by 0.003 against an allowance of 0.0063.
    if (!(std::fabs(std::fabs(travel) - wrap_ext) < 0.001 * wrap_ext)) continue;
    const int sense = travel > 0.0 ? 1 : -1;
    if (first_wrap < 0) {
      first_wrap = d;
      pos_lo = pos_hi = s[ox];
      at0 = s[ax];
      sl = sh = sense;
    } else if (std::fabs(s[ax] - at0) < 0.001 * wrap_ext) {
      if (s[ox] < pos_lo) {
        pos_lo = s[ox];
        sl = sense;
      } else if (s[ox] > pos_hi) {
        pos_hi = s[ox];
        sh = sense;
      }
    } else if (area(d) * sense < area(first_wrap) * sl) {
      pos_lo = s[ox];
      sl = sense;
    } else {
      pos_hi = s[ox];
      sh = sense;
    }
  }

  bool need_hi = false, need_lo = false;
  // The face lies to the left of a loop, so the sense of the outermost loops shows which ends it
  // covers. Along u, loops at u = 2 running up and u = 5 running down leave two caps and need both
  // ends; with the senses exchanged the face is the strip between them and needs none. For v the
  // signs turn round.
  if (first_wrap >= 0) {
    if (along == 0) {
      need_hi = sh <= 0;
      need_lo = sl >= 0;
    } else {
      need_hi = sh >= 0;
      need_lo = sl <= 0;
    }
    if ((need_lo && code == 2) || (need_hi && code == 1)) {
      progress_warn("WARN : Unable to process degenerate surface edges for surface id %d\n", surf);
      return -1;
    }
    if (!need_hi && !need_lo) return 0;
  } else {
    if (reached > 0) return 0;
    double a0 = 0.0;
    face_loop_v_du_area(f, 0, &a0);
    const bool closed_both = uc > 0 && vc > 0;
    if (along == 0 && closed_both) {
      // With both directions closed, the largest loop of either sign decides. Areas of -5 and 3
      // mean there is nothing to add, -2 and 3 go on to the vertex loops.
      double most_neg = 0.0, most_pos = 0.0;
      bool any_neg = false, any_pos = false;
      for (int d = 0; d < f->ndom; ++d) {
        if (f->nedges[d] <= 0) continue;
        double a = 0.0;
        face_loop_v_du_area(f, d, &a);
        if (a < 0.0 && (!any_neg || a < most_neg)) most_neg = a, any_neg = true;
        if (a > 0.0 && (!any_pos || a > most_pos)) most_pos = a, any_pos = true;
      }
      if (any_neg && (!any_pos || std::fabs(most_neg) > most_pos)) return 0;
    } else if (a0 < 0.0 || (f->ndom == 1 && !(a0 > 0.0 && code == 3))) {
      // A lone loop running clockwise is a hole: the face goes round both poles.
      return 0;
    }
    // Without a wrapping loop the face takes in both ends, so both have to collapse.
    if (code != 3) {
      progress_warn("WARN : Unable to process degenerate surface edges for surf id %d\n", surf);
      return -1;
    }
    // In the v form alone, success here completes the face without vertex loops.
    if (along == 1 && close_seam_only_loop(f, box) == 0) return 0;
    need_hi = need_lo = true;
  }

  std::vector<pole_loop> loops;
  if (need_hi) {
    pole_loop L;
    if (along == 0) {
      // The four lines run round the range with the face on their left: up at umax, from right to
      // left at vmax, down at umin and from left to right at vmin. Reversing one would put the
      // face on its outer side.
      const double line[4] = {umax, vmin, umax, vmax};
      for (int i = 0; i < 4; ++i) L.line[i] = line[i];
    } else {
      const double line[4] = {umax, vmax, umin, vmax};
      for (int i = 0; i < 4; ++i) L.line[i] = line[i];
    }
    for (int i = 0; i < 3; ++i) L.point[i] = P_hi[i];
    loops.push_back(L);
  }
  if (need_lo) {
    pole_loop L;
    if (along == 0) {
      const double line[4] = {umin, vmax, umin, vmin};
      for (int i = 0; i < 4; ++i) L.line[i] = line[i];
    } else {
      const double line[4] = {umin, vmin, umax, vmin};
      for (int i = 0; i < 4; ++i) L.line[i] = line[i];
    }
    for (int i = 0; i < 3; ++i) L.point[i] = P_lo[i];
    loops.push_back(L);
  }
  return prepend_vertex_loops(f, block, loops);
}

}  // namespace

int add_pole_vertex_loops_u(int du, gco::face* f, gco_block* block) {
  return add_pole_vertex_loops(du, f, block, 0);
}

int add_pole_vertex_loops_v(int dv, gco::face* f, gco_block* block) {
  return add_pole_vertex_loops(dv, f, block, 1);
}

// Entry point for one face. cu and cv tell whether the surface is closed in u and v, du and dv
// which ends collapse. Without a closed direction or a collapsed end there is nothing to do and
// the answer is 0.
int check_degenerate_vertex_loops(gco_block* block, int face_id, int cu, int cv, int du,
                                  int dv) {
  gco::face* f = face_at(block, face_id);
  if (!f) return -1;
  if (cu + cv <= 0 || du + dv <= 0) return 0;
  // Remembers that the uv curves are made here, so that they can be dropped again at the end. A
  // failed rebuild may leave some behind, and these are freed too.
  const bool made = !face_has_uv(f);
  if (made && regen_face_uv_data(block, face_id) != 0) {
    free_face_uv(f);
    return -1;
  }
  int result = 0;
  // Splitting precedes the alignment and the vertex loops because it adds uses and replaces uv
  // curves that those steps read.
  if (splits_at_poles(block, f->surfid)) result = split_edges_at_degenerate(face_id, block);
  if (cu + cv > 0) result = align_face_uv_loops(f, block);
  // Ends collapsing in u matter when v is closed, and the other way round. A sphere closed in u
  // with dv = 3 gets the v form alone.
  if (cv > 0 && du > 0) result = add_pole_vertex_loops_u(du, f, block);
  if (cu > 0 && dv > 0) result = add_pole_vertex_loops_v(dv, f, block);
  // This also frees the lines of vertex loops added above; the loops themselves stay in the face
  // as uses.
  if (made) free_face_uv(f);
  return result;
}
