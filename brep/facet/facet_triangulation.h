#pragma once
// Facet polygons of a face to triangles on its surface. The polygons of a face's
// face_facet_data (one loop, or an outer loop and its holes, as point indices) are cut into
// triangles in (u, v); the points are then moved onto the surface, and every triangle gets
// a normal and one normal per corner. On a creased surface (an interior knot of full
// multiplicity in a NURBS surface or generator curve) every corner is evaluated from
// inside its own triangle, so a corner normal never mixes the two sides of the crease.
// uv points are (u, v) pairs; a loop list is, loop after loop, its count then its ids.

#include <vector>

#include "gco/block.h"
#include "gco/facet_services.h"

// Joins the holes of a polygon to its outer loop by bridges (each walked once each way),
// so that the result is one simple loop of o + sum(h + 2) points. Works with any
// orientation of the outer loop; holes are taken the other way round where needed.
// [in] nloops, loops (loop list, at least the counts it names). [in/out] *uv: the points
// of the loops in list order in, the merged loop's points out. [out] *ids: the merged
// loop's ids. Returns 0; a single loop comes back unchanged. -1 (outputs untouched) when
// the list or uv is shorter than its counts.
int bridge_polygon_holes(int nloops, const std::vector<int>& loops, std::vector<double>* uv,
                         std::vector<int>* ids);
// Merged loops of at least that many points take their bridge candidates off a heap in
// place of a full sort (the same order); returns the old count.
int set_bridge_heap_min_points(int points);

// Replaces the facet polygons of d by triangles in (u, v): loop count 1, list (3, a, b, c),
// the polygon's normal, no corner normals; the triangles keep the polygon's turning sense.
// Polygons are worked while fewer than 50 failure points are counted (5 for a polygon that
// gave no triangle, 1 for one that gave some). Returns 0; -1 when more than 49 were
// counted (d then holds the triangles made) or memory runs out (d untouched).
int triangulate_face_facets(face_facet_data* d);

// Box of the first npts points into d->box (min x, y, z, max x, y, z); zeros when empty.
void face_facet_bbox(face_facet_data* d);

// Unit normal of the triangle a, b, c: unit((b - a) x (c - a)) with tolerance tol.
// [out] n. Returns vec_unit_cross's result (0, or -1 for a degenerate triangle).
int triangle_unit_normal(const double* a, const double* b, const double* c, double tol,
                         double* n);

// [out] *smooth: 1 smooth, 0 creased (a NURBS interior knot whose multiplicity equals the
// degree, in the psurface or in a generator curve). Returns 0; -1 (flag untouched) for an
// id that is no surface, or a surface or generator type it does not know.
int surface_is_smooth(gco_block* block, int surface_id, int* smooth);

// Moves the facet points of d onto the surface and sets every facet's owner to surface_id,
// its normal to the unit normal of its first three points (kept when they are collinear)
// and one corner normal per point of its loop (the surface normal there; the facet normal
// where the surface has none). On a creased surface each corner is evaluated inside its
// facet's uv box shrunk by 1e-6 of the surface box (none on a plane) and moved to the first
// order estimate at its own (u, v); a point's position is the mean over its facets.
// Returns 0; -1 when a facet has other than one loop or an evaluation fails (facets before
// it are done, the rest untouched).
int facet_points_and_normals(face_facet_data* d, gco_block* block, int surface_id);
// 1 (default): on a surface whose lists give one-point bits (surface_list_is_pointwise)
// the smooth way evaluates its points in one list, and on a NURBS surface both ways
// evaluate theirs in lists split where a list would round apart; 0: one call per point
// (the same values). Returns the old setting.
int set_facet_point_lists(int on);
