#pragma once
// Facetted-solid fixtures of the massage tests and the checks run after each: every loop
// point on its facet's plane, every edge used once each way, the enclosed volume.

#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gco/records/fsol.h"
#include "parasolid/builder/fsol_massage.h"

namespace fsolfix {

using loops_t = std::vector<std::vector<int>>;

// Newell normal of a loop of the points.
inline void newell(const std::vector<double>& pts, const std::vector<int>& loop, double n[3]) {
  n[0] = n[1] = n[2] = 0.0;
  for (size_t j = 0; j < loop.size(); ++j) {
    const double* a = &pts[3 * loop[j]];
    const double* b = &pts[3 * loop[(j + 1) % loop.size()]];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  const double l = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (int c = 0; c < 3; ++c) n[c] = l > 0 ? n[c] / l : 0.0;
}

// A mesh of the points and facets (each its loops), normals from the outer loops.
inline fsol_mesh make_mesh(const std::vector<double>& pts, const std::vector<loops_t>& facets) {
  fsol_mesh m;
  m.pts = pts;
  for (const loops_t& f : facets) {
    fsol_mesh_facet mf;
    mf.nloops = static_cast<int>(f.size());
    for (const auto& l : f) {
      mf.loops.push_back(static_cast<int>(l.size()));
      mf.loops.insert(mf.loops.end(), l.begin(), l.end());
    }
    newell(pts, f[0], mf.normal);
    m.facets.push_back(mf);
  }
  return m;
}

// A new fsol record of the mesh (the caller frees it).
inline gco::fsol* make_record(const fsol_mesh& m) {
  gco::fsol* f = create_fsol(2851, 0, 0);
  fsol_mesh_to_record(m, f);
  return f;
}

inline std::vector<std::vector<int>> loops_of(const fsol_mesh_facet& f) {
  std::vector<std::vector<int>> out;
  size_t at = 0;
  for (int l = 0; l < mesh_loop_count(f) && at < f.loops.size(); ++l) {
    const int n = f.loops[at];
    out.emplace_back(f.loops.begin() + static_cast<long>(at + 1),
                     f.loops.begin() + static_cast<long>(at + 1 + n));
    at += 1 + n;
  }
  return out;
}

// Largest distance of a loop point from its facet's plane (through its first point).
inline double worst_off_plane(const fsol_mesh& m) {
  double worst = 0.0;
  for (const fsol_mesh_facet& f : m.facets) {
    const auto loops = loops_of(f);
    const double* S = &m.pts[3 * loops[0][0]];
    for (const auto& l : loops)
      for (int q : l) {
        const double* P = &m.pts[3 * q];
        worst = std::max(worst, std::fabs((P[0] - S[0]) * f.normal[0] +
                                          (P[1] - S[1]) * f.normal[1] +
                                          (P[2] - S[2]) * f.normal[2]));
      }
  }
  return worst;
}

// "" when every directed edge appears once and its reverse once, else the first fault.
inline std::string edge_pairing_fault(const fsol_mesh& m) {
  std::map<std::pair<int, int>, int> uses;
  for (const fsol_mesh_facet& f : m.facets)
    for (const auto& l : loops_of(f))
      for (size_t j = 0; j < l.size(); ++j) {
        const int a = l[j], b = l[(j + 1) % l.size()];
        if (a < 0 || a >= m.npts() || b < 0 || b >= m.npts()) return "index out of range";
        if (a == b) return "repeated point " + std::to_string(a);
        ++uses[{a, b}];
      }
  for (const auto& [e, n] : uses) {
    if (n != 1) return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + " used " + std::to_string(n) + " times";
    if (!uses.count({e.second, e.first}))
      return "edge " + std::to_string(e.first) + "-" + std::to_string(e.second) + " unpaired";
  }
  return "";
}

// Enclosed volume: the divergence theorem over each loop's fan from its first point.
inline double volume(const fsol_mesh& m) {
  double v = 0.0;
  for (const fsol_mesh_facet& f : m.facets)
    for (const auto& l : loops_of(f))
      for (size_t j = 1; j + 1 < l.size(); ++j) {
        const double* a = &m.pts[3 * l[0]];
        const double* b = &m.pts[3 * l[j]];
        const double* c = &m.pts[3 * l[j + 1]];
        v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
             a[2] * (b[0] * c[1] - b[1] * c[0]);
      }
  return v / 6.0;
}

// Cube [0, a]^3: points 0-3 the bottom counter-clockwise from the origin seen from above,
// 4-7 above them; loops counter-clockwise seen from outside.
inline std::vector<double> cube_points(double a) {
  const double c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                          {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
  std::vector<double> p;
  for (const auto& q : c)
    for (int k = 0; k < 3; ++k) p.push_back(a * q[k]);
  return p;
}
inline std::vector<loops_t> cube_facets() {
  return {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}},
          {{3, 7, 6, 2}}, {{0, 4, 7, 3}}, {{1, 2, 6, 5}}};
}

// Ten points: a cube, the centre of its front face (a fan of four triangles) and a point 3
// within 3.2e-5 of corner 7 on the right face, with a sliver triangle (3, 9, 7) between the
// right and back faces.
inline fsol_mesh ten_point_solid() {
  const double C[8][3] = {{0, 0, 0},   {10, 0, 0},   {10, 10, 0}, {0, 10, 0},
                          {0, 0, 10},  {10, 0, 10},  {10, 10, 10}, {0, 10, 10}};
  // Index: 0 C0, 1 C1, 2 Y, 3 X, 4 C3, 5 C4, 6 C5, 7 C6, 8 C7, 9 C2.
  const double Y[3] = {5, 0, 5}, X[3] = {10, 10 - 1e-5, 10 - 3e-5};
  const double* order[10] = {C[0], C[1], Y, X, C[3], C[4], C[5], C[6], C[7], C[2]};
  std::vector<double> pts;
  for (const double* p : order) pts.insert(pts.end(), p, p + 3);
  return make_mesh(pts, {{{0, 4, 9, 1}}, {{5, 6, 7, 8}}, {{0, 5, 8, 4}},
                                  {{4, 8, 7, 9}}, {{1, 9, 3, 7, 6}}, {{3, 9, 7}},
                                  {{0, 1, 2}}, {{1, 6, 2}}, {{6, 5, 2}}, {{5, 0, 2}}});
}

}  // namespace fsolfix
