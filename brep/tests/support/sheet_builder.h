/*
 * Collects a sheet in its own block and links it up in finish(). Vertices come first, then edges,
 * then faces, and finish() once at the end, because it builds the solid from the faces present and
 * the vertex lists from the edges present. Mind the two kinds of number: vertex(), line() and
 * edge() return positions in the lists here, while plane() and surface() return block ids, and
 * face() takes a surface id with edge positions.
 */
#pragma once
// Test builder of open sheets: vertices, edges (vertex pair and curve), faces (surface and one
// loop of (edge, direction) uses), finished as one open solid with each vertex's edge list.
// Slot 0 holds a point, so gco ids are not table indices.

#include <utility>
#include <vector>

#include "gco/records/bsolid.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "support/face_fixtures.h"
#include "support/surface_fixtures.h"

namespace sheetfix {

struct sheet {
  facefix::fixture_block fb;
  // Points into this very object, so a sheet has to be used in place: a copy would still address
  // the block of the sheet it came from.
  gco_block* b = &fb.b;
  int solid = -1;
  std::vector<int> vertices, edges, faces, surfaces;
  // Parallel to edges and holding vertex positions, not block ids; finish() searches it for the
  // edges at each vertex.
  std::vector<std::pair<int, int>> ends;
  sheet() { facefix::add_entity(b, GCO_POINT, 'g', create_point(0)); }
  int plane(const double* o, const double* u, const double* v) {
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                         u[0] * v[1] - u[1] * v[0]};
    // Chosen so that n . p + d = 0 on the plane: o = (0,0,2) with axes x and y gives n = (0,0,1)
    // and d = -2.
    const double d = -(n[0] * o[0] + n[1] * o[1] + n[2] * o[2]);
    surfaces.push_back(
        facefix::add_entity(b, GCO_PLANE, 'g', create_plane(2500, n[0], n[1], n[2], d, o, u, v)));
    return surfaces.back();
  }
  int surface(int type, void* record) {
    surfaces.push_back(facefix::add_entity(b, type, 'g', record));
    return surfaces.back();
  }
  int vertex(double x, double y, double z) {
    const double p[3] = {x, y, z};
    vertices.push_back(facefix::add_entity(b, GCO_VERTEX, 'g', create_vertex(2300, p, 0, 0, nullptr)));
    return (int)vertices.size() - 1;
  }
  const double* at(int v) { return static_cast<gco::vertex*>(b->slots[vertices[v]].record)->org; }
  int line(int v0, int v1) { return edge(v0, v1, GCO_STRING, surftest::line(at(v0), at(v1))); }
  int edge(int v0, int v1, int type, void* curve) {
    const int c = facefix::add_entity(b, type, 'g', curve);
    // An edge starts with no faces, both places being -1; face() fills them in the order the faces
    // are added.
    const int32_t f0[2] = {-1, -1}, vs[2] = {vertices[v0], vertices[v1]};
    edges.push_back(facefix::add_entity(b, GCO_EDGE, 'g', create_edge(2200, c, 0, f0, vs)));
    ends.push_back({v0, v1});
    return (int)edges.size() - 1;
  }
  void face(int surf, const std::vector<std::pair<int, int>>& uses) {
    gco::face* f = create_face(2100, 0, surf, 1, (int)uses.size(), 1);
    f->nedges[0] = (int)uses.size();
    for (size_t k = 0; k < uses.size(); ++k) {
      f->edgeptr[k] = edges[uses[k].first];
      f->direction[k] = uses[k].second;
    }
    faces.push_back(facefix::add_entity(b, GCO_FACE, 'g', f));
    for (const auto& u : uses) {
      auto* er = static_cast<gco::edge*>(b->slots[edges[u.first]].record);
      // An edge record has room for two faces, so a third use is not recorded. A face that uses an
      // edge twice takes both places.
      if (er->nface < 2) er->faceid[er->nface++] = faces.back();
    }
  }
  void finish() {
    std::vector<int32_t> fids(faces.begin(), faces.end());
    const int32_t nf[1] = {(int32_t)fids.size()};
    solid = facefix::add_entity(b, GCO_OSOLID, 'n', create_bsolid(2400, 1, 1, nf, fids.data()));
    for (int f : faces) static_cast<gco::face*>(b->slots[f].record)->solid = solid;
    for (size_t v = 0; v < vertices.size(); ++v) {
      std::vector<int32_t> list;
      // An edge closed at a single vertex is listed there once.
      for (size_t e = 0; e < edges.size(); ++e)
        if (ends[e].first == (int)v || ends[e].second == (int)v) list.push_back(edges[e]);
      auto* vr = static_cast<gco::vertex*>(b->slots[vertices[v]].record);
      vr->solid = solid;
      vr->ncurves = (int)list.size();
      vr->edgelist = new int32_t[list.size()];
      for (size_t j = 0; j < list.size(); ++j) vr->edgelist[j] = list[j];
    }
  }
};

}  // namespace sheetfix
