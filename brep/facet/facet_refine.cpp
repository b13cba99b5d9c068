#include "brep/facet/facet_refine.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "geometry/surfaces/surface_eval.h"
#include "geometry/surfaces/surface_range.h"

namespace {

// A point on a collapsed side of the surface stands for the whole side, so its uv
// coordinate along the side says nothing about where the triangle lies.
struct collapse {
  int code[2] = {0, 0};  // per direction: 1 low side collapsed, 2 high, 3 both
  double lo[2] = {0.0, 0.0}, hi[2] = {0.0, 0.0};
  // The coordinate (0 u, 1 v) of point i that is free, else -1.
  int free_dir(const face_facet_data& d, int i) const {
    for (int c = 0; c < 2; ++c) {
      if (code[c] == 0) continue;
      const double x = d.uv[2 * static_cast<std::size_t>(i) + c];
      const double eps = 1e-7 * std::max(1.0, hi[c] - lo[c]);
      if (((code[c] & 1) && std::fabs(x - lo[c]) <= eps) || ((code[c] & 2) && std::fabs(x - hi[c]) <= eps))
        return 1 - c;
    }
    return -1;
  }
};

// The uv middle of n corners, free coordinates of collapsed corners left out.
void uv_middle(const face_facet_data& d, const collapse& cl, const int* ids, int n, double out[2]) {
  for (int c = 0; c < 2; ++c) {
    double sum = 0.0, all = 0.0;
    int count = 0;
    for (int k = 0; k < n; ++k) {
      const double x = d.uv[2 * static_cast<std::size_t>(ids[k]) + c];
      all += x;
      if (cl.free_dir(d, ids[k]) == c) continue;
      sum += x, ++count;
    }
    out[c] = count > 0 ? sum / count : all / n;
  }
}

void split_list(int* n, std::vector<double>* vals, const std::vector<char>& mark) {
  std::vector<double> out;
  for (int i = 0; i < *n; ++i) {
    out.push_back((*vals)[static_cast<std::size_t>(i)]);
    if (i + 1 < *n && mark[static_cast<std::size_t>(i)])
      out.push_back(0.5 * ((*vals)[static_cast<std::size_t>(i)] + (*vals)[static_cast<std::size_t>(i + 1)]));
  }
  *n = static_cast<int>(out.size());
  *vals = std::move(out);
}

// Index of the interval of the first n values of vals holding x (ends clamped).
int interval_of(const std::vector<double>& vals, int n, double x) {
  const auto first = vals.begin(), last = vals.begin() + n;
  const int k = static_cast<int>(std::upper_bound(first, last, x) - first) - 1;
  return std::clamp(k, 0, n - 2);
}

}  // namespace

int find_off_surface_points(const face_facet_data& d, gco_block* block, int surface_id,
                            double tol, std::vector<double>* off) {
  off->clear();
  const gco_slot* slot = gco_slot_at(block, surface_id);
  if (slot == nullptr || slot->record == nullptr) return -1;
  if (*static_cast<const int32_t*>(slot->record) == GCO_PLANE || d.npts <= 0) return 0;
  collapse cl;
  double box[4] = {0.0, 0.0, 0.0, 0.0};
  get_surface_range_tol(block, surface_id, 0.01 * tol, &cl.code[0], &cl.code[1], box);
  cl.lo[0] = box[0], cl.lo[1] = box[1], cl.hi[0] = box[2], cl.hi[1] = box[3];
  std::vector<double> at(3 * static_cast<std::size_t>(d.npts));
  if (eval_surface_points(block, surface_id, d.npts, d.uv.data(), at.data()) != 0) return -1;
  // Per triangle: its centroid, then its three side middles (a side shared by two
  // triangles is measured twice; the cost is one evaluation).
  std::vector<double> uv, mean;
  for (int f = 0; f < d.nfacets; ++f) {
    const facet& fa = d.facets[static_cast<std::size_t>(f)];
    if (fa.nloops != 1 || fa.loops.size() < 4 || fa.loops[0] != 3) continue;
    const int* v = &fa.loops[1];
    bool ok = true;
    for (int k = 0; k < 3; ++k) ok = ok && v[k] >= 0 && v[k] < d.npts;
    if (!ok) continue;
    const int sets[4][3] = {{v[0], v[1], v[2]}, {v[0], v[1], -1}, {v[1], v[2], -1}, {v[2], v[0], -1}};
    for (const auto& s : sets) {
      const int n = s[2] < 0 ? 2 : 3;
      double m[2];
      uv_middle(d, cl, s, n, m);
      uv.push_back(m[0]), uv.push_back(m[1]);
      for (int c = 0; c < 3; ++c) {
        double sum = 0.0;
        for (int k = 0; k < n; ++k) sum += at[3 * static_cast<std::size_t>(s[k]) + c];
        mean.push_back(sum / n);
      }
    }
  }
  const int n = static_cast<int>(uv.size() / 2);
  if (n == 0) return 0;
  std::vector<double> q(3 * static_cast<std::size_t>(n));
  if (eval_surface_points(block, surface_id, n, uv.data(), q.data()) != 0) return -1;
  for (int k = 0; k < n; ++k) {
    const double* a = &q[3 * static_cast<std::size_t>(k)];
    const double* b = &mean[3 * static_cast<std::size_t>(k)];
    if (std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]) > tol) {
      off->push_back(uv[2 * static_cast<std::size_t>(k)]);
      off->push_back(uv[2 * static_cast<std::size_t>(k) + 1]);
    }
  }
  return static_cast<int>(off->size() / 2);
}

int split_grid_at_points(ogl_face_data* face, const std::vector<double>& off) {
  if (face->nuvals < 2 || face->nvvals < 2 || off.empty()) return 0;
  std::vector<char> mu(static_cast<std::size_t>(face->nuvals), 0), mv(static_cast<std::size_t>(face->nvvals), 0);
  for (std::size_t k = 0; k + 1 < off.size(); k += 2) {
    mu[static_cast<std::size_t>(interval_of(face->u_values, face->nuvals, off[k]))] = 1;
    mv[static_cast<std::size_t>(interval_of(face->v_values, face->nvvals, off[k + 1]))] = 1;
  }
  const int before = face->nuvals + face->nvvals;
  split_list(&face->nuvals, &face->u_values, mu);
  split_list(&face->nvvals, &face->v_values, mv);
  return face->nuvals + face->nvvals - before;
}
