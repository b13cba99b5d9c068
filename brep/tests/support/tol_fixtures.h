#pragma once
// Small B-rep solids for the tolerance, face width and edge refit tests. Each appends its
// surfaces, curves, vertices, edges, faces and an open solid (type 27) to the block; an
// edge's first face is the first face that uses it. No uv curves are made. Test targets only.

#include <vector>

#include "gco/block.h"

namespace tolfix {

// What a fixture made (gco ids).
struct made {
  int solid = -1;
  std::vector<int> faces, edges, vertices, curves, surfaces;
};

// A cylinder (type 31, radius R about z) face and the plane z = 0 face sharing one closed
// edge: the circle of radius R + d_edge at z = 0, its one vertex at (R + d_edge + d_vertex,
// 0, 0). surfaces: cylinder, plane.
made add_offset_circle(gco_block* block, double R, double d_edge, double d_vertex);

// One plane face (z = 0) bounded by a single loop of straight string edges between the
// points (x, y) named by loop (a closed walk: the last index joins back to the first; an
// index may appear twice). One vertex per point, one edge per step, in loop order.
made add_planar_loop(gco_block* block, const std::vector<double>& xy,
                     const std::vector<int>& loop);

// Plane sections of a surface of revolution with a straight generator (axis z): the
// surface face first, then the plane face, sharing one edge whose conic is near the
// section, with its vertices. surfaces: srevolution, plane.
enum class section {
  cylinder_45,     // radius R, plane through the origin at 45 degrees to the axis: a closed
                   // ellipse edge (R + 0.01, R sqrt 2 + 0.02) with one vertex
  cylinder_square, // radius R, plane z = 0.5: a closed circle edge of radius R + 0.01
  cone_parallel,   // cone of half angle 30 degrees (apex at the origin), plane x = R
                   // parallel to its axis: a hyperbola edge between two vertices
};
made add_srev_section(gco_block* block, section kind, double R);

// The same cylinder-at-45-degrees section on a tabulated cylinder (a circle of radius R
// swept along z) instead of a surface of revolution.
made add_tcyl_section_45(gco_block* block, double R);
// The tabulated cylinder cut square to its axis by z = 0.5, the edge a NURBS pcurve of the
// circle of radius R + 0.01 there, with one vertex.
made add_tcyl_square_pcurve(gco_block* block, double R);

}  // namespace tolfix
