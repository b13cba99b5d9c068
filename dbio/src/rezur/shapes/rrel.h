#pragma once
// RREL, a rectangular-to-round elbow: a bend of angle Θ and centre-line radius R about the
// axis through C = O + R Y along Z, its section growing from the rectangle W x H (W along
// Y, H along Z) to a circle of diameter D: at bend fraction s a rectangle W + (D - W)s by
// H + (D - H)s with corners rounded to radius D s / 2. Four swept corner patches, four
// ruled fill-ins and two end planes, sewn into one solid.

#include "gco/block.h"

// Keywords w, h, d or d1, rad (selects the keyword form), ang (degrees, default 90) and the
// placement keywords. Keyword form: the origin moves to the end of the bend, the frame
// stays; NLINE form: the arc through the first, middle and last point of the NLINE in slot
// 0, the frame Y towards its centre, Z its normal, X = Y x Z, the origin its last point, the
// entities with the NLINE's slot id and layer. A size or bend radius of 0 or less, a radius
// not above half the larger width, or no bend angle is refused before any geometry. 0 or -1.
int create_rrel_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units);

// The ten surfaces (0 outer-top, 1 outer-bottom, 2 inner-top, 3 inner-bottom corner patches,
// 4 top, 5 outer, 6 bottom, 7 inner fill-ins, 8 start and 9 end plane) from slot b->count on,
// frame rows X (travel at the start), Y (towards C), Z (the bend axis). [out] list. 0; -1
// after its message.
int create_rrel_surfaces(gco_block* b, double W, double H, double D, double R, double theta,
                         const double P[3], const double C[3], const double frame[9],
                         int list[10]);
