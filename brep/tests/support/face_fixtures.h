#pragma once
// B-rep faces on every surface type for the face boundary tests: each fixture appends its
// surface, 3D edge curves (conics, strings, pcurves), vertices, edges, face(s) with loops
// and edge-use directions, and the solid, but no uv curves (building them is the work
// under test). Slots get headers of mode 600 (layer 1, 'm', 'y', 'y'; members 'g', the
// solid 'n') and slot id 100 + gco id. Test targets only.

#include <string>
#include <vector>

#include "gco/block.h"

namespace facefix {

// Owns its block and frees it.
struct fixture_block {
  gco_block b;
  fixture_block() = default;
  fixture_block(const fixture_block&) = delete;
  fixture_block& operator=(const fixture_block&) = delete;
  ~fixture_block() { free_gco_block(&b); }
};

// What a fixture made: its faces (gco ids) and its solid.
struct fixture {
  std::vector<int> faces;
  int solid = -1;
};

// Appends a slot with its header and record; returns its gco id.
int add_entity(gco_block* block, int type, char subordinate, void* record);

// A closed box [0,2]x[0,3]x[0,1.5]: six plane faces, twelve string edges (one of three
// points), eight vertices.
fixture add_box(gco_block* block);
// A tilted plane face bounded by a full ellipse, with a circular hole (used backwards).
fixture add_plane_ellipse_hole(gco_block* block);
// A cylinder face over its whole turn, u 0..3: a seam line used both ways and the two end
// circles.
fixture add_cylinder_seam(gco_block* block);
// A cylinder band from the circle at u = 0 to an oblique plane section (an ellipse, not an
// iso-curve), with a seam line.
fixture add_cylinder_ellipse_band(gco_block* block);
// A sphere cap bounded by a tilted small circle (one closed arc, clear of poles and seam).
fixture add_sphere_cap(gco_block* block);
// A sphere lune between the meridians v = 0 and v = pi/2, from pole to pole: two meridian
// arcs and a null edge at each pole.
fixture add_sphere_lune(gco_block* block);
// A cone face from the circle at u = 1 down to its apex: one circle edge and a vertex loop
// at the apex.
fixture add_cone_apex(gco_block* block);
// A torus patch u 0.3..2.0 by v 0.5..2.2 bounded by four arcs.
fixture add_torus_patch(gco_block* block);
// A NURBS patch (degree 2 by 1) with a C0 knot line at u = 0.5 (a ridge), bounded by its
// two boundary rows (pcurves) and two straight columns (strings).
fixture add_nurbs_c0(gco_block* block);
// A triangle on the same patch: its boundary row, its u = 0 column and a diagonal from
// (1, 0) to (0, 1) (the surface image of that uv line, cubic on each side of the knot line)
// that crosses the knot line.
fixture add_nurbs_c0_diagonal(gco_block* block);
// A surface of revolution of a quadratic pcurve about z, angles 0.2..2.5: the generator at
// both angles (pcurves) and the circles of its end points.
fixture add_srevolution(gco_block* block);
// A tabulated cylinder of a cubic pcurve swept along (0.3, 0.2, 2): the curve at both ends
// (pcurves) and two rulings (strings).
fixture add_tcylinder(gco_block* block);
// A ruled surface between a quarter circle and a quadratic pcurve: the two curves and the
// two rulings.
fixture add_rsurface(gco_block* block);

// Sheets of closed surfaces built by create_sheet_from_closed_surface, their uv curves
// taken away again.
enum class closed_kind { cylinder, cone, sphere, torus, nurbs_tube };
// The surface alone (standalone 'n'): cylinder, cone (closed in v), sphere (v, two poles),
// torus (both), a NURBS tube (u). Returns its gco id.
int add_closed_surface(gco_block* block, closed_kind kind);
fixture add_closed_sheet(gco_block* block, closed_kind kind);

// Every fixture above, by name.
struct named_builder {
  const char* name;
  fixture (*build)(gco_block*);
};
const std::vector<named_builder>& all_fixtures();

}  // namespace facefix
