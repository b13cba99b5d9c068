/*
 * Builds small solids inside a caller's block. Vertices, curves, edges and surfaces become records
 * at once, and the ids returned are their slot numbers; faces are kept as lists of uses until
 * build. Build comes last: it makes the face records, then the solid that names them, then writes
 * the links back into faces, edges and vertices. The two ready-made solids are put together this
 * way.
 */
#include "support/topo_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/sphere.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "geometry/surfaces/uv_lines.h"
#include "support/face_fixtures.h"

namespace topofix {

namespace {

constexpr double kPi = 3.14159265358979323846;

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

const double* org_of(gco_block* b, int v) {
  return static_cast<gco::vertex*>(b->slots[v].record)->org;
}

// Arc c + r (cos t x + sin t y) for t in a0..a1; x, y unit and perpendicular.
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  double z[3];
  cross(x, y, z);
  // The columns of m are x, y and z, so the loop below takes the dot product of c with the axes:
  // the centre is passed in the conic's own frame. With c = (0.5, 0.5, 0.5), x = (1, 0, 0) and y =
  // (0, 0, 1), z is (0, -1, 0) and l is (0.5, 0.5, -0.5).
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double l[3];
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
  return create_conic(200, l, r, a0, a1, m);
}

}  // namespace

int builder::vertex(double x, double y, double z) {
  const double p[3] = {x, y, z};
  const int id = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
  vertices.push_back(id);
  return id;
}

int builder::line(int v0, int v1) {
  const double* a = org_of(b, v0);
  const double* c = org_of(b, v1);
  const double pts[6] = {a[0], a[1], a[2], c[0], c[1], c[2]};
  gco::string* s = create_string({gco::string_item{301, 2, pts}, gco::string_item{304, 0, nullptr}});
  return curve_edge(GCO_STRING, s, v0, v1);
}

int builder::curve_edge(int curve_type, void* curve, int v0, int v1) {
  // The curve takes its slot first because the edge record stores its id; both face ids stay -1
  // until build.
  const int c = facefix::add_entity(b, curve_type, 'g', curve);
  const int32_t faces0[2] = {-1, -1};
  const int32_t verts[2] = {v0, v1};
  const int id = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 0, faces0, verts));
  edges.push_back({id, v0, v1});
  return id;
}

int builder::plane(const double org[3], const double u[3], const double v[3]) {
  double n[3];
  cross(u, v, n);
  // u and v must not be parallel, or len is 0 and the division gives no usable normal.
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  for (double& x : n) x /= len;
  // Makes n . p + d = 0 on the plane: the box's face x = 1 has n = (1, 0, 0) and d = -1.
  const double d = -(n[0] * org[0] + n[1] * org[1] + n[2] * org[2]);
  return facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, org, u, v));
}

void builder::face(int surface, std::vector<loop> loops) {
  faces.push_back({surface, std::move(loops)});
}

void builder::polygon_face(const std::vector<int>& vs) {
  loop l;
  for (size_t i = 0; i < vs.size(); ++i) {
    const int a = vs[i], c = vs[(i + 1) % vs.size()];
    int use = 0, dir = 1;
    // An edge running a to c is used with direction 1, one running c to a with -1. In the box the
    // first face makes 1 -> 0, and the third, which needs 0 -> 1, takes it with -1. A use of 0
    // means none was found, so edge ids must not be 0.
    for (const edge_ends& e : edges) {
      if (e.v0 == a && e.v1 == c) use = e.id, dir = 1;
      if (e.v0 == c && e.v1 == a) use = e.id, dir = -1;
    }
    if (!use) use = line(a, c);
    l.push_back({use, dir});
  }
  const double* p0 = org_of(b, vs[0]);
  const double* p1 = org_of(b, vs[1]);
  const double* p2 = org_of(b, vs[2]);
  double u[3], w[3], n[3], v[3];
  for (int k = 0; k < 3; ++k) u[k] = p1[k] - p0[k], w[k] = p2[k] - p1[k];
  // v = n x u is square to u, and u x v points along n, so the plane's normal is that of the turn
  // at the second vertex. For (0, 0, 0), (0, 1, 0), (1, 1, 0) it is (0, 0, -1), out of the box.
  cross(u, w, n);
  cross(n, u, v);
  face(plane(p0, u, v), {l});
}

solid_ids builder::build(int solid_type) {
  solid_ids out;
  std::vector<std::vector<int>> edge_faces(edges.size());
  for (const face_spec& fs : faces) {
    int nuses = 0;
    for (const loop& l : fs.loops) nuses += (int)l.size();
    gco::face* f = create_face(2100, 0, fs.surface, (int)fs.loops.size(), nuses, 1);
    int k = 0;
    for (size_t l = 0; l < fs.loops.size(); ++l) {
      f->nedges[l] = (int)fs.loops[l].size();
      for (const auto& [use, dir] : fs.loops[l]) {
        f->edgeptr[k] = use;
        f->direction[k] = dir;
        ++k;
      }
    }
    const int fid = facefix::add_entity(b, GCO_FACE, 'g', f);
    out.faces.push_back(fid);
    // A face is noted once per use, so a face that uses an edge twice fills both of that edge's
    // face places. A use of 0 matches no edge.
    for (const loop& l : fs.loops)
      for (const auto& [use, dir] : l)
        for (size_t e = 0; e < edges.size(); ++e)
          if (edges[e].id == use) edge_faces[e].push_back(fid);
  }
  std::vector<int32_t> fids(out.faces.begin(), out.faces.end());
  const int32_t nf[1] = {(int32_t)fids.size()};
  out.solid = facefix::add_entity(
      b, solid_type, 'n',
      create_bsolid(2400, solid_type == GCO_OSOLID ? 1 : 0, 1, nf, fids.empty() ? nullptr : fids.data()));
  for (int fid : out.faces) static_cast<gco::face*>(b->slots[fid].record)->solid = out.solid;
  for (size_t e = 0; e < edges.size(); ++e) {
    auto* er = static_cast<gco::edge*>(b->slots[edges[e].id].record);
    // The record has room for two faces: further uses are dropped, and a border edge gets one face
    // and -1.
    er->nface = (int)std::min<size_t>(2, edge_faces[e].size());
    for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? edge_faces[e][k] : -1;
  }
  for (int v : vertices) {
    std::vector<int32_t> list;
    for (const edge_ends& e : edges) {
      // Two separate tests, so an edge that starts and ends at v is listed twice, once per end.
      if (e.v0 == v) list.push_back(e.id);
      if (e.v1 == v) list.push_back(e.id);
    }
    auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
    vr->solid = out.solid;
    delete[] vr->edgelist;
    vr->edgelist = nullptr;
    vr->ncurves = (int)list.size();
    if (!list.empty()) {
      vr->edgelist = new int32_t[list.size()];
      std::copy(list.begin(), list.end(), vr->edgelist);
    }
  }
  return out;
}

split_corner_box add_split_corner_box(gco_block* b, double delta) {
  builder t(b);
  int c[9];
  for (int i = 0; i < 8; ++i) c[i] = t.vertex(i & 1, (i >> 1) & 1, (i >> 2) & 1);
  c[8] = t.vertex(1, 1, 1 - delta);
  split_corner_box out;
  out.top = c[7];
  out.lower = c[8];
  // These two come before the faces so that their ids and directions are known. polygon_face then
  // finds them by their ends, with 1 in the face x = 1 and -1 in the face y = 1.
  out.vertical = t.line(c[3], c[8]);
  out.short_edge = t.line(c[8], c[7]);
  t.polygon_face({c[0], c[2], c[3], c[1]});
  t.polygon_face({c[4], c[5], c[7], c[6]});
  t.polygon_face({c[0], c[1], c[5], c[4]});
  t.polygon_face({c[2], c[6], c[7], c[8], c[3]});
  t.polygon_face({c[0], c[4], c[6], c[2]});
  // Starting at c[1] keeps c[3], c[8] and c[7], which lie on one line, from being the three
  // vertices that set the normal.
  t.polygon_face({c[1], c[3], c[8], c[7], c[5]});
  out.s = t.build(GCO_BSOLID);
  return out;
}

pole_lune add_pole_lune(gco_block* b, double eps) {
  builder t(b);
  pole_lune out;
  const double* C = out.centre;
  const double r = out.radius;
  const double X[3] = {1, 0, 0}, Y[3] = {0, 1, 0}, A[3] = {0, 0, 1};
  const int s = facefix::add_entity(b, GCO_SPHERE, 'g', create_sphere(3200, r, C, X, A));
  auto on_sphere = [&](double lat, double lon) {
    return t.vertex(C[0] + r * std::cos(lat) * std::cos(lon),
                    C[1] + r * std::cos(lat) * std::sin(lon), C[2] + r * std::sin(lat));
  };
  out.south = on_sphere(-kPi / 2, 0);
  out.north = on_sphere(kPi / 2, 0);
  out.near = on_sphere(kPi / 2 - eps, 0);
  out.meridian0 = t.curve_edge(GCO_CONIC, arc(C, r, X, A, -kPi / 2, kPi / 2 - eps), out.south,
                               out.near);
  out.short_edge = t.curve_edge(GCO_CONIC, arc(C, r, X, A, kPi / 2 - eps, kPi / 2), out.near,
                                out.north);
  out.meridian1 = t.curve_edge(GCO_CONIC, arc(C, r, Y, A, -kPi / 2, kPi / 2), out.south,
                               out.north);
  t.face(s, {{{out.meridian0, 1}, {out.short_edge, 1}, {out.meridian1, -1}, {0, 1}}});
  out.s = t.build(GCO_OSOLID);
  // uv curves (u latitude, v longitude) of the four uses, in loop order.
  auto* f = static_cast<gco::face*>(b->slots[out.s.faces[0]].record);
  // The third runs down in u because its use has direction -1. The second ends at v = 0 and the
  // third starts at v = pi/2: both are the north pole, with no use between them.
  const double uv[4][4] = {{-kPi / 2, 0, kPi / 2 - eps, 0},
                           {kPi / 2 - eps, 0, kPi / 2, 0},
                           {kPi / 2, kPi / 2, -kPi / 2, kPi / 2},
                           {-kPi / 2, kPi / 2, -kPi / 2, 0}};
  for (int i = 0; i < 4; ++i) create_uv_line(uv[i][0], uv[i][1], uv[i][2], uv[i][3], &f->edgecurve[i]);
  return out;
}

int count_live(gco_block* b, int type) {
  int n = 0;
  for (int i = 0; i < b->count; ++i) {
    const gco_slot& s = b->slots[i];
    if (!s.record || !s.header) continue;
    const int t = s.header->type;
    // The joining works one way: asking for GCO_OSOLID counts open solids alone.
    if (t == type || (type == GCO_BSOLID && t == GCO_OSOLID)) ++n;
  }
  return n;
}

}  // namespace topofix
