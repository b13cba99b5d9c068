#pragma once
// GRRT (and RRDF): a rectangular-to-round transition from a rectangle W x H about the
// origin (W along the frame's Y, H along Z) to a circle of diameter D about
// E = O + L X + yoff Y + zoff Z: four plane triangles, four conical corner patches from the
// rectangle's corners to the circle's quarter arcs, and two end planes, sewn into one solid.

#include "gco/block.h"

// Keywords l, w, h, d or d1, yoff, zoff and the placement keywords. With l or an offset:
// built in the frame, the origin moves to O + L X, the frame stays. Otherwise along the
// NLINE in slot 0 (its first point, frame from its first segment, L and the offsets from its
// end), the frame then the NLINE's and the origin its last point, the entities with the
// NLINE's slot id and layer. A size (w, h, d) or length of 0 or less is refused before any
// geometry; when only the sewing fails the faces are appended and the shape fails. 0 or -1.
int create_grrt_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units);

// The six planes (start, end, triangles 0..3) and four corner patches from slot b->count
// on. [out] slots (10). 0; -1 after "Memory allocation error\n".
int create_rect_to_round_surfaces(gco_block* b, double L, double W, double H, double D,
                                  double yoff, double zoff, const double O[3],
                                  const double frame[9], int slots[10]);
// The solid in b (empty on entry), sewn at 0.1 mm under unit_factor. 0 with the solid in
// slot 0; -1 after its message, b empty, or holding the faces when only the sewing failed
// (*faces_left true).
int build_rect_to_round_solid(gco_block* b, double L, double W, double H, double D, double yoff,
                              double zoff, const double O[3], const double frame[9],
                              double unit_factor, bool* faces_left);
