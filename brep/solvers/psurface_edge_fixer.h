#pragma once
// The psurface face's boundary made to follow its neighbours (psurf_edge_fixer, declared
// with the other dispatchers in surface_solvers.h): for each side of its parameter box that
// borders a settled neighbour, the curve the side must follow (an iso curve of the
// neighbour, the psurface's own iso curve projected into a neighbouring plane, or the
// shared edge's curve mapped onto the neighbour), handed to the corner fix.

#include "brep/solvers/surface_solvers.h"

// Iso direction and normalised value of a side form: 1 -> (1, 0), 2 -> (1, 1), 3 -> (2, 0),
// 4 -> (2, 1); any other form leaves both outputs unchanged.
void psurf_iso_side(int form, int* direction, double* value);
