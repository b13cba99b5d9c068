#pragma once
// Deviation of a face's triangles from its surface, and the grid lines that bring them
// within the facet tolerance. The grid facetting spaces its lines by a curvature estimate
// that, on twisted or strongly curved B-spline faces, leaves triangles far off the surface;
// the face is then facetted again on a grid with lines added through the cells of the
// triangles found off it, so faces that pass keep their meshes and borders stay on the
// edges' points.

#include <vector>

#include "brep/facet/facet_data.h"
#include "brep/facet/facet_work.h"
#include "gco/block.h"

// The uv of every triangle centroid and side middle of d whose surface point lies farther
// than tol from the triangle's own point there (the corners' surface points averaged).
// When none does, the sides whose middle lies past 3/4 tol are sampled at their quarters
// too, and the side's point where the quartic through its gaps across the surface is
// widest, when that is past tol off the middle, is measured the same way (a side over
// surface whose curvature changes along it sags farthest off its middle).
// Corners on a collapsed side of the surface stand for the whole side: their coordinate
// along it is taken from the other corners. Planes give none. Returns the number of points
// off the surface, or -1 when an evaluation failed. [out] *off: five doubles a point: u, v,
// the uv step of its side (0, 0 for a centroid) and its distance over tol.
int find_off_surface_points(const face_facet_data& d, gco_block* block, int surface_id,
                            double tol, std::vector<double>* off);

// Sides of d along those of the face's edges that run on a parameter line. The boundary
// keeps only such an edge's ends, so the mesh's points along it are where grid lines cross
// it; a grid spaced for the surface inside the face can leave those sides farther than the
// tolerance from a more curved edge while they stay on the surface (an edge bending in the
// surface's tangent plane). Each side whose edge, sampled at the side's quarters and middle,
// lies farther than tol from it appends one point to *off, as find_off_surface_points gives
// them. Returns the number appended, or -1 when an evaluation failed.
int find_iso_edge_sags(const face_facet_data& d, const ogl_face_data& face, int face_index,
                       const std::vector<ogl_edge_data>& edges, gco_block* block, double tol,
                       std::vector<double>* off);

// The square a sum of squares dx^2 + dy^2 + dz^2 may reach for std::hypot(dx, dy, dz) to be
// surely at most tol (a margin far beyond both's roundings), or 0 (no such test) for a tol
// outside 1e-100..1e100, where squares lose digits.
inline double surely_within_square(double tol) {
  return tol > 1e-100 && tol < 1e100 ? tol * tol * (1.0 - 1e-12) : 0.0;
}
// True only where std::hypot(dx, dy, dz) <= tol, near2 being surely_within_square(tol).
inline bool surely_within(double dx, double dy, double dz, double near2) {
  return near2 > 0.0 && dx * dx + dy * dy + dz * dz <= near2;
}
// Cuts grid intervals of face that hold points of off (as find_off_surface_points gives
// them): in a cell where a side along u fails, its u interval; along v, its v interval;
// where only diagonals or centroids fail, both; each into ceil(sqrt(worst ratio)) equal
// parts, 2 to 8, plus more_parts (a second try puts the lines elsewhere). Returns the number
// of values added (0: nothing to split).
int split_grid_at_points(ogl_face_data* face, const std::vector<double>& off, int more_parts = 0);
