#pragma once
// Per-face preparation of B-rep faces for the REZUR write: surfaces brought into forms the
// face writer takes, uv edge data rebuilt, loops closed and uses on seams snapped, and the
// edge data of faces on surfaces of revolution, tabulated cylinders and psurfaces refitted
// along iso-lines. face_id is a gco id (slot index) throughout.

struct gco_block;

namespace rezur_write {

// Closes the gaps between consecutive uv curves of every loop: joints within 0.01 take the
// end of an iso-line curve, else the mean (snapped to the box side it lies within 1e-8 of the
// range of). 0, or -1 when face_id names no face.
int align_face_loop_uv_4x(gco_block* block, int face_id);

// On a surface closed in u or v: use starts that lie just off a seam or the middle of the
// closed range (closer than 2e-5 of the span, farther than 2e-8) are moved onto it; the start
// vertex moves to the foot on the edge curve and the curves of the use and of the previous
// use are re-trimmed there. 0 (also on open surfaces), or -1 when an evaluation, projection or
// re-trim failed.
int snap_face_edges_to_seams_4x(gco_block* block, int face_id);

// Removes null use `pos` (edge id 0) of the face when both neighbours in its loop are edges
// meeting at one vertex: later uses move down, the loop has one use less. 0, or -1 (face
// unchanged).
int remove_null_edge_use(gco_block* block, int face_id, int pos);

// The face's surface made writable (ruled surface to psurface, bilinear patch to plane,
// simplification with the simplify switch, analytic surfaces to surfaces of revolution),
// its pole and single-edge splits, and its uv edge data rebuilt (face_refit_mode 210895
// meanwhile). May append slots (block->count grows). 0; -2 when only simplified edge curves
// could be had; -1 when edge data failed or a conversion failed; otherwise the sum of the
// split routines' results.
int prepare_face_4x(gco_block* block, int face_id);

// Edge data of a face on a surface of revolution or tabulated cylinder: its psurface form
// stands in the surface's slot while the face edge data are built and each use refitted; the
// slot gets its own record back on every path. Without a psurface form only the loops are
// aligned. 0, or non-zero when edge data or a refit failed.
int srev_face_edge_data_4x(gco_block* block, int face_id);
int tcyl_face_edge_data_4x(gco_block* block, int face_id);

// Each use of a face on a psurface refitted, the loops aligned when all refits succeeded;
// then a rational surface whose weights are all equal within 0.0001 becomes non-rational, or
// its weights are divided by the first (unless a corner weight is 1 within 0.001 or the
// first is not above 0.001). 0, or the sum of failed refits.
int psurface_face_edge_data_4x(gco_block* block, int face_id);

}  // namespace rezur_write
