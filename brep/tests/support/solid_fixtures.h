#pragma once
// Closed B-rep solids (type 26) for the check, repair and converter tests: a cube, a
// cylinder (one seam edge used twice), a sphere (a seam meridian and two pole uses), a cone
// up to its apex (a seam and a pole use at the apex), a torus (two seams, one vertex) and a
// block bored through by a cylindrical hole (the hole's circles a second loop of the top and
// bottom faces). Every face's loops run counter-clockwise in its surface's (u, v), and dirn is
// 1 where the surface normal points out of the solid, -1 where it points in, so that every
// edge's two uses have direction x dirn of opposite signs.
//
// The curved faces lie on an analytic surface, on the surface of revolution that describes it
// (analytic_srev.h) or on that one's NURBS psurface (surface_to_psurface.h). Every use has its
// uv curve: exact lines on the cube, generate_face_edge_data elsewhere. Slots come from
// facefix::add_entity (header mode 600, slot id 100 + gco id; members 'g', the solid 'n').
// Test targets only.

#include <vector>

#include "gco/block.h"

namespace solidfix {

enum class surface_form { analytic, srevolution, psurface };

// What a builder made; solid -1 when a step failed (the block then holds what was made).
struct solid_fixture {
  int solid = -1;
  std::vector<int> faces;
};

// Fitting tolerance of the uv curves made by generate_face_edge_data.
constexpr double kUvTol = 1e-5;

// The cube [0, a]^3 (corner v at a * (v & 1, v >> 1 & 1, v >> 2 & 1)): six planes, twelve
// two-point strings, exact uv lines.
solid_fixture add_cube(gco_block* block, double a);
// Cylinder radius 1.25, height 2.5 about (0.4, -0.3, 0.2) + t (0, 0, 1), closed by two discs.
solid_fixture add_cylinder_solid(gco_block* block, surface_form form);
// Sphere radius 1.7 about (0.5, 0.25, -0.5), the seam the meridian at v = 0.
solid_fixture add_sphere_solid(gco_block* block, surface_form form);
// Cone narrowing from radius 1.5 (angle -0.5) at (0.2, 0.1, 0.3) along (0, 0, 1) to its apex,
// closed by the base disc.
solid_fixture add_cone_solid(gco_block* block, surface_form form);
// Torus major radius 3, minor radius 0.8 about (0.1, 0.2, 0.3), axis (0, 0, 1).
solid_fixture add_torus_solid(gco_block* block, surface_form form);
// Block [0, 4] x [0, 4] x [0, 2] with a through hole of radius 1 about x = 2, y = 2.
solid_fixture add_bored_block(gco_block* block, surface_form form);
// Block [0, 3] x [0, 2] x [0, 1.5] whose edge at x = 3, y = 2 is rounded by a quarter
// cylinder of radius 0.5 about x = 2.5, y = 1.5 (reference axis +x, axis +z).
solid_fixture add_rounded_block(gco_block* block, surface_form form);
// A pipe run of section radius 0.5: a straight run from x = -1.5 to 0 along y = -3, a
// quarter bend of radius 3 about the z axis, a straight run from y = 0 to 1.5 along x = 3;
// the runs' and the bend's surfaces meet tangentially, the two ends are discs.
solid_fixture add_pipe_run(gco_block* block, surface_form form);

// Closed forms of the fixtures above.
double cube_volume(double a);
double cylinder_solid_volume();
double sphere_solid_volume();
double cone_solid_volume();
double torus_solid_volume();
double bored_block_volume();
double rounded_block_volume();
double pipe_run_volume();

// Every fixture and form, by name, with its volume and genus.
struct named_solid {
  const char* name;
  solid_fixture (*build)(gco_block* block, surface_form form);
  surface_form form;
  double volume;
  int genus;
};
const std::vector<named_solid>& all_solid_fixtures();

// Sized forms for the translator round trips: the block [0, x] x [0, y] x [0, z] (the cube's
// faces and edges); the cylinder of radius r from the origin up to height h along +z (its
// seam at +x, closed by two discs); and a one-face sheet, the square [0, a]^2 at z = 0
// bounded by four strings, as an open solid (type 27).
solid_fixture add_block_solid(gco_block* block, double x, double y, double z);
solid_fixture add_upright_cylinder(gco_block* block, double r, double h, surface_form form);
solid_fixture add_square_sheet(gco_block* block, double a);

}  // namespace solidfix
