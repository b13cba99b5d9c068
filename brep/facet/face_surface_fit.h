#pragma once
// Fitting a face's surface to the face before its facet grid is laid: a closed psurface is
// extended by one period on the side where the face's uv box runs past its range, and any
// surface is trimmed to the face's uv box with a margin, so the grid spans the face and not
// the whole surface. Works on the block's records in place (facetting runs it on its work
// block; the Parasolid preparation on its own copy).
//
// Boxes are umin, vmin, umax, vmax. Directions: 1 u, 2 v.

#include "gco/block.h"
#include "gco/records/psurface.h"

// Run-wide: 0 at the start of every trim_face_surface, 1 once it trimmed. Left as the last
// trim set it.
extern int surface_trimmed_flag;

// Appends (side +1) or prepends (any other side) one period of the psurface in direction
// dir: 2n - 1 points (the n, then points 1 .. n - 1 again) and the knots shifted by the
// period. A psurface without knot arrays ('s', 'z') first gets uniform knots and kind 'n'.
// The iso cache is dropped and the closure code cleared. Returns 0; -1 with the psurface
// unchanged when dir is not closed, the count would pass 32,767, the record is empty or
// memory runs out.
int extend_psurface_period(gco::psurface* s, int dir, int side);

// For a face on a psurface closed in u or v: per closed direction, when the face's uv box
// is narrower than 0.9 of the range and runs past its end (else its start), one period is
// added there. Returns 0 (also when nothing applies); -1 when the face, its uv box or an
// extension fails (an extension in u made before stays).
int extend_closed_psurface(gco_block* block, int face_id);

// Trims the face's surface towards its uv box, u then v, with the margin x of the range on
// a trimmed end (sides with no more than 0.05 of the range to spare keep their end; a
// closed direction whose box wraps round is skipped; ruled surfaces keep v). After a u trim
// a psurface's u knots are moved back to the trimmed start, and the uv curves of a face on a
// string-generator srev or tcylinder, or on a ruled surface, are mapped onto their new 0..1
// u range; after a v trim the psurface's v knots likewise. Sets surface_trimmed_flag when it
// trimmed. Returns 0; -1 when the face or its boxes cannot be had, a trim fails (with the
// trim's message; the surface as it was in that direction) or knots cannot be made.
int trim_surface_to_face(gco_block* block, int face_id, double x);

// surface_trimmed_flag = 0, then trim_surface_to_face with x = 0.01.
int trim_face_surface(gco_block* block, int face_id);
