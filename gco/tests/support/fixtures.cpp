/*
 * Builds test blocks by appending slots through one helper and linking their records by slot
 * index. The cube builder reserves an index for every part before it makes the records that refer
 * to each other, then appends the parts in the reserved order so that the real indices agree. Its
 * edge and face tables drive both the geometry and the links, and corner coordinates come from the
 * bits of the vertex number. The detail builder needs no reservation: it appends the members, then
 * the detail, then the dittos, so an id exists before it is used.
 */
#include "support/fixtures.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "gco/entity_header.h"
#include "gco/records/bsolid.h"
#include "gco/records/detail.h"
#include "gco/records/ditto.h"
#include "gco/records/edge.h"
#include "gco/records/face.h"
#include "gco/records/pcurve.h"
#include "gco/records/plane.h"
#include "gco/records/point.h"
#include "gco/records/string.h"
#include "gco/records/vertex.h"
#include "gco/typed_attributes.h"

namespace fixtures {

const int kCubeEdges[12][2] = {{0, 1}, {2, 3}, {4, 5}, {6, 7}, {0, 2}, {1, 3},
                               {4, 6}, {5, 7}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
// The order within a row matters: the side from the first to the second corner, crossed with the
// side from the first to the fourth, gives the outward normal. For face 0 that is (0,0,1) x
// (0,1,0) = (-1,0,0). Each row must also step along cube edges only.
const int kCubeFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                              {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
const double kCubeNormals[6][3] = {{-1, 0, 0}, {1, 0, 0},  {0, -1, 0},
                                   {0, 1, 0},  {0, 0, -1}, {0, 0, 1}};

namespace {
// Bit 0 of the vertex number is x, bit 1 is y and bit 2 is z, so vertex 6 (binary 110) lies at (0,
// 1, 1).
void corner(int v, double* p) {
  p[0] = v & 1;
  p[1] = (v >> 1) & 1;
  p[2] = (v >> 2) & 1;
}

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Looks for the edge in both directions and reports through forward whether a to b matches the
// stored one. From 6 to 2 it returns edge 10, stored as {2, 6}, with forward false. If no edge
// joins the two, it returns -1 and leaves forward untouched.
int edge_between(int a, int b, bool* forward) {
  for (int e = 0; e < 12; ++e) {
    if (kCubeEdges[e][0] == a && kCubeEdges[e][1] == b) {
      *forward = true;
      return e;
    }
    if (kCubeEdges[e][0] == b && kCubeEdges[e][1] == a) {
      *forward = false;
      return e;
    }
  }
  return -1;
}
}  // namespace

int add_entity(gco_block* block, int type, char subordinate, void* record, int slot_id) {
  // Growing comes before the reference s is taken, so s refers to the slot array as it is after
  // any growth.
  if (block->count >= block->capacity) grow_gco_block(block, 16);
  const int id = block->count++;
  gco_slot& s = block->slots[id];
  // Only -2 asks for the default of 100 + id; other values, -1 included, are stored as given.
  s.id = slot_id == -2 ? 100 + id : slot_id;
  s.second_id = -1;
  s.header = create_entity_header(600, type, 1, 'm', 'y', 'y', subordinate);
  s.record = record;
  return id;
}

cube_ids add_cube(gco_block* block) {
  cube_ids ids;
  ids.point = add_entity(block, GCO_POINT, 'n', create_point(100, 5.0, 5.0, 5.0));
  // Ids are fixed before the records are made, because the records name each other.
  int next = block->count;
  // With the point in slot 0 the planes get 1-6, curves 7-18, vertices 19-26, edges 27-38, faces
  // 39-44 and the solid 45, so count is 46. The loops below must append the same parts in this
  // order, or the links would name the wrong slots.
  for (int& id : ids.planes) id = next++;
  for (int& id : ids.curves) id = next++;
  for (int& id : ids.vertices) id = next++;
  for (int& id : ids.edges) id = next++;
  for (int& id : ids.faces) id = next++;
  ids.solid = next++;
  ids.count = next;

  // Surfaces: the face's plane through its first corner, axes along its first two sides.
  double uvec[6][3], vvec[6][3], org[6][3];
  for (int f = 0; f < 6; ++f) {
    double p0[3], p1[3], p3[3];
    // Corners 1 and 3 are the neighbours of corner 0, while corner 2 is diagonal to it, so the two
    // sides are perpendicular and of length 1.
    corner(kCubeFaces[f][0], p0);
    corner(kCubeFaces[f][1], p1);
    corner(kCubeFaces[f][3], p3);
    for (int k = 0; k < 3; ++k) {
      org[f][k] = p0[k];
      uvec[f][k] = p1[k] - p0[k];
      vvec[f][k] = p3[k] - p0[k];
    }
    const double* n = kCubeNormals[f];
    // The fourth coefficient is minus the normal times a point of the plane. Face 1 has normal
    // (1,0,0) and first corner (1,0,0), which gives -1, the plane x - 1 = 0.
    gco::plane* pl = create_plane(2500, n[0], n[1], n[2], -dot(n, p0), org[f], uvec[f], vvec[f]);
    add_entity(block, GCO_PLANE, 'g', pl);
  }
  for (int e = 0; e < 12; ++e) {
    double pts[6];
    corner(kCubeEdges[e][0], pts);
    corner(kCubeEdges[e][1], pts + 3);
    add_entity(block, GCO_STRING, 'g', create_string({{302, 2, pts}, {304, 0, nullptr}}));
  }
  for (int v = 0; v < 8; ++v) {
    // Collects the three edges that meet at the vertex; for vertex 0 they are edges 0, 4 and 8.
    std::vector<int32_t> at;
    for (int e = 0; e < 12; ++e)
      if (kCubeEdges[e][0] == v || kCubeEdges[e][1] == v) at.push_back(ids.edges[e]);
    double p[3];
    corner(v, p);
    add_entity(block, GCO_VERTEX, 'g',
               create_vertex(2300, p, ids.solid, (int)at.size(), at.data()));
  }
  for (int e = 0; e < 12; ++e) {
    int32_t faces[2];
    int nf = 0;
    for (int f = 0; f < 6; ++f)
      for (int k = 0; k < 4; ++k) {
        // The remainder closes the loop from the last corner to the first. Both directions are
        // compared because the two faces at an edge run along it in opposite ways: edge 0 is 0 to
        // 1 in face 2 and 1 to 0 in face 4. That makes nf 2, the size of the array.
        const int a = kCubeFaces[f][k], b = kCubeFaces[f][(k + 1) % 4];
        if ((a == kCubeEdges[e][0] && b == kCubeEdges[e][1]) ||
            (b == kCubeEdges[e][0] && a == kCubeEdges[e][1]))
          faces[nf++] = ids.faces[f];
      }
    const int32_t verts[2] = {ids.vertices[kCubeEdges[e][0]], ids.vertices[kCubeEdges[e][1]]};
    add_entity(block, GCO_EDGE, 'g', create_edge(2200, ids.curves[e], nf, faces, verts));
  }
  for (int f = 0; f < 6; ++f) {
    gco::face* fc = create_face(2100, ids.solid, ids.planes[f], 1, 4, 1);
    fc->nedges[0] = 4;
    for (int k = 0; k < 4; ++k) {
      const int a = kCubeFaces[f][k], b = kCubeFaces[f][(k + 1) % 4];
      bool forward = true;
      const int e = edge_between(a, b, &forward);
      if (e < 0) std::abort();  // the face table names only cube edges
      fc->edgeptr[k] = ids.edges[e];
      fc->direction[k] = forward ? 1 : -1;
      double pa[3], pb[3], da[3], db[3];
      corner(a, pa);
      corner(b, pb);
      // Corner offsets times the unit sides give parameters of 0 or 1. The line runs in loop order
      // from a to b, even where direction is -1; on face 0 the first goes from (0,0) to (1,0).
      for (int c = 0; c < 3; ++c) {
        da[c] = pa[c] - org[f][c];
        db[c] = pb[c] - org[f][c];
      }
      create_line_pcurve(dot(da, uvec[f]), dot(da, vvec[f]), 0.0, dot(db, uvec[f]),
                         dot(db, vvec[f]), 0.0, &fc->edgecurve[k]);
    }
    add_entity(block, GCO_FACE, 'g', fc);
  }
  std::vector<int32_t> faces(ids.faces.begin(), ids.faces.end());
  const int32_t nfaces[1] = {6};
  add_entity(block, GCO_BSOLID, 'n', create_bsolid(2400, 0, 1, nfaces, faces.data()));
  return ids;
}

detail_ids add_detail_with_dittos(gco_block* block) {
  detail_ids ids;
  ids.point = add_entity(block, GCO_POINT, 'g', create_point(100, 1.0, 2.0, 3.0));
  const double line[6] = {0, 0, 0, 4, 0, 0};
  ids.line = add_entity(block, GCO_STRING, 'g', create_string({{302, 2, line}, {304, 0, nullptr}}));
  const int32_t members[2] = {ids.point, ids.line};
  ids.detail = add_entity(block, GCO_DETAIL, 'n', create_detail(2700, 2, members));
  add_tag_attr(block, ids.detail, "BOLT");
  const double t1[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 10, 0, 0};
  const double t2[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 10, 0};
  ids.ditto1 = add_entity(block, GCO_DITTO, 'n', create_ditto(2710, ids.detail, 1.0, t1));
  ids.ditto2 = add_entity(block, GCO_DITTO, 'g', create_ditto(2710, ids.detail, 2.0, t2));
  ids.count = block->count;
  return ids;
}

}  // namespace fixtures
