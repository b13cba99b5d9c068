#include "brep/facet/triangulate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>

#include "framework/options.h"
#include "framework/run_log.h"
#include "framework/run_state.h"
#include "gco/vector_algebra.h"

namespace {

double cross2(const double* a, const double* b) { return a[0] * b[1] - a[1] * b[0]; }

// The surface facet tolerance, or its default while the run has none.
double area_tol() {
  const double t = brep_options.surface_facet_tol;
  if (t > 0.0) return t;
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  return 0.01 / uf;
}

bool debug_fix_solid() { return std::getenv("DEBUG_FIX_SOLID") != nullptr; }

// The ear-clipping state of one polygon; index arithmetic is cyclic.
struct ear_state {
  int n = 0;
  std::vector<double> p;      // 2 per vertex
  std::vector<int> id;
  std::vector<double> dir;    // unit edge k -> k+1
  std::vector<double> conv;
  std::vector<double> cut_len;
  std::vector<double> cut_dir;
  std::vector<char> blocked;
  double max_cut = 0.0;

  int w(int k) const { return ((k % n) + n) % n; }
  const double* pt(int k) const { return &p[2 * w(k)]; }
  const double* d(int k) const { return &dir[2 * w(k)]; }

  void set_dir(int k) {
    const double* a = pt(k);
    const double* b = pt(k + 1);
    double v[2] = {b[0] - a[0], b[1] - a[1]};
    const double len = std::hypot(v[0], v[1]);
    const int i = w(k);
    dir[2 * i] = len > 0.0 ? v[0] / len : 0.0;
    dir[2 * i + 1] = len > 0.0 ? v[1] / len : 0.0;
  }

  void set_vertex(int k) {
    const int i = w(k);
    const double c = cross2(d(k - 1), d(k));
    conv[i] = c > 1e-4 ? c : 0.0;
    cut_len[i] = 0.0;
    cut_dir[2 * i] = cut_dir[2 * i + 1] = 0.0;
    if (conv[i] > 0.0) {
      const double* a = pt(k - 1);
      const double* b = pt(k + 1);
      double v[2] = {b[0] - a[0], b[1] - a[1]};
      const double len = std::hypot(v[0], v[1]);
      if (len > 0.0) {
        cut_len[i] = len;
        cut_dir[2 * i] = v[0] / len;
        cut_dir[2 * i + 1] = v[1] / len;
        max_cut = std::max(max_cut, len);
      } else {
        conv[i] = 0.0;  // both neighbours at one place: no cut to make
      }
    }
  }

  // Whether the cut of vertex a meets an edge of the polygon other than its four
  // neighbouring edges.
  void check_ear_cut(int a) {
    const int ia = w(a);
    blocked[ia] = 0;
    if (conv[ia] <= 0.0) return;
    const double* s = pt(a - 1);
    const double* u = &cut_dir[2 * ia];
    const double len = cut_len[ia];
    const int sid = id[w(a - 1)];
    const int fid = id[w(a + 1)];
    for (int e = 0; e < n; ++e) {
      const int rel = w(e - a);  // edge index relative to a
      if (rel == 0 || rel == 1 % n || rel == w(-1) || rel == w(-2)) continue;
      const double* p0 = pt(e);
      const double* p1 = pt(e + 1);
      double r0[2] = {p0[0] - s[0], p0[1] - s[1]};
      double r1[2] = {p1[0] - s[0], p1[1] - s[1]};
      double o = cross2(r0, u);
      double wv = cross2(r1, u);
      if (o * o < 1e-18) o = 0.0;
      if (wv * wv < 1e-18) wv = 0.0;
      if (o * wv > 0.0) continue;
      const int i0 = id[w(e)];
      const int i1 = id[w(e + 1)];
      const bool far = o * o >= 1e-10 && wv * wv >= 1e-10;
      const bool touches = i0 == sid || i0 == fid || i1 == sid || i1 == fid;
      if (!far && touches) continue;
      const double l = r0[0] * u[0] + r0[1] * u[1];
      const double g = r1[0] * u[0] + r1[1] * u[1];
      bool hit;
      if (std::fabs(wv - o) >= 1e-6) {
        const double x = l - (g - l) * o / (wv - o);
        hit = x >= 0.0 && x <= len;
      } else {
        hit = !((l < 0.0 && g < 0.0) || (l > len && g > len));
      }
      if (hit) {
        blocked[ia] = 1;
        return;
      }
    }
    // A bridge walked both ways can bring a hole back to the ear's own corner, so its
    // points lie inside the ear with no edge across the cut: such an ear is blocked too.
    const double* tip = pt(a);
    const double* far_end = pt(a + 1);
    const int tid = id[ia];
    const double eps = 1e-9 * std::max(len, 1e-300);
    auto side = [](const double* p0, const double* p1, const double* q) {
      const double ex = p1[0] - p0[0], ey = p1[1] - p0[1];
      const double l = std::hypot(ex, ey);
      return l > 0.0 ? (ex * (q[1] - p0[1]) - ey * (q[0] - p0[0])) / l : 0.0;
    };
    for (int j = 0; j < n; ++j) {
      const int vid = id[j];
      if (vid == sid || vid == fid || vid == tid) continue;
      const double* q = &p[2 * j];
      if (side(s, tip, q) > eps && side(tip, far_end, q) > eps && side(far_end, s, q) > eps) {
        blocked[ia] = 1;
        return;
      }
    }
  }

  void setup() {
    dir.assign(2 * n, 0.0);
    conv.assign(n, 0.0);
    cut_len.assign(n, 0.0);
    cut_dir.assign(2 * n, 0.0);
    blocked.assign(n, 0);
    max_cut = 0.0;
    for (int k = 0; k < n; ++k) set_dir(k);
    for (int k = 0; k < n; ++k) set_vertex(k);
  }

  // Removes the vertices flagged in gone; returns the new index of the last vertex kept
  // before position before (cyclically).
  int remove(const std::vector<char>& gone, int before) {
    int kept_before = -1;
    int m = 0;
    std::vector<double> np;
    std::vector<int> nid;
    std::vector<double> nconv, ncut, ncdir, ndir;
    std::vector<char> nblk;
    for (int k = 0; k < n; ++k) {
      if (gone[k]) continue;
      np.push_back(p[2 * k]);
      np.push_back(p[2 * k + 1]);
      nid.push_back(id[k]);
      ndir.push_back(dir[2 * k]);
      ndir.push_back(dir[2 * k + 1]);
      nconv.push_back(conv[k]);
      ncut.push_back(cut_len[k]);
      ncdir.push_back(cut_dir[2 * k]);
      ncdir.push_back(cut_dir[2 * k + 1]);
      nblk.push_back(blocked[k]);
      if (k < before) kept_before = m;
      ++m;
    }
    if (kept_before < 0) kept_before = m - 1;
    p.swap(np);
    id.swap(nid);
    dir.swap(ndir);
    conv.swap(nconv);
    cut_len.swap(ncut);
    cut_dir.swap(ncdir);
    blocked.swap(nblk);
    n = m;
    return kept_before;
  }
};

// Corner straightness picks the diagonal; a choice that would fold a triangle over takes the
// other diagonal when that one does not.
void split_quad(const ear_state& s, std::vector<polygon_triangle>* tris) {
  const double* d0 = s.d(0);
  const double* d1 = s.d(1);
  const double* d2 = s.d(2);
  const double* d3 = s.d(3);
  auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1]; };
  const double c[4] = {dot(d3, d0), dot(d0, d1), dot(d1, d2), dot(d2, d3)};  // at Q0..Q3
  double best;
  int choice = -1;
  if (c[1] > -0.9999) {
    best = c[1];
    choice = 1;
  } else {
    best = -1.0;
  }
  const int order[3] = {2, 3, 0};
  for (int q : order) {
    const double v = c[q];
    if ((v > best && (best > 0.9 || (v > 0.0 && best < 0.0))) || v > best + 1e-4) {
      best = v;
      choice = q;
    }
  }
  if (best < -0.99999 || choice < 0) {
    const int all[4] = {1, 2, 3, 0};
    choice = 1;
    for (int q : all)
      if (c[q] > c[choice]) choice = q;
  }
  if (best < 1e-6 && std::min({std::min(c[1], 1.0), c[2], c[3], c[0]}) > -1e-6) choice = 2;
  auto area = [&](int a, int b, int e) {
    const double* pa = s.pt(a);
    const double* pb = s.pt(b);
    const double* pe = s.pt(e);
    return (pb[0] - pa[0]) * (pe[1] - pa[1]) - (pb[1] - pa[1]) * (pe[0] - pa[0]);
  };
  auto folds = [&](int q) {
    return area(q + 2, q + 3, q) < 0.0 || area(q, q + 1, q + 2) < 0.0;
  };
  if (folds(choice) && !folds(choice + 1)) choice = (choice + 1) % 4;
  auto tri = [&](int a, int b, int e) {
    tris->push_back({s.id[s.w(a)], s.id[s.w(b)], s.id[s.w(e)]});
  };
  // From corner q: (Q[q+2], Q[q+3], Q[q]) and (Q[q], Q[q+1], Q[q+2]), in the fixed order.
  switch (choice) {
    case 1: tri(3, 0, 1); tri(1, 2, 3); break;
    case 2: tri(0, 1, 2); tri(2, 3, 0); break;
    case 3: tri(1, 2, 3); tri(3, 0, 1); break;
    default: tri(2, 3, 0); tri(0, 1, 2); break;
  }
}

int polygon_has_area(int n, const double* p) {
  if (n < 3) return 0;
  const double tol = 0.01 * area_tol();
  int far = 0;
  double best = -1.0;
  for (int k = 1; k < n; ++k) {
    const double dx = p[2 * k] - p[0];
    const double dy = p[2 * k + 1] - p[1];
    if (dx * dx + dy * dy > best) {
      best = dx * dx + dy * dy;
      far = k;
    }
  }
  if (best < tol * tol) return 0;
  for (int k = 1; k < n; ++k) {
    if (k == far) continue;
    double foot[2], t, dist;
    vec_project_point_to_line(&p[0], &p[2 * far], &p[2 * k], 2, foot, &t, &dist);
    if (dist > tol) return 1;
  }
  return 0;
}

// Drops vertices that lie on the line from their successor back to their predecessor
// (zero-width spikes and straight points). Returns 1 when any went.
int remove_spike_points(std::vector<double>* p, std::vector<int>* ids) {
  const double tol = 0.01 * area_tol();
  int n = static_cast<int>(ids->size());
  int removed = 0;
  int i = 0;
  int pred = n - 1;
  while (i < n && n > 0) {
    const int succ = (i + 1) % n;
    double foot[2], t, dist;
    vec_project_point_to_line(&(*p)[2 * succ], &(*p)[2 * pred], &(*p)[2 * i], 2, foot, &t,
                              &dist);
    if (n > 1 && pred != i && dist < tol && t <= 1.0) {
      p->erase(p->begin() + 2 * i, p->begin() + 2 * i + 2);
      ids->erase(ids->begin() + i);
      if (pred > i) --pred;
      --n;
      removed = 1;
      continue;
    }
    pred = i;
    ++i;
  }
  return removed;
}

void snap_close_points(std::vector<double>* p, std::vector<int>* ids) {
  const int n = static_cast<int>(ids->size());
  if (n == 0) return;
  double lo[2] = {(*p)[0], (*p)[1]}, hi[2] = {(*p)[0], (*p)[1]};
  for (int k = 1; k < n; ++k)
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], (*p)[2 * k + c]);
      hi[c] = std::max(hi[c], (*p)[2 * k + c]);
    }
  double tol[2];
  for (int c = 0; c < 2; ++c) {
    const double ext = hi[c] - lo[c];
    tol[c] = ext > 0.001 ? 1e-6 : 0.001 * ext;
  }
  for (int j = 1; j < n; ++j)
    for (int k = 0; k < j; ++k)
      if (std::fabs((*p)[2 * k] - (*p)[2 * j]) < tol[0] &&
          std::fabs((*p)[2 * k + 1] - (*p)[2 * j + 1]) < tol[1]) {
        (*ids)[j] = (*ids)[k];
        (*p)[2 * j] = (*p)[2 * k];
        (*p)[2 * j + 1] = (*p)[2 * k + 1];
        break;
      }
}

void collapse_repeats(std::vector<double>* p, std::vector<int>* ids) {
  std::vector<double> np;
  std::vector<int> nid;
  for (size_t k = 0; k < ids->size(); ++k) {
    if (!nid.empty() && nid.back() == (*ids)[k]) continue;
    nid.push_back((*ids)[k]);
    np.push_back((*p)[2 * k]);
    np.push_back((*p)[2 * k + 1]);
  }
  if (nid.size() > 1 && nid.back() == nid.front()) {
    nid.pop_back();
    np.resize(np.size() - 2);
  }
  p->swap(np);
  ids->swap(nid);
}

// One ear-clipping run. Returns 0 when done, 1 when no valid ear was found (the polygon
// left in s).
int clip_ears(ear_state& s, std::vector<polygon_triangle>* tris) {
  s.setup();
  if (s.n == 4) {
    split_quad(s, tris);
    return 0;
  }
  for (int k = 0; k < s.n; ++k) s.check_ear_cut(k);
  const int rounds = s.n - 2;
  for (int round = 0; round < rounds && s.n > 4; ++round) {
    const int n = s.n;
    auto choose = [&]() {
      int ear = -1;
      double best = 2.0 * s.max_cut;
      for (int k = 0; k < n; ++k) {
        if (s.conv[k] <= 0.0 || s.blocked[k] || !(s.cut_len[k] < best)) continue;
        const double* a = s.pt(k - 1);
        const double* b = s.pt(k + 1);
        const double r[2] = {(a[0] - b[0]) / s.cut_len[k], (a[1] - b[1]) / s.cut_len[k]};
        const bool prev_convex = s.conv[s.w(k - 1)] > 0.0;
        const bool next_convex = s.conv[s.w(k + 1)] > 0.0;
        if (prev_convex || next_convex) {
          const bool next_ok = !next_convex || cross2(r, s.d(k + 1)) < -1e-4 ||
                               s.id[s.w(k + 2)] == s.id[s.w(k - 1)];
          const bool prev_ok = !prev_convex || cross2(r, s.d(k - 2)) > 1e-4 ||
                               s.id[s.w(k - 2)] == s.id[s.w(k + 1)];
          if (!next_ok || !prev_ok) continue;
        }
        best = s.cut_len[k];
        ear = k;
      }
      return ear;
    };
    int ear = choose();
    if (ear < 0) {
      // Marks of vertices away from the last cuts may be stale: mark every vertex afresh.
      for (int k = 0; k < n; ++k) s.check_ear_cut(k);
      ear = choose();
    }
    if (ear < 0) return 1;
    const int k = ear;
    tris->push_back({s.id[s.w(k - 1)], s.id[k], s.id[s.w(k + 1)]});
    std::vector<char> gone(n, 0);
    gone[k] = 1;
    if (n >= 5) {
      auto idn = [&](int i) { return s.id[s.w(i)]; };
      int spike[2] = {-1, -1};
      if (k > 0 && k < n - 2 && idn(k + 1) == idn(k - 2)) {
        spike[0] = s.w(k - 1);
        spike[1] = s.w(k + 1);
      }
      if (k < n - 3 && idn(k + 2) == idn(k - 1)) {
        spike[0] = s.w(k + 1);
        spike[1] = s.w(k + 2);
      }
      if (k == 0 && idn(2) == idn(n - 1)) {
        spike[0] = 1;
        spike[1] = 2;
      }
      if (k == 0 && idn(1) == idn(n - 2)) {
        spike[0] = n - 1;
        spike[1] = 1;
      }
      if (spike[0] >= 0) gone[spike[0]] = gone[spike[1]] = 1;
    }
    const int before = s.remove(gone, k);
    if (s.n == 4) {
      s.set_dir(before);
      for (int q = 0; q < 4; ++q) s.set_dir(q);
      split_quad(s, tris);
      return 0;
    }
    if (s.n < 4) return 0;
    s.set_dir(before);
    s.set_vertex(before);
    s.set_vertex(before + 1);
    s.check_ear_cut(before);
    s.check_ear_cut(before + 1);
  }
  return 0;
}

void list_polygon(const std::vector<double>& p) {
  const size_t n = p.size() / 2;
  for (size_t k = 0; k < n; ++k) {
    const size_t j = (k + 1) % n;
    progress_info("INSERT LINE : X %.6f Y %.6f Z 0.0, X %.6f Y%.6f\n", p[2 * k], p[2 * k + 1],
                  p[2 * j], p[2 * j + 1]);
  }
}

}  // namespace

int triangulate_polygon(std::vector<double> pts, std::vector<int> ids,
                        std::vector<polygon_triangle>* tris) {
  if (tris == nullptr || pts.size() < 2 * ids.size()) return -1;
  pts.resize(2 * ids.size());
  // The spike retry of a stuck polygon runs the whole cut again on the reduced polygon.
  for (;;) {
    snap_close_points(&pts, &ids);
    collapse_repeats(&pts, &ids);
    const int n = static_cast<int>(ids.size());
    if (n < 3) return 0;
    if (n == 3) {
      tris->push_back({ids[0], ids[1], ids[2]});
      return 0;
    }
    ear_state s;
    s.n = n;
    s.p = pts;
    s.id = ids;
    if (clip_ears(s, tris) == 0) return 0;
    pts = s.p;
    ids = s.id;
    if (!polygon_has_area(s.n, pts.data())) return 0;
    if (remove_spike_points(&pts, &ids)) {
      if (ids.empty()) return 0;
      continue;
    }
    if (debug_fix_solid()) list_polygon(pts);
    progress_error("Error in triangulation - cannot find valid cut\n");
    return -1;
  }
}

int fsol_facet_loops(const gco::fsol* f, int k, std::vector<std::vector<int>>* loops) {
  if (f == nullptr || loops == nullptr || k < 0 || k >= f->nfac || f->facets == nullptr)
    return -1;
  const gco::fsol_facet& fa = f->facets[k];
  // A facet without a loop list has no loops (it gives no triangles).
  const int nl = fa.loops == nullptr || fa.loops_len <= 0 ? 0 : fa.nloops < 0 ? 1 : fa.nloops;
  std::vector<std::vector<int>> out;
  int at = 0;
  for (int l = 0; l < nl; ++l) {
    if (at >= fa.loops_len) return -1;
    const int c = fa.loops[at];
    if (c < 0 || c > fa.loops_len - at - 1) return -1;
    std::vector<int> loop(fa.loops + at + 1, fa.loops + at + 1 + c);
    for (int id : loop)
      if (id < 0 || id >= f->npts) return -1;
    out.push_back(std::move(loop));
    at += c + 1;
  }
  if (f->npts > 0 && f->points == nullptr) return -1;
  loops->swap(out);
  return 0;
}

int project_fsol_facet(const gco::fsol* f, int k, std::vector<double>* pts, int* count) {
  std::vector<std::vector<int>> loops;
  if (pts == nullptr || count == nullptr || fsol_facet_loops(f, k, &loops) != 0) return -1;
  if (loops.empty() || loops[0].size() < 3) return -1;
  const double* N = f->facets[k].normal;
  auto P = [&](int id) { return &f->points[3 * id]; };
  const std::vector<int>& outer = loops[0];
  int a = outer[0];
  double E[3];
  auto axis = [&](int b) {
    vec_sub(P(b), P(a), E);
    return vec_dot(E, E);
  };
  double m;
  if (loops.size() == 1 && outer.size() == 3) {
    const int b = outer[1] == outer[0] ? outer[2] : outer[1];
    m = axis(b);
    if (!(m > 0.0) || !std::isfinite(m)) return -1;
  } else {
    const int c = static_cast<int>(outer.size());
    int b = outer[(c + 2) / 2 - 1];
    if (b == a)
      for (int i = 1; i < c - 1; ++i)
        if (outer[i] != a) {
          b = outer[i];
          break;
        }
    m = axis(b);
    if (m < 1e-9) {
      const int old_b = b;
      int nb = -1;
      for (int i = 1; i < c - 1; ++i)
        if (outer[i] != a && outer[i] != old_b) {
          nb = outer[i];
          break;
        }
      if (nb < 0) return -1;
      m = axis(nb);
      if (m < 1e-9) return -1;
    }
    if (!std::isfinite(m)) return -1;
  }
  double Y[3];
  vec_cross(N, E, Y);
  std::vector<double> out;
  for (const auto& loop : loops)
    for (int id : loop) {
      double r[3];
      vec_sub(P(id), P(a), r);
      out.push_back(vec_dot(r, E) / m);
      out.push_back(vec_dot(r, Y) / m);
    }
  *count = static_cast<int>(out.size() / 2);
  pts->swap(out);
  return 0;
}

int bridge_fsol_facet_holes(const gco::fsol* f, int k, std::vector<double>* pts,
                            std::vector<int>* ids, int* count) {
  std::vector<std::vector<int>> loops;
  if (pts == nullptr || ids == nullptr || count == nullptr || fsol_facet_loops(f, k, &loops) != 0)
    return -1;
  size_t total = 0;
  for (const auto& l : loops) total += l.size();
  if (pts->size() < 2 * total || loops.empty()) return -1;
  struct vtx {
    int id;
    double x, y;
  };
  std::vector<std::vector<vtx>> lv(loops.size());
  size_t at = 0;
  for (size_t l = 0; l < loops.size(); ++l)
    for (int id : loops[l]) {
      lv[l].push_back({id, (*pts)[2 * at], (*pts)[2 * at + 1]});
      ++at;
    }
  std::vector<vtx> merged = lv[0];
  // Leftmost vertex of every hole.
  std::vector<int> left(loops.size(), -1);
  for (size_t l = 1; l < loops.size(); ++l)
    for (size_t i = 0; i < lv[l].size(); ++i)
      if (left[l] < 0 || lv[l][i].x < lv[l][left[l]].x) left[l] = static_cast<int>(i);
  std::vector<char> done(loops.size(), 0);
  for (;;) {
    int h = -1;
    for (size_t l = 1; l < loops.size(); ++l)
      if (!done[l] && left[l] >= 0 && (h < 0 || lv[l][left[l]].x < lv[h][left[h]].x))
        h = static_cast<int>(l);
    if (h < 0) break;
    done[h] = 1;
    const vtx M = lv[h][left[h]];
    const int nm = static_cast<int>(merged.size());
    int hit = -1;  // index of the hit edge's end vertex
    double best = -std::numeric_limits<double>::infinity();
    double hit_x = 0.0;
    for (int e = 0; e < nm; ++e) {
      const vtx& s = merged[(e + nm - 1) % nm];
      const vtx& t = merged[e];
      if ((s.y > M.y && t.y > M.y) || (s.y < M.y && t.y < M.y)) continue;
      double x;
      if (std::fabs(t.y - s.y) >= 1e-6) {
        x = s.x + (M.y - s.y) * (t.x - s.x) / (t.y - s.y);
      } else {
        x = std::fabs(s.y - M.y) < std::fabs(t.y - M.y) ? s.x : t.x;
      }
      if (hit >= 0) {
        const vtx& hs = merged[(hit + nm - 1) % nm];
        const vtx& ht = merged[hit];
        if (s.id == ht.id && t.id == hs.id) {
          if (s.y > t.y) {
            hit = e;
            hit_x = x;
          }
          continue;
        }
      }
      if (x > best && x < M.x) {
        best = x;
        hit = e;
        hit_x = x;
      }
    }
    if (hit < 0) return -1;
    const int hs = (hit + nm - 1) % nm;
    const bool start = merged[hs].x < M.x;
    int p = start ? hs : hit;
    const double px = merged[p].x;
    double ylim = merged[p].y;
    const double I = hit_x;
    for (int j = 0; j < nm; ++j) {
      const vtx& v = merged[j];
      if (!(px < v.x && v.x < M.x)) continue;
      bool ok;
      if (!start)
        ok = ylim < v.y && v.y < M.y && (M.y - v.y) * (px - I) < (v.x - I) * (M.y - ylim);
      else
        ok = M.y < v.y && v.y < ylim && (v.y - M.y) * (px - I) < (v.x - I) * (ylim - M.y);
      if (ok) {
        p = j;
        ylim = v.y;
      }
    }
    // A point met again through an earlier bridge: take the copy whose corner opens
    // towards M, so that the new bridge crosses no edge at that point.
    {
      auto ang = [](double x, double y) { return std::atan2(y, x); };
      const double two_pi = 6.283185307179586;
      auto wrap = [&](double a) {
        a = std::fmod(a, two_pi);
        return a < 0.0 ? a + two_pi : a;
      };
      const vtx& P = merged[p];
      const double to_m = ang(M.x - P.x, M.y - P.y);
      for (int j = 0; j < nm; ++j) {
        const vtx& c = merged[j];
        if (c.id != P.id || c.x != P.x || c.y != P.y) continue;
        const vtx& pv = merged[(j + nm - 1) % nm];
        const vtx& nx = merged[(j + 1) % nm];
        const double a0 = ang(nx.x - c.x, nx.y - c.y);
        double sweep = wrap(ang(pv.x - c.x, pv.y - c.y) - a0);
        if (sweep == 0.0) sweep = two_pi;
        if (wrap(to_m - a0) < sweep) {
          p = j;
          break;
        }
      }
    }
    std::vector<vtx> splice;
    const int hn = static_cast<int>(lv[h].size());
    for (int i = 0; i <= hn; ++i) splice.push_back(lv[h][(left[h] + i) % hn]);
    splice.push_back(merged[p]);
    merged.insert(merged.begin() + p + 1, splice.begin(), splice.end());
  }
  std::vector<double> np;
  std::vector<int> nid;
  for (const vtx& v : merged) {
    nid.push_back(v.id);
    np.push_back(v.x);
    np.push_back(v.y);
  }
  *count = static_cast<int>(nid.size());
  pts->swap(np);
  ids->swap(nid);
  return 0;
}

int triangulate_fsol_facets(gco::fsol* f) {
  if (f == nullptr || f->nfac < 0 || (f->nfac > 0 && f->facets == nullptr)) return -1;
  bool all_triangles = true;
  for (int k = 0; k < f->nfac && all_triangles; ++k) {
    const gco::fsol_facet& fa = f->facets[k];
    all_triangles = (fa.nloops == 1 || fa.nloops == -1) && fa.loops != nullptr &&
                    fa.loops_len >= 4 && fa.loops[0] == 3;
  }
  if (all_triangles) return 0;
  struct made {
    int facet;
    polygon_triangle t;
  };
  std::vector<made> out;
  bool failed = false;
  try {
    for (int k = 0; k < f->nfac; ++k) {
      std::vector<std::vector<int>> loops;
      if (fsol_facet_loops(f, k, &loops) != 0) {
        progress_error("Error in triangulation - invalid facet loops\n");
        return -1;
      }
      std::vector<double> pts;
      std::vector<int> ids;
      int count = 0;
      if (project_fsol_facet(f, k, &pts, &count) != 0) continue;
      if (bridge_fsol_facet_holes(f, k, &pts, &ids, &count) != 0) {
        failed = true;
        continue;
      }
      std::vector<polygon_triangle> tris;
      if (triangulate_polygon(pts, ids, &tris) != 0) failed = true;
      for (const auto& t : tris) out.push_back({k, t});
    }
  } catch (const std::bad_alloc&) {
    progress_error("Error in triangulation - out of memory\n");
    return -1;
  }
  if (failed) {
    run_status.write_status = 1;
    return -1;
  }
  if (out.size() > static_cast<size_t>(std::numeric_limits<int32_t>::max())) return -1;
  gco::fsol_facet* nf = new (std::nothrow) gco::fsol_facet[out.size() > 0 ? out.size() : 1];
  if (nf == nullptr) return -1;
  for (size_t i = 0; i < out.size(); ++i) {
    const gco::fsol_facet& src = f->facets[out[i].facet];
    gco::fsol_facet& d = nf[i];
    for (int c = 0; c < 3; ++c) d.normal[c] = src.normal[c];
    d.facet_attr = src.facet_attr;
    d.nloops = 1;
    d.loops = new (std::nothrow) int32_t[4];
    if (d.loops == nullptr) {
      for (size_t j = 0; j < i; ++j) delete[] nf[j].loops;
      delete[] nf;
      return -1;
    }
    d.loops_len = 4;
    d.loops[0] = 3;
    for (int c = 0; c < 3; ++c) d.loops[c + 1] = out[i].t[c];
  }
  for (int k = 0; k < f->nfac; ++k) delete[] f->facets[k].loops;
  delete[] f->facets;
  f->facets = nf;
  f->nfac = static_cast<int32_t>(out.size());
  return 0;
}
