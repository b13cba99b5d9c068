#pragma once
// B-rep fixtures of the simplification tests: open solids (type 27) whose faces lie on
// psurfaces that are exactly a cylinder or an extrusion, and a face bounded by straight
// and circular pcurve edges. Headers and ids as in face_fixtures.h; no uv curves are made.
// Test targets only.

#include <vector>

#include "gco/block.h"

namespace simpfix {

struct made {
  int solid = -1;
  int surface = -1;
  std::vector<int> faces, edges, curves;
};

// Half a cylinder of radius R about the z axis through c, z from c to c + H: an exact
// rational psurface (two quadratic quarter-circle spans in u, degree 1 in v) carrying two
// faces (u 0..1 and u 1..2) that share it and their middle line edge. Edges: arcs (conics)
// along the bottom and top, lines (strings) up the sides.
made add_psurface_half_cylinder(gco_block* block, double R, double H, const double c[3]);

// A quarter circle of radius R in the plane z = 0 (centre the origin) swept along the
// oblique vector s: a psurface exact in the rows (rows_sweep) or in the columns, one face
// bounded by the two arcs (conics) and the two straight rulings (strings).
made add_oblique_extrusion(gco_block* block, double R, const double s[3], bool rows_sweep);

// The segment from a to b swept along s: a flat bilinear psurface (rows the sweep) with
// one face bounded by four strings.
made add_flat_extrusion(gco_block* block, const double a[3], const double b[3], const double s[3]);

// A plane face (z = 0) bounded by a quarter arc of radius R and two radii, all three edge
// curves pcurves: the radii degree-3 with collinear control points, the arc the exact
// rational quadratic.
made add_pcurve_sector(gco_block* block, double R);

}  // namespace simpfix
