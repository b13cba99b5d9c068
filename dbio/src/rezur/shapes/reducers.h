#pragma once
// Reducers (PEDF, PECD, PCDF/TRAN) and GTRN: six plane faces joining a w x h start
// rectangle centred on the origin to a w2 x h2 end rectangle, sewn into one solid.
// Keywords: l (along X), w, h, w2, h2 (no fallback to w, h), GTRN also yoff, zoff; the
// placement keywords of every shape. The end centre E: O + l X, moved so that PEDF's -Y
// and -Z sides and PECD's -Y side are flush with the start; GTRN O + l X + yoff Y + zoff Z,
// or without l, yoff and zoff the NLINE in slot 0 from its first to its last point (frame
// from its first segment; the entities take its slot id and layer). The origin moves to E.
// A size of 0 or less is refused before any geometry. When the faces cannot be sewn they
// are appended as faces and the shape fails. 0 or -1.

#include "gco/block.h"

int create_pedf_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size);
int create_pecd_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size);
int create_pcdf_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size);
int create_gtrn_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                      double frame[9], int nline_count, double figure_units);

// The six-face solid into out (empty on entry): start rectangle w x h about O, end
// rectangle w2 x h2 about E, sides joining them; frame rows X, Y, Z; sewn at 0.1 mm under
// unit_factor. 0 with the solid in slot 0; -1 after its message: out then empty, or, when
// only the sewing failed ("Unable to create Solid for Reducer. Shape left as Faces.\n"),
// holding the six faces (*faces_left true).
int build_reducer_solid(gco_block* out, double w, double h, double w2, double h2,
                        const double O[3], const double E[3], const double frame[9],
                        double unit_factor, bool* faces_left);
