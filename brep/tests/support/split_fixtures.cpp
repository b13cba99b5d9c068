/*
 * Builds small solids record by record in a gco block for the edge split and merge tests. In both
 * builders, the vertex, edge and face calls put records in new slots and note their ids; build
 * then adds the solid and passes those ids to link_solid_members, which fills in the back links.
 * Until build has run, edges hold placeholder faces and vertices have no edge list, so it must
 * come last. The add_ functions place the surface first, then vertices, edges and faces, because a
 * record can only name ids that already exist.
 */
#include "support/split_fixtures.h"

#include <cmath>
#include <cstdint>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/psurface.h"
#include "gco/records/string.h"
#include "gco/records/sphere.h"
#include "gco/records/vertex.h"

namespace splitfix {

// The extern declaration in the header gives this constant external linkage; without that include,
// a const at namespace scope would be local to this file and other users of the header would not
// link.
const double kSphereC[3] = {0.5, -0.25, 1.0};

namespace {

constexpr double kPi = 3.14159265358979323846;

void cross(const double* a, const double* b, double* c) {
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

// Arc c + r (cos t x + sin t y), t in a0..a1 (x, y unit and perpendicular); the conic keeps
// its centre in its own frame (rows of the orientation matrix: x, y, x cross y by columns).
gco::conic* arc(const double* c, double r, const double* x, const double* y, double a0,
                double a1) {
  // The third axis completes a right-handed frame. Column j of m is axis j, so l is the centre as
  // (x . c, y . c, z . c). For the meridian circle, x = (1,0,0) and y = (0,0,1) give z = (0,-1,0),
  // and the centre (0.5, -0.25, 1) becomes (0.5, 1, 0.25).
  double z[3];
  cross(x, y, z);
  const double m[9] = {x[0], y[0], z[0], x[1], y[1], z[1], x[2], y[2], z[2]};
  double l[3];
  for (int j = 0; j < 3; ++j) l[j] = m[j] * c[0] + m[3 + j] * c[1] + m[6 + j] * c[2];
  return create_conic(200, l, r, a0, a1, m);
}

// Uses the same angle convention as arc, so a vertex computed at an arc's end angle lies on the
// arc's end up to rounding.
void circle_point(const double* c, double r, const double* x, const double* y, double t,
                  double* p) {
  for (int i = 0; i < 3; ++i) p[i] = c[i] + r * (std::cos(t) * x[i] + std::sin(t) * y[i]);
}

const double kX[3] = {1, 0, 0}, kY[3] = {0, 1, 0}, kZ[3] = {0, 0, 1};

// A slot of the block with its header (id base + gco id); the block grows as needed.
int put_slot(gco_block* b, int id_base, int type, void* record) {
  // Growth comes before the slot reference is taken, so s refers to the block's current array.
  if (b->count >= b->capacity) grow_gco_block(b, 16);
  const int id = b->count++;
  gco_slot& s = b->slots[id];
  s.id = id_base + id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y',
                                  type == GCO_BSOLID || type == GCO_OSOLID ? 'n' : 'g');
  s.record = record;
  return id;
}

// An edge on a new curve slot from v0 to v1, its faces filled in later.
int put_edge(gco_block* b, int id_base, int curve_type, void* curve, int v0, int v1) {
  // The curve goes in first, so the edge's id is the curve's plus one and cannot be 0, the value
  // of a use without geometry.
  const int c = put_slot(b, id_base, curve_type, curve);
  // Placeholders: link_solid_members overwrites both once the faces are known.
  const int32_t f0[2] = {0, 0};
  const int32_t vv[2] = {v0, v1};
  return put_slot(b, id_base, GCO_EDGE, create_edge(2200, c, 1, f0, vv));
}

}  // namespace

int topo_builder::add(int type, void* record) { return put_slot(b, 200, type, record); }

int topo_builder::vertex(const double* p) {
  const int id = add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
  vertices.push_back(id);
  return id;
}

int topo_builder::edge(int curve_type, void* curve, int v0, int v1) {
  const int id = put_edge(b, 200, curve_type, curve, v0, v1);
  edges.push_back(id);
  return id;
}

int topo_builder::face(int surface, const std::vector<std::vector<std::pair<int, int>>>& loops) {
  int nuses = 0;
  for (const auto& l : loops) nuses += (int)l.size();
  gco::face* f = create_face(2100, 0, surface, (int)loops.size(), nuses, 1);
  // Uses of all loops lie in one flat array and k runs on across loops; nedges gives the split.
  // With loops of 4 and 3 uses, the second loop starts at index 4.
  int k = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    f->nedges[l] = (int)loops[l].size();
    for (const auto& [use, dir] : loops[l]) {
      f->edgeptr[k] = use;
      f->direction[k] = dir;
      ++k;
    }
  }
  const int id = add(GCO_FACE, f);
  faces.push_back(id);
  return id;
}

void link_solid_members(gco_block* b, int solid, const std::vector<int>& faces,
                        const std::vector<int>& edges, const std::vector<int>& vertices) {
  for (int e : edges) {
    auto* er = static_cast<gco::edge*>(b->slots[e].record);
    // One entry per use, not per face: a seam edge used twice by one face gets that face in both
    // places and nface 2. An edge used once gets nface 1 and -1 in the second place; further uses
    // beyond two are dropped.
    std::vector<int> users;
    for (int fid : faces) {
      auto* f = static_cast<gco::face*>(b->slots[fid].record);
      const int n = face_edge_use_count(f);
      for (int k = 0; k < n; ++k)
        if (f->edgeptr[k] == e) users.push_back(fid);
    }
    er->nface = (int)(users.size() < 2 ? users.size() : 2);
    for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? users[k] : -1;
  }
  for (int fid : faces) static_cast<gco::face*>(b->slots[fid].record)->solid = solid;
  for (int v : vertices) {
    std::vector<int32_t> list;
    for (int e : edges) {
      auto* er = static_cast<gco::edge*>(b->slots[e].record);
      // Both ends are tested separately, so a closed edge is listed twice at its single vertex and
      // counts 2 in ncurves.
      if (er->vertid[0] == v) list.push_back(e);
      if (er->vertid[1] == v) list.push_back(e);
    }
    auto* vr = static_cast<gco::vertex*>(b->slots[v].record);
    vr->solid = solid;
    // Dropping the old list first lets the links be filled in again without a leak. A vertex where
    // no edge ends keeps a null list and a count of 0.
    delete[] vr->edgelist;
    vr->edgelist = nullptr;
    vr->ncurves = (int)list.size();
    if (!list.empty()) {
      vr->edgelist = new int32_t[list.size()];
      for (size_t i = 0; i < list.size(); ++i) vr->edgelist[i] = list[i];
    }
  }
}

uv_solid_builder::uv_solid_builder(gco_block* block, int base, bool keep_slot_zero)
    : b(block), id_base(base) {
  // Only an empty block is affected. The skipped slot gets no header or record, and the first real
  // entity becomes id 1, so a use stored as -vertex can't turn into 0.
  if (keep_slot_zero && b->count == 0) {
    if (b->count >= b->capacity) grow_gco_block(b, 16);
    b->count++;
  }
}

int uv_solid_builder::add(int type, void* record) {
  return put_slot(b, id_base, type, record);
}

int uv_solid_builder::vertex(const double* p) {
  const int id = add(GCO_VERTEX, create_vertex(2300, p, 0, 0, nullptr));
  vertices.push_back(id);
  return id;
}

int uv_solid_builder::edge(int curve_type, void* curve, int v0, int v1) {
  const int id = put_edge(b, id_base, curve_type, curve, v0, v1);
  edges.push_back(id);
  return id;
}

int uv_solid_builder::face(int surface, const std::vector<std::vector<use>>& loops) {
  int nuses = 0;
  for (const auto& l : loops) nuses += (int)l.size();
  gco::face* f = create_face(2100, 0, surface, (int)loops.size(), nuses, 1);
  int k = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    f->nedges[l] = (int)loops[l].size();
    for (const auto& u : loops[l]) {
      f->edgeptr[k] = u.value;
      f->direction[k] = u.dir;
      // The pointer itself is stored and the face then owns the curve, so each use needs a curve
      // of its own, even where two uses share an edge.
      f->edgecurve[k] = u.uv;
      ++k;
    }
  }
  const int id = add(GCO_FACE, f);
  faces.push_back(id);
  return id;
}

int uv_solid_builder::build() {
  std::vector<int32_t> fids(faces.begin(), faces.end());
  const int32_t nf[1] = {(int32_t)fids.size()};
  // The solid needs its slot before linking, because its id is what the faces and vertices
  // receive.
  const int solid = add(GCO_OSOLID, create_bsolid(2400, 1, 1, nf, fids.data()));
  link_solid_members(b, solid, faces, edges, vertices);
  return solid;
}

int topo_builder::build(int solid_type) {
  std::vector<int32_t> fids(faces.begin(), faces.end());
  const int32_t nf[1] = {(int32_t)fids.size()};
  const int solid =
      add(solid_type, create_bsolid(2400, solid_type == GCO_OSOLID ? 1 : 0, 1, nf, fids.data()));
  link_solid_members(b, solid, faces, edges, vertices);
  return solid;
}

meridian_pair add_meridian_pair(gco_block* block, double a0, double a1) {
  topo_builder t(block);
  meridian_pair m{};
  m.sphere = t.add(GCO_SPHERE, create_sphere(3200, kSphereR, kSphereC, kX, kZ));
  // At 3 pi / 2 the sine is -1, so this vertex is the centre lowered by the radius: (0.5, -0.25,
  // -1).
  const double south = 1.5 * kPi;
  double p0[3], p1[3], ps[3];
  circle_point(kSphereC, kSphereR, kX, kZ, a0, p0);
  circle_point(kSphereC, kSphereR, kX, kZ, a1, p1);
  circle_point(kSphereC, kSphereR, kX, kZ, south, ps);
  m.vN0 = t.vertex(p0);
  m.vN1 = t.vertex(p1);
  m.vS = t.vertex(ps);
  m.N = t.edge(GCO_CONIC, arc(kSphereC, kSphereR, kX, kZ, a0, a1), m.vN0, m.vN1);
  m.S1 = t.edge(GCO_CONIC, arc(kSphereC, kSphereR, kX, kZ, a1, south), m.vN1, m.vS);
  // Ending at a0 + 2 pi rather than a0 keeps the arc's angles increasing while it still closes at
  // vN0. With a0 = pi/4 it runs from 1.5 pi to 2.25 pi. The three arcs need -pi/2 < a0 < a1 < 3 pi
  // / 2.
  m.S2 = t.edge(GCO_CONIC, arc(kSphereC, kSphereR, kX, kZ, south, a0 + 2 * kPi), m.vS, m.vN0);
  m.faces[0] = t.face(m.sphere, {{{m.N, 1}, {m.S1, 1}, {m.S2, 1}}});
  // The order is reversed along with the directions, so the loop still joins end to start: vN0 to
  // vS, vS to vN1, vN1 to vN0.
  m.faces[1] = t.face(m.sphere, {{{m.S2, -1}, {m.S1, -1}, {m.N, -1}}});
  m.solid = t.build(GCO_BSOLID);
  return m;
}

void* uv_polyline(const std::vector<double>& uv) {
  // An odd trailing value is ignored. At least two pairs are needed for a parameter range that
  // isn't empty.
  const int n = (int)uv.size() / 2;
  std::vector<double> pts, knots;
  for (int i = 0; i < n; ++i) {
    // Each pole is (u, v, 0) with weight 1. Three pairs give knots 0, 1, 2 and the range 0..2,
    // with the middle pair at parameter 1.
    pts.insert(pts.end(), {uv[2 * i], uv[2 * i + 1], 0.0, 1.0});
    knots.push_back(i);
  }
  const double zero[3] = {0, 0, 0};
  const double ext[2] = {0.0, (double)(n - 1)};
  return create_pcurve(702, 1, n, pts.data(), knots.data(), zero, 0, ext, 0, 0, 0, 0, 0);
}

hemisphere add_hemisphere(gco_block* block) {
  topo_builder t(block);
  hemisphere h{};
  h.sphere = t.add(GCO_SPHERE, create_sphere(3200, kSphereR, kSphereC, kX, kZ));
  double p[3];
  circle_point(kSphereC, kSphereR, kX, kY, 0.0, p);
  h.vertex = t.vertex(p);
  // One vertex serves as both start and end, so the linked vertex lists the equator twice, while
  // the edge has just one face.
  h.equator = t.edge(GCO_CONIC, arc(kSphereC, kSphereR, kX, kY, 0.0, 2 * kPi), h.vertex,
                     h.vertex);
  h.face = t.face(h.sphere, {{{h.equator, -1}}});
  h.solid = t.build(GCO_OSOLID);
  return h;
}

nurbs_cone add_nurbs_cone(gco_block* block) {
  topo_builder t(block);
  nurbs_cone nc{};
  // Weight of the corner poles that makes each quadratic quarter an exact circle. Coordinates are
  // stored unweighted: halfway along the first quarter x = (0.25 + 0.5 w) / (0.5 + 0.5 w) =
  // 0.7071, which is cos 45 degrees.
  const double w = std::sqrt(0.5);
  const double ring[9][3] = {{1, 0, 1},  {1, 1, w},   {0, 1, 1},  {-1, 1, w}, {-1, 0, 1},
                             {-1, -1, w}, {0, -1, 1}, {1, -1, w}, {1, 0, 1}};
  std::vector<double> net;
  // The apex row repeats one point but keeps the ring's weights, so the two rows match pole for
  // pole and every u at v = 0 gives the apex.
  for (const auto& p : ring) net.insert(net.end(), {0.0, 0.0, 2.0, p[2]});
  for (const auto& p : ring) net.insert(net.end(), {p[0], p[1], 0.0, p[2]});
  // Knot counts are poles + degree - 1: 10 for the 9 quadratic poles in u, 2 for the 2 linear
  // poles in v. The doubled inner knots separate the four quarters.
  const std::vector<double> uk = {0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1}, vk = {0, 1};
  const double zero[3] = {0, 0, 0};
  nc.surface = t.add(GCO_PSURFACE, create_psurface(802, 2, 1, 9, 2, net.data(), 0.0, uk.data(),
                                                   vk.data(), zero, 0, 0, 1, 1, 0, 0, 0));
  const double p0[3] = {1, 0, 0};
  nc.vertex = t.vertex(p0);
  nc.circle = t.edge(GCO_CONIC, arc(zero, 1.0, kX, kY, 0.0, 2 * kPi), nc.vertex, nc.vertex);
  nc.face = t.face(nc.surface, {{{nc.circle, -1}}});
  nc.solid = t.build(GCO_OSOLID);
  return nc;
}

plane_sheet add_plane_sheet(gco_block* block, const std::vector<std::pair<double, double>>& points,
                            const std::vector<std::pair<int, int>>& edges,
                            const std::vector<std::vector<std::vector<std::pair<int, int>>>>& faces) {
  topo_builder t(block);
  plane_sheet ps{};
  const double org[3] = {0, 0, 0};
  ps.plane = t.add(GCO_PLANE, create_plane(2500, 0.0, 0.0, 1.0, 0.0, org, kX, kY));
  for (const auto& [x, y] : points) {
    const double p[3] = {x, y, 0.0};
    ps.vertices.push_back(t.vertex(p));
  }
  for (const auto& [a, b] : edges) {
    const auto& pa = points[a];
    const auto& pb = points[b];
    const double xyz[6] = {pa.first, pa.second, 0.0, pb.first, pb.second, 0.0};
    gco::string* s = create_string({gco::string_item{301, 2, xyz}, gco::string_item{304, 0, nullptr}});
    ps.edges.push_back(t.edge(GCO_STRING, s, ps.vertices[a], ps.vertices[b]));
  }
  for (const auto& loops : faces) {
    std::vector<std::vector<std::pair<int, int>>> uses;
    for (const auto& loop : loops) {
      uses.emplace_back();
      // Loops index the caller's edge list, so indices are turned into gco ids here. A negative
      // index becomes the stored value 0, a use without geometry.
      for (const auto& [e, dir] : loop)
        uses.back().push_back({e < 0 ? 0 : ps.edges[e], dir});
    }
    ps.faces.push_back(t.face(ps.plane, uses));
  }
  ps.solid = t.build(GCO_OSOLID);
  return ps;
}

plane_sheet add_sliver_triangle(gco_block* block, double tol) {
  // The sliver's height stays below the tolerance: tol = 0.01 gives h = 0.003. Edges 0 and 1 are
  // each used once forward and once backward by neighbouring faces; the short edge 2 belongs to
  // the sliver alone, so it ends up with one face.
  const double h = 0.3 * tol;
  // 0 (0,0), 1 (10,0), 2 (10,h), 3 (0,-1), 4 (10,-1), 5 (10,1), 6 (0,1)
  return add_plane_sheet(
      block, {{0, 0}, {10, 0}, {10, h}, {0, -1}, {10, -1}, {10, 1}, {0, 1}},
      {{0, 1}, {0, 2}, {1, 2}, {3, 4}, {4, 1}, {0, 3}, {2, 5}, {5, 6}, {6, 0}},
      {{{{3, 1}, {4, 1}, {0, -1}, {5, 1}}},
       {{{0, 1}, {2, 1}, {1, -1}}},
       {{{1, 1}, {6, 1}, {7, 1}, {8, 1}}}});
}

plane_sheet add_quad_sliver(gco_block* block, double tol, double gap) {
  // The gap sets the length of the top edge d: with tol = 0.01 and gap = 0.5, point 3 is (9.5,
  // 0.003) and d is 0.5 long. The face above runs b forward, then d backward, to get from point 0
  // to point 2.
  const double h = 0.3 * tol;
  // 0 (0,0), 1 (10,0), 2 (10,h), 3 (10-gap,h), 4 (0,-1), 5 (10,-1), 6 (10,1), 7 (0,1)
  return add_plane_sheet(
      block, {{0, 0}, {10, 0}, {10, h}, {10 - gap, h}, {0, -1}, {10, -1}, {10, 1}, {0, 1}},
      {{0, 1}, {0, 3}, {1, 2}, {2, 3}, {4, 5}, {5, 1}, {0, 4}, {2, 6}, {6, 7}, {7, 0}},
      {{{{4, 1}, {5, 1}, {0, -1}, {6, 1}}},
       {{{0, 1}, {2, 1}, {3, 1}, {1, -1}}},
       {{{1, 1}, {3, -1}, {7, 1}, {8, 1}, {9, 1}}}});
}

plane_sheet add_seam_face(gco_block* block, seam_kind kind) {
  // 0..3 the square, 4 (1,1), 5..7 the inner square
  const std::vector<std::pair<double, double>> pts = {{0, 0}, {4, 0}, {4, 4}, {0, 4},
                                                      {1, 1}, {1, 3}, {3, 3}, {3, 1}};
  const std::vector<std::pair<int, int>> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {0, 4},
                                                  {4, 5}, {5, 6}, {6, 7}, {7, 4}};
  std::vector<std::pair<int, int>> loop;
  // In each variant the seam's two uses have opposite directions, so the loop returns to (0,0).
  // The -1 in the last variant becomes the use without geometry.
  if (kind == seam_kind::spike)
    loop = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, -1}};
  else if (kind == seam_kind::bridge)
    loop = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}, {8, 1}, {4, -1}};
  else
    loop = {{4, 1}, {-1, 1}, {4, -1}, {0, 1}, {1, 1}, {2, 1}, {3, 1}};
  // Only the edges and points the loop needs are passed on; the inner square's would otherwise
  // enter the solid as edges without a face.
  const int used = kind == seam_kind::bridge ? 9 : 5;
  const int npts = kind == seam_kind::bridge ? 8 : 5;
  return add_plane_sheet(block, std::vector<std::pair<double, double>>(pts.begin(), pts.begin() + npts),
                         std::vector<std::pair<int, int>>(edges.begin(), edges.begin() + used),
                         {{loop}});
}

}  // namespace splitfix
