#include "brep/facet/facet_refine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>

#include "brep/facet/facet_work.h"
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

// The uv middle of n corners, free coordinates of collapsed corners left out (free[i]: the
// free coordinate of point i, or null when no side is collapsed).
inline void uv_middle(const face_facet_data& d, const signed char* free, const int* ids, int n,
                      double out[2]) {
  if (free == nullptr) {  // no collapsed side: every corner counts
    for (int c = 0; c < 2; ++c) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) sum += d.uv[2 * static_cast<std::size_t>(ids[k]) + c];
      out[c] = sum / n;
    }
    return;
  }
  for (int c = 0; c < 2; ++c) {
    double sum = 0.0, all = 0.0;
    int count = 0;
    for (int k = 0; k < n; ++k) {
      const double x = d.uv[2 * static_cast<std::size_t>(ids[k]) + c];
      all += x;
      if (free[ids[k]] == c) continue;
      sum += x, ++count;
    }
    out[c] = count > 0 ? sum / count : all / n;
  }
}

// The uv at fraction t along the side a -> b: a collapsed corner's free coordinate is the
// other corner's (as uv_middle takes it).
void uv_along(const face_facet_data& d, const signed char* free, int a, int b, double t,
              double out[2]) {
  for (int c = 0; c < 2; ++c) {
    const double x = d.uv[2 * static_cast<std::size_t>(a) + c], y = d.uv[2 * static_cast<std::size_t>(b) + c];
    const bool fa = free != nullptr && free[a] == c, fb = free != nullptr && free[b] == c;
    out[c] = fa && !fb ? y : fb && !fa ? x : x + (y - x) * t;
  }
}

// A side's gap from the surface across it (the side's point less the surface point, along
// the surface normal; zero at the corners), sampled at its quarters and middle, taken as the
// quartic through those five values: where the curvature under the side changes along it,
// the widest gap lies off the middle. Returns the largest size of that quartic over t in
// (0, 1), and its t in *at.
double widest_side_gap(double g1, double g2, double g3, double* at) {
  constexpr int kSteps = 64;
  // Lagrange weights of the nodes 1/4, 1/2, 3/4 at t = j / kSteps (the corners' values are 0).
  static const auto weights = [] {
    std::array<std::array<double, 3>, kSteps> w{};
    for (int j = 1; j < kSteps; ++j) {
      const double t = static_cast<double>(j) / kSteps, b = t * (t - 1.0);
      w[static_cast<std::size_t>(j)] = {b * (t - 0.5) * (t - 0.75) * (1.0 / (0.25 * -0.25 * -0.5 * -0.75)),
                                        b * (t - 0.25) * (t - 0.75) * (1.0 / (0.5 * 0.25 * -0.25 * -0.5)),
                                        b * (t - 0.25) * (t - 0.5) * (1.0 / (0.75 * 0.5 * 0.25 * -0.25))};
    }
    return w;
  }();
  double best = 0.0;
  int at_j = kSteps / 2;
  for (int j = 1; j < kSteps; ++j) {
    const auto& w = weights[static_cast<std::size_t>(j)];
    const double x = std::fabs(w[0] * g1 + w[1] * g2 + w[2] * g3);
    if (x > best) best = x, at_j = j;
  }
  *at = static_cast<double>(at_j) / kSteps;
  return best;
}

// mark[i]: the ratio of deviation to tolerance that interval i must lose, 0 to keep it.
// A chord's sag falls with the square of its length, so an interval is cut into about the
// square root of that ratio (2 to 8 parts): one round then does what halving would take
// several for.
void split_list(int* n, std::vector<double>* vals, const std::vector<double>& mark, int more) {
  std::vector<double> out;
  for (int i = 0; i < *n; ++i) {
    const double a = (*vals)[static_cast<std::size_t>(i)];
    out.push_back(a);
    if (i + 1 >= *n || !(mark[static_cast<std::size_t>(i)] > 0.0)) continue;
    const double b = (*vals)[static_cast<std::size_t>(i + 1)];
    const int parts = more + static_cast<int>(std::clamp(std::ceil(std::sqrt(mark[static_cast<std::size_t>(i)])), 2.0, 8.0));
    for (int k = 1; k < parts; ++k) out.push_back(a + (b - a) * k / parts);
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
  // Work arrays kept per thread (the evaluations never come back here), taken uncleared:
  // every slot read is written first, by an evaluation or below.
  thread_local std::vector<int> far, ends, wide;
  thread_local std::vector<signed char> free_s;
  thread_local scratch_array at_s, q_s, dist_s, at_uv_s, d1_s, uv_s, mean_s, dir_s, qu_s, qx_s, foot_s;
  const signed char* free = nullptr;
  if (cl.code[0] != 0 || cl.code[1] != 0) {
    free_s.resize(static_cast<std::size_t>(d.npts));
    for (int i = 0; i < d.npts; ++i)
      free_s[static_cast<std::size_t>(i)] = static_cast<signed char>(cl.free_dir(d, i));
    free = free_s.data();
  }
  double* const at = at_s.room(3 * static_cast<std::size_t>(d.npts));
  if (eval_surface_points(block, surface_id, d.npts, d.uv.data(), at) != 0) return -1;
  // Per triangle: its centroid, then its three side middles. Room past them for one more
  // point a side (below).
  const std::size_t sets_at_most = 4 * static_cast<std::size_t>(std::max(d.nfacets, 0));
  const std::size_t room = sets_at_most + 3 * static_cast<std::size_t>(std::max(d.nfacets, 0));
  double* const uv = uv_s.room(2 * room);
  double* const dir = dir_s.room(2 * room);
  double* const mean = mean_s.room(3 * room);
  ends.resize(2 * sets_at_most);
  auto triangle = [&](int f) -> const int* {
    const facet& fa = d.facets[static_cast<std::size_t>(f)];
    if (fa.nloops != 1 || fa.loops.size() < 4 || fa.loops[0] != 3) return nullptr;
    const int* v = &fa.loops[1];
    for (int k = 0; k < 3; ++k)
      if (v[k] < 0 || v[k] >= d.npts) return nullptr;
    return v;
  };
  // A side two triangles share is measured once, for the first that has it: its middle and
  // the mean of its corners do not depend on the order of its corners.
  // The sides are listed by their lower corner, each list in facet order.
  thread_local std::vector<int> first_at, fill_at, side_far, side_at;
  thread_local std::vector<char> repeated;
  thread_local std::vector<const int*> corners;  // per facet: its triangle, or null
  const std::size_t np = static_cast<std::size_t>(d.npts);
  corners.resize(static_cast<std::size_t>(std::max(d.nfacets, 0)));
  for (int f = 0; f < d.nfacets; ++f) corners[static_cast<std::size_t>(f)] = triangle(f);
  repeated.assign(3 * static_cast<std::size_t>(std::max(d.nfacets, 0)), 0);
  first_at.assign(np + 1, 0);
  for (int f = 0; f < d.nfacets; ++f)
    if (const int* v = corners[static_cast<std::size_t>(f)])
      for (int k = 0; k < 3; ++k) ++first_at[static_cast<std::size_t>(std::min(v[k], v[(k + 1) % 3])) + 1];
  for (std::size_t i = 0; i < np; ++i) first_at[i + 1] += first_at[i];
  fill_at.assign(first_at.begin(), first_at.end() - 1);
  side_far.resize(static_cast<std::size_t>(first_at[np]));
  side_at.resize(static_cast<std::size_t>(first_at[np]));
  for (int f = 0; f < d.nfacets; ++f)
    if (const int* v = corners[static_cast<std::size_t>(f)])
      for (int k = 0; k < 3; ++k) {
        const int a = std::min(v[k], v[(k + 1) % 3]), b = std::max(v[k], v[(k + 1) % 3]);
        const int at_k = fill_at[static_cast<std::size_t>(a)]++;
        side_far[static_cast<std::size_t>(at_k)] = b;
        side_at[static_cast<std::size_t>(at_k)] = 3 * f + k;
      }
  for (std::size_t i = 0; i < np; ++i)
    for (int q = first_at[i]; q < first_at[i + 1]; ++q)
      for (int r = first_at[i]; r < q; ++r)
        if (side_far[static_cast<std::size_t>(r)] == side_far[static_cast<std::size_t>(q)]) {
          repeated[static_cast<std::size_t>(side_at[static_cast<std::size_t>(q)])] = 1;
          break;
        }
  std::size_t nsets = 0;
  // One set of N corners (the centroid's 3, a side's 2), its sums taken in corner order.
  auto add_set = [&](const int* s, auto corners_n) {
    constexpr int N = decltype(corners_n)::value;
    uv_middle(d, free, s, N, &uv[2 * nsets]);
    ends[2 * nsets] = s[0], ends[2 * nsets + 1] = N == 2 ? s[1] : -1;  // a side's corners
    for (int c = 0; c < 2; ++c)
      dir[2 * nsets + c] = N == 3 ? 0.0 : d.uv[2 * static_cast<std::size_t>(s[1]) + c] - d.uv[2 * static_cast<std::size_t>(s[0]) + c];
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      for (int k = 0; k < N; ++k) sum += at[3 * static_cast<std::size_t>(s[k]) + c];
      mean[3 * nsets + c] = sum / N;
    }
    ++nsets;
  };
  for (int f = 0; f < d.nfacets; ++f) {
    const int* v = corners[static_cast<std::size_t>(f)];
    if (v == nullptr) continue;
    add_set(v, std::integral_constant<int, 3>{});
    const int sides[3][2] = {{v[0], v[1]}, {v[1], v[2]}, {v[2], v[0]}};
    for (int which = 0; which < 3; ++which)
      if (!repeated[3 * static_cast<std::size_t>(f) + which]) add_set(sides[which], std::integral_constant<int, 2>{});
  }
  const int n = static_cast<int>(nsets);
  if (n == 0) return 0;
  double* const q = q_s.room(3 * room);
  if (eval_surface_points(block, surface_id, n, uv, q) != 0) return -1;
  // The surface at the uv middle is a point of the surface, so its distance bounds the
  // mesh point's distance from above; only points beyond tol by it are looked at closer.
  // A sum of squares clearly below tol squared decides as the distance would; the distance
  // is kept only for far points.
  far.clear();
  wide.clear();
  double* const dist = dist_s.room(room);
  const double near2 = surely_within_square(tol), wide2 = surely_within_square(0.75 * tol);
  for (int k = 0; k < n; ++k) {
    const double* a = &q[3 * static_cast<std::size_t>(k)];
    const double* b = &mean[3 * static_cast<std::size_t>(k)];
    const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    // A side whose middle lies past 3/4 tol may lie past tol elsewhere along it.
    if (ends[2 * static_cast<std::size_t>(k) + 1] >= 0 && !surely_within(dx, dy, dz, wide2))
      wide.push_back(k);
    if (surely_within(dx, dy, dz, near2)) continue;
    dist[static_cast<std::size_t>(k)] = std::hypot(dx, dy, dz);
    if (dist[static_cast<std::size_t>(k)] > tol) far.push_back(k);
  }
  // Where the uv map is skewed the uv middle lands beside the foot of the mesh point: the
  // distance to the surface is found by closest-point steps from it, inside the range. The
  // points of far from `from` on; those still beyond tol go to *off.
  const double lo[2] = {box[0], box[1]}, hi[2] = {box[2], box[3]};
  const bool boxed = hi[0] > lo[0] && hi[1] > lo[1];
  auto settle = [&](std::size_t from) {
    const std::size_t m = far.size() - from;
    if (m == 0) return;
    double* const at_uv = at_uv_s.room(2 * m);
    double* const d1 = d1_s.room(9 * m);
    for (std::size_t j = 0; j < m; ++j)
      for (int c = 0; c < 2; ++c) at_uv[2 * j + c] = uv[2 * static_cast<std::size_t>(far[from + j]) + c];
    for (int it = 0; it < 4; ++it) {
      if (eval_surface_points_derivs(block, surface_id, static_cast<int>(m), at_uv, d1) != 0) break;
      for (std::size_t j = 0; j < m; ++j) {
        const double* S = &d1[9 * j];
        const double* Su = S + 3;
        const double* Sv = S + 6;
        const double* p = &mean[3 * static_cast<std::size_t>(far[from + j])];
        const double r[3] = {p[0] - S[0], p[1] - S[1], p[2] - S[2]};
        double& best = dist[static_cast<std::size_t>(far[from + j])];
        best = std::min(best, std::hypot(r[0], r[1], r[2]));
        const double a = Su[0] * Su[0] + Su[1] * Su[1] + Su[2] * Su[2];
        const double b = Su[0] * Sv[0] + Su[1] * Sv[1] + Su[2] * Sv[2];
        const double c = Sv[0] * Sv[0] + Sv[1] * Sv[1] + Sv[2] * Sv[2];
        const double det = a * c - b * b;
        if (!(det > 1e-12 * a * c) || !(det > 0.0)) continue;
        const double ru = Su[0] * r[0] + Su[1] * r[1] + Su[2] * r[2];
        const double rv = Sv[0] * r[0] + Sv[1] * r[1] + Sv[2] * r[2];
        double* w = &at_uv[2 * j];
        w[0] += (c * ru - b * rv) / det;
        w[1] += (a * rv - b * ru) / det;
        if (boxed)
          for (int k = 0; k < 2; ++k) w[k] = std::clamp(w[k], lo[k], hi[k]);
      }
    }
    // Into a list of its own: the middles' surface points are read again below.
    double* const foot = foot_s.room(3 * m);
    if (eval_surface_points(block, surface_id, static_cast<int>(m), at_uv, foot) == 0)
      for (std::size_t j = 0; j < m; ++j) {
        const double* a = &foot[3 * j];
        const double* b = &mean[3 * static_cast<std::size_t>(far[from + j])];
        double& best = dist[static_cast<std::size_t>(far[from + j])];
        best = std::min(best, std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]));
      }
    for (std::size_t j = from; j < far.size(); ++j) {
      const std::size_t k = static_cast<std::size_t>(far[j]);
      const double e = dist[k];
      if (!(e > tol)) continue;
      for (int c = 0; c < 2; ++c) off->push_back(uv[2 * k + c]);
      for (int c = 0; c < 2; ++c) off->push_back(dir[2 * k + c]);
      off->push_back(e / tol);
    }
  };
  settle(0);
  if (!off->empty() || wide.empty()) return static_cast<int>(off->size() / 5);
  // Every middle is within tol (only then: a face refined for its middles is refined as
  // before, round by round). The sides whose middle lies past 3/4 tol are sampled at their
  // quarters as well; where the quartic through their gaps puts the widest beyond tol off
  // the middle, the side's point there is measured like a middle.
  const std::size_t nw = wide.size();
  double* const qu = qu_s.room(6 * nw);
  double* const qx = qx_s.room(27 * nw);
  for (std::size_t j = 0; j < nw; ++j) {
    const int* e = &ends[2 * static_cast<std::size_t>(wide[j])];
    for (int h = 0; h < 3; ++h) uv_along(d, free, e[0], e[1], 0.25 * (h + 1), &qu[6 * j + 2 * h]);
  }
  if (eval_surface_points_derivs(block, surface_id, static_cast<int>(3 * nw), qu, qx) != 0)
    return -1;
  int n_all = n;
  for (std::size_t j = 0; j < nw; ++j) {
    const std::size_t k = static_cast<std::size_t>(wide[j]);
    const int* e = &ends[2 * k];
    const double* A = &at[3 * static_cast<std::size_t>(e[0])];
    const double* B = &at[3 * static_cast<std::size_t>(e[1])];
    const double ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    // The gaps across the side, along the surface normal (the whole gap where the surface
    // has none): the uv map's stretch along the side would otherwise read as gap.
    double g[3];
    for (int h = 0; h < 3; ++h) {
      const double* S = &qx[27 * j + 9 * h];
      const double* Su = S + 3;
      const double* Sv = S + 6;
      const double t = 0.25 * (h + 1);
      const double r[3] = {A[0] + t * ab[0] - S[0], A[1] + t * ab[1] - S[1], A[2] + t * ab[2] - S[2]};
      const double N[3] = {Su[1] * Sv[2] - Su[2] * Sv[1], Su[2] * Sv[0] - Su[0] * Sv[2],
                           Su[0] * Sv[1] - Su[1] * Sv[0]};
      const double len = std::hypot(N[0], N[1], N[2]);
      g[h] = len > 0.0 ? (N[0] * r[0] + N[1] * r[1] + N[2] * r[2]) / len : std::hypot(r[0], r[1], r[2]);
    }
    double t = 0.5;
    if (!(widest_side_gap(g[0], g[1], g[2], &t) > tol) || t == 0.5) continue;
    const std::size_t m = static_cast<std::size_t>(n_all++);
    uv_along(d, free, e[0], e[1], t, &uv[2 * m]);
    for (int c = 0; c < 2; ++c) dir[2 * m + c] = dir[2 * k + c];
    for (int c = 0; c < 3; ++c) mean[3 * m + c] = A[c] + t * ab[c];
  }
  if (n_all == n) return 0;
  if (eval_surface_points(block, surface_id, n_all - n, &uv[2 * static_cast<std::size_t>(n)],
                          &q[3 * static_cast<std::size_t>(n)]) != 0)
    return -1;
  const std::size_t from = far.size();
  for (int k = n; k < n_all; ++k) {
    const double* a = &q[3 * static_cast<std::size_t>(k)];
    const double* b = &mean[3 * static_cast<std::size_t>(k)];
    dist[static_cast<std::size_t>(k)] = std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
    if (dist[static_cast<std::size_t>(k)] > tol) far.push_back(k);
  }
  settle(from);
  return static_cast<int>(off->size() / 5);
}

int find_iso_edge_sags(const face_facet_data& d, const ogl_face_data& face, int face_index,
                       const std::vector<ogl_edge_data>& edges, gco_block* block, double tol,
                       std::vector<double>* off) {
  const int nu = std::min(face.nuvals, static_cast<int>(face.u_values.size()));
  const int nv = std::min(face.nvvals, static_cast<int>(face.v_values.size()));
  if (nu < 2 || nv < 2 || d.npts <= 0 || face.surface_type == 22) return 0;
  const std::vector<double>& U = face.u_values;
  const std::vector<double>& V = face.v_values;
  const double flat[2] = {1e-6 * std::fabs(U[static_cast<std::size_t>(nu - 1)] - U[0]),
                          1e-6 * std::fabs(V[static_cast<std::size_t>(nv - 1)] - V[0])};
  // The face's edges on a parameter line: the line's coordinate, its value and the range of
  // the other coordinate.
  struct iso_line {
    int c;
    double value, lo, hi;
  };
  // Work lists kept per thread (the evaluations never come back here).
  thread_local std::vector<iso_line> lines;
  lines.clear();
  const std::size_t K = face.edge_list.size() / 2;
  for (std::size_t k = 0; k < K; ++k) {
    const int e = face.edge_list[K + k];
    if (e < 0 || static_cast<std::size_t>(e) >= edges.size()) continue;
    const ogl_edge_data& ed = edges[static_cast<std::size_t>(e)];
    // A seam used twice has both copies on the face.
    for (int side = 0; side < 2; ++side) {
      if (ed.face_index[side] != face_index) continue;
      const int n = ed.npts2 > 0 ? ed.npts2 : ed.npts;
      const std::size_t off0 = 2 * static_cast<std::size_t>(side) * static_cast<std::size_t>(std::max(n, 0));
      if (n < 2 || ed.uv.size() < off0 + 2 * static_cast<std::size_t>(n)) continue;
      const double* q = &ed.uv[off0];
      bool same[2] = {true, true};
      for (int j = 1; j < n; ++j)
        for (int c = 0; c < 2; ++c)
          if (std::fabs(q[2 * j + c] - q[c]) > flat[c]) same[c] = false;
      if (same[0] == same[1]) continue;
      const int c = same[0] ? 0 : 1;
      const double a = q[1 - c], b = q[2 * (n - 1) + 1 - c];
      lines.push_back({c, q[c], std::min(a, b) - flat[1 - c], std::max(a, b) + flat[1 - c]});
    }
  }
  if (lines.empty()) return 0;
  // The sides on a line, with the line's uv at the side's quarters.
  thread_local std::vector<std::array<int, 2>> sides;
  thread_local std::vector<double> uv;
  sides.clear();
  uv.clear();
  auto on = [&](int p, const iso_line& l) {
    const double* x = &d.uv[2 * static_cast<std::size_t>(p)];
    return std::fabs(x[l.c] - l.value) <= flat[l.c] && x[1 - l.c] >= l.lo && x[1 - l.c] <= l.hi;
  };
  // Up to 64 lines, each point's lines as bits, found once a point rather than once a side
  // (a point has about six): a side's lines are those both corners have, in list order.
  const bool masked = lines.size() <= 64;
  thread_local std::vector<std::uint64_t> on_lines;
  if (masked) {
    on_lines.assign(static_cast<std::size_t>(d.npts), 0);
    std::uint64_t any = 0;
    // Line by line, every point without a branch (on's test).
    for (std::size_t j = 0; j < lines.size(); ++j) {
      const iso_line& l = lines[j];
      const double* x = d.uv.data();
      const int c = l.c;
      const double fl = flat[c];
      const std::uint64_t bit = std::uint64_t{1} << j;
      std::uint64_t* mask = on_lines.data();
      for (std::size_t p = 0; p < static_cast<std::size_t>(d.npts); ++p) {
        const double a = x[2 * p + static_cast<std::size_t>(c)], b = x[2 * p + 1 - static_cast<std::size_t>(c)];
        const bool o = (std::fabs(a - l.value) <= fl) & (b >= l.lo) & (b <= l.hi);
        mask[p] |= o ? bit : 0;
        any |= o ? bit : 0;
      }
    }
    if (any == 0) return 0;
  }
  for (int f = 0; f < d.nfacets; ++f) {
    const facet& fa = d.facets[static_cast<std::size_t>(f)];
    if (fa.nloops != 1 || fa.loops.size() < 4 || fa.loops[0] != 3) continue;
    const int* v = &fa.loops[1];
    if (std::min({v[0], v[1], v[2]}) < 0 || std::max({v[0], v[1], v[2]}) >= d.npts) continue;
    for (int k = 0; k < 3; ++k) {
      const int a = v[k], b = v[(k + 1) % 3];
      const std::uint64_t both =
          masked ? on_lines[static_cast<std::size_t>(a)] & on_lines[static_cast<std::size_t>(b)] : 0;
      if (masked && both == 0) continue;
      for (std::size_t j = 0; j < lines.size(); ++j) {
        const iso_line& l = lines[j];
        if (masked ? !((both >> j) & 1u) : (!on(a, l) || !on(b, l))) continue;
        const double ta = d.uv[2 * static_cast<std::size_t>(a) + 1 - l.c];
        const double tb = d.uv[2 * static_cast<std::size_t>(b) + 1 - l.c];
        if (!(std::fabs(tb - ta) > flat[1 - l.c])) continue;
        sides.push_back({a, b});
        for (int h = 1; h <= 3; ++h) {
          double w[2];
          w[l.c] = l.value;
          w[1 - l.c] = ta + 0.25 * h * (tb - ta);
          uv.push_back(w[0]);
          uv.push_back(w[1]);
        }
        break;
      }
    }
  }
  if (sides.empty()) return 0;
  thread_local scratch_array at_s;
  double* const at = at_s.room(3 * 3 * sides.size());
  if (eval_surface_points(block, face.surface, static_cast<int>(3 * sides.size()), uv.data(),
                          at) != 0)
    return -1;
  int added = 0;
  const double near2 = surely_within_square(tol);
  for (std::size_t s = 0; s < sides.size(); ++s) {
    const double* A = &d.points[3 * static_cast<std::size_t>(sides[s][0])];
    const double* B = &d.points[3 * static_cast<std::size_t>(sides[s][1])];
    const double ab[3] = {B[0] - A[0], B[1] - A[1], B[2] - A[2]};
    const double len2 = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    double r[3][3];
    bool within = true;
    for (int h = 0; h < 3; ++h) {
      const double* p = &at[9 * s + 3 * static_cast<std::size_t>(h)];
      const double ap[3] = {p[0] - A[0], p[1] - A[1], p[2] - A[2]};
      double t = len2 > 0.0 ? (ap[0] * ab[0] + ap[1] * ab[1] + ap[2] * ab[2]) / len2 : 0.0;
      t = std::clamp(t, 0.0, 1.0);
      for (int c = 0; c < 3; ++c) r[h][c] = ap[c] - t * ab[c];
      within = within && surely_within(r[h][0], r[h][1], r[h][2], near2);
    }
    // Sums of squares clearly below tol squared decide as the distances would.
    if (within) continue;
    double worst = 0.0;
    for (int h = 0; h < 3; ++h) worst = std::max(worst, std::hypot(r[h][0], r[h][1], r[h][2]));
    if (!(worst > tol)) continue;
    const double* mid = &uv[6 * s + 2];
    const double* ua = &d.uv[2 * static_cast<std::size_t>(sides[s][0])];
    const double* ub = &d.uv[2 * static_cast<std::size_t>(sides[s][1])];
    off->insert(off->end(), {mid[0], mid[1], ub[0] - ua[0], ub[1] - ua[1], worst / tol});
    ++added;
  }
  return added;
}

int split_grid_at_points(ogl_face_data* face, const std::vector<double>& off, int more_parts) {
  if (face->nuvals < 2 || face->nvvals < 2 || off.empty()) return 0;
  // Per cell: a failing side along u asks for u lines, one along v for v lines; a failing
  // diagonal or centroid alone (a twist) asks for both.
  std::map<std::pair<int, int>, std::pair<unsigned, double>> cells;
  for (std::size_t k = 0; k + 4 < off.size(); k += 5) {
    const int i = interval_of(face->u_values, face->nuvals, off[k]);
    const int j = interval_of(face->v_values, face->nvvals, off[k + 1]);
    const double hu = face->u_values[static_cast<std::size_t>(i + 1)] - face->u_values[static_cast<std::size_t>(i)];
    const double hv = face->v_values[static_cast<std::size_t>(j + 1)] - face->v_values[static_cast<std::size_t>(j)];
    const double ru = hu > 0.0 ? std::fabs(off[k + 2]) / hu : 0.0;
    const double rv = hv > 0.0 ? std::fabs(off[k + 3]) / hv : 0.0;
    unsigned bit = 4;
    if (ru > 0.0 && rv < 0.1 * ru) bit = 1;
    else if (rv > 0.0 && ru < 0.1 * rv) bit = 2;
    auto& c = cells[{i, j}];
    c.first |= bit;
    c.second = std::max(c.second, off[k + 4]);
  }
  std::vector<double> mu(static_cast<std::size_t>(face->nuvals), 0.0), mv(static_cast<std::size_t>(face->nvvals), 0.0);
  for (const auto& [cell, c] : cells) {
    const bool both = (c.first & 3u) == 0;
    double& u = mu[static_cast<std::size_t>(cell.first)];
    double& v = mv[static_cast<std::size_t>(cell.second)];
    if ((c.first & 1u) || both) u = std::max(u, c.second);
    if ((c.first & 2u) || both) v = std::max(v, c.second);
  }
  const int before = face->nuvals + face->nvvals;
  split_list(&face->nuvals, &face->u_values, mu, std::max(more_parts, 0));
  split_list(&face->nvvals, &face->v_values, mv, std::max(more_parts, 0));
  return face->nuvals + face->nvvals - before;
}
