#pragma once
// Solids for the solid fixer's end-to-end tests whose surfaces, not only their vertices, are
// 1e-6 off: the cylinder and the rounded block of solid_fixtures.h with their curved faces
// NURBS psurfaces. Test targets only.

#include "gco/block.h"

namespace fixe2e {

// The psurface cylinder (radius 1.25, height 2.5 about (0.4, -0.3, 0.2) + t (0, 0, 1)) with
// its psurface 1e-6 wider, the bottom plane 0.9e-6 and the top plane 0.7e-6 moved outwards
// along their normals and every vertex 1e-6 off in a direction of its own. A closed edge
// is one edge of its vertex (edge lists are made distinct). Returns the solid's id, -1 when
// the fixture could not be built.
int build_psurface_cylinder(gco_block* b);

// What the psurface cylinder settled on: the radius about the axis of every sampled point
// of its psurface (smallest and largest) and the heights of its two planes.
struct settled_cylinder {
  double rmin = 0.0, rmax = 0.0, zbottom = 0.0, ztop = 0.0;
};
// [out] *out. Returns 0; -1 when the solid has not one psurface and two planes.
int measure_psurface_cylinder(gco_block* b, int solid, settled_cylinder* out);
// pi r^2 h of the settled radius (the mean of rmin and rmax) and height.
double settled_volume(const settled_cylinder& c);

// The block with a rounded edge (3 x 2 x 1.5, fillet radius 0.5 about x = 2.5, y = 1.5)
// perturbed as the cylinder is: its fillet 1e-6 wider about that axis, its planes 0.9e-6 and
// 0.7e-6 outwards by turns, its vertices 1e-6 off. The solid's id or -1.
int build_rounded_block(gco_block* b);
// Sizes between its opposite planes and the fillet's radius range over samples (of its
// surface's parameter box, whatever its type now).
struct settled_block {
  double size[3] = {0, 0, 0}, rmin = 0.0, rmax = 0.0;
};
// [out] *out. Returns 0; -1 when a plane left its axis direction or faces are missing.
int measure_rounded_block(gco_block* b, int solid, settled_block* out);
// The block's volume less the rounded corner's, of the settled sizes and mean radius.
double settled_volume(const settled_block& s);

// The pipe run of solid_fixtures.h on surfaces of revolution (as the pipe converter makes
// them), its section radii 1e-6, 0.8e-6 and -0.6e-6 off (bend, first run, second run), its
// end discs 0.9e-6 and 0.7e-6 outwards and its vertices 1e-6 off. The solid's id or -1.
int build_pipe_run(gco_block* b);
// The section radii (distances of the round faces' sampled points from their centre lines)
// and where the two ends lie (x of the first, y of the second).
struct settled_pipe {
  double rmin = 0.0, rmax = 0.0, xstart = 0.0, yend = 0.0;
};
// [out] *out. Returns 0; -1 when a face cannot be sampled or an end plane turned.
int measure_pipe_run(gco_block* b, int solid, settled_pipe* out);
// The closed form of the run between its settled ends on the mean settled radius.
double settled_volume(const settled_pipe& s);

}  // namespace fixe2e
