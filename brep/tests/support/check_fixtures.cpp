/*
 * Builds small B-rep bodies with known ids and simple geometry. Each fixture function fills a
 * local builder with surfaces, then vertices, edges and faces, and a final build step creates the
 * face and solid records and writes the back links. Until that step edges do not know their faces,
 * nor vertices their edges. Loops are lists of (use, direction) pairs, where a use is an edge id,
 * or minus a vertex id for a loop that is a lone vertex.
 */
#include "support/check_fixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "gco/records/bsolid.h"
#include "gco/records/conic.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"

namespace checkfix {

namespace {

using loops_t = std::vector<std::vector<std::pair<int, int>>>;

// Gathers vertices, edges and faces, then links them both ways (edge faces in use order,
// vertex edge lists, solids).
struct builder {
  gco_block* b;
  struct edge_ends {
    int id, v0, v1;
  };
  std::vector<int> verts;
  std::vector<edge_ends> edges;
  std::vector<std::pair<int, loops_t>> faces;  // surface, loops

  // The block is borrowed and must outlive the builder. One builder makes one solid.
  explicit builder(gco_block* block) : b(block) {}

  int plane_z0() {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    return facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, 0, 0, 1, 0, org, u, v));
  }
  int plane(const double n[3], double d) {
    const double org[3] = {0, 0, 0}, u[3] = {1, 0, 0}, v[3] = {0, 1, 0};
    return facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, org, u, v));
  }
  int vertex(double x, double y, double z) {
    const double p[3] = {x, y, z};
    const int id = facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr));
    verts.push_back(id);
    return id;
  }
  // Adds the curve first, because the edge record refers to it by id. The curve's ends must
  // already agree with v0 and v1; nothing here compares them.
  int edge(int type, void* curve, int v0, int v1) {
    const int c = facefix::add_entity(b, type, 'g', curve);
    // The zero face ids are placeholders that build() overwrites.
    const int32_t f[2] = {0, 0}, v[2] = {v0, v1};
    const int id = facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 1, f, v));
    edges.push_back({id, v0, v1});
    return id;
  }
  // Points into the vertex record itself, so it is valid only as long as that record.
  const double* org(int v) { return rec<gco::vertex>(b, v)->org; }
  int segment(int v0, int v1) {
    const double* p = org(v0);
    const double* q = org(v1);
    const double xyz[6] = {p[0], p[1], p[2], q[0], q[1], q[2]};
    return edge(GCO_STRING,
                create_string({gco::string_item{301, 2, xyz}, gco::string_item{304, 0, nullptr}}),
                v0, v1);
  }
  int polyline(const std::vector<double>& xyz, int v0, int v1) {
    return edge(GCO_STRING,
                create_string({gco::string_item{301, (int)xyz.size() / 3, xyz.data()},
                               gco::string_item{304, 0, nullptr}}),
                v0, v1);
  }
  // Centred on the origin with the identity frame, so angle 0 lies at (r, 0, 0) and v0 belongs at
  // angle a0, v1 at a1.
  int arc(double r, double a0, double a1, int v0, int v1) {
    const double c[3] = {0, 0, 0}, m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    return edge(GCO_CONIC, create_conic(200, c, r, a0, a1, m), v0, v1);
  }
  // Only queues the face and returns its index in the queue, not a gco id; the id exists after
  // build().
  int face(int surface, loops_t loops) {
    faces.push_back({surface, std::move(loops)});
    return (int)faces.size() - 1;
  }

  // Returns the solid; face ids in face order.
  int build(int solid_type, std::vector<int>* face_ids) {
    // Runs parallel to edges: entry e collects the faces that use edges[e].
    std::vector<std::vector<int>> edge_faces(edges.size());
    for (const auto& [surface, loops] : faces) {
      int nuses = 0;
      for (const auto& l : loops) nuses += (int)l.size();
      gco::face* f = create_face(2100, 0, surface, (int)loops.size(), nuses, 1);
      int k = 0;
      for (size_t l = 0; l < loops.size(); ++l) {
        f->nedges[l] = (int)loops[l].size();
        for (const auto& [use, dir] : loops[l]) {
          f->edgeptr[k] = use;
          f->direction[k++] = dir;
        }
      }
      const int fid = facefix::add_entity(b, GCO_FACE, 'g', f);
      face_ids->push_back(fid);
      // One entry per use, so a face that uses an edge twice is listed twice. A lone vertex's
      // negative use matches no edge id and adds nothing.
      for (const auto& l : loops)
        for (const auto& [use, dir] : l)
          for (size_t e = 0; e < edges.size(); ++e)
            if (edges[e].id == use) edge_faces[e].push_back(fid);
    }
    // The solid takes the whole of *face_ids, so the caller must pass it in empty.
    std::vector<int32_t> fids(face_ids->begin(), face_ids->end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    const int solid = facefix::add_entity(
        b, solid_type, 'n',
        create_bsolid(2400, solid_type == GCO_OSOLID ? 1 : 0, 1, nf, fids.data()));
    // The faces were created with solid 0, since the solid needs their ids and could only be added
    // after them.
    for (int fid : *face_ids) rec<gco::face>(b, fid)->solid = solid;
    for (size_t e = 0; e < edges.size(); ++e) {
      auto* er = rec<gco::edge>(b, edges[e].id);
      // A record holds two faces at most, so further uses are dropped. The edge of a one-face
      // sheet gets nface 1 and faceid {face, -1}.
      er->nface = (int)std::min<size_t>(2, edge_faces[e].size());
      for (int k = 0; k < 2; ++k) er->faceid[k] = k < er->nface ? edge_faces[e][k] : -1;
    }
    for (int v : verts) {
      std::vector<int32_t> list;
      // A closed edge has the same vertex at both ends and is listed twice, giving ncurves 2 for
      // the circle of a ring sheet.
      for (const edge_ends& e : edges) {
        if (e.v0 == v) list.push_back(e.id);
        if (e.v1 == v) list.push_back(e.id);
      }
      auto* vr = rec<gco::vertex>(b, v);
      vr->solid = solid;
      // The record owns this array, so the old one is released before a new one is stored. A
      // vertex without edges keeps a null list and ncurves 0.
      delete[] vr->edgelist;
      vr->edgelist = nullptr;
      vr->ncurves = (int)list.size();
      if (!list.empty()) {
        vr->edgelist = new int32_t[list.size()];
        std::copy(list.begin(), list.end(), vr->edgelist);
      }
    }
    return solid;
  }
};

}  // namespace

tet_ids add_tetrahedron(gco_block* b, int solid_type) {
  builder t(b);
  tet_ids ids;
  const double n0[3] = {0, 0, -1}, n1[3] = {0, -1, 0}, n2[3] = {-1, 0, 0};
  // Planes satisfy n . x + d = 0: the slanted face has d = -s, and (1, 0, 0) gives s - s = 0.
  const double s = 1 / std::sqrt(3.0), n3[3] = {s, s, s};
  const int planes[4] = {t.plane(n0, 0), t.plane(n1, 0), t.plane(n2, 0), t.plane(n3, -s)};
  const double p[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int v = 0; v < 4; ++v) ids.verts[v] = t.vertex(p[v][0], p[v][1], p[v][2]);
  const int ends[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  for (int e = 0; e < 6; ++e) ids.edges[e] = t.segment(ids.verts[ends[e][0]], ids.verts[ends[e][1]]);
  const int* E = ids.edges;
  // Loops seen from outside, counter-clockwise: 0-2-1, 0-1-3, 0-3-2, 1-2-3.
  t.face(planes[0], {{{E[1], 1}, {E[3], -1}, {E[0], -1}}});
  // Edges are stored from the lower vertex, so the way back from 3 to 0 is edge 03 with direction
  // -1.
  t.face(planes[1], {{{E[0], 1}, {E[4], 1}, {E[2], -1}}});
  t.face(planes[2], {{{E[2], 1}, {E[5], -1}, {E[1], -1}}});
  t.face(planes[3], {{{E[3], 1}, {E[5], 1}, {E[4], -1}}});
  std::vector<int> fids;
  ids.solid = t.build(solid_type, &fids);
  for (int f = 0; f < 4; ++f) ids.faces[f] = fids[(size_t)f];
  return ids;
}

// Changes the face record only. Edges keep their faceid and vertices their edgelist, so a test can
// make the two sides disagree on purpose.
void set_face_uses(gco_block* b, int face, const loops_t& loops) {
  gco::face* f = rec<gco::face>(b, face);
  int n = 0;
  for (const auto& l : loops) n += (int)l.size();
  // The loop and use counts are fixed when a face is created, so a new record is made, taking
  // solid, surface and direction from the old one before that is freed.
  gco::face* g = create_face(2100, f->solid, f->surfid, (int)loops.size(), n, f->dirn);
  int k = 0;
  for (size_t l = 0; l < loops.size(); ++l) {
    g->nedges[l] = (int)loops[l].size();
    for (const auto& [use, dir] : loops[l]) {
      g->edgeptr[k] = use;
      g->direction[k++] = dir;
    }
  }
  free_face(&f);
  b->slots[face].record = g;
}

sheet_ids add_polygon_sheet(gco_block* b, const std::vector<std::pair<double, double>>& xy) {
  builder t(b);
  sheet_ids ids;
  const int pl = t.plane_z0();
  for (const auto& [x, y] : xy) ids.verts.push_back(t.vertex(x, y, 0));
  std::vector<std::pair<int, int>> loop;
  for (size_t i = 0; i < xy.size(); ++i) {
    // Edge i starts at vertex i; the modulus closes the loop, so with four points the last edge
    // runs from 3 to 0.
    ids.edges.push_back(t.segment(ids.verts[i], ids.verts[(i + 1) % xy.size()]));
    loop.push_back({ids.edges.back(), 1});
  }
  t.face(pl, {loop});
  std::vector<int> fids;
  ids.solid = t.build(GCO_OSOLID, &fids);
  ids.face = fids[0];
  return ids;
}

sheet_ids add_arc_band_sheet(gco_block* b, double r, double w, double span) {
  builder t(b);
  sheet_ids ids;
  const int pl = t.plane_z0();
  const double R = r + w, c = std::cos(span), s = std::sin(span);
  // For r = 1, w = 0.1 and a quarter turn the corners are (1.1, 0), (0, 1.1), (0, 1) and (1, 0),
  // in loop order.
  const int a0 = t.vertex(R, 0, 0), a1 = t.vertex(R * c, R * s, 0);
  const int b1 = t.vertex(r * c, r * s, 0), b0 = t.vertex(r, 0, 0);
  ids.verts = {a0, a1, b1, b0};
  ids.edges.push_back(t.arc(R, 0, span, a0, a1));
  ids.edges.push_back(t.segment(a1, b1));
  // Stored with rising angle from b0 to b1, against the loop's sense, hence its direction -1
  // below.
  ids.edges.push_back(t.arc(r, 0, span, b0, b1));
  ids.edges.push_back(t.segment(b0, a0));
  t.face(pl, {{{ids.edges[0], 1}, {ids.edges[1], 1}, {ids.edges[2], -1}, {ids.edges[3], 1}}});
  std::vector<int> fids;
  ids.solid = t.build(GCO_OSOLID, &fids);
  ids.face = fids[0];
  return ids;
}

sheet_ids add_ring_sheet(gco_block* b, double r, bool with_vertex, double px, double py) {
  builder t(b);
  sheet_ids ids;
  const int pl = t.plane_z0();
  const int v0 = t.vertex(r, 0, 0);
  ids.verts.push_back(v0);
  // A full turn starts and ends at the same vertex, so v0 is passed for both ends.
  ids.edges.push_back(t.arc(r, 0, 2 * 3.14159265358979323846, v0, v0));
  loops_t loops = {{{ids.edges[0], 1}}};
  if (with_vertex) {
    const int lone = t.vertex(px, py, 0);
    ids.verts.push_back(lone);
    // The minus sign marks a vertex use. It works only for a nonzero id, which the plane added
    // first ensures.
    loops.push_back({{-lone, 1}});
  }
  t.face(pl, loops);
  std::vector<int> fids;
  ids.solid = t.build(GCO_OSOLID, &fids);
  ids.face = fids[0];
  return ids;
}

sliver_ids add_two_edge_sliver(gco_block* b, double length, double bow, bool alone) {
  builder t(b);
  sliver_ids ids;
  ids.g_surface = t.plane_z0();
  // Both planes are added before the first vertex. H has its own plane record although it lies in
  // z = 0 as well.
  const int h_surface = alone ? -1 : t.plane_z0();
  ids.a = t.vertex(0, 0, 0);
  ids.bv = t.vertex(length, 0, 0);
  ids.e1 = t.segment(ids.a, ids.bv);
  ids.e1_curve = rec<gco::edge>(b, ids.e1)->curvid;
  // For length 2 and bow 0.01 the points are (2, 0), (1, 0.01) and (0, 0), so G is 0.01 wide at
  // its middle.
  ids.e2 = t.polyline({length, 0, 0, length / 2, bow, 0, 0, 0, 0}, ids.bv, ids.a);
  t.face(ids.g_surface, {{{ids.e1, 1}, {ids.e2, 1}}});
  if (!alone) {
    ids.c = t.vertex(length / 2, -length / 2, 0);
    ids.ac = t.segment(ids.a, ids.c);
    ids.cb = t.segment(ids.c, ids.bv);
    // H runs e1 from bv back to a, opposite to G, so the shared edge ends up with two faces.
    t.face(h_surface, {{{ids.e1, -1}, {ids.ac, 1}, {ids.cb, 1}}});
  }
  std::vector<int> fids;
  ids.solid = t.build(GCO_OSOLID, &fids);
  // Face ids come in the order of the face() calls, G before H. With alone set, the ids belonging
  // to H stay -1.
  ids.g = fids[0];
  if (!alone) ids.h = fids[1];
  return ids;
}

}  // namespace checkfix
