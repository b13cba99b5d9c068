/*
 * Measures how far apart the open borders of a mesh's separate pieces lie. weld_mesh gives each
 * point two labels: one merges points that coincide, the other groups points joined by triangles.
 * widest_border_gap then finds the sides used by a single triangle and measures each against the
 * borders of other pieces.
 */
#include "support/mesh_borders.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <utility>

namespace meshfix {

namespace {

double distance(const point3& a, const point3& b) { return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]); }

}  // namespace

point3 mesh_point(const face_facet_data& d, int i) {
  const std::size_t k = 3 * static_cast<std::size_t>(i);
  return {d.points[k], d.points[k + 1], d.points[k + 2]};
}

namespace {

// The point of the segment a-b nearest p (a when the segment has no length).
point3 segment_foot(const point3& p, const point3& a, const point3& b) {
  double ab[3], l2 = 0.0, s = 0.0;
  for (int k = 0; k < 3; ++k) {
    ab[k] = b[k] - a[k];
    l2 += ab[k] * ab[k];
    s += (p[k] - a[k]) * ab[k];
  }
  const double f = l2 > 0.0 ? std::clamp(s / l2, 0.0, 1.0) : 0.0;
  return {a[0] + f * ab[0], a[1] + f * ab[1], a[2] + f * ab[2]};
}

}  // namespace

double segment_distance(const point3& p, const point3& a, const point3& b) {
  return distance(p, segment_foot(p, a, b));
}

// The same foot as segment_distance but no square root, so limits compared with it must be
// squared.
double segment_distance2(const point3& p, const point3& a, const point3& b) {
  const point3 foot = segment_foot(p, a, b);
  const double x = p[0] - foot[0], y = p[1] - foot[1], z = p[2] - foot[2];
  return x * x + y * y + z * z;
}

// Shortens the path while walking it, by pointing each visited entry at its grandparent; this is
// why parent is not const.
int find_root(std::vector<int>& parent, int i) {
  while (parent[static_cast<std::size_t>(i)] != i)
    i = parent[static_cast<std::size_t>(i)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(i)])];
  return i;
}

// Expects a fresh *m, since triangles are appended. Returns false at the first facet that is not a
// plain triangle {3, a, b, c} with valid indices.
bool weld_mesh(const face_facet_data& d, welded_mesh* m) {
  const int n = d.npts;
  m->weld.assign(static_cast<std::size_t>(n), 0);
  m->piece.assign(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    m->weld[static_cast<std::size_t>(i)] = m->piece[static_cast<std::size_t>(i)] = i;
    for (int j = 0; j < i; ++j)
      if (distance(mesh_point(d, i), mesh_point(d, j)) <= 1e-9) {
        // Takes the earlier point's label, not its index, so chains share one label: at 0, 0.8e-9
        // and 1.6e-9 the third point is near only the second, yet all get label 0.
        m->weld[static_cast<std::size_t>(i)] = m->weld[static_cast<std::size_t>(j)];
        break;
      }
  }
  for (int f = 0; f < d.nfacets; ++f) {
    const std::vector<int>& l = d.facets[static_cast<std::size_t>(f)].loops;
    if (l.size() != 4 || l[0] != 3) return false;
    std::array<int, 3> t{l[1], l[2], l[3]};
    for (int a : t)
      if (a < 0 || a >= n) return false;
    for (int k = 1; k < 3; ++k) {
      // Joins raw indices, not welded ones, so pieces that merely touch at coincident points stay
      // separate.
      const int ra = find_root(m->piece, t[0]), rb = find_root(m->piece, t[static_cast<std::size_t>(k)]);
      m->piece[static_cast<std::size_t>(std::max(ra, rb))] = std::min(ra, rb);
    }
    m->tris.push_back(t);
  }
  return true;
}

double widest_border_gap(const face_facet_data& d, welded_mesh& m) {
  std::map<std::pair<int, int>, std::vector<int>> sides;  // welded ends -> a raw end per use
  for (const auto& t : m.tris)
    for (int k = 0; k < 3; ++k) {
      const int a = t[static_cast<std::size_t>(k)], b = t[static_cast<std::size_t>((k + 1) % 3)];
      const int wa = m.weld[static_cast<std::size_t>(a)], wb = m.weld[static_cast<std::size_t>(b)];
      // Sides whose ends weld together have no length and are left out.
      if (wa != wb) sides[{std::min(wa, wb), std::max(wa, wb)}].push_back(a);
    }
  struct border_side {
    point3 a, b;
    int piece;
  };
  std::vector<border_side> border;
  for (const auto& [ends, uses] : sides)
    if (uses.size() == 1)
      border.push_back({mesh_point(d, ends.first), mesh_point(d, ends.second), find_root(m.piece, uses[0])});
  double gap = 0.0;
  for (const border_side& s : border) {
    const point3 mid{(s.a[0] + s.b[0]) / 2, (s.a[1] + s.b[1]) / 2, (s.a[2] + s.b[2]) / 2};
    // The midpoint catches borders that meet at the ends but part in between. With no borders the
    // result is 0; a border with no other piece's border to compare with gives 1e30.
    for (const point3& q : {s.a, s.b, mid}) {
      double best = 1e30;
      for (const border_side& o : border)
        if (o.piece != s.piece) best = std::min(best, segment_distance(q, o.a, o.b));
      gap = std::max(gap, best);
    }
  }
  return gap;
}

double mesh_border_gap(const face_facet_data& d) {
  welded_mesh m;
  if (!weld_mesh(d, &m)) return 1e30;
  return widest_border_gap(d, m);
}

}  // namespace meshfix
