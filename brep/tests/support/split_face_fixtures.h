#pragma once
// Faces on closed surfaces as the split face assembly receives them (every uv curve already
// cut at the seam and middle lines, so each lies in one half or quadrant): a cylinder band
// and a whole torus face. Links (edges' faces, vertices' edge lists, solids) are filled in so
// that the topology check passes as built. Slots get headers of mode 600 (layer 1, 'm',
// 'y', 'y'; members 'g', the solid 'n') and slot id 400 + gco id; gco id 0 is left empty.
// Test targets only.

#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

namespace splitface {

constexpr double kPi = 3.14159265358979323846;

// Owns its block and frees it.
struct fixture_block {
  gco_block b;
  fixture_block() = default;
  fixture_block(const fixture_block&) = delete;
  fixture_block& operator=(const fixture_block&) = delete;
  ~fixture_block() { free_gco_block(&b); }
};

// Degree-1 kind 'n' uv pcurve through the (u, v) pairs, knots 0, 1, 2, ...
gco::pcurve* uv_polyline(const std::vector<double>& uv);

// Cylinder radius 2 about z through the origin: u the height, v the angle (closed in v:
// parameter box u 0..h, v 0..2 pi, closure 2). The band face between the circles u = 0 and
// u = h, each circle cut at v = pi into two arcs (vertices at v = 0 and v = pi on each).
// Uses, counter-clockwise in (u, v): bottom[1] (0, 2pi -> pi), bottom[0] (0, pi -> 0) in
// loop 0, top[0] (h, 0 -> pi), top[1] (h, pi -> 2pi) in loop 1; so uses 1 and 2 lie in half
// 1 (quadrant 1), uses 0 and 3 in half 2 (quadrant 3). bottom[k], top[k]: arcs over v in
// [k pi, (k + 1) pi], edges used forward by top and backwards by bottom.
struct cylinder_band {
  int cylinder, solid, face;
  int bottom[2], top[2];
  int vb[2], vt[2];  // vertices at v = 0 and v = pi on the bottom and the top circle
  double h;
  double param_box[4];
};
cylinder_band add_cylinder_band(gco_block* block, double h = 1.5);

// Ring torus R 3, r 1 about z (u the tube angle, v the angle about the axis; both closed,
// parameter box 0..2pi by 0..2pi, closure 3). One face over the whole torus bounded by its
// two seams, each cut at the middle: eu[0] (v = 0, u 0..pi), eu[1] (v = 0, u pi..2pi), ev[0]
// (u = 0, v 0..pi), ev[1] (u = 0, v pi..2pi), each used twice. Vertices: corner0 (u = v =
// 0), corner1 (u = pi, v = 0), corner2 (u = 0, v = pi). Uses (in order): eu[0]+ (q1),
// eu[1]+ (q2), ev[0]+ at u = 2pi (q2), ev[1]+ at u = 2pi (q4), eu[1]- at v = 2pi (q4),
// eu[0]- at v = 2pi (q3), ev[1]- at u = 0 (q3), ev[0]- at u = 0 (q1).
struct torus_face {
  int torus, solid, face;
  int eu[2], ev[2];
  int corner0, corner1, corner2;
  double param_box[4];
};
torus_face add_torus_face(gco_block* block);

}  // namespace splitface
