#pragma once
// Ruled surfaces of REZUR 5 faces that use parameters beyond their two rails: the surface
// becomes the B-spline surface that reaches as far as the face does.

#include "gco/block.h"

// face_id: a face slot on a ruled surface (anything else: nothing). When the face's uv box
// reaches below v = 0 or above v = 1 (and vmin < 0.5 or vmax > 1.5), each side that does not
// collapse to a point is extended to the box plus 5e-5 of its v extent: the surface slot
// then holds the psurface of the ruled surface with its rails moved there (exactly the old
// surface over the longer range) and its v knots [low, high], type 7. A rail weight that
// would turn negative, or a rail whose control polygon would turn back on itself ("Error in
// REZUR5 ruled surface processing (gco id %d miptr %d)\n" and " - the surface self
// intersects when extrapolated for the face\n", errors), leaves the ruled surface as it was.
void extend_rezur5_ruled_surface(gco_block* block, int face_id);
