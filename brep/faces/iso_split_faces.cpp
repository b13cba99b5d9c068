// Iso-split face services.

#include "brep/faces/iso_split_faces.h"

#include <algorithm>
#include <cmath>

#include "brep/faces/seam_split.h"
#include "framework/options.h"
#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_eval.h"
#include "geometry/curves/curve_projection.h"
#include "geometry/curves/curve_range.h"
#include "geometry/curves/pcurve_inversion.h"
#include "geometry/surfaces/surface_eval.h"

namespace {

template <typename T>
T* record_of(gco_block* block, int id, int type) {
  gco_slot* s = gco_slot_at(block, id);
  if (s == nullptr || s->record == nullptr || *static_cast<const int32_t*>(s->record) != type)
    return nullptr;
  return static_cast<T*>(s->record);
}

double dist3(const double* a, const double* b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                   (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

int pcurve_side_of_iso_line(const gco::pcurve* pc, int d, double a, double e, int* side,
                            int* online) {
  if (pc == nullptr || pc->points == nullptr || pc->npoints < 1 || (d != 1 && d != 2)) return -1;
  const int c = d - 1, n = pc->npoints;
  const double lo = a - e, hi = a + e;
  auto x = [&](int i) { return pc->points[4 * i + c] + pc->origin[c]; };
  enum { below, on, above } state;
  state = lo > x(0) ? below : x(0) < hi ? on : above;
  for (int i = 1; i < n; ++i) {
    const double xi = x(i);
    if (xi < lo) {
      if (state == above) return -1;
      state = below;
    } else if (xi > hi) {
      if (state == below) return -1;
      state = above;
    }
  }
  if (state == on) {
    const int o = 1 - c;
    const double first = pc->points[o], last = pc->points[4 * (n - 1) + o];
    *side = d == 1 ? (first < last ? 1 : 2) : (last > first ? 2 : 1);
    *online = 1;
  } else {
    *side = state == below ? 1 : 2;
    *online = 0;
  }
  return 0;
}

int filter_iso_split_params(gco_block* block, int face_id, int pos, int d, double a, double b,
                            std::vector<double>* params) {
  if (params->size() < 2) return 0;
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  const int n = f ? face_edge_use_count(f) : -1;
  if (f == nullptr || pos < 0 || pos >= n || (d != 1 && d != 2)) return -1;
  if (f->edgeptr[pos] <= 0) return 0;
  gco::pcurve* c = f->edgecurve[pos];
  const gco::edge* E = record_of<gco::edge>(block, f->edgeptr[pos], GCO_EDGE);
  if (c == nullptr || E == nullptr) return -1;
  const int ci = d - 1;
  // uv point at t, its surface point, and (with S2) the surface point on the line.
  auto map = [&](double t, double uv[2], double S[3], double T[3]) {
    double q[3];
    if (eval_pcurve_points(c, 1, &t, 0, q) != 0) return -1;
    uv[0] = q[0];
    uv[1] = q[1];
    if (eval_surface_points(block, f->surfid, 1, uv, S) != 0) return -1;
    if (T != nullptr) {
      double on[2] = {uv[0], uv[1]};
      on[ci] = a;
      if (eval_surface_points(block, f->surfid, 1, on, T) != 0) return -1;
    }
    return 0;
  };
  auto to_curve = [&](const double S[3], double tol, double* r) {
    double foot[3], param = 0.0;
    return project_point_to_curve_tol(block, E->curvid, S, tol, foot, &param, r) == 0 ? 0 : -1;
  };
  const double s0 = c->points[ci] + c->origin[ci];
  const int start_side = s0 < a - b ? -1 : s0 > a + b ? 1 : 0;
  double uv[2], S[3];
  double r_prev = 0.0;
  if (map((*params)[0], uv, S, nullptr) != 0 || to_curve(S, 1e-6, &r_prev) != 0) return -1;
  size_t i = 1;
  while (i < params->size()) {
    const double p0 = (*params)[i - 1], p1 = (*params)[i];
    double r = 0.0;
    if (map(p1, uv, S, nullptr) != 0 || to_curve(S, 1e-6, &r) != 0) return -1;
    const double w = (p1 - p0) / 4.0, ptol = std::max(1e-6, 0.05 * (r_prev + r));
    bool keep = false;
    double quv[3][2];
    for (int q = 1; q <= 3; ++q) {
      double T[3], rs = 0.0;
      if (map(p0 + q * w, quv[q - 1], S, T) != 0 || to_curve(S, ptol, &rs) != 0) return -1;
      const double st = dist3(S, T);
      if (st > rs && st > 1e-5 && std::fabs(quv[q - 1][ci] - a) > b) keep = true;
    }
    if (!keep && start_side != 0) {
      if (d == 1) {
        const bool up = quv[2][1] > quv[0][1];
        keep = (up && start_side == 1) || (!up && start_side == -1);
      } else {
        const bool right = quv[2][0] > quv[0][0];
        keep = (right && start_side == -1) || (!right && start_side == 1);
      }
    }
    if (keep) {
      r_prev = r;
      ++i;
    } else {
      params->erase(params->begin() + static_cast<long>(i - 1));
      r_prev = r;
    }
  }
  return 0;
}

int clamp_split_pieces_to_iso_side(gco_block* block, int face_id, int first, int added, int d,
                                   double a, double b) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  const int n = f ? face_edge_use_count(f) : -1;
  if (f == nullptr || first < 0 || added < 0 || first + added >= n || (d != 1 && d != 2))
    return -1;
  const int c = d - 1;
  const double fv = 0.9 * b;
  for (int i = first; i <= first + added; ++i) {
    gco::pcurve* pc = f->edgecurve[i];
    if (pc == nullptr || pc->points == nullptr) continue;
    double lo = 0.0, hi = 0.0;
    for (int j = 0; j < pc->npoints; ++j) {
      const double x = pc->points[4 * j + c] + pc->origin[c] - a;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
    const bool below = hi < std::fabs(lo);
    bool moved = false;
    for (int j = 0; j < pc->npoints; ++j) {
      double& x = pc->points[4 * j + c];
      const double off = x + pc->origin[c] - a;
      if (below && off > b) {
        x = a + fv - pc->origin[c];
        moved = true;
      } else if (!below && off < -b) {
        x = a - fv - pc->origin[c];
        moved = true;
      }
    }
    if (moved) free_pcurve_data(&pc->cache);
  }
  return 0;
}

int degenerate_surface_split_mode = 0;

int split_iso_edge_use_at_params(gco_block* block, int face_id, int* top, int* count,
                                 const double* params, int domain, int pos, int d, double a) {
  use_split_rules rules;
  rules.iso = 1;
  rules.a = a;
  return split_use_at_params(block, face_id, top, count, params, domain, pos, d, rules, nullptr);
}

int uv_piece_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                      double t0, double t1, double dist) {
  if (!block || !pc) return -1;
  double ts[5], q[15], uv[10], S[15];
  for (int k = 0; k < 5; ++k) ts[k] = t0 + k * (t1 - t0) / 4.0;
  if (eval_pcurve_points(pc, 5, ts, 0, q) != 0) return -1;
  for (int k = 0; k < 5; ++k) uv[2 * k] = q[3 * k], uv[2 * k + 1] = q[3 * k + 1];
  if (eval_surface_points(block, surface_id, 5, uv, S) != 0) return -1;
  for (int k = 4; k >= 1; --k)
    if (dist3(S, S + 3 * k) > dist) return 0;
  return 1;
}

int pcurve_is_degenerate_on_surface(gco_block* block, int surface_id, gco::pcurve* pc,
                                    double dist) {
  if (!pc) return -1;
  double lo = 0.0, hi = 0.0;
  get_pcurve_extents(pc, &lo, &hi);
  return uv_piece_is_degenerate_on_surface(block, surface_id, pc, lo, hi, dist);
}

namespace {

// Trims pc to start (end 0) or end (end 1) at x, keeping its knot values. 0 or -1 (pc as
// it was).
int trim_uv_end(gco::pcurve** pc, int end, double x) {
  gco::pcurve* g = *pc;
  double lo = 0.0, hi = 0.0;
  get_pcurve_extents(g, &lo, &hi);
  const int16_t flag = g->trim_flag;
  const double ext[2] = {g->extents[0], g->extents[1]};
  g->trim_flag = 1;
  g->extents[0] = end == 0 ? x : lo;
  g->extents[1] = end == 0 ? hi : x;
  if (trim_pcurve_to_extents2(pc) != 0) {
    g->trim_flag = flag;
    g->extents[0] = ext[0];
    g->extents[1] = ext[1];
    return -1;
  }
  return 0;
}

}  // namespace

int check_iso_split_param(gco_block* block, int face_id, int domain, int pos, double t,
                          int curve_id, double tc, double r, const double q[3]) {
  gco::face* f = record_of<gco::face>(block, face_id, GCO_FACE);
  const int n = f ? face_edge_use_count(f) : -1;
  if (!f || pos < 0 || pos >= n || domain < 0 || domain >= f->ndom) return -1;
  int first = 0;
  for (int i = 0; i < domain; ++i) first += f->nedges[i];
  const int nd = f->nedges[domain];
  if (pos < first || pos >= first + nd) return -1;
  const bool has_edge = f->edgeptr[pos] > 0 && curve_id >= 0;
  int value = 1;
  double lo = 0.0, hi = 0.0, noted = 0.0;
  if (has_edge) {
    gco_slot* cs = gco_slot_at(block, curve_id);
    const bool is_pcurve = cs && cs->record && *static_cast<int32_t*>(cs->record) == GCO_PCURVE;
    if (is_pcurve) {
      get_pcurve_extents(static_cast<gco::pcurve*>(cs->record), &lo, &hi);
    } else if (get_curve_extents(block, curve_id, &lo, &hi) != 0) {
      return -1;
    }
    const double e3 = 1e-6 * (hi - lo);
    if (tc < lo - 1e-12 * (hi - lo) || tc > hi + 1e-12 * (hi - lo)) return -1;
    // Every curve type gets the end test: a split at the very end would leave a piece of
    // no length.
    if (std::fabs(tc - lo) < e3 || std::fabs(tc - hi) < e3) {
      value = 0;
    } else if (is_pcurve) {
      if (std::fabs(tc - lo) < 100 * e3) {
        value = 2, noted = lo;
      } else if (std::fabs(tc - hi) < 100 * e3) {
        value = 2, noted = hi;
      }
    }
  }
  gco::pcurve* c = f->edgecurve[pos];
  double lo2 = 0.0, hi2 = 0.0, e2 = 0.0;
  if (c) {
    get_pcurve_extents(c, &lo2, &hi2);
    e2 = 1e-6 * (hi2 - lo2);
    const bool fwd = f->direction[pos] > 0;
    if (std::fabs(t - lo2) < e2 || std::fabs(t - hi2) < e2) {
      value = 0;
    } else if (has_edge && std::fabs(t - lo2) < 100 * e2) {
      value = 2, noted = fwd ? lo : hi;
    } else if (has_edge && std::fabs(t - hi2) < 100 * e2) {
      value = 2, noted = fwd ? hi : lo;
    }
  }
  if (value == 2) {
    double A[3], B[3];
    if (eval_gco_curve(block, curve_id, 1, &noted, 0, A) != 0 ||
        eval_gco_curve(block, curve_id, 1, &tc, 0, B) != 0)
      return -1;
    value = dist3(A, B) >= 2.2 * r ? 1 : 0;
  }
  if (degenerate_surface_split_mode == 1 && c) {
    if (value == 1) return 1;
    // The piece toward the end of the 3D curve nearer tc; a forward use's start meets the
    // curve's start.
    const bool near_start = !has_edge || std::fabs(tc - lo) <= std::fabs(tc - hi);
    const bool fwd = f->direction[pos] > 0;
    const bool to_uv_start = near_start == fwd;
    const double dist =
        run_options.units_factor > 0.0001 ? 0.01 / run_options.units_factor : 0.01;
    const int deg = uv_piece_is_degenerate_on_surface(block, f->surfid, c, to_uv_start ? lo2 : t,
                                                      to_uv_start ? t : hi2, dist);
    if (deg < 0) return -1;
    if (deg == 1) return 1;
  }
  if (value == 1) return 1;
  if (!c) return 0;
  // No split: the ends move onto the split point.
  const bool at_start = std::fabs(t - lo2) <= std::fabs(t - hi2);
  const int end = at_start ? 0 : 1;
  if (std::fabs(t - (at_start ? lo2 : hi2)) > e2) trim_uv_end(&f->edgecurve[pos], end, t);
  c = f->edgecurve[pos];
  set_pcurve_end_control_point(c, q, end);
  const int nb = at_start ? (pos > first ? pos - 1 : first + nd - 1)
                          : (pos < first + nd - 1 ? pos + 1 : first);
  gco::pcurve* g = f->edgecurve[nb];
  if (g && g != c) {
    const int nb_end = at_start ? 1 : 0;
    double glo = 0.0, ghi = 0.0;
    get_pcurve_extents(g, &glo, &ghi);
    const double en = 1e-6 * (ghi - glo);
    const double X[3] = {q[0], q[1], 0.0};
    double foot[3], tn = 0.0, dd = 0.0;
    if (pcurve_point_inversion(g, X, 0.01 * en, foot, &tn, &dd) == 0) {
      const double near_end = nb_end == 0 ? glo : ghi, far_end = nb_end == 0 ? ghi : glo;
      if (std::fabs(tn - near_end) > en && std::fabs(tn - near_end) < 0.1 * std::fabs(tn - far_end))
        trim_uv_end(&f->edgecurve[nb], nb_end, tn);
    }
    set_pcurve_end_control_point(f->edgecurve[nb], q, nb_end);
  }
  return 0;
}

int assemble_iso_split_faces(gco_block*, int, int*, int, const int*, const int*, const int*,
                             const double*, const double*, int, double, int* extra, int** ids) {
  if (extra != nullptr) *extra = 0;
  if (ids != nullptr) *ids = nullptr;
  progress_error("assemble_iso_split_faces - not available in this build\n");
  return -1;
}
