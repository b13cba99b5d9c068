#pragma once
// Faces on NURBS psurfaces cut along the C0 knot lines of their surface (a distinct interior
// knot whose multiplicity equals the degree of its direction) and at the seams of the closed
// directions they fill, so that no piece has a C0 line or a seam inside it.
//
// Direction 1 is u, 2 is v. New faces, edges, vertices and curves take slots at the block's
// count (the block grows as needed; slot pointers taken before a call may be stale after it).
// A split face keeps its slot and id; its surface and loops change. [out] n and ids: the new
// faces in the order they were made (ids cleared first). [in/out] changed: set to 1 when a
// surface was trimmed to a face without a split.

#include <vector>

#include "gco/block.h"

// The edge-data builder of split_psurface_face_at_c0's tries: generate_face_edge_data, or
// what a test puts in its place (to make a try fail).
extern int (*c0_split_edge_data)(gco_block* block, int face_id, double tol, int report);

// The whole split of one psurface face. A surface without a C0 knot line leaves the face
// untouched (0). Otherwise the face's uv curves are rebuilt with generate_face_edge_data at
// 2e-6 mm (then 10, 100 (and 1000 with tolerant modelling) times that; the run log diverted,
// so a failed try leaves no line when a later one works), its loop joints closed and uv edges
// made (create_face_uv_edges), then it is cut at seams, along u and v C0 lines, and at seams
// again. Returns 0; -1 when the surface is not a psurface or uv edges fail; the failure code
// after the first try's lines and "Error in generation of edge data for face id %d\n" when
// every try fails; a C0 line split's negative code (the faces made so far reported).
int split_psurface_face_at_c0(gco_block* block, int face_id, int* changed, int* n,
                              std::vector<int>* ids);

// For each closed direction of the face's psurface (psurface_closed): a face that does not
// fill the period has its surface trimmed to it (trim_closed_psurf_to_face; changed = 1);
// one that does is cut at the interior distinct knot of highest multiplicity (the first of
// equals), or at the mean of the first two distinct knots when there is no interior one. A
// failed cut reports no faces for that direction. Returns 0; -1 when the surface is not a
// psurface, the uv curves cannot be made, the face has no uv box or the trim fails.
int split_face_at_seams(gco_block* block, int face_id, int* changed, int* n,
                        std::vector<int>* ids);

// Cuts the face along each C0 knot line of its NURBS psurface in direction dir, after the
// surface was trimmed to the C0 knots nearest the face (trim_psurf_to_face_c0_knots); each
// piece is cut again until no line is inside it. Returns 0 when nothing was needed or every
// cut succeeded; 1 when the surface was trimmed but the face not cut; negative on failure
// (-1 also when the surface is not a psurface). A cut that makes no face is passed over.
int split_face_at_c0_lines(gco_block* block, int face_id, int dir, int* n,
                           std::vector<int>* ids);
