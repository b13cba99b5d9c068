#pragma once
// Small B-rep bodies for the topology and thin-face checks: a closed tetrahedron whose ids
// the tests know (to break one link at a time), planar sheets of straight and circular
// edges with closed-form widths, a ring with a vertex loop, and a two-edge sliver beside a
// triangle. Slots come from facefix::add_entity (header mode 600, slot id 100 + gco id);
// surfaces go first, so no vertex has gco id 0. Test targets only.

#include <utility>
#include <vector>

#include "gco/block.h"

namespace checkfix {

template <class T>
T* rec(gco_block* b, int id) {
  return static_cast<T*>(b->slots[id].record);
}

// Tetrahedron on (0,0,0), (1,0,0), (0,1,0), (0,0,1), faces outward, every edge used once
// each way. Edges in the order 01, 02, 03, 12, 13, 23 (from the lower vertex); faces: z = 0,
// y = 0, x = 0, the slanted one.
struct tet_ids {
  int solid = -1;
  int faces[4] = {};
  int edges[6] = {};
  int verts[4] = {};
};
tet_ids add_tetrahedron(gco_block* b, int solid_type);

// Replaces the face's loops: per loop the (use value, direction) pairs; no uv curves.
void set_face_uses(gco_block* b, int face,
                   const std::vector<std::vector<std::pair<int, int>>>& loops);

// What a sheet builder made: an open solid of one face (or more), edges in loop order.
struct sheet_ids {
  int solid = -1;
  int face = -1;
  std::vector<int> edges;
  std::vector<int> verts;
};

// A planar polygon in z = 0 through the points (x, y pairs, counter-clockwise), straight
// two-point string edges used forwards.
sheet_ids add_polygon_sheet(gco_block* b, const std::vector<std::pair<double, double>>& xy);

// The band between the arcs of radius r and r + w about the origin in z = 0 over angles
// 0..span: outer arc (forwards), radial segment, inner arc (backwards), radial segment.
sheet_ids add_arc_band_sheet(gco_block* b, double r, double w, double span);

// A disc of radius r about the origin (one closed circle edge), with, when `with_vertex`,
// a second loop holding the lone vertex at (px, py, 0).
sheet_ids add_ring_sheet(gco_block* b, double r, bool with_vertex, double px, double py);

// Open solid of two faces: the sliver G between the segment A(0,0)-B(L,0) (edge E1, used
// forwards) and a string B-(L/2, bow)-A (edge E2, forwards), and the triangle H on A, B,
// C(L/2, -L/2) that shares E1 (B-A on E1 backwards, A-C, C-B). With `alone`, only G is
// built.
struct sliver_ids {
  int solid = -1;
  int g = -1, h = -1;
  int e1 = -1, e2 = -1, ac = -1, cb = -1;
  int a = -1, bv = -1, c = -1;
  int g_surface = -1, e1_curve = -1;
};
sliver_ids add_two_edge_sliver(gco_block* b, double length, double bow, bool alone);

}  // namespace checkfix
