#pragma once
// Polygon facets to triangles. A planar polygon, possibly with holes, is mapped into a 2D
// frame in its plane, its holes are joined to the outer loop by bridges walked once each
// way, and the single loop that remains is cut by ear clipping, always the shortest valid
// cut. Triangles use only the polygon's own point ids.
//
// 2D points are (x, y) pairs, one per vertex. The outer loop runs counter-clockwise about
// the facet normal (which the 2D frame keeps), holes clockwise. Messages go to the run log:
// "Error in triangulation - cannot find valid cut" when ear clipping is stuck, and with
// DEBUG_FIX_SOLID set in the environment the polygon's edges before it.

#include <array>
#include <vector>

#include "gco/records/fsol.h"

using polygon_triangle = std::array<int, 3>;

// The loops of facet k of f as point-id lists (first the outer loop). [out] *loops.
// Returns 0; -1 (loops untouched) when k is outside the facets, the loop list is cut short,
// a count is negative or an id lies outside 0 .. npts - 1.
int fsol_facet_loops(const gco::fsol* f, int k, std::vector<std::vector<int>>* loops);

// The facet's points in its plane's frame: x along an edge E of the outer loop, y along
// normal x E, both divided by |E|^2; loop by loop in list order. [out] *pts (2 per point),
// *count (points of all loops). Returns 0; -1 (outputs untouched) when the facet is
// malformed or no axis of squared length 1e-9 or more is found among the outer loop's
// points (for a triangle: when its first edge has no length).
int project_fsol_facet(const gco::fsol* f, int k, std::vector<double>* pts, int* count);

// Joins the holes of facet k to its outer loop (leftmost hole vertex first, each bridged to
// the nearest visible vertex to its left). [in/out] *pts: the 2D points of
// project_fsol_facet in, the merged loop's points out. [out] *ids, *count (o + sum(h + 2)).
// Returns 0; -1 (outputs untouched) when the facet is malformed, pts is too short, or a
// hole finds no edge to its left.
int bridge_fsol_facet_holes(const gco::fsol* f, int k, std::vector<double>* pts,
                            std::vector<int>* ids, int* count);

// Cuts the polygon of ids.size() vertices into triangles (point ids, counter-clockwise
// order of the polygon) appended to *tris: at most n - 2 of them, fewer when close points
// merge, spikes of zero width go or the polygon has no area (then none, and 0). Points
// within the snap tolerance merge into the first such point; repeated ids in a row
// collapse. Returns 0; -1 after the "cannot find valid cut" message when a polygon with
// area has no valid cut (triangles written before stay) or pts holds fewer than 2n values.
int triangulate_polygon(std::vector<double> pts, std::vector<int> ids,
                        std::vector<polygon_triangle>* tris);
// The same on the caller's arrays, whose memory it keeps: *points and *point_ids are used
// up (their contents unspecified on return).
int triangulate_polygon_in_place(std::vector<double>* points, std::vector<int>* point_ids,
                                 std::vector<polygon_triangle>* tris);

// Polygons of at least n vertices (12 at the start; below 5 counts as 5) find the edges and
// points near each cut, and the close points to merge, through grids over their points;
// smaller ones scan them all. Both ways give the same triangles. Returns the previous value.
int set_triangulation_grid_threshold(int n);

// Replaces the polygon facets of f by triangles, each keeping its polygon's normal and
// facet_attr (nloops 1, loops {3, a, b, c}). Nothing changes, and 0, when every facet is
// one loop of three points. A facet that cannot be projected is dropped. Returns 0 with
// nfac the triangle count; -1 with f as it was when a triangulation fails (after every
// facet was tried; the run's write status is set), a facet's loop list is malformed
// ("Error in triangulation - invalid facet loops"), memory runs out or the count passes
// the record's int range.
int triangulate_fsol_facets(gco::fsol* f);
