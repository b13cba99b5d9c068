#pragma once
// Placement of a procedural shape from its axis and origin keywords, and the sewing of a
// shape's loose faces into one B-rep solid.

#include "gco/block.h"

// Completes a shape's frame and origin. Counts: the bits of the components the definition
// gave (first axis dx 1, dy 2, dz 4 in first_count; second axis edx, edy, edz in
// second_count; origin x, y, z in origin_count). [in/out] X, Y, Z: the current frame rows
// with the given components written over them; origin: the same for the origin. [out]
// frame: rows X, Y, Z. Axes derived by cross products are used as they come (not
// normalised again); an axis given alone with all three components gets the other two by
// cross products (unit and perpendicular). No placement keyword leaves everything as it was.
void orient_shape_frame(int first_count, int second_count, int origin_count, double X[3],
                        double Y[3], double Z[3], double frame[9], double origin[3]);

// Makes one B-rep solid of the faces of block (with their surfaces, edges, curves and
// vertices) and sews it at 0.1 mm (0.1 / unit_factor model units). face_bound is a hint
// for the face list, which grows past it. 0 when the block now holds the sewn solid (slot
// 0, [out] *solid_id 0) or, for a single face, that face's unsewn solid (a warning). -1
// otherwise, with a message, the run's error flag set, *solid_id the solid's slot in the
// scratch copy and the block as it was.
int sew_faces_into_solid(gco_block* block, int face_bound, double unit_factor, int* solid_id);
