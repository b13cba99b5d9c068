#pragma once
// BOX, CONE, CYL and SPH shapes of a procedure file. Keywords (name=value, values
// evaluated as expressions; lengths times unit_size / run_options.units_factor):
//   BOX l, w, h (along X, Y, Z; the box centred on X at the origin)   CONE l, d or d1, d2
//   CYL l, d or d1                                                      SPH r (centre the origin)
//   every shape: x, y, z (origin), dx, dy, dz (first axis), edx, edy, edz (second axis),
//   settled by orient_shape_frame.
// An unknown keyword is reported ("Error - Unrecognized keyword %s\n") and skipped. CONE's
// missing sizes are 1.0 model unit; a BOX, CYL or SPH without its sizes (a BOX also with a size
// of 0 or less) is refused before anything is placed or built. BOX, CONE and CYL move the origin by l along X; SPH keeps it.
// [in/out] origin, frame (rows X, Y, Z). Each appends the B-rep solid with its faces,
// edges, vertices, curves and surfaces to block and returns 0; -1 with a message, the
// block's used count unchanged (the placement moved once the primitive was made).

#include "gco/block.h"

int create_box_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                     double unit_size);
int create_cone_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size);
int create_cyl_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                     double unit_size);
int create_sph_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                     double unit_size);
