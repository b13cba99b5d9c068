#pragma once
// Surface-check points (attribute 241103 of faces) under a change of units.

#include "gco/block.h"

// Multiplies the position (the first three values) of every surface-check point attribute
// of every face (type 25) of the block by factor; the parameter values after it stay.
// Returns 0.
int scale_surface_check_points(gco_block* block, double factor);
