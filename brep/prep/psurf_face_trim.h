#pragma once
// Cutting a face's psurface down to the part the face uses, at existing knots where they
// lie close to the face's range so that no thin knot span is made, then making sure the
// surface still covers the face with a small margin. The face's uv curves keep their
// parameters: trims cut and extend the surface without moving its knot values.
//
// Face box: umin, vmin, umax, vmax of the face's uv curves (get_face_uv_box). Direction 1
// is u, 2 is v; the face range [lo, hi] of a direction has length R.

#include "gco/block.h"
#include "gco/records/psurface.h"

// The psurface cut or extended to [start, end] in direction dir by knot insertion, its knot
// values kept; an end beyond the knot range is reached by continuing the end span's
// polynomial (an end collapsed to a point is not extended). Clears that direction's closed
// flag. Returns 0 (unchanged when the range is the knot range within 1e-8 of it); -1 with
// the record as it was when end does not exceed start by 1e-4 of the range or a cut fails
// ("Error in parametric trimming of surface").
int psurface_trim_extend(gco::psurface* s, int dir, double start, double end);

// For a closed direction of which the face covers less than the whole: cuts at the interior
// knots enclosing the face's range (within 5e-6 R), or at lo - 0.001 R / hi + 0.001 R when
// no knot serves, clears the closed flag, then extend_psurf_to_face. Returns 1 when the
// extension changed the surface, 0 when not; -1 when the face's surface is not a psurface,
// nothing is to be trimmed (surface unchanged) or a trim fails (the extension's too: a cut
// made before it stays, but a surface that no longer covers the face is no success).
int trim_closed_psurf_to_face(gco_block* block, int face_id, int dir, const double box[4]);

// Cuts the surface in dir at the C0 knots (multiplicity equal to the degree) nearest the
// face's range: within 0.01 (0.1 R when R <= 0.1) of it while tolerant modelling is on
// (ps_bridge_options.pstolmodel 1-99), within 5e-6 R when off; then extend_psurf_to_face in
// dir and in the other direction. Returns 1 when the surface was trimmed or extended, 0 when
// not (also when the face has no uv box); -1 when the surface is not a psurface or a trim
// fails (the surface as the last successful trim left it).
int trim_psurf_to_face_c0_knots(gco_block* block, int face_id, int dir);

// Extends the surface in dir by 5e-5 R past each end that the face's range reaches (within
// 1e-8 of the surface's range in u, 2e-7 in v). Returns 1 when extended, 0 when no
// extension was needed; -1 when the surface is not a psurface or the trim fails.
int extend_psurf_to_face(gco_block* block, int face_id, int dir, const double box[4]);
