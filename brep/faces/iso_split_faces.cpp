// Iso-split face services.

#include "brep/faces/iso_split_faces.h"

#include <algorithm>
#include <cmath>

#include "framework/run_log.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "geometry/curves/bspline_eval.h"
#include "geometry/curves/curve_projection.h"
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

int split_iso_edge_use_at_params(gco_block*, int, int*, int*, const double*, int, int, int,
                                 double) {
  progress_error("split_iso_edge_use_at_params - not available in this build\n");
  return -1;
}

int assemble_iso_split_faces(gco_block*, int, int*, int, const int*, const int*, const int*,
                             const double*, const double*, int, double, int* extra, int** ids) {
  if (extra != nullptr) *extra = 0;
  if (ids != nullptr) *ids = nullptr;
  progress_error("assemble_iso_split_faces - not available in this build\n");
  return -1;
}
