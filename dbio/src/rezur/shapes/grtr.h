#pragma once
// GRTR: a round transition from a circle of diameter d1 about the origin to a parallel
// circle of diameter d2 centred at O + l X + yoff Y + zoff Z (or, without l, yoff and
// zoff, from the first to the last point of the NLINE in slot 0), its side two ruled
// half-surfaces and its ends two plane faces, sewn into one solid.

#include "gco/block.h"

// Keywords l, d or d1, d2 (no fallback to d1), yoff, zoff and the placement keywords.
// Keyword form: the origin moves to O + l X, the frame stays; NLINE form: the frame is the
// first segment's, the origin the last point, and the entities take the NLINE's slot id
// and layer. A diameter of 0 or less is refused before any geometry; faces that cannot be
// sewn are appended as faces and the shape fails. 0 or -1.
int create_grtr_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units);

// The two end planes and the two half-surfaces (rational, degree 2 along the arcs, 1
// across) from slot b->count on. [out] ids: start plane, end plane, first and second
// half-surface. 0; -1 after "Memory allocation error\n" (what was made stays in b).
int build_round_transition_surfaces(gco_block* b, double l, double d1, double d2, double yoff,
                                    double zoff, const double O[3], const double frame[9],
                                    int ids[4]);
// The surfaces, a sheet face on each half-surface, the end faces on the planes, sewn at
// 0.1 mm under unit_factor. b empty on entry. 0 with the solid in slot 0; -1 after its
// message, b empty, or holding the faces when only the sewing failed (*faces_left true).
int build_round_transition_solid(gco_block* b, double l, double d1, double d2, double yoff,
                                 double zoff, const double O[3], const double frame[9],
                                 double unit_factor, bool* faces_left);
