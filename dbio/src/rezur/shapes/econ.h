#pragma once
// ECON, the eccentric reducer: a solid between a circle of diameter D about the origin and a
// circle of diameter D2 about O + H X + ((D - D2)/2) Y, both touching the flat side
// O + (D/2) Y + t X. Its side is two half surfaces swept from the circle of centre P(v) and
// radius R(v); its ends two plane faces.

#include "gco/block.h"

// Keywords d or d1, d2, l (the sloping side) and the placement keywords; H = sqrt(L² -
// (D - D2)²). [in/out] origin moved to the end circle's centre on success, the frame stays.
// A size of 0 or less, or L not above |D - D2| (no axial length), is refused before any
// geometry, nothing appended. When only the sewing fails the four faces are appended and
// the shape fails. 0 or -1.
int create_econ_shape(gco_block* block, char* keywords, double origin[3], double frame[9],
                      double unit_size);

// The two half surfaces (Z >= 0, then Z <= 0; rational, degree 2 round, 1 along; both
// facing out) from slot b->count on. [out] ids. 0; -1 after its message (what was made
// stays in b).
int build_econ_surfaces(gco_block* b, double d, double d2, double h, const double O[3],
                        const double frame[9], int ids[2]);

// The solid in b (empty on entry), sewn at 0.1 mm under unit_factor. 0 with the solid in
// slot 0; -1 after its message, b empty, or holding the four faces when only the sewing
// failed (*faces_left true).
int build_econ_solid(gco_block* b, double d, double d2, double h, const double O[3],
                     const double frame[9], double unit_factor, bool* faces_left);
