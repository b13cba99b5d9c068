#pragma once
// Blocks with holes and bosses for the preparation-pass tests: the box [0, 10] x [0, 10] x
// [0, 4] whose four side walls are split into vertical strips (so a solid of a chosen face
// count can be made), bored through by regular-polygon holes and carrying prism bosses on
// its top. Plane faces and two-point string edges from topofix::builder; every face's
// normal points out of the material (dirn 1). No uv curves are made. Test targets only.

#include <array>
#include <cmath>
#include <utility>
#include <vector>

#include "gco/block.h"
#include "gco/records/point.h"
#include "support/face_fixtures.h"
#include "support/topo_fixtures.h"

namespace prepfix {

enum class feature_kind { through_hole, boss };

struct feature {
  feature_kind kind;
  int sides;         // of the regular polygon
  double cx, cy, r;  // its centre and circumradius in the top face
  double height;     // of a boss above the top face
};

constexpr double kBlock = 10.0, kDepth = 4.0;

inline double polygon_area(int sides, double r) {
  return 0.5 * sides * r * r * std::sin(2.0 * 3.14159265358979323846 / sides);
}

// The loop through the vertices in order (closed), reusing the builder's edges.
inline topofix::loop make_loop(topofix::builder& t, const std::vector<int>& vs) {
  topofix::loop l;
  for (size_t i = 0; i < vs.size(); ++i) {
    const int a = vs[i], c = vs[(i + 1) % vs.size()];
    int use = 0, dir = 1;
    for (const auto& e : t.edges) {
      if (e.v0 == a && e.v1 == c) use = e.id, dir = 1;
      if (e.v0 == c && e.v1 == a) use = e.id, dir = -1;
    }
    if (!use) use = t.line(a, c);
    l.push_back({use, dir});
  }
  return l;
}

inline std::vector<int> ring(topofix::builder& t, const feature& f, double z) {
  std::vector<int> vs;
  for (int j = 0; j < f.sides; ++j) {
    const double a = 2.0 * 3.14159265358979323846 * j / f.sides;
    vs.push_back(t.vertex(f.cx + f.r * std::cos(a), f.cy + f.r * std::sin(a), z));
  }
  return vs;
}

// Faces: the strips, the top, the bottom, then per feature its walls (and a boss's cap).
// A point at slot 0 keeps vertices off gco id 0 when the block is empty.
inline topofix::solid_ids add_featured_block(gco_block* b, std::array<int, 4> strips,
                                             const std::vector<feature>& feats,
                                             int solid_type = GCO_BSOLID) {
  if (b->count == 0) facefix::add_entity(b, GCO_POINT, 'n', create_point(100, 0.0, 0.0, 0.0));
  topofix::builder t(b);
  auto outline = [&](double z) {
    std::vector<int> vs;
    const double corner[5][2] = {{0, 0}, {kBlock, 0}, {kBlock, kBlock}, {0, kBlock}, {0, 0}};
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < strips[(size_t)s]; ++k) {
        const double f = (double)k / strips[(size_t)s];
        vs.push_back(t.vertex(corner[s][0] + f * (corner[s + 1][0] - corner[s][0]),
                              corner[s][1] + f * (corner[s + 1][1] - corner[s][1]), z));
      }
    return vs;
  };
  const std::vector<int> B = outline(0.0), T = outline(kDepth);
  const size_t n = B.size();
  for (size_t i = 0; i < n; ++i)
    t.polygon_face({B[i], B[(i + 1) % n], T[(i + 1) % n], T[i]});

  std::vector<std::vector<int>> top_rings, bottom_rings, boss_tops;
  for (const feature& f : feats) {
    top_rings.push_back(ring(t, f, kDepth));
    if (f.kind == feature_kind::through_hole)
      bottom_rings.push_back(ring(t, f, 0.0));
    else
      boss_tops.push_back(ring(t, f, kDepth + f.height));
  }
  const double o_top[3] = {0, 0, kDepth}, o_bot[3] = {0, 0, 0};
  const double ex[3] = {1, 0, 0}, ey[3] = {0, 1, 0};
  std::vector<topofix::loop> top_loops{make_loop(t, T)};
  for (const auto& r : top_rings) top_loops.push_back(make_loop(t, {r.rbegin(), r.rend()}));
  t.face(t.plane(o_top, ex, ey), top_loops);
  std::vector<topofix::loop> bottom_loops{make_loop(t, {B.rbegin(), B.rend()})};
  for (const auto& r : bottom_rings) bottom_loops.push_back(make_loop(t, r));
  t.face(t.plane(o_bot, ey, ex), bottom_loops);

  size_t hole = 0, boss = 0;
  for (size_t k = 0; k < feats.size(); ++k) {
    const std::vector<int>& up = top_rings[k];
    const size_t h = up.size();
    if (feats[k].kind == feature_kind::through_hole) {
      const std::vector<int>& dn = bottom_rings[hole++];
      for (size_t j = 0; j < h; ++j)
        t.polygon_face({dn[(j + 1) % h], dn[j], up[j], up[(j + 1) % h]});
    } else {
      const std::vector<int>& cap = boss_tops[boss++];
      for (size_t j = 0; j < h; ++j)
        t.polygon_face({up[j], up[(j + 1) % h], cap[(j + 1) % h], cap[j]});
      t.polygon_face(cap);
    }
  }
  return t.build(solid_type);
}

// Volume of such a block: the box less the holes plus the bosses.
inline double featured_block_volume(const std::vector<feature>& feats) {
  double v = kBlock * kBlock * kDepth;
  for (const feature& f : feats) {
    const double a = polygon_area(f.sides, f.r);
    v += f.kind == feature_kind::through_hole ? -a * kDepth : a * f.height;
  }
  return v;
}

}  // namespace prepfix
