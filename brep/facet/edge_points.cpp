#include "brep/facet/edge_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>
#include <vector>

#include "brep/facet/curve_sampling.h"
#include "brep/facet/vertex_planes.h"
#include "brep/faces/point_refinement.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/vector_algebra.h"
#include "gco/vector_algebra_inline.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_range.h"
#include "gco/records/cone.h"
#include "gco/records/cylinder.h"
#include "gco/records/psurface.h"
#include "gco/records/sphere.h"
#include "gco/records/torus.h"
#include "geometry/surfaces/psurface_words.h"
#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"
#include "geometry/surfaces/surface_projection.h"

namespace {

// More points than any edge's walk takes: a count beyond it is not made an int.
constexpr double kMaxWalkPoints = 1e6;

const char* label() { return translator_identity_record.source_id_label.c_str(); }

int slot_id(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return s ? s->id : -1;
}

int slot_type(gco_block* block, int gco_id) {
  gco_slot* s = gco_slot_at(block, gco_id);
  return (s && s->header && s->record) ? s->header->type : -1;
}

gco::face* face_of(gco_block* block, int gco_id) {
  return slot_type(block, gco_id) == GCO_FACE
             ? static_cast<gco::face*>(gco_slot_at(block, gco_id)->record)
             : nullptr;
}

// The uv curve of the edge's use on its face f (0, 1), with the use's direction; null when
// the face or the use is missing or does not name the edge's curve.
gco::pcurve* use_uv_curve(gco_block* block, const ogl_edge_data& e, int f, int* direction) {
  gco::face* face = face_of(block, e.face[f]);
  if (!face || !face->edgecurve) return nullptr;
  const int n = face_edge_use_count(face);
  const int pos = e.position[f];
  if (pos < 0 || pos >= n) return nullptr;
  if (direction) *direction = face->direction ? face->direction[pos] : 1;
  return face->edgecurve[pos];
}

// Whether the use at the edge's position on its first face is an edge of the edge's curve.
bool first_face_holds_edge(gco_block* block, const ogl_edge_data& e) {
  gco::face* face = face_of(block, e.face[0]);
  if (!face || !face->edgeptr) return false;
  const int pos = e.position[0];
  if (pos < 0 || pos >= face_edge_use_count(face)) return false;
  const int eid = face->edgeptr[pos];
  if (slot_type(block, eid) != GCO_EDGE) return false;
  return static_cast<gco::edge*>(gco_slot_at(block, eid)->record)->curvid == e.curve;
}

int edge_count(const ogl_edge_data& e) { return e.npts2 > 0 ? e.npts2 : e.npts; }

double dist2(const double* a, const double* b) {
  double s = 0.0;
  for (int c = 0; c < 3; ++c) s += (a[c] - b[c]) * (a[c] - b[c]);
  return s;
}

int add_store_point(facet_point_store* store, const double* p) {
  if (store->npoints >= store->point_capacity && grow_facet_point_store(store, 1) != 0)
    return -1;
  const int id = store->npoints++;
  std::copy(p, p + 3, store->points.begin() + 3 * static_cast<std::ptrdiff_t>(id));
  return id;
}

const double* store_point(const facet_point_store& s, int id) {
  return (id >= 0 && id < s.npoints) ? &s.points[3 * static_cast<std::size_t>(id)] : nullptr;
}

// Whether every control point of c lies within eps of the line through its first and last
// one: the curve then keeps to that line and no chord of it sags.
bool pcurve_is_line(const gco::pcurve* c, double eps) {
  if (!c || !c->points || c->npoints < 2) return false;
  const double* a = c->points;
  const double* b = c->points + 4 * (c->npoints - 1);
  if (dist2(a, b) < 1e-24) return false;
  for (int i = 1; i + 1 < c->npoints; ++i) {
    double foot[3], g = 0.0, d = 0.0;
    vec_project_point_to_line_inline(a, b, c->points + 4 * i, 3, foot, &g, &d);
    if (!(d <= eps)) return false;
  }
  return true;
}


// Words appended to a list, or compared in place with a kept one (nothing copied).
class word_list {
 public:
  explicit word_list(std::vector<double>* out) : out_(out) {}
  explicit word_list(const std::vector<double>* kept) : kept_(kept) {}
  void put(const double* p, std::size_t count) {
    if (out_) {
      out_->insert(out_->end(), p, p + count);
      return;
    }
    if (!same_ || count == 0) return;
    if (at_ + count > kept_->size() ||
        std::memcmp(kept_->data() + at_, p, count * sizeof(double)) != 0)
      same_ = false;
    at_ += count;
  }
  void put(double x) { put(&x, 1); }
  bool same() const { return same_ && (out_ || at_ == kept_->size()); }

 private:
  std::vector<double>* out_ = nullptr;
  const std::vector<double>* kept_ = nullptr;
  std::size_t at_ = 0;
  bool same_ = true;
};

void pcurve_words(const gco::pcurve* c, word_list* w) {
  if (!c) {
    w->put(-1.0);
    return;
  }
  const double head[] = {static_cast<double>(c->kind), static_cast<double>(c->degree),
                         static_cast<double>(c->npoints), static_cast<double>(c->trim_flag),
                         c->extents[0], c->extents[1], c->origin[0], c->origin[1], c->origin[2],
                         static_cast<double>(c->uniform), static_cast<double>(c->rational),
                         static_cast<double>(c->closed), static_cast<double>(c->iges_type),
                         static_cast<double>(c->planar),
                         c->points ? 1.0 : 0.0, c->knots ? 1.0 : 0.0};
  w->put(head, sizeof head / sizeof head[0]);
  if (c->points && c->npoints > 0) w->put(c->points, 4 * static_cast<std::size_t>(c->npoints));
  const int K = pcurve_knot_count(c->degree, c->npoints);
  if (c->knots && c->kind == 'n' && K > 0) w->put(c->knots, static_cast<std::size_t>(K));
}

// The doubles of an analytic surface record (every field after its type code).
template <class T, class First>
void analytic_words(const void* record, First T::*first, word_list* w) {
  const T* r = static_cast<const T*>(record);
  const double* p = reinterpret_cast<const double*>(&(r->*first));
  w->put(p, (sizeof(T) - (reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(r))) /
                sizeof(double));
}

// Everything the walk of the edge's span table reads but the table itself, as words: its
// fields, its curve, each face's surface id, surface, use direction and uv curve. A psurface's
// words go to (or are compared with) psurf[f]. False for a surface kind not listed here (or a
// changed psurface when comparing).
bool edge_walk_words(gco_block* block, const ogl_edge_data& e, word_list* w,
                     std::vector<double>* psurf_out, const std::vector<double>* psurf_kept) {
  const double head[] = {static_cast<double>(e.curve), static_cast<double>(e.face[0]),
                         static_cast<double>(e.face[1]), static_cast<double>(e.position[0]),
                         static_cast<double>(e.position[1])};
  w->put(head, 5);
  if (slot_type(block, e.curve) != GCO_PCURVE) return false;
  pcurve_words(static_cast<gco::pcurve*>(gco_slot_at(block, e.curve)->record), w);
  const int nf = e.face[1] >= 0 ? 2 : 1;
  for (int f = 0; f < nf; ++f) {
    gco::face* face = face_of(block, e.face[f]);
    if (!face) {
      w->put(-1.0);
      continue;
    }
    int dir = 1;
    pcurve_words(use_uv_curve(block, e, f, &dir), w);
    const int sid = face->surfid, type = slot_type(block, sid);
    const double ids[] = {static_cast<double>(sid), static_cast<double>(type),
                          static_cast<double>(dir)};
    w->put(ids, 3);
    const void* rec = type > 0 ? gco_slot_at(block, sid)->record : nullptr;
    switch (type) {
      case GCO_PLANE: analytic_words(rec, &gco::plane::a, w); break;
      case GCO_CYLINDER: analytic_words(rec, &gco::cylinder::radius, w); break;
      case GCO_CONE: analytic_words(rec, &gco::cone::radius, w); break;
      case GCO_SPHERE: analytic_words(rec, &gco::sphere::radius, w); break;
      case GCO_TORUS: analytic_words(rec, &gco::torus::major_radius, w); break;
      case GCO_PSURFACE: {
        const auto* ps = static_cast<const gco::psurface*>(rec);
        if (psurf_out) {
          psurf_out[f].clear();
          if (!psurface_record_words(ps, &psurf_out[f])) return false;
        } else if (!psurface_words_unchanged(ps, psurf_kept[f])) {
          return false;
        }
        break;
      }
      default: return false;
    }
  }
  return true;
}
}  // namespace

double edge_count_tolerance(double facet_tol) {
  const double e = brep_options.edge_facet_tol;
  return (e > 0.0 && e < facet_tol) ? e : facet_tol / 10.0;
}

int refine_pcurve_edge_counts(gco_block* block, const ogl_edge_data& edge, double tol, int n,
                              const double* p, double* c, std::vector<double>* fine) {
  if (slot_type(block, edge.curve) != GCO_PCURVE || n < 1 || !(tol > 0.0)) return -1;
  auto* pc = static_cast<gco::pcurve*>(gco_slot_at(block, edge.curve)->record);
  const int nf = edge.face[1] >= 0 ? 2 : 1;
  if (!face_of(block, edge.face[0])) return -1;
  int dir[2] = {1, 1};
  gco::pcurve* uvc[2] = {nullptr, nullptr};
  for (int f = 0; f < nf; ++f) uvc[f] = use_uv_curve(block, edge, f, &dir[f]);
  const bool through_uv = uvc[0] && (nf == 1 || uvc[1]);
  double e0 = 0.0, e1 = 1.0;
  get_pcurve_extents(pc, &e0, &e1);
  int surf[2] = {-1, -1};
  bool plane[2] = {false, false};
  for (int f = 0; f < nf; ++f) {
    surf[f] = face_of(block, edge.face[f])->surfid;
    plane[f] = slot_type(block, surf[f]) == GCO_PLANE;
  }
  // A plane's middle between two edge points lies on their chord, so a plane face never
  // shows the sag of a curved edge (and is not measured), and no grid line refines its
  // border: there the curve's own middle is measured instead, held to the walk's tolerance
  // (a tenth of the facet tolerance without an edge tolerance setting; at the facet
  // tolerance itself a plane cap's border left its spline edge past its neighbour's).
  const double sag_tol = tol;
  const bool own_sag = (plane[0] || plane[1]) && !pcurve_is_line(pc, tol);

  double prev[3] = {0, 0, 0}, prev_uv[2][2] = {{0, 0}, {0, 0}};
  bool prev_proj[2] = {false, false};
  // Point and per-face uv of curve parameter t.
  auto eval_at = [&](double t, double* xyz, double uv[2][2]) -> int {
    if (through_uv) {
      const double s = (e1 - e0) != 0.0 ? (t - e0) / (e1 - e0) : 0.0;
      for (int f = 0; f < nf; ++f) {
        const double sf = dir[f] < 1 ? 1.0 - s : s;
        double q[3];
        if (eval_pcurve_points(uvc[f], 1, &sf, 1, q) != 0) return -1;
        uv[f][0] = q[0];
        uv[f][1] = q[1];
      }
      return eval_surface_points(block, surf[0], 1, uv[0], xyz);
    }
    return eval_pcurve_points(pc, 1, &t, 0, xyz);
  };
  double cur_uv[2][2] = {{0, 0}, {0, 0}};
  double prev_t = p[0];
  if (eval_at(p[0], prev, prev_uv) != 0) return -1;
  // The walk's own table: the span table with a node at each end of every raised chord, so
  // that the points a chord asks for go into that chord and nowhere else. at[j] is the
  // node of the span table's entry j.
  thread_local std::vector<double> fp, fc;
  thread_local std::vector<int> at;
  fp.assign(p, p + n + 1);
  fc.assign(c, c + n + 1);
  at.resize(static_cast<std::size_t>(n) + 1);
  for (int j = 0; j <= n; ++j) at[j] = j;
  bool ascending = true;
  for (int j = 0; j < n; ++j) ascending &= p[j] < p[j + 1];
  // A node at parameter x (ascending tables only); its index.
  auto node_at = [&](double x) {
    const auto it = std::lower_bound(fp.begin(), fp.end(), x);
    const int i = static_cast<int>(it - fp.begin());
    if (it != fp.end() && *it == x) return i;
    if (i == 0 || it == fp.end()) return -1;
    const double v = fc[i - 1] + (x - fp[i - 1]) / (fp[i] - fp[i - 1]) * (fc[i] - fc[i - 1]);
    fp.insert(fp.begin() + i, x);
    fc.insert(fc.begin() + i, v);
    for (int& a : at)
      if (a >= i) ++a;
    return i;
  };
  // A raise in place costs the table's length; past this many, a chord's raise is kept
  // aside (from, to, added) and all of them are laid into the table in one pass at the end.
  int raises_left = 64 + 16 * n;
  struct chord_raise {
    double from, to;
    int k;
  };
  thread_local std::vector<chord_raise> aside;
  aside.clear();
  // Over nondecreasing counts (no NaN) the first interval with c[i] < F <= c[i + 1] is the
  // one before the first count not below F; other counts take the scan.
  auto ordered = [&] {
    for (std::size_t i = 0; i + 1 < fc.size(); ++i)
      if (!(fc[i] <= fc[i + 1])) return false;
    return true;
  };
  const bool sorted = ordered();
  // Raised in place, ascending counts stay ascending and the walk's points come in ascending
  // parameter; a raise kept aside shifts every later point by the count it adds, so walking
  // on past the chord visits the table's own next point.
  const bool by_chords = ascending && sorted;
  auto interval_of = [&](int F) {
    const int last = static_cast<int>(fc.size()) - 1;
    if (sorted) {
      const int j =
          static_cast<int>(std::lower_bound(fc.begin(), fc.end(), static_cast<double>(F)) - fc.begin());
      return (j >= 1 && j <= last) ? j - 1 : -1;
    }
    for (int i = 0; i < last; ++i)
      if (fc[i] < F && F <= fc[i + 1]) return i;
    return -1;
  };
  int rc = 0;
  for (int F = 1;; ++F) {
    // The last count moves on with the raises; one that is no number or beyond any walk
    // (a curve far out of scale) fails the walk rather than make an int of it.
    const double last = std::ceil(fc.back() - 0.01);
    if (!(last <= kMaxWalkPoints)) {
      rc = -1;
      break;
    }
    if (!(F <= last)) break;
    double t = p[n];
    if (const int i = interval_of(F); i >= 0)
      t = fp[i] + (F - fc[i]) / (fc[i + 1] - fc[i]) * (fp[i + 1] - fp[i]);
    double cur[3];
    if (eval_at(t, cur, cur_uv) != 0) {
      rc = -1;
      break;
    }
    const double chord = std::sqrt(dist2(prev, cur));
    bool cur_proj[2] = {false, false};
    int k = 0;
    if (chord > 10.0 * tol) {
      for (int f = 0; f < nf; ++f) {
        if (plane[f]) continue;
        double mid[2];
        if (through_uv) {
          mid[0] = 0.5 * (prev_uv[f][0] + cur_uv[f][0]);
          mid[1] = 0.5 * (prev_uv[f][1] + cur_uv[f][1]);
        } else {
          double res[9];
          if (!prev_proj[f]) {
            if (project_point_to_surface(prev, block, surf[f], 0.01 * tol, 0, 1, res,
                                         prev_uv[f]) != 0) {
              rc = -1;
              break;
            }
          }
          if (project_point_to_surface(cur, block, surf[f], 0.01 * tol, 0, 1, res, cur_uv[f]) !=
              0) {
            rc = -1;
            break;
          }
          cur_proj[f] = true;
          mid[0] = 0.5 * (prev_uv[f][0] + cur_uv[f][0]);
          mid[1] = 0.5 * (prev_uv[f][1] + cur_uv[f][1]);
        }
        double s[3], foot[3], g = 0.0, d = 0.0;
        if (eval_surface_points(block, surf[f], 1, mid, s) != 0) {
          rc = -1;
          break;
        }
        vec_project_point_to_line_inline(prev, cur, s, 3, foot, &g, &d);
        if (d > tol)
          k = std::max(k, static_cast<int>(std::min(std::floor(std::sqrt(d / tol)),
                                                    std::floor(0.1 * chord / tol))));
      }
      if (rc != 0) break;
      if (own_sag) {
        const double tm = 0.5 * (prev_t + t);
        double s[3], foot[3], g = 0.0, d = 0.0;
        if (eval_pcurve_points(pc, 1, &tm, 0, s) != 0) {
          rc = -1;
          break;
        }
        vec_project_point_to_line_inline(prev, cur, s, 3, foot, &g, &d);
        if (d > sag_tol)
          k = std::max(k, static_cast<int>(std::min(std::floor(std::sqrt(d / sag_tol)),
                                                    std::floor(0.1 * chord / sag_tol))));
      }
    }
    if (k >= 1 && raises_left > 0 && ascending && prev_t < t) {
      --raises_left;
      // The chord gets k more points, spread evenly along it; the walk goes on with the
      // point after it.
      const int a = node_at(prev_t), b = node_at(t);
      if (a >= 0 && b > a) {
        for (int j = a + 1; j < static_cast<int>(fc.size()); ++j)
          fc[j] += j < b ? k * (fp[j] - prev_t) / (t - prev_t) : k;
        F += k;
      }
    } else if (k >= 1 && by_chords && prev_t < t) {
      aside.push_back({prev_t, t, k});
    } else if (k >= 1 && raises_left > 0) {
      // Without ascending parameters: the k points after this one.
      --raises_left;
      const int i = std::max(0, interval_of(F));
      for (int j = i + 1; j < static_cast<int>(fc.size()); ++j) fc[j] += k;
      F += k;
    }
    std::copy(cur, cur + 3, prev);
    prev_t = t;
    for (int f = 0; f < 2; ++f) {
      prev_uv[f][0] = cur_uv[f][0];
      prev_uv[f][1] = cur_uv[f][1];
      prev_proj[f] = cur_proj[f] || through_uv;
    }
  }
  if (!aside.empty()) {
    // The table's nodes and the ends of the chords kept aside in ascending parameter, each
    // node's count raised by every such chord before it and by its share of the one it lies
    // in (the chords come in walk order, one after another).
    thread_local std::vector<double> np, nc;
    np.clear();
    nc.clear();
    const std::size_t ends = 2 * aside.size(), m = fp.size();
    auto end_at = [&](std::size_t q) { return q % 2 == 0 ? aside[q / 2].from : aside[q / 2].to; };
    std::size_t j = 0, e = 0, i = 0, r = 0;
    double before = 0.0;  // added by the chords that end at or before the node
    while (j < m || e < ends) {
      const bool node = !(e < ends && (j >= m || end_at(e) < fp[j]));
      const double x = node ? fp[j++] : end_at(e++);
      if (node && e < ends && end_at(e) == x) ++e;
      if (!np.empty() && x == np.back()) continue;
      while (i + 2 < m && fp[i + 1] <= x) ++i;
      const double v = node ? fc[j - 1]
                       : x <= fp[i] ? fc[i]
                       : x >= fp[i + 1]
                           ? fc[i + 1]
                           : fc[i] + (x - fp[i]) / (fp[i + 1] - fp[i]) * (fc[i + 1] - fc[i]);
      while (r < aside.size() && aside[r].to <= x) before += aside[r++].k;
      double share = 0.0;
      if (r < aside.size() && aside[r].from < x)
        share = aside[r].k * (x - aside[r].from) / (aside[r].to - aside[r].from);
      np.push_back(x);
      nc.push_back(v + before + share);
    }
    fp.swap(np);
    fc.swap(nc);
    for (std::size_t q = 0, jj = 0; jj <= static_cast<std::size_t>(n); ++jj) {
      while (fp[q] < p[jj]) ++q;
      at[jj] = static_cast<int>(q);
    }
  }
  for (int j = 0; j <= n; ++j) c[j] = fc[at[j]];
  if (fine) {
    fine->assign(2 * fp.size(), 0.0);
    for (std::size_t i = 0; i < fp.size(); ++i) (*fine)[2 * i] = fp[i], (*fine)[2 * i + 1] = fc[i];
  }
  return rc;
}

int count_pcurve_edge_points(gco_block* block, const ogl_edge_data& edge, double tol,
                             kept_edge_walk* keep) {
  if (keep) keep->tol = 0.0;
  void* curve = gco_slot_at(block, edge.curve)->record;
  if (!first_face_holds_edge(block, edge)) return std::max(0, curve_segment_count(curve, GCO_PCURVE, tol));
  // Kept per thread: the sampler sizes them on every call.
  thread_local std::vector<double> V, P, fine;
  thread_local std::vector<int> F;
  int m = 0;
  if (sample_nurbs_curve(static_cast<gco::pcurve*>(curve), &V, &P, &F, &m) != 0 || m < 1)
    return 0;
  // The table's last count as a number of points; 0 for one that is no number or beyond
  // any walk.
  auto points_of = [](double v) {
    const double c = std::ceil(v - 0.01);
    return c >= 0.0 && c <= kMaxWalkPoints ? static_cast<int>(c) : 0;
  };
  int count = points_of(V[m]);
  const std::size_t n1 = static_cast<std::size_t>(m) + 1;
  if (keep) {
    keep->walk.assign(P.begin(), P.begin() + n1);
    keep->flags.assign(F.begin(), F.begin() + n1);
  }
  fine.clear();
  if (refine_pcurve_edge_counts(block, edge, tol, m, P.data(), V.data(), keep ? &fine : nullptr) == 0) {
    count = points_of(V[m]);
    if (keep) {
      keep->words.clear();
      word_list w(&keep->words);
      if (edge_walk_words(block, edge, &w, keep->surface, nullptr)) {
        keep->walk.insert(keep->walk.end(), V.begin(), V.begin() + n1);
        keep->walk.insert(keep->walk.end(), fine.begin(), fine.end());
        keep->tol = tol;
        keep->n = m;
        keep->sample_tol = brep_options.surface_facet_tol;
        keep->force = brep_options.force == 1 ? 1 : 0;
      }
    }
  }
  return std::max(count, 0);
}

int count_edge_points(gco_block* block, int nedges, int* largest, int* sum,
                      ogl_edge_data* edges, std::vector<kept_edge_walk>* keep) {
  if (keep && static_cast<int>(keep->size()) < nedges) keep->resize(static_cast<std::size_t>(nedges));
  const double saved = brep_options.surface_facet_tol;
  const double tol = edge_count_tolerance(saved);
  brep_options.surface_facet_tol = tol;
  int D = 1, S = 0, rc = 0;
  for (int i = 0; i < nedges; ++i) {
    ogl_edge_data& e = edges[i];
    const int type = slot_type(block, e.curve);
    int count = 0;
    kept_edge_walk* k = keep ? &(*keep)[static_cast<std::size_t>(i)] : nullptr;
    if (k) k->tol = 0.0;
    if (type == GCO_PCURVE)
      count = count_pcurve_edge_points(block, e, tol, k);
    else if (type > 0)
      count = curve_segment_count(gco_slot_at(block, e.curve)->record, type, tol);
    if (count <= 0) {
      progress_error("Error in processing edge curve %s %d to tolerance %f\n", label(),
                     slot_id(block, e.curve), tol);
      rc = -1;
      break;
    }
    e.npts = count + 1;
    S += count;
    D = std::max(D, count);
  }
  brep_options.surface_facet_tol = saved;
  if (rc != 0) return -1;
  *largest = D;
  *sum = S;
  return 0;
}

int compute_pcurve_edge_points(gco_block* block, const ogl_edge_data& edge, double tol, int m,
                               double* xyz, double* params, const kept_edge_walk* kept) {
  if (slot_type(block, edge.curve) != GCO_PCURVE || m < 1) return -1;
  auto* pc = static_cast<gco::pcurve*>(gco_slot_at(block, edge.curve)->record);
  // Kept per thread: the sampler sizes them on every call.
  thread_local std::vector<double> V, P;
  thread_local std::vector<int> F;
  thread_local std::vector<double> fine, raised, fp, fc;
  fine.clear();
  // The count walked this curve's table at this tolerance: its table and result, when the
  // sampler's settings are those it sampled at and nothing the walk read (the curve's record
  // among it) has changed since (the face grids' surface fitting comes between).
  int n = 0;
  bool taken = false;
  const double sample_tol = brep_options.surface_facet_tol;
  const int force = brep_options.force == 1 ? 1 : 0;
  if (kept && kept->tol > 0.0 && std::memcmp(&kept->tol, &tol, sizeof tol) == 0 && kept->n >= 4 &&
      std::memcmp(&kept->sample_tol, &sample_tol, sizeof sample_tol) == 0 && kept->force == force) {
    const std::size_t n1 = static_cast<std::size_t>(kept->n) + 1;
    word_list w(&kept->words);
    if (kept->walk.size() >= 2 * n1 && kept->flags.size() == n1 &&
        edge_walk_words(block, edge, &w, nullptr, kept->surface) && w.same()) {
      n = kept->n;
      P.assign(kept->walk.begin(), kept->walk.begin() + n1);
      V.assign(kept->walk.begin() + n1, kept->walk.begin() + 2 * n1);
      F.assign(kept->flags.begin(), kept->flags.end());
      fine.assign(kept->walk.begin() + 2 * n1, kept->walk.end());
      taken = true;
    }
  }
  if (!taken) {
    if (sample_nurbs_curve(pc, &V, &P, &F, &n) != 0 || n < 4) return -1;
    refine_pcurve_edge_counts(block, edge, tol, n, P.data(), V.data(), &fine);
  }
  raised.assign(V.begin(), V.begin() + n + 1);
  distribute_span_points(n / 4, m, V.data(), nullptr, 0, F.data(), 2);
  if (fine.size() > 2 * (static_cast<std::size_t>(n) + 1)) {
    // The rescaling is linear in each table interval: the walk's own nodes follow it.
    const std::size_t nf = fine.size() / 2;
    fp.resize(nf);
    fc.resize(nf);
    int j = 0;
    for (std::size_t i = 0; i < nf; ++i) {
      const double x = fine[2 * i], v = fine[2 * i + 1];
      while (j + 1 < n && P[j + 1] <= x) ++j;
      const double lo = raised[j], hi = raised[j + 1];
      fp[i] = x;
      fc[i] = hi > lo ? V[j] + (v - lo) / (hi - lo) * (V[j + 1] - V[j]) : V[j];
    }
    invert_sample_counts(static_cast<int>(nf) - 1, fc.data(), fp.data(), m, params);
  } else {
    invert_sample_counts(n, V.data(), P.data(), m, params);
  }
  if (eval_pcurve_points(pc, m + 1, params, 0, xyz) != 0) return -1;
  const double p0 = params[0], span = params[m] - params[0];
  if (!(span != 0.0)) return -1;
  for (int i = 0; i <= m; ++i) params[i] = (params[i] - p0) / span;
  return 0;
}

int compute_curve_points(gco_block* block, int m, double* xyz, double* params,
                         ogl_edge_data* edge, facet_point_store* store,
                         const kept_edge_walk* kept) {
  const int type = slot_type(block, edge->curve);
  int rc = -1;
  // Edge processing runs this at a tenth of its tolerance already, the tolerance the edge
  // was counted at: refined finer than its count, the table drew the points to where the
  // faces bulge and left chords elsewhere beyond the tolerance.
  if (m >= 1 && type == GCO_PCURVE)
    rc = compute_pcurve_edge_points(block, *edge, brep_options.surface_facet_tol, m, xyz,
                                    params, kept);
  else if (m >= 1 && type > 0)
    rc = curve_segment_points(gco_slot_at(block, edge->curve)->record, type, m, xyz, params);
  if (rc != 0) {
    progress_error("Error in calculating points on curve %s %d\n", label(),
                   slot_id(block, edge->curve));
    return -1;
  }
  const int first_new = store->npoints;
  if (m > 1 && store->npoints + m - 1 > store->point_capacity &&
      grow_facet_point_store(store, m - 1) != 0)
    return -1;
  edge->point_ids.assign(static_cast<std::size_t>(m) + 1, -1);
  for (int i = 1; i < m; ++i) edge->point_ids[i] = add_store_point(store, xyz + 3 * i);
  edge->params.assign(params, params + m + 1);
  edge->npts = m + 1;
  std::copy(xyz, xyz + 3, edge->start_point);
  std::copy(xyz + 3 * m, xyz + 3 * m + 3, edge->end_point);
  if (brep_options.soldiags == 1) {
    progress_info("curve %d - ", slot_id(block, edge->curve));
    for (int i = first_new, k = 1; i < store->npoints; ++i, ++k)
      progress_info(k % 11 == 0 ? " %d \n" : " %d ", i);
    progress_info("\n");
  }
  return 0;
}

int set_edge_end_vertices(gco_block* block, const ogl_vertex_data* vertices, int nvertices,
                          ogl_edge_data* edges, int edge_index) {
  ogl_edge_data& e = edges[edge_index];
  const int v0 = e.vertex[0], v1 = e.vertex[1];
  if (v0 < 0 || v0 >= nvertices || v1 < 0 || v1 >= nvertices) return 0;
  const double d0 = dist2(e.start_point, vertices[v0].position);
  const double d1 = dist2(e.start_point, vertices[v1].position);
  int start = d0 <= d1 ? v0 : v1;
  const double lo = std::min(d0, d1), hi = std::max(d0, d1);
  if ((d0 < 1e-8 && d1 < 1e-8) || lo > 0.8 * hi) {
    // Both ends fit: the loop neighbours of the use on the first face decide. A use against
    // the edge meets the use after it at the edge's start, so before and after swap there;
    // else a short edge whose far vertex lies near its start would be turned round.
    start = v1;
    gco::face* face = face_of(block, e.face[0]);
    if (face && face->nedges) {
      int first = 0, pos = e.position[0];
      const bool against = pos >= 0 && face->direction && pos < face_edge_use_count(face) &&
                           face->direction[pos] < 1;
      for (int l = 0; l < face->ndom; ++l) {
        const int n = face->nedges[l];
        if (pos >= first && pos < first + n) {
          int before = first + (pos - first + n - 1) % n;
          int after = first + (pos - first + 1) % n;
          if (against) std::swap(before, after);
          const ogl_vertex_data& vx = vertices[v0];
          for (std::size_t k = 0; k < vx.edges.size(); ++k) {
            const int o = vx.edges[k];
            if (o == edge_index) continue;
            const ogl_edge_data& oe = edges[o];
            for (int f = 0; f < 2; ++f) {
              if (oe.face[f] != e.face[0]) continue;
              if (oe.position[f] == before) start = v0;
              else if (oe.position[f] == after) start = v1;
            }
          }
          break;
        }
        first += n;
      }
    }
  }
  const int other = start == v0 ? v1 : v0;
  const int n = static_cast<int>(e.point_ids.size());
  if (n > 0) {
    e.point_ids[0] = vertices[start].id;
    e.point_ids[n - 1] = vertices[other].id;
  }
  if (brep_options.soldiags == 1)
    progress_info("curve %d - vertices %d %d\n", slot_id(block, e.curve), vertices[start].id,
                  vertices[other].id);
  for (int f = 0; f < 2; ++f) {
    int dir = 1;
    gco::pcurve* uc = use_uv_curve(block, e, f, &dir);
    if (!uc) continue;
    double a = 0.0, b = 1.0;
    get_pcurve_extents(uc, &a, &b);
    e.end_params[2 * f] = dir < 1 ? b : a;
    e.end_params[2 * f + 1] = dir < 1 ? a : b;
  }
  return 0;
}

int adjust_edge_uv_params(const facet_point_store& store, const ogl_edge_data& edge,
                          const double* S, double* K) {
  const int n = edge_count(edge);
  const double t = brep_options.surface_facet_tol;
  thread_local std::vector<double> old;
  old.assign(K, K + n);
  int moved = 0;
  for (int k = 1; k + 1 < n; ++k) {
    const double* P = store_point(store, edge.point_ids[k]);
    if (!P) continue;
    // Only the parameters along the chords are read.
    const double g = vec_line_param_inline(S + 3 * (k - 1), S + 3 * k, P, 3);
    const bool far = std::sqrt(dist2(P, S + 3 * k)) > 2.0 * t;
    double nk = K[k];
    if (g < 1.001) {
      if (far || g < 0.8) {
        const double f = g < 0.0 ? 0.1 : (g <= 0.9 ? 0.9 * g + 0.1 : g);
        nk = old[k - 1] + f * (K[k] - old[k - 1]);
      }
    } else {
      const double h = vec_line_param_inline(S + 3 * k, S + 3 * (k + 1), P, 3);
      if (h > 0.0 && (far || h > 0.2)) {
        const double hp = h < 0.1 ? h : (h < 0.99 ? 0.9 * h + 0.01 : 0.9);
        nk = K[k] + hp * (old[k + 1] - K[k]);
      }
    }
    if (nk != K[k]) {
      K[k] = nk;
      moved = 1;
    }
  }
  return moved;
}

int compute_edge_uv_points(gco_block* block, ogl_edge_data* edge, double* params, double* xyz,
                           facet_point_store* store) {
  ogl_edge_data& e = *edge;
  const int n = edge_count(e);
  if (n < 1 || static_cast<int>(e.params.size()) < n || static_cast<int>(e.point_ids.size()) < n)
    return -1;
  if (e.uv.size() < 4 * static_cast<std::size_t>(n)) e.uv.resize(4 * static_cast<std::size_t>(n));
  // Work lists kept per thread and grown only (nothing below comes back here): each face's
  // pass writes every slot it reads, the curve points first.
  thread_local std::vector<double> uvp, uv2;
  if (uvp.size() < 3 * static_cast<std::size_t>(n)) uvp.resize(3 * static_cast<std::size_t>(n));
  if (uv2.size() < 2 * static_cast<std::size_t>(n)) uv2.resize(2 * static_cast<std::size_t>(n));
  for (int f = 0; f < 2; ++f) {
    gco::face* face = face_of(block, e.face[f]);
    if (!face) continue;
    gco::pcurve* uc = use_uv_curve(block, e, f, nullptr);
    if (!uc) {
      progress_error("Error in calculating edge uv points on edge curve block %d\n", e.position[f]);
      return -1;
    }
    const double p0 = e.params[0], pl = e.params[n - 1];
    const double ts = e.end_params[2 * f], te = e.end_params[2 * f + 1];
    for (int j = 0; j < n; ++j)
      params[j] = (pl != p0 ? (e.params[j] - p0) / (pl - p0) : 0.0) * (te - ts) + ts;
    for (int it = 0; it < 3; ++it) {
      if (eval_pcurve_points(uc, n, params, 0, uvp.data()) != 0) {
        progress_error("Error in calculating edge uv points on edge curve block %d\n",
                       e.position[f]);
        return -1;
      }
      for (int j = 0; j < n; ++j) {
        uv2[2 * j] = uvp[3 * j];
        uv2[2 * j + 1] = uvp[3 * j + 1];
      }
      if (eval_surface_points(block, face->surfid, n, uv2.data(), xyz) != 0) {
        progress_error("Error in calculating surface points on surface %s %d\n", label(),
                       slot_id(block, face->surfid));
        return -1;
      }
      if (it == 2 || adjust_edge_uv_params(*store, e, xyz, params) == 0) break;
    }
    // The adjustment stops within 2t of the edge points; an interior uv still farther than
    // t / 2 off is replaced by the edge point's projection, so that both faces' uv reach the
    // same 3D point.
    {
      const double t = brep_options.surface_facet_tol;
      for (int k = 1; k + 1 < n; ++k) {
        const double* P = store_point(*store, e.point_ids[k]);
        if (!P || std::sqrt(dist2(P, xyz + 3 * k)) <= 0.5 * t) continue;
        double uv[2] = {uvp[3 * k], uvp[3 * k + 1]}, res[9];
        if (project_point_to_surface(P, block, face->surfid, 1e-6, 1, 1, res, uv) != 0) continue;
        double q[3];
        if (eval_surface_points(block, face->surfid, 1, uv, q) != 0) continue;
        if (dist2(P, q) < dist2(P, xyz + 3 * k)) {
          uvp[3 * k] = uv[0];
          uvp[3 * k + 1] = uv[1];
          std::copy(q, q + 3, xyz + 3 * k);
        }
      }
    }
    if (slot_type(block, face->surfid) == GCO_PLANE && n > 2) {
      auto* pl_rec = static_cast<gco::plane*>(gco_slot_at(block, face->surfid)->record);
      double nrm[3];
      if (vec_unit_cross(pl_rec->uvec, pl_rec->vvec, nrm, 0.001) != 0) {
        progress_error("  Invalid plane vectors - plane %s %d\n", label(),
                       slot_id(block, face->surfid));
        return -1;
      }
      double err = 0.0;
      bool fixed = false;
      for (int k = 1; k + 1 < n; ++k) {
        const int id = e.point_ids[k];
        if (id < 0 || id >= store->npoints) continue;
        double* P = &store->points[3 * static_cast<std::size_t>(id)];
        double d = 0.0;
        for (int c = 0; c < 3; ++c) d += (P[c] - pl_rec->org[c]) * nrm[c];
        if (std::fabs(d) > 4.5e-6) {
          for (int c = 0; c < 3; ++c) P[c] -= d * nrm[c];
          err = std::max(err, std::fabs(d));
          fixed = true;
        }
      }
      if (fixed && brep_options.soldiags > 0)
        progress_info("Curve %d points fixed to plane - err %f\n", slot_id(block, e.curve), err);
    }
    double* out = e.uv.data() + 2 * static_cast<std::size_t>(n) * f;
    for (int j = 0; j < n; ++j) {
      out[2 * j] = uvp[3 * j];
      out[2 * j + 1] = uvp[3 * j + 1];
    }
  }
  return 0;
}

namespace {

// Interior store points of the edge moved onto its plane face's plane (points[3 k] for the
// edge's point k). Returns 0; -1 after "  Invalid plane vectors - plane %s %d\n".
int snap_points_to_plane(gco_block* block, const ogl_edge_data& e, int surface, int n,
                         std::vector<double>* points, std::vector<char>* have) {
  auto* pl = static_cast<gco::plane*>(gco_slot_at(block, surface)->record);
  double nrm[3];
  if (vec_unit_cross(pl->uvec, pl->vvec, nrm, 0.001) != 0) {
    progress_error("  Invalid plane vectors - plane %s %d\n", label(), slot_id(block, surface));
    return -1;
  }
  double err = 0.0;
  bool fixed = false;
  for (int k = 1; k + 1 < n; ++k) {
    if (!(*have)[static_cast<std::size_t>(k)]) continue;
    double* P = points->data() + 3 * static_cast<std::size_t>(k);
    double d = 0.0;
    for (int c = 0; c < 3; ++c) d += (P[c] - pl->org[c]) * nrm[c];
    if (std::fabs(d) > 4.5e-6) {
      for (int c = 0; c < 3; ++c) P[c] -= d * nrm[c];
      err = std::max(err, std::fabs(d));
      fixed = true;
    }
  }
  if (fixed && brep_options.soldiags > 0)
    progress_error("Curve %d points fixed to plane - err %f\n", slot_id(block, e.curve), err);
  return 0;
}

}  // namespace

int project_edge_uv_points(gco_block* block, ogl_edge_data* edge, const double end_uv[8],
                           facet_point_store* store) {
  ogl_edge_data& e = *edge;
  const int n = edge_count(e);
  if (n < 2 || static_cast<int>(e.params.size()) < n || static_cast<int>(e.point_ids.size()) < n)
    return -1;
  // Worked on copies: the edge's uv and the store points change only when every face went.
  std::vector<double> uv_out(e.uv);
  if (uv_out.size() < 4 * static_cast<std::size_t>(n)) uv_out.resize(4 * static_cast<std::size_t>(n), 0.0);
  std::vector<double> pts(3 * static_cast<std::size_t>(n), 0.0);
  std::vector<char> have(static_cast<std::size_t>(n), 0);
  for (int k = 1; k + 1 < n; ++k)
    if (const double* P = store_point(*store, e.point_ids[k])) {
      std::copy(P, P + 3, pts.begin() + 3 * k);
      have[static_cast<std::size_t>(k)] = 1;
    }
  std::vector<double> K(static_cast<std::size_t>(n)), uvp(3 * static_cast<std::size_t>(n)),
      uv2(2 * static_cast<std::size_t>(n)), S(3 * static_cast<std::size_t>(n));
  for (int f = 0; f < 2; ++f) {
    gco::face* face = face_of(block, e.face[f]);
    if (!face) continue;
    gco::pcurve* uc = use_uv_curve(block, e, f, nullptr);
    const double p0 = e.params[0], pl = e.params[n - 1];
    const double ts = e.end_params[2 * f], te = e.end_params[2 * f + 1];
    for (int j = 0; j < n; ++j)
      K[j] = (pl != p0 ? (e.params[j] - p0) / (pl - p0) : 0.0) * (te - ts) + ts;
    if (!uc || eval_pcurve_points(uc, n, K.data(), 0, uvp.data()) != 0) {
      progress_error("Error in calculating edge uv points on edge curve block %d\n", e.position[f]);
      return -1;
    }
    for (int j = 0; j < n; ++j) {
      uv2[2 * j] = uvp[3 * j];
      uv2[2 * j + 1] = uvp[3 * j + 1];
    }
    const int surf = face->surfid;
    // The start's surface points: a projection that lands farther off is not taken.
    const bool start_known = eval_surface_points(block, surf, n, uv2.data(), S.data()) == 0;
    int closed[2] = {0, 0};
    double box[4] = {0.0, 0.0, 0.0, 0.0};
    if (start_known && check_surface_closed(block, surf, &closed[0], &closed[1], box) != 0)
      closed[0] = closed[1] = 0;
    for (int k = 1; k + 1 < n; ++k) {
      if (!have[static_cast<std::size_t>(k)]) continue;
      const double* P = &pts[3 * static_cast<std::size_t>(k)];
      double uv[2] = {uv2[2 * k], uv2[2 * k + 1]}, res[9];
      if (project_point_to_surface(P, block, surf, 1e-6, 1, 1, res, uv) != 0) {
        progress_error("Error in evaluation of surface normal for added point");
        progress_error(" on surface %s %d\n", label(), slot_id(block, surf));
        return -1;
      }
      // A projection may come back a period away across the seam (a seam's second use);
      // the uv must stay beside its neighbours.
      for (int d = 0; d < 2; ++d) {
        const double period = box[d + 2] - box[d];
        if (closed[d] == 1 && period > 0.0)
          uv[d] += period * std::round((uv2[2 * k + d] - uv[d]) / period);
      }
      if (start_known && dist2(P, res) > dist2(P, &S[3 * static_cast<std::size_t>(k)])) continue;
      uv2[2 * k] = uv[0];
      uv2[2 * k + 1] = uv[1];
    }
    if (slot_type(block, surf) == GCO_PLANE && n > 2 &&
        snap_points_to_plane(block, e, surf, n, &pts, &have) != 0)
      return -1;
    double* out = uv_out.data() + 2 * static_cast<std::size_t>(n) * f;
    std::copy(uv2.begin(), uv2.end(), out);
    out[0] = end_uv[4 * f];
    out[1] = end_uv[4 * f + 1];
    out[2 * n - 2] = end_uv[4 * f + 2];
    out[2 * n - 1] = end_uv[4 * f + 3];
  }
  e.uv = std::move(uv_out);
  for (int k = 1; k + 1 < n; ++k)
    if (have[static_cast<std::size_t>(k)])
      std::copy(pts.begin() + 3 * k, pts.begin() + 3 * k + 3,
                store->points.begin() + 3 * static_cast<std::ptrdiff_t>(e.point_ids[k]));
  return 0;
}

int recompute_edge_uv(gco_block* block, ogl_edge_data* edge, double end_uv[8],
                      facet_point_store* store) {
  const ogl_edge_data& e = *edge;
  const int n = edge_count(e);
  if (n < 2 || e.uv.size() < 4 * static_cast<std::size_t>(n)) return -1;
  for (int f = 0; f < 2; ++f) {
    const std::size_t first = 2 * static_cast<std::size_t>(n) * f;
    end_uv[4 * f] = e.uv[first];
    end_uv[4 * f + 1] = e.uv[first + 1];
    end_uv[4 * f + 2] = e.uv[first + 2 * n - 2];
    end_uv[4 * f + 3] = e.uv[first + 2 * n - 1];
  }
  return project_edge_uv_points(block, edge, end_uv, store);
}

int compute_edge_points(gco_block* block, int largest, int nedges, ogl_edge_data* edges,
                        int nvertices, ogl_vertex_data* vertices, facet_point_store* store,
                        const std::vector<kept_edge_walk>* kept) {
  if (fix_vertices_to_planes(block, edges, nedges, nvertices, vertices) != 0) return -1;
  for (int v = 0; v < nvertices; ++v) {
    const int id = add_store_point(store, vertices[v].position);
    if (id < 0) return -1;
    if (brep_options.soldiags == 1)
      progress_info("vertex %s %d -> solid vertex %d\n", label(), vertices[v].id, id);
    vertices[v].id = id;
  }
  const int D = std::max(largest, 1);
  std::vector<double> xyz(3 * (static_cast<std::size_t>(D) + 1)), par(static_cast<std::size_t>(D) + 1);
  for (int i = 0; i < nedges; ++i) {
    ogl_edge_data& e = edges[i];
    const int m = std::min(D, edge_count(e) - 1);
    const kept_edge_walk* k =
        kept && static_cast<std::size_t>(i) < kept->size() ? &(*kept)[static_cast<std::size_t>(i)] : nullptr;
    if (compute_curve_points(block, m, xyz.data(), par.data(), &e, store, k) != 0) {
      progress_error("Error in calculating points on edge curve %s %d\n", label(),
                     slot_id(block, e.curve));
      return -1;
    }
    set_edge_end_vertices(block, vertices, nvertices, edges, i);
    if (compute_edge_uv_points(block, &e, par.data(), xyz.data(), store) != 0) return -1;
    if (brep_options.soldiags == 1) {
      progress_info("curve %s %d verts ", label(), slot_id(block, e.curve));
      int width = 23;
      for (int id : e.point_ids) {
        progress_info("%d ", id);
        width += id > 999 ? 5 : 4;
        if (width > 74) {
          progress_info(" \n");
          width = 0;
        }
      }
      progress_info(" \n");
    }
  }
  return 0;
}
