#pragma once
// Parameter-space (u, v) curves of a face's edge uses, rebuilt just before the face is
// written: the whole face, and the refit of a straight two-point segment on a psurface along
// the surface's iso-line where the 3D edge leaves the segment's surface image.

struct gco_block;

namespace rezur_write {

// 210895 while the face edge data are rebuilt, 0 otherwise (run-wide).
constexpr int FACE_REFIT_ON = 210895;
extern int face_refit_mode;

// Rebuilds the uv curve of every edge use (a conic edge through its pcurve form standing in
// its slot), then those of uses without edge geometry, and aligns the loops across seams.
// A use that fails keeps an older curve; without one it gets "Error in generation of face %d
// edge data" and the face's slot id -9999. face_refit_mode is 210895 during the call, 0
// after. 0, or -1 when any curve could not be built.
int gen_face_edge_data_4x(gco_block* block, int face_id);

// Use `use` (counted over all loops) of a face on a psurface whose uv curve is a two-point
// segment: when the edge leaves the segment's surface image by more than the length
// tolerance and the segment runs along u or v, the segment becomes a cubic along the
// iso-line in the edge's parameterisation. Prints nothing. 0 (also when nothing is to be
// done); -1 when an evaluation, conversion, projection or iso-curve failed (curve kept).
int refit_face_edge_uv_4x(gco_block* block, int face_id, int use);

}  // namespace rezur_write
