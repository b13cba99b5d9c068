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

// |(x, y)|: the square root of the sum of squares where that cannot overflow or lose
// digits (the polygons come scaled near a unit box), else std::hypot, which is several
// times slower.
double length2d(double x, double y) {
  const double q = x * x + y * y;
  return q > 1e-280 && q < 1e280 ? std::sqrt(q) : std::hypot(x, y);
}

// The surface facet tolerance, or its default while the run has none.
double area_tol() {
  const double t = brep_options.surface_facet_tol;
  if (t > 0.0) return t;
  const double uf = run_options.units_factor > 0.0 ? run_options.units_factor : 1.0;
  return 0.01 / uf;
}

bool debug_fix_solid() { return std::getenv("DEBUG_FIX_SOLID") != nullptr; }

// Polygons of this many vertices or more are cut through grids over their points (below
// it the two ways cost about the same); close points merge through cells from
// kSnapGridFrom vertices on, where sorting them starts to pay (measured over the sample
// parts' facetting).
int g_grid_from = 12;
constexpr int kSnapGridFrom = 64;

// Whether the edge p0-p1 (point ids i0, i1) blocks the cut from s along the unit vector u
// of length len, whose ends have the ids sid and fid.
bool edge_blocks_cut(const double* s, const double* u, double len, int sid, int fid,
                     const double* p0, const double* p1, int i0, int i1) {
  double r0[2] = {p0[0] - s[0], p0[1] - s[1]};
  double r1[2] = {p1[0] - s[0], p1[1] - s[1]};
  double o = cross2(r0, u);
  double wv = cross2(r1, u);
  if (o * o < 1e-18) o = 0.0;
  if (wv * wv < 1e-18) wv = 0.0;
  if (o * wv > 0.0) return false;
  const bool far = o * o >= 1e-10 && wv * wv >= 1e-10;
  const bool touches = i0 == sid || i0 == fid || i1 == sid || i1 == fid;
  if (!far && touches) return false;
  const double l = r0[0] * u[0] + r0[1] * u[1];
  const double g = r1[0] * u[0] + r1[1] * u[1];
  if (std::fabs(wv - o) >= 1e-6) {
    const double x = l - (g - l) * o / (wv - o);
    return x >= 0.0 && x <= len;
  }
  return !((l < 0.0 && g < 0.0) || (l > len && g > len));
}

// The sides s -> tip, tip -> f and f -> s of an ear triangle: start, direction, length.
struct ear_sides {
  const double* from[3];
  double ex[3], ey[3], len[3];
};

// With the side lengths known (each the hypot of the same difference, up to its sign).
ear_sides sides_of(const double* s, const double* tip, const double* f, const double* len) {
  ear_sides e;
  const double* v[4] = {s, tip, f, s};
  for (int i = 0; i < 3; ++i) {
    e.from[i] = v[i];
    e.ex[i] = v[i + 1][0] - v[i][0];
    e.ey[i] = v[i + 1][1] - v[i][1];
    e.len[i] = len[i];
  }
  return e;
}

ear_sides sides_of(const double* s, const double* tip, const double* f) {
  const double len[3] = {length2d(tip[0] - s[0], tip[1] - s[1]),
                         length2d(f[0] - tip[0], f[1] - tip[1]),
                         length2d(s[0] - f[0], s[1] - f[1])};
  return sides_of(s, tip, f, len);
}

// Whether q lies inside the ear by more than eps from each side (its signed distance from
// a side of no length counting 0): the distance times the side's length against eps times
// it, which saves a division per side.
bool inside_ear(const ear_sides& e, double eps, const double* q) {
  for (int i = 0; i < 3; ++i) {
    if (!(e.len[i] > 0.0)) return false;
    const double* a = e.from[i];
    if (!(e.ex[i] * (q[1] - a[1]) - e.ey[i] * (q[0] - a[0]) > eps * e.len[i])) return false;
  }
  return true;
}

// Unit direction from a to b; (0, 0) when they meet. Returns |b - a|.
double unit_direction(const double* a, const double* b, double* out) {
  const double v[2] = {b[0] - a[0], b[1] - a[1]};
  const double len = length2d(v[0], v[1]);
  out[0] = len > 0.0 ? v[0] / len : 0.0;
  out[1] = len > 0.0 ? v[1] / len : 0.0;
  return len;
}

// A vertex between unit edge directions din and dout: its convexity (0 unless above 1e-4)
// and, when convex, the cut from its neighbour a to its neighbour b, *max_cut grown to it.
// Neighbours at one place leave no cut to make: the vertex then counts as not convex.
void set_ear_cut(const double* din, const double* dout, const double* a, const double* b,
                 double* conv, double* cut_len, double* cut_dir, double* max_cut) {
  const double c = cross2(din, dout);
  *conv = c > 1e-4 ? c : 0.0;
  *cut_len = 0.0;
  cut_dir[0] = cut_dir[1] = 0.0;
  if (*conv > 0.0) {
    const double v[2] = {b[0] - a[0], b[1] - a[1]};
    const double len = length2d(v[0], v[1]);
    if (len > 0.0) {
      *cut_len = len;
      cut_dir[0] = v[0] / len;
      cut_dir[1] = v[1] / len;
      *max_cut = std::max(*max_cut, len);
    } else {
      *conv = 0.0;
    }
  }
}

// A vertex's blocked mark is made when the ear choice first asks for it, not when its cut
// changes (its two neighbours lose theirs at every cut): on a polygon that does not touch
// itself, cutting an ear changes no other vertex's answer, so the mark made later is the
// one made at once, and most vertices are never asked (a valid ear with a shorter cut
// comes first). Where a polygon touches itself (a bridge walked both ways) the later mark
// sees the polygon as it is when the ear is taken.
constexpr signed char kUnmarked = -1;

// The ear-clipping state of one polygon; index arithmetic is cyclic.
struct ear_state {
  int n = 0;
  std::vector<double> p;      // 2 per vertex
  std::vector<int> id;
  std::vector<double> dir;    // unit edge k -> k+1
  std::vector<double> conv;
  std::vector<double> cut_len;
  std::vector<double> cut_dir;
  std::vector<signed char> blocked;  // 1 blocked, 0 not, kUnmarked until asked
  std::vector<char> gone;     // work flags of one clipping round
  double max_cut = 0.0;

  int w(int k) const {
    const int r = k % n;
    return r < 0 ? r + n : r;
  }
  const double* pt(int k) const { return &p[2 * w(k)]; }
  const double* d(int k) const { return &dir[2 * w(k)]; }

  void set_dir(int k) { unit_direction(pt(k), pt(k + 1), &dir[2 * w(k)]); }

  void set_vertex(int k) {
    const int i = w(k);
    set_ear_cut(d(k - 1), d(k), pt(k - 1), pt(k + 1), &conv[i], &cut_len[i], &cut_dir[2 * i],
                &max_cut);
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
    // Edge e runs from vertex e to e + 1. The four skipped are those at a - 2 .. a + 1: the
    // others are a + 2 .. a + n - 3, taken in that order (any order gives the same answer).
    for (int rel = 2; rel + 2 < n; ++rel) {
      const int e = ia + rel < n ? ia + rel : ia + rel - n;
      const int e1 = e + 1 < n ? e + 1 : 0;
      if (edge_blocks_cut(s, u, len, sid, fid, &p[2 * e], &p[2 * e1], id[e], id[e1])) {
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
    const ear_sides sides = sides_of(s, tip, far_end);
    for (int j = 0; j < n; ++j) {
      const int vid = id[j];
      if (vid == sid || vid == fid || vid == tid) continue;
      if (inside_ear(sides, eps, &p[2 * j])) {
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
    blocked.assign(n, kUnmarked);
    max_cut = 0.0;
    for (int k = 0; k < n; ++k) set_dir(k);
    for (int k = 0; k < n; ++k) set_vertex(k);
  }

  // Removes the vertices flagged in gone; returns the new index of the last vertex kept
  // before position before (cyclically).
  int remove(const std::vector<char>& gone, int before) {
    int kept_before = -1;
    int m = 0;
    // Kept vertices move down in place (m <= k), in their order.
    for (int k = 0; k < n; ++k) {
      if (gone[k]) continue;
      p[2 * m] = p[2 * k];
      p[2 * m + 1] = p[2 * k + 1];
      id[m] = id[k];
      dir[2 * m] = dir[2 * k];
      dir[2 * m + 1] = dir[2 * k + 1];
      conv[m] = conv[k];
      cut_len[m] = cut_len[k];
      cut_dir[2 * m] = cut_dir[2 * k];
      cut_dir[2 * m + 1] = cut_dir[2 * k + 1];
      blocked[m] = blocked[k];
      if (k < before) kept_before = m;
      ++m;
    }
    if (kept_before < 0) kept_before = m - 1;
    p.resize(2 * (std::size_t)m);
    id.resize((std::size_t)m);
    dir.resize(2 * (std::size_t)m);
    conv.resize((std::size_t)m);
    cut_len.resize((std::size_t)m);
    cut_dir.resize(2 * (std::size_t)m);
    blocked.resize((std::size_t)m);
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

// Whether the polygon's coordinates are finite and small enough for the grids' bounds.
bool indexable(const std::vector<double>& p) {
  for (double v : p)
    if (!(std::fabs(v) < 1e100)) return false;
  return true;
}

// Whether merging points k and j (k < j) would fold the one point between them along the
// loop, lying farther than the tolerances from k, into a spike: a narrow notch whose sides
// meet the tolerances apart away from its tip would lose its tip into the triangles.
bool folds_a_notch(const std::vector<double>& p, int n, int k, int j, const double* tol) {
  int m = -1;
  if (j - k == 2)
    m = k + 1;
  else if (n - (j - k) == 2)
    m = (j + 1) % n;
  if (m < 0 || n < 5) return false;
  return std::fabs(p[2 * m] - p[2 * k]) >= tol[0] ||
         std::fabs(p[2 * m + 1] - p[2 * k + 1]) >= tol[1];
}

// snap_close_points through cells of twice the tolerances: a point's match lies in its own
// or a neighbouring cell. The first earlier match of a point is always a point that did not
// move (one that moved sits on an earlier point, which matches as well), so only those are
// looked at, with their own coordinates.
void snap_close_points_indexed(std::vector<double>* p, std::vector<int>* ids, const double* lo,
                               const double* tol) {
  const int n = static_cast<int>(ids->size());
  // Every quotient is finite and at least 0 (lo is the least coordinate), so truncation
  // is its floor.
  std::vector<long long> cx(n), cy(n);
  for (int k = 0; k < n; ++k) {
    cx[k] = static_cast<long long>(((*p)[2 * k] - lo[0]) / (2.0 * tol[0]));
    cy[k] = static_cast<long long>(((*p)[2 * k + 1] - lo[1]) / (2.0 * tol[1]));
  }
  std::vector<int> order(n);
  for (int k = 0; k < n; ++k) order[k] = k;
  auto key_less = [&](int a, int b) {
    if (cx[a] != cx[b]) return cx[a] < cx[b];
    if (cy[a] != cy[b]) return cy[a] < cy[b];
    return a < b;
  };
  std::sort(order.begin(), order.end(), key_less);
  // Per place in the order: the run of its column (one cx), and each point's place.
  std::vector<int> place(n), col_lo(n), col_hi(n);
  for (int i = 0; i < n;) {
    int e = i + 1;
    while (e < n && cx[order[e]] == cx[order[i]]) ++e;
    for (int q = i; q < e; ++q) {
      col_lo[q] = i;
      col_hi[q] = e;
      place[order[q]] = q;
    }
    i = e;
  }
  std::vector<char> moved(n, 0);
  for (int j = 1; j < n; ++j) {
    // The least such index over the nine cells: the columns cx - 1 and cx + 1, when there
    // are points in them, are the runs next to j's own; in each, rows cy - 1 .. cy + 1
    // follow one another.
    int best = -1;
    const int own_lo = col_lo[place[j]], own_hi = col_hi[place[j]];
    int runs[3][2] = {{own_lo, own_lo}, {own_lo, own_hi}, {own_hi, own_hi}};
    if (own_lo > 0 && cx[order[own_lo - 1]] == cx[j] - 1) runs[0][0] = col_lo[own_lo - 1];
    if (own_hi < n && cx[order[own_hi]] == cx[j] + 1) runs[2][1] = col_hi[own_hi];
    for (const auto& run : runs) {
      const long long y0 = cy[j] - 1, y1 = cy[j] + 1;
      auto at = std::lower_bound(order.begin() + run[0], order.begin() + run[1], 0,
                                 [&](int a, int) { return cy[a] < y0; });
      for (; at != order.begin() + run[1] && cy[*at] <= y1; ++at) {
        const int k = *at;
        if (k >= j || (best >= 0 && k >= best)) continue;
        if (!moved[k] && std::fabs((*p)[2 * k] - (*p)[2 * j]) < tol[0] &&
            std::fabs((*p)[2 * k + 1] - (*p)[2 * j + 1]) < tol[1] &&
            !folds_a_notch(*p, n, k, j, tol))
          best = k;
      }
    }
    if (best < 0) continue;
    moved[j] = 1;
    (*ids)[j] = (*ids)[best];
    (*p)[2 * j] = (*p)[2 * best];
    (*p)[2 * j + 1] = (*p)[2 * best + 1];
  }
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
  if (!(tol[0] > 0.0) || !(tol[1] > 0.0)) return;  // no point can be that close
  if (n >= std::max(g_grid_from, kSnapGridFrom) && indexable(*p) &&
      (hi[0] - lo[0]) / tol[0] < 1e12 &&
      (hi[1] - lo[1]) / tol[1] < 1e12) {
    snap_close_points_indexed(p, ids, lo, tol);
    return;
  }
  for (int j = 1; j < n; ++j)
    for (int k = 0; k < j; ++k)
      if (std::fabs((*p)[2 * k] - (*p)[2 * j]) < tol[0] &&
          std::fabs((*p)[2 * k + 1] - (*p)[2 * j + 1]) < tol[1] &&
          !folds_a_notch(*p, n, k, j, tol)) {
        (*ids)[j] = (*ids)[k];
        (*p)[2 * j] = (*p)[2 * k];
        (*p)[2 * j + 1] = (*p)[2 * k + 1];
        break;
      }
}

void collapse_repeats(std::vector<double>* p, std::vector<int>* ids) {
  // Kept points move down in place (m <= k), in their order.
  std::size_t m = 0;
  for (size_t k = 0; k < ids->size(); ++k) {
    if (m > 0 && (*ids)[m - 1] == (*ids)[k]) continue;
    (*ids)[m] = (*ids)[k];
    (*p)[2 * m] = (*p)[2 * k];
    (*p)[2 * m + 1] = (*p)[2 * k + 1];
    ++m;
  }
  if (m > 1 && (*ids)[m - 1] == (*ids)[0]) --m;
  ids->resize(m);
  p->resize(2 * m);
}

// One ear-clipping run. Returns 0 when done, 1 when no valid ear was found (the polygon
// left in s).
int clip_ears(ear_state& s, std::vector<polygon_triangle>* tris) {
  if (s.n == 4) {
    // The split reads the edge directions alone: no cut to measure.
    s.dir.resize(8);
    for (int k = 0; k < 4; ++k) s.set_dir(k);
    split_quad(s, tris);
    return 0;
  }
  s.setup();
  const int rounds = s.n - 2;
  for (int round = 0; round < rounds && s.n > 4; ++round) {
    const int n = s.n;
    // The shortest cut among the vertices not marked blocked; an unmarked one is marked
    // then, and when blocked the choice is made again without it.
    auto choose_marked = [&]() {
      int ear = -1;
      double best = 2.0 * s.max_cut;
      for (int k = 0; k < n; ++k) {
        if (s.conv[k] <= 0.0 || s.blocked[k] == 1 || !(s.cut_len[k] < best)) continue;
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
    auto choose = [&]() {
      for (;;) {
        const int ear = choose_marked();
        if (ear < 0 || s.blocked[ear] != kUnmarked) return ear;
        s.check_ear_cut(ear);
        if (!s.blocked[ear]) return ear;
      }
    };
    int ear = choose();
    if (ear < 0) {
      // Marks of vertices away from the last cuts may be stale: mark every vertex afresh.
      s.blocked.assign((std::size_t)n, kUnmarked);
      ear = choose();
    }
    if (ear < 0) return 1;
    const int k = ear;
    tris->push_back({s.id[s.w(k - 1)], s.id[k], s.id[s.w(k + 1)]});
    std::vector<char>& gone = s.gone;
    gone.assign((std::size_t)n, 0);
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
      for (int q = 0; q < 4; ++q) s.set_dir(q);
      split_quad(s, tris);
      return 0;
    }
    if (s.n < 4) return 0;
    s.set_dir(before);
    s.set_vertex(before);
    s.set_vertex(before + 1);
    s.blocked[(std::size_t)s.w(before)] = kUnmarked;
    s.blocked[(std::size_t)s.w(before + 1)] = kUnmarked;
  }
  return 0;
}

// The same clipping as clip_ears for large polygons: the vertices sit in a doubly linked
// list and keep their first places (slots), so slot order is the polygon's order; a uniform
// grid over the points and edges gives the edges and points near a cut, and a heap gives
// the valid ear of least (cut length, slot). Every test is the plain one, on the candidates
// the grid gives, so the triangles are the plain scan's.
struct linked_ears {
  int n = 0;     // vertices left
  int head = 0;  // slot of vertex 0
  std::vector<double> p;
  std::vector<int> id, nx, pv;
  std::vector<char> alive;
  std::vector<signed char> blocked;  // as in ear_state
  std::vector<double> dir, conv, cut_len, cut_dir;
  std::vector<double> edge_len;  // |edge k -> nx[k]|, as set_dir found it
  double max_cut = 0.0;
  double diag = 0.0;    // diagonal of the polygon's box
  double margin = 0.0;  // every edge that can block a cut passes this close to it

  // Grid over the vertices left at the last build: per cell its points (slot order) and a
  // list of edge entries; an entry is live while its start vertex still leads to its end.
  double gx0 = 0.0, gy0 = 0.0, sx = 0.0, sy = 0.0;
  int gw = 1, gh = 1;
  bool by_rows = false;  // covers follow a shape row by row (else its box)
  std::vector<int> pt_first, pt_slots;
  struct edge_entry {
    int from, to, next;
  };
  std::vector<int> edge_head;
  std::vector<edge_entry> entries;
  std::size_t entries_after_build = 0;
  int built_with = 0;
  std::vector<unsigned> seen;
  unsigned query = 0;
  struct span {
    int row, c0, c1;
  };
  std::vector<span> spans;

  struct ear_key {
    double len;
    int slot;
    unsigned version;
  };
  std::vector<ear_key> heap;
  std::vector<unsigned> version;
  std::vector<double> queued_len;  // key of k's current heap entry; -1 for none

  std::vector<int> fill_at;  // build's next free place per cell

  static constexpr int kScanBelow = 24;  // fewer vertices: plain scans

  // Takes the arrays of o, emptied (their memory stays), and leaves o this one's.
  void take_arrays(linked_ears& o) {
    auto take = [](auto& a, auto& b) {
      a.swap(b);
      a.clear();
    };
    take(p, o.p), take(id, o.id), take(nx, o.nx), take(pv, o.pv);
    take(alive, o.alive), take(blocked, o.blocked);
    take(dir, o.dir), take(conv, o.conv), take(cut_len, o.cut_len), take(cut_dir, o.cut_dir);
    take(edge_len, o.edge_len), take(pt_first, o.pt_first), take(pt_slots, o.pt_slots);
    take(edge_head, o.edge_head), take(entries, o.entries), take(seen, o.seen);
    take(spans, o.spans), take(heap, o.heap), take(version, o.version);
    take(queued_len, o.queued_len), take(fill_at, o.fill_at);
  }

  const double* pt(int k) const { return &p[2 * k]; }
  const double* d(int k) const { return &dir[2 * k]; }

  void set_dir(int k) { edge_len[k] = unit_direction(pt(k), pt(nx[k]), &dir[2 * k]); }

  void set_vertex(int k) {
    set_ear_cut(d(pv[k]), d(k), pt(pv[k]), pt(nx[k]), &conv[k], &cut_len[k], &cut_dir[2 * k],
                &max_cut);
  }

  // floor((x - gx0) * sx) clamped to 0 .. gw - 1; truncation is the floor once t >= 0.
  int cell_x(double x) const {
    const double t = (x - gx0) * sx;
    return t < 0.0 ? 0 : t >= gw ? gw - 1 : static_cast<int>(t);
  }
  int cell_y(double y) const {
    const double t = (y - gy0) * sy;
    return t < 0.0 ? 0 : t >= gh ? gh - 1 : static_cast<int>(t);
  }

  // Into spans, row by row, the cells that points within m of the hull of v[0..nv) fall
  // in: per row the hull's x extent over the row's slab, both widened by m and by 1e-6 of
  // a cell, which is far more than the rounding (build keeps cells above 1e-6 of the
  // coordinates for this). False when they number more than limit.
  bool cover(const double* const* v, int nv, double m, long long limit) {
    double lo[2] = {v[0][0], v[0][1]}, hi[2] = {v[0][0], v[0][1]};
    for (int i = 1; i < nv; ++i)
      for (int c = 0; c < 2; ++c) {
        lo[c] = std::min(lo[c], v[i][c]);
        hi[c] = std::max(hi[c], v[i][c]);
      }
    const int bx0 = cell_x(lo[0] - m), bx1 = cell_x(hi[0] + m);
    const int by0 = cell_y(lo[1] - m), by1 = cell_y(hi[1] + m);
    spans.clear();
    long long total = 0;
    for (int r = by0; r <= by1; ++r) {
      int c0 = bx0, c1 = bx1;
      if (by_rows && static_cast<long long>(bx1 - bx0 + 1) * (by1 - by0 + 1) > 12) {
        const double ex = 1e-6 / sx, ey = 2e-6 / sy;
        const double ya = gy0 + r / sy - ey - m, yb = gy0 + (r + 1) / sy + ey + m;
        double xl = 1e300, xh = -1e300;
        for (int i = 0; i < (nv == 2 ? 1 : nv); ++i) {
          const double* a = v[i];
          const double* b = v[(i + 1) % nv];
          if (std::max(a[1], b[1]) < ya || std::min(a[1], b[1]) > yb) continue;
          double t0 = 0.0, t1 = 1.0;
          if (a[1] != b[1]) {
            const double ta = (ya - a[1]) / (b[1] - a[1]), tb = (yb - a[1]) / (b[1] - a[1]);
            t0 = std::max(0.0, std::min(ta, tb));
            t1 = std::min(1.0, std::max(ta, tb));
          }
          for (const double t : {t0, t1}) {
            const double x = a[0] + t * (b[0] - a[0]);
            xl = std::min(xl, x);
            xh = std::max(xh, x);
          }
        }
        if (xl > xh) continue;
        c0 = std::max(bx0, cell_x(xl - m - ex));
        c1 = std::min(bx1, cell_x(xh + m + ex));
      }
      total += c1 - c0 + 1;
      if (total > limit) return false;
      spans.push_back({r, c0, c1});
    }
    return true;
  }

  void add_edge(int from, int to) {
    const double* v[2] = {pt(from), pt(to)};
    cover(v, 2, 0.0, std::numeric_limits<long long>::max());
    for (const span& sp : spans)
      for (int cx = sp.c0; cx <= sp.c1; ++cx) {
        const int c = sp.row * gw + cx;
        entries.push_back({from, to, edge_head[c]});
        edge_head[c] = static_cast<int>(entries.size()) - 1;
      }
  }

  void build() {
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    double sum = 0.0;
    int k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) {
      for (int c = 0; c < 2; ++c) {
        lo[c] = std::min(lo[c], p[2 * k + c]);
        hi[c] = std::max(hi[c], p[2 * k + c]);
      }
      sum += edge_len[k];
    }
    const double W = hi[0] - lo[0], H = hi[1] - lo[1];
    // Two mean edges across, unless the points are spread more thinly (long edges that
    // zigzag), and no more than about 16 cells per vertex.
    const double cell = std::max(std::min(2.0 * sum / n, std::sqrt(W * H / n)),
                                 std::sqrt(W * H / (16.0 * n)));
    auto count = [&](double ext) {
      if (!(cell > 0.0) || !(ext > 0.0)) return 1.0;
      return std::clamp(std::ceil(ext / cell), 1.0, 16.0 * n + 1.0);
    };
    gw = static_cast<int>(count(W));
    gh = static_cast<int>(count(H));
    gx0 = lo[0];
    gy0 = lo[1];
    sx = W > 0.0 ? gw / W : 0.0;
    sy = H > 0.0 ? gh / H : 0.0;
    // Row covers interpolate: their rounding must stay far below a cell.
    const double mag = std::max({std::fabs(lo[0]), std::fabs(hi[0]), std::fabs(lo[1]),
                                 std::fabs(hi[1]), W, H});
    by_rows = gw > 1 && gh > 1 && W / gw > 1e-6 * mag && H / gh > 1e-6 * mag;
    const std::size_t cells = static_cast<std::size_t>(gw) * static_cast<std::size_t>(gh);
    pt_first.assign(cells + 1, 0);
    pt_slots.resize(n);
    auto cell_of = [&](int j) { return cell_y(p[2 * j + 1]) * gw + cell_x(p[2 * j]); };
    k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) ++pt_first[cell_of(k) + 1];
    for (std::size_t c = 0; c < cells; ++c) pt_first[c + 1] += pt_first[c];
    fill_at.assign(pt_first.begin(), pt_first.end() - 1);
    k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) pt_slots[fill_at[cell_of(k)]++] = k;
    edge_head.assign(cells, -1);
    entries.clear();
    k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) add_edge(k, nx[k]);
    entries_after_build = entries.size();
    built_with = n;
  }

  bool edge_hits(int e, const double* s, const double* u, double len, int sid, int fid) const {
    return edge_blocks_cut(s, u, len, sid, fid, pt(e), pt(nx[e]), id[e], id[nx[e]]);
  }

  void check_ear_cut(int a) {
    blocked[a] = 0;
    if (conv[a] <= 0.0) return;
    const int sa = pv[a], fa = nx[a];
    const double* s = pt(sa);
    const double* u = &cut_dir[2 * a];
    const double len = cut_len[a];
    const int sid = id[sa], fid = id[fa];
    const int skip[4] = {pv[sa], sa, a, fa};  // the cut's four neighbouring edges
    auto skipped = [&](int e) { return e == skip[0] || e == skip[1] || e == skip[2] || e == skip[3]; };
    const double* f = pt(fa);
    const double* cut[2] = {s, f};
    if (n < kScanBelow || !cover(cut, 2, margin, n)) {
      // The four skipped edges run pv[sa] -> sa -> a -> fa -> nx[fa]: from nx[fa] the n - 4
      // edges after them are all the others (any order gives the same answer).
      const bool apart = n > 4;
      int e = apart ? nx[fa] : head;
      for (int i = apart ? 4 : 0; i < n; ++i, e = nx[e])
        if ((apart || !skipped(e)) && edge_hits(e, s, u, len, sid, fid)) {
          blocked[a] = 1;
          return;
        }
    } else {
      ++query;
      for (const span& sp : spans)
        for (int cx = sp.c0; cx <= sp.c1; ++cx)
          for (int* link = &edge_head[sp.row * gw + cx]; *link >= 0;) {
            const int q = *link;
            const int e = entries[q].from;
            // A dead entry never lives again (its end went): unlink it.
            if (!alive[e] || nx[e] != entries[q].to) {
              *link = entries[q].next;
              continue;
            }
            link = &entries[q].next;
            if (seen[e] == query) continue;
            seen[e] = query;
            if (!skipped(e) && edge_hits(e, s, u, len, sid, fid)) {
              blocked[a] = 1;
              return;
            }
          }
    }
    // Points inside the ear. A point that passes the test lies in the triangle when the
    // rounding of a side (below 1e-15 of the polygon's diagonal) stays under the test's
    // 1e-9 of the cut length; shorter cuts scan every point.
    const double* tip = pt(a);
    const int tid = id[a];
    const double eps = 1e-9 * std::max(len, 1e-300);
    const double side_len[3] = {edge_len[sa], edge_len[a], len};
    const ear_sides sides = sides_of(s, tip, f, side_len);
    auto inside = [&](int j) {
      const int vid = id[j];
      return vid != sid && vid != fid && vid != tid && inside_ear(sides, eps, pt(j));
    };
    const double* ear[3] = {s, tip, f};
    if (n < kScanBelow || len < 1e-5 * diag || !cover(ear, 3, 0.0, n)) {
      int j = head;
      for (int i = 0; i < n; ++i, j = nx[j])
        if (inside(j)) {
          blocked[a] = 1;
          return;
        }
      return;
    }
    for (const span& sp : spans)
      for (int q = pt_first[sp.row * gw + sp.c0]; q < pt_first[sp.row * gw + sp.c1 + 1]; ++q)
        if (alive[pt_slots[q]] && inside(pt_slots[q])) {
          blocked[a] = 1;
          return;
        }
  }

  // The ear test of the plain choice, less the comparison with the best so far and the
  // blocked mark when there is none yet (choose makes it).
  bool ear_ok(int k) const {
    if (conv[k] <= 0.0 || blocked[k] == 1 || !(cut_len[k] < 2.0 * max_cut)) return false;
    const int kp = pv[k], kn = nx[k];
    const double* a = pt(kp);
    const double* b = pt(kn);
    const double r[2] = {(a[0] - b[0]) / cut_len[k], (a[1] - b[1]) / cut_len[k]};
    const bool prev_convex = conv[kp] > 0.0;
    const bool next_convex = conv[kn] > 0.0;
    if (prev_convex || next_convex) {
      const bool next_ok = !next_convex || cross2(r, d(kn)) < -1e-4 || id[nx[kn]] == id[kp];
      const bool prev_ok = !prev_convex || cross2(r, d(pv[kp])) > 1e-4 || id[pv[kp]] == id[kn];
      if (!next_ok || !prev_ok) return false;
    }
    return true;
  }

  // A type of its own, not a function's address, so that the heap's steps inline it.
  struct later_key {
    bool operator()(const ear_key& x, const ear_key& y) const {
      return x.len > y.len || (x.len == y.len && x.slot > y.slot);
    }
  };

  // Drops k's heap entry and enters it again when it is a valid ear now; an entry of the
  // same key that is still current stays.
  void refresh(int k) {
    const bool ok = ear_ok(k);
    if (ok && queued_len[k] == cut_len[k]) return;
    ++version[k];
    queued_len[k] = -1.0;
    if (!ok) return;
    heap.push_back({cut_len[k], k, version[k]});
    std::push_heap(heap.begin(), heap.end(), later_key{});
    queued_len[k] = cut_len[k];
  }

  int choose() {
    while (!heap.empty()) {
      const ear_key top = heap.front();
      const int k = top.slot;
      if (alive[k] && version[k] == top.version) {
        if (blocked[k] == kUnmarked) check_ear_cut(k);
        if (!blocked[k]) return k;
        ++version[k];
        queued_len[k] = -1.0;
      }
      std::pop_heap(heap.begin(), heap.end(), later_key{});
      heap.pop_back();
    }
    return -1;
  }

  void mark_all() {
    int k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) blocked[k] = kUnmarked;
    k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) refresh(k);
  }

  // The four left, in order, as the plain state for split_quad.
  void split_last_quad(std::vector<polygon_triangle>* tris) const {
    // Kept per thread: the points, ids and directions split_quad reads are set here.
    thread_local ear_state q;
    q.n = 4;
    q.p.clear();
    q.id.clear();
    int k = head;
    for (int i = 0; i < 4; ++i, k = nx[k]) {
      q.p.push_back(p[2 * k]);
      q.p.push_back(p[2 * k + 1]);
      q.id.push_back(id[k]);
    }
    q.dir.assign(8, 0.0);
    for (int i = 0; i < 4; ++i) q.set_dir(i);
    split_quad(q, tris);
  }

  // The polygon left, in order, into s.
  void store(ear_state* s) const {
    s->n = n;
    s->p.clear();
    s->id.clear();
    int k = head;
    for (int i = 0; i < n; ++i, k = nx[k]) {
      s->p.push_back(p[2 * k]);
      s->p.push_back(p[2 * k + 1]);
      s->id.push_back(id[k]);
    }
  }
};

// clip_ears on the linked list and grid; s.n > 4. On failure the polygon left is in s.
int clip_ears_indexed(ear_state& s, std::vector<polygon_triangle>* tris) {
  // The arrays' memory is kept per thread from polygon to polygon, each array emptied when
  // taken; every other field starts fresh.
  thread_local linked_ears kept;
  linked_ears L;
  L.take_arrays(kept);
  struct give_back {
    linked_ears& from;
    ~give_back() { kept.take_arrays(from); }
  } back{L};
  const int n0 = s.n;
  L.n = n0;
  L.p = s.p;
  L.id = s.id;
  L.nx.resize(n0);
  L.pv.resize(n0);
  for (int k = 0; k < n0; ++k) {
    L.nx[k] = (k + 1) % n0;
    L.pv[k] = (k + n0 - 1) % n0;
  }
  L.alive.assign(n0, 1);
  L.blocked.assign(n0, kUnmarked);
  L.dir.assign(2 * n0, 0.0);
  L.edge_len.assign(n0, 0.0);
  L.conv.assign(n0, 0.0);
  L.cut_len.assign(n0, 0.0);
  L.cut_dir.assign(2 * n0, 0.0);
  L.seen.assign(n0, 0);
  L.version.assign(n0, 0);
  L.queued_len.assign(n0, -1.0);
  for (int k = 0; k < n0; ++k) L.set_dir(k);
  for (int k = 0; k < n0; ++k) L.set_vertex(k);
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  for (int k = 0; k < n0; ++k)
    for (int c = 0; c < 2; ++c) {
      lo[c] = std::min(lo[c], L.p[2 * k + c]);
      hi[c] = std::max(hi[c], L.p[2 * k + c]);
    }
  L.diag = std::hypot(hi[0] - lo[0], hi[1] - lo[1]);
  // A blocking edge comes within 1e-6 of the cut (its flat case) plus rounding.
  L.margin = 2e-6 + 1e-13 * L.diag;
  if (n0 >= linked_ears::kScanBelow) L.build();
  L.mark_all();
  const int rounds = n0 - 2;
  for (int round = 0; round < rounds && L.n > 4; ++round) {
    int k = L.choose();
    if (k < 0) {
      // Marks of vertices away from the last cuts may be stale: mark every vertex afresh.
      L.mark_all();
      k = L.choose();
    }
    if (k < 0) {
      L.store(&s);
      return 1;
    }
    const int n = L.n;
    const int kp = L.pv[k], kn = L.nx[k];
    tris->push_back({L.id[kp], L.id[k], L.id[kn]});
    // The run of vertices that goes: the ear, and a spike closed by its cut. Places are
    // those of the plain arrays: vertex 0 is the head, n - 1 the tail.
    int first = k, last = k;
    if (n >= 5) {
      const int tail = L.pv[L.head];
      const bool at0 = k == L.head;
      const bool below_n2 = k != tail && kn != tail;              // k < n - 2
      const bool below_n3 = below_n2 && L.nx[kn] != tail;         // k < n - 3
      int spike = 0;  // 1: k-1 and k+1 go; 2: k+1 and k+2 go
      if (!at0 && below_n2 && L.id[kn] == L.id[L.pv[kp]]) spike = 1;
      if (below_n3 && L.id[L.nx[kn]] == L.id[kp]) spike = 2;
      if (at0 && L.id[L.nx[kn]] == L.id[tail]) spike = 2;
      if (at0 && L.id[kn] == L.id[L.pv[tail]]) spike = 1;
      if (spike == 1) {
        first = kp;
        last = kn;
      } else if (spike == 2) {
        last = L.nx[kn];
      }
    }
    const int before = L.pv[first], after = L.nx[last];
    bool head_gone = false;
    for (int v = first;; v = L.nx[v]) {
      L.alive[v] = 0;
      head_gone = head_gone || v == L.head;
      --L.n;
      if (v == last) break;
    }
    L.nx[before] = after;
    L.pv[after] = before;
    if (head_gone) L.head = after;
    if (L.n == 4) {
      L.split_last_quad(tris);
      return 0;
    }
    if (L.n < 4) return 0;
    L.set_dir(before);
    L.set_vertex(before);
    L.set_vertex(after);
    if (L.n >= linked_ears::kScanBelow &&
        (2 * L.n <= L.built_with || L.entries.size() > 3 * L.entries_after_build))
      L.build();
    else if (L.built_with > 0)
      L.add_edge(before, after);
    L.blocked[before] = L.blocked[after] = kUnmarked;
    L.refresh(L.pv[before]);
    L.refresh(before);
    L.refresh(after);
    L.refresh(L.nx[after]);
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

int set_triangulation_grid_threshold(int n) {
  const int old = g_grid_from;
  g_grid_from = std::max(n, 5);
  return old;
}

int triangulate_polygon(std::vector<double> pts, std::vector<int> ids,
                        std::vector<polygon_triangle>* tris) {
  return triangulate_polygon_in_place(&pts, &ids, tris);
}

int triangulate_polygon_in_place(std::vector<double>* points, std::vector<int>* point_ids,
                                 std::vector<polygon_triangle>* tris) {
  if (points == nullptr || point_ids == nullptr) return -1;
  std::vector<double>& pts = *points;
  std::vector<int>& ids = *point_ids;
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
    const bool grid = n >= g_grid_from && indexable(pts);
    // The clipping's arrays are kept per thread (it sets each before reading it); the
    // polygon goes in and comes back by swaps, the one left on failure with it.
    thread_local ear_state s;
    s.n = n;
    s.p.swap(pts);
    s.id.swap(ids);
    const int rc = grid ? clip_ears_indexed(s, tris) : clip_ears(s, tris);
    s.p.swap(pts);
    s.id.swap(ids);
    if (rc == 0) return 0;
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
