#pragma once
// The solid validation pass of the JT export: gaps between faces and edges, and angles at
// the joins, checked for the B-rep and open solids.

#include "gco/block.h"

// Validates the slot of solid_id (0 or more), or every slot of the block when it is
// negative; gap tolerance in the part's units, angle tolerance in degrees. Not available in
// this build: reports so through the run log and returns -1.
int validate_solids(gco_block* block, double gap_tol, double angle_tol, int solid_id);
