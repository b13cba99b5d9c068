#pragma once
// TOR, a round bend: a circular section of diameter d1 swept round a bend of radius R,
// ending with diameter d2. Equal diameters make a pipe primitive's B-rep along the bend
// arc; different ones a toroidal transition of two swept half surfaces and two end planes.

#include "gco/block.h"

// Keywords d or d1, d2 (0: d1), rad (selects the keyword form), ang (degrees, default 90)
// and the placement keywords. Keyword form: bend centre O + R Y, travel along X, the origin
// moves to the end of the bend (the frame stays); NLINE form: the arc through the first,
// middle and last point of the NLINE in slot 0, the frame X towards the centre, Z the bend
// axis, the origin the last point, the entities with the NLINE's slot id and layer. A
// diameter or bend radius of 0 or less, or no bend angle, is refused before any geometry;
// a transition whose sewing fails leaves its faces in block and fails. 0 or -1.
int create_tor_shape(gco_block* block, char* keywords, double unit_size, double origin[3],
                     double frame[9], int nline_count, double figure_units);

// The two half surfaces of a transition from slot b->count on, frame X from the centre line
// towards the bend centre C, Y against the travel, Z the bend axis; section radius linear
// in the bend angle phi. [out] ids. 0; -1 after its message.
int build_toroidal_surfaces(gco_block* b, double d1, double d2, double R, double phi,
                            const double O[3], const double C[3], const double frame[9],
                            int ids[2]);

// The transition solid in b (empty on entry), sewn at 0.1 mm under unit_factor. 0 with the
// solid in slot 0; -1 after its message, b empty, or holding the four faces when only the
// sewing failed (*faces_left true).
int build_toroid_solid(gco_block* b, double d1, double d2, double R, double phi,
                       const double O[3], const double C[3], const double frame[9],
                       double unit_factor, bool* faces_left);
