/*
 * Adds small open solids with known exact geometry to a block. Each fixture adds its surface, then
 * passes vertices and edges to a topo, which puts them in the block at once and remembers their
 * ids, and finally lists its faces as plain loops. build() turns those loops into face records,
 * makes the solid and only then fills in the links back from faces, edges and vertices, as these
 * need ids that do not exist earlier. It is the last step of every fixture and its result is what
 * the caller gets.
 */
#include "support/simp_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/pcurve.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"

namespace simpfix {

namespace {

constexpr double kPi = 3.14159265358979323846;
// It equals cos 45 degrees. With control points (R,0), (R,R), (0,R) the middle of the curve is R
// (1 + 2 kW) / (2 + 2 kW) = 0.7071 R in x and y, which is on the circle.
const double kW = std::sqrt(0.5);  // weight of a quarter circle's middle point

// Arc c + r (cos t X + sin t Y), t in a0..a1, in the plane z = c[2].
gco::conic* arc(const double* c, double r, double a0, double a1) {
  // Orientation rows with columns x, y, z = the identity; the centre in the conic's frame.
  const double m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  return create_conic(200, c, r, a0, a1, m);
}

gco::string* line(const double* a, const double* b) {
  const double xyz[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
  return create_string({gco::string_item{301, 2, xyz}, gco::string_item{304, 0, nullptr}});
}

// Kind 'n', stored knots without the outermost pair.
gco::pcurve* nurbs(int degree, const std::vector<double>& xyzw, const std::vector<double>& knots,
                   int rational) {
  // The caller must pass points + degree - 1 knots: six for a cubic with four points, four for a
  // quadratic with three. The end knots are repeated, so the first and last stored values still
  // give the full parameter range.
  const double zero[3] = {0, 0, 0};
  const double ext[2] = {knots.front(), knots.back()};
  return create_pcurve(702, degree, (int)xyzw.size() / 4, xyzw.data(), knots.data(), zero, 0, ext,
                       0, rational, 0, 0, 0);
}

// Topology gathered while a fixture adds its geometry; build() makes the faces and the
// solid and fills in what names them.
struct topo {
  gco_block* b;
  made m;
  std::vector<int> vertices;
  struct edge_ends {
    int id, v0, v1;
  };
  std::vector<edge_ends> edges;
  struct face_spec {
    int surface;
    std::vector<std::pair<int, int>> loop;  // (edge, direction)
  };
  // Kept as descriptions until build(), so a fixture may list its faces in any order once their
  // edges exist.
  std::vector<face_spec> faces;

  explicit topo(gco_block* block) : b(block) {}

  int vertex(double x, double y, double z) {
    const double p[3] = {x, y, z};
    const int id = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
    vertices.push_back(id);
    return id;
  }
  int edge(int curve_type, void* curve, int v0, int v1) {
    const int c = facefix::add_entity(b, curve_type, 'g', curve);
    const int32_t faces0[2] = {0, 0};
    const int32_t verts[2] = {v0, v1};
    const int id = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 1, faces0, verts));
    edges.push_back({id, v0, v1});
    m.edges.push_back(id);
    m.curves.push_back(c);
    return id;
  }
  made build() {
    // Runs parallel to edges: entry e gathers the faces that use edges[e], one entry per use.
    std::vector<std::vector<int>> edge_faces(edges.size());
    for (const face_spec& fs : faces) {
      gco::face* f = create_face(2100, 0, fs.surface, 1, (int)fs.loop.size(), 1);
      f->nedges[0] = (int)fs.loop.size();
      for (size_t k = 0; k < fs.loop.size(); ++k) {
        f->edgeptr[k] = fs.loop[k].first;
        f->direction[k] = fs.loop[k].second;
      }
      const int fid = facefix::add_entity(b, GCO_FACE, 'g', f);
      m.faces.push_back(fid);
      for (const auto& [use, dir] : fs.loop)
        for (size_t e = 0; e < edges.size(); ++e)
          if (edges[e].id == use) edge_faces[e].push_back(fid);
    }
    std::vector<int32_t> fids(m.faces.begin(), m.faces.end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    m.solid = facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, fids.data()));
    // The solid's record needs the face ids and each face needs the solid's id, so the faces are
    // added first and get their solid here.
    for (int fid : m.faces) static_cast<gco::face*>(b->slots[fid].record)->solid = m.solid;
    for (size_t e = 0; e < edges.size(); ++e) {
      auto* er = static_cast<gco::edge*>(b->slots[edges[e].id].record);
      // The record holds two faces, so further ones are dropped. A border edge ends with nface 1
      // and faceid {face, -1}.
      er->nface = (int)std::min<size_t>(2, edge_faces[e].size());
      for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? edge_faces[e][k] : -1;
    }
    for (int v : vertices) {
      std::vector<int32_t> list;
      // The two tests are separate, so an edge that starts and ends at v is listed twice, once for
      // each end.
      for (const edge_ends& e : edges) {
        if (e.v0 == v) list.push_back(e.id);
        if (e.v1 == v) list.push_back(e.id);
      }
      auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
      vr->solid = m.solid;
      delete[] vr->edgelist;
      vr->edgelist = new int32_t[list.size()];
      vr->ncurves = (int)list.size();
      std::copy(list.begin(), list.end(), vr->edgelist);
    }
    return m;
  }
};

// The net is x, y, z, weight per point, running along u first: ncols points for the first row,
// then the next row. Each knot vector is stored without its outermost pair, as for the curves.
int add_psurface(gco_block* b, int du, int dv, int ncols, int nrows, const std::vector<double>& net,
                 const std::vector<double>& uk, const std::vector<double>& vk) {
  const double origin[3] = {0, 0, 0};
  return facefix::add_entity(b, GCO_PSURFACE, 'g',
                             create_psurface(802, du, dv, ncols, nrows, net.data(), 0.0, uk.data(),
                                             vk.data(), origin, 0, 0, 1, 0, 0, 0, 0));
}

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0};

}  // namespace

made add_psurface_half_cylinder(gco_block* block, double R, double H, const double c[3]) {
  topo t(block);
  // Quarter-circle control points at 0, 90 and 180 degrees with their corner points.
  const double ring[5][3] = {{R, 0, 1}, {R, R, kW}, {0, R, 1}, {-R, R, kW}, {-R, 0, 1}};
  // Points go in at their true position with the weight beside them, not multiplied by it.
  std::vector<double> net;
  for (int row = 0; row < 2; ++row)
    for (const auto& p : ring)
      for (double x : {c[0] + p[0] * 1.0, c[1] + p[1], c[2] + row * H, p[2]}) net.push_back(x);
  // Five points of degree 2 have eight knots, of which six are stored. The double knot at 1 parts
  // the two quarter circles, so the faces meet exactly at u = 1.
  t.m.surface = add_psurface(block, 2, 1, 5, 2, net, {0, 0, 1, 1, 2, 2}, {0, 1});
  int v[6];
  // Vertices 0 to 2 are the bottom ones at 0, 90 and 180 degrees, 3 to 5 those above them. The
  // step of 2 in ring skips the corner points, which are off the circle.
  for (int row = 0; row < 2; ++row)
    for (int k = 0; k < 3; ++k)
      v[3 * row + k] = t.vertex(c[0] + ring[2 * k][0], c[1] + ring[2 * k][1], c[2] + row * H);
  int arcs[2][2], lines[3];
  for (int row = 0; row < 2; ++row) {
    const double cc[3] = {c[0], c[1], c[2] + row * H};
    for (int k = 0; k < 2; ++k)
      arcs[row][k] = t.edge(GCO_CONIC, arc(cc, R, k * kPi / 2, (k + 1) * kPi / 2),
                            v[3 * row + k], v[3 * row + k + 1]);
  }
  // The ends are read back from the vertex records, so each line meets its vertices without any
  // rounding difference.
  for (int k = 0; k < 3; ++k) {
    double a[3], e[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = static_cast<gco::vertex*>(block->slots[v[k]].record)->org[i];
      e[i] = static_cast<gco::vertex*>(block->slots[v[3 + k]].record)->org[i];
    }
    lines[k] = t.edge(GCO_STRING, line(a, e), v[k], v[3 + k]);
  }
  for (int k = 0; k < 2; ++k)
    t.faces.push_back({t.m.surface, {{arcs[0][k], 1}, {lines[k + 1], 1}, {arcs[1][k], -1}, {lines[k], -1}}});
  return t.build();
}

made add_oblique_extrusion(gco_block* block, double R, const double s[3], bool rows_sweep) {
  topo t(block);
  const double ring[3][3] = {{R, 0, 1}, {R, R, kW}, {0, R, 1}};
  std::vector<double> net;
  // Step 0 leaves the arc in place and step 1 moves it by s. A shift does not change the weights,
  // so the moved arc is just as exact.
  auto put = [&](int ring_k, int step) {
    const double* p = ring[ring_k];
    for (double x : {p[0] + step * s[0], p[1] + step * s[1], step * s[2], p[2]}) net.push_back(x);
  };
  if (rows_sweep) {
    // Rows: the arc at the start, then the arc moved by s; u runs along the arc.
    for (int step = 0; step < 2; ++step)
      for (int k = 0; k < 3; ++k) put(k, step);
    t.m.surface = add_psurface(block, 2, 1, 3, 2, net, {0, 0, 1, 1}, {0, 1});
  } else {
    // Columns: u runs along the sweep, v along the arc.
    for (int k = 0; k < 3; ++k)
      for (int step = 0; step < 2; ++step) put(k, step);
    // The same six points in the other order: two along u for the sweep and three along v for the
    // arc, with degrees and knots swapped to match.
    t.m.surface = add_psurface(block, 1, 2, 2, 3, net, {0, 1}, {0, 0, 1, 1});
  }
  const int v00 = t.vertex(R, 0, 0), v01 = t.vertex(0, R, 0);
  const int v10 = t.vertex(R + s[0], s[1], s[2]), v11 = t.vertex(s[0], R + s[1], s[2]);
  const double o[3] = {0, 0, 0};
  const int a0 = t.edge(GCO_CONIC, arc(o, R, 0, kPi / 2), v00, v01);
  // A shift keeps the arc parallel to z = 0, so the same helper serves with s as the centre,
  // however oblique the sweep. With R = 2 and s = (1,0,3) it runs from (3,0,3) to (1,2,3).
  const int a1 = t.edge(GCO_CONIC, arc(s, R, 0, kPi / 2), v10, v11);
  const double p00[3] = {R, 0, 0}, p01[3] = {0, R, 0};
  const double p10[3] = {R + s[0], s[1], s[2]}, p11[3] = {s[0], R + s[1], s[2]};
  const int l0 = t.edge(GCO_STRING, line(p00, p10), v00, v10);
  const int l1 = t.edge(GCO_STRING, line(p01, p11), v01, v11);
  // Goes round v00, v01, v11, v10. The far arc and the first ruling were made in the opposite
  // direction, hence their -1.
  t.faces.push_back({t.m.surface, {{a0, 1}, {l1, 1}, {a1, -1}, {l0, -1}}});
  return t.build();
}

made add_flat_extrusion(gco_block* block, const double a[3], const double b[3], const double s[3]) {
  topo t(block);
  double p[4][3];
  // Net order, not loop order: p[0] and p[1] are the segment, p[2] and p[3] its shifted copy, so
  // p[3] lies diagonally across from p[0].
  for (int i = 0; i < 3; ++i) {
    p[0][i] = a[i];
    p[1][i] = b[i];
    p[2][i] = a[i] + s[i];
    p[3][i] = b[i] + s[i];
  }
  std::vector<double> net;
  for (const auto& q : p)
    for (double x : {q[0], q[1], q[2], 1.0}) net.push_back(x);
  // With degree 1 both ways and unit weights the surface is a + u (b - a) + v s, a parallelogram.
  t.m.surface = add_psurface(block, 1, 1, 2, 2, net, {0, 1}, {0, 1});
  int v[4];
  for (int k = 0; k < 4; ++k) v[k] = t.vertex(p[k][0], p[k][1], p[k][2]);
  const int e0 = t.edge(GCO_STRING, line(p[0], p[1]), v[0], v[1]);
  const int e1 = t.edge(GCO_STRING, line(p[1], p[3]), v[1], v[3]);
  const int e2 = t.edge(GCO_STRING, line(p[2], p[3]), v[2], v[3]);
  const int e3 = t.edge(GCO_STRING, line(p[0], p[2]), v[0], v[2]);
  // The boundary visits corners 0, 1, 3, 2; e2 and e3 run from lower to higher corner number and
  // are used backwards.
  t.faces.push_back({t.m.surface, {{e0, 1}, {e1, 1}, {e2, -1}, {e3, -1}}});
  return t.build();
}

made add_pcurve_sector(gco_block* block, double R) {
  topo t(block);
  const double o[3] = {0, 0, 0}, n[3] = {0, 0, 1};
  t.m.surface = facefix::add_entity(block, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], 0.0, o, kX, kY));
  const int vo = t.vertex(0, 0, 0), vx = t.vertex(R, 0, 0), vy = t.vertex(0, R, 0);
  // Control points at equal thirds make the cubic a straight line of even speed: x = R t, with no
  // higher terms.
  const int e0 = t.edge(GCO_PCURVE,
                        nurbs(3, {0, 0, 0, 1, R / 3, 0, 0, 1, 2 * R / 3, 0, 0, 1, R, 0, 0, 1},
                                        {0, 0, 0, 1, 1, 1}, 0),
                        vo, vx);
  const int e1 = t.edge(GCO_PCURVE,
                        nurbs(2, {R, 0, 0, 1, R, R, 0, kW, 0, R, 0, 1}, {0, 0, 1, 1}, 1),
                        vx, vy);
  // Made from vy back to vo, so all three edges follow the loop counter-clockwise about +z and
  // every use is 1.
  const int e2 = t.edge(GCO_PCURVE,
                        nurbs(3, {0, R, 0, 1, 0, 2 * R / 3, 0, 1, 0, R / 3, 0, 1, 0, 0, 0, 1},
                                        {0, 0, 0, 1, 1, 1}, 0),
                        vy, vo);
  t.faces.push_back({t.m.surface, {{e0, 1}, {e1, 1}, {e2, 1}}});
  return t.build();
}

}  // namespace simpfix
