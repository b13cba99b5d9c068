#pragma once
// How many slots a cut of a face along an iso line may take, judged from the control
// polygon of the face's first uv curve.

#include "gco/block.h"

// Face face_id, direction 1 (u) or 2 (v), iso value x: 5 x (the legs of the control polygon
// of the face's first uv curve whose ends, origin applied, lie on both sides of x or on it,
// plus 1 when x lies within the polygon's coordinate range widened by 1e-5). -1 when the
// face or its first uv curve is missing, or the direction is neither 1 nor 2.
int count_iso_crossings(gco_block* block, int face_id, int direction, double x);
