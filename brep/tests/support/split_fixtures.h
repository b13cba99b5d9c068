#pragma once
// Small B-rep solids for the edge split and edge merge tests: spheres whose edges run over
// or end at a pole, a hemisphere bounded by its equator, and plane sliver faces between
// neighbours, each with consistent links (edges' faces, vertices' edge lists and solids) so
// that the topology check passes on them as built. Slots get headers of mode 600 (layer 1,
// 'm', 'y', 'y'; members 'g', the solid 'n') and slot id 200 + gco id. Test targets only.

#include <utility>
#include <vector>

#include "gco/block.h"
#include "gco/records/pcurve.h"

namespace splitfix {

// Owns its block and frees it.
struct fixture_block {
  gco_block b;
  fixture_block() = default;
  fixture_block(const fixture_block&) = delete;
  fixture_block& operator=(const fixture_block&) = delete;
  ~fixture_block() { free_gco_block(&b); }
};

// Fills the links of a solid built by hand: each edge's faces (the first two faces that use
// it), each face's and vertex's solid, each vertex's edge list from the edges ending there.
void link_solid_members(gco_block* b, int solid, const std::vector<int>& faces,
                        const std::vector<int>& edges, const std::vector<int>& vertices);

// Builds an open solid whose faces carry their uv curves: slot id id_base + gco id, headers
// as above; with keep_slot_zero the first slot of an empty block stays empty (gco id 0 is
// "no geometry" in a face's uses).
struct uv_solid_builder {
  uv_solid_builder(gco_block* block, int id_base, bool keep_slot_zero);
  int add(int type, void* record);
  int vertex(const double* p);
  int edge(int curve_type, void* curve, int v0, int v1);
  // A use as stored (edge id, -vertex, 0), its direction and its uv curve (owned by the face).
  struct use {
    int value, dir;
    gco::pcurve* uv;
  };
  int face(int surface, const std::vector<std::vector<use>>& loops);
  // The open solid over every face made, links filled in. Returns its id.
  int build();

  gco_block* b;
  int id_base;
  std::vector<int> vertices, edges, faces;
};

// Collects vertices, edges and faces, then makes the faces and the solid and fills in the
// links that name them.
struct topo_builder {
  explicit topo_builder(gco_block* block) : b(block) {}
  int add(int type, void* record);
  int vertex(const double* p);
  // An edge on the curve record (type 2, 3 or 6) from v0 to v1.
  int edge(int curve_type, void* curve, int v0, int v1);
  // A face: loops of (use, direction); a use value as stored (edge id, -vertex, 0).
  int face(int surface, const std::vector<std::vector<std::pair<int, int>>>& loops);
  // The solid of type 26 or 27 over every face made; links filled in. Returns its id.
  int build(int solid_type);

  gco_block* b;
  std::vector<int> vertices, edges, faces;
};

// Sphere of radius R about C (axis z, reference x): latitude u in [-pi/2, pi/2] (poles at
// both ends), longitude v in [0, 2 pi].
constexpr double kSphereR = 2.0;
extern const double kSphereC[3];

// The great circle of the sphere in its xz plane as three arcs of angle (0 at +x, pi/2 the
// north pole): N from a0 to a1, S1 from a1 to 3 pi / 2 (the south pole), S2 from there to a0
// + 2 pi. Two faces, one each side of the circle (the circle's uses +1 in face 0, -1 in
// face 1), in a closed solid.
struct meridian_pair {
  int sphere, solid;
  int faces[2];
  int N, S1, S2;       // edges
  int vN0, vN1, vS;   // vertices: N's start, N's end, the south pole
};
meridian_pair add_meridian_pair(gco_block* block, double a0, double a1);

// Degree-1 uv polyline (u, v pairs), kind 'n', knots 0, 1, 2, ...
void* uv_polyline(const std::vector<double>& uv);

// The northern hemisphere of the sphere, bounded by the equator (one closed arc from +x,
// longitude increasing) used against its direction, in an open solid.
struct hemisphere {
  int sphere, solid, face, equator, vertex;
};
hemisphere add_hemisphere(gco_block* block);

// A NURBS cone closed in u (a rational quadratic circle of radius 1 at z = 0 for v = 1) whose
// v = 0 row is collapsed onto its apex (0, 0, 2); its one face is bounded by the base circle
// (one closed arc, angle increasing) used against its direction, in an open solid.
struct nurbs_cone {
  int surface, solid, face, circle, vertex;
};
nurbs_cone add_nurbs_cone(gco_block* block);

// Plane faces in z = 0 (one plane record for all of them) with straight string edges, in an
// open solid. Points are (x, y); loops are (edge index, direction) over the edges given as
// (start point, end point) indices.
struct plane_sheet {
  int plane, solid;
  std::vector<int> vertices, edges, faces;
};
plane_sheet add_plane_sheet(gco_block* block, const std::vector<std::pair<double, double>>& points,
                            const std::vector<std::pair<int, int>>& edges,
                            const std::vector<std::vector<std::vector<std::pair<int, int>>>>& faces);

// A sliver between two faces along x 0..10: face 0 below y = 0, face 1 the sliver (edges
// a: (0,0)-(10,0), s: (10,0)-(10,h), b: (0,0)-(10,h)), face 2 above, h = 0.3 tol. The edge
// indices of a, b, s are 0, 1, 2 and the vertex indices of (0,0), (10,0), (10,h) 0, 1, 2.
plane_sheet add_sliver_triangle(gco_block* block, double tol);

// A quadrilateral sliver: a (0,0)-(10,0), c (10,0)-(10,h), d (10,h)-(10-gap,h),
// b (0,0)-(10-gap,h), h = 0.3 tol, between face 0 below and face 2 above (face 1 the
// sliver; d is shared with the face above, c is a free edge). Edges a, b, c, d are 0..3;
// vertices (0,0), (10,0), (10,h), (10-gap,h) are 0..3.
plane_sheet add_quad_sliver(gco_block* block, double tol, double gap);

// One face on a 4 x 4 square (edges 0..3 from (0,0) round counter-clockwise) with a seam
// edge s (edge 4) used twice in its loop: `spike` s (0,0)-(1,1) going out and back; `bridge`
// s (0,0)-(1,1) joining the square to a clockwise inner square (edges 5..8) at (1,1);
// `pole_part` s going out, a use without geometry at its tip, then back.
enum class seam_kind { spike, bridge, pole_part };
plane_sheet add_seam_face(gco_block* block, seam_kind kind);

}  // namespace splitfix
