#pragma once
// The uv side of a face's boundary as B-rep checking sees it: the signed uv area of its
// loops (its sign tells the sense the loops run in), whether a loop runs round a period of
// a closed surface, and building all of a face's uv curves again by projection.
//
// Box: umin, vmin, umax, vmax. Closed flags uc, vc; degenerate-end codes ud, vd (0, 1 low,
// 2 high, 3 both), as geometry/surfaces/surface_range.h gives them. A uv curve's start and
// end are its first and last control points plus its origin; shifting a curve by a period
// moves its origin only (its sample cache is dropped).
// Face failure mark: the face slot's id -9999 when its uv data could not be made; a rebuild
// turns it into -9998 first.

#include "gco/block.h"
#include "gco/records/face.h"

// Twice the signed uv area of loop `loop`: per curve its own integral (pcurve_area_integral,
// u form (ub - ua)(va + vb) for mode 1, v form (vb - va)(ua + ub) otherwise), plus the
// straight gaps between consecutive curves, plus (close 1) the gap back to the first start.
// Curves that are missing or cannot be evaluated add nothing. [out] area. Returns 0; -1
// (area untouched) when the loop index is out of range.
int face_loop_uv_area(const gco::face* f, int loop, int close, int mode, double* area);

// Shifts the loop's curves after its first by whole periods so that each starts where the
// one before ends (pole rules on collapsed sides), and tells whether the loop then runs
// once round u (1) or v (2). Returns 0 when it does not or uc + vc is 0; -1 when the loop
// index is out of range or a curve of the loop is missing (curves already shifted stay).
// A vertex loop gives 2 when ud > 0, else 1 when vd > 0, else 0, without shifting.
int face_loop_winding(gco::face* f, int loop, int uc, int vc, int ud, int vd, const double box[4]);

// [out] area: twice the signed uv area of the face's whole boundary (negative when it runs
// counter-clockwise in (u, v)), with the corrections for loops that run round periods and
// over poles. The face's curves are left as found (shifted origins put back; curves built
// for the question freed). Returns 0; -1 when the surface's closure cannot be had, the
// curves cannot be built, or the face has no edges on a surface not closed like a torus or
// a sphere (area 0 then).
int face_uv_loop_area(gco_block* block, int face_id, double* area);

// Builds every uv curve of the face again: edge uses by projection (project_edge_curve_uv),
// vertex loops, uses without edge geometry, then the alignment of the loops. A use that
// fails keeps an older curve (result -1, no message, no mark); without one the face is
// marked -9999 and "Error in generation of face %d edge data" (or "... vertex loop data",
// "... degenerate edge data") is written. Returns 0 or -1.
int regen_face_uv_data(gco_block* block, int face_id);
