#pragma once
// Test-only: a native REZUR B-rep box (1 solid, 6 faces, 12 edges, 8 vertices, 6 planes,
// 12 lines) as entities of a fixture part, built from the record layouts of the topology
// records, with the box's closed-form geometry for checking what a reader makes of it.
// Header-only, on top of the fixture writer.
//
// Entity numbers: 1 part header, kBoxSolid the solid, then the faces, edges, vertices,
// planes and lines in runs (box_* numbers below). Vertex k sits at lo + (i, j, l) x size
// with k = i + 2 j + 4 l. Each face lies on its own plane with unit axes whose cross
// product is the outward normal; its one loop runs counter-clockwise about that normal,
// every edge use carrying its (u, v) line with knots 0, 1.

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "testsupport/rezur/dex_fixture.h"
#include "testsupport/rezur/rezur_fixture.h"

namespace rezur_fixture {

constexpr int kBoxSolid = 2;
constexpr int kBoxFirstFace = 3;     // 6 faces
constexpr int kBoxFirstEdge = 9;     // 12 edges
constexpr int kBoxFirstVertex = 21;  // 8 vertices
constexpr int kBoxFirstPlane = 29;   // 6 planes
constexpr int kBoxFirstLine = 35;    // 12 lines
constexpr int kBoxEntities = 46;     // last entity number

// List codes as the records store them.
constexpr int kCodeSolid = 0xA013, kCodeFaces = 0xA014, kCodeEdges = 0xA015, kCodeVertices = 0xA016,
              kCodeSurface = 0xA017, kCodeCurve = 0xA018, kCodeLimbs = 0xA02E;

struct box_geometry {
  std::array<double, 3> lo{{1.0, -2.0, 0.5}};
  std::array<double, 3> size{{2.0, 3.0, 4.0}};

  std::array<double, 3> vertex(int k) const {
    return {lo[0] + (k & 1) * size[0], lo[1] + ((k >> 1) & 1) * size[1], lo[2] + ((k >> 2) & 1) * size[2]};
  }
  // Edge e (0-11): its start and end vertex. Edges 0-3 run along x, 4-7 along y, 8-11
  // along z; the start is the end with the smaller coordinate.
  std::array<int, 2> edge(int e) const {
    const int axis = e / 4, a = e % 4;
    const int bits[3][2] = {{1, 2}, {0, 2}, {0, 1}};  // the two other axes' bit shifts
    const int rest = ((a & 1) << bits[axis][0]) | (((a >> 1) & 1) << bits[axis][1]);
    return {rest, rest | (1 << axis)};
  }
  // Face f (0-5): axis f / 2, side f % 2 (0 low, 1 high). Its plane's origin, unit u and v
  // axes and extents along them.
  struct face_frame {
    std::array<double, 3> org, u, v;
    double lu, lv;
    std::array<double, 3> normal;
  };
  face_frame face(int f) const {
    const int axis = f / 2, side = f % 2;
    // (u axis, v axis) with u x v along +axis; the low side swaps them.
    const int pairs[3][2] = {{1, 2}, {2, 0}, {0, 1}};
    int ua = pairs[axis][0], va = pairs[axis][1];
    if (side == 0) std::swap(ua, va);
    face_frame fr{};
    fr.org = lo;
    if (side) fr.org[axis] += size[axis];
    fr.u = {0, 0, 0};
    fr.v = {0, 0, 0};
    fr.u[ua] = 1.0;
    fr.v[va] = 1.0;
    fr.lu = size[ua];
    fr.lv = size[va];
    fr.normal = {0, 0, 0};
    fr.normal[axis] = side ? 1.0 : -1.0;
    return fr;
  }
  // The face's loop: its four corners (vertex numbers 0-7) counter-clockwise about the
  // outward normal, starting at the plane's origin.
  std::array<int, 4> loop(int f) const {
    const face_frame fr = face(f);
    const double uv[4][2] = {{0, 0}, {fr.lu, 0}, {fr.lu, fr.lv}, {0, fr.lv}};
    std::array<int, 4> out{};
    for (int c = 0; c < 4; ++c) {
      std::array<double, 3> p;
      for (int k = 0; k < 3; ++k) p[k] = fr.org[k] + uv[c][0] * fr.u[k] + uv[c][1] * fr.v[k];
      int bits = 0;
      for (int k = 0; k < 3; ++k)
        if (p[k] > lo[k] + 0.5 * size[k]) bits |= 1 << k;
      out[c] = bits;
    }
    return out;
  }
  // Edge joining vertices a and b (0-11), and +1 when it runs from a to b, else -1.
  std::array<int, 2> edge_between(int a, int b) const {
    for (int e = 0; e < 12; ++e) {
      const auto ev = edge(e);
      if (ev[0] == a && ev[1] == b) return {e, 1};
      if (ev[0] == b && ev[1] == a) return {e, -1};
    }
    return {-1, 0};
  }
  // (u, v) of vertex k on face f.
  std::array<double, 2> uv(int f, int k) const {
    const face_frame fr = face(f);
    const auto p = vertex(k);
    double u = 0, v = 0;
    for (int c = 0; c < 3; ++c) {
      u += (p[c] - fr.org[c]) * fr.u[c];
      v += (p[c] - fr.org[c]) * fr.v[c];
    }
    return {u, v};
  }
  // The two faces of edge e, in face order.
  std::array<int, 2> edge_faces(int e) const {
    std::array<int, 2> out{{-1, -1}};
    int n = 0;
    for (int f = 0; f < 6 && n < 2; ++f) {
      const auto l = loop(f);
      for (int c = 0; c < 4; ++c)
        if (edge_between(l[c], l[(c + 1) % 4])[0] == e) out[n++] = f;
    }
    return out;
  }
};

// 1248 of a solid: words 0-2 (kind in word 1), a real, the complete flag, a word, the shell
// count, then (face count, 0, 0) per shell.
inline sub_record solid_header_sub(int kind, int complet, const std::vector<int>& shell_faces, int precision) {
  sub_record s;
  s.type = 1248;
  add_word(s, 0);
  add_word(s, kind);
  add_word(s, 0);
  add_real(s, 0.0, precision);
  add_word(s, complet);
  add_word(s, 0);
  add_word(s, static_cast<int>(shell_faces.size()));
  for (int n : shell_faces) {
    add_word(s, n);
    add_word(s, 0);
    add_word(s, 0);
  }
  return s;
}

// The sub-records of one edge use's (u, v) line from a to b: 1344, the optional 3040
// range (0, 1), 3104 knots (0, 1), 1408 points.
inline std::vector<sub_record> edge_use_subs(std::array<double, 2> a, std::array<double, 2> b, bool range,
                                             int precision) {
  std::vector<sub_record> out;
  out.push_back(words_sub(1344, {1, 2, 0, 0, 0, 0, 0, 0}));
  if (range) out.push_back(reals_sub(3040, {0.0, 1.0}, precision));
  out.push_back(reals_sub(3104, {0.0, 1.0}, precision));
  out.push_back(reals_sub(1408, {a[0], a[1], b[0], b[1]}, precision));
  return out;
}

// The box part of one precision. Every fourth edge use (from the first) carries a range.
inline part box_part(int precision, const box_geometry& g = box_geometry()) {
  part p;
  p.precision = precision;
  p.model.push_back(part_header());
  auto add = [&p](int type, std::vector<sub_record> subs) {
    entity e;
    e.type = type;
    e.subs = std::move(subs);
    p.model.push_back(std::move(e));
  };
  std::vector<int> faces;
  for (int f = 0; f < 6; ++f) faces.push_back(kBoxFirstFace + f);
  add(91, {solid_header_sub(0, 0, {6}, precision), entity_list_sub(kCodeFaces, 0, faces, precision)});
  int use = 0;
  for (int f = 0; f < 6; ++f) {
    const auto l = g.loop(f);
    std::vector<int> edges, flags;
    std::vector<sub_record> curves;
    for (int c = 0; c < 4; ++c) {
      const auto eb = g.edge_between(l[c], l[(c + 1) % 4]);
      edges.push_back(kBoxFirstEdge + eb[0]);
      flags.push_back(eb[1]);
      for (auto& s : edge_use_subs(g.uv(f, l[c]), g.uv(f, l[(c + 1) % 4]), use++ % 4 == 0, precision))
        curves.push_back(std::move(s));
    }
    std::vector<sub_record> subs = {words_sub(1280, {0, 0, 4, 0, 1, 0, 0}),
                                    entity_list_sub(kCodeSolid, 0, {kBoxSolid}, precision),
                                    entity_list_sub(kCodeSurface, 0, {kBoxFirstPlane + f}, precision),
                                    entity_list_sub(kCodeEdges, 0, edges, precision), words_sub(3136, flags)};
    for (auto& s : curves) subs.push_back(std::move(s));
    add(92, std::move(subs));
  }
  for (int e = 0; e < 12; ++e) {
    const auto ev = g.edge(e);
    const auto ef = g.edge_faces(e);
    add(93, {words_sub(1312, {0, 0, 0}),
             entity_list_sub(kCodeFaces, 0, {kBoxFirstFace + ef[0], kBoxFirstFace + ef[1]}, precision),
             entity_list_sub(kCodeVertices, 0, {kBoxFirstVertex + ev[0], kBoxFirstVertex + ev[1]}, precision),
             entity_list_sub(kCodeCurve, 0, {kBoxFirstLine + e}, precision)});
  }
  for (int k = 0; k < 8; ++k) {
    const auto v = g.vertex(k);
    std::vector<int> edges;
    for (int e = 0; e < 12; ++e)
      if (g.edge(e)[0] == k || g.edge(e)[1] == k) edges.push_back(kBoxFirstEdge + e);
    add(94, {reals_sub(1056, {v[0], v[1], v[2]}, precision), entity_list_sub(kCodeSolid, 0, {kBoxSolid}, precision),
             entity_list_sub(kCodeEdges, 0, edges, precision)});
  }
  for (int f = 0; f < 6; ++f) {
    const auto fr = g.face(f);
    double d = 0;
    for (int k = 0; k < 3; ++k) d -= fr.normal[k] * fr.org[k];
    add(88, {words_sub(4416, {0}), reals_sub(4320, {fr.normal[0], fr.normal[1], fr.normal[2], d}, precision),
             reals_sub(1472, {fr.org[0], fr.org[1], fr.org[2], fr.u[0], fr.u[1], fr.u[2], fr.v[0], fr.v[1], fr.v[2]},
                       precision)});
  }
  for (int e = 0; e < 12; ++e) {
    const auto a = g.vertex(g.edge(e)[0]), b = g.vertex(g.edge(e)[1]);
    add(3, {reals_sub(1056, {a[0], a[1], a[2], b[0], b[1], b[2]}, precision)});
  }
  return p;
}

// ---- the same box as Data Exchange data ----------------------------------------------------
// Entity number n has data-base id kBoxFdId + n; the shell (no entity number) kBoxFdShell.
// Coordinates are stored times the unit real. Array ids: loop list of face f 3000 + f, its
// edge uses 3100 + f, the uv points of use k 4000 + k, the range (0, 1) of every other use
// 5000 + k. A use's uv points run along its edge, and its sense (-1 against the edge)
// turns them round.
constexpr int kBoxFdId = 1000;
constexpr int kBoxFdShell = 2000;

// A real whose eight stored bytes hold the 32-bit integers a and b (at its bytes 0 and 4)
// in the file's byte order, for arrays whose elements mix integers and reals.
inline double packed_ints(int32_t a, int32_t b, int native) {
  const uint64_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  const uint64_t bits = native ? (ua | ub << 32) : (ua << 32 | ub);
  double d;
  std::memcpy(&d, &bits, 8);
  return d;
}

inline dex_fixture::content box_fd_content(int native, double unit, const box_geometry& g = box_geometry()) {
  using dex_fixture::data;
  dex_fixture::content c;
  auto add = [&c](int32_t id, int32_t type, int32_t parent, data d, int32_t geometry = 0) {
    dex_fixture::entity e;
    e.id = id;
    e.type = type;
    e.words[16] = parent;
    if (geometry) e.words[28] = geometry;
    e.d = std::move(d);
    c.entities.push_back(std::move(e));
  };
  const int32_t solid = kBoxFdId + kBoxSolid;
  add(solid, 37, 0, data().int32(0, 0));
  add(kBoxFdShell, 36, solid, data().int16(34, 1));
  int use = 0;
  for (int f = 0; f < 6; ++f) {
    const int32_t fid = kBoxFdId + kBoxFirstFace + f;
    add(fid, 35, kBoxFdShell, data().int32(32, 3000 + f).int16(38, 1));
    c.arrays.push_back({3000 + f, -1, 5, {0, 0, 0, 0, packed_ints(3100 + f, 0, native)}});
    const auto l = g.loop(f);
    dex_fixture::array uses{3100 + f, -1, 7, {}};
    for (int k = 0; k < 4; ++k, ++use) {
      const auto eb = g.edge_between(l[k], l[(k + 1) % 4]);
      const auto ev = g.edge(eb[0]);
      const auto a = g.uv(f, ev[0]), b = g.uv(f, ev[1]);
      const int32_t range = use % 2 == 0 ? 5000 + use : 0;
      for (double v : {0.0, 0.0, 0.0, 0.0, packed_ints(kBoxFdId + kBoxFirstEdge + eb[0], 4000 + use, native),
                       packed_ints(range, 0, native), packed_ints(eb[1], 0, native)})
        uses.values.push_back(v);
      c.arrays.push_back({4000 + use, -1, 2, {a[0], a[1], b[0], b[1]}});
      if (range) c.arrays.push_back({range, -1, 1, {0.0, 1.0}});
    }
    c.arrays.push_back(uses);
  }
  for (int e = 0; e < 12; ++e) {
    const auto ev = g.edge(e);
    const auto ef = g.edge_faces(e);
    add(kBoxFdId + kBoxFirstEdge + e, 31, solid,
        data()
            .int32(0, kBoxFdId + kBoxFirstFace + ef[0])
            .int32(4, kBoxFdId + kBoxFirstFace + ef[1])
            .int32(8, kBoxFdId + kBoxFirstVertex + ev[0])
            .int32(12, kBoxFdId + kBoxFirstVertex + ev[1]),
        kBoxFdId + kBoxFirstLine + e);
  }
  for (int k = 0; k < 8; ++k) {
    const auto v = g.vertex(k);
    add(kBoxFdId + kBoxFirstVertex + k, 11, solid, data().reals(0, {v[0] * unit, v[1] * unit, v[2] * unit}));
  }
  for (int f = 0; f < 6; ++f) {
    const auto fr = g.face(f);
    add(kBoxFdId + kBoxFirstPlane + f, 26, kBoxFdId + kBoxFirstFace + f,
        data()
            .reals(0, {fr.org[0] * unit, fr.org[1] * unit, fr.org[2] * unit})
            .reals(24, {fr.u[0] * unit, fr.u[1] * unit, fr.u[2] * unit})
            .reals(48, {fr.v[0] * unit, fr.v[1] * unit, fr.v[2] * unit}));
  }
  for (int e = 0; e < 12; ++e) {
    const auto a = g.vertex(g.edge(e)[0]), b = g.vertex(g.edge(e)[1]);
    add(kBoxFdId + kBoxFirstLine + e, 20, kBoxFdId + kBoxFirstEdge + e,
        data().reals(0, {a[0] * unit, a[1] * unit, a[2] * unit, b[0] * unit, b[1] * unit, b[2] * unit}));
  }
  return c;
}

// A REZUR 5 part in folder: the box's `_pd` (unit real `unit`, every box entity flagged
// parametric, segment 17 naming the ids) and the `_fd` of content. 0 or -1.
inline int write_box_fd_part(const std::string& folder, int precision, int native, double unit,
                             const dex_fixture::content& c) {
  part p = box_part(precision);
  p.unit_real = unit;
  p.dex_section = 1;
  for (size_t k = 1; k < p.model.size(); ++k) p.model[k].flag_word = 1 << 12;
  layout where;
  std::vector<unsigned char> pd = build_pd(p, &where);
  dex_fixture::section sec;
  sec.ids = {-1, -1};
  for (int n = 2; n <= kBoxEntities; ++n) sec.ids.push_back(kBoxFdId + n);
  dex_fixture::attach_section(pd, where, precision, dex_fixture::build_section(sec));
  if (write_part_folder(folder, pd) != 0) return -1;
  return dex_fixture::write_fd(folder, dex_fixture::build_fd(c, native));
}

}  // namespace rezur_fixture
