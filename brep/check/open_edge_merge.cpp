// Merging of coincident open edges between the faces of bodies read face by face.

#include "brep/check/open_edge_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

#include "brep/check/edge_curve_refit.h"
#include "brep/check/sew_index.h"
#include "brep/check/sewing_debug.h"
#include "brep/check/surface_normal.h"
#include "brep/check/topo_records.h"
#include "brep/check/topology_edit.h"
#include "brep/check/vertex_refit.h"
#include "framework/run_log.h"
#include "gco/dispatch.h"
#include "gco/entity_header.h"
#include "gco/records/conic.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/srevolution.h"
#include "gco/records/string.h"
#include "gco/vector_algebra.h"
#include "geometry/curves/curve_edit.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/curve_to_pcurve.h"
#include "geometry/curves/knots.h"
#include "geometry/curves/planes_lines.h"
#include "geometry/surfaces/conic_constructions.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

constexpr int kNoMemory = 1003;
constexpr int kNoEval = 1005;
// The one status the walk in merge_coincident_edges steps over; the other three codes end the
// walk.
constexpr int kNoMerge = 1008;
constexpr int kNoNormal = 1009;
constexpr double kTwoPi = 6.28318530717958647692;

double dot3(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Squared distance: callers compare it with a squared tolerance or take the root themselves.
double dist2(const double* a, const double* b) {
  const double d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  return dot3(d, d);
}

// The slot's header type code, 0 without a header.
int header_type(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s && s->header ? (signed char)s->header->type : 0;
}

// An edge that a group may take: a type-24 header, a record, one face.
gco::edge* open_edge(gco_block* block, int id) {
  if (header_type(block, id) != GCO_EDGE) return nullptr;
  gco::edge* e = topo::edge_at(block, id);
  // An edge kept by an earlier merge has nface 2 and is refused here, so it cannot enter a second
  // group.
  return e && e->nface == 1 ? e : nullptr;
}

// The curve record of an edge and its header type (0 when missing).
void* edge_curve(gco_block* block, const gco::edge* e, int* type) {
  gco_slot* s = gco_slot_at(block, e->curvid);
  *type = s && s->header && s->record ? (signed char)s->header->type : 0;
  return *type ? s->record : nullptr;
}

// Start point, start tangent, end point, end tangent of an edge's curve (normalised 0, 1).
struct end_frame {
  double p0[3], t0[3], p1[3], t1[3];
};

int end_frames(gco_block* block, const int* edges, int count, std::vector<end_frame>* out) {
  out->assign(count, end_frame{});
  for (int i = 0; i < count; ++i) {
    const gco::edge* e = topo::edge_at(block, edges[i]);
    if (e == nullptr) return kNoEval;
    const double t[2] = {0.0, 1.0};
    double r[12];
    // The fifth argument 1 goes with parameters normalised to 0..1; elsewhere 0 goes with the
    // curve's own parameters, such as those a projection returns. Each parameter fills six
    // doubles, point then tangent. One edge that cannot be evaluated fails the whole list.
    if (eval_gco_curve_tangents(block, e->curvid, 2, t, 1, r) != 0) return kNoEval;
    end_frame& f = (*out)[i];
    for (int k = 0; k < 3; ++k) {
      f.p0[k] = r[k], f.t0[k] = r[3 + k], f.p1[k] = r[6 + k], f.t1[k] = r[9 + k];
    }
  }
  return 0;
}

void negate(double* v) {
  for (int k = 0; k < 3; ++k) v[k] = -v[k];
}

int edge_samples(gco_block* block, int edge_id, std::vector<double>* s, int* count) {
  const gco::edge* e = topo::edge_at(block, edge_id);
  if (e == nullptr) return kNoEval;
  return sample_curve_points(block, e->curvid, s, count);
}

double deviation_to_edge(const std::vector<double>& s, int count, gco_block* block, int edge_id,
                         double tol) {
  const gco::edge* e = topo::edge_at(block, edge_id);
  double dev = 0.0;
  if (e != nullptr) max_curve_deviation(s, count, block, e->curvid, tol, &dev);
  return dev;
}

// Replaces the record of curve slot id by rec of type (the old record freed).
void replace_curve_record(gco_block* block, int id, void* rec, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || rec == nullptr) return;
  if (s->record) free_gco_data(block->slots, id);
  // The header still holds the old type here, so the free matches the old record. The new type
  // must go in after this, together with the new record, because the type decides how the record
  // is read.
  if (s->record) topo::free_curve_record(s->record, topo::slot_type(s));
  s->record = rec;
  if (s->header) s->header->type = static_cast<int8_t>(type);
}

// Reverses strings, conics and pcurves; a record of another type is left as it is.
void reverse_curve_record(void* rec, int type) {
  if (type == GCO_STRING) {
    auto* s = static_cast<gco::string*>(rec);
    reverse_string(&s);
  } else if (type == GCO_CONIC) {
    auto* c = static_cast<gco::conic*>(rec);
    reverse_conic(&c);
  } else if (type == GCO_PCURVE) {
    auto* p = static_cast<gco::pcurve*>(rec);
    reverse_pcurve_with_cache(&p);
  }
}

// Copy of edge a's curve record as the fallback result of the fit.
void copy_of_curve(gco_block* block, const gco::edge* a, void** record, int* type) {
  void* rec = edge_curve(block, a, type);
  *record = rec ? topo::copy_curve_record(rec, *type) : nullptr;
}

// Gives -1 for a missing face, which header_type and the surface calls then receive as the surface
// id.
int surface_of_face(gco_block* block, int face_id) {
  const gco::face* f = topo::face_at(block, face_id);
  return f ? f->surfid : -1;
}

// The plane's cut of a surface of revolution, over the arc of edge a (from its start vertex
// to its end vertex in a's sense). 0 with *out, or -1.
int plane_srev_cut(gco_block* block, const gco::edge* a, int plane_id, int srev_id,
                   gco::conic** out) {
  // Both slots are dereferenced unchecked: the caller must pass ids whose header types it has
  // already read as plane and surface of revolution, as fit_edge_curve_to_faces does.
  auto* pl = static_cast<gco::plane*>(gco_slot_at(block, plane_id)->record);
  auto* sr = static_cast<gco::srevolution*>(gco_slot_at(block, srev_id)->record);
  gco::conic* c = nullptr;
  if (!pl || !sr || intersect_srev_line_plane(sr, pl, &c) != 0 || c == nullptr) return -1;
  const gco::vertex* v0 = topo::vertex_at(block, a->vertid[0]);
  const gco::vertex* v1 = topo::vertex_at(block, a->vertid[1]);
  const double half[1] = {0.5};
  double mid[6], foot[3], t0 = 0, t1 = 0, tm = 0, d = 0;
  if (!v0 || !v1 || eval_gco_curve_tangents(block, a->curvid, 1, half, 1, mid) != 0 ||
      project_point_to_conic(c, v0->org, foot, &t0, &d) != 0 ||
      project_point_to_conic(c, v1->org, foot, &t1, &d) != 0 ||
      project_point_to_conic(c, mid, foot, &tm, &d) != 0) {
    // The conic belongs to this function until it is handed out at the end, so each failure from
    // here on frees it.
    free_conic(&c);
    return -1;
  }
  // The full conic runs from 0 to 2 pi; keep the way from v0 to v1 through a's middle.
  auto wrap = [](double t) {
    while (t < 0.0) t += kTwoPi;
    while (t >= kTwoPi) t -= kTwoPi;
    return t;
  };
  t0 = wrap(t0), t1 = wrap(t1), tm = wrap(tm);
  // The end angle is lifted a turn when it does not lie beyond the start, so that the arc is
  // increasing: t0 = 5 and t1 = 1 give e = 7.283. The middle is lifted in the same way below, so
  // tm = 0.2 becomes 6.483 and counts as inside.
  double e = t1 <= t0 ? t1 + kTwoPi : t1;
  const bool closed = a->vertid[0] == a->vertid[1];
  if (closed) e = t0 + kTwoPi;
  double m = tm < t0 ? tm + kTwoPi : tm;
  if (closed) {
    // A full turn's middle is opposite its start either way round: a's quarter point tells
    // the sense, which the cut must keep or the faces' uses would run backwards.
    const double quarter[1] = {0.25};
    double q[6], tq = 0;
    if (eval_gco_curve_tangents(block, a->curvid, 1, quarter, 1, q) != 0 ||
        project_point_to_conic(c, q, foot, &tq, &d) != 0) {
      free_conic(&c);
      return -1;
    }
    // With t0 = 0, a quarter point at 1.57 falls inside the half turn up to 3.14 and the conic
    // keeps its sense; one at 4.71 falls outside and the conic is reversed.
    tq = wrap(tq);
    m = tq < t0 ? tq + kTwoPi : tq;
    e = t0 + 0.5 * kTwoPi;  // the quarter point lies on the first half turn
  }
  if (!(m > t0 && m < e)) {
    // a runs the other way round: reverse the conic (angles negated) and cut again.
    reverse_conic(&c);
    // Reversal negates the angles. For t0 = 1, t1 = 2 and a middle at 4, the arc from 1 to 2
    // misses the middle; the new start is 5.283 and the new end 4.283 + 6.283 = 10.566, and the
    // middle, now at 8.566, lies between them.
    t0 = wrap(-t0), t1 = wrap(-t1);
    e = t1 <= t0 ? t1 + kTwoPi : t1;
  }
  // The half turn served the sense test alone; a closed edge gets its full turn back here, counted
  // from the start angle, which may have changed in the reversal.
  if (closed) e = t0 + kTwoPi;
  c->start_angle = t0;
  c->end_angle = e;
  *out = c;
  return 0;
}

}  // namespace

// Works on vectors of any length, since both sides of the last test scale with uu * vv: what is
// compared is 1 - cos squared, the sine squared, with 0.008, about 5.1 degrees. For (1,0,0) and
// (2,0.1,0) the difference is 0.01 against 0.032, so 1; with (2,0.2,0) it is 0.04 against 0.032,
// so 0. Opposite, perpendicular and zero vectors leave at the first test.
int same_direction(const double u[3], const double v[3]) {
  const double d = dot3(u, v);
  if (!(d > 0.0)) return 0;
  const double uu = dot3(u, u), vv = dot3(v, v);
  return 0.008 * uu * vv > std::fabs(d * d - uu * vv) ? 1 : 0;
}

int sample_curve_points(gco_block* block, int curve_id, std::vector<double>* samples, int* count) {
  *count = 0;
  // The count stays 0 until the evaluation at the end has succeeded, so after a failure it must be
  // the count, not the size of the vector, that tells how many samples are usable.
  samples->clear();
  gco_slot* s = gco_slot_at(block, curve_id);
  if (s == nullptr || s->record == nullptr) return kNoEval;
  const int type = topo::slot_type(s);
  std::vector<double> k;
  int a = 10;
  if (type == GCO_PCURVE) {
    const auto* pc = static_cast<const gco::pcurve*>(s->record);
    if (pc->knots == nullptr || pc->degree < 1) return kNoEval;
    int m = 0;
    double* kv = nullptr;
    // The knot array is handed over to this function, which copies it and deletes it on both ways
    // out. At least two distinct knots are needed, because the sampling below reads k[0] and k[1]
    // unconditionally.
    get_distinct_knots(pc->knots, pc->npoints + pc->degree - 1, pc->degree, &m, &kv);
    if (kv == nullptr || m < 2) {
      delete[] kv;
      return m < 2 && kv == nullptr ? kNoMemory : kNoEval;
    }
    k.assign(kv, kv + m);
    delete[] kv;
    a = pc->degree + 1;
  } else {
    double k0 = 0.0, k1 = 0.0;
    if (get_curve_extents(block, curve_id, &k0, &k1) != 0 || !(k1 > k0)) return kNoEval;
    k = {k0, k1};
    if (type == GCO_CONIC) {
      // Steps grow with the range: 6.283 gives 41.9 and so 42 steps, 1.571 gives 10.5 and so 11.
      // The limit keeps the conversion to int in range and the sample list bounded, and its
      // negated form refuses a NaN as well.
      const double span = (k1 - k0) * 20.0 / 3.0;
      if (!(span < 1e6)) return kNoEval;
      a = 1 + (int)span;
    }
  }
  std::vector<double> t;
  try {
    // The first span starts slightly inside the curve and gets an extra sample a third of a step
    // further on, from which the regular steps are counted. For knots 0 and 1 with a = 10 the list
    // begins 0.0001, 0.0334, 0.1334.
    const double p0 = 0.9999 * k[0] + 0.0001 * k[1];
    double step = (k[1] - p0) / a;
    t.push_back(p0);
    const double p1 = p0 + (k[1] - p0) / (3.0 * a);
    t.push_back(p1);
    for (int i = 1; i < a; ++i) t.push_back(p1 + i * step);
    t.push_back(k[1]);
    for (size_t j = 2; j < k.size(); ++j) {
      step = (k[j] - k[j - 1]) / a;
      for (int i = 1; i < a; ++i) t.push_back(k[j - 1] + i * step);
      t.push_back(k[j]);
    }
    // Moves the sample at the last knot back into the span, then adds one just short of the end.
    // For knots 0, 1, 2 with a = 4 the step is 0.25, so after 1.75 come 1.9165 and 1.9999 in place
    // of 2. It relies on step still being that of the last span.
    t.back() = t[t.size() - 2] + 0.666 * step;
    t.push_back(0.9999 * k.back() + 0.0001 * k[k.size() - 2]);
    samples->resize(6 * t.size());
  } catch (const std::bad_alloc&) {
    return kNoMemory;
  }
  if (eval_gco_curve_tangents(block, curve_id, (int)t.size(), t.data(), 0, samples->data()) != 0)
    return kNoEval;
  *count = (int)t.size();
  return 0;
}

int max_curve_deviation(const std::vector<double>& samples, int count, gco_block* block,
                        int curve_id, double tol, double* deviation) {
  // The measure runs one way, from the samples to the curve. A curve that goes on beyond the
  // samples still gives a small value, which is why match_edge_pair compares the ends separately.
  double worst = 0.0;
  for (int i = 0; i < count && 6 * (size_t)i + 2 < samples.size(); ++i) {
    double foot[3], t = 0.0, d = 0.0;
    if (project_point_to_curve_tol(block, curve_id, &samples[6 * i], 0.01 * tol, foot, &t, &d) ==
            0 &&
        d > worst)
      worst = d;
  }
  *deviation = worst;
  return 0;
}

int match_edge_pair(gco_block* block, int a, int b, double tol, double* deviation) {
  *deviation = 100.0 * tol;
  const gco::edge* A = topo::edge_at(block, a);
  const gco::edge* B = topo::edge_at(block, b);
  if (A == nullptr || B == nullptr) return kNoMerge;
  bool same = false;
  if (B->vertid[0] == A->vertid[0] && B->vertid[1] == A->vertid[1])
    same = true;
  else if (!(B->vertid[0] == A->vertid[1] && B->vertid[1] == A->vertid[0]))
    return kNoMerge;
  // The same vertex is projected onto both curves, so pa[end] and pb[end] belong together even
  // when b runs the other way. Its tangents alone then need turning, not the order of its ends.
  double pa[2][6], pb[2][6];
  for (int end = 0; end < 2; ++end) {
    const gco::vertex* v = topo::vertex_at(block, A->vertid[end]);
    if (v == nullptr) return kNoEval;
    double foot[3], t = 0.0, d = 0.0;
    if (project_point_to_curve_tol(block, A->curvid, v->org, 0.05 * tol, foot, &t, &d) != 0 ||
        eval_gco_curve_tangents(block, A->curvid, 1, &t, 0, pa[end]) != 0)
      return kNoEval;
    if (project_point_to_curve_tol(block, B->curvid, v->org, 0.05 * tol, foot, &t, &d) != 0 ||
        eval_gco_curve_tangents(block, B->curvid, 1, &t, 0, pb[end]) != 0)
      return kNoEval;
    if (!same) negate(&pb[end][3]);
  }
  for (int end = 0; end < 2; ++end) {
    const double d2 = dist2(pa[end], pb[end]);
    // Squared against squared. The debug line reports near misses, gaps above tol but below 5 tol,
    // hence the factor 25.
    if (d2 > tol * tol) {
      if (sew_solid_debug && d2 < 25.0 * tol * tol)
        progress_info("Merge offset distance %f for edges %d, %d\n", std::sqrt(d2), a, b);
      return kNoMerge;
    }
    // A coarse sense test that refuses tangents more than 90 degrees apart; closeness along the
    // curves is left to the samples below. The group merges use the much tighter same_direction
    // instead.
    if (dot3(&pa[end][3], &pb[end][3]) < 0.0) return kNoMerge;
  }
  std::vector<double> s;
  int count = 0;
  const int rc = edge_samples(block, a, &s, &count);
  if (rc != 0) return rc;
  max_curve_deviation(s, count, block, B->curvid, tol, deviation);
  // Strict, so a deviation of exactly tol does not count as coincident.
  if (*deviation < tol) return 1;
  if (sew_solid_debug && *deviation < 5.0 * tol)
    progress_info("Merge offset distance %f for edges %d, %d\n", *deviation, a, b);
  return 0;
}

void keep_simpler_edge_curve(gco_block* block, int a, int b, int sense_a, int sense_b) {
  const gco::edge* A = topo::edge_at(block, a);
  const gco::edge* B = topo::edge_at(block, b);
  // Edges already on one curve slot have nothing to choose between.
  if (A == nullptr || B == nullptr || A->curvid == B->curvid) return;
  int ta = 0, tb = 0;
  void* ra = edge_curve(block, A, &ta);
  void* rb = edge_curve(block, B, &tb);
  if (ra == nullptr || rb == nullptr) return;
  bool replace = false;
  // The order of these tests is the ranking, and a tie keeps a's curve. Between pcurves the degree
  // decides first: degree 2 with 20 points replaces degree 3 with 8, and at equal degree 5 points
  // replace 8.
  if (ta == GCO_STRING)
    replace = false;
  else if (tb == GCO_STRING)
    replace = true;
  else if (ta == GCO_CONIC)
    replace = false;
  else if (tb == GCO_CONIC)
    replace = true;
  else if (ta == GCO_PCURVE && tb == GCO_PCURVE) {
    const auto* pa = static_cast<const gco::pcurve*>(ra);
    const auto* pb = static_cast<const gco::pcurve*>(rb);
    replace = pb->degree < pa->degree || (pb->degree == pa->degree && pb->npoints < pa->npoints);
  }
  if (!replace) return;
  // A copy is needed because merge_edge_pair deletes b's curve entity right after this. It is
  // reversed for unequal senses so that a's curve still runs from a's first vertex to its second.
  void* copy = topo::copy_curve_record(rb, tb);
  if (copy == nullptr) return;
  if (sense_a != sense_b) reverse_curve_record(copy, tb);
  replace_curve_record(block, A->curvid, copy, tb);
}

int fit_edge_curve_to_faces(gco_block* block, int a, int b, double tol, void** record, int* type) {
  *record = nullptr;
  *type = 0;
  const gco::edge* A = topo::edge_at(block, a);
  const gco::edge* B = topo::edge_at(block, b);
  if (A == nullptr || B == nullptr) return 0;
  // merge_edge_pair has already entered b's face as a's second one when it calls this; for a pair
  // not yet joined the face is taken from b. Both ways lead to the same face.
  const int f2 = A->nface == 2 ? A->faceid[1] : B->faceid[0];
  const int S1 = surface_of_face(block, A->faceid[0]);
  const int S2 = surface_of_face(block, f2);
  int ta = 0, tb = 0;
  void* ra = edge_curve(block, A, &ta);
  edge_curve(block, B, &tb);
  *type = ta;
  if (ra == nullptr) return 0;

  if (ta == GCO_STRING && tb == GCO_STRING) {
    double ends[6], dir[3];
    if (get_line_direction(static_cast<const gco::string*>(ra), ends, dir) == 0) {
      bool ok = true;
      double fresh[6];
      for (int end = 0; end < 2 && ok; ++end) {
        const double* p = &ends[3 * end];
        double r1[9], r2[9], uv1[2] = {0, 0}, uv2[2] = {0, 0};
        if (project_point_to_surface(p, block, S1, 0.01 * tol, 0, 1, r1, uv1) != 0 ||
            project_point_to_surface(p, block, S2, 0.01 * tol, 0, 1, r2, uv2) != 0) {
          ok = false;
          break;
        }
        double mid[3];
        for (int k = 0; k < 3; ++k) mid[k] = 0.5 * (r1[k] + r2[k]);
        const double gap = std::sqrt(dist2(r1, r2));
        // Feet nearly together are replaced by their midpoint. For tol 0.01, feet 0.0005 apart do
        // so, while feet 0.004 apart exceed 0.001 and a common point of both surfaces is sought
        // from the first foot. It is accepted only when nearer to the midpoint than the feet are
        // to each other, so the solver cannot carry the end far along the surfaces.
        if (gap > 0.1 * tol) {
          double q[3] = {r1[0], r1[1], r1[2]}, n1[3], n2[3];
          if (point_on_two_surfaces(block, S1, S2, 0.01 * tol, q, n1, n2, uv1, uv2, 1) == 0 &&
              std::sqrt(dist2(q, mid)) < gap)
            for (int k = 0; k < 3; ++k) mid[k] = q[k];
        }
        for (int k = 0; k < 3; ++k) fresh[3 * end + k] = mid[k];
      }
      if (ok) {
        // The new ends go into a copy, so a's own record stays whole if either end cannot be set;
        // the copy is then freed and the plain copy below is returned.
        auto* copy = static_cast<gco::string*>(topo::copy_curve_record(ra, GCO_STRING));
        if (copy && set_string_end_point(copy, &fresh[0], 0) == 0 &&
            set_string_end_point(copy, &fresh[3], 1) == 0) {
          *record = copy;
          *type = GCO_STRING;
          return 0;
        }
        if (copy) topo::free_curve_record(copy, GCO_STRING);
      }
    }
    copy_of_curve(block, A, record, type);
    return 0;
  }

  if (ta == GCO_CONIC && tb == GCO_CONIC) {
    const int t1 = header_type(block, S1), t2 = header_type(block, S2);
    int pl = -1, sr = -1;
    if (t1 == GCO_PLANE && t2 == GCO_SREVOLUTION) pl = S1, sr = S2;
    if (t2 == GCO_PLANE && t1 == GCO_SREVOLUTION) pl = S2, sr = S1;
    gco::conic* c = nullptr;
    if (pl >= 0 && plane_srev_cut(block, A, pl, sr, &c) == 0) {
      *record = c;
      *type = GCO_CONIC;
      return 0;
    }
  }

  // A string is refitted through its degree-1 pcurve; the edge keeps its own string until
  // the caller replaces it.
  gco::pcurve* pc = nullptr;
  if (ta == GCO_STRING) {
    if (string_to_pcurve(static_cast<const gco::string*>(ra), &pc) == 0 && pc) {
      *record = pc;
      *type = GCO_PCURVE;
      return 0;
    }
  } else if (massage_edge_curve(block, A->curvid, 3, 1, S1, S2, 0.1 * tol, &pc) == 0 && pc) {
    *record = pc;
    *type = GCO_PCURVE;
    return 0;
  }
  // A failed refit may still have left a pcurve behind; it is freed before the fallback.
  if (pc) free_pcurve(&pc);
  copy_of_curve(block, A, record, type);
  return 0;
}

int merge_edge_pair(gco_block* block, int a, int b, int sense_a, int sense_b, double deviation,
                    double tol) {
  gco::edge* A = topo::edge_at(block, a);
  gco::edge* B = topo::edge_at(block, b);
  if (A == nullptr || B == nullptr || a == b || A->nface != 1 || B->nface != 1) return kNoMerge;
  // Taken by value now, since b's record is deleted before the function ends.
  const int C = B->faceid[0];
  gco::face* fc = topo::face_at(block, C);
  int dom = -1, pos = -1, use = -1;
  if (fc == nullptr || fc->ndom < 1 || find_face_edge(fc, b, &dom, &pos, &use) != 0)
    return kNoMerge;
  const bool closed = A->vertid[0] == A->vertid[1];
  // Every refusal before anything changes: b must stand in its vertices' lists.
  for (int end = 0; end < (closed ? 1 : 2); ++end) {
    const gco::vertex* v = topo::vertex_at(block, A->vertid[end]);
    bool found = false;
    for (int i = 0; v && i < v->ncurves && v->edgelist; ++i) found = found || v->edgelist[i] == b;
    if (!found) return kNoMerge;
  }

  // The face must be entered before the curve is chosen, because fit_edge_curve_to_faces reads a's
  // second face when nface is 2.
  A->faceid[1] = C;
  A->nface = 2;
  fc->edgeptr[use] = a;
  // The loop of b's face must still be walked the same way over an edge that may run the other
  // way: a use with direction 1 and senses 1 and -1 becomes -1, while equal senses leave it
  // unchanged.
  fc->direction[use] *= sense_a * sense_b;
  if (sew_solid_debug)
    progress_info("Merge edge %d with edge %d between vertices %d & %d, faces %d & %d\n", a, b,
                  A->vertid[0], A->vertid[1], A->faceid[0], C);

  if (deviation < 0.1 * tol) {
    keep_simpler_edge_curve(block, a, b, sense_a, sense_b);
  } else {
    void* rec = nullptr;
    int type = 0;
    fit_edge_curve_to_faces(block, a, b, tol, &rec, &type);
    // The slot takes over the new record. With a null record a's present curve simply stays.
    if (rec != nullptr) replace_curve_record(block, A->curvid, rec, type);
  }

  // The curve id has to be read before b goes, and a curve that a uses too must not be deleted
  // with it.
  const int b_curve = B->curvid;
  if (b_curve != A->curvid && gco_slot_at(block, b_curve) != nullptr)
    delete_gco_entity(block->slots, b_curve);
  B = nullptr;
  delete_gco_entity(block->slots, b);

  const int v0 = A->vertid[0], v1 = A->vertid[1];
  if (closed) {
    // b leaves the vertex's list before the refit, so the refit does not meet the id of a deleted
    // edge there. A closed edge has a single vertex, which is handled once.
    remove_vertex_edge(topo::vertex_at(block, v0), b);
    refit_vertex_edges(block, v0, 0.05 * tol);
    return 0;
  }
  for (int v : {v0, v1}) {
    gco::vertex* vr = topo::vertex_at(block, v);
    if (vr == nullptr) continue;
    for (int i = 0; i < vr->ncurves; ++i) {
      if (vr->edgelist[i] != b) continue;
      // Closes the gap by moving the later entries down one place, which keeps their order; the
      // list's storage is not resized.
      for (int j = i + 1; j < vr->ncurves; ++j) vr->edgelist[j - 1] = vr->edgelist[j];
      --vr->ncurves;
      break;
    }
    refit_vertex_edges(block, v, 0.05 * tol);
  }
  return 0;
}

int merge_closed_edge_group(gco_block* block, const int* group, int size, double tol) {
  std::vector<end_frame> fr;
  int rc = end_frames(block, group, size, &fr);
  if (rc != 0) return rc;
  std::vector<char> taken(size, 0);
  for (int i = 0; i < size; ++i) {
    if (taken[i]) continue;
    std::vector<double> s;
    int count = 0;
    if ((rc = edge_samples(block, group[i], &s, &count)) != 0) return rc;
    // These are positions in the group, not edge ids, because the end frames and taken are indexed
    // the same way.
    std::vector<int> pair{i}, sense{1};
    double dev = 0.0;
    for (int j = i + 1; j < size; ++j) {
      if (taken[j]) continue;
      int sj = 0;
      double ms[3], me[3];
      // At a single vertex the vertex ids cannot tell the sense, so the tangents must. An edge
      // running the other way leaves where i arrives, so its negated start tangent is compared
      // with i's end tangent, and its negated end tangent with i's start tangent.
      for (int k = 0; k < 3; ++k) ms[k] = -fr[j].t0[k], me[k] = -fr[j].t1[k];
      if (same_direction(fr[i].t1, fr[j].t1) && same_direction(fr[i].t0, fr[j].t0))
        sj = 1;
      else if (same_direction(fr[i].t1, ms) && same_direction(fr[i].t0, me))
        sj = -1;
      if (sj == 0) continue;
      const double d = deviation_to_edge(s, count, block, group[j], tol);
      if (!(d < tol)) continue;
      pair.push_back(j);
      sense.push_back(sj);
      taken[j] = 1;
      dev = d;
    }
    if (pair.size() == 2) {
      // The status is not passed on: a refused pair stays as it is and the rest of the group is
      // still tried.
      merge_edge_pair(block, group[i], group[pair[1]], 1, sense[1], dev, tol);
      taken[i] = 1;
    } else if (pair.size() > 2) {
      return kNoMerge;
    }
  }
  return 0;
}

int merge_edges_by_face_side(gco_block* block, const int* edges, const int* senses, int count,
                             double tol) {
  struct side {
    int edge, sense;
    double w[3];
  };
  std::vector<side> list;
  double M[6];
  {
    const gco::edge* e0 = topo::edge_at(block, edges[0]);
    const double half = 0.5;
    if (e0 == nullptr || eval_gco_curve_tangents(block, e0->curvid, 1, &half, 1, M) != 0)
      return kNoEval;
  }
  for (int i = 0; i < count; ++i) {
    const gco::edge* e = topo::edge_at(block, edges[i]);
    if (e == nullptr) return kNoEval;
    double pt[6];
    if (i == 0) {
      for (int k = 0; k < 6; ++k) pt[k] = M[k];
    } else {
      double foot[3], t = 0.0, d = 0.0;
      // Every edge is measured near the same place, the first edge's midpoint, so that the in-face
      // directions can be compared with each other. The foot parameter is the curve's own, hence
      // the 0 in the evaluation.
      if (project_point_to_curve_tol(block, e->curvid, M, tol, foot, &t, &d) != 0 ||
          eval_gco_curve_tangents(block, e->curvid, 1, &t, 0, pt) != 0)
        return kNoEval;
    }
    const gco::face* f = topo::face_at(block, e->faceid[0]);
    int dom = -1, pos = -1, use = -1;
    if (f == nullptr || find_face_edge(f, edges[i], &dom, &pos, &use) != 0) return kNoNormal;
    double T[3] = {pt[3], pt[4], pt[5]};
    // The tangent is turned to the way the face's loop runs. Without that, two uses on the same
    // side of the edge could give opposite directions W.
    if (f->direction[use] < 0) negate(T);
    double res[9], uv[2] = {0, 0}, N[3], W[3];
    // res holds the foot and the two surface derivatives, whose cross product is the normal. Where
    // they are parallel or vanish, or the tangent lies along the normal, no direction exists and
    // nothing has been merged yet.
    if (project_point_to_surface(pt, block, f->surfid, tol, 0, 1, res, uv) != 0 ||
        vec_unit_cross(&res[3], &res[6], N, 1e-12) != 0 || vec_unit_cross(N, T, W, 1e-12) != 0)
      return kNoNormal;
    list.push_back({edges[i], senses[i], {W[0], W[1], W[2]}});
  }
  while (list.size() > 1) {
    // Unit vectors, so the largest dot product is the smallest angle; on a tie the earlier entry
    // wins. For (1,0,0) against (0,1,0) and (0.9,0.436,0) the second is taken. Of five edges, two
    // pairs are merged and the last is left open.
    size_t best = 1;
    for (size_t j = 2; j < list.size(); ++j)
      if (dot3(list[j].w, list[0].w) > dot3(list[best].w, list[0].w)) best = j;
    std::vector<double> s;
    int n = 0;
    int rc = edge_samples(block, list[0].edge, &s, &n);
    if (rc != 0) return rc;
    const double dev = deviation_to_edge(s, n, block, list[best].edge, tol);
    rc = merge_edge_pair(block, list[0].edge, list[best].edge, list[0].sense, list[best].sense,
                         dev, tol);
    if (rc != 0) return rc;
    // best is at least 1, so it must be erased first; erasing the front first would shift it by
    // one.
    list.erase(list.begin() + best);
    list.erase(list.begin());
  }
  return 0;
}

int merge_edge_group(gco_block* block, const int* group, const int* senses, int size, double tol) {
  std::vector<end_frame> fr;
  int rc = end_frames(block, group, size, &fr);
  if (rc != 0) return rc;
  // Turns the tangents of reversed edges into the group's sense but leaves them in their slots: t0
  // of such an edge still sits at the group's end. That is why edges of unlike sense are compared
  // crosswise below, t0 with t1.
  for (int i = 0; i < size; ++i)
    if (senses[i] < 0) negate(fr[i].t0), negate(fr[i].t1);
  std::vector<char> taken(size, 0);
  for (int i = 0; i < size; ++i) {
    if (taken[i]) continue;
    std::vector<double> s;
    int count = 0;
    if ((rc = edge_samples(block, group[i], &s, &count)) != 0) return rc;
    std::vector<int> sub{group[i]}, sub_sense{senses[i]};
    double dev = 0.0;
    for (int j = i + 1; j < size; ++j) {
      if (taken[j]) continue;
      const bool agree = senses[i] == senses[j];
      const bool ok = agree ? same_direction(fr[i].t1, fr[j].t1) && same_direction(fr[i].t0, fr[j].t0)
                            : same_direction(fr[i].t0, fr[j].t1) && same_direction(fr[i].t1, fr[j].t0);
      if (!ok) continue;
      const double d = deviation_to_edge(s, count, block, group[j], tol);
      if (!(d < tol)) continue;
      sub.push_back(group[j]);
      sub_sense.push_back(senses[j]);
      taken[j] = 1;
      dev = d;
    }
    if (sub.size() == 2) {
      if ((rc = merge_edge_pair(block, sub[0], sub[1], sub_sense[0], sub_sense[1], dev, tol)) != 0)
        return rc;
      taken[i] = 1;
    } else if (sub.size() > 2) {
      return merge_edges_by_face_side(block, sub.data(), sub_sense.data(), (int)sub.size(), tol);
    }
  }
  return 0;
}

int merge_coincident_edges(gco_block* block, const std::vector<int>& open_edges, double tol) {
  const size_t count = open_edges.size();
  // List positions by end-vertex pair. Merging changes no edge's vertices and makes no new
  // edge, so the later entries of X's pair are all the entries that can join X's group.
  // One sorted list of (pair, position) in place of a list per pair.
  const bool indexed = count >= (size_t)sew_index_min_count;
  std::vector<std::pair<uint64_t, int>> by_pair;
  if (indexed) {
    by_pair.reserve(count);
    // Sorting by key and then position puts edges between the same vertices side by side in list
    // order. The index is built once and not updated, so its entries are checked again through
    // open_edge when they are used.
    for (size_t y = 0; y < count; ++y)
      if (const gco::edge* e = topo::edge_at(block, open_edges[y]))
        by_pair.push_back({vertex_pair_key(e->vertid[0], e->vertid[1]), (int)y});
    std::sort(by_pair.begin(), by_pair.end());
  }
  // Lists reused from edge to edge: fewer small blocks for the allocator to sort out.
  std::vector<int> later, group, senses;
  for (size_t x = 0; x < count; ++x) {
    const int X = open_edges[x];
    // Looked up afresh at each step, since earlier merges have changed or deleted edges further
    // down the list.
    const gco::edge* ex = open_edge(block, X);
    if (ex == nullptr) continue;
    group.assign(1, X);
    senses.assign(1, 1);
    later.clear();
    if (indexed) {
      const uint64_t key = vertex_pair_key(ex->vertid[0], ex->vertid[1]);
      // Finds the first entry with this key that stands after x. With positions 2, 5 and 9 under
      // one key and x = 5, the search for 6 lands on 9.
      auto at = std::lower_bound(by_pair.begin(), by_pair.end(), std::make_pair(key, (int)x + 1));
      for (; at != by_pair.end() && at->first == key; ++at) later.push_back(at->second);
    } else {
      for (size_t y = x + 1; y < count; ++y) later.push_back((int)y);
    }
    for (int y : later) {
      const int Y = open_edges[y];
      const gco::edge* ey = open_edge(block, Y);
      if (ey == nullptr || Y == X) continue;
      bool listed = false;
      // The list may name an edge twice; a second entry would otherwise pair the edge with itself.
      for (int g : group) listed = listed || g == Y;
      if (listed) continue;
      // The vertices are compared here in both modes, so the key merely narrows the candidates. A
      // closed edge matches this first test and gets +1; its real sense is found later from the
      // tangents.
      if (ey->vertid[0] == ex->vertid[0] && ey->vertid[1] == ex->vertid[1])
        group.push_back(Y), senses.push_back(1);
      else if (ey->vertid[0] == ex->vertid[1] && ey->vertid[1] == ex->vertid[0])
        group.push_back(Y), senses.push_back(-1);
    }
    if (group.size() < 2) continue;
    int rc = 0;
    const int size = (int)group.size();
    if (ex->vertid[0] == ex->vertid[1]) {
      rc = merge_closed_edge_group(block, group.data(), size, tol);
    } else if (size == 2) {
      double dev = 0.0;
      rc = match_edge_pair(block, group[0], group[1], tol, &dev);
      // Here 1 means coincident, not an error, and is overwritten by the status of the merge. A
      // result of 0 leaves both edges open.
      if (rc == 1) rc = merge_edge_pair(block, group[0], group[1], 1, senses[1], dev, tol);
    } else {
      rc = merge_edge_group(block, group.data(), senses.data(), size, tol);
    }
    if (rc != 0 && rc != kNoMerge) return rc;
  }
  return 0;
}
