#include "brep/facet/surface_mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "brep/faces/face_boundary.h"
#include "brep/facet/curve_sampling.h"
#include "brep/facet/face_surface_fit.h"
#include "brep/facet/facet_data.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/attributes.h"
#include "gco/entity_header.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/rsurface.h"
#include "gco/records/srevolution.h"
#include "gco/records/tcylinder.h"
#include "gco/vector_algebra.h"
#include "geometry/surfaces/iso_curves.h"
#include "geometry/surfaces/psurface_words.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

constexpr int kOglNedgesList = 11011;  // BREP_FACE_OGL_NEDGES_LIST
constexpr double kMaxAngleStep = 0.5235983333333333;
constexpr double kSnapRoom = 1.02;

void* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->header == nullptr || s->header->type != type) return nullptr;
  return s->record;
}

int slot_source_id(gco_block* block, int id) {
  gco_slot* s = gco_slot_at(block, id);
  return s != nullptr ? s->id : 0;
}

const char* label() { return translator_identity_record.source_id_label.c_str(); }

void count_fractions(double f[21]) {
  for (int j = 0; j <= 20; ++j) f[j] = j * 0.05;
}

// The N + 1 parameters of the whole steps of a 21-point count profile.
std::vector<double> profile_values(double profile[21], const double f[21]) {
  int N = static_cast<int>(std::ceil(profile[20]));
  if (N < 1) N = 1;
  if (profile[20] > 0.0) {
    const double scale = N / profile[20];
    for (int j = 0; j <= 20; ++j) profile[j] *= scale;
  }
  std::vector<double> out(N + 2);
  invert_sample_counts(20, profile, f, N, out.data());
  out.resize(N + 1);
  return out;
}

// The face of row k: the first face of its first edge on the row's surface; -1 if none.
int row_face(gco_block* block, const ogl_face_data& row) {
  if (row.edge_list.empty()) return -1;
  auto* e = static_cast<gco::edge*>(record_of(block, row.edge_list[0], GCO_EDGE));
  if (e == nullptr) return -1;
  for (int i = 0; i < e->nface && i < 2; ++i) {
    auto* f = static_cast<gco::face*>(record_of(block, e->faceid[i], GCO_FACE));
    if (f != nullptr && f->surfid == row.surface) return e->faceid[i];
  }
  return -1;
}

void set_grid(ogl_face_data* row, std::vector<double> u, std::vector<double> v) {
  row->nuvals = static_cast<int>(u.size());
  row->nvvals = static_cast<int>(v.size());
  row->u_values = std::move(u);
  row->v_values = std::move(v);
}

// u values of a generator curve divided at tol; -1 after the surface kind's messages.
int generator_u_values(gco_block* block, int sid, const gco::generator* g, double tol,
                       const char* kind, std::vector<double>* u) {
  int n = g != nullptr ? curve_segment_count(g->curve, g->curve_type, tol) : 0;
  // A B-spline's count is its sampler's at the run's surface tolerance; a revolved surface's
  // generator asks for half of it (a profile cut in beside its bend kept a facet 1.007 x the
  // tolerance off), so the count is taken at the tolerance asked.
  if (n > 0 && g->curve_type == GCO_PCURVE && tol < brep_options.surface_facet_tol) {
    thread_local std::vector<double> V, P;
    thread_local std::vector<int> F;
    int m = 0;
    if (sample_nurbs_curve(static_cast<gco::pcurve*>(g->curve), &V, &P, &F, &m, tol) == 0 && m > 0) {
      const double c = std::ceil(V[static_cast<std::size_t>(m)] - 0.01);
      if (c >= n && c <= 1e6) n = static_cast<int>(c);
    }
  }
  if (n <= 0) {
    progress_error("Failure to evaluate nsegs for generator curve of %s %s %d\n", kind, label(),
                   slot_source_id(block, sid));
    return -1;
  }
  std::vector<double> pts(3 * (n + 1)), t(n + 1);
  if (curve_segment_points(g->curve, g->curve_type, n, pts.data(), t.data()) != 0) {
    progress_error("Failure to evaluate points for generator curve of %s %s %d\n", kind,
                   label(), slot_source_id(block, sid));
    return -1;
  }
  double s = 0.0, e = 1.0;
  curve_param_range(g->curve, g->curve_type, &s, &e);
  u->resize(n + 1);
  for (int i = 0; i <= n; ++i) (*u)[i] = s + (e - s) * t[i];
  return 0;
}

// A psurface's grid is made from its record's values, the surface facet tolerance and the
// force flag alone (its iso-curves are made afresh from the record), and the edge pass and
// the facetting of a face ask for it in turn: the last grids of a run are kept with those
// inputs, compared bit for bit.
struct kept_psurface_grid {
  std::vector<double> words;
  double tol = 0.0;
  int force = 0;
  std::vector<double> u, v;
};
constexpr std::size_t kKeptGrids = 16;
bool keep_psurface_grids = true;
// A ring of kKeptGrids slots: the first kept_grids_used hold the run's grids, the next one
// stored goes to kept_grids_next (the oldest once all are used); a slot keeps its arrays'
// room for the grid stored over it.
thread_local std::vector<kept_psurface_grid> kept_grids;
thread_local std::size_t kept_grids_used = 0, kept_grids_next = 0;
thread_local unsigned long kept_grids_run = 0;

bool same_bits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// An iso-curve's sample table: cumulative counts V over ascending parameters P, m intervals.
struct iso_counts {
  std::vector<double> V, P;
  int m = 0;
  // The table's count at x, linear within its intervals and flat beyond its ends.
  double at(double x) const {
    if (!(x > P[0])) return V[0];
    if (!(x < P[static_cast<std::size_t>(m)])) return V[static_cast<std::size_t>(m)];
    const std::size_t i =
        static_cast<std::size_t>(std::upper_bound(P.begin() + 1, P.begin() + m + 1, x) - P.begin());
    const double w = P[i] - P[i - 1];
    return w > 0.0 ? V[i - 1] + (x - P[i - 1]) / w * (V[i] - V[i - 1]) : V[i];
  }
  // The parameter where the count reaches c (within the table's range).
  double where(double c) const {
    const std::size_t i = static_cast<std::size_t>(
        std::lower_bound(V.begin() + 1, V.begin() + m + 1, c) - V.begin());
    if (i > static_cast<std::size_t>(m)) return P[static_cast<std::size_t>(m)];
    const double dv = V[i] - V[i - 1];
    return dv > 0.0 ? P[i - 1] + (c - V[i - 1]) / dv * (P[i] - P[i - 1]) : P[i];
  }
};

// The count profile holds 21 points, so the counts an iso-curve asks for within one
// twentieth of the range are spread evenly over it: a surface that bends within its last
// knot span got its lines across the whole twentieth, and its facets left it by several
// times the tolerance. An interval over which an iso-curve's own table counts more than two
// steps (at half the tolerance, so its chord alone would sag twice the tolerance) is cut at
// that table's counts.
constexpr double kIsoCountRoom = 2.0;
void cut_grid_at_iso_counts(std::vector<double>* g, const iso_counts (&tables)[3],
                            double room = kIsoCountRoom) {
  thread_local std::vector<double> cut;
  for (const iso_counts& t : tables) {
    if (t.m < 1 || g->size() < 2) continue;
    cut.clear();
    double ca = t.at((*g)[0]);
    for (std::size_t i = 0; i + 1 < g->size(); ++i) {
      const double a = (*g)[i], b = (*g)[i + 1], cb = t.at(b);
      cut.push_back(a);
      const double c = cb - ca;
      if (c > room) {
        const int n = static_cast<int>(std::ceil(std::min(c, 1e4)));
        for (int k = 1; k < n; ++k) {
          const double x = t.where(ca + c * k / n);
          if (x > cut.back() && x < b) cut.push_back(x);
        }
      }
      ca = cb;
    }
    cut.push_back(g->back());
    g->swap(cut);
  }
}

// A table's count is linear only within a rail's knot spans: a step across a knot where the
// rail's bending changes (a line running into an arc) sags more than its count says, up to
// twice, so such a step is cut at the knot. knots: the rail's interior knots on the grid's
// relative parameter.
void cut_grid_at_rail_knots(std::vector<double>* g, const iso_counts& t,
                            const std::vector<double>& knots) {
  if (t.m < 1 || g->size() < 2) return;
  for (const double x : knots) {
    const auto it = std::upper_bound(g->begin(), g->end(), x);
    if (it == g->begin() || it == g->end()) continue;
    const double a = *(it - 1), b = *it;
    if (!(x - a > 1e-9 * (b - a)) || !(b - x > 1e-9 * (b - a))) continue;
    const double ca = t.at(x) - t.at(a), cb = t.at(b) - t.at(x);
    const double da = ca / (x - a), db = cb / (b - x);
    if (ca + cb > 0.25 && std::min(da, db) < 0.5 * std::max(da, db)) g->insert(it, x);
  }
}

// Snapping moves a boundary point up to a hundredth of the grid's mean step onto a line while
// the point stays on its edge, so a facet side may reach that far past each end of the step
// its uv spans. Along a B-spline generator the steps sized by the tolerance differ in width,
// and at a tight bend that hundredth was a tenth of a step (a facet side 1.13 x the
// tolerance off an extruded profile). The list is made again with each step of width w
// taking at most w less both reaches (the longer list's reach is smaller), each reach taken
// twice: the remade steps straddle old ones of other widths, and the ends the grid stretching
// moves widen the mean (with 1.1 hundredths a side, a revolved profile cut in on its bend kept
// a facet 1.04 x the tolerance off).
constexpr double kSnapShare = 0.01;
void leave_snap_room(std::vector<double>* g) {
  if (g->size() < 2) return;
  const std::size_t n = g->size() - 1;
  const double range = g->back() - g->front();
  if (!(range > 0.0)) return;
  const double reach = 2.0 * 2.0 * kSnapShare * range / static_cast<double>(n);
  // Cumulative counts at the old values: a step of width w holds w / (w - reach) new steps
  // (at most 4: a step narrower than its reach cannot be kept from it).
  thread_local std::vector<double> count, out;
  count.assign(n + 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const double w = (*g)[i + 1] - (*g)[i];
    count[i + 1] = count[i] + (w > 0.0 ? std::min(4.0, w / std::max(w - reach, 0.25 * w)) : 0.0);
  }
  const double total = count[n];
  const int N = static_cast<int>(std::ceil(total - 1e-9));
  if (!(total > 0.0) || N < 1 || N > 1000000) return;
  out.assign(static_cast<std::size_t>(N) + 1, 0.0);
  out.front() = g->front();
  out.back() = g->back();
  std::size_t i = 0;
  for (int k = 1; k < N; ++k) {
    const double c = total * k / N;
    while (i + 1 < n && count[i + 1] < c) ++i;
    const double dc = count[i + 1] - count[i];
    const double x = dc > 0.0 ? (*g)[i] + (c - count[i]) / dc * ((*g)[i + 1] - (*g)[i]) : (*g)[i];
    out[static_cast<std::size_t>(k)] = std::max(x, out[static_cast<std::size_t>(k) - 1]);
  }
  g->assign(out.begin(), out.end());
}

}  // namespace

bool set_psurface_grid_memo(bool on) {
  const bool was = keep_psurface_grids;
  keep_psurface_grids = on;
  return was;
}

int rsurface_grid(gco_block* block, int k, ogl_face_data* rows, double /*tol*/) {
  ogl_face_data& row = rows[k];
  auto* r = static_cast<gco::rsurface*>(record_of(block, row.surface, GCO_RSURFACE));
  std::vector<double> V[2], P[2];
  int m[2] = {0, 0};
  bool ok = r != nullptr && r->generators != nullptr;
  for (int c = 0; ok && c < 2; ++c) {
    const gco::generator* g = r->generators[c];
    ok = g != nullptr && sample_generator_curve(g->curve, g->curve_type, &V[c], &P[c], &m[c]) == 0;
  }
  if (!ok) {
    progress_error("Failure to calculate segment distribution for rsurf %s %d\n", label(),
                   slot_source_id(block, row.surface));
    return -1;
  }
  // The surface's u runs along the second rail and back along the first when jdir is 1
  // (the surface's evaluation and its psurface form read the first rail backwards): the
  // rail read backwards is merged backwards. Merging the second so put a grid crowded at one
  // end over a first rail bending at the other.
  const int back = r->jdir == 1 ? 0 : -1;
  double f[21], profile[21] = {0.0};
  count_fractions(f);
  for (int c = 0; c < 2; ++c)
    if (m[c] > 0)
      merge_sample_counts(f, profile, 20, P[c].data(), V[c].data(), m[c], c == back ? -1 : 1);
  std::vector<double> u = profile_values(profile, f);
  // As on psurfaces, the profile spreads a rail's counts evenly over each twentieth (a rail
  // bending within its last hundredth got its arc's steps over the whole twentieth, 22 x
  // the tolerance off): an interval over which a B-spline rail's own table at half the
  // tolerance, on the grid's relative parameter, counts more than one step is cut at its
  // counts. A stand-alone surface is not refined after its grid, so one step is the room.
  thread_local iso_counts rails[3];
  thread_local std::vector<double> tv, tp;
  thread_local std::vector<int> tf;
  thread_local std::vector<double> rail_knots[2];
  for (int c = 0; c < 3; ++c) {
    iso_counts& t = rails[c];
    t.m = 0;
    if (c < 2) rail_knots[c].clear();
    const gco::generator* g = c < 2 ? r->generators[c] : nullptr;
    if (g == nullptr || g->curve_type != GCO_PCURVE) continue;
    int n = 0;
    if (sample_nurbs_curve_once(static_cast<gco::pcurve*>(g->curve), &tv, &tp, &tf, &n,
                                0.5 * brep_options.surface_facet_tol) != 0 ||
        n < 1 || !(tp[static_cast<std::size_t>(n)] > tp[0]))
      continue;
    const std::size_t last = static_cast<std::size_t>(n);
    const double p0 = tp[0], span = tp[last] - p0;
    t.V.resize(last + 1);
    t.P.resize(last + 1);
    for (std::size_t i = 0; i <= last; ++i) {
      const std::size_t j = c == back ? last - i : i;
      const double x = (tp[j] - p0) / span;
      t.P[i] = c == back ? 1.0 - x : x;
      t.V[i] = c == back ? tv[last] - tv[j] : tv[j];
    }
    t.m = n;
    const gco::pcurve* pc = static_cast<const gco::pcurve*>(g->curve);
    std::vector<double>& kx = rail_knots[c];
    for (int i = 0; pc->knots != nullptr && i < pc->npoints + pc->degree - 1; ++i) {
      const double x = (pc->knots[i] - p0) / span, y = c == back ? 1.0 - x : x;
      if (y > 0.0 && y < 1.0) kx.push_back(y);
    }
    std::sort(kx.begin(), kx.end());
    kx.erase(std::unique(kx.begin(), kx.end()), kx.end());
  }
  cut_grid_at_iso_counts(&u, rails, 1.0);
  for (int c = 0; c < 2; ++c) cut_grid_at_rail_knots(&u, rails[c], rail_knots[c]);
  set_grid(&row, std::move(u), {r->vstart, r->vend});
  return 0;
}

int psurface_grid(gco_block* block, int k, ogl_face_data* rows, double /*tol*/) {
  ogl_face_data& row = rows[k];
  auto* s = static_cast<gco::psurface*>(record_of(block, row.surface, GCO_PSURFACE));
  if (s == nullptr) return -1;
  const bool keep = keep_psurface_grids;
  if (keep) {
    if (kept_grids_run != curve_sampling_memo_resets()) {
      kept_grids_used = kept_grids_next = 0;
      kept_grids_run = curve_sampling_memo_resets();
    }
    // The record's words compared in place: copied only when a new grid is stored.
    for (std::size_t i = 0; i < kept_grids_used; ++i) {
      const kept_psurface_grid& g = kept_grids[i];
      if (same_bits(g.tol, brep_options.surface_facet_tol) && g.force == brep_options.force &&
          psurface_words_unchanged(s, g.words)) {
        set_grid(&row, g.u, g.v);
        return 0;
      }
    }
  }
  std::vector<double> values[2];
  thread_local iso_counts tables[3];
  for (int kind = 1; kind <= 2; ++kind) {
    double f[21], profile[21] = {0.0};
    count_fractions(f);
    bool first = true;
    int iso = 0;
    for (double pos : {0.05, 0.5, 0.95}) {
      gco::pcurve* pc = nullptr;
      if (psurface_iso_pcurve_by_kind(s, kind, pos, 1, &pc) != 0 || pc == nullptr) return -1;
      // Kept per thread: the sampler sizes them on every call.
      thread_local std::vector<double> V, P;
      thread_local std::vector<int> F;
      int m = 0;
      // Iso-curves bend the cells both ways, so a cell's middle departs by the sum of both
      // chord heights: each direction gets half the tolerance, as for surfaces of revolution.
      const int rc =
          sample_nurbs_curve_once(pc, &V, &P, &F, &m, 0.5 * brep_options.surface_facet_tol);
      free_pcurve(&pc);
      if (rc != 0 || m < 1) return -1;
      if (first) {
        for (double& x : f) x = x * (P[m] - P[0]) + P[0];
        first = false;
      }
      merge_sample_counts(f, profile, 20, P.data(), V.data(), m, 1);
      iso_counts& t = tables[iso++];
      t.V.assign(V.begin(), V.begin() + m + 1);
      t.P.assign(P.begin(), P.begin() + m + 1);
      t.m = m;
    }
    values[kind - 1] = profile_values(profile, f);
    cut_grid_at_iso_counts(&values[kind - 1], tables);
  }
  if (keep) {
    if (kept_grids.size() < kKeptGrids) kept_grids.resize(kKeptGrids);
    kept_psurface_grid& g = kept_grids[kept_grids_next];
    g.words.clear();
    if (psurface_record_words(s, &g.words)) {
      g.tol = brep_options.surface_facet_tol;
      g.force = brep_options.force;
      g.u = values[1];
      g.v = values[0];
      kept_grids_next = (kept_grids_next + 1) % kKeptGrids;
      kept_grids_used = std::min(kKeptGrids, kept_grids_used + 1);
    }
  }
  set_grid(&row, std::move(values[1]), std::move(values[0]));
  return 0;
}

int tcylinder_grid(gco_block* block, int k, ogl_face_data* rows, double tol) {
  ogl_face_data& row = rows[k];
  auto* t = static_cast<gco::tcylinder*>(record_of(block, row.surface, GCO_TCYLINDER));
  std::vector<double> u;
  if (generator_u_values(block, row.surface, t != nullptr ? t->curve : nullptr, tol, "tcyl",
                         &u) != 0)
    return -1;
  if (t->curve->curve_type == GCO_PCURVE) leave_snap_room(&u);
  set_grid(&row, std::move(u), {t->low_bound, t->high_bound});
  return 0;
}

int srevolution_grid(gco_block* block, int k, ogl_face_data* rows, double tol) {
  ogl_face_data& row = rows[k];
  auto* s = static_cast<gco::srevolution*>(record_of(block, row.surface, GCO_SREVOLUTION));
  const gco::generator* g = s != nullptr ? s->curve : nullptr;
  // A curved generator bends the cells both ways, and a cell's diagonal then departs by the
  // sum of both chord heights: each direction gets half the tolerance.
  if (g != nullptr && g->curve_type != GCO_STRING) tol *= 0.5;
  std::vector<double> u;
  if (generator_u_values(block, row.surface, g, tol, "srev", &u) != 0) return -1;
  if (s->axis == nullptr || s->axis->nsections < 1 || s->axis->sections[0].npoints < 2)
    return -1;
  const double* A0 = s->axis->sections[0].points;
  const double* A1 = A0 + 3;
  double D[3];
  vec_sub(A1, A0, D);
  const double dl = vec_norm(D);
  if (!(dl > 0.0)) return -1;
  for (double& c : D) c /= dl;
  // Largest squared distance of the generator's division points from the axis.
  const int n = static_cast<int>(u.size()) - 1;
  std::vector<double> pts(3 * (n + 1)), t(n + 1);
  if (curve_segment_points(g->curve, g->curve_type, n, pts.data(), t.data()) != 0) return -1;
  double R2 = 0.0;
  for (int i = 0; i <= n; ++i) {
    double r[3];
    vec_sub(&pts[3 * i], A0, r);
    const double a = vec_dot(r, D);
    for (int c = 0; c < 3; ++c) r[c] -= a * D[c];
    R2 = std::max(R2, vec_dot(r, r));
  }
  if (g->curve_type == GCO_PCURVE) leave_snap_room(&u);
  // Snapping moves a boundary point up to a hundredth of a column onto a grid line while the
  // point stays where it is, so a facet side may span a column and two hundredths: columns
  // sized by tol leave that room.
  double step = kMaxAngleStep;
  if (!(tol * tol > R2))
    step = std::min(kMaxAngleStep, 2.0 * std::acos(1.0 - tol / std::sqrt(R2)) / kSnapRoom);
  const double sweep = s->end_angle - s->start_angle;
  const int nv = static_cast<int>(std::ceil(std::fabs(sweep) / step)) + 1;
  if (nv < 2 || nv > 1000000) return -1;
  std::vector<double> v(nv);
  for (int i = 0; i < nv; ++i) v[i] = s->start_angle + i * sweep / (nv - 1);
  set_grid(&row, std::move(u), std::move(v));
  return 0;
}

int build_face_grid(gco_block* block, int k, ogl_face_data* rows, double tol) {
  if (rows == nullptr || k < 0) return -1;
  ogl_face_data& row = rows[k];
  const int face = row_face(block, row);
  if (face >= 0 && has_attr_code(block, face, kOglNedgesList) == 0) {
    if (extend_closed_psurface(block, face) != 0) return -1;
    if (trim_face_surface(block, face) != 0) return -1;
    if (fit_face_surface_range(block, face) != 0) return -1;
  }
  switch (row.surface_type) {
    case GCO_PSURFACE: return psurface_grid(block, k, rows, tol);
    case GCO_TCYLINDER: return tcylinder_grid(block, k, rows, tol);
    case GCO_SREVOLUTION: return srevolution_grid(block, k, rows, tol);
    case GCO_RSURFACE: return rsurface_grid(block, k, rows, tol);
    default: return 0;
  }
}

int make_face_grid(gco_block* block, int k, ogl_face_data* rows, double tol) {
  if (rows == nullptr || k < 0) return -1;
  ogl_face_data& row = rows[k];
  if (row.surface_type != GCO_PLANE) return build_face_grid(block, k, rows, tol);
  const int face = row_face(block, row);
  if (face < 0) return -1;
  double box[4];
  if (get_face_uv_box(static_cast<gco::face*>(record_of(block, face, GCO_FACE)), box) != 0)
    return -1;
  const double du = 0.01 * (box[2] - box[0]), dv = 0.01 * (box[3] - box[1]);
  set_grid(&row, {box[0] - du, box[2] + du}, {box[1] - dv, box[3] + dv});
  return 0;
}

void set_facet_normal(face_facet_data* d, int k) {
  if (d == nullptr || k < 0 || k >= static_cast<int>(d->facets.size())) return;
  facet& f = d->facets[k];
  f.normal[0] = 0.0;
  f.normal[1] = 0.0;
  f.normal[2] = 1.0;
  if (f.loops.size() < 4) return;
  const int p0 = f.loops[1], p1 = f.loops[2], p2 = f.loops[3];
  for (int p : {p0, p1, p2})
    if (p < 0 || p >= d->npts || 3 * p + 2 >= static_cast<int>(d->points.size())) return;
  double a[3], b[3], n[3];
  vec_sub(&d->points[3 * p2], &d->points[3 * p1], a);
  vec_sub(&d->points[3 * p0], &d->points[3 * p1], b);
  if (vec_unit_cross(a, b, n, 1e-13) == 0)
    for (int c = 0; c < 3; ++c) f.normal[c] = n[c];
}

int facet_standalone_surface(gco_block* block, int gco_id, face_facet_data* d) {
  if (d == nullptr) return -1;
  free_facet_data(d);
  gco_slot* slot = gco_slot_at(block, gco_id);
  if (slot == nullptr || slot->header == nullptr || slot->record == nullptr) return 0;
  const int type = slot->header->type;
  if (type < GCO_PSURFACE || type > GCO_RSURFACE) return 0;
  ogl_face_data row;
  row.surface = gco_id;
  row.surface_type = type;
  const double tol = brep_options.surface_facet_tol;
  int rc = -1;
  switch (type) {
    case GCO_PSURFACE: rc = psurface_grid(block, 0, &row, tol); break;
    case GCO_TCYLINDER: rc = tcylinder_grid(block, 0, &row, tol); break;
    case GCO_SREVOLUTION: rc = srevolution_grid(block, 0, &row, tol); break;
    default: rc = rsurface_grid(block, 0, &row, tol); break;
  }
  if (rc != 0 || row.nuvals < 2 || row.nvvals < 2) return -1;
  std::vector<double> us = row.u_values, vs = row.v_values;
  int nu = row.nuvals, nv = row.nvvals;
  // About 30000 triangles at most: one stride in both directions.
  if (2.0 * (nu - 1) * (nv - 1) > 30000.0) {
    const int step = static_cast<int>((static_cast<double>(nu - 1) * (nv - 1)) / 15000.0) + 1;
    auto thin = [&](std::vector<double>& vals) {
      std::vector<double> kept;
      const int last = static_cast<int>(vals.size()) - 1;
      for (int i = 0; i < last; i += step) kept.push_back(vals[i]);
      kept.push_back(vals[last]);
      vals.swap(kept);
    };
    thin(us);
    thin(vs);
    nu = static_cast<int>(us.size());
    nv = static_cast<int>(vs.size());
  }
  const long long npts = static_cast<long long>(nu) * nv;
  const long long nfac = 2LL * (nu - 1) * (nv - 1);
  if (npts > 100000000LL) return -1;
  std::vector<double> eval;
  try {
    d->points.resize(3 * npts);
    d->uv.resize(2 * npts);
    d->facets.resize(nfac);
    for (auto& f : d->facets) {
      f.loops.reserve(4);
      f.vertex_normals.reserve(9);
    }
    eval.resize(9 * static_cast<size_t>(nu));
  } catch (const std::bad_alloc&) {
    free_facet_data(d);
    return -1;
  }
  d->point_capacity = static_cast<int>(npts);
  d->facet_capacity = static_cast<int>(nfac);
  std::vector<double> norms_prev(3 * nu), norms_cur(3 * nu);
  std::vector<char> ok_prev(nu), ok_cur(nu);
  for (int i = 0; i < nv; ++i) {
    std::vector<double> uv(2 * nu);
    for (int j = 0; j < nu; ++j) {
      uv[2 * j] = us[j];
      uv[2 * j + 1] = vs[i];
    }
    if (eval_surface_points_derivs(block, gco_id, nu, uv.data(), eval.data()) != 0) {
      free_facet_data(d);
      return -1;
    }
    for (int j = 0; j < nu; ++j) {
      const int p = i * nu + j;
      for (int c = 0; c < 3; ++c) d->points[3 * p + c] = eval[9 * j + c];
      d->uv[2 * p] = us[j];
      d->uv[2 * p + 1] = vs[i];
      ok_cur[j] = vec_unit_cross(&eval[9 * j + 3], &eval[9 * j + 6], &norms_cur[3 * j], 1e-13) == 0;
    }
    d->npts += nu;
    if (i > 0) {
      for (int j = 0; j + 1 < nu; ++j) {
        const int a = (i - 1) * nu + j, b = i * nu + j;
        facet& A = d->facets[d->nfacets];
        A.nloops = 1;
        A.loops = {3, a, b, a + 1};
        set_facet_normal(d, d->nfacets);
        auto corner = [&](facet& f, const std::vector<double>& nr, const std::vector<char>& ok,
                          int col) {
          for (int c = 0; c < 3; ++c) f.vertex_normals.push_back(ok[col] ? nr[3 * col + c] : f.normal[c]);
        };
        corner(A, norms_prev, ok_prev, j);
        corner(A, norms_cur, ok_cur, j);
        corner(A, norms_prev, ok_prev, j + 1);
        facet& B = d->facets[d->nfacets + 1];
        B.nloops = 1;
        B.loops = {3, a + 1, b, b + 1};
        set_facet_normal(d, d->nfacets + 1);
        B.vertex_normals.assign(A.vertex_normals.begin() + 6, A.vertex_normals.begin() + 9);
        B.vertex_normals.insert(B.vertex_normals.end(), A.vertex_normals.begin() + 3,
                                A.vertex_normals.begin() + 6);
        corner(B, norms_cur, ok_cur, j + 1);
        d->nfacets += 2;
      }
    }
    norms_prev.swap(norms_cur);
    ok_prev.swap(ok_cur);
  }
  return 0;
}
