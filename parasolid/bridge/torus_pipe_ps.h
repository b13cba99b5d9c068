#pragma once
// Pipes along one straight line or one circular arc built straight in the kernel: a solid
// cylinder for a line, a disc spun about the arc's axis for an arc.

#include "gco/block.h"

// psol_slot: the pipe primitive's slot (psol kind 7, its ppipe of one centre-line curve in
// block). A conic is taken as an arc of radius hmajor; a string must be one section of two
// points at least 1e-4 kernel units apart; a pcurve or anything else is refused (-1) at
// once. [out] *body: the body once the build reached its end (-1 before). Returns 0; -1,
// or the kernel's error word. The inner radius is not used. "Error in toroidal pipe
// creation\n" when neither disc face takes the profile plane.
int toroidal_pipe_ps(const gco_slot* psol_slot, gco_block* block, int* body);
