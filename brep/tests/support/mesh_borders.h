#pragma once
// A solid's triangle mesh welded and split into its face pieces, and the widest gap from a
// border of one piece to the borders of the others: a face that lost part of its boundary
// leaves a border with nothing beside it. Test targets only.

#include <array>
#include <vector>

#include "brep/facet/facet_data.h"

namespace meshfix {

using point3 = std::array<double, 3>;

// [in] d: the mesh; i: a point index in [0, d.npts). Returns that point.
point3 mesh_point(const face_facet_data& d, int i);

// Distance from p to the segment a-b (to a when the segment has no length).
double segment_distance(const point3& p, const point3& a, const point3& b);

// The square of that distance, from the same foot, summed plainly: cheaper than the distance,
// so a search can rule out sides by it before taking the distance of the few left.
double segment_distance2(const point3& p, const point3& a, const point3& b);

// Root of i in the union-find array `parent` (its entries along the way may be shortened).
int find_root(std::vector<int>& parent, int i);

// The mesh as welded triangles (points within 1e-9 one point) and their pieces: each face
// record's triangles join into a piece of their own, through their raw point indices.
struct welded_mesh {
  std::vector<int> weld;                 // raw point -> its welded representative
  std::vector<int> piece;                // raw point -> union-find parent
  std::vector<std::array<int, 3>> tris;  // raw indices
};

// [in] d: the mesh; [out] *m: filled. Returns false when a facet is not a triangle or
// names a point out of range (*m then partly filled).
bool weld_mesh(const face_facet_data& d, welded_mesh* m);

// Widest distance from a border of one piece (a welded triangle side used once, sampled at
// its ends and middle) to the border of any other piece; 0 without borders.
// [in] m: from weld_mesh on d (its union-find entries may be shortened).
double widest_border_gap(const face_facet_data& d, welded_mesh& m);

// weld_mesh and widest_border_gap in one: 1e30 when the mesh does not weld.
double mesh_border_gap(const face_facet_data& d);

}  // namespace meshfix
