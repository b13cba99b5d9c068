#pragma once
// The solid fixer's driver: repairs a B-rep or open solid so that its vertices lie on their
// surfaces and its edges on their faces, using the smaller of 0.001 / units_factor and
// heal_tol for the surface pass and fix_tol (ps_length_scale x 2.5e-10 at the writers) as
// its length tolerance. Its passes are not in this build yet: the interface is, so the
// writers' heal step runs and reports the failure.

#include "gco/block.h"

// 0 when the solid was fixed; -1 for a solid slot that holds no B-rep (26) or open (27)
// solid, and, in this build, after "Solid fixer not available in this build\n" for every
// solid (the block is left as it was).
int fix_solid(gco_block* block, int solid, double heal_tol, double fix_tol);
