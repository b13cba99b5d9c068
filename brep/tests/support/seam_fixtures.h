#pragma once
// Small B-rep faces with hand-made uv curves for the seam and iso-line split tests: two
// cylinder faces sharing an arc that crosses the seam, a whole torus face of two seam
// edges each used twice, a cone face with a vertex loop at its apex, and two plane faces
// sharing a zigzag edge. Links (edges' faces, vertices' edge lists, solids) are filled in so
// that the topology check passes as built. Slots get headers of mode 600 (layer 1, 'm',
// 'y', 'y'; members 'g', the solid 'n') and slot id 300 + gco id. Test targets only.

#include <string>
#include <utility>
#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

namespace seamfix {

// Owns its block and frees it.
struct fixture_block {
  gco_block b;
  fixture_block() = default;
  fixture_block(const fixture_block&) = delete;
  fixture_block& operator=(const fixture_block&) = delete;
  ~fixture_block() { free_gco_block(&b); }
};

// Degree-1 pcurve through the points (pairs u, v when dim 2, else triples), kind 'n',
// knots 0, 1, 2, ...
gco::pcurve* polyline_pcurve(const std::vector<double>& pts, int dim);

// Cylinder radius 2 about z through the origin: u the height, v the angle (closed, seam at
// v = 0). Face A over u 0..1, face B over u -1..0, both over the angles v0..v1 (v0 may be
// negative: the faces then cross the seam); they share the arc L at u = 0 (A uses it
// forward at position 0, B backwards at position 0).
struct cylinder_pair {
  int cylinder, solid, A, B, L, L_curve;
  int a0, a1;  // L's vertices (angles v0, v1)
  double v0, v1;
};
cylinder_pair add_cylinder_pair(gco_block* block, double v0, double v1);

// Ring torus R 3, r 1 about z (u the tube angle, v the angle about the axis; both closed).
// One face over the whole torus: Eu (v = 0, u 0..2 pi) and Ev (u = 0, v 0..2 pi), each
// used twice, one vertex at (4, 0, 0). Uses: Eu +1, Ev +1, Eu -1, Ev -1.
struct torus_sheet {
  int torus, solid, face, Eu, Ev, vertex;
};
torus_sheet add_torus_sheet(gco_block* block);

// Cone of radius 2 at u = 0, half angle 0.4, about z: a face from the circle at u = 0 (v 0..2
// pi) to the apex, whose vertex loop runs along u = apex. Uses: circle +1, apex loop.
struct cone_apex {
  int cone, solid, face, circle, apex;
  double u_apex;
};
cone_apex add_cone_apex(gco_block* block);

// A sector of the same cone between the generators at v = 1 and v = 2, from the circle to
// the apex: G (apex to the circle, a string) is used forward with a uv curve that first runs
// along the apex line from v = 0.5 to 1 (collapsed on the surface), then down the
// generator; the arc, the generator G2 back to the apex, and a pole use along the apex
// line close the loop. Uses: G, arc, G2, pole use.
struct cone_sector {
  int cone, solid, face, G, apex;
  double u_apex;
};
cone_sector add_cone_sector(gco_block* block);

// Plane z = 0 (u = x, v = y). A zigzag edge Z (a degree-1 pcurve) from (1, 0) through
// (3, 1), (1, 2) to (3, 3) crosses u = 2 at v = 0.5, 1.5, 2.5 (uv parameters 0.5, 1.5, 2.5).
// Face A lies right of it (Z forward at position 0), face B left of it (Z backwards at
// position 0); the other sides are strings.
struct plane_zigzag {
  int plane, solid, A, B, Z, Z_curve;
};
plane_zigzag add_plane_zigzag(gco_block* block);
// The same two faces about any shared polyline (u, v pairs, inside -1 < u < 6, from a
// lower to a higher v).
plane_zigzag add_plane_pair(gco_block* block, const std::vector<double>& uv);

// Largest distance between a uv curve end, evaluated on the face's surface, and the vertex
// at that end of its use (edge uses by direction; lone-vertex uses their vertex); -1 when
// an evaluation fails or a use has no uv curve.
double max_uv_end_gap(gco_block* block, int face_id);

// A text of the block's B-rep records (faces with their uses and uv control points, edges,
// vertices, curves), for comparing the block before and after a failed operation.
std::string brep_state(gco_block* block);

}  // namespace seamfix
